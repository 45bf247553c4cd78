// The data list read from a built installation's system database: entries and members, sort kinds,
// the callers' conditions, and the state of each entry from its data folder's information.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../db/DMTestEnv.h"
#include "db/DataInfomation.h"
#include "platform/IniFile.h"
#include "selection/DataListCtl.h"

namespace {

// Besides the name and code, each set gets the type, version and term that the sort and filter
// tests tell apart. The company name is again the entry name plus 商事.
fixture::TDataSetOptions Set(const std::string& name, int dataType, const std::string& version, int nendo,
                             const std::string& code) {
    fixture::TDataSetOptions o;
    o.ENTTEXT = name;
    o.SHOUGOU = name + "商事";
    o.DATATYPE = dataType;
    o.Version = version;
    o.NENDO = nendo;
    o.SCODE1 = code;
    return o;
}

// Gives each test seven slots whose names, terms, versions and codes sort in different orders, so
// that a wrong sort kind shows in the slot numbers. A change to any of these values changes the
// expected lists below.
class DataListTest : public DMTestBase {
  protected:
    // Slots: 1 Bravo (corporation 12.0), 2 Alpha (individual 12.0), 3 Charlie (medical 11.9),
    // 4 Delta (corporation 12.1, two members), 5 Echo (shared corporation 12.0), 6 and 7 free.
    void BuildGroup() {
        fixture::TInstallationOptions o;
        o.DataSets.push_back(Set("Bravo", fixture::kCorporation, "12.0.0", 10, "B01"));
        o.DataSets.push_back(Set("Alpha", fixture::kIndividual, "12.0.0", 5, "A01"));
        o.DataSets.push_back(Set("Charlie", fixture::kMedical, "11.9.0", 7, "C01"));
        auto delta = Set("Delta", fixture::kCorporation, "12.1.0", 3, "D01");
        delta.Members.push_back(Set("Delta-1", fixture::kCorporation, "12.1.0", 3, "D11"));
        delta.Members.push_back(Set("Delta-2", fixture::kCorporation, "12.1.0", 3, "D12"));
        o.DataSets.push_back(delta);
        auto echo = Set("Echo", fixture::kCorporation, "12.0.0", 8, "E01");
        echo.Shared = true;
        o.DataSets.push_back(echo);
        o.FreeSlots = 2;
        Build(o);
        // The system database's version decides whether CLOUD and READ_ONLY are read.
        dm->Shared.SysVerMajor = 12;
    }

