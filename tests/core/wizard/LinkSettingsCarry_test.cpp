/*
 * Runs TakeLinkSettings and StoreLinkSettings against a freshly built installation and compares
 * the places where the settings text can stand: column XSTR7 of SISETUMST, the stored memo, and
 * ZnRendo.ini in WinTempDir. The fixture builds one data set for each test, attaches to its file
 * and points the system-wide folders into the test's own directory. A test seeds one place, calls
 * a step on the fixture's transaction and reads the places back. The helpers start and commit that
 * same transaction themselves, so a step has to hand it back finished.
 */
#include "wizard/LinkSettingsCarry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "Databases.h"
#include "Installation.h"
#include "ScriptedUI.h"
#include "TestEnv.h"
#include "app/SystemDef.h"
#include "db/SettingsStore.h"
#include "db/fb/FbConnection.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"
#include "util/Cp932.h"

namespace fs = std::filesystem;

namespace {

// Compared byte for byte, CRLF line ends included. The memo is expected to hold this text as it
// stands, the file its CP932 form.
const std::string kSettings = "[HJ_株主資本等変動計算書]\r\n資本金=1100\r\n剰余金の配当=2\r\n";

// Binary mode keeps the CRLF pairs as they are on disk. A file that cannot be opened reads as an
// empty string.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The link settings travel from the data set to the temporary file and back; nothing may be lost on
// the way, and nothing of another data set may come along.
class LinkSettingsCarryTest : public testing::Test {
  protected:
    void SetUp() override {
        fixture::TInstallationOptions o;
        o.DataSets.push_back({});
        inst_ = fixture::BuildInstallation(dir_.str() + "/inst", o);
        conn_ = AttachDatabase(inst_.DataSets[0].DataFile);
        tx_ = std::make_unique<TFbTransaction>(*conn_);
        SystemDef().LogDir = dir_.str() + "/log";
        SystemDef().WinTempDir = dir_.str() + "/temp";
        fs::create_directories(SystemDef().LogDir);
        fs::create_directories(SystemDef().WinTempDir);
    }
    // The transaction was made on the connection, so it has to go first.
    void TearDown() override {
        tx_.reset();
        conn_.reset();
    }

    // The text is bound to the parameter :X, so its quotes and line ends need no escaping; without
    // a text nothing is bound.
    void Sql(const std::string& sql, const std::optional<std::string>& text = std::nullopt) {
        tx_->Start();
        TFbStatement st(*tx_, sql);
        if (text) st.SetString("X", *text);
        st.Execute();
        tx_->Commit();
    }
    // "(no row)" tells a missing facility row from a row whose column was emptied. The inner block
    // ends the statement before the commit.
    std::string Xstr7() {
        tx_->Start();
        std::string value = "(no row)";
        {
            TFbStatement st(*tx_, "SELECT XSTR7 FROM SISETUMST WHERE SCODE=' '");
            st.Execute();
            if (st.Fetch()) value = st.AsString("XSTR7");
        }
        tx_->Commit();
        return value;
    }
    // With nothing stored the preset "(none)" comes back, which the test without settings relies
    // on.
    std::string StoredMemo() {
        std::string type = regtype::kText, memo = "(none)";
        tx_->Start();
        AccRegBlobGet(*tx_, kLinkSettingsGroup, kLinkSettingsKey, type, memo);
        tx_->Commit();
        return memo;
    }
    fs::path File() const { return fs::path(SystemDef().WinTempDir) / "ZnRendo.ini"; }

    // Declared first and so destroyed last, after everything that works on files below it.
    ScopedTempDir dir_;
    ScriptedUI ui_;
    fixture::TInstallation inst_;
    std::unique_ptr<TFbConnection> conn_;
    std::unique_ptr<TFbTransaction> tx_;
};

}  // namespace

