/*
 * Exercises the buffered file stream on small files in a temporary directory: reads in sequence,
 * the limit set by the buffer, seeking, and writing between reads. Pattern supplies contents whose
 * bytes depend on their offset, and ReadAll drains a stream for comparison with them. The tests
 * that write let the stream go out of scope before they look at the file's bytes.
 */
#include "util/BufFileStream.h"

#include <gtest/gtest.h>

#include "TestEnv.h"

namespace {

// i * 7 alone would repeat every 256 bytes; i / 251 shifts it, so data from the wrong block is
// noticed. Byte 0 is 0, but byte 256 is (1792 + 1) & 0xFF = 1.
std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

// A short read ends the loop, so chunk must not exceed the stream's buffer. With 5000 bytes in
// chunks of 1000, the sixth read returns 0 and stops it.
std::string ReadAll(TBufFileStream& s, std::size_t chunk) {
    std::string out, buf(chunk, '\0');
    for (;;) {
        const std::size_t n = s.Read(buf.data(), chunk);
        out.append(buf, 0, n);
        if (n < chunk) break;
    }
    return out;
}

TEST(BufFileStream, SequentialReadsReturnTheFileInOrder) {
    ScopedTempDir dir;
    const std::string data = Pattern(5000);
    WriteFileBytes(dir / "f", data);
    for (std::size_t chunk : {1u, 7u, 1000u, 1024u}) {
        TBufFileStream s(dir / "f", TBufFileMode::Read, 1);
        EXPECT_EQ(ReadAll(s, chunk), data) << chunk;
        char c;
        EXPECT_EQ(s.Read(&c, 1), 0u);  // end of file reads nothing
        EXPECT_EQ(s.Position(), 5000);
    }
}

TEST(BufFileStream, ReadLargerThanTheBufferFails) {
    ScopedTempDir dir;
    WriteFileBytes(dir / "f", Pattern(3000));
    TBufFileStream s(dir / "f", TBufFileMode::Read, 2);
    EXPECT_EQ(s.BufferSize(), 2048u);
    std::string buf(4096, '\0');
    try {
        s.Read(buf.data(), 2049);
        FAIL() << "no error";
    } catch (const EBufFileStreamError& e) {
        EXPECT_STREQ(e.what(), "バッファの大きさを越えています。");
    }
    // The refused read consumed nothing: had it moved on by 2049, only 951 of the 3000 bytes would
    // be left.
    EXPECT_EQ(s.Read(buf.data(), 2048), 2048u);
}

TEST(BufFileStream, BufferSizeLimits) {
    ScopedTempDir dir;
    WriteFileBytes(dir / "f", "x");
    EXPECT_THROW(TBufFileStream(dir / "f", TBufFileMode::Read, 0), std::invalid_argument);
    EXPECT_THROW(TBufFileStream(dir / "f", TBufFileMode::Read, 256), std::invalid_argument);
    // The size is given in kilobytes, and 255 is the largest accepted.
    EXPECT_EQ(TBufFileStream(dir / "f", TBufFileMode::Read, 255).BufferSize(), 255u * 1024);
    EXPECT_THROW(TBufFileStream(dir / "missing", TBufFileMode::Read, 1), EBufFileStreamError);
}

TEST(BufFileStream, SeekEmptiesTheBuffer) {
    ScopedTempDir dir;
    const std::string data = Pattern(4000);
    WriteFileBytes(dir / "f", data);
    TBufFileStream s(dir / "f", TBufFileMode::Read, 1);
    char buf[10];
    ASSERT_EQ(s.Read(buf, 10), 10u);
    EXPECT_EQ(s.Position(), 10);
    EXPECT_EQ(s.Seek(3000, TSeekOrigin::Begin), 3000);
    ASSERT_EQ(s.Read(buf, 10), 10u);
    EXPECT_EQ(std::string(buf, 10), data.substr(3000, 10));
    EXPECT_EQ(s.Seek(-20, TSeekOrigin::Current), 2990);
    ASSERT_EQ(s.Read(buf, 10), 10u);
    EXPECT_EQ(std::string(buf, 10), data.substr(2990, 10));
    EXPECT_EQ(s.Seek(-5, TSeekOrigin::End), 3995);
    EXPECT_EQ(s.Read(buf, 10), 5u);
    EXPECT_EQ(s.Size(), 4000);
}

TEST(BufFileStream, WriteLandsWhereTheReaderStands) {
    ScopedTempDir dir;
    WriteFileBytes(dir / "f", "0123456789");
    {
        TBufFileStream s(dir / "f", TBufFileMode::ReadWrite, 1);
        char buf[3];
        ASSERT_EQ(s.Read(buf, 3), 3u);  // the buffer has read the whole file ahead
        // Lands at offset 3, where the caller has read to, not at the end of the file where
        // reading ahead stopped.
        EXPECT_EQ(s.Write("ab", 2), 2u);
        EXPECT_EQ(s.Position(), 5);
        ASSERT_EQ(s.Read(buf, 3), 3u);
        EXPECT_EQ(std::string(buf, 3), "567");
    }
    EXPECT_EQ(ReadFileBytes(dir / "f"), "012ab56789");
}

TEST(BufFileStream, CreateWritesANewFile) {
    ScopedTempDir dir;
    {
        TBufFileStream s(dir / "new", TBufFileMode::Create, 1);
        s.Write("hello", 5);
        s.Seek(0, TSeekOrigin::Begin);
        char buf[5];
        ASSERT_EQ(s.Read(buf, 5), 5u);
        EXPECT_EQ(std::string(buf, 5), "hello");
    }
    EXPECT_EQ(ReadFileBytes(dir / "new"), "hello");
}

}  // namespace
