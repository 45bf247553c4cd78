#include "export/depreciation/GenkaSectionFragment.h"

#include <charconv>
#include <stdexcept>

TGenkaSectionFragment::TGenkaSectionFragment(TRowStore rows, std::vector<std::string> names,
                                             std::string lineName)
    : rows_(std::move(rows)), lineName_(lineName) {
    if (names.size() != rows_.Width()) throw std::invalid_argument("one element name per column is needed");
    names_.reserve(names.size());
    for (const std::string& name : names) names_.emplace_back(name);
}

void TGenkaSectionFragment::Write(TXmlSink& out) const {
    char number[24];
    for (std::size_t i = 0; i < rows_.Size(); ++i) {
        const auto end = std::to_chars(number, number + sizeof number, i + 1).ptr;
        out.Open(lineName_, lineAttr_, std::string_view(number, static_cast<std::size_t>(end - number)));
        rows_.ForEachValue(i,
                           [&](std::size_t j, std::string_view value) { out.TextElement(names_[j], value); });
        out.Close();
    }
}
