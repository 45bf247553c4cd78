// Text of every row group of code page 932 through the real statements: the data list and its
// members, the information file, the folder lookups, the settings stores and the search conditions,
// in an installation whose folders hold extension-row characters themselves.
//
// What is written is the codec's byte form: the IBM rows for the extension characters (髙 FB FC,
// 﨑 FA B1, ⅰ FA 40, 纊 FA 5C), NEC row 13 as 87 xx, half-width katakana as single bytes, and the
// JIS forms an input method types (〜 − ‖) as code page 932's ～ － ∥ (81 60, 81 7C, 81 61).
#include <string>

#include "DMTestEnv.h"
#include "db/DataInfomation.h"
#include "db/SettingsStore.h"
#include "platform/IniFile.h"
#include "selection/DataListCtl.h"
#include "selection/DataListFilter.h"
#include "util/Cp932.h"

namespace {

struct Sample {
    const char* group;
    const char* text;  // as written
    const char* read;  // as read back
};

// Each fits the narrowest text columns (20 bytes).
const Sample kSamples[] = {
    {"JIS X 0208", "漢字ー～", "漢字ー～"}, {"NEC row 13", "㈱①№", "㈱①№"},
    {"IBM rows", "髙﨑ⅰ纊", "髙﨑ⅰ纊"},     {"half-width katakana", "ｱｲｳﾊﾟ", "ｱｲｳﾊﾟ"},
    {"typed JIS forms", "〜−‖", "～－∥"},
};

// One of every row group in one name of 12 bytes.
const std::string kName = "髙﨑㈱ｱ漢～";
const std::string kOperatorName = "髙橋①ｹｲﾘ";

class RowGroupTextTest : public DMTestBase {
  protected:
    RowGroupTextTest() { instFolder_ = "髙﨑①ｱ"; }

    // 1 kName, 2 a consolidated data set with two members.
    void BuildGroup() {
        fixture::TInstallationOptions o;
        o.Operators[0].Name = kOperatorName;
        fixture::TDataSetOptions one;
        one.SHOUGOU = kName;
        one.ENTTEXT = kName;
        o.DataSets.push_back(one);
        fixture::TDataSetOptions group;
        group.SHOUGOU = "纊ⅰ合算";
        group.Members.resize(2);
        group.Members[0].SHOUGOU = "﨑①ﾃﾞｰﾀ";
        group.Members[1].SHOUGOU = "髙№データ";
        o.DataSets.push_back(group);
        Build(o);
        dm->Shared.SysVerMajor = 12;
    }

    std::string One(const std::string& sql) { return Column(inst.SystemDatabase, sql).at(0); }
};

TEST_F(RowGroupTextTest, ReleasingADataSetRewritesItsNameInTheList) {
    BuildGroup();
    const auto& ds = Data(0);
    const std::string where = " FROM DATALIST WHERE REC=" + std::to_string(ds.Rec);
    // Left by another program: 髙 in its NEC-selected form, and another name.
    Exec(inst.SystemDatabase,
         {"UPDATE DATALIST SET SHOUGOU=CAST(x'EEE0' AS VARCHAR(20) CHARACTER SET OCTETS) "
          "WHERE REC=" +
          std::to_string(ds.Rec)});
    ASSERT_EQ(One("SELECT SHOUGOU" + where), "髙");

    ASSERT_TRUE(ConnectDataSetInUse({}, ds.Folder));
    EXPECT_EQ(TIniFile(ds.InfoFile).ReadString("DATAINFO", "SHOUGOU"), kName);
    EXPECT_EQ(TIniFile(ds.InfoFile).ReadString("DATASTS", "OPERATOR"), "管理者");
    ReleaseDataSet(ds.Folder, true, true);
    EXPECT_FALSE(dm->DatConnected());
    EXPECT_TRUE(ui().messages.empty()) << ui().AllTexts().front();

    EXPECT_EQ(One("SELECT SHOUGOU" + where), kName);
    EXPECT_EQ(One("SELECT CAST(SHOUGOU AS VARCHAR(20) CHARACTER SET OCTETS)" + where), cp932::Encode(kName));
    EXPECT_EQ(One("SELECT CAST(SHOUGOU AS VARCHAR(20) CHARACTER SET OCTETS)" + where).substr(0, 4),
              "\xFB\xFC\xFA\xB1");
}

TEST_F(RowGroupTextTest, DataListShowsAndFindsNamesAndFolders) {
    BuildGroup();
    TDataSentakuListCtl ctl;
    for (int sortKind : {1, 2, 5}) {
        SCOPED_TRACE(sortKind);
        ctl.Execute(0, sortKind, {}, false);
        EXPECT_TRUE(ui().messages.empty());
        ASSERT_EQ(ctl.DataListCnt(), 2);
    }
    ctl.Execute(0, 1, {}, false);
    const TDataSentakuRec& one = ctl.List()[0];
    EXPECT_EQ(one.Rec.ENTTEXT, kName);
    EXPECT_EQ(one.Rec.SHOUGOU, kName);
    EXPECT_EQ(one.Rec.PASNAME, Data(0).Folder);
    ASSERT_TRUE(ctl.GetDataListChildRecord(ctl.List()[1]));
    ASSERT_EQ(ctl.List()[1].ChildCnt, 2);
    EXPECT_EQ(ctl.List()[1].Childs[0].DispName, "01 﨑①ﾃﾞｰﾀ");
    EXPECT_EQ(ctl.List()[1].Childs[1].DispName, "02 髙№データ");

    // Folders are compared without regard to letter case, also where they hold these characters.
    for (const std::string& folder : {Data(0).Folder, dmtext::Upper(Data(0).Folder)}) {
        SCOPED_TRACE(folder);
        TDataListRec f;
        f.PASNAME = folder;
        ASSERT_TRUE(ctl.GetDataListRecord(1, f));
        EXPECT_EQ(f.REC, Data(0).Rec);
        EXPECT_EQ(f.ENTTEXT, kName);
        EXPECT_TRUE(ctl.IsDataPathToroku(folder));
        int rec = 0, rowNo = -1;
        dm->GetDataListRec(folder, rec, rowNo);
        EXPECT_EQ(rec, Data(0).Rec);
    }
    TDataListRec member;
    member.PASNAME = Data(1).Members.at(1).Folder;
    ASSERT_TRUE(ctl.GetDataListRecord(1, member));
    EXPECT_EQ(member.ENTTEXT, "髙№データ");
    EXPECT_FALSE(ctl.IsDataPathToroku(inst.SysDir + "/髙﨑"));
    EXPECT_TRUE(ui().messages.empty());

    // The operator holding a data set is shown by name.
    Exec(inst.SystemDatabase, {"UPDATE DATALIST SET DATALOCK=99 WHERE REC=" + std::to_string(Data(0).Rec)});
    TDataInfomation info;
    info.ServerMode = 1;
    TDataInfomationRec rec;
    ASSERT_TRUE(info.ReadIniFile({}, Data(0).Folder, rec));
    EXPECT_EQ(rec.Status, 3);
    EXPECT_EQ(rec.Operator, kOperatorName);
    EXPECT_EQ(rec.DataListName, kName);
    EXPECT_EQ(rec.Shougou, kName);
}

TEST_F(RowGroupTextTest, SettingsValuesAndNames) {
    BuildGroup();
    ASSERT_TRUE(dm->fnAccDatConnected({}, Data(0).Folder));
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.group);
        const std::string name = std::string("名前") + s.text;
        ASSERT_TRUE(funcPutSysReg(dm->IBTransactionDEF(), name, regtype::kText, std::string(s.text)));
        TRegValue value = std::string("?");
        ASSERT_TRUE(funcGetSysReg(dm->IBTransactionDEF(), name, regtype::kText, value, ""));
        EXPECT_EQ(std::get<std::string>(value), s.read);
        // The typed form and the code page 932 form name the same entry.
        value = std::string("?");
        ASSERT_TRUE(
            funcGetSysReg(dm->IBTransactionDEF(), std::string("名前") + s.read, regtype::kText, value, ""));
        EXPECT_EQ(std::get<std::string>(value), s.read);

