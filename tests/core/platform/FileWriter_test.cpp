#include "platform/FileWriter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
}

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
    EXPECT_EQ(Names(dir.str()), std::set<std::string>{"sub"});
    EXPECT_TRUE(fs::is_empty(dir / "sub"));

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
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::TFileWriter writer(target);
        writer.Write(std::string(1 << 20, 'n'));
        (void)!write(ready[1], "y", 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(platform::RemoveStaleTemporaries(dir.str()), 0) << "the writer is alive";
    EXPECT_EQ(Names(dir.str()).size(), GetParam() ? 2u : 1u);

    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(ReadFileBytes(target), "old");
    platform::WriteFileAtomically(dir / "other.ini", "x");
    EXPECT_EQ(Names(dir.str()), (std::set<std::string>{"data.xml", "other.ini"}));
}

std::string TemporaryKind(const ::testing::TestParamInfo<bool>& param) {
    return param.param ? "Named" : "Unnamed";
}

INSTANTIATE_TEST_SUITE_P(Temporary, FileWriter, ::testing::Values(false, true), TemporaryKind);

}  // namespace
