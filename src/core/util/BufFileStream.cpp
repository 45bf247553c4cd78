/*
 * Serves small reads from a block held in memory and passes writes straight to the C file. After a
 * refill the file stands ahead of the reader by the bytes from begin_ to end_, so Position
 * subtracts them, and Write first seeks back to the reader's place. lastOp_ remembers the last
 * direction, because the C library needs a positioning call between reading and writing.
 */
#include "util/BufFileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

TBufFileStream::TBufFileStream(const std::string& path, TBufFileMode mode, int bufferKb) : path_(path) {
    if (bufferKb < 1 || bufferKb > 255) throw std::invalid_argument("buffer size must be 1 to 255 KB");
    const char* how = mode == TBufFileMode::Read ? "rb" : mode == TBufFileMode::Create ? "w+b" : "r+b";
    file_ = std::fopen(path.c_str(), how);
    if (!file_) throw EBufFileStreamError("cannot open " + path + ": " + std::strerror(errno));
    // Our own buffer does the buffering.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    // This size is also the largest count that Read accepts.
    buffer_.resize(static_cast<std::size_t>(bufferKb) * 1024);
}

TBufFileStream::~TBufFileStream() {
    if (file_) std::fclose(file_);
}

std::size_t TBufFileStream::Read(void* dest, std::size_t count) {
    if (count > buffer_.size()) throw EBufFileStreamError("バッファの大きさを越えています。");
    // The C library wants a positioning call between writing and reading.
    if (lastOp_ == TLastOp::Write) std::fseek(file_, 0, SEEK_CUR);
    lastOp_ = TLastOp::Read;
    // Refills only when the unread rest is too short. With 1024 bytes buffered, begin_ 1000 and a
    // count of 100, the last 24 bytes move to the front and up to 1000 new ones follow.
    if (end_ - begin_ < count) {
        // Keep the unread rest, fill up behind it.
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
        end_ += std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
        // A short fread alone means the end of the file; only the error flag makes it a failure.
        if (std::ferror(file_)) {
            std::clearerr(file_);
            throw EBufFileStreamError("cannot read " + path_);
        }
    }
    const std::size_t n = std::min(count, end_ - begin_);
    if (n > 0) std::memcpy(dest, buffer_.data() + begin_, n);
    begin_ += n;
    return n;
}

std::size_t TBufFileStream::Write(const void* src, std::size_t count) {
    // The file stands ahead of the reader by the unread buffered bytes: write where the reader is.
    if (lastOp_ == TLastOp::Read) Seek(0, TSeekOrigin::Current);
    lastOp_ = TLastOp::Write;
    const std::size_t n = std::fwrite(src, 1, count, file_);
    if (n != count) {
        std::clearerr(file_);
        throw EBufFileStreamError("cannot write " + path_);
    }
    return n;
}

std::int64_t TBufFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    int whence = SEEK_SET;
    if (origin == TSeekOrigin::Current) {
        // Turned into an absolute offset before DropBuffer, since Position needs the buffer's
        // counts.
        offset += Position();
    } else if (origin == TSeekOrigin::End) {
        whence = SEEK_END;
    }
    DropBuffer();
    // The fseek below is itself the positioning call, so either direction may follow.
    lastOp_ = TLastOp::None;
    if (std::fseek(file_, static_cast<long>(offset), whence) != 0)
        throw EBufFileStreamError("cannot seek in " + path_);
    return Position();
}

std::int64_t TBufFileStream::Position() const {
    // With the file at 1024 and 24 bytes unread, the reader is at 1000.
    return static_cast<std::int64_t>(std::ftell(file_)) - static_cast<std::int64_t>(end_ - begin_);
}

// Moves the file to its end and back, so the buffered bytes still match the file position
// afterwards.
std::int64_t TBufFileStream::Size() const {
    const long here = std::ftell(file_);
    std::fseek(file_, 0, SEEK_END);
    const long size = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    return size;
}

void TBufFileStream::DropBuffer() {
    begin_ = 0;
    end_ = 0;
}
