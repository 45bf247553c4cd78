#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <memory>
#include <vector>

#include "util/Cp932.h"
#include "util/Cp932Backend.h"

namespace cp932::detail {
namespace {

// Lets the smart pointer release the converter with ucnv_close, also when OpenConverterByName
// throws after opening it.
struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr OpenConverterByName(bool stopOnError) {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr conv(ucnv_open("windows-31j", &status));
    if (U_FAILURE(status) || !conv) throw CodecError("code page 932 converter is not available", 0);
    // ICU's default callbacks put a substitute for bad input and report success; the stop
    // callbacks make it an error that the caller can see.
    if (stopOnError) {
        ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    }
    // One test covers both calls above, because ICU functions do nothing when handed a status that
    // already holds a failure.
    if (U_FAILURE(status)) throw CodecError("code page 932 converter cannot be configured", 0);
    return conv;
}

// Opening by name looks the converter up in ICU's alias tables, and even a clone takes a lock; the
// link file of a large register converts millions of texts, so each thread keeps its two converters
// and resets one before each use (no conversion calls another, so one use never overlaps another).
UConverter* ThreadConverter(bool stopOnError) {
    // The first call on a thread opens both converters, whichever is asked for. If opening throws,
    // the next call tries again.
    thread_local ConverterPtr strict = OpenConverterByName(true);
    thread_local ConverterPtr lenient = OpenConverterByName(false);
    UConverter* conv = stopOnError ? strict.get() : lenient.get();
    // A conversion that stopped on an error leaves its state in the converter. The reset discards
    // it, so the details of a failure must be fetched before the converter is asked for again.
    ucnv_reset(conv);
    return conv;
}

std::u16string ToUtf16(std::string_view utf8) {
    // UTF-16 never needs more units than UTF-8 has bytes: three bytes become one unit, four become
    // two. The extra unit leaves room for a terminator.
    std::u16string out(utf8.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &length,
                  utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) {
        // Find the first malformed byte for the report.
        std::size_t offset = 0;
        for (std::size_t i = 0; i <= utf8.size(); ++i) {
            UErrorCode s = U_ZERO_ERROR;
            int32_t n = 0;
            u_strFromUTF8(nullptr, 0, &n, utf8.data(), static_cast<int32_t>(i), &s);
            if (s != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(s)) break;
            offset = i;
        }
        throw CodecError("malformed UTF-8 text", offset);
    }
    // Cuts off the spare units, which would otherwise count as zero characters in the text.
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string ToUtf8(const UChar* text, int32_t length) {
    // One unit becomes at most 3 bytes, and a surrogate pair takes 4 for its two units, so three
    // per unit plus a terminator is enough.
    std::string out(static_cast<std::size_t>(length) * 3 + 1, '\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &written, text, length, &status);
    if (U_FAILURE(status)) throw CodecError("text cannot be turned into UTF-8", 0);
    out.resize(static_cast<std::size_t>(written));
    return out;
}

// ICU's windows-31j carries the IBM PC rotation of three control codes (byte 1A reads as U+001C, 1C
// as U+007F, 7F as U+001A, and back). Code page 932 on Windows, and every all-ASCII text here, keep
// them as they are: so does this, or a name holding 1C would reach the link file as DEL and go out
// as the raw control byte. Each pair: the control code, what ICU makes of it.
constexpr char16_t kRotatedControls[][2] = {{0x1A, 0x1C}, {0x1C, 0x7F}, {0x7F, 0x1A}};

char16_t Rotated(char16_t c, int from, int to) {
    for (const auto& pair : kRotatedControls)
        if (c == pair[from]) return pair[to];
    return c;
}
char16_t FromIcuControl(char16_t c) {
    return Rotated(c, 1, 0);
}
char16_t ToIcuControl(char16_t c) {
    return Rotated(c, 0, 1);
}

std::string DecodeWith(std::string_view bytes, bool strict) {
    UConverter* conv = ThreadConverter(strict);
    if (bytes.empty()) return {};
    std::vector<UChar> target(bytes.size() + 1);
    UChar* out = target.data();
    const char* in = bytes.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(conv, &out, target.data() + target.size(), &in, bytes.data() + bytes.size(), nullptr, true,
                   &status);
    if (U_FAILURE(status)) {
        // The converter stops just after the offending sequence; report where it began.
        char bad[8];
        int8_t badLength = sizeof bad;
        UErrorCode s2 = U_ZERO_ERROR;
        ucnv_getInvalidChars(conv, bad, &badLength, &s2);
        std::size_t end = static_cast<std::size_t>(in - bytes.data());
        const auto badBytes = static_cast<std::size_t>(badLength);
        std::size_t offset = end >= badBytes ? end - badBytes : 0;
        throw CodecError("byte sequence is not valid code page 932 text", offset);
    }
    for (UChar* c = target.data(); c != out; ++c) *c = FromIcuControl(*c);
    return ToUtf8(target.data(), static_cast<int32_t>(out - target.data()));
}

}  // namespace

std::string DecodeStrict(std::string_view bytes) {
    return DecodeWith(bytes, true);
}

std::string EncodeStrict(std::string_view utf8) {
    std::u16string wide = ToUtf16(utf8);
    for (char16_t& c : wide) c = ToIcuControl(Cp932Form(c));
    UConverter* conv = ThreadConverter(true);
    std::string target(wide.size() * 2 + 1, '\0');
    char* out = target.data();
    const UChar* in = reinterpret_cast<const UChar*>(wide.data());
    const UChar* inEnd = in + wide.size();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(conv, &out, target.data() + target.size(), &in, inEnd, nullptr, true, &status);
    if (U_FAILURE(status)) {
        // Offset of the offending character in the UTF-8 input.
        std::size_t units = static_cast<std::size_t>(in - reinterpret_cast<const UChar*>(wide.data()));
        UChar bad[4];
        int8_t badLength = 4;
        UErrorCode s2 = U_ZERO_ERROR;
        ucnv_getInvalidUChars(conv, bad, &badLength, &s2);
        const auto badUnits = static_cast<std::size_t>(badLength);
        units = units >= badUnits ? units - badUnits : 0;
        int32_t offset = 0;
        UErrorCode s3 = U_ZERO_ERROR;
        u_strToUTF8(nullptr, 0, &offset, reinterpret_cast<const UChar*>(wide.data()),
                    static_cast<int32_t>(units), &s3);
        throw CodecError("text holds a character that code page 932 cannot hold",
                         static_cast<std::size_t>(offset));
    }
    target.resize(static_cast<std::size_t>(out - target.data()));
    return target;
}

}  // namespace cp932::detail
