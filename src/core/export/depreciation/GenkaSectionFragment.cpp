/*
 * Writes schedule rows as numbered line elements with one text element per value. The element
 * names are turned into TXmlName once, in the constructor, and reused for the rows. A row comes
 * either as a vector of texts or from the packed store, which the fragment walks from its first
 * row.
 */
#include "export/depreciation/GenkaSectionFragment.h"

#include <charconv>
#include <stdexcept>

TGenkaLineWriter::TGenkaLineWriter(const std::vector<std::string>& names, const std::string& lineName)
    : lineName_(lineName) {
    names_.reserve(names.size());
    for (const std::string& name : names) names_.emplace_back(name);
}

void TGenkaLineWriter::Open(TXmlSink& out, std::size_t number) const {
    // A 64-bit number has at most 20 digits, so to_chars cannot run out of room here.
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, number).ptr;
    out.Open(lineName_, lineAttr_, std::string_view(text, static_cast<std::size_t>(end - text)));
}

void TGenkaLineWriter::Write(TXmlSink& out, std::size_t number,
                             const std::vector<std::string>& values) const {
    // Names and values pair by position, so a row of another width must not be written.
    if (values.size() != names_.size()) throw std::invalid_argument("row width does not match its section");
    Open(out, number);
    out.TextElements(names_.data(), values.data(), values.size());
    out.Close();
}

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
