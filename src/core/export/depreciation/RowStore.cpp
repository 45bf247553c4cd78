/*
 * Packs each row into one byte buffer as length-prefixed values and remembers only where the row
 * starts, so reading walks the prefixes from there. Append and ReadLength must agree on the prefix
 * format.
 */
#include "export/depreciation/RowStore.h"

#include <stdexcept>

void TRowStore::Append(const std::vector<std::string>& values) {
    // Checked before anything is stored, because readers take width_ values per row and would run
    // on into the next row.
    if (values.size() != width_) throw std::invalid_argument("row width does not match its section");
    starts_.push_back(data_.size());
    for (const std::string& v : values) {
        // Seven bits per byte, high bit set on all but the last: one byte for every usual value.
        std::size_t len = v.size();
        // The low seven bits go first: a length of 300 becomes 0xAC 0x02, which ReadLength
        // rebuilds as 44 + (2 << 7).
        while (len >= 0x80) {
            data_.push_back(static_cast<char>(0x80 | (len & 0x7F)));
            len >>= 7;
        }
        data_.push_back(static_cast<char>(len));
        data_ += v;
    }
}

std::size_t TRowStore::ReadLength(std::size_t& pos) const {
    std::size_t len = 0;
    int shift = 0;
    for (;;) {
        auto byte = static_cast<unsigned char>(data_[pos++]);
        len |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return len;
        shift += 7;
    }
}

std::vector<std::string> TRowStore::Row(std::size_t i) const {
    std::vector<std::string> out;
    out.reserve(width_);
    ForEachValue(i, [&](std::size_t, std::string_view v) { out.emplace_back(v); });
    return out;
}

std::string TRowStore::Value(std::size_t i, std::size_t column) const {
    if (column >= width_) throw std::out_of_range("no such column");
    std::string out;
    ForEachValue(i, [&](std::size_t j, std::string_view v) {
        if (j == column) out = v;
    });
    return out;
}
