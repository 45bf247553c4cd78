#pragma once
// Code page 932 (Windows Shift_JIS) at the edges of the program: database text, the accounting
// product's INI files, the error logs and the link file. Inside, text is UTF-8.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cp932 {

// Raised for bytes that are not code page 932, or characters that code page 932 cannot hold.
// Never replaced silently by "?": a wrong character in a tax file is worse than a clear stop.
class CodecError : public std::runtime_error {
  public:
    CodecError(const std::string& what, std::size_t offset) : std::runtime_error(what), offset_(offset) {}
    // Byte offset of the offending input (in the input's own encoding).
    std::size_t offset() const { return offset_; }

  private:
    std::size_t offset_;
};

// Code page 932 bytes to UTF-8. Throws CodecError.
std::string Decode(std::string_view bytes);
// UTF-8 to code page 932 bytes. Throws CodecError (also for malformed UTF-8). The JIS forms of
// 〜 − ‖ ¢ £ ¬ — that input methods type are written as code page 932's ～ － ∥ ￠ ￡ ￢ ―; an
// extension-row character is written in its IBM row (髙 as FB FC, not the NEC-selected EE E0).
std::string Encode(std::string_view utf8);
// True when Decode accepts the bytes; the text itself is not made. Each character is asked of the
// converter once per process and remembered (a register holds a few thousand different ones).
bool IsDecodable(std::string_view bytes);
// Decode that replaces undecodable bytes by U+FFFD: only for showing damaged input to a person.
std::string DecodeLenient(std::string_view bytes);
// The code point of the first character of code page 932 bytes. Throws CodecError.
char32_t DecodeCodePoint(std::string_view bytes);
// Number of code page 932 bytes of a UTF-8 text. Throws CodecError.
std::size_t ByteWidth(std::string_view utf8);
// True when the UTF-8 text can be encoded in code page 932.
bool IsEncodable(std::string_view utf8);

}  // namespace cp932
