/*
 * Converts strings in two passes, the first asking the system for the length and the second
 * filling a buffer of exactly that size, and maps system error codes to errno values; the
 * functions share no state.
 */
#pragma once
// UTF-8 inside the program, UTF-16 at the system's calls (Windows only).
#ifdef _WIN32
#include <windows.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace platform::win {

inline std::wstring Wide(std::string_view utf8) {
    // The system call fails on a length of zero, so empty text has to return before it.
    if (utf8.empty()) return {};
    // The explicit length keeps the terminator out of the count, so n is exactly the size of the
    // result.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

inline std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

// The errno value closest to a system error, so that callers word both platforms' failures alike.
inline int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DIRECTORY:
            return EISDIR;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        // Codes without a close counterpart become a general I/O error, so a caller never gets 0
        // for a failure.
        default:
            return EIO;
    }
}

}  // namespace platform::win
#endif
