#pragma once
// Small text helpers shared by the whole program. Texts are UTF-8.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The bytes of a text as unsigned values, for byte-wise rules (`for (unsigned char c : Bytes(text))`).
inline std::span<const unsigned char> Bytes(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Field n (counted from 1) of a text whose fields are separated by `separator`, or an empty text when
// there is no such field. A line break (CR, LF or CR LF) also separates fields, and a separator or
// line break at the very end does not start another field. Never throws.
std::string GetDelimitedField(std::string_view text, std::string_view separator, int n);

// The number with thousands separators ("#,##0"): 1234567 gives "1,234,567".
std::string FormatThousands(std::int64_t value);

// The text without any TAB, CR or LF.
std::string StripLineBreaks(std::string_view text);

// Length of the well-formed UTF-8 sequence starting at text[i] (1 to 4), 0 when it is malformed or
// cut off (overlong lead bytes C0/C1 and leads above F4 are malformed).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);
// Whether the whole text is well-formed UTF-8 by that rule.
bool IsUtf8(std::string_view text);

// Letters a..z to A..Z; every other byte unchanged.
std::string AsciiUpper(std::string_view text);
// Removes bytes 0x00..0x20 at both ends.
std::string TrimBlanks(std::string_view text);
