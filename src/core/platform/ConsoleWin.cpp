/*
 * Reads a secret, writes to standard error and checks output paths through the Windows API. The
 * secret is read through the console's own input and output, so redirected standard handles do not
 * matter. While echo is off, the input handle and its former mode are shared through two atomics,
 * from which RestoreTerminal can undo the change. Text is converted between UTF-8 and wide
 * characters at the edges.
 */
#include <windows.h>

#include <atomic>
#include <cstring>

#include "platform/Console.h"
#include "platform/WinText.h"

namespace platform {
namespace {

std::atomic<HANDLE> g_quietInput{nullptr};
std::atomic<DWORD> g_modeBefore{0};

}  // namespace

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void WriteStandardError(std::string_view text) {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    // GetStdHandle gives null when the process has no such handle and INVALID_HANDLE_VALUE on
    // failure, so both are ruled out.
    if (err && err != INVALID_HANDLE_VALUE)
        WriteFile(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void IgnoreBrokenPipe() {
    // A closed pipe is a failed write on Windows, never a signal.
}

bool ReadSecretFromTerminal(const std::string& prompt, std::string& secret) {
    HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE) {
        if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
        if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
        return false;
    }
    DWORD mode = 0;
    const bool restore = GetConsoleMode(in, &mode) != 0;
    if (restore) {
        // The mode is stored before the handle is published, since RestoreTerminal loads it as
        // soon as it finds a handle.
        g_modeBefore = mode;
        g_quietInput = in;
        SetConsoleMode(in, (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT);
    }
    const std::wstring shown = win::Wide(prompt + ": ");
    DWORD written = 0;
    WriteConsoleW(out, shown.data(), static_cast<DWORD>(shown.size()), &written, nullptr);
    std::wstring line;
    wchar_t c;
    DWORD got = 0;
    bool any = false;
    while (ReadConsoleW(in, &c, 1, &got, nullptr) && got == 1) {
        any = true;
        if (c == L'\n') break;
        // In line mode Enter arrives as CR LF: the CR is dropped here and the LF ends the loop.
        if (c != L'\r') line += c;
    }
    // With echo off the user's Enter is not shown, so the line break is written here.
    WriteConsoleW(out, L"\r\n", 2, &written, nullptr);
    if (restore) {
        g_quietInput = nullptr;
        SetConsoleMode(in, mode);
    }
    CloseHandle(in);
    CloseHandle(out);
    // A bare Enter counts as an answer and gives an empty secret.
    if (!any) return false;
    secret = win::Utf8(line);
    return true;
}

void RestoreTerminal() {
    if (HANDLE in = g_quietInput.exchange(nullptr)) SetConsoleMode(in, g_modeBefore.load());
}

std::string OutputPathProblem(const std::string& output) {
    const std::wstring path = win::Wide(output);
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    std::wstring folder = slash == std::wstring::npos ? L"." : path.substr(0, slash);
    // A root needs its backslash back: "C:\a.xml" leaves "C:", which alone means the current
    // folder of that drive, and "\a.xml" leaves nothing at all.
    if (folder.empty() || (folder.size() == 2 && folder[1] == L':')) folder += L'\\';
    if (name.size() > 255 || path.size() >= 32767) return "ファイル名が長すぎます。";
    const DWORD folderAttributes = GetFileAttributesW(folder.c_str());
    if (folderAttributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return "保存先のフォルダが見つかりません。";
        if (error == ERROR_ACCESS_DENIED) return "保存先のフォルダに入る権限がありません。";
        return std::string("保存先のフォルダを確認できません: ") + std::strerror(win::ErrnoOf(error));
    }
    if (!(folderAttributes & FILE_ATTRIBUTE_DIRECTORY)) return "保存先のフォルダが見つかりません。";
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // When the query fails, as for a file that does not exist yet, the path is accepted.
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "同じ名前のフォルダがあります。";
        if (attributes & FILE_ATTRIBUTE_READONLY) return "保存先に書き込む権限がありません。";
    }
    // Whether the folder takes new files shows only when one is made: the writer reports that.
    return {};
}

}  // namespace platform
