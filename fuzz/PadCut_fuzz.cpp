// PadCut: always n bytes, the text's own bytes or blanks, and never a double-byte character cut in
// half. Input: byte 0 is n, the rest the code page 932 text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "util/Cp932.h"
#include "util/SjisBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t n = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string got = PadCut(text, n);

    if (got.size() != n) std::abort();
    for (std::size_t i = 0; i < n; ++i) {
        const char want = i < text.size() ? text[i] : ' ';
        if (got[i] != want && got[i] != ' ') std::abort();
    }
    // Read from the start, every lead byte has a trail byte after it.
    for (std::size_t i = 0; i < n; ++i) {
        if (!IsLeadByte(static_cast<unsigned char>(got[i]))) continue;
        if (i + 1 >= n || !IsTrailByte(static_cast<unsigned char>(got[i + 1]))) std::abort();
        ++i;
    }
    if (n > 0 && IsLeadByteAt(got, static_cast<long long>(n))) std::abort();
    if (PadCut(got, n) != got) std::abort();

    // A valid code page 932 text stays valid after the cut.
    try {
        const std::string utf8 = cp932::Decode(text);
        const std::string cut = PadCutUtf8(utf8, n);
        if (cp932::ByteWidth(cut) != n) std::abort();
    } catch (const cp932::CodecError&) {
        // Not code page 932 text: the property does not apply.
    }
    return 0;
}
