// The shared-data steps around a run on a built installation: a shared data set taken before and
// handed back after, the automatic switch, damaged data, other kinds of run, and the cloud share.
#include "wizard/SharedDataSteps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../db/DMTestEnv.h"
#include "db/DataInfomation.h"
#include "platform/IniFile.h"
#include "selection/DataSentaku.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file unchanged; the tests compare complete database files with it.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Data() counts from 0 and REC from 1: Data(0) is the local data set with REC 1, Data(1) the
// shared one with REC 2. The shared one has two folders, Folder with the common copy and
// WorkFolder with the copy a run works on.
class SharedDataStepsTest : public DMTestBase {
  protected:
    // 1 a local data set, 2 a shared one.
    void BuildShared(int cloudLine = 0) {
        fixture::TInstallationOptions o;
        fixture::TDataSetOptions local;
        local.SHOUGOU = "ローカル商事";
        local.CLOUD_LINE = cloudLine;
        o.DataSets.push_back(local);
        fixture::TDataSetOptions shared;
        shared.SHOUGOU = "共有商事";
        shared.Shared = true;
        o.DataSets.push_back(shared);
        Build(o);
        dm->Shared.SysVerMajor = 12;
    }

    // at(0) throws when the list has no such entry, so a missing row fails the test instead of
    // passing as unlocked.
    int Kyoyulock(int rec) {
        return std::stoi(
            Column(inst.SystemDatabase, "SELECT KYOYULOCK FROM DATALIST WHERE REC=" + std::to_string(rec))
                .at(0));
    }

    // The default -1 keeps a missing file or key apart from the states the tests expect, 1 and 2.
    static int ShareStatus(const std::string& folder) {
        return TIniFile(DataInfoFilePath(folder)).ReadInteger("DATASTS", "SHARE_STATUS", -1);
    }

    bool opened = false;
};

TEST_F(SharedDataStepsTest, SharedDataSetIsTakenBeforeAndHandedBackAfterARun) {
    BuildShared();
    SetAutoShareData(true);
    // The data set is chosen by its work folder, although no database stands there until the take
    // has copied it.
    SystemDef().DataPath = Data(1).WorkFolder;
    TSharedDataSteps steps(opened);
    ASSERT_EQ(steps.SharedTakeStep(), 1);
    EXPECT_TRUE(ui().AllTexts().empty());
    EXPECT_TRUE(fs::exists(Data(1).WorkFolder + "/vlacc.fdb"));
    // A take sets the lock to 1 and the share status to 2; the hand-back below returns them to 0
    // and 1.
    EXPECT_EQ(Kyoyulock(2), 1);
    EXPECT_EQ(ShareStatus(Data(1).Folder), 2);
    EXPECT_EQ(AccInf().SHOUGOU, "共有商事");
    EXPECT_FALSE(dm->DatConnected());
    EXPECT_EQ(ui().progressCaptions, std::vector<std::string>{"共有データ受信中"});
    // Depth 0 means that the progress window shown during the copy was hidden again.
    EXPECT_EQ(ui().progressDepth, 0);

    // Already taken: the next take copies nothing.
    fs::remove(Data(1).Folder + "/vlacc.fdb");
    EXPECT_EQ(steps.SharedTakeStep(), 1);

    // The run's work goes back with the hand-back.
    Exec(Data(1).WorkFolder + "/vlacc.fdb", {"UPDATE ACCDEF1 SET SHOUGOU='作業後商事' WHERE REC=1"});
    ASSERT_EQ(steps.SharedHandBackStep(), 1);
    // Compared inside EXPECT_TRUE so that a failure does not print two whole databases. The common
    // copy was removed above, so the hand-back must have written it anew.
    EXPECT_TRUE(Bytes(Data(1).Folder + "/vlacc.fdb") == Bytes(Data(1).WorkFolder + "/vlacc.fdb"));
    EXPECT_EQ(Kyoyulock(2), 0);
    EXPECT_EQ(ShareStatus(Data(1).Folder), 1);
    EXPECT_EQ(ShareStatus(Data(1).WorkFolder), 1);
    // One receiving caption for two takes confirms that the second one copied nothing.
    EXPECT_EQ(ui().progressCaptions, (std::vector<std::string>{"共有データ受信中", "共有データ送信中"}));
}

TEST_F(SharedDataStepsTest, WithoutTheAutomaticShareTheSharedDataSetIsRefused) {
    BuildShared();
    SetAutoShareData(false);
    SystemDef().DataPath = Data(1).WorkFolder;
    TSharedDataSteps steps(opened);
    // The refusal has its own code, and the message appears through ShowMessage2 as its first
    // line.
    EXPECT_EQ(steps.SharedTakeStep(), -912);
    ASSERT_EQ(ui().messages2.size(), 1u);
    EXPECT_EQ(ui().messages2[0].Lines.at(0).Text,
              "このデータは共有取得が行われていません。データ選択画面を開きます。");
    EXPECT_FALSE(fs::exists(Data(1).WorkFolder + "/vlacc.fdb"));
    // Nothing taken, nothing to hand back.
    EXPECT_EQ(steps.SharedHandBackStep(), 1);
}

