#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/FileWriter.h"
#include "platform/Signals.h"

namespace platform {
namespace {

std::atomic<bool> g_forceNamed{false};

constexpr std::size_t kRandomChars = 6;  // the XXXXXX of mkostemp

std::string FolderOf(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return target.substr(0, slash);
}

bool IsTemporaryName(const char* name) {
    const std::size_t prefix = std::strlen(kTemporaryPrefix);
    return std::strncmp(name, kTemporaryPrefix, prefix) == 0 && std::strlen(name) == prefix + kRandomChars;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A named temporary file in folder, locked by this process so that no other writer takes it for a
// leftover; -1 with errno set when it cannot be made.
int CreateNamed(const std::string& folder, std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + "/" + kTemporaryPrefix + std::string(kRandomChars, 'X');
        const int fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        // Between creating and locking, another writer may have removed it as a leftover.
        struct stat mine {
        }, named{};
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &mine) == 0 && lstat(name.c_str(), &named) == 0 &&
            SameFile(mine, named)) {
            path = std::move(name);
            return fd;
        }
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

std::string RandomChars() {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::minstd_rand random(std::random_device{}());
    std::string out;
    for (std::size_t i = 0; i < kRandomChars; ++i) out += kChars[random() % (sizeof kChars - 1)];
    return out;
}

void SyncFolder(const std::string& folder) {
    // The file is complete either way; this only makes the rename itself durable.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

void TFileWriter::ForceNamedTemporary(bool force) {
    g_forceNamed = force;
}

TFileWriter::TFileWriter(std::string target, unsigned mode, TFileModeRule rule)
    : target_(std::move(target)), folder_(FolderOf(target_)), mode_(mode), rule_(rule) {
    if (target_.empty() || target_.back() == '/') Fail(EISDIR);
    struct stat st {};
    if (stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) Fail(EISDIR);
        // A read-only file is not replaced, as the rename alone would allow.
        if (access(target_.c_str(), W_OK) != 0) Fail(errno);
    } else if (errno != ENOENT) {
        Fail(errno);  // name too long, a folder that may not be entered
    }
    RemoveStaleTemporaries(folder_);
    if (!g_forceNamed) {
        fd_ = open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            unnamed_ = true;
            // Held in case the file gets a temporary name on commit.
            flock(fd_, LOCK_EX | LOCK_NB);
            return;
        }
    }
    // File systems without unnamed files, and every real error (missing folder, no permission),
    // which the named file reports as well.
    fd_ = CreateNamed(folder_, tempPath_);
    if (fd_ < 0) Fail(errno);
}

void TFileWriter::Write(std::string_view bytes) {
    if (fd_ < 0) Fail(EBADF);
    CheckStop();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    written_ += bytes.size();
#ifdef __linux__
    // A file of hundreds of megabytes would otherwise go to the disk only in Commit's flush, with
    // nothing else left to do meanwhile. Starting the disk write as the file grows lets it run beside
    // the rest of the work; the flush still waits for all of it and reports its errors.
    constexpr unsigned long long kWritebackBytes = 8ull << 20;
    if (written_ - writtenBack_ >= kWritebackBytes) {
        (void)sync_file_range(fd_, static_cast<off_t>(writtenBack_),
                              static_cast<off_t>(written_ - writtenBack_), SYNC_FILE_RANGE_WRITE);
        writtenBack_ = written_;
    }
#endif
}

void TFileWriter::ApplyMode() {
    struct stat st {};
    const bool exists = stat(target_.c_str(), &st) == 0;
    mode_t mode = static_cast<mode_t>(mode_) & 07777 & ~CurrentUmask();
    if (exists)
        mode = rule_ == TFileModeRule::KeepExisting ? (st.st_mode & 07777) : (st.st_mode & mode & 07777);
    if (fchmod(fd_, mode) != 0) Fail(errno);
    // The replaced file keeps its owner where this process may give it away (root replacing a
    // user's file); otherwise it belongs to this process's user, as any new file would.
    if (exists) (void)!fchown(fd_, st.st_uid, st.st_gid);
}

bool TFileWriter::LinkUnnamed(const std::string& name) {
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd_);
    if (linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) return false;
    // Without /proc: privileged processes may link the descriptor itself.
    const int viaProc = errno;
    if (linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno != EEXIST) errno = viaProc;
    return false;
}

void TFileWriter::CopyToNamed() {
    std::string path;
    const int named = CreateNamed(folder_, path);
    if (named < 0) Fail(errno);
    char buf[64 * 1024];
    off_t at = 0;
    int error = 0;
    for (;;) {
        const ssize_t n = pread(fd_, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        for (ssize_t done = 0; done < n && error == 0;) {
            const ssize_t w = ::write(named, buf + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno != EINTR) error = errno;
            if (w > 0) done += w;
        }
        if (error != 0) break;
        at += n;
    }
    if (error == 0 && fsync(named) != 0) error = errno;
    close(fd_);
    fd_ = named;
    tempPath_ = path;
    unnamed_ = false;
    if (error != 0) Fail(error);
    ApplyMode();
}

void TFileWriter::Commit() {
    if (fd_ < 0) Fail(EBADF);
    CheckStop();
    if (fsync(fd_) != 0) Fail(errno);
    ApplyMode();
    // The flush of a large file takes a while; the last moment to honour a stop.
    CheckStop();
    if (unnamed_) {
        struct stat st {};
        // A new target gets its name in one step, without any temporary name.
        if (lstat(target_.c_str(), &st) != 0 && errno == ENOENT && LinkUnnamed(target_)) {
            close(fd_);
            fd_ = -1;
            SyncFolder(folder_);
            return;
        }
        // An existing one is replaced by a rename from a temporary name, which stays locked until then.
        std::string name;
        bool linked = false;
        for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
            name = folder_ + "/" + kTemporaryPrefix;
            name += RandomChars();
            linked = LinkUnnamed(name);
            if (!linked && errno != EEXIST) break;
        }
        if (linked) {
            tempPath_ = name;
            unnamed_ = false;
        } else {
            CopyToNamed();
        }
    }
    if (rename(tempPath_.c_str(), target_.c_str()) != 0) Fail(errno);
    tempPath_.clear();
    close(fd_);
    fd_ = -1;
    SyncFolder(folder_);
}

void TFileWriter::Discard() noexcept {
    if (!tempPath_.empty()) {
        unlink(tempPath_.c_str());
        tempPath_.clear();
    }
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    unnamed_ = false;
}

int RemoveStaleTemporaries(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        if (!IsTemporaryName(entry->d_name)) continue;
        const std::string path = folder + "/" + entry->d_name;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        // A living writer holds its lock; the lock of a killed one died with it.
        struct stat held {
        }, named{};
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
            SameFile(held, named) && unlink(path.c_str()) == 0)
            ++removed;
        close(fd);
    }
    closedir(dir);
    return removed;
}

}  // namespace platform
