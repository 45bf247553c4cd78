// Code page 932 through the system's own converter: on Windows the code page is the system's.
#include <windows.h>

#include <string>

#include "util/Cp932.h"
#include "util/Cp932Backend.h"
#include "util/SjisBytes.h"
#include "util/TextUtil.h"

namespace cp932::detail {
namespace {

constexpr UINT kCodePage = 932;

bool ToWide(UINT codePage, std::string_view in, std::wstring& out) {
    if (in.empty()) {
        out.clear();
        return true;
    }
    const int size = static_cast<int>(in.size());
    const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), size, nullptr, 0);
    if (n <= 0) return false;
    out.assign(static_cast<std::size_t>(n), L'\0');
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), size, out.data(), n) == n;
}

// The code page 932 bytes of wide text; false when a character has no code page 932 form (the system
// would put its default character there, which a tax file must never get).
bool ToCp932(std::wstring_view in, std::string& out) {
    if (in.empty()) {
        out.clear();
        return true;
    }
    const int size = static_cast<int>(in.size());
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, in.data(), size, nullptr, 0, nullptr,
                                      &usedDefault);
    if (n <= 0 || usedDefault) return false;
    out.assign(static_cast<std::size_t>(n), '\0');
    return WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, in.data(), size, out.data(), n, nullptr,
                               &usedDefault) == n &&
           !usedDefault;
}

std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

// Length of the code page 932 character at bytes[i]: a lead byte takes its follower along.
std::size_t CharLength(std::string_view bytes, std::size_t i) {
    return IsLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
}

}  // namespace

std::string DecodeStrict(std::string_view bytes) {
    std::wstring wide;
    if (ToWide(kCodePage, bytes, wide)) return Utf8(wide);
    // The system names no position: find the first character it refuses.
    std::size_t i = 0;
    for (std::wstring one; i < bytes.size();) {
        const std::size_t n = CharLength(bytes, i);
        if (!ToWide(kCodePage, bytes.substr(i, n), one)) break;
        i += n;
    }
    throw CodecError("byte sequence is not valid code page 932 text", i);
}

std::string EncodeStrict(std::string_view utf8) {
    std::wstring wide;
    std::string out;
    if (ToWide(CP_UTF8, utf8, wide)) {
        for (wchar_t& c : wide) c = static_cast<wchar_t>(Cp932Form(static_cast<char16_t>(c)));
        if (ToCp932(wide, out)) return out;
    }
    // Character by character, to name where the text went wrong.
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = Utf8SequenceLength(utf8, i);
        if (n == 0 || !ToWide(CP_UTF8, utf8.substr(i, n), wide)) throw CodecError("malformed UTF-8 text", i);
        for (wchar_t& c : wide) c = static_cast<wchar_t>(Cp932Form(static_cast<char16_t>(c)));
        if (!ToCp932(wide, out)) throw CodecError("text holds a character that code page 932 cannot hold", i);
        i += n;
    }
    throw CodecError("text cannot be turned into code page 932", 0);
}

}  // namespace cp932::detail
