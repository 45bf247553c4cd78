// The selection window's rules without the window: its keys and shared buttons for the row under the
// cursor, what the details window allows, the choice of a row and the details applied, the last two
// on a built installation.
#include "selection/SentakuRules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

#include "../db/DMTestEnv.h"
#include "app/ProcessingHooks.h"
#include "db/DataInfomation.h"
#include "platform/IniFile.h"
#include "selection/DataListCtl.h"
#include "selection/DataSentaku.h"
#include "selection/SentakuShare.h"

namespace fs = std::filesystem;

namespace {

// Builds a row with only a name and a company name set. The company name matters to DetailsState,
// which allows nothing for a row without one; its "no company name" case clears the field again.
TDataListRec Named(const char* name) {
    TDataListRec e;
    e.REC = 1;
    e.ENTTEXT = name;
    e.SHOUGOU = "見本商事";
    return e;
}

TEST(SentakuKeyState, CaptionsFollowTheProcessingTypeAndTheConnection) {
    const TDataListRec e = Named("見本");
    struct Case {
        int type, mode;
        // In the order ESC, F1 to F8, F12, so F12 is index 9. A bare key name such as "F3:" stands
        // for a key that has nothing to do in that processing type.
        std::array<const char*, 10> captions;
        bool search;
    } cases[] = {
        {0,
         0,
         {"ESC:ｷｬﾝｾﾙ", "F1:ヘルプ", "F2:コピー", "F3:新規作成", "F4:割当解除", "F5:ﾃﾞｰﾀ削除", "F6:保存",
          "F7:復元", "F8:印刷", "F12:選択"},
         true},
        {1,
         1,
         {"ESC:ｷｬﾝｾﾙ", "F1:ヘルプ", "F2:コピー", "F3:新規作成", "F4:領域追加", "F5:ﾃﾞｰﾀ削除", "F6:保存",
          "F7:復元", "F8:印刷", "F12:選択"},
         true},
        {2,
         0,
         {"ESC:ｷｬﾝｾﾙ", "F1:ヘルプ", "F2:コピー", "F3:", "F4:割当解除", "F5:ﾃﾞｰﾀ削除", "F6:保存", "F7:復元",
          "F8:印刷", "F12:選択"},
         true},
        {3, 0, {"ESC:ｷｬﾝｾﾙ", "F1:", "F2:", "F3:", "F4:", "F5:", "F6:", "F7:", "F8:", "F12:選択"}, false},
        {5, 2, {"ESC:ｷｬﾝｾﾙ", "F1:", "F2:", "F3:", "F4:", "F5:", "F6:", "F7:", "F8:", "F12:選択"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.mode);
        TSentakuKeyInput in;
        in.SyoriType = c.type;
        in.ConnectionMode = c.mode;
        in.Entry = &e;
        in.ConditionsInForce = true;
        const TSentakuKeys k = SentakuKeyState(in);
        for (std::size_t i = 0; i < k.Captions.size(); ++i) EXPECT_EQ(k.Captions[i], c.captions[i]) << i;
        EXPECT_TRUE(k.Choose);
        EXPECT_EQ(k.Search, c.search);
        EXPECT_EQ(k.SearchCancel, c.search);
        // Only the flag changes, so this shows that cancelling a search needs conditions in force
        // as well as a type that can search.
        in.ConditionsInForce = false;
        EXPECT_FALSE(SentakuKeyState(in).SearchCancel);
    }
}

// F12 and the two shared buttons for the row under the cursor (local operation unless told).
TEST(SentakuKeyState, RowDecidesF12AndTheSharedButtons) {
    // net = 1 puts the row in the shared area and taken = 1 marks it as taken here; a nonzero
    // gassan makes it a member row, and status 1 marks it damaged.
    auto row = [](const char* name, int net, int taken, int gassan = 0, int status = 0) {
        TDataListRec e = Named(name);
        e.NETDRIVE = net;
        e.KYOYULOCK = taken;
        e.GASSAN = static_cast<std::uint8_t>(gassan);
        e.DATA_STATUS = static_cast<std::uint8_t>(status);
        return e;
    };
    // An untaken shared row shows how the inputs interact. With the automatic share off and its
    // box shown, F12 is refused and the take is offered. With the automatic share on, F12 is
    // allowed and the take button goes. With the box hidden, both are allowed. Store needs a
    // shared row that is taken and is neither a free slot nor a member, and client/server
    // operation offers neither shared button.
    struct Case {
        const char* what;
        TDataListRec entry;
        bool autoShare, boxShown, enabled;
        int mode;
        bool choose, take, store;
    } cases[] = {
        {"local named row", row("見本", 0, 0), false, true, true, 0, true, false, false},
        {"local free slot", row("", 0, 0), false, true, true, 0, true, true, false},
        {"damaged row", row("見本", 0, 0, 0, 1), false, true, true, 0, false, false, false},
        {"grid not accepting input", row("見本", 0, 0), false, true, false, 0, false, false, false},
        {"shared, not taken", row("共有", 1, 0), false, true, true, 0, false, true, false},
        {"shared, not taken, automatic share", row("共有", 1, 0), true, true, true, 0, true, false, false},
        {"shared, not taken, box not shown", row("共有", 1, 0), false, false, true, 0, true, true, false},
        {"shared and taken", row("共有", 1, 1), false, true, true, 0, true, false, true},
        {"shared free slot", row("空き領域", 1, 1), false, true, true, 0, true, false, false},
        {"shared member row", row("共有", 1, 1, 10), false, true, true, 0, true, false, false},
        {"client/server", row("", 0, 0), false, false, true, 1, true, false, false},
        {"client/server, shared row", row("共有", 1, 0), false, false, true, 1, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSentakuKeyInput in;
        in.SyoriType = kSyoriSelectOnly;
        in.ConnectionMode = c.mode;
        in.AutoShare = c.autoShare;
        in.AutoBoxShown = c.boxShown;
        in.Enabled = c.enabled;
        in.Entry = &c.entry;
        const TSentakuKeys k = SentakuKeyState(in);
        EXPECT_EQ(k.Choose, c.choose);
        EXPECT_EQ(k.Captions[9], c.choose ? "F12:選択" : "F12:");
        EXPECT_EQ(k.Take, c.take);
        EXPECT_EQ(k.Store, c.store);
    }
    // A null entry means no row under the cursor and must be accepted: F12 stays available, while
    // the shared buttons need a row to act on.
    TSentakuKeyInput none;
    none.Entry = nullptr;
    const TSentakuKeys k = SentakuKeyState(none);
    EXPECT_TRUE(k.Choose);
    EXPECT_FALSE(k.Take || k.Store);
}

// What the details window allows, by the data set's status and who left it so.
TEST(DetailsState, StatusOperatorAndSharingDecide) {
    // An operator code is the group number times 10000 plus the operator's number, so 10099 is
    // operator 99 of group 1 and 10010 is operator 10 of the same group.
    constexpr int kGroup = 1;
    constexpr int kMe = 10099, kOther = 10010;
    // Recovery needs status 2 or 10, local operation, and either the operator recorded with the
    // status or the right to use everything. For example, status 2 left by kMe gives recovery with
    // its box and takes editing away, while the same status left by kOther leaves the row editable
    // and offers no recovery. Status 10 differs in that OK and the box stay hidden even when
    // recovery is allowed.
    struct Case {
        const char* what;
        int status, statusOp, mode;
        bool allFacilities;
        int net, taken;
        bool company;
        bool editable, rebuild, recovery, ok, recoveryBox;
    } cases[] = {
        {"free", 1, 0, 0, false, 0, 0, true, true, true, false, true, false},
        {"no data file", 0, 0, 0, true, 0, 0, true, false, true, false, false, false},
        {"locked", 3, kOther, 0, false, 0, 0, true, false, true, false, false, false},
        {"in use by me after a crash", 2, kMe, 0, false, 0, 0, true, false, true, true, true, true},
        {"in use by another operator", 2, kOther, 0, false, 0, 0, true, true, true, false, true, false},
        {"in use by another, I may use everything", 2, kOther, 0, true, 0, 0, true, false, true, true, true,
         true},
        {"in use in client/server operation", 2, kOther, 1, true, 0, 0, true, true, true, false, true, false},
        // Damaged: recovery allowed makes it not editable; neither OK nor the box, the rebuild stays.
        {"damaged, marked by me", 10, kMe, 0, false, 0, 0, true, false, true, true, false, false},
        {"damaged, I may use everything", 10, kOther, 0, true, 0, 0, true, false, true, true, false, false},
        {"damaged, marked by another", 10, kOther, 0, false, 0, 0, true, true, true, false, false, false},
        {"shared and taken", 1, 0, 0, false, 1, 1, true, true, true, false, true, false},
        {"shared, not taken", 1, 0, 0, false, 1, 0, true, false, false, false, false, false},
        {"no company name", 1, 0, 0, false, 0, 0, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDataListRec e = Named("見本");
        if (!c.company) e.SHOUGOU.clear();
        e.NETDRIVE = c.net;
        e.KYOYULOCK = c.taken;
        TDetailsInput in;
        in.Entry = &e;
        // The caller passes in its own starting permission: a shared row that is not taken is not
        // editable from the outset, whatever its status says.
        in.Editable = !(c.net == 1 && c.taken != 1);
        in.Status = c.status;
        in.StatusOpCode = c.statusOp;
        in.ConnectionMode = c.mode;
        in.OpCode = kMe;
        in.GroupId = kGroup;
        in.AllFacilitiesUser = c.allFacilities;
        const TDetailsState s = DetailsState(in);
        EXPECT_EQ(s.Editable, c.editable);
        EXPECT_EQ(s.RebuildAllowed, c.rebuild);
        EXPECT_EQ(s.RecoveryAllowed, c.recovery);
        EXPECT_EQ(s.OkShown, c.ok);
        EXPECT_EQ(s.RecoveryBoxShown, c.recoveryBox);
        // Checked across the whole table, apart from each case's own expectations: a data set that
        // can be recovered must not be editable at the same time.
        if (s.RecoveryAllowed) {
            EXPECT_FALSE(s.Editable);
        }
        // The switch is left at its default here, so the right to use everything, which some cases
        // set, does not by itself lift the selection restriction.
        EXPECT_FALSE(s.SelectionUnrestricted);
    }
}

TEST(DetailsState, OtherCallerAndTheSelectionRestriction) {
    TDataListRec e = Named("見本");
    e.NETDRIVE = 1;
    TDetailsInput in;
    in.Entry = &e;
    in.Status = 1;
    in.CallerKind = 1;
    in.ShareStatus = 1;
    // For this caller the share status decides, not whether the row is taken: 1 means nobody holds
    // the shared data set and 2 means it is held. The table above refuses the rebuild for an
    // untaken shared row under the default caller.
    EXPECT_TRUE(DetailsState(in).RebuildAllowed);
    in.ShareStatus = 2;
    EXPECT_FALSE(DetailsState(in).RebuildAllowed);
    // The switch is not a plain on/off flag: 1 lifts the restriction, while 2 keeps it just as 0
    // does.
    for (int sw : {0, 1, 2}) {
        in.AllFacilitiesSwitch = sw;
        EXPECT_EQ(DetailsState(in).SelectionUnrestricted, sw == 1) << sw;
    }
}

TEST(DataKindText, KnownPairsAndTheRest) {
    // Both numbers must match. {1, 0} and {3, 2} have a known first number but still give the "not
    // set" text, so an unknown second number does not fall back to the first one's usual kind.
    const std::pair<std::pair<int, int>, const char*> cases[] = {
        {{1, 1}, "法人"},         {{2, 1}, "個人(一般)"},
        {{2, 2}, "個人(不動産)"}, {{2, 3}, "個人(クリニック)"},
        {{2, 4}, "個人(農業)"},   {{3, 1}, "医療法人"},
        {{3, 2}, "設定なし"},     {{1, 0}, "設定なし"},
        {{0, 0}, "設定なし"},
    };
    for (const auto& [pair, text] : cases) EXPECT_EQ(DataKindText(pair.first, pair.second), text);
}

// Each test gets its own built installation and a list read from it. ctl.List() and Data() use the
// same zero-based order, so index 1 is the consolidated set in both. Tests take references into
// the list because the functions under test leave their marks in the entries themselves.
class SentakuRulesTest : public DMTestBase {
  protected:
    // 1 a local data set, 2 a consolidated one with two members, 3 a shared one (not taken).
    void SetUp() override {
        DMTestBase::SetUp();
        fixture::TInstallationOptions o;
        fixture::TDataSetOptions plain;
        plain.ENTTEXT = "一番";
        o.DataSets.push_back(plain);
        fixture::TDataSetOptions group;
        group.ENTTEXT = "合算";
        group.Gassan = 1;
        for (const char* name : {"甲", "乙"}) {
            fixture::TDataSetOptions m;
            m.ENTTEXT = name;
            group.Members.push_back(m);
        }
        o.DataSets.push_back(group);
        fixture::TDataSetOptions shared;
        shared.SHOUGOU = "共有商事";
        shared.Shared = true;
        o.DataSets.push_back(shared);
        Build(o);
        dm->Shared.SysVerMajor = 12;
        ctl.ConnectionMode = 0;
        // The list is read from what Build laid down, so this has to follow it. It gives three
        // entries, not five, because the two members are held in the Childs of the second entry.
        ctl.Execute(0, 1, {}, false);
        ASSERT_EQ(ctl.DataListCnt(), 3);
    }

    // Reads the stored row directly, past the entries held by ctl, so that a test can tell a
    // change made in memory from one that was saved. at(0) throws if no row has that REC.
    std::string ListColumn(const char* column, int rec) {
        return Column(inst.SystemDatabase,
                      std::string("SELECT ") + column + " FROM DATALIST WHERE REC=" + std::to_string(rec))
            .at(0);
    }

    TDataSentakuListCtl ctl;
};

TEST_F(SentakuRulesTest, ChoosingAnEntry) {
    TDataListRec& plain = ctl.List().at(0).Rec;
    // The last argument is the bar on data updates, 0 here. A local data set yields the same
    // folder in both paths, and no box is shown.
    TChoice c = ChooseEntry(ctl.Info(), plain, kSyoriSelectOnly, false, 0);
    EXPECT_EQ(c.Result, TChoiceResult::Chosen);
    EXPECT_EQ(c.Path, Data(0).Folder);
    EXPECT_EQ(c.Path2, Data(0).Folder);
    EXPECT_TRUE(ui().AllTexts().empty());

    // Barred from the data update it needs: only the full selection refuses it.
    EXPECT_EQ(ChooseEntry(ctl.Info(), plain, 0, false, 1).Result, TChoiceResult::UpdateBarred);
    EXPECT_EQ(ChooseEntry(ctl.Info(), plain, kSyoriSelectOnly, false, 1).Result, TChoiceResult::Chosen);

    // Kept in the shared area and not taken: refused before any check unless the take is automatic.
    TDataListRec& shared = ctl.List().at(2).Rec;
    EXPECT_EQ(ChooseEntry(ctl.Info(), shared, kSyoriSelectOnly, false, 0).Result,
              TChoiceResult::SharedNotTaken);
    // This refusal is silent, unlike the folder check's refusals below; the result value is the
    // only sign the caller gets.
    EXPECT_TRUE(ui().AllTexts().empty());

    // Locked by another operator: refused with the folder check's list box.
    TIniFile(Data(0).InfoFile).WriteInteger("DATASTS", "STATUS", 3);
    // Status 3 was written to the information file after the list was read, so the refusal shows
    // that the choice looks at the file itself and not just at the loaded entry.
    c = ChooseEntry(ctl.Info(), plain, kSyoriSelectOnly, false, 0);
    EXPECT_EQ(c.Result, TChoiceResult::Refused);
    EXPECT_TRUE(c.Path.empty());
    ASSERT_EQ(ui().lists.size(), 1u);
    EXPECT_EQ(ui().lists[0].at(0), "このデータはデータロック中のため処理が行えません。");

    // The data file gone: refused with the check's warning, not marked damaged.
    fs::remove(Data(0).DataFile);
    // The lock from the previous step is still in the information file, yet the warning is about
    // the missing data, so the check for the data file comes before the one for the lock.
    EXPECT_EQ(ChooseEntry(ctl.Info(), plain, kSyoriSelectOnly, false, 0).Result, TChoiceResult::Refused);
    EXPECT_EQ(ui().messages.back().text, "このフォルダには財務データがありません。\r");
    EXPECT_EQ(plain.DATA_STATUS, 0);
}

TEST_F(SentakuRulesTest, ChoosingAnEntryTheVerificationFindsDamaged) {
    // Takes the place of the real verification and reports damage both ways: through the flag in
    // SystemDef and through a result of 0.
    HostHooks().DataVerify = [](const std::string&, const std::string&, int, int& r) {
        SystemDef().DataCorruptFound = true;
        r = 0;
    };
    fs::remove(Data(0).InfoFile);
    // The data file has to exist, or the choice would end at the missing-data refusal before
    // reaching the verification. These 4096 bytes are no database, so nothing can be read from it.
    std::ofstream(Data(0).DataFile, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    TDataListRec& plain = ctl.List().at(0).Rec;
    const TChoice c = ChooseEntry(ctl.Info(), plain, kSyoriSelectOnly, false, 0);
    EXPECT_EQ(c.Result, TChoiceResult::Damaged);
    EXPECT_TRUE(c.Path.empty());
    // The mark lasts in the list entry, and SentakuKeyState then refuses F12 for the row.
    EXPECT_EQ(plain.DATA_STATUS, 1);
}

// The details' OK: the data set's own basic settings, the entry, its information file and the list.
TEST_F(SentakuRulesTest, DetailsAppliedEverywhere) {
    TDataSentakuRec& entry = ctl.List().at(0);
    const TDetailsAnswer answer{"新しい名前", 1, 1, false};
    // -1 addresses the entry itself; zero or more is an index into its Childs. This step changes
    // the data file, the information file and the entry in memory, but not the DATALIST table.
    ASSERT_EQ(WriteDetails(ctl, entry, -1, answer), TDetailsWrite::Written);
    EXPECT_EQ(entry.Rec.ENTTEXT, "新しい名前");
    EXPECT_EQ(entry.Rec.DispName, "新しい名前");
    EXPECT_EQ(entry.Rec.UPDATE_LOCK, 1);
    EXPECT_EQ(entry.Rec.READ_ONLY, 1);
    EXPECT_EQ(Column(Data(0).DataFile, "SELECT ENTTEXT FROM ACCDEF1").at(0), "新しい名前");
    TIniFile ini(Data(0).InfoFile);
    EXPECT_EQ(ini.ReadString("DATAINFO", "DATALISTNAME"), "新しい名前");
    EXPECT_EQ(ini.ReadString("DATASTS", "UPDATE_LOCK"), "1");
    EXPECT_EQ(ini.ReadString("DATASTS", "READ_ONLY"), "1");
    // Nothing in the list yet: that is the save's step.
    EXPECT_EQ(ListColumn("ENTTEXT", Data(0).Rec), "一番");
    // Saves what the entry holds now, so it must come after WriteDetails has put the new values
    // there.
    ASSERT_TRUE(SaveDetails(ctl, entry.Rec, false));
    EXPECT_EQ(ListColumn("ENTTEXT", Data(0).Rec), "新しい名前");
    EXPECT_EQ(ListColumn("UPDATE_LOCK", Data(0).Rec), "1");
    EXPECT_TRUE(ui().AllTexts().empty()) << ui().AllTexts().front();
}

TEST_F(SentakuRulesTest, DetailsOfAMemberNumberTheMembersAgain) {
    TDataSentakuRec& group = ctl.List().at(1);
    ASSERT_EQ(group.Childs.size(), 2u);
    // Index 1 is the second member. Display names carry a two-digit position starting at 01, so
    // the new name shows as "02 改名", while the group's own name is left alone.
    ASSERT_EQ(WriteDetails(ctl, group, 1, {"改名", 0, 0, false}), TDetailsWrite::Written);
    EXPECT_EQ(group.Childs[0].DispName, "01 甲");
    EXPECT_EQ(group.Childs[1].DispName, "02 改名");
    EXPECT_EQ(group.Rec.ENTTEXT, "合算");
    EXPECT_EQ(TIniFile(Data(1).Members.at(1).InfoFile).ReadString("DATAINFO", "DATALISTNAME"), "改名");
}

// Steps that do not apply leave the data set alone; the recovery and the save still run.
TEST_F(SentakuRulesTest, DetailsNotWrittenWhereTheyCannotBe) {
    TDataSentakuRec& entry = ctl.List().at(0);
    const TDetailsAnswer answer{"別名", 0, 0, true};

    // Left in use by this operator: not usable, so the name stays; the recovery frees it.
    TIniFile(Data(0).InfoFile).WriteInteger("DATASTS", "STATUS", 2);
    // A leftover lock value, so that the recovery has something to reset both in the entry and in
    // the list.
    entry.Rec.DATALOCK = 5;
    EXPECT_EQ(WriteDetails(ctl, entry, -1, answer), TDetailsWrite::NotUsable);
    EXPECT_EQ(Column(Data(0).DataFile, "SELECT ENTTEXT FROM ACCDEF1").at(0), "一番");
    // Runs although the write was refused: the recovery flag turns status 2 back into 1 and clears
    // DATALOCK, while the name in the answer is not applied.
    ASSERT_TRUE(SaveDetails(ctl, entry.Rec, answer.Recovery));
    EXPECT_EQ(TIniFile(Data(0).InfoFile).ReadInteger("DATASTS", "STATUS", -1), 1);
    EXPECT_EQ(entry.Rec.DATALOCK, 0);
    EXPECT_EQ(ListColumn("DATALOCK", Data(0).Rec), "0");
    EXPECT_EQ(entry.Rec.ENTTEXT, "一番");

    // No data file.
    fs::remove(Data(0).DataFile);
    // The recovery has set the status back to 1, so the missing file is the only reason left, and
    // it is reported apart from NotUsable.
    EXPECT_EQ(WriteDetails(ctl, entry, -1, answer), TDetailsWrite::NoData);
    EXPECT_EQ(entry.Rec.ENTTEXT, "一番");

    // No registered folder: nothing saved.
    Exec(inst.SystemDatabase,
         {"UPDATE DATALIST SET SHOUGOU='そのまま' WHERE REC=" + std::to_string(Data(0).Rec)});
    // A folder name of blanks counts as none. The company name just put into the table differs
    // from the entry's, so a save that went through would show by overwriting it.
    entry.Rec.PASNAME = "  ";
    EXPECT_FALSE(SaveDetails(ctl, entry.Rec, false));
    EXPECT_EQ(ListColumn("SHOUGOU", Data(0).Rec), "そのまま");
}

// 共有保管's checks: the working folder, then the members in order, the walk ending at the first damage;
// the automatic store's walk verifies every member.
TEST_F(SentakuRulesTest, StoreChecksTheWorkingFolderThenTheMembers) {
    // Shared pointers, because the hook is stored globally: it keeps both objects alive even if it
    // outlasts this test's local variables.
    auto verified = std::make_shared<std::vector<std::string>>();
    auto failing = std::make_shared<std::string>();
    HostHooks().DataVerify = [verified, failing](const std::string&, const std::string& path, int, int& r) {
        verified->push_back(path);
        // A result of 0 means damaged and 1 means sound; here it alone signals the damage, without
        // the flag in SystemDef.
        r = path == *failing ? 0 : 1;
    };
    TDataSentakuRec& group = ctl.List().at(1);
    ASSERT_EQ(group.Childs.size(), 2u);
    const std::string first = group.Childs[0].LocalPath, second = group.Childs[1].LocalPath;
    EXPECT_EQ(CheckBeforeStore(group), TStoreCheck::Sound);
    EXPECT_EQ(*verified, (std::vector<std::string>{group.Rec.LocalPath, first, second}));

    *failing = first;
    verified->clear();
    EXPECT_EQ(CheckBeforeStore(group), TStoreCheck::MembersDamaged);
    EXPECT_EQ(*verified, (std::vector<std::string>{group.Rec.LocalPath, first}));
    EXPECT_EQ(group.Childs[0].DATA_STATUS, 1);
    // The walk stopped at the first member, so the second was neither verified nor marked.
    EXPECT_EQ(group.Childs[1].DATA_STATUS, 0);

    // Every member verified by the automatic store's walk, the marked one counting as it is.
    verified->clear();
    // The first member still carries its mark and is counted without a new verification. The
    // second is verified and found sound, so the true result comes from the mark alone.
    EXPECT_TRUE(MembersDamaged(group, true));
    EXPECT_EQ(*verified, (std::vector<std::string>{second}));

    *failing = group.Rec.LocalPath;
    verified->clear();
    // The working folder is judged first: its damage ends the check with no member verified, even
    // though the first member is still marked as damaged.
    EXPECT_EQ(CheckBeforeStore(group), TStoreCheck::FolderDamaged);
    EXPECT_EQ(group.Rec.DATA_STATUS, 1);
    EXPECT_EQ(*verified, (std::vector<std::string>{group.Rec.LocalPath}));
}

// The refresh's last step keeps the shared server list in step; its failures are no concern of the
// refresh and are not shown.
TEST_F(SentakuRulesTest, RefreshIgnoresErrorsOfTheSharedServerList) {
    TDataSentakuRec& shared = ctl.List().at(2);
    // The take must come before the trigger is created, so that it is not disturbed by the
    // refusals meant for the refresh.
    ASSERT_EQ(TakeSharedRow(ctl, shared), 1);
    Exec(inst.SystemDatabase,
         {"CREATE EXCEPTION E_REFUSED 'refused'",
          "CREATE TRIGGER SERVERLIST_REFUSE FOR SERVERDATALIST BEFORE INSERT OR UPDATE AS BEGIN "
          "EXCEPTION E_REFUSED; END"});
    // Closed and opened again once the trigger exists, so that the refresh runs on a connection
    // that began with the trigger in place.
    dm->AccDefDisConnect();
    ASSERT_TRUE(dm->fnAccDefConnected({}, true));
    // Gives the working copy a company name the list does not have yet, so that the refresh has a
    // change to carry over.
    Exec(Data(2).WorkFolder + "/vlacc.fdb", {"UPDATE ACCDEF1 SET SHOUGOU='手元の名前' WHERE REC=1"});
    ui().messages.clear();
    ui().messages2.clear();
    ASSERT_EQ(shared.Rec.KYOYULOCK, 1);
    EXPECT_TRUE(RefreshSentakuEntry(ctl, shared));
    EXPECT_TRUE(ui().AllTexts().empty()) << ui().AllTexts().front();
    // The refused last step does not undo the earlier ones: the new name has reached DATALIST.
    EXPECT_EQ(ListColumn("SHOUGOU", Data(2).Rec), "手元の名前");
}

}  // namespace
