#pragma once
// The lines of one schedule section as elements of the link file: one line element per row with one
// text element per value. The fragment keeps packed rows in the document and writes them when the
// file is saved; the line writer writes a row at once, for rows that are not kept.
#include <string>
#include <vector>

#include "export/common/XmlSaveDoc.h"
#include "export/depreciation/RowStore.h"

class TGenkaLineWriter {
  public:
    // names: the section's element names, one per value. The values of the columns in cp932Columns
    // (ascending) are code page 932 bytes, the others UTF-8.
    TGenkaLineWriter(const std::vector<std::string>& names, const std::string& lineName,
                     std::vector<std::size_t> cp932Columns = {});

    std::size_t Width() const { return names_.size(); }
    // <lineName line="number"> with the values, in column order.
    void Write(TXmlSink& out, std::size_t number, const std::vector<std::string>& values) const;
    void Write(TXmlSink& out, std::size_t number, const TRowStore& rows, std::size_t row) const;

  private:
    void Open(TXmlSink& out, std::size_t number) const;

    std::vector<TXmlName> names_;
    std::vector<std::size_t> cp932Columns_;
    TXmlName lineName_;
    TXmlName lineAttr_{"line"};
};

class TGenkaSectionFragment : public TXmlFragment {
  public:
    // Takes the rows over; names are the section's element names (one per column).
    TGenkaSectionFragment(TRowStore rows, const std::vector<std::string>& names, const std::string& lineName);

    // <lineName line="i+1"> with the row's values, for every row from the first.
    void Write(TXmlSink& out) const override;

    const TRowStore& Rows() const { return rows_; }

  private:
    TRowStore rows_;
    TGenkaLineWriter lines_;
};