TEST_F(LinkSettingsCarryTest, SettingsOfTheFacilityMasterMoveToTheStoreAndTheFile) {
    Sql("INSERT INTO SISETUMST (SCODE,SNAME,XSTR7) VALUES (' ','全社',:X)", kSettings);
    ASSERT_TRUE(TakeLinkSettings(*tx_));
    EXPECT_EQ(Xstr7(), "");
    EXPECT_EQ(StoredMemo(), kSettings);
    EXPECT_EQ(ReadBytes(File()), cp932::Encode(kSettings));
    EXPECT_FALSE(tx_->Active());

    // The export changes the file; after it the store holds the new text.
    const std::string changed = "[HJ_株主資本等変動計算書]\r\n資本金=1110\r\n";
    // Truncating matters: the new text is shorter, and a remainder of the old one would otherwise
    // be stored with it.
    std::ofstream(File(), std::ios::binary | std::ios::trunc) << cp932::Encode(changed);
    ASSERT_TRUE(StoreLinkSettings(*tx_));
    EXPECT_EQ(StoredMemo(), changed);
    EXPECT_FALSE(tx_->Active());
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(LinkSettingsCarryTest, OtherTextsOfTheFacilityMasterStayWhereTheyAre) {
    Sql("INSERT INTO SISETUMST (SCODE,SNAME,XSTR7) VALUES (' ','全社',:X)", std::string("他の設定"));
    tx_->Start();
    // The settings stand in the memo this time, so the file must be written from there while the
    // column keeps its text.
    AccRegBlobPut(*tx_, kLinkSettingsGroup, kLinkSettingsKey, regtype::kMemo, kSettings);
    tx_->Commit();
    ASSERT_TRUE(TakeLinkSettings(*tx_));
    EXPECT_EQ(Xstr7(), "他の設定");
    EXPECT_EQ(ReadBytes(File()), cp932::Encode(kSettings));
}

TEST_F(LinkSettingsCarryTest, ADataSetWithoutSettingsLeavesNoFileOfAnotherOne) {
    std::ofstream(File(), std::ios::binary) << "[HJ_株主資本等変動計算書]\r\nother=1\r\n";
    ASSERT_TRUE(TakeLinkSettings(*tx_));  // no facility row, no stored memo
    EXPECT_FALSE(fs::exists(File()));
    // With the file gone, storing still succeeds and must not create a memo.
    ASSERT_TRUE(StoreLinkSettings(*tx_));
    EXPECT_EQ(StoredMemo(), "(none)");
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(LinkSettingsCarryTest, ALinkUnderTheFileNameIsReplacedNotFollowed) {
    tx_->Start();
    AccRegBlobPut(*tx_, kLinkSettingsGroup, kLinkSettingsKey, regtype::kMemo, kSettings);
    tx_->Commit();
    const fs::path elsewhere = dir_.str() + "/elsewhere.txt";
    std::ofstream(elsewhere) << "untouched";
    fs::create_symlink(elsewhere, File());
    // Read back, the link is no file of ours.
    ASSERT_TRUE(StoreLinkSettings(*tx_));
    EXPECT_EQ(StoredMemo(), kSettings);

    ASSERT_TRUE(TakeLinkSettings(*tx_));
    EXPECT_FALSE(fs::is_symlink(File()));
    EXPECT_EQ(ReadBytes(File()), cp932::Encode(kSettings));
    EXPECT_EQ(ReadBytes(elsewhere), "untouched");
}

TEST_F(LinkSettingsCarryTest, AnUnwritableTemporaryFolderIsExplained) {
    tx_->Start();
    AccRegBlobPut(*tx_, kLinkSettingsGroup, kLinkSettingsKey, regtype::kMemo, kSettings);
    tx_->Commit();
    // The folder does not exist, so creating the file fails even for root, whom permission bits
    // would not stop.
    SystemDef().WinTempDir = dir_.str() + "/missing";
    EXPECT_FALSE(TakeLinkSettings(*tx_));
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].kind, TMsgKind::Error);
    // rfind with position 0 finds the text only at the very start, so this checks the first line
    // and leaves the rest open.
    EXPECT_EQ(ui_.messages[0].text.rfind(File().string() + " に書き込めません\r", 0), 0u)
        << ui_.messages[0].text;
}
