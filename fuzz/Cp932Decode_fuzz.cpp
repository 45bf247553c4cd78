// The code page 932 decoder: valid input round-trips byte for byte (code page 932 maps some
// characters both ways, so the check is decode(encode(decode(x))) == decode(x)); invalid input is
// refused with an offset inside it, and the lenient form never fails. IsDecodable agrees with Decode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "util/Cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string lenient = cp932::DecodeLenient(bytes);
    if (!bytes.empty() && lenient.empty()) std::abort();
    try {
        std::string text = cp932::Decode(bytes);
        if (!cp932::IsDecodable(bytes)) std::abort();
        if (text != lenient) std::abort();
        std::string back = cp932::Encode(text);
        if (cp932::Decode(back) != text) std::abort();
        if (cp932::ByteWidth(text) != back.size()) std::abort();
    } catch (const cp932::CodecError& e) {
        if (e.offset() >= size) std::abort();
        if (cp932::IsDecodable(bytes)) std::abort();
    }
    return 0;
}
