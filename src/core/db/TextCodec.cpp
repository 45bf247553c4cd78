/*
 * Holds two independent text codings: the settings codec, which works through a fixed buffer, and
 * the keyed scrambler TEasyEncodeInfo. DecodeSettingText and EncodeSettingText both go through
 * Run, which uses the codec installed in the current run context or else the built-in one. The two
 * directions of the scrambler advance the same running sum of key letters, so a change to one must
 * be mirrored in the other.
 */
#include "db/TextCodec.h"

#include <cstdlib>
#include <cstring>

#include "util/RunContext.h"
#include "util/TextUtil.h"

namespace {

constexpr char kPrefix[] = "#1";
constexpr char kHex[] = "0123456789ABCDEF";

unsigned char Shift(std::size_t i) {
    return static_cast<unsigned char>((0x5A + 7 * i) & 0xFF);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The result must leave room for the final NUL. Encoding spends two characters on the prefix and
// two on each byte, so 126 bytes of text (254 characters) fit and 127 do not.
bool Put(const std::string& result, TTextBuffer& out) {
    out.fill('\0');
    if (result.size() >= out.size()) return false;
    std::memcpy(out.data(), result.data(), result.size());
    return true;
}

THexShiftCodec gBuiltIn;
struct TInstalledCodec {
    // Held without ownership: whoever installs a codec keeps it alive while it is installed.
    ITextCodec* Codec = nullptr;
};

const char kBuiltInKey[] = "QTRVLMZ";

}  // namespace

int THexShiftCodec::Check1(const std::string& text, int mode, TTextBuffer& out) {
    out.fill('\0');
    std::string result;
    if (mode == kTextEncode) {
        result = kPrefix;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The sum wraps at 256. "AA" becomes "#19BA2": 0x41 + 0x5A = 0x9B, then 0x41 + 0x61 =
            // 0xA2.
            const unsigned char b =
                static_cast<unsigned char>(static_cast<unsigned char>(text[i]) + Shift(i));
            result += kHex[b >> 4];
            result += kHex[b & 0x0F];
        }
    } else if (mode == kTextDecode) {
        // The prefix test must come first: it rejects texts shorter than two characters, for which
        // size() - 2 would wrap around.
        if (text.compare(0, 2, kPrefix) != 0 || (text.size() - 2) % 2 != 0) return 0;
        for (std::size_t p = 2, i = 0; p < text.size(); p += 2, ++i) {
            const int hi = HexValue(text[p]);
            const int lo = HexValue(text[p + 1]);
            if (hi < 0 || lo < 0) return 0;
            result += static_cast<char>(static_cast<unsigned char>((hi << 4 | lo) - Shift(i)));
        }
        if (!IsUtf8(result)) return 0;
    } else {
        return 0;
    }
    return Put(result, out) ? 1 : 0;
}

ITextCodec& TextCodec() {
    ITextCodec* codec = TRunContext::Current().Part<TInstalledCodec>().Codec;
    return codec ? *codec : gBuiltIn;
}
void SetTextCodec(ITextCodec* codec) {
    TRunContext::Current().Part<TInstalledCodec>().Codec = codec;
}

namespace {
bool Run(const std::string& text, int mode, std::string& value) {
    value.clear();
    TTextBuffer buf{};
    if (TextCodec().Check1(text, mode, buf) != 1) return false;
    // A replacement codec might fill the whole buffer; this ends the text before it is read as a C
    // string.
    buf.back() = '\0';
    value = buf.data();
    return true;
}
}  // namespace

bool DecodeSettingText(const std::string& text, std::string& value) {
    return Run(text, kTextDecode, value);
}
bool EncodeSettingText(const std::string& text, std::string& value) {
    return Run(text, kTextEncode, value);
}

// A character's position here is its code, so reordering the letters would make texts scrambled
// earlier unreadable.
const std::string& TEasyEncodeInfo::Alphabet() {
    static const std::string order = "MuK5z1eQATYLId92VoWwSfcrv7qmRBnh6yOHkxsjtP3abFCNg4lXGi0EDpZJ8U";
    return order;
}

std::string TEasyEncodeInfo::Key() {
    if (const char* env = std::getenv("RENDO_PASSWORD_KEY")) {
        std::string k = env;
        bool ok = k.size() == 7;
        for (char c : k) ok = ok && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
        if (ok) return k;
    }
    return kBuiltInKey;
}

std::string TEasyEncodeInfo::Decode(const std::string& scrambled, std::size_t limit) {
    return Decode(scrambled, Key(), limit);
}

std::string TEasyEncodeInfo::Decode(const std::string& scrambled, const std::string& key, std::size_t limit) {
    const std::string& a = Alphabet();
    const long n = static_cast<long>(a.size());
    std::string plain;
    std::size_t j = 0;
    long sum = 0;
    // An empty key gives an empty result and keeps key[j] from being read.
    for (std::size_t i = 0; i < scrambled.size() && i < limit && !key.empty(); ++i) {
        if (j >= key.size()) j = 0;
        sum += static_cast<unsigned char>(key[j]);
        const std::size_t k = a.find(scrambled[i]);
        if (k == std::string::npos) break;
        // The remainder of a negative number is negative in C++, hence the second step: position 5
        // with sum 81 gives -76, then -14, then 48. Encoding returns (48 + 81) % 62 = 5.
        plain += a[static_cast<std::size_t>(((static_cast<long>(k) - sum) % n + n) % n)];
        ++j;
    }
    return plain;
}

bool TEasyEncodeInfo::Encode(const std::string& plain, std::size_t length, std::string& scrambled) {
    return Encode(plain, Key(), length, scrambled);
}

bool TEasyEncodeInfo::Encode(const std::string& plain, const std::string& key, std::size_t length,
                             std::string& scrambled) {
    // Filler lies outside the alphabet, so the unscrambling stops where the plain text ended.
    static const char kFiller[] = "-*=+~!-*";
    const std::string& a = Alphabet();
    const long n = static_cast<long>(a.size());
    scrambled.clear();
    if (key.empty()) return false;
    // The whole text is checked before any output, so a refusal leaves scrambled empty.
    for (char c : plain)
        if (a.find(c) == std::string::npos) return false;
    std::string text = plain;
    // Extends only: "abc" with length 8 gets five filler characters, and a text already longer
    // than length is not cut.
    for (std::size_t f = 0; text.size() < length; ++f) text += kFiller[f % (sizeof kFiller - 1)];
    std::size_t j = 0;
    long sum = 0;
    for (char c : text) {
        if (j >= key.size()) j = 0;
        sum += static_cast<unsigned char>(key[j]);
        const std::size_t k = a.find(c);
        // Filler is not in the alphabet and is written unchanged, which lets Decode recognise it
        // and stop.
        scrambled +=
            k == std::string::npos ? c : a[static_cast<std::size_t>((static_cast<long>(k) + sum) % n)];
        ++j;
    }
    return true;
}
