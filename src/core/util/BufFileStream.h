#pragma once
// A file stream that reads through a buffer of its own, for files read in many small pieces.
// Writes and seeks go straight to the file; a seek empties the buffer.
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

class EBufFileStreamError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class TBufFileMode {
    Read,       // an existing file, read only
    Create,     // a new or emptied file, read and write
    ReadWrite,  // an existing file, read and write
};

enum class TSeekOrigin { Begin, Current, End };

class TBufFileStream {
  public:
    // Throws std::invalid_argument for a buffer size outside 1..255 (kilobytes) and
    // EBufFileStreamError when the file cannot be opened.
    TBufFileStream(const std::string& path, TBufFileMode mode, int bufferKb);
    ~TBufFileStream();
    TBufFileStream(const TBufFileStream&) = delete;
    TBufFileStream& operator=(const TBufFileStream&) = delete;

    // Reads up to count bytes; fewer only at the end of the file (0 there). A count larger than the
    // buffer throws EBufFileStreamError "バッファの大きさを越えています。".
    std::size_t Read(void* dest, std::size_t count);
    // Writes at the current position; throws EBufFileStreamError when the file refuses.
    std::size_t Write(const void* src, std::size_t count);
    // Returns the new position.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin);
    std::int64_t Position() const;
    std::int64_t Size() const;
    std::size_t BufferSize() const { return buffer_.size(); }

  private:
    void DropBuffer();

    std::FILE* file_ = nullptr;
    std::string path_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // next unread byte of the buffer
    std::size_t end_ = 0;    // end of the buffered bytes
    enum class TLastOp { None, Read, Write } lastOp_ = TLastOp::None;
};