    // Reduces the list to its slot numbers in list order, which is what the sort and filter tests
    // compare.
    static std::vector<int> Recs(const TDataSentakuListCtl& ctl) {
        std::vector<int> out;
        for (const auto& e : ctl.List()) out.push_back(e.Rec.REC);
        return out;
    }
};

TEST_F(DataListTest, ReadsEntriesMembersAndSharedFolder) {
    BuildGroup();
    TDataSentakuListCtl ctl;
    // The arguments are the share filter, the sort kind, the caller's order text and the
    // descending flag. Kind 1 sorts by slot number.
    ctl.Execute(0, 1, {}, false);
    ASSERT_EQ(Recs(ctl), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(ui().messages.empty());

    const TDataListRec& bravo = ctl.List()[0].Rec;
    EXPECT_EQ(bravo.ENTTEXT, "Bravo");
    // A top-level entry is displayed under its plain name. The members below get their row number
    // in front.
    EXPECT_EQ(bravo.DispName, "Bravo");
    EXPECT_EQ(bravo.SHOUGOU, "Bravo商事");
    EXPECT_EQ(bravo.DATACODE, "B01");
    EXPECT_EQ(bravo.GROUPID, inst.GroupId);
    EXPECT_EQ(bravo.VER_MAJOR, 12);
    EXPECT_EQ(bravo.KIKAN, "2023/04/01 ～ 2024/03/31");
    EXPECT_EQ(bravo.PASNAME, Data(0).Folder);
    // For a data set that is not shared, the folder to open is the data folder itself.
    EXPECT_EQ(bravo.LocalPath, Data(0).Folder);
    EXPECT_EQ(bravo.NETDRIVE, 0);

    const TDataSentakuRec& delta = ctl.List()[3];
    EXPECT_EQ(delta.Rec.GASSAN, 1);
    ASSERT_EQ(delta.ChildCnt, 2);
    // The list's own ChildCnt is the total over the entries. It equals Delta's count here because
    // Delta alone has members.
    ASSERT_EQ(ctl.ChildCnt(), 2);
    EXPECT_EQ(delta.Childs[0].ROWNO, 1);
    EXPECT_EQ(delta.Childs[0].GASSAN, 10);
    // A member carries the number of its parent's slot in REC, and ROWNO tells it from its
    // siblings.
    EXPECT_EQ(delta.Childs[0].REC, 4);
    EXPECT_EQ(delta.Childs[0].DispName, "01 Delta-1");
    EXPECT_EQ(delta.Childs[1].DispName, "02 Delta-2");
    EXPECT_EQ(delta.Childs[1].PASNAME, Data(3).Members.at(1).Folder);

    // A shared data set is opened from its working copy below the system folder.
    const TDataListRec& echo = ctl.List()[4].Rec;
    EXPECT_EQ(echo.NETDRIVE, 1);
    EXPECT_EQ(echo.PASNAME, Data(4).Folder);
    // The working folder is named after the slot number in four digits: slot 5 gives 0005.
    EXPECT_EQ(echo.LocalPath, inst.SysDir + "/0005");

    // A free slot's period is the zero date's, like any other.
    const TDataListRec& free6 = ctl.List()[5].Rec;
    EXPECT_EQ(free6.ENTTEXT, "");
    EXPECT_EQ(free6.KIKAN, "1899/12/30 ～ 1899/12/30");
}

TEST_F(DataListTest, SortKindsPutFreeSlotsLast) {
    BuildGroup();
    // With kinds 2, 3, 6 and 7 the free slots come last in both directions. Kind 1 sorts by number
    // alone, so descending puts 7 and 6 first. The descending flag also turns the order among
    // equals: in kind 6 the three data sets of 12.0 appear as 5, 2, 1 and the free slots as 7, 6.
    struct Case {
        int sort;
        bool desc;
        std::vector<int> recs;
    } cases[] = {
        {1, false, {1, 2, 3, 4, 5, 6, 7}}, {1, true, {7, 6, 5, 4, 3, 2, 1}},
        {2, false, {2, 1, 3, 4, 5, 6, 7}},  // Alpha, Bravo, Charlie, Delta, Echo, then free slots
        {2, true, {5, 4, 3, 1, 2, 7, 6}},  {3, false, {4, 2, 3, 5, 1, 6, 7}},  // terms 3, 5, 7, 8, 10
        {6, true, {4, 5, 2, 1, 3, 7, 6}},   // 12.1, 12.0 (by number descending), 11.9
        {7, false, {2, 1, 3, 4, 5, 6, 7}},  // codes A01, B01, ...
        {0, false, {1, 5, 3, 2, 4, 6, 7}},  // the caller's own order: term descending, free slots term 1
    };
    for (const auto& c : cases) {
        TDataSentakuListCtl ctl;
        // The order text is given for kind 0 only. Terms 10, 8, 7, 5, 3 in descending order are
        // slots 1, 5, 3, 2, 4.
        ctl.Execute(0, c.sort, c.sort == 0 ? "ORDER BY NENDO DESC" : "", c.desc);
        EXPECT_EQ(Recs(ctl), c.recs) << "sort " << c.sort << " desc " << c.desc;
    }
}

TEST_F(DataListTest, CallersOrderTextCannotChangeTheStatement) {
    BuildGroup();
    TDataSentakuListCtl ctl;
    // The text is not in the form of an ORDER BY clause. The seven entries still come in number
    // order and without a message, so it had no effect on the statement.
    ctl.Execute(0, 0, "REC; DELETE FROM DATALIST", false);
    EXPECT_EQ(Recs(ctl), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(DataListTest, EngineErrorIsReportedAndLeavesEmptyList) {
    BuildGroup();
    TDataSentakuListCtl ctl;
    // This text has the right form and reaches the engine, which does not know the column. The
    // error ends in a message instead of an exception.
    ctl.Execute(0, 0, "ORDER BY NO_SUCH_COLUMN", false);
    EXPECT_TRUE(ctl.List().empty());
    const auto texts = ui().AllTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.front().find("データリストの取得に失敗しました。"), std::string::npos);
    // The failed read must also close its transaction, since the data module shares this one with
    // other readers.
    EXPECT_FALSE(dm->IBTransactionDEF().Active());
}

// Rows of a table the data module's system-database connection has read so far, as the engine
// counts them for the connection.
int RowsRead(TDM& dm, const std::string& table) {
    TFbTransaction& tx = dm.IBTransactionDEF();
    tx.Start();  // the monitoring tables are a snapshot per transaction
    // Stays 0 when the engine has no counters for the table yet, because then no row is fetched.
    int rows = 0;
    {
        // Reads by scan and by index are added up, so the result does not depend on how the engine
        // chose to reach the rows. The inner block ends the statement before its transaction is
        // committed.
        TFbStatement st(tx,
                        "SELECT R.MON$RECORD_SEQ_READS+R.MON$RECORD_IDX_READS AS N FROM MON$TABLE_STATS T "
                        "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID=T.MON$RECORD_STAT_ID "
                        "JOIN MON$ATTACHMENTS A ON A.MON$STAT_ID=T.MON$STAT_ID "
                        "WHERE A.MON$ATTACHMENT_ID=CURRENT_CONNECTION AND T.MON$TABLE_NAME='" +
                            table + "'",
                        false);
        st.Execute();
        if (st.Fetch()) rows = st.AsInt("N");
    }
    // Ending the transaction lets the next call start a new one and so see newer counters.
    tx.Commit();
    return rows;
}

// The entries and the members are counted before they are read: every row of the group is read twice.
TEST_F(DataListTest, EntriesAndMembersAreCountedFirst) {
    BuildGroup();
    TDataSentakuListCtl ctl;
    ctl.Execute(0, 1, {}, false);
    // The counters run on for the whole connection, so only the difference between two readings
    // says what one Execute has read.
    const int list = RowsRead(*dm, "DATALIST"), members = RowsRead(*dm, "CHILD_DATALIST");
    ctl.Execute(0, 1, {}, false);
    // Seven slots read twice make 14, and two members read twice make 4.
    EXPECT_EQ(RowsRead(*dm, "DATALIST") - list, 2 * 7);
    EXPECT_EQ(RowsRead(*dm, "CHILD_DATALIST") - members, 2 * 2);
    EXPECT_EQ(ctl.DataListCnt(), 7);
    EXPECT_EQ(ctl.ChildCnt(), 2);
}

TEST_F(DataListTest, ReadingConditionsAndListKinds) {
    BuildGroup();
    // Kind 1 lists the occupied slots, kind 2 the free ones and kind 0 both. A term of 0 sets no
    // condition, while 10 leaves only Bravo.
    struct Case {
        int listKind, nendo, share;
        std::vector<int> recs;
    } cases[] = {
        {1, 0, 0, {1, 2, 3, 4, 5}},
        {2, 0, 0, {6, 7}},
        {0, 10, 0, {1}},
    };
    for (const auto& c : cases) {
        TDataSentakuListCtl ctl;
        ctl.ListKind = static_cast<std::uint8_t>(c.listKind);
        ctl.NendoFilter = c.nendo;
        ctl.Execute(c.share, 1, {}, false);
        EXPECT_EQ(Recs(ctl), c.recs) << "kind " << c.listKind;
    }
    // A shared data set taken into use is left out by the share filter.
    Exec(inst.SystemDatabase, {"UPDATE DATALIST SET KYOYULOCK=1 WHERE REC=5"});
    TDataSentakuListCtl ctl;
    ctl.ListKind = 1;
    // With the share filter on, slot 5 drops out because it is now taken. Slots 6 and 7 are
    // missing because of list kind 1, not because of the filter.
    ctl.Execute(1, 1, {}, false);
    EXPECT_EQ(Recs(ctl), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(DataListTest, CloudAndReadOnlyOnlyFromSystemDatabasesThatHaveThem) {
    BuildGroup();
    Exec(inst.SystemDatabase, {"UPDATE DATALIST SET CLOUD=1,READ_ONLY=1 WHERE REC=1"});
    // CLOUD is read from 11.0.1 on, READ_ONLY in 12.0.0 but not yet in 11.0.1. The row holds 1 in
    // both columns throughout, so an expected 0 means that the column was not read.
    struct Case {
        int major, minor1, minor2, cloud, readOnly;
    } cases[] = {{11, 0, 0, 0, 0}, {11, 0, 1, 1, 0}, {12, 0, 0, 1, 1}};
    for (const auto& c : cases) {
        // Only the version known to the data module changes, the database stays the same. It has
        // to be set before Execute, which decides by it what to read.
        dm->Shared.SysVerMajor = c.major;
        dm->Shared.SysVerMinor1 = c.minor1;
        dm->Shared.SysVerMinor2 = c.minor2;
        TDataSentakuListCtl ctl;
        ctl.Execute(0, 1, {}, false);
        ASSERT_FALSE(ctl.List().empty());
        EXPECT_EQ(ctl.List()[0].Rec.CLOUD, c.cloud) << c.major << "." << c.minor1 << "." << c.minor2;
        EXPECT_EQ(ctl.List()[0].Rec.READ_ONLY, c.readOnly) << c.major << "." << c.minor1 << "." << c.minor2;
    }
}

TEST_F(DataListTest, WizardConditionsListCorporateKindsOfVersion12) {
    BuildGroup();
    TDataSentakuListCtl ctl;
    ctl.Execute(0, 1, {}, false);
    TDataListFilter f;
    // This type stands for several kinds at once: corporations and medical data pass, individuals
    // do not.
    f.DataType = kDataTypeCorporateKinds;
    f.CodeType = 0;
    f.DataVer = "12";
    // Mode 1 compares the major number alone, so Delta with 12.1 passes along with the 12.0
    // entries.
    f.VerMode = 1;
    std::vector<int> recs;
    // Filtered gives positions in List(), not slot numbers, so each has to be turned into its REC
    // before comparing.
    for (int i : ctl.Filtered(f)) recs.push_back(ctl.List()[i].Rec.REC);
    // Not the individual (2), not version 11.9 (3), not the free slots.
    EXPECT_EQ(recs, (std::vector<int>{1, 4, 5}));
}

// Tries the filter on entries made by hand, without a database. The braces fill TDataListFilter in
// the order of its fields: type, code type, version and version mode come first, code and name
// last. A change in the order of those fields would silently shift the meaning of the rows.
TEST(DataListFilter, Conditions) {
    // Unless a case says otherwise, the entry has code AB12 and a name with full-width letters and
    // katakana, which the code and name cases rely on.
    auto entry = [](int type, int code, int major, int minor1, const std::string& dataCode = "AB12",
                    const std::string& name = "株式会社ＡＢＣパン") {
        TDataListRec e;
        e.ENTTEXT = name;
        e.DATATYPE = type;
        e.CODETYPE = code;
        e.VER_MAJOR = major;
        e.VER_MINOR1 = minor1;
        e.DATACODE = dataCode;
        return e;
    };
    // Version mode 0 asks for the same version, 1 for the same major number and 2 for at least the
    // version given. The parts are compared as numbers, so 12.10 is not 12.1, and a part that is
    // no number counts as 0: 12.x accepts 12.0. The code is trimmed before it is compared, so " ab
    // " fits AB12, but a blank inside a name is kept and must match.
    struct Case {
        const char* what;
        TDataListFilter filter;
        TDataListRec entry;
        bool passes;
    } cases[] = {
        {"-13 corporation", {-13, 0, "", 0, 0, "", ""}, entry(1, 4, 12, 0), true},
        {"-13 individual", {-13, 0, "", 0, 0, "", ""}, entry(2, 1, 12, 0), false},
        {"-13 medical", {-13, 0, "", 0, 0, "", ""}, entry(3, 1, 12, 0), true},
        {"other negative type: none", {-5, 0, "", 0, 0, "", ""}, entry(2, 1, 12, 0), true},
        {"type without code type", {2, 0, "", 0, 0, "", ""}, entry(2, 7, 12, 0), true},
        {"type and code type", {1, 2, "", 0, 0, "", ""}, entry(1, 3, 12, 0), false},
        {"type and code type equal", {1, 2, "", 0, 0, "", ""}, entry(1, 2, 12, 0), true},
        {"major 12 on 12.5", {0, 0, "12", 1, 0, "", ""}, entry(1, 1, 12, 5), true},
        {"major 12 on 11.9", {0, 0, "12", 1, 0, "", ""}, entry(1, 1, 11, 9), false},
        {"major 12 on 13.0", {0, 0, "12", 1, 0, "", ""}, entry(1, 1, 13, 0), false},
        {"major 12 on a free slot", {0, 0, "12", 1, 0, "", ""}, entry(0, 0, 0, 0), false},
        {"at least 12.1 on 12.0", {0, 0, "12.1", 2, 0, "", ""}, entry(1, 1, 12, 0), false},
        {"at least 12.1 on 13.0", {0, 0, "12.1", 2, 0, "", ""}, entry(1, 1, 13, 0), true},
        {"exact 12.1", {0, 0, "12.1", 0, 0, "", ""}, entry(1, 1, 12, 1), true},
        {"exact 12.1 on 12.10", {0, 0, "12.1", 0, 0, "", ""}, entry(1, 1, 12, 10), false},
        {"code prefix, case ignored", {0, 0, "", 0, 0, " ab ", ""}, entry(1, 1, 12, 0), true},
        {"code longer than entry's", {0, 0, "", 0, 0, "AB123", ""}, entry(1, 1, 12, 0), false},
        {"code other", {0, 0, "", 0, 0, "B", ""}, entry(1, 1, 12, 0), false},
        // A version condition is split at its points: the third part plays no role.
        {"at least 12.5.3 on 12.4", {0, 0, "12.5.3", 2, 0, "", ""}, entry(1, 1, 12, 4), false},
        {"at least 12.5.3 on 12.5", {0, 0, "12.5.3", 2, 0, "", ""}, entry(1, 1, 12, 5), true},
        {"at least 12.x on 12.0", {0, 0, "12.x", 2, 0, "", ""}, entry(1, 1, 12, 0), true},
        // The name is compared in full-width capitals, so half-width and small letters match.
        {"name in half-width small letters", {0, 0, "", 0, 0, "", "abc"}, entry(1, 1, 12, 0), true},
        {"name in half-width katakana", {0, 0, "", 0, 0, "", "ﾊﾟﾝ"}, entry(1, 1, 12, 0), true},
        {"name with its blank", {0, 0, "", 0, 0, "", "ABC ﾊﾟﾝ"}, entry(1, 1, 12, 0), false},
        {"name not contained", {0, 0, "", 0, 0, "", "有限"}, entry(1, 1, 12, 0), false},
        {"name on a free slot", {0, 0, "", 0, 0, "", "ABC"}, entry(0, 0, 0, 0, "", ""), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.filter.Passes(c.entry), c.passes) << c.what;
}

// Two ways of filling an entry from a data folder's information: taking shared data refreshes the
// entry as the information says, the selection's row refresh keeps the list's own name and lock.
TEST(DataListEntry, FilledFromDataFolderInformation) {
    // SystemDef() is shared by the whole test program. Its content is saved here and put back at
    // the end, so that later tests do not run as this operator.
    const TSystemDef saved = SystemDef();
    SystemDef().GroupId = 10000;
    // The code is made up of the group and the operator: 10000 times 10000 plus 99.
    SystemDef().OpCode = 100000099;
    // Each case gives the entry before, the information that differs, and the outcome. The cases
    // differ most in the name: taking copies it, even when empty, except that a shared free slot
    // gets the company's name. The refresh keeps the entry's name and turns to the company only
    // when it is empty.
    struct Case {
        const char* what;
        bool rowRefresh;
        std::string name;  // the entry's name before
        int netDrive, rowNo, gassan, lock;
        std::string infoName;
        int status;
        std::string expectedName;
        int expectedGassan, expectedLock, expectedTantou;
    } cases[] = {
        {"taking: the information's name", false, "旧名", 0, 0, 1, 7, "新名", 1, "新名", 1, 7, 3},
        {"taking: unshared keeps an empty name", false, "旧名", 0, 0, 0, 0, "", 1, "", 0, 0, 3},
        {"taking: shared free slot named after the company", false, "x", 1, 0, 0, 0, "空き領域", 1, "新商事",
         0, 0, 3},
        {"taking: a member is marked", false, "m", 0, 2, 0, 0, "m", 1, "m", 10, 0, 3},
        {"taking: locked by operator 7", false, "a", 0, 0, 0, 0, "a", 3, "a", 0, 7, 3},
        {"refresh: keeps its name, takes kind and person", true, "旧名", 0, 0, 1, 7, "新名", 1, "旧名", 2, 0,
         5},
        {"refresh: an empty name takes the company", true, "", 0, 0, 0, 0, "新名", 1, "新商事", 2, 0, 5},
        {"refresh: a member is marked", true, "m", 0, 2, 0, 0, "m", 1, "m", 10, 0, 5},
        {"refresh: locked by operator 7", true, "a", 0, 0, 0, 0, "a", 3, "a", 2, 7, 5},
    };
    for (const auto& c : cases) {
        TDataListRec e;
        e.ENTTEXT = c.name;
        e.NETDRIVE = c.netDrive;
        e.ROWNO = c.rowNo;
        e.GASSAN = static_cast<std::uint8_t>(c.gassan);
        // In the first case of each kind the entry starts with lock 7 and the information is not
        // locked. Taking leaves the 7 in place, the refresh sets it to 0.
        e.DATALOCK = c.lock;
        // The entry starts with person 3 and the information says 5, so the result shows which of
        // them was used.
        e.TANTOU = 3;
        TDataInfomationRec info;
        info.DataListName = c.infoName;
        info.Shougou = "新商事";
        info.Code = "C9";
        info.Kishu = "2024/04/01";
        info.Kimatu = "2025/03/31";
        info.Status = static_cast<std::uint8_t>(c.status);
        // A holder is named only for status 3. Without the group part, 100000007 leaves operator
        // 7, which both ways of filling store in DATALOCK.
        info.OpCode = c.status == 3 ? 100000007 : 0;
        // The refresh takes this 2 as the entry's kind, while taking keeps the kind it had. An
        // entry with a row number becomes 10 in both, since it is a member.
        info.GassanKbn = 2;
        info.Tanto = 5;
        info.ShareStatus = 2;
        // The same code as the current operator's. Together with share status 2 it makes KYOYULOCK
        // 1.
        info.ShareOpCode = 100000099;
        if (c.rowRefresh)
            TDataSentakuListCtl::FromFolderInfomation(info, e);
        else
            TDataSentakuListCtl::FromDataInfomation(info, e);
        EXPECT_EQ(e.ENTTEXT, c.expectedName) << c.what;
        EXPECT_EQ(e.DispName, c.expectedName) << c.what;
        EXPECT_EQ(e.GASSAN, c.expectedGassan) << c.what;
        EXPECT_EQ(e.DATALOCK, c.expectedLock) << c.what;
        EXPECT_EQ(e.TANTOU, c.expectedTantou) << c.what;
        EXPECT_EQ(e.SHOUGOU, "新商事") << c.what;
        EXPECT_EQ(e.DATACODE, "C9") << c.what;
        EXPECT_EQ(e.KIKAN, "2024/04/01 ～ 2025/03/31") << c.what;
        EXPECT_EQ(e.KYOYULOCK, 1) << c.what;  // taken by the current operator
    }
    SystemDef() = saved;
}

TEST_F(DataListTest, EntryStateFromDataFolderInformation) {
    BuildGroup();
    TDataSentakuListCtl ctl;
    ctl.Execute(0, 1, {}, false);
    TDataInfomation info;
    TDataInfomationRec rec;

    // Locked by operator 7 of the group: the entry shows who holds it.
    {
        // Changed after the list was read: the state comes from the data folder at the moment of
        // asking, not from the list.
        TIniFile ini(Data(0).InfoFile);
        ini.WriteInteger("DATASTS", "STATUS", 3);
        ini.WriteInteger("DATASTS", "OPCODE", inst.GroupId * 10000 + 7);
    }
    // A copy, because ReadEntryStatus writes what it finds into the entry it is given.
    TDataListRec bravo = ctl.List()[0].Rec;
    EXPECT_EQ(ctl.ReadEntryStatus(info, bravo, rec), 3);
    EXPECT_EQ(bravo.DATALOCK, 7);
    EXPECT_EQ(TDataSentakuListCtl::StatusText(rec.Status), "データロック中");

    // A data set whose files are gone has no state to read.
    for (const auto& f : {Data(1).DataFile, Data(1).InfoFile}) std::filesystem::remove(f);
    TDataListRec alpha = ctl.List()[1].Rec;
    EXPECT_EQ(ctl.ReadEntryStatus(info, alpha, rec), 0);
    // The same rec held status 3 from the call before, so the 0 shows that it is cleared even when
    // there is nothing to read.
    EXPECT_EQ(rec.Status, 0);
    EXPECT_EQ(alpha.ENTTEXT, "Alpha");  // the entry itself is left as listed
}

// Codes without a text of their own, beyond the known range or negative, are shown as unknown.
// Code 0 is not one of them: it gives a dash, as for the missing files above.
TEST(DataListStatusText, Codes) {
    EXPECT_EQ(TDataSentakuListCtl::StatusText(0), "－");
    EXPECT_EQ(TDataSentakuListCtl::StatusText(2), "使用中");
    EXPECT_EQ(TDataSentakuListCtl::StatusText(10), "破損");
    EXPECT_EQ(TDataSentakuListCtl::StatusText(11), "状態不明");
    EXPECT_EQ(TDataSentakuListCtl::StatusText(-1), "状態不明");
}

}  // namespace
