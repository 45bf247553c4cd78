// Single entries of the data list and the shared-data transfer, on a built installation: reading by
// number and by folder, writing, deleting and renumbering, working folders of shared data sets, and
// taking and storing a shared data set with its files, information files and KYOYULOCK.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../db/DMTestEnv.h"
#include "db/DataInfomation.h"
#include "db/fb/FbError.h"
#include "platform/IniFile.h"
#include "selection/DataListCtl.h"

namespace fs = std::filesystem;

namespace {

// The company name is derived from the entry name, so Set("Alpha", "A01") gives Alpha商事 and the
// two can be told apart in a result.
fixture::TDataSetOptions Set(const std::string& name, const std::string& code) {
    fixture::TDataSetOptions o;
    o.ENTTEXT = name;
    o.SHOUGOU = name + "商事";
    o.SCODE1 = code;
    return o;
}

// Reads a whole file without translating line ends. A file that cannot be opened yields an empty
// string, not an error.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds a fresh installation with plain, consolidated and shared entries for each test. Data(i)
// counts from 0 while REC counts from 1, so Data(3) is slot 4, SharedGroup.
class DataListEntriesTest : public DMTestBase {
  protected:
    // 1 Alpha, 2 Group (two members), 3 Shared (shared), 4 SharedGroup (shared, two members), 5 free.
    void BuildGroup() {
        fixture::TInstallationOptions o;
        o.DataSets.push_back(Set("Alpha", "A01"));
        auto group = Set("Group", "G01");
        group.Members = {Set("Group-1", "G11"), Set("Group-2", "G12")};
        o.DataSets.push_back(group);
        auto shared = Set("Shared", "S01");
        shared.Shared = true;
        o.DataSets.push_back(shared);
        auto sharedGroup = Set("SharedGroup", "T01");
        sharedGroup.Shared = true;
        sharedGroup.Members = {Set("SharedGroup-1", "T11"), Set("SharedGroup-2", "T12")};
        o.DataSets.push_back(sharedGroup);
        o.FreeSlots = 1;
        Build(o);
        // Set after Build, on the data module that now exists. Version 12 is needed for the
        // READ_ONLY round trip below.
        dm->Shared.SysVerMajor = 12;
    }

    // Runs a query for a single number. at(0) throws when no row comes back, so a missing row
    // fails the test instead of passing for 0.
    int Int(const std::string& sql) { return std::stoi(Column(inst.SystemDatabase, sql).at(0)); }

