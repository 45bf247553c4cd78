#pragma once
// The system-specific half of the code page 932 codec: ICU on Linux, the system's own converter on
// Windows. The rules around it (ASCII shortcut, the JIS forms, lenient decoding) are shared.
#include <string>
#include <string_view>

namespace cp932::detail {

// Text that is not all ASCII, converted strictly; CodecError with the offset Decode and Encode promise.
std::string DecodeStrict(std::string_view bytes);
// The UTF-8 input's characters are first put into their code page 932 forms (Cp932Form).
std::string EncodeStrict(std::string_view utf8);

// The character code page 932 writes for one that input methods type in its JIS form.
char16_t Cp932Form(char16_t c);

}  // namespace cp932::detail
