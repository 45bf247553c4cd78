/*
 * Checks deleting, renaming, copying and moving of files and folders, with wildcards and with
 * protection for roots and the system folder. Each fixture test works on a small file tree in a
 * temporary root, calls one of the two shell functions, then compares the boolean result, the
 * files left on disk and the messages caught by ScriptedUI. The tables separate two kinds of
 * failure: refused paths give an exact message, while for other errors only its presence is
 * checked.
 */
#include "db/ShellOps.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ScriptedUI.h"
#include "TestEnv.h"
#include "platform/Platform.h"

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string s) {
    // std::toupper is undefined for negative values, and a plain char above 127 may be negative,
    // hence the cast to unsigned char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST(IsSafeDirectory, RefusesRootsAndTheSystemFolder) {
    ScopedPlatformRoot root;
    const std::string system = platform::SystemFolder();
    // With an empty folder name the rows built from it below would test only an empty path and
    // /sub.
    ASSERT_FALSE(system.empty());
    struct Case {
        std::string path;
        bool safe;
    } cases[] = {
        {"", false},
        {"   ", false},
        {"/", false},
        {"C:\\", false},
        {"C:", false},
        {"c:", false},
        {"Z:/", false},
        {system, false},
        {Upper(system), false},
        {system + "/sub", true},
        {"/usr", true},
        {"C:\\data", true},
        {"CD:", true},
        {root.root() / "data", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSafeDirectory(c.path), c.safe) << "'" << c.path << "'";
}

// Rebuilds the source tree for each test. vlacc.* matches two files, other.fdb has to escape that
// pattern, and sub makes src a folder with nested content.
class ShellOpsTest : public ::testing::Test {
  protected:
    ShellOpsTest() {
        fs::create_directories(dir / "src/sub");
        WriteFileBytes(dir / "src/vlacc.fdb", "db");
        WriteFileBytes(dir / "src/vlacc.ini", "ini");
        WriteFileBytes(dir / "src/other.fdb", "other");
        WriteFileBytes(dir / "src/sub/inner.txt", "inner");
    }
    ScopedPlatformRoot root;
    ScriptedUI ui;
    // Refers into root, so it must stay declared after it. Both are initialised before the
    // constructor body writes the files.
    const ScopedTempDir& dir = root.root();
};

TEST_F(ShellOpsTest, DeleteRemovesFilesFoldersAndWildcardMatches) {
    EXPECT_TRUE(ShellDeleteOrRename(dir / "src/vlacc.*", kShellDelete, true, true));
    EXPECT_FALSE(fs::exists(dir / "src/vlacc.fdb"));
    EXPECT_FALSE(fs::exists(dir / "src/vlacc.ini"));
    EXPECT_TRUE(fs::exists(dir / "src/other.fdb"));

    EXPECT_TRUE(ShellDeleteOrRename(dir / "src/other.fdb", kShellDelete, false, true));
    // The folder still contains sub/inner.txt here, so this also shows that a folder is deleted
    // with its content.
    EXPECT_TRUE(ShellDeleteOrRename(dir / "src", kShellDelete, false, true));
    EXPECT_FALSE(fs::exists(dir / "src"));
    EXPECT_TRUE(ui.messages.empty());
}

// A refused path shows its message even when showErrors is false. Other failures obey the flag,
// and an operation that is neither delete nor rename returns false without a message.
TEST_F(ShellOpsTest, DeleteFailuresAndRefusals) {
    struct Case {
        std::string path;
        int operation;
        bool showErrors;
        std::string shown;  // "?" any text
    } cases[] = {
        {dir / "missing", kShellDelete, true, "?"},
        {dir / "missing", kShellDelete, false, ""},
        {dir / "src/nomatch.*", kShellDelete, true, "?"},
        {"C:", kShellDelete, false, "ルート・システムディレクトリは、削除できません。<C:> \r"},
        {"/", kShellRename, false, "ルート・システムディレクトリは、変更できません。</> \r"},
        {platform::SystemFolder(), kShellDelete, true,
         "ルート・システムディレクトリは、削除できません。<" + platform::SystemFolder() + "> \r"},
        // A rename without a new name has nothing to rename to; the folder stays.
        {dir / "src", kShellRename, true, "?"},
        {dir / "src", kShellCopy, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " op " + std::to_string(c.operation));
        // Cleared for each row, so that the count of one below belongs to this call alone.
        ui.messages.clear();
        EXPECT_FALSE(ShellDeleteOrRename(c.path, c.operation, false, c.showErrors));
        if (c.shown.empty()) {
            EXPECT_TRUE(ui.messages.empty());
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].kind, TMsgKind::Error);
            if (c.shown != "?") {
                EXPECT_EQ(ui.messages[0].text, c.shown);
            }
        }
    }
    // Checked after all rows: no refused or failed call touched the source tree or the system
    // folder.
    EXPECT_TRUE(fs::exists(dir / "src/sub/inner.txt"));
    EXPECT_TRUE(fs::exists(platform::SystemFolder()));
}

