/*
 * Cuts a byte text into a list of items, at a fixed byte width or at delimiters and blanks. Both
 * splits empty the list, walk the text once from front to back and leave a single empty item if
 * they found none, so item 0 exists after either. The UTF-8 wrapper encodes the text, splits it
 * with a splitter of its own and decodes piece by piece.
 */
#include "util/MojiBunkatu.h"

#include <stdexcept>

#include "util/Cp932.h"
#include "util/SjisBytes.h"

namespace {

// 0x00 is not a blank, so a NUL byte stays part of an item.
bool IsBlankByte(unsigned char b) {
    return b >= 0x01 && b <= 0x20;
}

}  // namespace

void TMojiBunkatu::Clear() {
    items_.clear();
}

std::string TMojiBunkatu::Item(int i) const {
    if (i < 0 || i >= Count()) return {};
    return items_[static_cast<std::size_t>(i)];
}

void TMojiBunkatu::SplitByWidth(std::string_view text, int w) {
    // Checked before Clear, so a rejected width leaves the earlier items in place. With w at least
    // 2 a shortened piece still takes one byte, which keeps the loop moving.
    if (w < 2) throw std::invalid_argument("SplitByWidth: width below 2");
    Clear();
    const std::size_t len = text.size();
    const auto width = static_cast<std::size_t>(w);
    // The lead-byte question is asked at ever later positions, so one forward walk over the
    // character starts answers all of them (IsLeadByteAt asked afresh would be quadratic).
    std::size_t charStart = 0;  // 0-based start of the character the walk stands on
    std::size_t p = 0;          // 0-based start of the next piece
    while (p < len) {
        std::size_t q = p + width - 1;  // 0-based position of the piece's last byte
        if (q >= len) q = len - 1;
        while (charStart < q) charStart += IsLeadByte(static_cast<unsigned char>(text[charStart])) ? 2u : 1u;
        // charStart ends on q or, when q is a trail byte, on q + 1. Width 4 on "ABC", one
        // double-byte character and "D": q is 3, a lead byte, so the first piece is "ABC" and the
        // next starts at 3 with the whole character.
        const bool lastIsLead = charStart == q && IsLeadByte(static_cast<unsigned char>(text[q]));
        const std::size_t take = lastIsLead ? width - 1 : width;
        items_.emplace_back(text.substr(p, take));
        p += take;
    }
    if (items_.empty()) items_.emplace_back();
}

void TMojiBunkatu::SplitDelimited(std::string_view text) {
    Clear();
    constexpr char kQuote = '"';
    const std::size_t len = text.size();
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t p = 0;
    while (p < len && IsBlankByte(at(p))) ++p;
    while (p < len) {
        std::string item;
        if (text[p] == kQuote) {
            ++p;
            // A quote that is never closed takes the rest of the text as its item.
            while (p < len) {
                if (text[p] == kQuote) {
                    if (p + 1 < len && text[p + 1] == kQuote) {
                        item += kQuote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            // A delimiter standing here gives an empty item without moving p, so "a,,b" yields
            // "a", "" and "b".
            const std::size_t start = p;
            while (p < len && !IsBlankByte(at(p)) && text[p] != Delimiter) ++p;
            item.assign(text.substr(start, p - start));
        }
        items_.push_back(std::move(item));
        while (p < len && IsBlankByte(at(p))) ++p;
        if (p < len && text[p] == Delimiter) {
            // The loop would end before an item after the last byte could be read, so "a," gets
            // its empty second item here.
            if (p + 1 == len) items_.emplace_back();
            ++p;
            while (p < len && IsBlankByte(at(p))) ++p;
        }
    }
    if (items_.empty()) items_.emplace_back();
}

std::vector<std::string> SplitByWidthUtf8(std::string_view utf8, int w) {
    TMojiBunkatu splitter;
    splitter.SplitByWidth(cp932::Encode(utf8), w);
    std::vector<std::string> pieces;
    pieces.reserve(splitter.Items().size());
    for (const auto& piece : splitter.Items()) pieces.push_back(cp932::Decode(piece));
    return pieces;
}
