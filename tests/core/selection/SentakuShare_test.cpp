// The selection window's shared-data buttons on a built installation with several operators: a data
// set in the shared area that another operator holds keeps its hold, its status and its files whatever
// this operator tries (共有取得, the automatic take, 共有保管); engine errors in a button's work are
// reported and leave nothing half-written.
#include "selection/SentakuShare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../db/DMTestEnv.h"
#include "db/DataInfomation.h"
#include "platform/IniFile.h"
#include "selection/DataListCtl.h"
#include "selection/DataSentaku.h"
#include "wizard/SharedDataSteps.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char kInUse[] = "共有データは現在使用されています。";

class SentakuShareTest : public DMTestBase {
  protected:
    static constexpr int kOtherOperator = 10;

    // 1 a local data set, 2 a shared one, 3 a free slot.
    void SetUp() override {
        DMTestBase::SetUp();
        fixture::TInstallationOptions o;
        o.DataSets.push_back({});
        fixture::TDataSetOptions shared;
        shared.SHOUGOU = "共有商事";
        shared.Shared = true;
        o.DataSets.push_back(shared);
        o.FreeSlots = 1;
        Build(o);
        dm->Shared.SysVerMajor = 12;
        ctl.ConnectionMode = 0;
        ctl.Execute(0, 1, {}, false);
        ASSERT_EQ(ctl.DataListCnt(), 3);
    }

    const fixture::TBuiltDataSet& Shared() const { return Data(1); }
    TDataSentakuRec& SharedEntry() { return ctl.List().at(1); }

    // Another workstation's operator took the shared data set, as its program marks it.
    void TakenByOther() {
        const TSystemDef saved = SystemDef();
        SystemDef().OpCode = inst.GroupId * 10000 + kOtherOperator;
        SystemDef().OpName = "経理　花子";
        TDataInfomation info;
        info.SetShareStatus(Shared().Folder, 2);
        SystemDef() = saved;
    }

    // What the holder owns in the shared area: its information file and its data file.
    std::string HoldersState() const { return Bytes(Shared().InfoFile) + "|" + Bytes(Shared().DataFile); }

    int Kyoyulock() {
        return std::stoi(Column(inst.SystemDatabase,
                                "SELECT KYOYULOCK FROM DATALIST WHERE REC=" + std::to_string(Shared().Rec))
                             .at(0));
    }

    static int ShareStatus(const std::string& folder) {
        return TIniFile(DataInfoFilePath(folder)).ReadInteger("DATASTS", "SHARE_STATUS", -1);
    }

    // The last list box: its heading and its operator line.
    void ExpectInUseListAfterProgress() {
        ASSERT_FALSE(ui().lists.empty());
        const auto& l = ui().lists.back();
        EXPECT_EQ(l.at(0), kInUse);
        EXPECT_EQ(l.at(5), "　" + std::to_string(kOtherOperator));
        EXPECT_EQ(l.at(8), "　経理　花子");
        EXPECT_EQ(ui().progressDepthAtList.back(), 0) << "shown over the progress window";
    }

    TDataSentakuListCtl ctl;
};

TEST_F(SentakuShareTest, TakeByHandRefusedByAnotherOperatorsHoldTouchesNothingOfTheirs) {
    TakenByOther();
    const std::string before = HoldersState();
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        EXPECT_EQ(TakeSharedRow(ctl, SharedEntry()), -1);
        EXPECT_EQ(HoldersState(), before);
        ExpectInUseListAfterProgress();
    }
    EXPECT_EQ(Kyoyulock(), 0);
    EXPECT_EQ(ui().progressCaptions, (std::vector<std::string>{"共有データ受信中", "共有データ受信中"}));
    EXPECT_EQ(ui().progressDepth, 0);
}

TEST_F(SentakuShareTest, AutomaticTakeRefusedByAnotherOperatorsHoldSaysWhy) {
    TakenByOther();
    const std::string before = HoldersState();
    SetAutoShareData(true);
    SystemDef().DataPath = Shared().WorkFolder;
    bool opened = false;
    TSharedDataSteps steps(opened);
    EXPECT_EQ(steps.SharedTakeStep(), -912);
    EXPECT_EQ(HoldersState(), before);
    ExpectInUseListAfterProgress();
    EXPECT_EQ(ui().lists.size(), 1u);
}

