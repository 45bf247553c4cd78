/*
 * Implements the platform services for POSIX systems with environment variables, plain files and
 * advisory locks. A folder lookup tries its own override variable first, then the desktop
 * conventions or a fixed default, and strips trailing separators. Named locks and window messages
 * are files inside RuntimeFolder, which creates that folder when needed, so their paths can be
 * opened straight away. Registry reads are handed to registry_file together with the path
 * RegistryFile gives at that moment.
 */
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/Platform.h"
#include "platform/RegistryFile.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    // A variable that is unset and one set to nothing look the same to callers, so both lead to
    // the fallback.
    return v ? std::string(v) : std::string();
}

std::string StripTrailing(std::string path) {
    while (path.size() > 1 && path.back() == kSeparator) path.pop_back();
    return path;
}

std::string Home() {
    std::string home = Env("HOME");
    if (home.empty()) {
        // getpwuid covers processes started without HOME. Its result lives in storage that later
        // calls may overwrite, so the folder is copied into a string at once.
        if (const passwd* pw = getpwuid(geteuid())) home = pw->pw_dir ? pw->pw_dir : "";
    }
    return StripTrailing(home);
}

std::string RealExecutable() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink does not end its result with a null character, so the string is built from the
    // returned length.
    return std::string(buf, static_cast<std::size_t>(n));
}

// Lock files must not be confused by names that hold separators.
std::string LockFileName(const std::string& name) {
    std::string safe;
    // Replacing the separator keeps the file directly inside the runtime folder. Names that differ
    // only there share a lock: "a/b" and "a_b" both use "a_b.lock".
    for (char c : name) safe += (c == '/' || c == '\0') ? '_' : c;
    return RuntimeFolder() + kSeparator + safe + ".lock";
}

void AppendWindowLine(std::int64_t window, const std::string& line) {
    // Handle 0 stands for no window, so nothing is written and no file appears.
    if (window == 0) return;
    std::ofstream out(WindowMessageFile(window), std::ios::app | std::ios::binary);
    out << line << '\n';
}

}  // namespace

std::string ProgramFolder() {
    std::string dir = Env("RENDO_PROGRAM_DIR");
    if (!dir.empty()) return StripTrailing(dir);
    std::string exe = RealExecutable();
    return exe.empty() ? std::string(".") : fs::path(exe).parent_path().string();
}

std::string ExecutablePath() {
    std::string exe = RealExecutable();
    std::string name = exe.empty() ? std::string("rendo") : fs::path(exe).filename().string();
    // The override changes only the folder. With RENDO_PROGRAM_DIR set to "/tmp/t" and the
    // executable at "/opt/x/app", this gives "/tmp/t/app".
    return ProgramFolder() + kSeparator + name;
}

std::string CommonAppDataFolder() {
    std::string dir = Env("RENDO_COMMON_APPDATA");
    return StripTrailing(dir.empty() ? std::string("/var/lib") : dir);
}

std::string UserAppDataFolder() {
    std::string dir = Env("RENDO_APPDATA");
    if (dir.empty()) dir = Env("XDG_DATA_HOME");
    // Without the check on Home, an unknown home folder would give "/.local/share" at the root of
    // the tree. The result stays empty instead, which callers read as "none".
    if (dir.empty() && !Home().empty()) dir = Home() + "/.local/share";
    return StripTrailing(dir);
}

std::string DocumentsFolder() {
    std::string dir = Env("RENDO_DOCUMENTS");
    if (dir.empty()) dir = Env("XDG_DOCUMENTS_DIR");
    if (dir.empty() && !Home().empty()) dir = Home() + "/Documents";
    return StripTrailing(dir);
}

std::string DesktopFolder() {
    std::string dir = Env("RENDO_DESKTOP");
    if (dir.empty()) dir = Env("XDG_DESKTOP_DIR");
    if (dir.empty() && !Home().empty()) dir = Home() + "/Desktop";
    return StripTrailing(dir);
}

std::string SystemFolder() {
    std::string dir = Env("RENDO_SYSTEM_DIR");
    return StripTrailing(dir.empty() ? std::string("/usr/lib") : dir);
}

std::string TempVariable() {
    std::string dir = Env("TEMP");
    if (dir.empty()) dir = Env("TMPDIR");
    return StripTrailing(dir);
}

bool HasDrives() {
    return false;
}

std::string UniversalPath(const std::string& path) {
    return path;  // no network drives here: a share is mounted into the one tree
}

