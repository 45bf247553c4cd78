#pragma once
// Byte-level rules of code page 932 texts: which bytes open or close a double-byte character, and the
// fixed-width cut of the link file that never leaves half a character behind. These functions take
// code page 932 BYTE strings; the *Utf8 wrappers take the program's own UTF-8 text.
#include <cstddef>
#include <string>
#include <string_view>

// 0x81..0x9F and 0xE0..0xFC.
constexpr bool IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
// 0x40..0x7E and 0x80..0xFC.
constexpr bool IsTrailByte(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Whether the byte at position p (1-based) is a lead byte when the text is read from its first byte,
// each lead byte taking the byte after it. A position below 1 or past the end answers for the last
// byte; an empty text answers false.
bool IsLeadByteAt(std::string_view text, long long p);

// Blanks (0x20) a lead byte left without its trail byte: a lead byte followed by a byte that cannot
// be a trail byte is blanked together with that byte, and a lead byte at the very end is blanked.
// The length never changes.
std::string BlankBrokenDbcs(std::string text);

// Exactly n bytes: the text padded with blanks or cut to its first n bytes, then BlankBrokenDbcs.
std::string PadCut(std::string_view text, std::size_t n);

// PadCut of the code page 932 form of a UTF-8 text, returned as UTF-8. Throws cp932::CodecError for
// text that code page 932 cannot hold.
std::string PadCutUtf8(std::string_view utf8, std::size_t n);