    // The default of -99 is none of the values the tests expect, so a missing key cannot be
    // mistaken for a real status.
    static int IniInt(const std::string& folder, const char* key) {
        return TIniFile(DataInfoFilePath(folder)).ReadInteger("DATASTS", key, -99);
    }
};

TEST_F(DataListEntriesTest, ReadsOneEntryByNumberAndByFolder) {
    BuildGroup();
    TDataSentakuListCtl ctl;
    TDataListRec e;
    e.REC = 2;
    // The first argument chooses the key: 0 looks up by REC, 1 by the folder in PASNAME. The
    // record serves as both question and answer.
    ASSERT_TRUE(ctl.GetDataListRecord(0, e));
    EXPECT_EQ(e.ENTTEXT, "Group");
    EXPECT_EQ(e.GASSAN, 1);

    TDataListRec m;
    m.REC = 2;
    m.ROWNO = 2;
    // GASSAN 10 sends the lookup to the member rows, where REC names the parent slot and ROWNO the
    // member. Here that is member 2 of slot 2.
    m.GASSAN = 10;
    ASSERT_TRUE(ctl.GetDataListRecord(0, m));
    EXPECT_EQ(m.ENTTEXT, "Group-2");
    EXPECT_EQ(m.PASNAME, Data(1).Members.at(1).Folder);

    // By folder, letter case ignored; a shared data set's working folder finds its entry.
    struct Case {
        std::string folder;
        int rec;
        std::string name;
    } cases[] = {
        {Data(0).Folder, 1, "Alpha"},
        {dmtext::Upper(Data(0).Folder), 1, "Alpha"},
        {Data(2).WorkFolder, 3, "Shared"},
        {Data(2).Folder, 3, "Shared"},
        {Data(1).Members.at(0).Folder, 2, "Group-1"},
    };
    for (const auto& c : cases) {
        TDataListRec f;
        f.PASNAME = c.folder;
        ASSERT_TRUE(ctl.GetDataListRecord(1, f)) << c.folder;
        EXPECT_EQ(f.REC, c.rec) << c.folder;
        EXPECT_EQ(f.ENTTEXT, c.name) << c.folder;
    }
    TDataListRec none;
    none.PASNAME = inst.Root + "/nowhere";
    EXPECT_FALSE(ctl.GetDataListRecord(1, none));

    // The members are read for the entry already in parent.Rec, so the parent has to be filled
    // first.
    TDataSentakuRec parent;
    parent.Rec = e;
    ASSERT_TRUE(ctl.GetDataListChildRecord(parent));
    ASSERT_EQ(parent.ChildCnt, 2);
    // A member's display name is its row number in two digits, a blank and its name.
    EXPECT_EQ(parent.Childs[1].DispName, "02 Group-2");
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(DataListEntriesTest, WritesDeletesAndNumbersSlots) {
    BuildGroup();
    TDataSentakuListCtl ctl;
    // Slots 1 to 5 exist, so argument 1 gives the next number, 6. Argument 0 gives the highest
    // number itself, as seen below once slot 130 has been added.
    EXPECT_EQ(ctl.GetDataFolderName(1), 6);
    EXPECT_TRUE(ctl.IsDataPathToroku(dmtext::Upper(Data(0).Folder)));
    EXPECT_FALSE(ctl.IsDataPathToroku(inst.Root + "/nowhere"));

    TDataListRec e;
    e.REC = 1;
    ASSERT_TRUE(ctl.GetDataListRecord(0, e));
    e.ENTTEXT = "新しい名前";
    e.UPDATE_LOCK = 1;
    e.READ_ONLY = 1;
    ASSERT_TRUE(ctl.UpdateDataListRecord(e));
    // Read back into a new record, so that the values checked come from the database and not from
    // what was passed in.
    TDataListRec back;
    back.REC = 1;
    ASSERT_TRUE(ctl.GetDataListRecord(0, back));
    EXPECT_EQ(back.ENTTEXT, "新しい名前");
    EXPECT_EQ(back.UPDATE_LOCK, 1);
    EXPECT_EQ(back.READ_ONLY, 1);
    EXPECT_EQ(back.KIKAN, e.KIKAN);

    // A consolidated slot that became free loses its members.
    TDataListRec g;
    g.REC = 2;
    ASSERT_TRUE(ctl.GetDataListRecord(0, g));
    TDataSentakuListCtl::EmptyRec(g, g.PASNAME);
    // The number is set again after EmptyRec so that the update is aimed at slot 2.
    g.REC = 2;
    ASSERT_TRUE(ctl.UpdateDataListRecord(g));
    EXPECT_EQ(Int("SELECT COUNT(*) FROM CHILD_DATALIST WHERE REC=2"), 0);

    // Slots up to the fixed count stay when deleted; added ones go.
    ASSERT_TRUE(ctl.DeleteDataListRecord(back));
    // Deleting slot 1 must keep its row, because its number lies within the fixed count.
    EXPECT_EQ(Int("SELECT COUNT(*) FROM DATALIST WHERE REC=1"), 1);
    TDataListRec added = back;
    // Number 130 lies above the fixed count, so this row counts as added and a deletion removes it
    // altogether.
    added.REC = 130;
    added.PASNAME = inst.Root + "/added";
    ASSERT_TRUE(ctl.InsertDataListRecord(added));
    EXPECT_EQ(ctl.GetDataFolderName(0), 130);
    ASSERT_TRUE(ctl.DeleteDataListRecord(added));
    EXPECT_EQ(Int("SELECT COUNT(*) FROM DATALIST WHERE REC=130"), 0);

    // A local member loses only its own row.
    TDataListRec member;
    member.REC = 4;
    member.ROWNO = 1;
    member.GASSAN = 10;
    ASSERT_TRUE(ctl.DeleteDataListRecord(member));
    EXPECT_EQ(Int("SELECT COUNT(*) FROM CHILD_DATALIST WHERE REC=4"), 1);
    // The parent's row in DATALIST stays, with one member left under it.
    EXPECT_EQ(Int("SELECT COUNT(*) FROM DATALIST WHERE REC=4"), 1);
    EXPECT_TRUE(ui().messages.empty());

    // The operation raises the engine's error; its reporting boundary shows it with the message.
    TDataListRec clash = added;
    // Slot 3 already exists, so inserting it again makes the engine refuse the row.
    clash.REC = 3;
    EXPECT_THROW(ctl.InsertDataListRecord(clash), EFbError);
    // The same failure inside ReportListErrors becomes a false result and a shown message instead
    // of an exception.
    EXPECT_FALSE(ReportListErrors([&] { return ctl.InsertDataListRecord(clash); }));
    ASSERT_FALSE(ui().AllTexts().empty());
    EXPECT_NE(ui().AllTexts().back().find("データリストの追加に失敗しました。"), std::string::npos);
}

TEST_F(DataListEntriesTest, ServerOperationClosesUpAddedSlots) {
    BuildGroup();
    // With a fixed count of 3, the slots from 4 on are added ones and may be renumbered. The
    // updates below leave 1, 2, 3, 7, 9, and closing up turns 7 into 4 and 9 into 5, keeping their
    // order.
    AppInfo().ZaimuDataListCnt = 3;
    Exec(inst.SystemDatabase,
         {"UPDATE DATALIST SET REC=9 WHERE REC=5", "UPDATE DATALIST SET REC=7 WHERE REC=4"});
    TDataSentakuListCtl ctl;
    // The renumbering is run in mode 1, a server mode.
    ctl.ConnectionMode = 1;
    ASSERT_TRUE(ctl.RenumberDataList());
    EXPECT_EQ(Column(inst.SystemDatabase, "SELECT REC FROM DATALIST ORDER BY REC"),
              (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // The members followed their slot.
    EXPECT_EQ(Int("SELECT COUNT(*) FROM CHILD_DATALIST WHERE REC=4"), 2);
}

TEST_F(DataListEntriesTest, WorkingFoldersOfSharedDataSets) {
    BuildGroup();
    TDataSentakuListCtl ctl;
    struct Case {
        std::string local, shared;
        int net;
    } cases[] = {
        {Data(0).Folder, Data(0).Folder, 0},
        {Data(2).WorkFolder, Data(2).Folder, 1},
        {Data(3).Members.at(1).WorkFolder, Data(3).Members.at(1).Folder, 1},
        {inst.Root + "/elsewhere", inst.Root + "/elsewhere", 0},
    };
    for (const auto& c : cases) {
        std::string shared;
        // Starting from -1 shows that the call writes both values itself, also for a folder that
        // is not shared.
        int net = -1, lock = -1;
        // The call succeeds for an unknown folder too and hands it back unchanged with net 0. Only
        // the empty path is refused.
        ASSERT_TRUE(ctl.ConvLocalPathToSharePath(c.local, shared, net, lock)) << c.local;
        EXPECT_EQ(shared, c.shared) << c.local;
        EXPECT_EQ(net, c.net) << c.local;
        EXPECT_EQ(lock, 0) << c.local;
    }
    std::string shared;
    int net = 0, lock = 0;
    EXPECT_FALSE(ctl.ConvLocalPathToSharePath("", shared, net, lock));

    TDataListRec e;
    // Unlike the conversion above, this lookup fails for a folder that belongs to no shared data
    // set. On success PASNAME holds the shared folder, not the working one that was asked for.
    ASSERT_TRUE(ctl.GetLocalPathToData(Data(3).Members.at(0).WorkFolder, e));
    EXPECT_EQ(e.PASNAME, Data(3).Members.at(0).Folder);
    EXPECT_FALSE(ctl.GetLocalPathToData(inst.Root + "/elsewhere", e));

    TDataSentakuRec entry;
    // Finds the entry by its working folder and fills both sides, PASNAME for the shared original
    // and LocalPath for the copy, together with the members.
    ASSERT_TRUE(ctl.ReadSharedEntry(Data(3).WorkFolder, entry));
    EXPECT_EQ(entry.Rec.REC, 4);
    EXPECT_EQ(entry.Rec.PASNAME, Data(3).Folder);
    EXPECT_EQ(entry.Rec.LocalPath, Data(3).WorkFolder);
    EXPECT_EQ(entry.ChildCnt, 2);
}

// Follows one shared group through its whole round: take it, meet another operator, change the
// copy, store it. Both information files and the KYOYULOCK column have to change together at each
// end.
TEST_F(DataListEntriesTest, TakesAndStoresASharedDataSet) {
    BuildGroup();
    TDataSentakuListCtl ctl;
    TDataSentakuRec entry;
    ASSERT_TRUE(ctl.ReadSharedEntry(Data(3).WorkFolder, entry));
    // The result is 1 when the data was taken, -1 when its state forbids it, such as in use or
    // damaged, and 0 when the shared folder cannot be reached.
    ASSERT_EQ(ctl.TakeSharedData(entry, false), 1);
    EXPECT_TRUE(ui().AllTexts().empty());

    // The files are in the working folders, members included, and both sides say "taken".
    const auto& top = Data(3);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both database files on a
    // difference.
    EXPECT_TRUE(Bytes(top.WorkFolder + "/vlacc.fdb") == Bytes(top.DataFile));
    for (const auto& m : top.Members) EXPECT_TRUE(fs::exists(m.WorkFolder + "/vlacc.fdb")) << m.WorkFolder;
    // SHARE_STATUS is 2 while the data is taken and 1 after it is stored, in the shared folder as
    // well as in the working folder.
    EXPECT_EQ(IniInt(top.Folder, "SHARE_STATUS"), 2);
    EXPECT_EQ(IniInt(top.WorkFolder, "SHARE_STATUS"), 2);
    EXPECT_EQ(IniInt(top.Folder, "STATUS"), 1);
    EXPECT_EQ(Int("SELECT KYOYULOCK FROM DATALIST WHERE REC=4"), 1);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM CHILD_DATALIST WHERE REC=4 AND KYOYULOCK=1"), 2);

    // A second taking of the same data set finds it in use.
    TDataSentakuRec again;
    ASSERT_TRUE(ctl.ReadSharedEntry(top.WorkFolder, again));
    {
        TIniFile ini(DataInfoFilePath(top.Folder));
        // An operator code is the group number times 10000 plus the operator's own number, so this
        // names operator 10 of the same group. The message below shows just the 10.
        ini.WriteInteger("DATASTS", "SHARE_OPCODE", inst.GroupId * 10000 + 10);
        ini.WriteString("DATASTS", "SHARE_OPERATOR", "経理　花子");
    }
    // The data is now held under another operator's code, so the taking is refused and a list of
    // lines explains why.
    EXPECT_EQ(ctl.TakeSharedData(again, false), -1);
    ASSERT_EQ(ui().lists.size(), 1u);
    EXPECT_EQ(ui().lists[0].at(0), "共有データは現在使用されています。");
    EXPECT_NE(std::find(ui().lists[0].begin(), ui().lists[0].end(), "　10"), ui().lists[0].end());
    {
        TIniFile ini(DataInfoFilePath(top.Folder));
        // The information file must name the current operator again before the store below, which
        // is done as the holder of the data.
        ini.WriteInteger("DATASTS", "SHARE_OPCODE", SystemDef().OpCode);
    }

    // Work done on the copy goes back when it is stored.
    Exec(top.WorkFolder + "/vlacc.fdb", {"UPDATE ACCDEF1 SET SHOUGOU='変更後商事' WHERE REC=1"});
    ASSERT_TRUE(ctl.ReadSharedEntry(top.WorkFolder, entry));
    ASSERT_EQ(ctl.StoreSharedData(entry, false), 1);
    // The changed copy has replaced the shared original byte for byte.
    EXPECT_TRUE(Bytes(top.DataFile) == Bytes(top.WorkFolder + "/vlacc.fdb"));
    EXPECT_EQ(IniInt(top.Folder, "SHARE_STATUS"), 1);
    EXPECT_EQ(IniInt(top.WorkFolder, "SHARE_STATUS"), 1);
    EXPECT_EQ(Int("SELECT KYOYULOCK FROM DATALIST WHERE REC=4"), 0);
    for (const auto& m : top.Members) EXPECT_TRUE(fs::exists(m.Folder + "/vlacc.fdb")) << m.Folder;
    // The store writes under a .part name on the way, and none may be left over once it has
    // succeeded.
    EXPECT_FALSE(fs::exists(top.Folder + "/vlacc.fdb.part"));
}

TEST_F(DataListEntriesTest, DamagedSharedDataIsNotTaken) {
    BuildGroup();
    TDataSentakuListCtl ctl;
    // Status 10 is the code for damaged data. It is set in the shared folder, which the taking has
    // to consult before it copies.
    TIniFile(DataInfoFilePath(Data(2).Folder)).WriteInteger("DATASTS", "STATUS", 10);
    TDataSentakuRec entry;
    ASSERT_TRUE(ctl.ReadSharedEntry(Data(2).WorkFolder, entry));
    EXPECT_EQ(ctl.TakeSharedData(entry, false), -1);
    ASSERT_EQ(ui().lists.size(), 1u);
    EXPECT_EQ(ui().lists[0].at(0).rfind("共有サーバー上のデータが破損しているため", 0), 0u);
    // The refusal comes before any effect: no file in the working folder and no KYOYULOCK in the
    // list.
    EXPECT_FALSE(fs::exists(Data(2).WorkFolder + "/vlacc.fdb"));
    EXPECT_EQ(Int("SELECT KYOYULOCK FROM DATALIST WHERE REC=3"), 0);

    // A shared area that is gone.
    fs::remove_all(Data(0).Folder);
    TDataSentakuRec gone;
    // The entry is put together by hand from the three fields given here, with a PASNAME that no
    // longer exists on disk.
    gone.Rec.PASNAME = Data(0).Folder;
    gone.Rec.LocalPath = inst.SysDir + "/0009";
    gone.Rec.ENTTEXT = "Alpha";
    EXPECT_EQ(ctl.TakeSharedData(gone, false), 0);
    // The lists pile up over the test: index 0 is the damage message, index 1 the one for the
    // missing folder.
    ASSERT_EQ(ui().lists.size(), 2u);
    EXPECT_EQ(ui().lists[1].at(1), "【共有データパス】");
}

TEST_F(DataListEntriesTest, StoreThatBreaksOffLeavesTheSharedOriginalWhole) {
    BuildGroup();
    TDataSentakuListCtl ctl;
    TDataSentakuRec entry;
    ASSERT_TRUE(ctl.ReadSharedEntry(Data(2).WorkFolder, entry));
    ASSERT_EQ(ctl.TakeSharedData(entry, true), 1);
    Exec(Data(2).WorkFolder + "/vlacc.fdb", {"UPDATE ACCDEF1 SET SHOUGOU='変更後商事' WHERE REC=1"});
    // The state of the original before the store, against which the broken-off store is measured.
    const std::string before = Bytes(Data(2).DataFile);
    // The second file (the information file) cannot be written: the copy breaks off half-way.
    fs::create_directories(Data(2).Folder + "/vlacc.ini.part/vlacc.ini");
    // The copy must really differ from the original here, otherwise an unchanged original would
    // prove nothing about the store.
    ASSERT_FALSE(Bytes(Data(2).WorkFolder + "/vlacc.fdb") == before);

    EXPECT_EQ(ctl.StoreSharedData(entry, true), 0);
    // The database had its turn before the information file failed, yet the original is untouched.
    // So a finished .part file may replace its original only after the other files are copied too,
    // and on failure it is removed.
    EXPECT_TRUE(Bytes(Data(2).DataFile) == before);
    EXPECT_FALSE(fs::exists(Data(2).Folder + "/vlacc.fdb.part"));
    // Still taken: the working copy keeps the work.
    EXPECT_EQ(Int("SELECT KYOYULOCK FROM DATALIST WHERE REC=3"), 1);
    EXPECT_EQ(IniInt(Data(2).WorkFolder, "SHARE_STATUS"), 2);
}

}  // namespace
