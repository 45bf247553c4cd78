/*
 * Widens half-width characters in UTF-8 text. Both public functions run Convert, which reads one
 * code point with Next, maps it by range and writes it with Append. After half-width katakana it
 * also looks one code point ahead, and Combined decides whether a sound mark there merges with the
 * letter.
 */
#include "util/FullWidth.h"

namespace {

// Full-width forms of U+FF61..U+FF9F in order.
constexpr char32_t kKana[] = {U'。', U'「', U'」', U'、', U'・', U'ヲ', U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ',
                              U'ャ', U'ュ', U'ョ', U'ッ', U'ー', U'ア', U'イ', U'ウ', U'エ', U'オ', U'カ',
                              U'キ', U'ク', U'ケ', U'コ', U'サ', U'シ', U'ス', U'セ', U'ソ', U'タ', U'チ',
                              U'ツ', U'テ', U'ト', U'ナ', U'ニ', U'ヌ', U'ネ', U'ノ', U'ハ', U'ヒ', U'フ',
                              U'ヘ', U'ホ', U'マ', U'ミ', U'ム', U'メ', U'モ', U'ヤ', U'ユ', U'ヨ', U'ラ',
                              U'リ', U'ル', U'レ', U'ロ', U'ワ', U'ン', U'゛', U'゜'};

// The marks are also the last two entries of kKana, so one that joins no letter is widened by
// itself as ゛ or ゜.
constexpr char32_t kVoiced = 0xFF9E;
constexpr char32_t kSemiVoiced = 0xFF9F;

// The code point, and the number of bytes it takes; 0 bytes for a malformed sequence.
char32_t Next(std::string_view s, std::size_t i, std::size_t& len) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length. A stray continuation byte, or a sequence running
    // past the end of the text, counts as malformed.
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        len = 0;
        return 0;
    }
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        const auto t = static_cast<unsigned char>(s[i + k]);
        // Each following byte must begin with the bits 10; it then adds six bits to the code
        // point.
        if ((t >> 6) != 2) {
            len = 0;
            return 0;
        }
        c = (c << 6) | (t & 0x3F);
    }
    len = n;
    return c;
}

// Picks the UTF-8 length by range; U+FF21, for example, becomes the three bytes EF BC A1.
void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The letter with the voiced (or semi-voiced) mark, or 0 when Japanese has no such letter. In the
// katakana block the voiced form follows its letter, the semi-voiced form of ハ..ホ comes after that.
char32_t Combined(char32_t letter, char32_t mark) {
    // ハ, ヒ, フ, ヘ and ホ stand three apart, each followed by its voiced and semi-voiced forms, so
    // the remainder picks out the plain letters.
    const bool haRow = letter >= U'ハ' && letter <= U'ホ' && (letter - U'ハ') % 3 == 0;
    if (mark == kSemiVoiced) return haRow ? letter + 2 : 0;
    if (letter == U'ウ') return U'ヴ';
    // Relies on the letter coming from kKana, which holds no voiced letters: カ + 1 is ガ. ッ is left
    // out because the next code point is ツ, not a voiced form.
    if (letter >= U'カ' && letter <= U'ト' && letter != U'ッ') return letter + 1;
    return haRow ? letter + 1 : 0;
}

std::string Convert(std::string_view text, bool upper) {
    std::string out;
    // Three times the input is enough: one ASCII byte grows to three, and no other character grows
    // by more.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = 0;
        char32_t c = Next(text, i, len);
        if (len == 0) {
            // Just one byte is passed over, so reading can pick up again at the next valid lead
            // byte.
            out += text[i++];
            continue;
        }
        i += len;
        if (c == U' ') {
            c = 0x3000;
        } else if (c >= 0x21 && c <= 0x7E) {
            c = c - 0x21 + 0xFF01;
        } else if (c >= 0xFF61 && c <= 0xFF9F) {
            c = kKana[c - 0xFF61];
            if (i < text.size()) {
                std::size_t markLen = 0;
                const char32_t mark = Next(text, i, markLen);
                if (markLen != 0 && (mark == kVoiced || mark == kSemiVoiced)) {
                    // The mark is consumed only when it joins. ｶﾞ becomes ガ, while ｱﾞ becomes ア
                    // and leaves the mark for the next round.
                    if (const char32_t joined = Combined(c, mark)) {
                        c = joined;
                        i += markLen;
                    }
                }
            }
        }
        // Runs after the mapping, so it catches ASCII letters just widened as well as small
        // letters that were full-width in the input.
        if (upper && c >= 0xFF41 && c <= 0xFF5A) c -= 0x20;
        Append(out, c);
    }
    return out;
}

}  // namespace

std::string ToFullWidth(std::string_view text) {
    return Convert(text, false);
}

std::string ToFullWidthUpper(std::string_view text) {
    return Convert(text, true);
}
