/*
 * Keeps scratch data in a file without a name, so the system reclaims it when the descriptor
 * closes. Appended bytes collect in the buffer and Flush writes them at the file position; Read
 * flushes first, then reads by offset without moving that position.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/FileWriter.h"
#include "platform/Platform.h"
#include "platform/ScratchFile.h"

namespace platform {

TScratchFile::TScratchFile(const std::string& folder) : folder_(folder) {
    if (folder_.empty()) folder_ = TempVariable();
    if (folder_.empty()) folder_ = "/tmp";
#ifdef O_TMPFILE
    // Fails where the file system lacks support, leaving fd_ negative for the fallback.
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
    if (fd_ < 0) {
        // Where the file system has no unnamed files: a named one, unlinked at once.
        std::string pattern = folder_ + "/.rendo-scratch-XXXXXX";
        // mkostemp writes the chosen name into its argument, hence a writable, zero-terminated
        // copy.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) throw EFileWriteError(folder_, errno);
        ::unlink(name.data());
    }
    buffer_.reserve(kBufferBytes);
}

TScratchFile::~TScratchFile() {
    if (fd_ >= 0) ::close(fd_);
}

void TScratchFile::Flush() {
    const char* at = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        // A write may take only part of the bytes; the loop sends the rest.
        const ssize_t n = ::write(fd_, at, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EFileWriteError(folder_, errno);
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

void TScratchFile::Read(std::uint64_t offset, std::size_t size, std::string& out) {
    if (!buffer_.empty()) Flush();
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd_, out.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // Reaching the end before size bytes counts as EIO.
        if (n <= 0) throw EFileWriteError(folder_, n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace platform
