#pragma once
// A file for data too large to keep in memory: it has no name from the start (or loses it at once)
// and vanishes with its process, however that ends.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class TScratchFile {
  public:
    // In folder; an empty folder takes TEMP, TMPDIR, then /tmp. Throws EFileWriteError (FileWriter.h)
    // when it cannot be made.
    explicit TScratchFile(const std::string& folder = {});
    ~TScratchFile();
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;

    // Bytes appended so far.
    std::uint64_t Size() const { return size_; }
    // Appends (buffered). Throws EFileWriteError when the disk refuses them.
    void Append(std::string_view bytes);
    // size bytes from offset into out; the appended bytes are all readable. Throws EFileWriteError.
    void Read(std::uint64_t offset, std::size_t size, std::string& out);

  private:
    static constexpr std::size_t kBufferBytes = 1 << 20;

    void Flush();

    std::string folder_;
    int fd_ = -1;
    std::string buffer_;
    std::uint64_t size_ = 0;
};

}  // namespace platform
