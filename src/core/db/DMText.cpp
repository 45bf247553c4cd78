/*
 * Turns paths, names, dates and version texts into the forms the data module stores and compares.
 * The functions keep no state and treat text as UTF-8 bytes. The two parsers answer bad input with
 * false or zeros instead of throwing.
 */
#include "db/DMText.h"

#include <charconv>

#include "util/Cp932.h"

namespace dmtext {

std::string JoinPath(const std::string& folder, const std::string& file) {
    if (folder.empty()) return file;
    const char last = folder.back();
    if (last == '/' || last == '\\') return folder + file;
    return folder + "/" + file;
}

std::string Upper(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Width is counted in code page 932 bytes while the cut is made at a UTF-8 position, so two
// counters run side by side. With maxBytes 3, "a" and one kanji take 1 + 2 bytes, and a second
// kanji is left out whole.
std::string CutBytes(const std::string& utf8, std::size_t maxBytes) {
    std::size_t width = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        const std::string ch = utf8.substr(i, n);
        std::size_t w = 2;
        try {
            w = cp932::ByteWidth(ch);
        } catch (const std::exception&) {
            // No code page 932 form: it is counted as the two bytes of its replacement.
        }
        if (width + w > maxBytes) break;
        width += w;
        i += n;
    }
    return utf8.substr(0, i);
}

// The two kinds of space may be mixed, so each loop runs until neither matches. A text of spaces
// alone gives an empty string.
std::string TrimSpaces(const std::string& text) {
    static const std::string kWide = "\xE3\x80\x80";  // U+3000
    std::size_t b = 0, e = text.size();
    for (;;) {
        if (b < e && text[b] == ' ') {
            ++b;
        } else if (e - b >= 3 && text.compare(b, 3, kWide) == 0) {
            b += 3;
        } else {
            break;
        }
    }
    for (;;) {
        if (e > b && text[e - 1] == ' ') {
            --e;
        } else if (e - b >= 3 && text.compare(e - 3, 3, kWide) == 0) {
            e -= 3;
        } else {
            break;
        }
    }
    return text.substr(b, e - b);
}

namespace {
// The number must fill the whole text: "12b" leaves 12 in v but returns false, so callers test the
// result before using v.
bool Number(const std::string& s, int& v) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

// date is written only on success. "2024/4/1" has its slashes at 4 and 6; a third slash would stay
// in the day part and make it fail.
bool ParseSlashDate(const std::string& text, TDate& date) {
    const auto a = text.find('/');
    const auto b = a == std::string::npos ? a : text.find('/', a + 1);
    if (b == std::string::npos) return false;
    int y = 0, m = 0, d = 0;
    if (!Number(text.substr(0, a), y) || !Number(text.substr(a + 1, b - a - 1), m) ||
        !Number(text.substr(b + 1), d) || !TDate::IsValidYmd(y, m, d))
        return false;
    date = TDate::FromYmd(y, m, d);
    return true;
}

// "2.x.5" gives 2, 0, 5; parts after the third are ignored.
void SplitVersion(const std::string& text, int& major, int& minor1, int& minor2) {
    int* parts[3] = {&major, &minor1, &minor2};
    major = minor1 = minor2 = 0;
    std::size_t start = 0;
    for (int i = 0; i < 3 && start <= text.size(); ++i) {
        const auto dot = text.find('.', start);
        const std::string part =
            text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        int v = 0;
        *parts[i] = Number(part, v) ? v : 0;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
}

}  // namespace dmtext
