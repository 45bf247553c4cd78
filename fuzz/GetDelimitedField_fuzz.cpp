// GetDelimitedField against a plain reading of its rule: separators become CR LF, then lines.
// Input: byte 0 the field number (signed), byte 1 the separator length (0..3), the separator, the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "util/TextUtil.h"

namespace {

// The expected lines, worked out in two passes: "a,,b," with "," becomes a, CR LF, CR LF, b, CR
// LF, and then the lines "a", "" and "b".
std::vector<std::string> Reference(const std::string& text, const std::string& sep) {
    std::string replaced = text;
    if (!sep.empty()) {
        replaced.clear();
        std::size_t from = 0;
        // Searches the original text and not the result, so a separator that itself holds CR or LF
        // is not matched again in the inserted breaks.
        for (std::size_t at; (at = text.find(sep, from)) != std::string::npos; from = at + sep.size())
            replaced += text.substr(from, at - from) + "\r\n";
        replaced += text.substr(from);
    }
    std::vector<std::string> lines;
    std::string line;
    // True only while a line has bytes but no break yet, so a final break adds no empty line.
    bool open = false;
    for (std::size_t i = 0; i < replaced.size(); ++i) {
        const char c = replaced[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            // CR LF counts as one break; a lone CR or LF also ends a line.
            if (c == '\r' && i + 1 < replaced.size() && replaced[i + 1] == '\n') ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open) lines.push_back(line);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // Signed, so that zero and negative field numbers are tried too: 0xFF gives -1.
    const int n = static_cast<std::int8_t>(data[0]);
    const std::size_t sepLen = data[1] % 4;
    if (size < 2 + sepLen) return 0;
    const std::string sep(reinterpret_cast<const char*>(data + 2), sepLen);
    const std::string text(reinterpret_cast<const char*>(data + 2 + sepLen), size - 2 - sepLen);

    const std::vector<std::string> lines = Reference(text, sep);
    // A field number below 1 or past the last line expects an empty string; testing n >= 1 first
    // keeps a negative n out of the unsigned comparison.
    const std::string want =
        n >= 1 && static_cast<std::size_t>(n) <= lines.size() ? lines[n - 1] : std::string();
    const std::string got = GetDelimitedField(text, sep, n);
    if (got != want) std::abort();
    if (got.find_first_of("\r\n") != std::string::npos) std::abort();
    // An empty separator is found in any string, so it is left out of this check.
    if (!sep.empty() && got.find(sep) != std::string::npos) std::abort();
    return 0;
}
