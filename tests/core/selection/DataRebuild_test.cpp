// The rebuild of a data set's database through the engine's backup and restore, and the safety copy
// that takes the file's place again when the rebuild fails.
#include "selection/DataRebuild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../db/DMTestEnv.h"
#include "db/DataInfomation.h"
#include "platform/IniFile.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DataRebuildTest : public DMTestBase {};

TEST_F(DataRebuildTest, RebuiltDatabaseKeepsItsDataAndTheFolderIsFreeAgain) {
    Build(OneDataSet());
    SystemDef().TempDir = (dir_.path() / "tmp").string();
    fs::create_directories(SystemDef().TempDir);
    TIniFile(Data().InfoFile).WriteInteger("DATASTS", "STATUS", 10);
    int waits = 0;
    EXPECT_EQ(RebuildDataSet(Data().Folder, [&] { ++waits; }), TRebuildResult::Done);
    EXPECT_GT(waits, 0);
    EXPECT_EQ(Column(Data().DataFile, "SELECT SHOUGOU FROM ACCDEF1 WHERE REC=1").at(0),
              "株式会社ゾルメク商事");
    EXPECT_EQ(TIniFile(Data().InfoFile).ReadInteger("DATASTS", "STATUS", -1), 1);
    EXPECT_FALSE(fs::exists(Data().Folder + "/vlacc.fd_"));
    EXPECT_FALSE(fs::exists(SystemDef().TempDir + "/vlacc.fb_"));
}

TEST_F(DataRebuildTest, FailedRebuildPutsTheSafetyCopyBack) {
    Build(OneDataSet());
    // The backup cannot be written: the rebuild fails after the safety copy was made.
    SystemDef().TempDir = (dir_.path() / "missing" / "tmp").string();
    const std::string before = Bytes(Data().DataFile);
    EXPECT_EQ(RebuildDataSet(Data().Folder, {}), TRebuildResult::Failed);
    EXPECT_TRUE(Bytes(Data().DataFile) == before);
    EXPECT_FALSE(fs::exists(Data().Folder + "/vlacc.fd_"));
    EXPECT_STREQ(RebuildMessage(TRebuildResult::Failed), "データ再構築の処理に失敗しました。");

    // No data file: nothing to copy.
    fs::remove(Data().DataFile);
    EXPECT_EQ(RebuildDataSet(Data().Folder, {}), TRebuildResult::CopyFailed);
}

// The entry is locked for the operator while its data set is rebuilt; one locked before stays
// locked by its holder.
TEST_F(DataRebuildTest, EntryLockedForTheRebuildUnlessLockedBefore) {
    Build(OneDataSet());
    auto lockOf = [&] {
        return Column(inst.SystemDatabase,
                      "SELECT DATALOCK FROM DATALIST WHERE REC=" + std::to_string(Data().Rec))
            .at(0);
    };
    ASSERT_TRUE(LockEntryForRebuild(Data().Rec));
    EXPECT_EQ(lockOf(), std::to_string(kOperator));
    EXPECT_FALSE(LockEntryForRebuild(Data().Rec));  // already locked: not this call's to undo
    UnlockEntryAfterRebuild(Data().Rec);
    EXPECT_EQ(lockOf(), "0");

    Exec(inst.SystemDatabase, {"UPDATE DATALIST SET DATALOCK=10 WHERE REC=" + std::to_string(Data().Rec)});
    EXPECT_FALSE(LockEntryForRebuild(Data().Rec));
    EXPECT_EQ(lockOf(), "10");
    EXPECT_TRUE(ui().AllTexts().empty());
}

}  // namespace