        AccRegPut(dm->IBTransactionDAT(), s.text, name, regtype::kText, std::string(s.text));
        value = std::string("?");
        AccRegGet(dm->IBTransactionDAT(), s.text, name, regtype::kText, value, "");
        EXPECT_EQ(std::get<std::string>(value), s.read);
        AccRegBlobPut(dm->IBTransactionDAT(), s.text, name, regtype::kMemo, s.text);
        std::string type, memo;
        AccRegBlobGet(dm->IBTransactionDAT(), s.text, name, type, memo);
        EXPECT_EQ(memo, std::string(s.read) + "\r\n");
    }
    dm->AccDatDisConnect();
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(RowGroupTextTest, SearchConditionsAreStoredAndMatch) {
    BuildGroup();
    TFbTransaction& tx = dm->IBTransactionDEF();
    tx.Start();
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.group);
        {
            TFbStatement del(tx, "DELETE FROM KENSAKUJYOKEN WHERE (OPCODE=:OPCODE)AND(LISTTYPE=:LISTTYPE)");
            del.SetInt("OPCODE", 99);
            del.SetInt("LISTTYPE", 1);
            del.Execute();
            TFbStatement ins(
                tx,
                "INSERT INTO KENSAKUJYOKEN (OPCODE,LISTTYPE,JYOKENUSE,DATACODE,DATANAME,SEIHINNAME) "
                "VALUES (:OPCODE,:LISTTYPE,1,:DATACODE,:DATANAME,:SEIHINNAME)");
            ins.SetInt("OPCODE", 99);
            ins.SetInt("LISTTYPE", 1);
            ins.SetString("DATACODE", s.text);
            ins.SetString("DATANAME", s.text);
            ins.SetString("SEIHINNAME", s.text);
            ins.Execute();
        }
        TFbStatement q(
            tx,
            "SELECT JYOKENUSE,DATATYPE,CODETYPE,DATACODE,DATANAME,TANTO,DATAVER,SEIHINNAME,SORTCOL,"
            "SORTTYPE FROM KENSAKUJYOKEN WHERE (OPCODE=:OPCODE)AND(LISTTYPE=:LISTTYPE)");
        q.SetInt("OPCODE", 99);
        q.SetInt("LISTTYPE", 1);
        q.Execute();
        ASSERT_TRUE(q.Fetch());
        EXPECT_EQ(q.AsString("DATACODE"), s.read);
        EXPECT_EQ(q.AsString("DATANAME"), s.read);
        EXPECT_EQ(q.AsString("SEIHINNAME"), s.read);
    }
    tx.Commit();

    // A name condition of these characters picks the entry that holds them.
    TDataSentakuListCtl ctl;
    ctl.Execute(0, 1, {}, false);
    ASSERT_EQ(ctl.DataListCnt(), 2);
    TDataListFilter filter;
    filter.DataName = "﨑㈱";
    EXPECT_TRUE(filter.Passes(ctl.List()[0].Rec));
    EXPECT_FALSE(filter.Passes(ctl.List()[1].Rec));
}

}  // namespace
