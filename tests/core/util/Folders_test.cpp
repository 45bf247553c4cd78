/*
 * Checks where the program finds its standard folders, how it creates folders and joins paths, and
 * when it lets the user save to a place. ScopedPlatformRoot and ScopedEnv supply the folders and
 * environment variables, and ScriptedUI supplies the answers to questions and records the messages
 * shown. The save checks combine these: they read EnableLUA from a registry file, compare the
 * folder with the system root, ask if needed and change the caller's path in place.
 */
#include "util/Folders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ScriptedUI.h"
#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

const char* kLuaKey = "[\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System]\r\n";

TEST(Folders, StandardFoldersFromThePlatform) {
    ScopedPlatformRoot root;
    // The variable ends in a separator but the result does not, so callers get the folder in one
    // form.
    ScopedEnv desktop("RENDO_DESKTOP", root.root() / "desktop/");
    EXPECT_EQ(GetSystemFolder(), root.root() / "system");
    EXPECT_EQ(GetDocumentsFolder(), root.Documents());
    EXPECT_EQ(GetAppDataFolder(true), root.CommonAppData());
    EXPECT_EQ(GetAppDataFolder(false), root.root() / "appdata");
    EXPECT_EQ(GetSpecialFolderByName("DeskTop"), root.root() / "desktop");
    EXPECT_EQ(GetSpecialFolderByName("mydocument"), root.Documents());
    EXPECT_EQ(GetSpecialFolderByName("MyDocument"), root.Documents());
    // A name that is not recognised falls back to the program folder instead of failing. Known
    // names match whatever their case.
    EXPECT_EQ(GetSpecialFolderByName("favorites"), root.ProgramDir());
}

TEST(Folders, TempFolderOnlyWhenItExists) {
    ScopedPlatformRoot root;
    EXPECT_EQ(GetTempFolder("/fallback"), root.root() / "tmp");
    {
        ScopedEnv temp("TEMP", root.root() / "tmp/");
        EXPECT_EQ(GetTempFolder("/fallback"), root.root() / "tmp");
    }
    {
        ScopedEnv temp("TEMP", root.root() / "missing");
        // The fallback is handed back exactly as given, with its trailing separator, while a
        // folder taken from TEMP loses it.
        EXPECT_EQ(GetTempFolder("/fallback/"), "/fallback/");
    }
    {
        ScopedEnv temp("TEMP", std::nullopt), tmpdir("TMPDIR", std::nullopt);
        EXPECT_EQ(GetTempFolder("x"), "x");
    }
}