// An existing target folder receives the source inside it, while a target that does not exist
// becomes the new name of the copy. With a wildcard the missing target is created as a folder,
// including its parents.
TEST_F(ShellOpsTest, CopyPlacesSourcesAsTheShellDoes) {
    fs::create_directories(dir / "existing");
    // The old content lets the second row prove that an existing file is replaced, since db must
    // be read back instead of stale.
    WriteFileBytes(dir / "existing/vlacc.fdb", "stale");
    struct Case {
        std::string source, target;
        std::string file, content;  // a file that must exist afterwards
    } cases[] = {
        {dir / "src/vlacc.*", dir / "new/deep", dir / "new/deep/vlacc.ini", "ini"},  // folder made
        {dir / "src/vlacc.*", dir / "existing", dir / "existing/vlacc.fdb", "db"},   // replaced
        {dir / "src/other.fdb", dir / "renamed.fdb", dir / "renamed.fdb", "other"},  // file to a new name
        {dir / "src/other.fdb", dir / "existing", dir / "existing/other.fdb", "other"},
        {dir / "src/sub", dir / "copyofsub", dir / "copyofsub/inner.txt", "inner"},    // folder to a new name
        {dir / "src/sub", dir / "existing", dir / "existing/sub/inner.txt", "inner"},  // folder into a folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.target);
        EXPECT_TRUE(ShellCopyOrMove(c.source, c.target, kShellCopy));
        EXPECT_EQ(ReadFileBytes(c.file), c.content);
    }
    // The wildcard copy took only its matches, and the sources are still in place afterwards.
    EXPECT_FALSE(fs::exists(dir / "new/deep/other.fdb"));
    EXPECT_TRUE(fs::exists(dir / "src/vlacc.fdb"));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ShellOpsTest, MoveTakesTheSourceAway) {
    fs::create_directories(dir / "target/sub");
    // A file that only the target has; it must survive the merge below.
    WriteFileBytes(dir / "target/sub/old.txt", "old");
    EXPECT_TRUE(ShellCopyOrMove(dir / "src/vlacc.*", dir / "target", kShellMove));
    EXPECT_EQ(ReadFileBytes(dir / "target/vlacc.fdb"), "db");
    EXPECT_FALSE(fs::exists(dir / "src/vlacc.fdb"));
    EXPECT_TRUE(fs::exists(dir / "src/other.fdb"));

    // Into a folder that already has one of the same name: merged.
    EXPECT_TRUE(ShellCopyOrMove(dir / "src/sub", dir / "target", kShellMove));
    EXPECT_EQ(ReadFileBytes(dir / "target/sub/inner.txt"), "inner");
    EXPECT_EQ(ReadFileBytes(dir / "target/sub/old.txt"), "old");
    EXPECT_FALSE(fs::exists(dir / "src/sub"));
    EXPECT_TRUE(ui.messages.empty());
}

// A root on either side is refused with a message that names both paths. Copying or moving a
// folder into its own subfolder fails as well, and delete is not an operation of this function, so
// it returns false silently.
TEST_F(ShellOpsTest, CopyFailuresAndRefusals) {
    struct Case {
        std::string source, target;
        int operation;
        std::string shown;  // "?" any text
    } cases[] = {
        {"/", dir / "t", kShellCopy, "指定ディレクトリ[/->" + (dir / "t") + "]の複写・移動はできません。 \r"},
        {dir / "src", "C:\\", kShellMove,
         "指定ディレクトリ[" + (dir / "src") + "->C:\\]の複写・移動はできません。 \r"},
        {dir / "missing", dir / "t", kShellCopy, "?"},
        {dir / "src/*.none", dir / "t", kShellCopy, "?"},
        {dir / "src", dir / "src/sub/inside", kShellCopy, "?"},  // would never end
        {dir / "src", dir / "src/sub/inside", kShellMove, "?"},
        {dir / "src", dir / "t", kShellDelete, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.target);
        ui.messages.clear();
        EXPECT_FALSE(ShellCopyOrMove(c.source, c.target, c.operation));
        if (c.shown.empty()) {
            EXPECT_TRUE(ui.messages.empty());
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].kind, TMsgKind::Error);
            if (c.shown != "?") {
                EXPECT_EQ(ui.messages[0].text, c.shown);
            }
        }
    }
    // After the refused attempts to put src inside itself the source is complete and no part of
    // the target was created.
    EXPECT_EQ(ReadFileBytes(dir / "src/sub/inner.txt"), "inner");
    EXPECT_FALSE(fs::exists(dir / "src/sub/inside"));
}

}  // namespace
