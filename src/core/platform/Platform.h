#pragma once
// Operating-system services, so that a Windows implementation can stand beside the POSIX one.
// Every folder can be pointed elsewhere by an environment variable (tests and the demo run inside a
// temporary folder):
//   RENDO_PROGRAM_DIR      folder of the running executable
//   RENDO_COMMON_APPDATA   common application-data folder
//   RENDO_APPDATA          the user's application-data folder
//   RENDO_DOCUMENTS        the user's Documents folder
//   RENDO_DESKTOP          the user's desktop folder
//   RENDO_SYSTEM_DIR       the system folder
//   RENDO_RUNTIME_DIR      where named locks and window notifications live
//   RENDO_REGISTRY_FILE    the registry file standing for the local machine's registry
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// Full path of the running executable (RENDO_PROGRAM_DIR replaces its folder).
std::string ExecutablePath();
// Folder of the running executable, without trailing separator.
std::string ProgramFolder();
// Common application-data folder; empty when the system gives none.
std::string CommonAppDataFolder();
std::string UserAppDataFolder();
std::string DocumentsFolder();
std::string DesktopFolder();
// The system folder; empty when the system gives none.
std::string SystemFolder();
// Value of the environment variable TEMP (TMPDIR when TEMP is unset); empty when neither is set.
std::string TempVariable();
// Drive part of a path ("C:") where the platform has drives; empty here.
std::string DrivePart(const std::string& path);
bool HasDrives();

// The local calendar time of a moment (thread-safe).
std::tm LocalTime(std::time_t moment);

std::string ComputerName();  // empty when it cannot be read
std::string UserName();      // empty when it cannot be read
int OsMajorVersion();

// The network name of a path on a network drive ("\\\\server\\share\\..."); other paths as they are.
std::string UniversalPath(const std::string& path);

// Reads a plain file of this user into bytes. False when it is missing or is anything else (a link,
// a folder, another user's file): such a file was not written by this program. Throws
// std::runtime_error when reading fails.
bool ReadOwnFile(const std::string& path, std::string& bytes);

// Named mutexes. On POSIX an advisory lock on a file named after the mutex in the runtime folder;
// the lock dies with its process.
bool NamedLockExists(const std::string& name);
class NamedLock {
  public:
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;
    // Takes the lock; nullptr when another process holds it.
    static std::unique_ptr<NamedLock> Acquire(const std::string& name);

  private:
    explicit NamedLock(std::intptr_t native) : native_(native) {}
    std::intptr_t native_;  // the lock file's descriptor; on Windows the mutex's handle
};

// The local machine's registry, read only. Key paths are written as on Windows ("\SOFTWARE\ZORMEK"),
// compared without regard to letter case; the registry file holds one INI section per key path.
std::string RegistryFile();
bool RegistryKeyExists(const std::string& keyPath);
// Names of the direct subkeys, in the order the file lists them.
std::vector<std::string> RegistrySubkeys(const std::string& keyPath);
std::optional<std::string> RegistryReadString(const std::string& keyPath, const std::string& valueName);

// Window services of the calling application. On POSIX a "window" is a line file
// <runtime folder>/window-<handle>.msg: each call appends one line there, so a caller (or a test)
// can observe it. Lines: "ENABLE <0|1>", "FOREGROUND", "POST <msg> <wparam> <lparam>".
void EnableWindow(std::int64_t window, bool enable);
void BringWindowToFront(std::int64_t window);
void PostWindowMessage(std::int64_t window, std::uint32_t msg, std::int32_t wparam, std::int32_t lparam);
std::string WindowMessageFile(std::int64_t window);
std::string RuntimeFolder();

}  // namespace platform
