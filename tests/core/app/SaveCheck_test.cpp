/*
 * Checks the guard in front of saving: when account control is on and the target is the system
 * root, it warns and offers the documents folder instead. The setting comes from a registry file
 * that the tests write first; the scripted interface supplies the answers, queued before the call,
 * and records the messages. Both checks change the caller's path in place.
 */
#include "app/SaveCheck.h"

#include <gtest/gtest.h>

#include "ScriptedUI.h"
#include "TestEnv.h"
#include "platform/Folders.h"

namespace {

const char* kLuaKey = "[\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System]\r\n";

class SaveCheck : public ::testing::Test {
  protected:
    void SetLua(const std::string& value) {
        // Replaces the whole file, so EnableLUA has one value at a time.
        WriteFileBytes(root.RegistryFile(), std::string(kLuaKey) + "EnableLUA=" + value + "\r\n");
    }
    ScopedPlatformRoot root;
    ScriptedUI ui;
};

TEST_F(SaveCheck, EnableLuaValue) {
    EXPECT_EQ(ReadEnableLua(), 0);  // no registry file
    // Blanks around the number are ignored; text that is not a number counts as 0, as does a
    // missing key or file.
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
    EXPECT_EQ(folder, "/");
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(SaveCheck, SystemRootPassesWithoutAccountControl) {
    // The question is tied to the value 1 exactly: 2 is read as 2 and still lets the root pass.
    for (const char* value : {"0", "2"}) {
        SetLua(value);
        std::string folder = "/";
        EXPECT_TRUE(CheckSaveFolder(folder));
        EXPECT_EQ(folder, "/");
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SaveCheck, CheckSaveFile) {
    SetLua("1");
    std::string file = "/work/out.xml";
    EXPECT_TRUE(CheckSaveFile(file));
    EXPECT_EQ(file, "/work/out.xml");

    file = "/out.xml";
    ui.answers.push_back(TMsgResult::Yes);
    EXPECT_TRUE(CheckSaveFile(file));
    EXPECT_EQ(file, root.Documents() + "/out.xml");

    // Set again because the accepted offer above rewrote the path.
    file = "/out.xml";
    ui.answers.push_back(TMsgResult::No);
    EXPECT_FALSE(CheckSaveFile(file));
    EXPECT_EQ(file, "/out.xml");

    // No folder part: nothing to check, and the name is not moved to the root.
    file = "out.xml";
    EXPECT_TRUE(CheckSaveFile(file));
    EXPECT_EQ(file, "out.xml");
    // Two messages over the four calls: just the two paths in the root were questioned.
    EXPECT_EQ(ui.messages.size(), 2u);
}

}  // namespace
