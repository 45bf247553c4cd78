/*
 * Writes the rows of a schedule section as line elements, each holding one text element per value.
 * The line writer builds its element names once and checks the byte columns up front, so writing a
 * row only walks the names and values side by side. The fragment owns its packed rows and passes
 * them to the line writer one by one when the document asks for them.
 */
#include "export/depreciation/GenkaSectionFragment.h"

#include <charconv>
#include <stdexcept>
#include <utility>

TGenkaLineWriter::TGenkaLineWriter(const std::vector<std::string>& names, const std::string& lineName,
                                   std::vector<std::size_t> cp932Columns)
    : cp932Columns_(std::move(cp932Columns)), lineName_(lineName) {
    names_.reserve(names.size());
    for (const std::string& name : names) names_.emplace_back(name);
    // Write subtracts unsigned column indexes, so a repeated or falling one would wrap: {1, 3}
    // passes, {3, 1} and {1, 1} throw.
    for (std::size_t i = 0; i < cp932Columns_.size(); ++i)
        if (cp932Columns_[i] >= names_.size() || (i > 0 && cp932Columns_[i] <= cp932Columns_[i - 1]))
            throw std::invalid_argument("code page 932 columns must ascend within the row");
}

void TGenkaLineWriter::Open(TXmlSink& out, std::size_t number) const {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, number).ptr;
    out.Open(lineName_, lineAttr_, std::string_view(text, static_cast<std::size_t>(end - text)));
}

void TGenkaLineWriter::Write(TXmlSink& out, std::size_t number,
                             const std::vector<std::string>& values) const {
    if (values.size() != names_.size()) throw std::invalid_argument("row width does not match its section");
    Open(out, number);
    // With 61 names and columns {1, 3}, the UTF-8 runs are 0, 2 and 4 to 60, and 1 and 3 go out
    // between them as bytes.
    std::size_t from = 0;
    for (std::size_t column : cp932Columns_) {
        out.TextElements(names_.data() + from, values.data() + from, column - from);
        out.TextElementCp932(names_[column], values[column]);
        from = column + 1;
    }
    out.TextElements(names_.data() + from, values.data() + from, values.size() - from);
    out.Close();
}

// cp932Columns_ plays no part here: packed values go out as UTF-8, so the rows must hold their
// names in that form.
void TGenkaLineWriter::Write(TXmlSink& out, std::size_t number, const TRowStore& rows,
                             std::size_t row) const {
    Open(out, number);
    rows.ForEachValue(row, [&](std::size_t j, std::string_view value) { out.TextElement(names_[j], value); });
    out.Close();
}

TGenkaSectionFragment::TGenkaSectionFragment(TRowStore rows, const std::vector<std::string>& names,
                                             const std::string& lineName)
    : rows_(std::move(rows)), lines_(names, lineName) {
    if (names.size() != rows_.Width()) throw std::invalid_argument("one element name per column is needed");
}

void TGenkaSectionFragment::Write(TXmlSink& out) const {
    for (std::size_t i = 0; i < rows_.Size(); ++i) lines_.Write(out, i + 1, rows_, i);
}
