// TMojiBunkatu::SplitByWidth: the pieces give the text back, none is wider than w, and no piece ends
// on the first byte of a double-byte character. Checked against the position-by-position rule.
// Input: byte 0 chooses w (2..41), the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "util/MojiBunkatu.h"
#include "util/SjisBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int w = 2 + data[0] % 40;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    TMojiBunkatu m;
    m.SplitByWidth(text, w);

    if (m.Count() < 1 || static_cast<std::size_t>(m.Count()) != m.Items().size()) std::abort();
    std::string joined;
    std::size_t p = 1;  // 1-based start of the next piece, as the rule counts
    for (int i = 0; i < m.Count(); ++i) {
        const std::string& piece = m.Items()[static_cast<std::size_t>(i)];
        if (piece.size() > static_cast<std::size_t>(w)) std::abort();
        if (i + 1 < m.Count() && piece.size() < static_cast<std::size_t>(w - 1)) std::abort();
        if (!text.empty()) {
            // The rule: a lead byte at p + w - 1 makes the piece w - 1 bytes long.
            const bool lead = IsLeadByteAt(text, static_cast<long long>(p + w - 1));
            const std::string want = text.substr(p - 1, lead ? w - 1 : w);
            if (piece != want) std::abort();
            p += lead ? w - 1 : w;
            const std::size_t end = joined.size() + piece.size();
            if (end < text.size() && IsLeadByteAt(text, static_cast<long long>(end))) std::abort();
        }
        joined += piece;
    }
    if (joined != text) std::abort();
    if (text.empty() && !(m.Count() == 1 && m.Item(0).empty())) std::abort();
    return 0;
}
