// Data-set information: the information file, its collection from the database, the version names
// and the rights and password checks.
#include "db/DataInfomation.h"

#include <filesystem>

#include "DMTestEnv.h"
#include "db/fb/FbError.h"
#include "platform/IniFile.h"
#include "util/Cp932.h"

namespace fs = std::filesystem;

namespace {

// Fixture for tests that need one data set with special options; the other tests call Build
// themselves with a whole installation.
class DataInfomationTest : public DMTestBase {
  protected:
    // Replaces the single data set of the standard installation with ds and builds it. The options
    // must be complete beforehand, since Build uses them as they are at that moment.
    void BuildWith(const fixture::TDataSetOptions& ds, int jobLevel = 1) {
        auto o = OneDataSet();
        o.DataSets[0] = ds;
        Build(o, jobLevel);
    }
};

// WriteIniFile is checked against a file that already has content: the section it owns is replaced
// as a whole, not merged key by key, while a foreign section survives.
TEST_F(DataInfomationTest, WritingASectionReplacesItAndOmitsEmptyOperators) {
    Build({});
    const std::string folder = dir_ / "ds";
    fs::create_directories(folder);
    const std::string file = folder + "/vlacc.ini";
    {
        // The inner scope ends this TIniFile before WriteIniFile works on the same path.
        TIniFile ini(file);
        ini.WriteString("DATASTS", "OLDKEY", "x");
        ini.WriteString("OTHER", "KEEP", "y");
    }
    TDataInfomation info;
    TDataInfomationRec rec;
    // Status is 2 but OpCode and Operator stay unset, so the missing OPCODE and OPERATOR keys
    // below come from the empty values and not from the status. The share pair is filled in and
    // must appear.
    rec.Status = 2;
    rec.ShareStatus = 2;
    rec.ShareOpCode = 100010;
    rec.ShareOperator = "山田①";
    rec.Shougou = "㈱テスト";
    rec.VerMajor = 12;
    info.WriteIniFile(folder, {}, rec);

    TIniFile ini(file);
    EXPECT_FALSE(ini.ValueExists("DATASTS", "OLDKEY"));
    EXPECT_EQ(ini.ReadString("OTHER", "KEEP"), "y");
    EXPECT_EQ(ini.ReadInteger("DATASTS", "STATUS", 0), 2);
    EXPECT_FALSE(ini.ValueExists("DATASTS", "OPCODE"));
    EXPECT_FALSE(ini.ValueExists("DATASTS", "OPERATOR"));
    EXPECT_EQ(ini.ReadString("DATASTS", "SHARE_OPERATOR"), "山田①");
    // Just VerMajor was set, so the unset minor numbers are written as zeros: 12 becomes 12.0.0.
    EXPECT_EQ(ini.ReadString("DATAINFO", "VERSION1"), "12.0.0");
    // The first and last key pin the order in which the section is written, not just its content.
    EXPECT_EQ(ini.ReadSection("DATAINFO").front(), "DATALISTNAME");
    EXPECT_EQ(ini.ReadSection("DATAINFO").back(), "CLOUD_SHARE");
    // Code page 932 on disk.
    EXPECT_NE(ReadFileBytes(file).find(cp932::Encode("㈱テスト")), std::string::npos);

    // The server modes keep the information in the system database only.
    fs::remove(file);
    // The file was removed just before, so its absence at the end shows that neither WriteIniFile
    // nor SetDataStatus creates it in this mode.
    info.ServerMode = 1;
    info.WriteIniFile(folder, {}, rec);
    info.SetDataStatus(folder, 10);
    EXPECT_FALSE(fs::exists(file));
}

// The operator keys come and go with the status: a status of 10 or a share status of 2 records who
// set it, and going back to 1 removes the keys again.
TEST_F(DataInfomationTest, StatusKeysFollowTheStatus) {
    Build({});
    const std::string folder = dir_ / "ds";
    fs::create_directories(folder);
    TDataInfomation info;
    // The test writes no vlacc.ini beforehand, so SetDataStatus has to create it.
    info.SetDataStatus(folder, 10);
    TIniFile ini(folder + "/vlacc.ini");
    EXPECT_EQ(ini.ReadInteger("DATASTS", "STATUS", 0), 10);
    EXPECT_EQ(ini.ReadInteger("DATASTS", "OPCODE", 0), SystemDef().OpCode);
    info.SetDataStatus(folder, 1);
    // The file was changed through info and not through this object, so it must be reloaded before
    // each new look.
    ini.Reload();
    EXPECT_EQ(ini.ReadInteger("DATASTS", "STATUS", 0), 1);
    EXPECT_FALSE(ini.ValueExists("DATASTS", "OPCODE"));
    EXPECT_FALSE(ini.ValueExists("DATASTS", "OPERATOR"));

    // The result tells whether the share status changed: going from unset to 2 gives true, and
    // asking for 2 again gives false.
    EXPECT_TRUE(info.ChangeShareStatus(folder, 2));
    EXPECT_FALSE(info.ChangeShareStatus(folder, 2));
    ini.Reload();
    EXPECT_EQ(ini.ReadInteger("DATASTS", "SHARE_OPCODE", 0), SystemDef().OpCode);
    EXPECT_TRUE(info.ChangeShareStatus(folder, 1));
    ini.Reload();
    EXPECT_FALSE(ini.ValueExists("DATASTS", "SHARE_OPCODE"));
}

// ReadIniFile goes through its sources in turn: nothing at all, an information file alone, a
// database alone, and a database file that cannot be opened.
TEST_F(DataInfomationTest, ReadingTheInformationFile) {
    fixture::TDataSetOptions noInfo;
    // This second data set is built without an information file and serves the database-only part
    // below.
    noInfo.WriteInfoFile = false;
    auto o = OneDataSet();
    o.DataSets.push_back(noInfo);
    Build(o);
    TDataInfomation info;
    TDataInfomationRec rec;

    const std::string folder = dir_ / "plain";
    fs::create_directories(folder);
    EXPECT_FALSE(info.ReadIniFile({}, folder, rec));  // neither database nor information file
    // An empty folder name is answered with true, unlike an existing folder with nothing in it.
    EXPECT_TRUE(info.ReadIniFile({}, {}, rec));

    {
        TIniFile ini(folder + "/vlacc.ini");
        // The version is deliberately short: 12 has to read as 12, 0, 0.
        ini.WriteString("DATAINFO", "VERSION1", "12");
        ini.WriteString("DATAINFO", "SHOUGOU", "商号だけ");
        ini.WriteString("DATASTS", "OPCODE", "5");
    }
    ASSERT_TRUE(info.ReadIniFile({}, folder, rec));
    // A missing status key reads as 1, not as 0, because 0 stands for a database that cannot be
    // opened.
    EXPECT_EQ(rec.Status, 1);  // the key is missing
    EXPECT_EQ(rec.ShareStatus, 1);
    EXPECT_EQ(rec.OpCode, 5);
    EXPECT_EQ(rec.VerMajor, 12);
    EXPECT_EQ(rec.VerMinor1, 0);
    EXPECT_EQ(rec.VerMinor2, 0);
    // No DATALISTNAME was written, so the list name falls back to the SHOUGOU value.
    EXPECT_EQ(rec.DataListName, "商号だけ");

    // A database without its information file gets one, written free.
    const auto& ds = Data(1);
    ASSERT_FALSE(fs::exists(ds.InfoFile));
    // Reading has a side effect here: the values are collected from the database and vlacc.ini is
    // created along the way.
    ASSERT_TRUE(info.ReadIniFile({}, ds.Folder, rec));
    EXPECT_TRUE(fs::exists(ds.InfoFile));
    EXPECT_EQ(rec.Status, 1);
    EXPECT_EQ(rec.Shougou, "株式会社ゾルメク商事");
    EXPECT_EQ(rec.Version2, "20版");

    // A file that cannot be opened as a database: status 0.
    const std::string junk = dir_ / "junk";
    fs::create_directories(junk);
    WriteFileBytes(junk + "/vlacc.fdb", std::string(16384, 'x'));
    // The call still returns true for the junk file, so a caller has to look at Status to tell it
    // from a usable data set.
    ASSERT_TRUE(info.ReadIniFile({}, junk, rec));
    EXPECT_EQ(rec.Status, 0);
    EXPECT_FALSE(dm->DatConnected());
}

// Each option set here comes back in a field of the record, some of them converted, so the
// expectations have to be changed together with the options.
TEST_F(DataInfomationTest, CollectedFromTheDatabase) {
    fixture::TDataSetOptions ds;
    ds.SITEN = 1;
    // The third facility has no code. It is left out of SitenCnt, which gives 2, but its five
    // journals still count: 12 + 30 + 5 = 47.
    ds.Facilities = {{"001", "本社", 12}, {"002", "支店", 30}, {"", "空き", 5}};
    ds.BUMON = 1;
    ds.Departments = {"営業部"};
    // Deleted journals appear in the total alone: 47 + 4 = 51.
    ds.DeletedJournals = 4;
    // The stored 2 is not passed through; the record just says that sharing is on, as CloudShare
    // 1.
    ds.CLOUD_LINE = 2;
    ds.READ_ONLY = 1;
    ds.DATALOCK = 3;
    // The first entry feeds GassanKbn and the second UseMyNumber.
    ds.Settings = {{"基本設定", "合算データ区分", "整数", "2"}, {"基本設定", "＃USE", "整数", "1"}};
    BuildWith(ds);
    ASSERT_TRUE(dm->fnAccDatConnected({}, Data().Folder));
    TDataInfomation info;
    TDataInfomationRec rec;
    ASSERT_TRUE(info.GetDataInfoRec(dm->IBTransactionDAT(), rec));
    EXPECT_EQ(rec.Status, 1);
    EXPECT_EQ(rec.Code, "0001");
    EXPECT_EQ(rec.Kishu, "2023/04/01");
    EXPECT_EQ(rec.Kimatu, "2024/03/31");
    EXPECT_EQ(rec.SitenCnt, 2);
    EXPECT_EQ(rec.BumonCnt, 1);
    EXPECT_EQ(rec.Siwake, 47);
    EXPECT_EQ(rec.TotalSiwake, 51);
    EXPECT_EQ(rec.GassanKbn, 2);
    EXPECT_EQ(rec.UseMyNumber, 1);
    EXPECT_EQ(rec.CloudShare, 1);
    EXPECT_EQ(rec.ReadOnly, 1);
    EXPECT_EQ(rec.UpdateLock, 3);
    EXPECT_EQ(rec.Version2, "20版");
    // GetDataInfoRec works on the caller's transaction and leaves it inactive, while the
    // connection that the caller opened stays open.
    EXPECT_FALSE(dm->IBTransactionDAT().Active());
    EXPECT_TRUE(dm->DatConnected());
}

// The consolidation kind is read with a fallback: a store that cannot give it leaves it 0 and the
// rest of the block stands.
TEST_F(DataInfomationTest, AnUnreadableConsolidationKindReadsAsZero) {
    fixture::TDataSetOptions ds;
    // The consolidation entry is left out, so reading it has to insert a row into ACCREG, which
    // the trigger below refuses.
    ds.Settings = {{"基本設定", "＃USE", "整数", "1"}};
    BuildWith(ds);
    // The missing entry cannot be created.
    Exec(Data().DataFile, {"CREATE EXCEPTION E_REFUSED 'refused'"});
    // The trigger refers to E_REFUSED, so the exception has to exist first and is created by its
    // own Exec call.
    Exec(Data().DataFile,
         {"CREATE TRIGGER ACCREG_REFUSE FOR ACCREG BEFORE INSERT AS BEGIN EXCEPTION E_REFUSED; END"});
    ASSERT_TRUE(dm->fnAccDatConnected({}, Data().Folder));
    TDataInfomation info;
    TDataInfomationRec rec;
    EXPECT_TRUE(info.GetDataInfoRec(dm->IBTransactionDAT(), rec));
    EXPECT_EQ(rec.GassanKbn, 0);
    EXPECT_EQ(rec.Code, "0001");
    EXPECT_EQ(rec.UseMyNumber, 1);
    EXPECT_EQ(rec.Version2, "20版");
    // The refused insert is swallowed quietly; showing a message would disturb a read that
    // otherwise succeeds.
    EXPECT_TRUE(ui().messages.empty());
}

// Both columns hold values in the database, yet a data set of version 11 reports them as 0, so the
// version decides and not the stored value.
TEST_F(DataInfomationTest, OlderVersionsLeaveCloudAndReadOnlyOff) {
    fixture::TDataSetOptions ds;
    ds.Version = "11.0.0";
    ds.CLOUD_LINE = 2;
    ds.READ_ONLY = 1;
    BuildWith(ds);
    TDataInfomation info;
    TDataInfomationRec rec;
    // GetDataInfoRecOfFolder opens the data set itself and lets it go again, which is why no
    // connection is left afterwards. It returns 1 when the record was filled and 0 for a folder
    // that does not exist.
    ASSERT_EQ(info.GetDataInfoRecOfFolder(Data().Folder, rec), 1);
    EXPECT_EQ(rec.CloudShare, 0);
    EXPECT_EQ(rec.ReadOnly, 0);
    EXPECT_EQ(rec.Version2, "19版");
    EXPECT_FALSE(dm->DatConnected());
    EXPECT_EQ(info.GetDataInfoRecOfFolder(dir_ / "missing", rec), 0);
}

// Covers the display name of a version and the parsing and ordering of version texts.
TEST_F(DataInfomationTest, VersionNamesAndVersionTexts) {
    fixture::TInstallationOptions o;
    o.ProductSubkey = "VorlinZaimu13";
    o.ProductVersion = "13.1.0";
    o.ProductType = "21版";
    Build(o);
    TDataInfomation info;
    // With a minor number of 0 the name is the major number plus 8 in two digits: 1 gives 09, 4
    // gives 12 and 12 gives 20.
    EXPECT_EQ(info.VersionName(1, 0), "09版");
    EXPECT_EQ(info.VersionName(4, 0), "12版");
    EXPECT_EQ(info.VersionName(12, 0), "20版");
    // A minor number other than 0 has no such name and is shown as plain numbers. 13.1 is the
    // exception because it matches the version of the installed product, whose type text is used.
    EXPECT_EQ(info.VersionName(11, 9), "11.9");
    EXPECT_EQ(info.VersionName(13, 1), "21版");
    // With the edition flag set, even 1.0 is shown as numbers. The flag is set before the new
    // object is constructed.
    SystemDef().OemEdition = 1;
    EXPECT_EQ(TDataInfomation().VersionName(1, 0), "1.0");

    // Missing parts become 0, a part that is not a number becomes 0 without spooling the rest, and
    // a fifth part is dropped.
    struct Case {
        std::string text;
        int major, minor1, minor2, minor3;
    } cases[] = {{"", 0, 0, 0, 0}, {"12", 12, 0, 0, 0}, {"12.1.2.3.9", 12, 1, 2, 3}, {"x.5", 0, 5, 0, 0}};
    for (const auto& c : cases) {
        const TVersionRec v = TVersionRec::Parse(c.text);
        EXPECT_EQ(v.Major, c.major) << c.text;
        EXPECT_EQ(v.Minor1, c.minor1) << c.text;
        EXPECT_EQ(v.Minor2, c.minor2) << c.text;
        EXPECT_EQ(v.Minor3, c.minor3) << c.text;
    }
    // The largest tested minor numbers must not carry over into the major number when keys are
    // compared.
    EXPECT_LT(TVersionRec::Parse("11.255.255").Key(), TVersionRec::Parse("12.0.0").Key());
    // The fourth number is parsed but does not take part in the key, so versions that differ there
    // compare as equal.
    EXPECT_EQ(TVersionRec::Parse("12.0.0.7").Key(), TVersionRec::Parse("12.0.0").Key());
}

// Access needs a grant for both facilities when branches are in use. Without branch use one grant
// is enough, and job level 9 needs none.
TEST_F(DataInfomationTest, RightsToUseADataSet) {
    const std::vector<fixture::TFixtureFacility> two = {{"001", "本社", 0}, {"002", "支店", 0}};
    struct Case {
        const char* name;
        int siten;
        // No value leaves the fixture's full grants in place, whereas an empty vector means that
        // nothing is granted.
        std::optional<std::vector<fixture::TFixtureGrant>> grants;
        int jobLevel;
        bool expected;
    } cases[] = {
        {"every facility granted", 1, std::nullopt, 1, true},
        {"no default facility", 1, std::vector<fixture::TFixtureGrant>{}, 1, false},
        {"one of two facilities", 1, std::vector<fixture::TFixtureGrant>{{99, "001", true, true}}, 1, false},
        {"one of two without branch use", 0, std::vector<fixture::TFixtureGrant>{{99, "001", true, true}}, 1,
         true},
        {"job level 9", 1, std::vector<fixture::TFixtureGrant>{}, 9, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::TDataSetOptions ds;
        ds.SITEN = c.siten;
        ds.Facilities = two;
        ds.Grants = c.grants;
        BuildWith(ds, c.jobLevel);
        TDataInfomation info;
        // The check connects to the data set by itself and must let it go whether it grants or
        // refuses.
        EXPECT_EQ(info.IsDataSiyouKengen(Data().Folder), c.expected);
        EXPECT_FALSE(dm->DatConnected());
        if (c.expected) {
            EXPECT_TRUE(ui().messages2.empty());
        } else {
            // Two refused cases follow each other and each expects exactly one message, so the
            // recorded messages must start empty for every case.
            ASSERT_EQ(ui().messages2.size(), 1u);
            EXPECT_EQ(ui().messages2[0].Caption, "情報");
            EXPECT_EQ(ui().messages2[0].Lines.at(0).Text,
                      "このデータを扱う権限がありません、他のデータを選択して下さい。");
        }
        EXPECT_TRUE(ui().messages.empty());
    }
    TDataInfomation info;
    // An empty folder name is refused, but a folder without a database passes: there is nothing in
    // it that could deny the right.
    EXPECT_FALSE(info.IsDataSiyouKengen(""));
    EXPECT_TRUE(info.IsDataSiyouKengen(dir_ / "no database here"));
}

// The scripted UI answers the password prompts from the passwords list, in place of a person.
TEST_F(DataInfomationTest, PasswordCheckOfADataSet) {
    fixture::TDataSetOptions ds;
    ds.Version = "6.0.0";
    ds.Settings = {{"基本設定", "データパスワード", "文字", "secret"}};
    BuildWith(ds);
    TDataInfomation info;
    ui().passwords = {"secret"};
    EXPECT_TRUE(info.IsDataPasswordAuth(Data().Folder));
    EXPECT_TRUE(ui().messages2.empty());

    // The comparison is case-sensitive, so Secret does not match secret. Three wrong answers end
    // in a single message, not one for each try.
    ui().passwords = {"Secret", "x", "y"};
    EXPECT_FALSE(info.IsDataPasswordAuth(Data().Folder));
    ASSERT_EQ(ui().messages2.size(), 1u);
    EXPECT_EQ(ui().messages2[0].Lines.at(0).Text,
              "このデータに設定されている「パスワード」と一致しませんでした。");
    EXPECT_FALSE(dm->DatConnected());
    EXPECT_FALSE(info.IsDataPasswordAuth(""));
}

// UpdateDataInfomation opens the data set, writes three fields of the record to ACCDEF1 and closes
// the data set again.
TEST_F(DataInfomationTest, UpdateWritesTheListNameLockAndReadOnlyBack) {
    BuildWith({});
    TDataInfomation info;
    TDataInfomationRec rec;
    // The leading full-width space takes two bytes in code page 932, so a field of 40 bytes holds
    // it and 38 letters. Trimming after the cut leaves the 38 letters expected below; trimming
    // first would leave 40.
    rec.DataListName = "　" + std::string(45, 'A');
    rec.UpdateLock = 1;
    rec.ReadOnly = 1;
    ASSERT_TRUE(info.UpdateDataInfomation({}, Data().Folder, rec));
    EXPECT_FALSE(dm->DatConnected());
    // Joining the columns lets one comparison check the name, the lock and the read-only flag.
    EXPECT_EQ(Column(Data().DataFile, "SELECT ENTTEXT || '|' || DATALOCK || '|' || READ_ONLY FROM ACCDEF1"),
              std::vector<std::string>{std::string(38, 'A') + "|1|1"});

    // A blank name keeps the data set's own name.
    rec.DataListName = " ";
    rec.UpdateLock = 0;
    // The name column must still hold the 38 letters of the first update, not a blank.
    ASSERT_TRUE(info.UpdateDataInfomation({}, Data().Folder, rec));
    EXPECT_EQ(Column(Data().DataFile, "SELECT ENTTEXT FROM ACCDEF1"),
              std::vector<std::string>{std::string(38, 'A')});
}

// Both sections are made stale first, so that refreshing one of them shows whether the other is
// left alone.
TEST_F(DataInfomationTest, RefreshRewritesOneSectionFromTheDatabase) {
    BuildWith({});
    const auto& ds = Data();
    {
        TIniFile ini(ds.InfoFile);
        ini.WriteString("DATAINFO", "SHOUGOU", "古い");
        ini.WriteInteger("DATASTS", "STATUS", 2);
    }
    TDataInfomation info;
    info.RefreshIniFile(ds.Folder, "DATAINFO");
    TIniFile ini(ds.InfoFile);
    EXPECT_EQ(ini.ReadString("DATAINFO", "SHOUGOU"), "株式会社ゾルメク商事");
    // The stale status survives the refresh of DATAINFO and falls back to 1 only when DATASTS is
    // refreshed in turn.
    EXPECT_EQ(ini.ReadInteger("DATASTS", "STATUS", 0), 2);
    info.RefreshIniFile(ds.Folder, "DATASTS");
    ini.Reload();
    EXPECT_EQ(ini.ReadInteger("DATASTS", "STATUS", 0), 1);
    EXPECT_FALSE(dm->DatConnected());
}

// The period of a data set without dates is the zero date's, formatted like any other.
TEST_F(DataInfomationTest, ZeroPeriodDatesAreFormatted) {
    BuildWith({});
    // 1899-12-30 is day zero of the Delphi date type. One column is NULL and the other holds that
    // date, and both must give the same text.
    Exec(Data().DataFile, {"UPDATE ACCDEF1 SET KISHU=NULL, KIMATU='1899-12-30'"});
    TDataInfomation info;
    TDataInfomationRec rec;
    ASSERT_EQ(info.GetDataInfoRecOfFolder(Data().Folder, rec), 1);
    EXPECT_EQ(rec.Kishu, "1899/12/30");
    EXPECT_EQ(rec.Kimatu, "1899/12/30");
}

// An update whose data set cannot be connected lets its connection go all the same: a later
// reconnection after a network error must not try the missing data set and end the program.
TEST_F(DataInfomationTest, FailedUpdateLeavesNoDataSetToReconnect) {
    BuildWith({});
    // The configured data path is valid, so a reconnection attempt can fail only through something
    // the failed update left behind.
    SystemDef().DataPath = Data().Folder;
    TDataInfomation info;
    TDataInfomationRec rec;
    rec.DataListName = "名前";
    EXPECT_FALSE(info.UpdateDataInfomation({}, dir_ / "missing", rec));
    EXPECT_FALSE(dm->DatConnected());
    // The failed update may have reported its own error; the checks below concern the network
    // error alone.
    ui().messages.clear();
    // Reconnection is allowed here, so the reporter closes and reopens the databases. If the
    // missing folder were still set as the data set, its reopening would fail and the application
    // would be told to end.
    ReportDbError(EFbError("network", -902, 335544721), "TDM.fnGetSysDef", "x", true);
    EXPECT_FALSE(ConnectionLost());
    EXPECT_FALSE(ui().terminateRequested);
    EXPECT_TRUE(dm->DefConnected());
}

}  // namespace
