#pragma once
// The lines of one schedule section as a fragment of the link file: the packed rows stay packed in
// the document and become elements only while the file is written, one line element per row with one
// text element per value.
#include <string>
#include <vector>

#include "export/XmlSaveDoc.h"
#include "export/depreciation/RowStore.h"

class TGenkaSectionFragment : public TXmlFragment {
  public:
    // Takes the rows over; names are the section's element names (one per column).
    TGenkaSectionFragment(TRowStore rows, std::vector<std::string> names, std::string lineName);

    // <lineName line="i+1"> with the row's values, for every row from the first.
    void Write(TXmlSink& out) const override;

    const TRowStore& Rows() const { return rows_; }

  private:
    TRowStore rows_;
    std::vector<TXmlName> names_;
    TXmlName lineName_;
    TXmlName lineAttr_{"line"};
};
