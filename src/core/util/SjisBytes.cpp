/*
 * Reads code page 932 text from its front, since many byte values can be either half of a
 * double-byte character and only the bytes before them decide. The UTF-8 wrapper encodes, pads or
 * cuts, repairs the broken ends and decodes again.
 */
#include "util/SjisBytes.h"

#include "util/Cp932.h"

bool IsLeadByteAt(std::string_view text, long long p) {
    if (text.empty()) return false;
    const auto len = static_cast<long long>(text.size());
    if (p < 1 || p > len) p = len;
    // For the bytes 0x83 0x83 and p = 2, i steps from 1 to 3 and passes p, so the second 0x83 is
    // no lead byte.
    long long i = 1;
    while (i < p) i += IsLeadByte(static_cast<unsigned char>(text[static_cast<std::size_t>(i - 1)])) ? 2 : 1;
    // i > p: position p is the second byte of a pair.
    return i == p && IsLeadByte(static_cast<unsigned char>(text[static_cast<std::size_t>(p - 1)]));
}

std::string BlankBrokenDbcs(std::string text) {
    bool inDouble = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (inDouble) {
            // The bytes 0x83 0x31 0x41 become two blanks and "A".
            if (!IsTrailByte(b)) {
                text[i - 1] = ' ';
                text[i] = ' ';
            }
            inDouble = false;
        } else {
            inDouble = IsLeadByte(b);
            if (inDouble && i + 1 == text.size()) text[i] = ' ';
        }
    }
    return text;
}

std::string PadCut(std::string_view text, std::size_t n) {
    std::string out(text.substr(0, n));
    // Padding comes before the repair: a lead byte at the end of a short text is then followed by
    // a blank and is blanked too.
    out.resize(n, ' ');
    return BlankBrokenDbcs(std::move(out));
}

std::string PadCutUtf8(std::string_view utf8, std::size_t n) {
    return cp932::Decode(PadCut(cp932::Encode(utf8), n));
}