TEST_F(SharedDataStepsTest, DamagedDataIsNotHandedBack) {
    BuildShared();
    SetAutoShareData(true);
    SystemDef().DataPath = Data(1).WorkFolder;
    TSharedDataSteps steps(opened);
    ASSERT_EQ(steps.SharedTakeStep(), 1);
    const std::string before = Bytes(Data(1).Folder + "/vlacc.fdb");
    // The work copy must differ from the common one, or an unwanted hand-back would leave no trace
    // in the comparison below.
    Exec(Data(1).WorkFolder + "/vlacc.fdb", {"UPDATE ACCDEF1 SET SHOUGOU='作業後商事' WHERE REC=1"});
    // Set by hand in place of a run that finds damage. The hand-back then returns -911 without a
    // message, and the lock stays at 1 because the data set is still taken.
    SystemDef().DataCorruptFound = true;
    EXPECT_EQ(steps.SharedHandBackStep(), -911);
    EXPECT_TRUE(ui().AllTexts().empty());
    EXPECT_TRUE(Bytes(Data(1).Folder + "/vlacc.fdb") == before);
    EXPECT_EQ(Kyoyulock(2), 1);

    // The same for a data set that is not shared at all.
    SystemDef().DataPath = Data(0).Folder;
    EXPECT_EQ(steps.SharedHandBackStep(), -911);
    EXPECT_TRUE(ui().AllTexts().empty());
}

TEST_F(SharedDataStepsTest, OtherRunsAndUnsharedDataSetsHaveNothingToDo) {
    BuildShared();
    // With the automatic share off, a shared data set would be refused with -912, so the result 1
    // shows that Data(0) is not treated as one.
    SetAutoShareData(false);
    TSharedDataSteps steps(opened);
    SystemDef().DataPath = Data(0).Folder;
    EXPECT_EQ(steps.SharedTakeStep(), 1);
    EXPECT_EQ(steps.SharedHandBackStep(), 1);

    // Everything else is now set for a take: automatic share on and the shared data set chosen.
    // Only this setting keeps the database from being copied.
    SystemDef().SettingsSource = 1;
    SetAutoShareData(true);
    SystemDef().DataPath = Data(1).WorkFolder;
    EXPECT_EQ(steps.SharedTakeStep(), 1);
    EXPECT_EQ(steps.SharedHandBackStep(), 1);
    EXPECT_FALSE(fs::exists(Data(1).WorkFolder + "/vlacc.fdb"));
    EXPECT_TRUE(ui().AllTexts().empty());
}

TEST_F(SharedDataStepsTest, CloudSharedDataSetComesDownAndGoesBack) {
    BuildShared(1);
    const std::string area = inst.Root + "/cloud";
    ScopedEnv cloudEnv("RENDO_CLOUD_SHARE_DIR", area);
    SystemDef().DataPath = Data(0).Folder;
    // BuildShared put the value into the built data set; the record in memory is set separately,
    // as no data set is opened here.
    AccInf().CLOUD_LINE = 1;
    TSharedDataSteps steps(opened);

    // Nothing in the area yet: the local copy stays; the hand-back puts it there.
    ASSERT_EQ(steps.SharedTakeStep(), 1);
    ASSERT_EQ(steps.SharedHandBackStep(), 1);
    // Inside the area each data set has a subfolder named after the last part of its own folder.
    const std::string cloudFile = area + "/" + fs::path(Data(0).Folder).filename().string() + "/vlacc.fdb";
    EXPECT_TRUE(Bytes(cloudFile) == Bytes(Data(0).DataFile));

    // A newer copy in the area comes down with the next take.
    Exec(cloudFile, {"UPDATE ACCDEF1 SET SHOUGOU='クラウド商事' WHERE REC=1"});
    ASSERT_EQ(steps.SharedTakeStep(), 1);
    EXPECT_TRUE(Bytes(cloudFile) == Bytes(Data(0).DataFile));

    // The partner edition never uses the cloud share.
    SystemDef().OemEdition = 1;
    EXPECT_EQ(steps.CloudShareStep(0), 1);
    EXPECT_EQ(steps.CloudShareStep(1), 1);
}

TEST_F(SharedDataStepsTest, ClientServerCloudStepMarksTheEntryForTheOperator) {
    BuildShared(1);
    ScopedEnv cloudEnv("RENDO_CLOUD_SHARE_DIR", inst.Root + "/cloud");
    SystemDef().DataPath = Data(0).Folder;
    SystemDef().ConnectionMode = 1;
    AccInf().CLOUD_LINE = 1;
    TSharedDataSteps steps(opened);
    // In this mode receiving and sending report success, and the entry's mark is left to
    // CloudShareStep: 0 writes the operator's number into DATALOCK, 1 sets it back to 0.
    EXPECT_EQ(steps.ReceiveSharedData(true), 1);
    EXPECT_EQ(steps.SendSharedData(), 1);
    ASSERT_EQ(steps.CloudShareStep(0), 1);
    EXPECT_EQ(Column(inst.SystemDatabase, "SELECT DATALOCK FROM DATALIST WHERE REC=1").at(0),
              std::to_string(kOperator));
    ASSERT_EQ(steps.CloudShareStep(1), 1);
    EXPECT_EQ(Column(inst.SystemDatabase, "SELECT DATALOCK FROM DATALIST WHERE REC=1").at(0), "0");
}

}  // namespace