// A take of this operator's whose hold was broken meanwhile (another operator took the data set): the
// stored copy would overwrite the other operator's work, so neither the button nor the automatic
// store writes anything.
TEST_F(SentakuShareTest, StoreRefusedWhenAnotherOperatorTookTheSharedDataSetMeanwhile) {
    ASSERT_EQ(TakeSharedRow(ctl, SharedEntry()), 1);
    ASSERT_EQ(Kyoyulock(), 1);
    Exec(Shared().WorkFolder + "/vlacc.fdb", {"UPDATE ACCDEF1 SET SHOUGOU='手元の作業' WHERE REC=1"});
    TakenByOther();
    const std::string before = HoldersState();

    EXPECT_EQ(StoreSharedRow(ctl, SharedEntry()), 0);
    EXPECT_EQ(HoldersState(), before);
    ExpectInUseListAfterProgress();
    // Still taken here: the working copy is kept for the operator to sort out.
    EXPECT_EQ(Kyoyulock(), 1);
    EXPECT_EQ(ShareStatus(Shared().WorkFolder), 2);

    SetAutoShareData(true);
    SystemDef().DataPath = Shared().WorkFolder;
    bool opened = false;
    TSharedDataSteps steps(opened);
    EXPECT_EQ(steps.SharedHandBackStep(), -911);
    EXPECT_EQ(HoldersState(), before);
    ExpectInUseListAfterProgress();
}

// The take failed on this operator's side (the shared data file is gone): the hold it began is given
// up, the warning comes after the progress window closed, and a second press is not let through by a
// hold left behind.
TEST_F(SentakuShareTest, OwnFailedTakeIsUndoneAndToldAfterTheProgressWindow) {
    fs::remove(Shared().DataFile);
    EXPECT_EQ(TakeSharedRow(ctl, SharedEntry()), 0);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_NE(ui().messages[0].text.find("共有サーバーが起動していない"), std::string::npos);
    EXPECT_EQ(ui().progressDepthAtMessage[0], 0);
    EXPECT_EQ(ShareStatus(Shared().Folder), 1);
    EXPECT_EQ(Kyoyulock(), 0);
}

// Engine errors in each button's work: a trigger refusing every change of the data list, and a
// closed connection. Reported; the window's entry, the list and the shared area stay as they were.
TEST_F(SentakuShareTest, EngineErrorsInTheButtonsWorkAreReportedAndHalfWriteNothing) {
    ASSERT_EQ(TakeSharedRow(ctl, SharedEntry()), 1);  // taken before the faults, for the store
    const std::string taken = HoldersState();
    Exec(inst.SystemDatabase,
         {"CREATE EXCEPTION E_REFUSED 'refused'",
          "CREATE TRIGGER DATALIST_REFUSE FOR DATALIST BEFORE UPDATE AS BEGIN EXCEPTION E_REFUSED; END"});
    dm->AccDefDisConnect();
    ASSERT_TRUE(dm->fnAccDefConnected({}, true));

    struct Case {
        const char* name;
        std::function<int()> press;
    };
    TDataSentakuRec& freeSlot = ctl.List().at(2);
    const TDataSentakuRec freeBefore = freeSlot;
    const std::vector<Case> cases = {
        {"store", [&] { return StoreSharedRow(ctl, SharedEntry()); }},
        {"take into a free slot",
         [&] {
             return TakeIntoFreeSlot(ctl, freeSlot, {Data(1).Folder, "共有データ", {}});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui().messages.clear();
        EXPECT_EQ(c.press(), 0);
        EXPECT_FALSE(ui().messages.empty());
        EXPECT_EQ(HoldersState(), taken);
        EXPECT_EQ(ui().progressDepth, 0);
    }
    EXPECT_EQ(Kyoyulock(), 1);
    EXPECT_EQ(freeSlot.Rec.PASNAME, freeBefore.Rec.PASNAME);
    EXPECT_FALSE(fs::exists(inst.SysDir + "/0003/vlacc.fdb"));

    // The connection gone: nothing escapes, the entry stays as it was.
    dm->AccDefDisConnect();
    ui().messages.clear();
    EXPECT_EQ(TakeIntoFreeSlot(ctl, freeSlot, {Data(1).Folder, "共有データ", {}}), 0);
    EXPECT_FALSE(ui().messages.empty());
    EXPECT_EQ(freeSlot.Rec.PASNAME, freeBefore.Rec.PASNAME);
    EXPECT_EQ(freeSlot.Rec.NETDRIVE, freeBefore.Rec.NETDRIVE);
    EXPECT_EQ(HoldersState(), taken);
}

}  // namespace
