/*
 * Checks that a file is replaced as a whole or not at all. Each writer collects its bytes in a
 * temporary file, and Commit puts that in place of the target; a writer dropped, discarded, failed
 * or killed before that leaves the old content. Most cases compare three things afterwards: the
 * target's bytes, its mode and the list of names in the folder, which exposes a forgotten
 * temporary file. The whole suite runs twice, switched by one process-wide flag that is set before
 * a case and reset after it.
 */
#include "platform/FileWriter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

// Dot files are listed too, since the iterator skips only the entries for the folder itself and
// its parent, so a hidden temporary file cannot go unnoticed.
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

// The mask drops the file type and keeps the permission and set-id bits. A path that cannot be
// examined gives 0, which fails a comparison with any real mode expected here.
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
}

// The umask belongs to the whole process, so it has to be put back even when an ASSERT leaves the
// test early; the destructor sees to that.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
    ~ScopedUmask() { umask(old_); }

  private:
    mode_t old_;
};

// Every case runs with the unnamed temporary file and with the named one the writer falls back to.
class FileWriter : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { platform::TFileWriter::ForceNamedTemporary(GetParam()); }
    void TearDown() override { platform::TFileWriter::ForceNamedTemporary(false); }
};

TEST_P(FileWriter, ReplacesOnlyOnCommitAndLeavesNoTemporaryFile) {
    ScopedTempDir dir;
    // A fixed umask makes the mode of a new file predictable: 0666 without 022 is 0644, whatever
    // the shell running the tests has set.
    ScopedUmask mask(022);
    const std::string target = dir / "out.xml";

    platform::WriteFileAtomically(target, "first");
    EXPECT_EQ(ReadFileBytes(target), "first");
    EXPECT_EQ(ModeOf(target), 0644u);
    EXPECT_EQ(Names(dir.str()), std::set<std::string>{"out.xml"});

    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    {
        platform::TFileWriter writer(target);
        writer.Write("sec");
        writer.Write("ond");
        EXPECT_EQ(ReadFileBytes(target), "first");
        writer.Commit();
    }
    EXPECT_EQ(ReadFileBytes(target), "second");
    EXPECT_EQ(ModeOf(target), 0640u) << "an existing file keeps its permissions";
    EXPECT_EQ(Names(dir.str()), std::set<std::string>{"out.xml"});

    // Dropped or discarded writers leave the old file and nothing else.
    {
        platform::TFileWriter writer(target);
        writer.Write("lost");
    }
    {
        platform::TFileWriter writer(target);
        writer.Write("lost");
        writer.Discard();
        // A second Discard has to be harmless, as does the destructor that follows it.
        writer.Discard();
    }
    EXPECT_EQ(ReadFileBytes(target), "second");
    EXPECT_EQ(Names(dir.str()), std::set<std::string>{"out.xml"});

    // An empty file is a file.
    platform::WriteFileAtomically(dir / "empty", "");
    EXPECT_TRUE(fs::exists(dir / "empty"));
    EXPECT_EQ(fs::file_size(dir / "empty"), 0u);
}

TEST_P(FileWriter, SecretsAreNeverWiderThanAsked) {
    ScopedTempDir dir;
    ScopedUmask mask(022);
    const std::string file = dir / "secret.ini";
    const auto secret = platform::TFileModeRule::NoWiderThan;
    struct Case {
        unsigned before;  // 0: no file yet
        unsigned after;
    };
    // For an existing file the result is the old mode cut down to the bits in 0600: 0644, 0666 and
    // 0640 all give 0600, while 0400 stays 0400 and gains no write bit. Without a file the new one
    // gets 0600 itself.
    for (const Case c :
         {Case{0, 0600}, Case{0644, 0600}, Case{0666, 0600}, Case{0400, 0400}, Case{0640, 0600}}) {
        fs::remove(file);
        if (c.before != 0) {
            WriteFileBytes(file, "old");
            ASSERT_EQ(chmod(file.c_str(), c.before), 0);
        }
        if (c.before == 0400 && geteuid() != 0) continue;  // read-only: refused, see below
        platform::WriteFileAtomically(file, "key=value", 0600, secret);
        EXPECT_EQ(ModeOf(file), c.after) << std::oct << c.before;
    }
}

TEST_P(FileWriter, RefusesWhatCannotBeWrittenWithTheReason) {
    ScopedTempDir dir;
    struct Case {
        std::string target;
        int error;
    };
    fs::create_directory(dir / "sub");
    // The path with the trailing slash must be refused like the folder itself, and a name of 300
    // bytes is longer than the usual limit of 255.
    for (const auto& c : {Case{dir / "missing/out.xml", ENOENT}, Case{dir / "sub", EISDIR},
                          Case{dir / "sub/", EISDIR}, Case{dir / std::string(300, 'a'), ENAMETOOLONG}}) {
        try {
            platform::WriteFileAtomically(c.target, "x");
            ADD_FAILURE() << c.target << " was written";
        } catch (const platform::EFileWriteError& e) {
            EXPECT_EQ(e.Error(), c.error) << c.target << ": " << e.what();
            EXPECT_EQ(e.Path(), c.target);
        }
    }
    // A refusal must clean up after itself, in the parent folder as well as in the folder that was
    // named as the target.
    EXPECT_EQ(Names(dir.str()), std::set<std::string>{"sub"});
    EXPECT_TRUE(fs::is_empty(dir / "sub"));

    // Root passes the permission check on a read-only file, so the refusal can be seen only as
    // another user.
    if (geteuid() != 0) {
        WriteFileBytes(dir / "ro", "old");
        ASSERT_EQ(chmod((dir / "ro").c_str(), 0444), 0);
        EXPECT_THROW(platform::WriteFileAtomically(dir / "ro", "new"), platform::EFileWriteError);
        EXPECT_EQ(ReadFileBytes(dir / "ro"), "old");
    }
}

