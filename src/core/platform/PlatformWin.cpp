// The system's own services on Windows.
#include <shlobj.h>
#include <windows.h>
#include <winnetwk.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/Platform.h"
#include "platform/RegistryFile.h"
#include "platform/WinText.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

using win::Utf8;
using win::Wide;

// An unset variable and an empty one both come back as an empty string, so callers test only
// empty().
std::string Env(const char* name) {
    const wchar_t* v = _wgetenv(Wide(name).c_str());
    return v ? Utf8(v) : std::string();
}

// "C:\Users\\" becomes "C:\Users", but "C:\" keeps its separator, because "C:" alone means the
// current directory of that drive. A lone "\" stays too, through the size test.
std::string StripTrailing(std::string path) {
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/') &&
           !(path.size() == 3 && path[1] == ':'))
        path.pop_back();
    return path;
}

std::string KnownFolder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    std::string out;
    if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) out = Utf8(path);
    // The shell allocates the path, so it is freed whether or not the call succeeded;
    // CoTaskMemFree accepts null. A failed lookup leaves an empty string.
    CoTaskMemFree(path);
    return StripTrailing(out);
}

std::string Overridden(const char* variable, const KNOWNFOLDERID& id) {
    const std::string dir = Env(variable);
    return dir.empty() ? KnownFolder(id) : StripTrailing(dir);
}

std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    // When the buffer is too small, the name is cut off and the returned count equals the buffer
    // size. Only n below the size proves a whole path; otherwise the buffer doubles: 260, 520,
    // 1040 characters and so on.
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Mutex names live in the session's namespace, as the other programs of the product create theirs.
std::wstring MutexName(const std::string& name) {
    // A backslash in a mutex name separates a namespace prefix from the rest, so "Global\x"
    // becomes "Global_x". Creating and opening both go through here and must keep doing so, or
    // they would look for different names.
    std::wstring wide = Wide(name);
    for (wchar_t& c : wide)
        if (c == L'\\') c = L'_';
    return wide;
}

// "\SOFTWARE\ZORMEK" as the registry API takes it.
std::wstring KeyPath(const std::string& keyPath) {
    // "/SOFTWARE//ZORMEK/" gives "SOFTWARE\ZORMEK": either slash separates, runs collapse, and
    // leading and trailing ones go, as the path is opened relative to the root key.
    std::string path;
    for (char c : keyPath) {
        const char u = c == '/' ? '\\' : c;
        if (u == '\\' && (path.empty() || path.back() == '\\')) continue;
        path += u;
    }
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return Wide(path);
}

// The product's values are written by a 32-bit installer as well as a 64-bit one: look in the 64-bit
// view first, then the 32-bit one.
HKEY OpenKey(const std::string& keyPath) {
    // The caller owns the returned key and must close it. The first view that opens is used alone,
    // and a failure of whatever kind in both views gives null.
    const std::wstring path = KeyPath(keyPath);
    for (REGSAM view : {REGSAM{KEY_WOW64_64KEY}, REGSAM{KEY_WOW64_32KEY}}) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, &key) == ERROR_SUCCESS)
            return key;
    }
    return nullptr;
}

bool UseRegistryFile() {
    return !Env("RENDO_REGISTRY_FILE").empty();
}

}  // namespace

std::string ProgramFolder() {
    std::string dir = Env("RENDO_PROGRAM_DIR");
    if (!dir.empty()) return StripTrailing(dir);
    const std::wstring exe = ModulePath();
    return exe.empty() ? std::string(".") : Utf8(fs::path(exe).parent_path().wstring());
}

// The folder comes from ProgramFolder, so RENDO_PROGRAM_DIR moves the result, while the file name
// is still that of the running module.
std::string ExecutablePath() {
    const std::wstring exe = ModulePath();
    const std::string name =
        exe.empty() ? std::string("rendo.exe") : Utf8(fs::path(exe).filename().wstring());
    return ProgramFolder() + kSeparator + name;
}

std::string CommonAppDataFolder() {
    return Overridden("RENDO_COMMON_APPDATA", FOLDERID_ProgramData);
}

std::string UserAppDataFolder() {
    return Overridden("RENDO_APPDATA", FOLDERID_RoamingAppData);
}

std::string DocumentsFolder() {
    return Overridden("RENDO_DOCUMENTS", FOLDERID_Documents);
}

std::string DesktopFolder() {
    return Overridden("RENDO_DESKTOP", FOLDERID_Desktop);
}

