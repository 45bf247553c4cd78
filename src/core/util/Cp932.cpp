#include "util/Cp932.h"

#include <array>
#include <atomic>

#include "util/Cp932Backend.h"
#include "util/SjisBytes.h"
#include "util/TextUtil.h"

namespace cp932 {
namespace detail {

// Input methods and pasted text on this platform give the JIS code points where code page 932 has
// its own (the wave dash where Japanese Windows text has the full-width tilde, and so on). They are
// the same characters to the person typing, so they are written as code page 932's; decoding never
// gives them back.
char16_t Cp932Form(char16_t c) {
    switch (c) {
        case 0x301C:
            return 0xFF5E;  // 〜 wave dash: ～
        case 0x2212:
            return 0xFF0D;  // − minus sign: －
        case 0x2016:
            return 0x2225;  // ‖ double vertical line: ∥
        case 0x00A2:
            return 0xFFE0;  // ¢
        case 0x00A3:
            return 0xFFE1;  // £
        case 0x00AC:
            return 0xFFE2;  // ¬
        case 0x2014:
            return 0x2015;  // — em dash: ―
        default:
            return c;
    }
}

}  // namespace detail

namespace {

bool AllAscii(std::string_view s) {
    for (unsigned char c : Bytes(s))
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

std::string Decode(std::string_view bytes) {
    if (AllAscii(bytes)) return std::string(bytes);
    return detail::DecodeStrict(bytes);
}

namespace {

enum : unsigned char { kCharUnknown = 0, kCharDecodes = 1, kCharRefused = 2 };

// Indexed by the byte of a single-byte character or by lead * 256 + trail. Two threads that learn the
// same character store the same answer.
std::array<std::atomic<unsigned char>, 0x10000> g_knownChars{};

bool CharDecodes(std::string_view character, std::size_t index) {
    std::atomic<unsigned char>& known = g_knownChars[index];
    unsigned char state = known.load(std::memory_order_relaxed);
    if (state == kCharUnknown) {
        try {
            detail::DecodeStrict(character);
            state = kCharDecodes;
        } catch (const CodecError&) {
            state = kCharRefused;
        }
        known.store(state, std::memory_order_relaxed);
    }
    return state == kCharDecodes;
}

}  // namespace

bool IsDecodable(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) continue;
        if (!IsLeadByte(c)) {
            if (!CharDecodes(bytes.substr(i, 1), c)) return false;
            continue;
        }
        if (i + 1 == bytes.size()) return false;
        const auto trail = static_cast<unsigned char>(bytes[i + 1]);
        if (!CharDecodes(bytes.substr(i, 2), std::size_t{c} << 8 | trail)) return false;
        ++i;
    }
    return true;
}

std::string DecodeLenient(std::string_view bytes) {
    if (AllAscii(bytes)) return std::string(bytes);
    // Decode what is valid, and put U+FFFD for each offending sequence.
    std::string out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        try {
            out += detail::DecodeStrict(bytes.substr(pos));
            break;
        } catch (const CodecError& e) {
            std::size_t bad = pos + e.offset();
            if (bad > pos) out += detail::DecodeStrict(bytes.substr(pos, bad - pos));
            out += "\xEF\xBF\xBD";
            // A lead byte swallows its follower only when that follower is a valid trail byte.
            std::size_t skip = 1;
            if (IsLeadByte(static_cast<unsigned char>(bytes[bad])) && bad + 1 < bytes.size() &&
                IsTrailByte(static_cast<unsigned char>(bytes[bad + 1])))
                skip = 2;
            pos = bad + skip;
        }
    }
    return out;
}

std::string Encode(std::string_view utf8) {
    if (AllAscii(utf8)) return std::string(utf8);
    return detail::EncodeStrict(utf8);
}

char32_t DecodeCodePoint(std::string_view bytes) {
    const std::string utf8 = Decode(bytes);
    const std::size_t n = utf8.empty() ? 0 : Utf8SequenceLength(utf8, 0);
    if (n == 0) throw CodecError("byte sequence is not valid code page 932 text", 0);
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t cp = static_cast<unsigned char>(utf8[0]) & kLeadMask[n];
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[k]) & 0x3F);
    return cp;
}

std::size_t ByteWidth(std::string_view utf8) {
    return Encode(utf8).size();
}

bool IsEncodable(std::string_view utf8) {
    try {
        Encode(utf8);
        return true;
    } catch (const CodecError&) {
        // Not encodable is the answer.
        return false;
    }
}

}  // namespace cp932
