// A scratch file on Windows: a temporary file that the system deletes when its last handle closes,
// the process's end included.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <random>

#include "platform/FileWriter.h"
#include "platform/Platform.h"
#include "platform/ScratchFile.h"
#include "platform/WinText.h"

namespace platform {
namespace {

// The handle is only borrowed: the descriptor owns it, so it must not be closed on its own.
HANDLE Handle(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

}  // namespace

TScratchFile::TScratchFile(const std::string& folder) : folder_(folder) {
    if (folder_.empty()) folder_ = TempVariable();
    if (folder_.empty()) folder_ = ".";
    std::random_device random;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        const std::string name = folder_ + "\\.rendo-scratch-" + std::to_string(random());
        // CREATE_NEW refuses a name already in use, and share mode 0 keeps others from opening the
        // file while it lives.
        HANDLE file = CreateFileW(win::Wide(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            // Only a name collision earns another try, up to 100; other errors are thrown at once.
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            throw EFileWriteError(folder_, win::ErrnoOf(GetLastError()));
        }
        // On success the descriptor takes over the handle, and _close releases both. On failure
        // the handle is still ours and is closed here, which also deletes the file.
        fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
        if (fd_ < 0) {
            CloseHandle(file);
            throw EFileWriteError(folder_, EMFILE);
        }
    }
    if (fd_ < 0) throw EFileWriteError(folder_, EEXIST);
    buffer_.reserve(kBufferBytes);
}

TScratchFile::~TScratchFile() {
    if (fd_ >= 0) _close(fd_);
}

void TScratchFile::Flush() {
    const char* at = buffer_.data();
    std::size_t left = buffer_.size();
    // Appends go to the end, wherever the last read left the file's position.
    if (!SetFilePointerEx(Handle(fd_), LARGE_INTEGER{}, nullptr, FILE_END))
        throw EFileWriteError(folder_, win::ErrnoOf(GetLastError()));
    while (left > 0) {
        DWORD n = 0;
        // WriteFile takes a 32-bit count, so large buffers go in pieces of at most 1 GiB.
        const DWORD chunk = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
        if (!WriteFile(Handle(fd_), at, chunk, &n, nullptr))
            throw EFileWriteError(folder_, win::ErrnoOf(GetLastError()));
        at += n;
        left -= n;
    }
    buffer_.clear();
}

void TScratchFile::Read(std::uint64_t offset, std::size_t size, std::string& out) {
    // Bytes still in the buffer are not in the file yet and could not be read.
    if (!buffer_.empty()) Flush();
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        // On this synchronous handle the structure only carries the start position, split into
        // halves: offset 0x100000010 gives OffsetHigh 1 and Offset 0x10. The read still moves the
        // file position, which is why Flush seeks to the end.
        OVERLAPPED at{};
        const std::uint64_t from = offset + done;
        at.Offset = static_cast<DWORD>(from & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(size - done < (1u << 30) ? size - done : (1u << 30));
        if (!ReadFile(Handle(fd_), out.data() + done, chunk, &n, &at) || n == 0)
            throw EFileWriteError(folder_, n == 0 ? EIO : win::ErrnoOf(GetLastError()));
        done += n;
    }
}

}  // namespace platform