// Missing parents are created along the way, and a folder that already exists counts as success.
// An empty path, a file of that name or a file in the place of a parent gives false.
TEST(Folders, EnsureFolder) {
    ScopedTempDir dir;
    EXPECT_TRUE(EnsureFolder(dir.str()));
    EXPECT_TRUE(EnsureFolder(dir / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    EXPECT_FALSE(EnsureFolder(""));
    WriteFileBytes(dir / "file", "x");
    EXPECT_FALSE(EnsureFolder(dir / "file"));
    EXPECT_FALSE(EnsureFolder(dir / "file/sub"));
}

TEST(Folders, TrailingSeparators) {
    const std::string cases[][3] = {
        // path, with, without
        {"/a/b", "/a/b/", "/a/b"},
        {"/a/b/", "/a/b/", "/a/b"},
        {"/a/b//", "/a/b/", "/a/b"},
        {"a", "a/", "a"},
        {"", "/", ""},
        {"/", "/", "/"},  // the root keeps its separator
        {"//", "/", "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IncludeTrailingSeparator(c[0]), c[1]) << c[0];
        EXPECT_EQ(ExcludeTrailingSeparator(c[0]), c[2]) << c[0];
    }
}

TEST(Folders, UniversalPathUnchangedWithoutDrives) {
    EXPECT_EQ(GetUniversalPath("/srv/share/x.xml"), "/srv/share/x.xml");
    EXPECT_EQ(GetUniversalPath(""), "");
}

TEST(Folders, UserNameAndVersion) {
    EXPECT_FALSE(GetWindowsUserName().empty());
    EXPECT_GT(GetOsMajorVersion(), 0);
}

class SaveCheck : public ::testing::Test {
  protected:
    // Writes the registry file with its section header and a single EnableLUA line; the value is
    // passed as text so that malformed ones can be tried too.
    void SetLua(const std::string& value) {
        WriteFileBytes(root.RegistryFile(), std::string(kLuaKey) + "EnableLUA=" + value + "\r\n");
    }
    ScopedPlatformRoot root;
    ScriptedUI ui;
};

TEST_F(SaveCheck, EnableLuaValue) {
    EXPECT_EQ(ReadEnableLua(), 0);  // no registry file
    // Blanks around the number are ignored, and text that is not a number reads as 0, just like a
    // missing value or a missing file.
    const std::pair<std::string, int> cases[] = {{"1", 1}, {"0", 0},   {" 1 ", 1},
                                                 {"2", 2}, {"yes", 0}, {"", 0}};
    for (const auto& [text, want] : cases) {
        SetLua(text);
        EXPECT_EQ(ReadEnableLua(), want) << text;
    }
    WriteFileBytes(root.RegistryFile(), std::string(kLuaKey) + "Other=1\r\n");
    EXPECT_EQ(ReadEnableLua(), 0);
}

TEST_F(SaveCheck, OrdinaryFolderPassesWithTrailingSeparator) {
    SetLua("1");
    std::string folder = "/work";
    EXPECT_TRUE(CheckSaveFolder(folder));
    EXPECT_EQ(folder, "/work/");
    EXPECT_TRUE(ui.messages.empty());
}

// On Yes the caller's folder is replaced by the documents folder and the check succeeds, so the
// caller must save to the changed path. Unlike an ordinary folder, this one comes back without a
// trailing separator.
TEST_F(SaveCheck, SystemRootAsksAndYesTakesDocuments) {
    EXPECT_EQ(SystemRootFolder(), "/");
    SetLua("1");
    std::string folder = "/";
    ui.answers.push_back(TMsgResult::Yes);
    EXPECT_TRUE(CheckSaveFolder(folder));
    EXPECT_EQ(folder, root.Documents());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, TMsgKind::Warning);
    EXPECT_EQ(ui.messages[0].buttons, TMsgButtons::YesNo);
    EXPECT_EQ(
        ui.messages[0].text,
        "この場所に保存するアクセス許可がありません。\r管理者に連絡してアクセス許可を取得してください。\r\r"
        "代わりに［ドキュメント］フォルダに保存しますか？\r");
}

TEST_F(SaveCheck, SystemRootNoKeepsTheFolderAndFails) {
    SetLua("1");
    std::string folder = "";  // an empty folder is the root once the separator is added
    ui.answers.push_back(TMsgResult::No);
    EXPECT_FALSE(CheckSaveFolder(folder));
    // The folder is normalised before the question, so it has changed from "" to "/" even though
    // the check fails.
    EXPECT_EQ(folder, "/");
    EXPECT_EQ(ui.messages.size(), 1u);
}

// The question depends on the value being exactly 1; 2 is not treated as switched on.
TEST_F(SaveCheck, SystemRootPassesWithoutAccountControl) {
    for (const char* value : {"0", "2"}) {
        SetLua(value);
        std::string folder = "/";
        EXPECT_TRUE(CheckSaveFolder(folder));
        EXPECT_EQ(folder, "/");
    }
    EXPECT_TRUE(ui.messages.empty());
}

// The check applies to the folder part, and the file name is put back afterwards. Yes turns
// "/out.xml" into the same name under the documents folder; No leaves the path untouched.
TEST_F(SaveCheck, CheckSaveFile) {
    SetLua("1");
    std::string file = "/work/out.xml";
    EXPECT_TRUE(CheckSaveFile(file));
    EXPECT_EQ(file, "/work/out.xml");

    file = "/out.xml";
    ui.answers.push_back(TMsgResult::Yes);
    EXPECT_TRUE(CheckSaveFile(file));
    EXPECT_EQ(file, root.Documents() + "/out.xml");

    file = "/out.xml";
    ui.answers.push_back(TMsgResult::No);
    EXPECT_FALSE(CheckSaveFile(file));
    EXPECT_EQ(file, "/out.xml");

    // No folder part: nothing to check, and the name is not moved to the root.
    file = "out.xml";
    EXPECT_TRUE(CheckSaveFile(file));
    EXPECT_EQ(file, "out.xml");
    // One message for each of the two attempts on the root; the other paths asked nothing.
    EXPECT_EQ(ui.messages.size(), 2u);
}

}  // namespace
