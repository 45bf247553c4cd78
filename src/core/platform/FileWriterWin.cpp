// Files replaced all at once on Windows: a named temporary file beside the target, held open without
// delete sharing while its writer lives (so no other writer takes it for a leftover), flushed, then
// renamed over the target through its own handle.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/FileWriter.h"
#include "platform/Signals.h"
#include "platform/WinText.h"

namespace platform {
namespace {

using win::Wide;

HANDLE Handle(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

std::string FolderOf(const std::string& target) {
    const std::size_t slash = target.find_last_of("\\/");
    if (slash == std::string::npos) return ".";
    if (slash == 0 || (slash == 2 && target[1] == ':')) return target.substr(0, slash + 1);
    return target.substr(0, slash);
}

std::string JoinName(const std::string& folder, const std::string& name) {
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder + name;
    return folder + "\\" + name;
}

bool IsTemporaryName(const std::wstring& name) {
    const std::wstring prefix = Wide(kTemporaryPrefix);
    return name.size() == prefix.size() + detail::kTemporaryRandomChars &&
           name.compare(0, prefix.size(), prefix) == 0;
}

// Renames the open file over target; false with the system's error when it cannot.
bool RenameByHandle(HANDLE file, const std::wstring& target) {
    const std::size_t bytes = sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(bytes, 0);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, target.data(), target.size() * sizeof(wchar_t));
    return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(bytes)) != 0;
}

}  // namespace

void TFileWriter::ForceNamedTemporary(bool) {
    // The temporary file always has a name here.
}

// Written through the file cache here: direct_ stays empty.
struct TFileWriter::TDirect {};

void TFileWriter::TDirectDelete::operator()(TDirect* direct) const noexcept {
    delete direct;
}

void TFileWriter::DirectToDisk() {}

TFileWriter::TFileWriter(std::string target, unsigned mode, TFileModeRule rule)
    : target_(std::move(target)), folder_(FolderOf(target_)), mode_(mode), rule_(rule) {
    if (target_.empty() || target_.back() == '\\' || target_.back() == '/') Fail(EISDIR);
    const DWORD attributes = GetFileAttributesW(Wide(target_).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) Fail(EISDIR);
        // A read-only file is not replaced, as the rename alone would allow.
        if (attributes & FILE_ATTRIBUTE_READONLY) Fail(EACCES);
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        Fail(win::ErrnoOf(GetLastError()));
    }
    RemoveStaleTemporaries(folder_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = JoinName(folder_, kTemporaryPrefix + detail::TemporaryRandomChars());
        HANDLE file = CreateFileW(Wide(name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            Fail(win::ErrnoOf(GetLastError()));
        }
        fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
        if (fd_ < 0) {
            CloseHandle(file);
            DeleteFileW(Wide(name).c_str());
            Fail(EMFILE);
        }
        tempPath_ = name;
        return;
    }
    Fail(EEXIST);
}

void TFileWriter::Write(std::string_view bytes) {
    if (fd_ < 0) Fail(EBADF);
    CheckStop();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD n = 0;
        if (!WriteFile(Handle(fd_), bytes.data() + done, chunk, &n, nullptr))
            Fail(win::ErrnoOf(GetLastError()));
        done += n;
    }
    written_ += bytes.size();
}

void TFileWriter::ApplyMode() {
    // Access on Windows follows the folder's inherited rights; the modes of the POSIX side have no
    // counterpart here.
    (void)mode_;
    (void)rule_;
}

bool TFileWriter::LinkUnnamed(const std::string&) {
    return false;
}

void TFileWriter::CopyToNamed() {}

void TFileWriter::Commit() {
    if (fd_ < 0) Fail(EBADF);
    CheckStop();
    if (!FlushFileBuffers(Handle(fd_))) Fail(win::ErrnoOf(GetLastError()));
    ApplyMode();
    // The flush of a large file takes a while; the last moment to honour a stop.
    CheckStop();
    const std::wstring target = Wide(target_);
    if (!RenameByHandle(Handle(fd_), target)) {
        // File systems that cannot rename an open file: close it and move it by name.
        _close(fd_);
        fd_ = -1;
        if (!MoveFileExW(Wide(tempPath_).c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            Fail(win::ErrnoOf(GetLastError()));
        tempPath_.clear();
        return;
    }
    tempPath_.clear();
    _close(fd_);
    fd_ = -1;
}

void TFileWriter::Discard() noexcept {
    if (fd_ >= 0) {
        _close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        DeleteFileW(Wide(tempPath_).c_str());
        tempPath_.clear();
    }
    unnamed_ = false;
}

bool CanReplaceFile(const std::string& target) {
    const DWORD attributes = GetFileAttributesW(Wide(target).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

int RemoveStaleTemporaries(const std::string& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE search =
        FindFirstFileW(Wide(JoinName(folder, std::string(kTemporaryPrefix) + "*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int removed = 0;
    do {
        if (!IsTemporaryName(found.cFileName) || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        // A living writer holds its file without delete sharing; the file of a killed one is free.
        if (DeleteFileW((Wide(folder) + L"\\" + found.cFileName).c_str())) ++removed;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return removed;
}

}  // namespace platform