bool ReadOwnFile(const std::string& path, std::string& bytes) {
    // O_NOFOLLOW makes a link as the last path component fail with ELOOP, and O_NONBLOCK keeps the
    // open from waiting when the path is a named pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ELOOP) return false;
        throw std::runtime_error(std::strerror(errno));
    }
    struct stat st {};
    // The checks use the open descriptor and not the path, so the file examined is the very file
    // read below, even if the path is replaced in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return false;
    }
    // Holds the error text until the descriptor is closed; close may change errno, and throwing
    // inside the loop would leak the descriptor.
    std::string why;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = std::strerror(errno);
        if (n <= 0) break;
        // Adds to what bytes already holds, so pass an empty string to get the file alone. After a
        // read error the part read so far remains in it.
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!why.empty()) throw std::runtime_error(why);
    return true;
}

std::tm LocalTime(std::time_t moment) {
    std::tm out{};
    localtime_r(&moment, &out);
    return out;
}

std::string ComputerName() {
    char buf[256] = {};
    // The last byte of the zeroed buffer is left out of the size, so the name is terminated even
    // if it was cut.
    if (gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

std::string UserName() {
    if (const passwd* pw = getpwuid(geteuid()))
        if (pw->pw_name) return pw->pw_name;
    return Env("USER");
}

int OsMajorVersion() {
    utsname u{};
    if (uname(&u) != 0) return 0;
    // atoi stops at the first character that is not a digit, so a kernel release such as
    // "6.8.0-41" gives 6.
    return std::atoi(u.release);
}

std::string RuntimeFolder() {
    std::string dir = Env("RENDO_RUNTIME_DIR");
    if (dir.empty()) {
        std::string xdg = Env("XDG_RUNTIME_DIR");
        dir = xdg.empty() ? "/tmp/rendo-" + std::to_string(geteuid()) : xdg + "/rendo";
    }
    dir = StripTrailing(dir);
    std::error_code ec;
    if (!fs::exists(dir, ec)) {
        fs::create_directories(dir, ec);
        ::chmod(dir.c_str(), 0700);
    }
    return dir;
}

bool NamedLockExists(const std::string& name) {
    // Opened without O_CREAT, so asking about a lock leaves no file behind; a missing file means
    // nobody holds it.
    int fd = ::open(LockFileName(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Only EWOULDBLOCK means another holder; other failures count as not held. flock ties the lock
    // to the open file, so a lock taken elsewhere in this same process is seen as well.
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // also releases the probe's own lock
    return held;
}

// Does not wait. nullptr also comes back when the lock file cannot be opened, so it does not prove
// that another process is the holder. On success the object owns the descriptor.
std::unique_ptr<NamedLock> NamedLock::Acquire(const std::string& name) {
    int fd = ::open(LockFileName(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<NamedLock>(new NamedLock(fd));
}

NamedLock::~NamedLock() {
    // The lock file itself stays in place. Deleting it could let one process lock the old file
    // while another creates and locks a new one under the same name.
    const int fd = static_cast<int>(native_);
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

std::string RegistryFile() {
    std::string file = Env("RENDO_REGISTRY_FILE");
    return file.empty() ? std::string("/etc/rendo/registry.ini") : file;
}

bool RegistryKeyExists(const std::string& keyPath) {
    return registry_file::KeyExists(RegistryFile(), keyPath);
}

std::vector<std::string> RegistrySubkeys(const std::string& keyPath) {
    return registry_file::Subkeys(RegistryFile(), keyPath);
}

std::optional<std::string> RegistryReadString(const std::string& keyPath, const std::string& valueName) {
    return registry_file::ReadString(RegistryFile(), keyPath, valueName);
}

std::string WindowMessageFile(std::int64_t window) {
    return RuntimeFolder() + kSeparator + "window-" + std::to_string(window) + ".msg";
}

void EnableWindow(std::int64_t window, bool enable) {
    AppendWindowLine(window, enable ? "ENABLE 1" : "ENABLE 0");
}

void BringWindowToFront(std::int64_t window) {
    AppendWindowLine(window, "FOREGROUND");
}

void PostWindowMessage(std::int64_t window, std::uint32_t msg, std::int32_t wparam, std::int32_t lparam) {
    // Numbers are written in decimal, msg as unsigned and the two parameters as signed, so an
    // lparam of -1 appears as "-1".
    AppendWindowLine(
        window, "POST " + std::to_string(msg) + " " + std::to_string(wparam) + " " + std::to_string(lparam));
}

}  // namespace platform
