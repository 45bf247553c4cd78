#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/FileWriter.h"
#include "platform/Signals.h"

namespace platform {
namespace {

std::atomic<bool> g_forceNamed{false};

std::string FolderOf(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return target.substr(0, slash);
}

bool IsTemporaryName(const char* name) {
    const std::size_t prefix = std::strlen(kTemporaryPrefix);
    return std::strncmp(name, kTemporaryPrefix, prefix) == 0 &&
           std::strlen(name) == prefix + detail::kTemporaryRandomChars;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A named temporary file in folder, locked by this process so that no other writer takes it for a
// leftover; -1 with errno set when it cannot be made.
int CreateNamed(const std::string& folder, std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + "/" + kTemporaryPrefix + std::string(detail::kTemporaryRandomChars, 'X');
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

// The blocks reach the disk by the device's own reading and the processor never reads them again:
// copied past the caches, gigabytes of a link file do not push out of them what the thread that
// produces the content (and the engine beside it) works on.
void CopyPastCaches(char* to, const char* from, std::size_t n) noexcept {
#if defined(__SSE2__)
    const std::size_t head = std::min(n, (16 - (reinterpret_cast<std::uintptr_t>(to) & 15)) & 15);
    std::memcpy(to, from, head);
    to += head;
    from += head;
    n -= head;
    for (; n >= 64; n -= 64, to += 64, from += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + 48), d);
    }
#endif
    std::memcpy(to, from, n);
}

// What CopyPastCaches wrote is in place before the block is handed to another thread.
void CopiesDone() noexcept {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

}  // namespace

void TFileWriter::ForceNamedTemporary(bool force) {
    g_forceNamed = force;
}

// The content of a large file in blocks, written past the file cache on a thread of their own.
// Copying hundreds of megabytes into the cache costs about as much processor time as producing them,
// and the cache would only hold them until Commit's flush; written directly, the disk works beside
// the producer and costs it almost nothing. The last part (less than a block) goes through the
// cache: direct writes take whole aligned blocks only.
struct TFileWriter::TDirect {
    static constexpr std::size_t kAlign = 4096;  // memory, offsets and lengths of direct writes
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
    static constexpr std::size_t kBlocks = 3;

    explicit TDirect(int file) : fd(file) {
        try {
            for (std::size_t i = 0; i < kBlocks; ++i) {
                void* memory = nullptr;
                if (posix_memalign(&memory, kAlign, kBlockBytes) != 0) throw std::bad_alloc();
                blocks.push_back(static_cast<char*>(memory));
                free.push_back(blocks.back());
            }
            filling = free.back();
            free.pop_back();
            thread = std::thread([this] { Run(); });
        } catch (...) {
            for (char* block : blocks) std::free(block);
            throw;
        }
    }
    ~TDirect() {
        Stop();
        for (char* block : blocks) std::free(block);
    }
    TDirect(const TDirect&) = delete;
    TDirect& operator=(const TDirect&) = delete;

    // 0, or the errno of a block that could not be written.
    int Append(std::string_view bytes) {
        while (!bytes.empty()) {
            const std::size_t take = std::min(bytes.size(), kBlockBytes - used);
            CopyPastCaches(filling + used, bytes.data(), take);
            used += take;
            bytes.remove_prefix(take);
            if (used == kBlockBytes) {
                if (const int error = Hand()) return error;
            }
        }
        std::lock_guard<std::mutex> lock(mutex);
        return failure;
    }

    // Waits for the blocks handed over, then writes the rest; 0 or the errno of the first failure.
    // The file is an ordinary one afterwards.
    int Finish() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            closing = true;
        }
        changed.notify_all();
        if (thread.joinable()) thread.join();
        CopiesDone();
        if (failure != 0) return failure;
        if (const int error = Buffered()) return error;
        const int error = WriteAt(filling, used, at);
        at += static_cast<off_t>(used);
        used = 0;
        return error;
    }

    void Stop() noexcept {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        changed.notify_all();
        if (thread.joinable()) thread.join();
    }

  private:
    int Hand() {
        CopiesDone();
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return !free.empty() || failure != 0; });
        if (failure != 0) return failure;
        full.push_back(filling);
        filling = free.back();
        free.pop_back();
        used = 0;
        lock.unlock();
        changed.notify_all();
        return 0;
    }

    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stop || closing || !full.empty(); });
            if (stop || full.empty()) return;
            char* block = full.front();
            full.pop_front();
            lock.unlock();
            int error = WriteAt(block, kBlockBytes, at);
            // A file system that takes the flag but not the writes: the cache after all.
            if (error == EINVAL && !buffered)
                error = Buffered() != 0 ? EINVAL : WriteAt(block, kBlockBytes, at);
            lock.lock();
            if (error != 0) {
                failure = error;
                changed.notify_all();
                return;
            }
            at += static_cast<off_t>(kBlockBytes);
            free.push_back(block);
            changed.notify_all();
        }
    }

    int Buffered() {
        if (buffered) return 0;
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_DIRECT) != 0) return errno;
        buffered = true;
        return 0;
    }

    int WriteAt(const char* data, std::size_t size, off_t offset) const {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += static_cast<std::size_t>(n);
        }
        return 0;
    }

    const int fd;
    std::vector<char*> blocks;  // owned
    std::vector<char*> free;
    std::deque<char*> full;  // handed over, in file order
    char* filling = nullptr;
    std::size_t used = 0;  // bytes in filling
    off_t at = 0;          // where the next block goes; the writing thread's until it ends
    bool buffered = false;
    std::mutex mutex;
    std::condition_variable changed;
    int failure = 0;
    bool closing = false;  // no more blocks will come
    bool stop = false;     // drop what is left
    std::thread thread;
};

void TFileWriter::TDirectDelete::operator()(TDirect* direct) const noexcept {
    delete direct;
}

void TFileWriter::DirectToDisk() {
#ifdef O_DIRECT
    if (fd_ < 0 || written_ > 0 || direct_) return;
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || fcntl(fd_, F_SETFL, flags | O_DIRECT) != 0) return;
    try {
        direct_.reset(new TDirect(fd_));
    } catch (const std::exception&) {
        // No memory or no thread: written through the cache.
        (void)fcntl(fd_, F_SETFL, flags);
    }
#endif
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
    if (direct_) {
        if (const int error = direct_->Append(bytes)) Fail(error);
        written_ += bytes.size();
        return;
    }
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
    if (direct_) {
        const int error = direct_->Finish();
        direct_.reset();
        if (error != 0) Fail(error);
    }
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
            name += detail::TemporaryRandomChars();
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
    // Its thread writes into the file: ended before the file is closed.
    direct_.reset();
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

bool CanReplaceFile(const std::string& target) {
    struct stat st {};
    return stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(target.c_str(), W_OK) == 0 &&
           access(FolderOf(target).c_str(), W_OK | X_OK) == 0;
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
