// TMojiBunkatu::SplitDelimited: never loses or invents a byte of an unquoted text.
// Input: byte 0 the delimiter, the rest the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "util/MojiBunkatu.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    TMojiBunkatu m;
    m.Delimiter = static_cast<char>(data[0]);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    m.SplitDelimited(text);

    if (m.Count() < 1 || static_cast<std::size_t>(m.Count()) != m.Items().size()) std::abort();
    if (!m.Item(-1).empty() || !m.Item(m.Count()).empty()) std::abort();

    // Without quotes every item is a run of the text between separators, and the items together are
    // the text without its separators.
    const bool separatorIsBlank =
        static_cast<unsigned char>(m.Delimiter) >= 0x01 && static_cast<unsigned char>(m.Delimiter) <= 0x20;
    if (text.find('"') == std::string::npos && m.Delimiter != '"') {
        std::string joined, stripped;
        for (const auto& item : m.Items()) {
            for (char c : item) {
                const auto b = static_cast<unsigned char>(c);
                if (c == m.Delimiter || (b >= 0x01 && b <= 0x20)) std::abort();
            }
            joined += item;
        }
        for (char c : text) {
            const auto b = static_cast<unsigned char>(c);
            if (c != m.Delimiter && !(b >= 0x01 && b <= 0x20)) stripped += c;
        }
        if (joined != stripped) std::abort();
        // Without blank bytes only the delimiter ends an item.
        bool hasBlank = false;
        std::size_t separators = 0;
        for (char c : text) {
            const auto b = static_cast<unsigned char>(c);
            hasBlank = hasBlank || (b >= 0x01 && b <= 0x20);
            separators += c == m.Delimiter;
        }
        if (!hasBlank && !separatorIsBlank && m.Items().size() != separators + 1) std::abort();
    }
    return 0;
}
