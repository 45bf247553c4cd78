/*
 * Byte-wise text helpers without shared state; the results are new strings, lengths or flags. The
 * ASCII tests cannot hit part of a longer UTF-8 character, because its bytes are all 0x80 or
 * above. The UTF-8 check advances by the sequence length and stops at the first 0.
 */
#include "util/TextUtil.h"

std::string GetDelimitedField(std::string_view text, std::string_view separator, int n) {
    if (n < 1) return {};
    // Every separator becomes a line break, then the text is read as a string list reads lines.
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // An empty separator would match at every position without moving i, so it is ruled out
        // first and only line breaks separate then.
        if (!separator.empty() && text.compare(i, separator.size(), separator) == 0) {
            lines += "\r\n";
            i += separator.size();
        } else {
            lines += text[i++];
        }
    }
    int line = 1;
    std::size_t p = 0;
    // Ends as soon as p reaches the end, which is why "a," has one field while "a,,b" has three,
    // the second empty.
    while (p < lines.size()) {
        std::size_t end = p;
        while (end < lines.size() && lines[end] != '\r' && lines[end] != '\n') ++end;
        if (line == n) return lines.substr(p, end - p);
        ++line;
        p = end;
        // CR LF is consumed as one break, a lone CR or LF as one as well.
        if (p < lines.size() && lines[p] == '\r') ++p;
        if (p < lines.size() && lines[p] == '\n') ++p;
    }
    return {};
}

std::string FormatThousands(std::int64_t value) {
    // Unsigned magnitude, so that the smallest 64-bit value has a text too.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    // The first group takes the digits left over from the groups of three: 1 for "1234567", giving
    // "1,234,567". When nothing is left over it takes 3, so "123456" gets no comma in front.
    const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out.append(digits, 0, lead);
    for (std::size_t i = lead; i < digits.size(); i += 3) {
        out += ',';
        out.append(digits, i, 3);
    }
    return value < 0 ? "-" + out : out;
}

std::string StripLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\t' && c != '\r' && c != '\n') out += c;
    return out;
}

std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string TrimBlanks(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20) --e;
    return std::string(text.substr(b, e - b));
}

// i must be below text.size(); the first byte is read without a check.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c < 0x80                  ? 1
                          : (c >= 0xC2 && c < 0xE0) ? 2
                          : (c >= 0xE0 && c < 0xF0) ? 3
                          : (c >= 0xF0 && c < 0xF5) ? 4
                                                    : 0;
    // Tested before the following bytes are read: a three-byte lead with one byte after it at the
    // end of the text gives 0.
    if (n == 0 || i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8SequenceLength(text, i);
        // A 0 must end the walk, as i would not move any more.
        if (n == 0) return false;
        i += n;
    }
    return true;
}