std::string SystemFolder() {
    std::string dir = Env("RENDO_SYSTEM_DIR");
    if (!dir.empty()) return StripTrailing(dir);
    wchar_t buf[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(buf, MAX_PATH);
    // With too small a buffer the call returns the size it needs instead of a length, so n is a
    // valid length only below MAX_PATH; 0 means failure.
    return n > 0 && n < MAX_PATH ? StripTrailing(Utf8(std::wstring_view(buf, n))) : std::string();
}

// Empty when neither variable is set; callers choose their own fallback.
std::string TempVariable() {
    std::string dir = Env("TEMP");
    if (dir.empty()) dir = Env("TMP");
    return StripTrailing(dir);
}

bool HasDrives() {
    return true;
}

// Turns a path on a mapped network drive into its share form, such as "Z:\a.txt" into
// "\\server\share\a.txt". Local paths, paths without a drive and failed lookups come back
// unchanged.
std::string UniversalPath(const std::string& path) {
    const std::string drive = DrivePart(path);
    if (drive.empty()) return path;
    if (GetDriveTypeW(Wide(drive + "\\").c_str()) != DRIVE_REMOTE) return path;
    const std::wstring wide = Wide(path);
    DWORD size = 1024;
    std::string out = path;
    // The first call tries 1024 bytes. On ERROR_MORE_DATA the call has put the needed byte count
    // into size, so the second round allocates a buffer that fits.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string buffer(size, '\0');
        const DWORD rc = WNetGetUniversalNameW(wide.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size);
        if (rc == NO_ERROR) {
            // The structure lies at the start of the buffer and its pointer leads into the same
            // buffer, so the text is converted before the buffer goes out of scope.
            const auto* info = reinterpret_cast<const UNIVERSAL_NAME_INFOW*>(buffer.data());
            if (info->lpUniversalName) out = Utf8(info->lpUniversalName);
            break;
        }
        if (rc != ERROR_MORE_DATA) break;
    }
    return out;
}

// Returns false for a missing file, a directory or a link, and throws on other open or read
// errors. Content is appended to bytes, which is not cleared first; a read that fails midway
// leaves the part already read there.
bool ReadOwnFile(const std::string& path, std::string& bytes) {
    // A link could lead anywhere: only a plain file is read.
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    // When the attributes cannot be read, the code goes on, so that the open below tells a missing
    // file from a real error.
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return false;
    // The flag opens a link itself instead of its target. The second attribute check, made on the
    // handle, therefore also catches a path that became a link after the first check.
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
        throw std::runtime_error(std::strerror(win::ErrnoOf(error)));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        CloseHandle(file);
        return false;
    }
    // The error is kept aside so that the handle is closed before the exception leaves.
    DWORD error = 0;
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
            error = GetLastError();
            break;
        }
        // A successful read of zero bytes marks the end of the file.
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    CloseHandle(file);
    if (error != 0) throw std::runtime_error(std::strerror(win::ErrnoOf(error)));
    return true;
}

std::tm LocalTime(std::time_t moment) {
    std::tm out{};
    // Microsoft's version takes the destination first, and fills the caller's structure rather
    // than a shared static one.
    localtime_s(&out, &moment);
    return out;
}

std::string ComputerName() {
    wchar_t buf[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // Goes in as the capacity with the terminating zero and comes back as the length without it,
    // unlike the count in UserName.
    DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(buf, &n) ? Utf8(std::wstring_view(buf, n)) : std::string();
}

std::string UserName() {
    wchar_t buf[257] = {};
    DWORD n = 257;
    if (!GetUserNameW(buf, &n) || n == 0) return {};
    return Utf8(std::wstring_view(buf, n - 1));  // n counts the terminating zero
}

int OsMajorVersion() {
    // GetVersionEx answers with the version the program's manifest names; the kernel tells the truth.
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto rtlGetVersion = ntdll ? reinterpret_cast<RtlGetVersionFn>(
                                     reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                               : nullptr;
    OSVERSIONINFOW info{};
    // The size must be set before the call, since it tells the kernel which structure it is
    // filling.
    info.dwOSVersionInfoSize = sizeof info;
    if (rtlGetVersion && rtlGetVersion(&info) == 0) return static_cast<int>(info.dwMajorVersion);
    // 0 stands for an unknown version.
    return 0;
}

std::string RuntimeFolder() {
    std::string dir = Env("RENDO_RUNTIME_DIR");
    if (dir.empty()) {
        wchar_t buf[MAX_PATH + 1] = {};
        const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
        // GetTempPathW ends its path with a backslash, so it is stripped before the subfolder is
        // joined: "C:\Temp\" gives "C:\Temp\rendo".
        dir = (n > 0 ? StripTrailing(Utf8(std::wstring_view(buf, n))) : std::string(".")) + "\\rendo";
    }
    dir = StripTrailing(dir);
    std::error_code ec;
    // The error code form does not throw for a file system error; the path is returned even when
    // the folder could not be made.
    fs::create_directories(fs::path(Wide(dir)), ec);
    return dir;
}

bool NamedLockExists(const std::string& name) {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, MutexName(name).c_str());
    if (!mutex) return GetLastError() == ERROR_ACCESS_DENIED;  // another account's: it exists
    CloseHandle(mutex);
    return true;
}

// The lock is the mutex's existence, not its ownership: nobody waits on it, and it is created
// unowned. CreateMutexW also succeeds on an existing mutex, so ERROR_ALREADY_EXISTS is what tells
// that another holder was first.
std::unique_ptr<NamedLock> NamedLock::Acquire(const std::string& name) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, MutexName(name).c_str());
    if (!mutex) return nullptr;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // Closing this extra handle matters: kept open, it would hold the name alive after the
        // real holder has gone.
        CloseHandle(mutex);
        return nullptr;
    }
    return std::unique_ptr<NamedLock>(new NamedLock(reinterpret_cast<std::intptr_t>(mutex)));
}