// A writer killed halfway leaves the old file and, at most, a named temporary file that the next
// writer in the folder removes; a living writer's temporary file is never taken for a leftover.
TEST_P(FileWriter, KilledWriterLeavesTheOldFileAndNothingThatSurvivesTheNextSave) {
    ScopedTempDir dir;
    const std::string target = dir / "data.xml";
    WriteFileBytes(target, "old");
    // The child sends one byte once its writer has taken the data. Without this handshake the
    // parent could look at the folder, or kill the child, before there is a temporary file at all.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::TFileWriter writer(target);
        writer.Write(std::string(1 << 20, 'n'));
        (void)!write(ready[1], "y", 1);
        // The child waits here to be killed, so no destructor gets to tidy up; _exit keeps it from
        // running on into the test framework should a signal wake it.
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(platform::RemoveStaleTemporaries(dir.str()), 0) << "the writer is alive";
    // A named temporary file stands beside data.xml, which makes two entries; an unnamed one has
    // no entry in the folder, which leaves one.
    EXPECT_EQ(Names(dir.str()).size(), GetParam() ? 2u : 1u);

    kill(child, SIGKILL);
    // The child must be gone before the next save, or its temporary file could still count as that
    // of a living writer.
    waitpid(child, nullptr, 0);
    EXPECT_EQ(ReadFileBytes(target), "old");
    platform::WriteFileAtomically(dir / "other.ini", "x");
    EXPECT_EQ(Names(dir.str()), (std::set<std::string>{"data.xml", "other.ini"}));
}

// Bytes from a generator with a fixed seed: the same size gives the same content again, so a test
// can rebuild what it wrote earlier. The unsigned product wraps around by definition, and the top
// byte is taken because the low bits repeat after a short period.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    unsigned x = 12345;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

// Large files written past the file cache: every size (around the blocks and the direct writes'
// alignment) arrives whole in whatever pieces it is written, and the rules of replacing stay.
TEST_P(FileWriter, DirectWritesKeepEveryByte) {
    ScopedTempDir dir;
    const std::string target = dir / "link.xml";
    const std::size_t block = std::size_t{1} << 20;
    const std::size_t sizes[] = {
        0, 1, 4095, 4096, block - 1, block, block + 1, 3 * block + 4097, 7 * block + 5};
    for (const std::size_t size : sizes) {
        const std::string bytes = Pattern(size);
        // Four pieces of 256 KB fill a block of 1 MB exactly. The other two sizes do not divide
        // it: with 100003 the eleventh piece starts at 1000030 and runs across the block's end at
        // 1048576.
        for (const std::size_t piece : {std::size_t{256} * 1024, std::size_t{100003}, std::size_t{63}}) {
            platform::TFileWriter writer(target);
            writer.DirectToDisk();
            for (std::size_t at = 0; at < size; at += piece)
                writer.Write(std::string_view(bytes).substr(at, piece));
            writer.Commit();
            ASSERT_EQ(ReadFileBytes(target), bytes) << size << " bytes in pieces of " << piece;
        }
    }
    EXPECT_EQ(Names(dir.str()), std::set<std::string>{"link.xml"});

    // Dropped before Commit: the old file stays, nothing else.
    {
        platform::TFileWriter writer(target);
        writer.DirectToDisk();
        writer.Write(Pattern(5 * block));
    }
    // The last size of the loop above is what the target still holds.
    EXPECT_EQ(ReadFileBytes(target), Pattern(7 * block + 5));
    EXPECT_EQ(Names(dir.str()), std::set<std::string>{"link.xml"});
}

// A block the writing thread cannot write fails the writer at its next call, as a failed write does.
TEST_P(FileWriter, DirectWriteFailureReachesTheCaller) {
    ScopedTempDir dir;
    const std::string target = dir / "link.xml";
    WriteFileBytes(target, "old");
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    // Going past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with EFBIG instead.
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &old), 0);
    struct rlimit small = before;
    small.rlim_cur = 2 << 20;  // files may not grow past 2 MB: the third block fails
    // Just the soft limit is lowered; the hard one stays, so the old value can be set again
    // without privileges.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int error = 0;
    try {
        platform::TFileWriter writer(target);
        writer.DirectToDisk();
        // The blocks are written by another thread, so the error may surface at a later Write or
        // not before Commit; both stand inside the try.
        for (int i = 0; i < 16; ++i) writer.Write(Pattern(1 << 20));
        writer.Commit();
    } catch (const platform::EFileWriteError& e) {
        error = e.Error();
    }
    // The limit goes back first, while the signal is still ignored, and both are restored before
    // the checks, which may print or return.
    setrlimit(RLIMIT_FSIZE, &before);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(Names(dir.str()), std::set<std::string>{"link.xml"});
}

std::string TemporaryKind(const ::testing::TestParamInfo<bool>& param) {
    return param.param ? "Named" : "Unnamed";
}

INSTANTIATE_TEST_SUITE_P(Temporary, FileWriter, ::testing::Values(false, true), TemporaryKind);

}  // namespace