NamedLock::~NamedLock() {
    // The mutex disappears with its last handle. The system closes handles when a process ends, so
    // a crash leaves no stale lock.
    CloseHandle(reinterpret_cast<HANDLE>(native_));
}

std::string RegistryFile() {
    return Env("RENDO_REGISTRY_FILE");
}

bool RegistryKeyExists(const std::string& keyPath) {
    if (UseRegistryFile()) return registry_file::KeyExists(RegistryFile(), keyPath);
    HKEY key = OpenKey(keyPath);
    if (!key) return false;
    RegCloseKey(key);
    return true;
}

std::vector<std::string> RegistrySubkeys(const std::string& keyPath) {
    if (UseRegistryFile()) return registry_file::Subkeys(RegistryFile(), keyPath);
    std::vector<std::string> out;
    HKEY key = OpenKey(keyPath);
    if (!key) return out;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // Goes in as the buffer's capacity and comes back as the name's length, so it is reset
        // each round. 256 holds the longest key name, 255 characters, and its zero.
        DWORD length = 256;
        const LONG rc = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc == ERROR_SUCCESS) out.push_back(Utf8(std::wstring_view(name, length)));
    }
    RegCloseKey(key);
    return out;
}

// nullopt means that the key or value is missing, unreadable or of an unsupported type; an
// existing empty string comes back as an empty string. REG_EXPAND_SZ text keeps its %NAME% parts
// unexpanded.
std::optional<std::string> RegistryReadString(const std::string& keyPath, const std::string& valueName) {
    if (UseRegistryFile()) return registry_file::ReadString(RegistryFile(), keyPath, valueName);
    HKEY key = OpenKey(keyPath);
    if (!key) return std::nullopt;
    const std::wstring value = Wide(valueName);
    DWORD type = 0, size = 0;
    std::optional<std::string> out;
    if (RegQueryValueExW(key, value.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        // The first query gave the size in bytes. The extra character covers an odd byte count: 10
        // bytes give 6 characters, 7 bytes give 4.
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        DWORD got = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        if (RegQueryValueExW(key, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                             &got) == ERROR_SUCCESS) {
            if (type == REG_SZ || type == REG_EXPAND_SZ) {
                // The byte count may or may not include a terminating zero, depending on how the
                // value was stored, so trailing zeros are removed afterwards.
                data.resize(got / sizeof(wchar_t));
                while (!data.empty() && data.back() == L'\0') data.pop_back();
                out = Utf8(data);
            } else if (type == REG_DWORD && got >= sizeof(DWORD)) {
                // Read as text, as the profile-style reader of the product does.
                DWORD number = 0;
                std::memcpy(&number, data.data(), sizeof number);
                out = std::to_string(number);
            }
        }
    }
    RegCloseKey(key);
    return out;
}

std::string WindowMessageFile(std::int64_t window) {
    return RuntimeFolder() + kSeparator + "window-" + std::to_string(window) + ".msg";
}

void EnableWindow(std::int64_t window, bool enable) {
    // The leading :: selects the system's function; without it the name would find this one. A
    // window of 0 stands for none.
    if (window != 0) ::EnableWindow(reinterpret_cast<HWND>(static_cast<std::intptr_t>(window)), enable);
}

void BringWindowToFront(std::int64_t window) {
    if (window == 0) return;
    const HWND hwnd = reinterpret_cast<HWND>(static_cast<std::intptr_t>(window));
    // The system may refuse the foreground change; the second call raises the window in the
    // stacking order.
    SetForegroundWindow(hwnd);
    BringWindowToTop(hwnd);
}

void PostWindowMessage(std::int64_t window, std::uint32_t msg, std::int32_t wparam, std::int32_t lparam) {
    if (window == 0) return;
    // Posting queues the message and does not wait for it to be handled. The signed values are
    // sign-extended in a 64-bit program, so -1 arrives with all bits set.
    PostMessageW(reinterpret_cast<HWND>(static_cast<std::intptr_t>(window)), msg, static_cast<WPARAM>(wparam),
                 static_cast<LPARAM>(lparam));
}

}  // namespace platform
