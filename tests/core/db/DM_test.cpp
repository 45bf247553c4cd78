// The data module's connections, operator settings, eras and basic settings.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "DMTestEnv.h"
#include "db/DataInfomation.h"
#include "db/TextCodec.h"
#include "db/fb/FbError.h"
#include "platform/IniFile.h"

namespace fs = std::filesystem;

// POSIX leaves this declaration to the program. The process test below copies its entries into the
// environment of the helper process.
extern char** environ;

namespace {

// One recorded call of the verification hook. The quiet value starts at -1 so that a field never
// filled differs from both 0 and 1.
struct VerifyCall {
    std::string host, path;
    int quiet = -1;
};

// Tests that look at the recorded calls must run InstallRecorder first, because calls_ is null
// until then.
class DMConnectTest : public DMTestBase {
  protected:
    // Records the verification calls instead of validating.
    std::vector<VerifyCall> InstallRecorder() {
        // The vector is shared with the hook. The lambda captures its own shared pointer instead
        // of the fixture, so the vector still exists if the hook outlives the test object.
        calls_ = std::make_shared<std::vector<VerifyCall>>();
        auto calls = calls_;
        HostHooks().DataVerify = [calls](const std::string& h, const std::string& p, int q, int& r) {
            calls->push_back({h, p, q});
            r = 1;
        };
        return {};
    }
    std::shared_ptr<std::vector<VerifyCall>> calls_;
};

TEST_F(DMConnectTest, DatabaseNameFollowsModeAndHost) {
    Build({});
    struct Case {
        int mode;
        std::string host;
        std::string expected;
    } cases[] = {
        {0, "", "/d/x/vlacc.fdb"},          {0, "srv", "/d/x/vlacc.fdb"},
        {1, "127.0.0.1", "/d/x/vlacc.fdb"}, {1, "srv", "srv:/d/x/vlacc.fdb"},
        {2, "srv", "srv:/d/x/vlacc.fdb"},
    };
    for (const auto& c : cases) {
        SystemDef().ConnectionMode = static_cast<std::uint8_t>(c.mode);
        EXPECT_EQ(dm->DatabaseName(1, c.host, "/d/x"), c.expected) << c.mode << " " << c.host;
    }
    // The first argument 0 asks for the system database. Its folder comes from SysDir, so the
    // third argument has no effect, and the slash at the end of "/s/" is not doubled.
    SystemDef().ConnectionMode = 1;
    SystemDef().SysDir = "/s/";
    EXPECT_EQ(dm->DatabaseName(0, "srv", "ignored"), "srv:/s/vlaccdef.fdb");
}

TEST_F(DMConnectTest, SystemDatabaseConnectsOnceAndReportsFailures) {
    Build({});
    // Already connected: nothing is looked at again, not even a folder that no longer exists.
    SystemDef().SysDir = (dir_ / "nowhere");
    // True comes back although SysDir now points to a folder that was never created, which shows
    // that an existing connection is kept as it is.
    EXPECT_TRUE(dm->fnAccDefConnected({}, true));
    EXPECT_TRUE(ui().messages.empty());

    // Without the connection the next call has to use the changed SysDir and fails.
    dm->AccDefDisConnect();
    EXPECT_FALSE(dm->DefConnected());
    EXPECT_FALSE(dm->fnAccDefConnected({}, true));
    ASSERT_EQ(ui().messages.size(), 1u);
    // A search from the end limited to position 0 is a test for the beginning of the text, so what
    // follows the fixed sentence may vary.
    EXPECT_EQ(ui().messages[0].text.rfind("システムデータベースの接続処理に失敗しました。", 0), 0u);
    // With false as the second argument the failure reaches the caller as an exception. With true
    // it became one message and the result false.
    EXPECT_THROW(dm->fnAccDefConnected({}, false), EFbError);
}

TEST_F(DMConnectTest, MarkInUseAndFreeWriteTheInformationFileAndRefreshTheList) {
    Build(OneDataSet());
    const auto& ds = Data();
    // A stale list row and a share mark that the opening rewrites.
    Exec(inst.SystemDatabase,
         {"UPDATE DATALIST SET SHOUGOU='古い名前', VER_MAJOR=1 WHERE REC=" + std::to_string(ds.Rec)});
    {
        TIniFile ini(ds.InfoFile);
        // Both values differ from what is expected later: the status must become 1 and the
        // operator code must disappear. Neither check could pass if the opening left the share
        // mark alone.
        ini.WriteInteger("DATASTS", "SHARE_STATUS", 2);
        ini.WriteInteger("DATASTS", "SHARE_OPCODE", 7);
    }

    ASSERT_TRUE(ConnectDataSetInUse({}, ds.Folder));
    {
        // A new object reads the file after the opening, so the values do not come from the one
        // that wrote the old share mark.
        TIniFile ini(ds.InfoFile);
        EXPECT_EQ(ini.ReadInteger("DATASTS", "STATUS", 0), 2);
        EXPECT_EQ(ini.ReadInteger("DATASTS", "OPCODE", 0), SystemDef().OpCode);
        EXPECT_EQ(ini.ReadString("DATASTS", "OPERATOR"), "管理者");
        EXPECT_EQ(ini.ReadInteger("DATASTS", "SHARE_STATUS", 0), 1);
        // The key itself must be gone. Reading it with a default of 0 could not tell a removed key
        // from a stored 0.
        EXPECT_FALSE(ini.ValueExists("DATASTS", "SHARE_OPCODE"));
        EXPECT_EQ(ini.ReadString("DATAINFO", "SHOUGOU"), "株式会社ゾルメク商事");
        EXPECT_EQ(ini.ReadString("DATAINFO", "VERSION1"), "12.0.0");
    }

    // The release closes the data set and turns the mark back: STATUS goes from 2 to 1, and the
    // operator's code and name are removed instead of being emptied.
    ReleaseDataSet(ds.Folder, true, true);
    EXPECT_FALSE(dm->DatConnected());
    TIniFile ini(ds.InfoFile);
    EXPECT_EQ(ini.ReadInteger("DATASTS", "STATUS", 0), 1);
    EXPECT_FALSE(ini.ValueExists("DATASTS", "OPCODE"));
    EXPECT_FALSE(ini.ValueExists("DATASTS", "OPERATOR"));
    // Column returns just the first column of a row, so the three values are joined into one text
    // with a bar between them.
    const auto row = Column(inst.SystemDatabase,
                            "SELECT SHOUGOU || '|' || VER_MAJOR || '|' || VER_TEXT FROM "
                            "DATALIST WHERE REC=" +
                                std::to_string(ds.Rec));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0], "株式会社ゾルメク商事|12|20版");
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(DMConnectTest, ClientServerModeWritesNoInformationFile) {
    Build(OneDataSet());
    const auto& ds = Data();
    // The file is removed beforehand, so its absence at the end covers both the opening and the
    // release: if either wrote it, the last check would fail.
    fs::remove(ds.InfoFile);
    // The mode changes after Build, when the system database is already connected. Only the work
    // on the data set runs in client/server mode.
    SystemDef().ConnectionMode = 1;
    SystemDef().HostName = "127.0.0.1";  // this machine: embedded
    ASSERT_TRUE(ConnectDataSetInUse({}, ds.Folder));
    ReleaseDataSet(ds.Folder, true, false);
    EXPECT_FALSE(fs::exists(ds.InfoFile));
}

TEST_F(DMConnectTest, FailedConnectionRunsTheQuietCheckUnlessTheFileIsUnreachable) {
    Build({});
    // The recorder takes the place of the real check, so the test sees whether the check was asked
    // for and with which arguments.
    InstallRecorder();
    const std::string message =
        "ユーザーデータベースの接続処理に失敗しました。\rDBファイルが削除、破損 または "
        "使用中の可能性がありますので接続パスを確認して下さい。";

    // Missing file: input/output error, no check.
    const std::string missing = dir_ / "missing";
    // Build was given no data set and nothing creates this folder, so the connection fails because
    // the file is not there.
    EXPECT_FALSE(dm->fnAccDatConnected({}, missing));
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text.rfind(message, 0), 0u);
    EXPECT_TRUE(calls_->empty());

    // A file that is not a database: another engine error, checked quietly.
    const std::string junk = dir_ / "junk";
    fs::create_directories(junk);
    // The file exists and can be read, but its 16384 equal bytes hold no database header. The
    // failure therefore differs from that of a missing file.
    WriteFileBytes(junk + "/vlacc.fdb", std::string(16384, 'x'));
    EXPECT_FALSE(dm->fnAccDatConnected({}, junk));
    ASSERT_EQ(calls_->size(), 1u);
    EXPECT_EQ((*calls_)[0].path, junk);
    EXPECT_EQ((*calls_)[0].quiet, 1);

    // The switch off and not forced: no check at all.
    dm->Shared.DataBrokenCheck = 0;
    EXPECT_FALSE(dm->fnAccDatConnected({}, junk));
    EXPECT_EQ(calls_->size(), 1u);
}

// Holds a database open from a second process (started by the test below).
TEST(DMHolder, DISABLED_HoldWhenAsked) {
    // The parent passes both paths through the environment. The name prefix keeps this test out of
    // normal runs, and the skip below covers a run that includes disabled tests without these
    // variables.
    const char* path = std::getenv("RENDO_TEST_HOLD_DB");
    const char* ready = std::getenv("RENDO_TEST_HOLD_READY");
    if (!path || !ready) GTEST_SKIP() << "runs only as the helper process of the attachment-conflict test";
    // The connection lives until the end of the test body, so the database stays open for as long
    // as the loop below waits.
    auto conn = TFbConnection::Attach(DMTestBase::Params(path));
    // The file is written after the attachment has succeeded, so its existence tells the parent
    // that the database is held. The wait for its removal lasts at most 600 times 50 ms, about 30
    // seconds.
    WriteFileBytes(ready, "1");
    // Bounded: the parent removes the file when done; never hang a run.
    for (int i = 0; i < 600 && fs::exists(ready); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// The parent starts its own program again as the helper, waits for the ready file, tries to open
// the held data set, and then lets the helper end before it judges the results.
TEST_F(DMConnectTest, SecondProcessHoldingTheDataSetGivesTheIoErrorWithoutCheck) {
    Build(OneDataSet());
    InstallRecorder();
    const auto& ds = Data();
    const std::string ready = dir_ / "ready";
    // On Linux this link leads to the running program, so the helper is the same test binary
    // whatever path it was started with.
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> envText;
    std::string asan = "ASAN_OPTIONS=detect_leaks=0";
    for (char** e = environ; *e; ++e) {
        // 13 is the length of "ASAN_OPTIONS=". An existing entry keeps its options and gets the
        // leak setting at its end, where it overrides an earlier one. It is left out of envText
        // here, so the variable is passed just once.
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) == 0)
            asan = std::string(*e) + ":detect_leaks=0";
        else
            envText.push_back(*e);
    }
    // The helper's own leak check at its exit is not what is tested here: under the sanitizers its
    // tracer has been seen to crash while the engine's threads wind down, which said nothing of this test.
    envText.push_back(asan);
    envText.push_back("RENDO_TEST_HOLD_DB=" + ds.DataFile);
    envText.push_back("RENDO_TEST_HOLD_READY=" + ready);
    // These pointers lead into the strings of envText, so they are collected after the last
    // push_back. A later one could move the strings and leave the pointers dangling.
    std::vector<char*> envp;
    for (auto& s : envText) envp.push_back(s.data());
    // posix_spawn finds the end of the environment, as of the argument list, by a null pointer.
    envp.push_back(nullptr);
    // The argument list takes pointers to writable characters, so the texts are kept in named
    // strings that live past the spawn call.
    std::string arg0 = exe, arg1 = "--gtest_filter=DMHolder.DISABLED_HoldWhenAsked",
                arg2 = "--gtest_also_run_disabled_tests";
    char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    // Waits at most 400 times 25 ms, about 10 seconds, for the helper to report the open database.
    for (int i = 0; i < 400 && !fs::exists(ready); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // The result is kept instead of asserted here. An assertion would leave the test at once, with
    // the helper still running and not waited for.
    const bool held = fs::exists(ready);

    // The opening is tried only while the helper is known to hold the database. Otherwise a
    // failure would say nothing about the conflict.
    const bool connected = held && ConnectDataSetInUse({}, ds.Folder);
    // Removing the file ends the helper's loop. It has to come before waitpid, which would
    // otherwise block until the helper's own time limit.
    fs::remove(ready);
    int status = 0;
    // Once waitpid returns, the helper and its attachment are gone, which the last opening in this
    // test relies on.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(held) << "the helper process did not open the database";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "helper process status " << status;
    EXPECT_FALSE(connected);
    ASSERT_EQ(ui().messages.size(), 1u);
    // The message carries the engine's error number, here that of the input/output error, for
    // which the quiet check is not run.
    EXPECT_NE(ui().messages[0].text.find("335544344"), std::string::npos);
    EXPECT_TRUE(calls_->empty());
    // Once released the data set opens.
    EXPECT_TRUE(dm->fnAccDatConnected({}, ds.Folder));
}

// Adds nothing to the base class. It gives the tests of the operator settings a suite name of
// their own.
class DMSysDefTest : public DMTestBase {};

TEST_F(DMSysDefTest, MissingRowIsInsertedWithDefaultsAndVariablesAreCreated) {
    auto o = OneDataSet();
    o.AllFacilities = 1;
    Build(o);
    // The group's corruption-check switch already set to off.
    Exec(inst.SystemDatabase,
         {"INSERT INTO SYSREG (OPCODE,SCODE,STYPE,STEXT) VALUES (" +
          std::to_string(inst.GroupId * 10000 + 9999) + ",'データ破損チェック区','整数','0')"});
    // The operator has no row in SYSDEF yet, so the call has to insert one, and the settings
    // checked next are its defaults.
    ASSERT_TRUE(dm->fnGetSysDef());
    EXPECT_EQ(dm->SysDef.NetColor1, 14155735);
    EXPECT_EQ(dm->SysDef.PLineColor2, 30976);
    EXPECT_EQ(dm->SysDef.DicTekAuto, 1);
    EXPECT_EQ(dm->SysDef.DicSwitch, 0);
    EXPECT_EQ(dm->SysDef.SankakuPlus, 1);
    EXPECT_EQ(dm->SysDef.ColHeaderGradColor1, 16777215);
    EXPECT_EQ(dm->SysDef.ColHeaderGradColor2, 12303291);
    // The stored 0 is kept: a value already in SYSREG is read and not replaced by a default.
    EXPECT_EQ(dm->Shared.DataBrokenCheck, 0);
    EXPECT_EQ(dm->Shared.AllSisetu, 1);
    EXPECT_EQ(dm->Shared.OfficeName, "ゾルメク会計事務所");
    EXPECT_EQ(dm->Shared.OfficeTel, "03-1234-5678");
    EXPECT_EQ(dm->Shared.SysVerMajor, 12);
    EXPECT_EQ(dm->Shared.Variables.at("試算表タイトル"), "試　算　表");
    const std::string key = std::to_string(SystemDef().OpCode);
    // Exactly one row under the operator's code shows that the missing row was saved and not
    // merely filled in memory.
    EXPECT_EQ(Column(inst.SystemDatabase, "SELECT COUNT(*) FROM SYSDEF WHERE OPCODE=" + key),
              std::vector<std::string>{"1"});
    EXPECT_EQ(Column(inst.SystemDatabase,
                     "SELECT STEXT FROM SYSREG WHERE OPCODE=" + key + " AND SCODE='摘要＿辞書開く区分'"),
              std::vector<std::string>{"1"});
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(DMSysDefTest, WrittenSettingsReadBack) {
    fixture::TInstallationOptions o;
    o.Operators[0].DataDir = "/somewhere/0001";
    Build(o);
    ASSERT_TRUE(dm->fnGetSysDef());
    // The data folder comes from the operator's row but is kept in SystemDef(), not in the SysDef
    // record.
    EXPECT_EQ(SystemDef().DataPath, "/somewhere/0001");

    SystemDef().DataPath = "/elsewhere/0002";
    // Several settings share one number. Bits are counted from 1, so Reserve4Bit[4] gives 1 << 3 =
    // 8, and choice 2 gives 1 << 5 = 32, together 40 in RESERVE4. Reserve2Bit[2] gives 1 << 1 = 2
    // in RESERVE2.
    dm->SysDef.Reserve4Bit[4] = true;
    dm->SysDef.Reserve4Choice = 2;
    dm->SysDef.Reserve2Bit[2] = true;
    dm->SysDef.MFWidth = 1024;
    dm->SysDef.FontName = "ＭＳ ゴシック";
    ASSERT_TRUE(dm->fnPutSysDef());
    EXPECT_EQ(Column(inst.SystemDatabase, "SELECT RESERVE4 || '|' || RESERVE2 FROM SYSDEF WHERE OPCODE=" +
                                              std::to_string(SystemDef().OpCode)),
              std::vector<std::string>{std::to_string((1 << 3) | (1 << 5)) + "|2"});

    // A fresh record drops the values set above, so those found in it afterwards must have come
    // from the database.
    dm->SysDef = TSysDefRec{};
    ASSERT_TRUE(dm->fnGetSysDef());
    EXPECT_EQ(SystemDef().DataPath, "/elsewhere/0002");
    EXPECT_TRUE(dm->SysDef.Reserve4Bit[4]);
    EXPECT_EQ(dm->SysDef.Reserve4Choice, 2);
    EXPECT_TRUE(dm->SysDef.Reserve2Bit[2]);
    EXPECT_EQ(dm->SysDef.MFWidth, 1024);
    EXPECT_EQ(dm->SysDef.FontName, "ＭＳ ゴシック");
}

TEST_F(DMSysDefTest, FailureIsReportedAndRolledBack) {
    Build({});
    // The missing table lets the reading fail after the operator's row has been inserted, so there
    // is something to roll back.
    Exec(inst.SystemDatabase, {"DROP TABLE SYSTEMINI"});
    EXPECT_FALSE(dm->fnGetSysDef());
    ASSERT_FALSE(ui().messages.empty());
    EXPECT_EQ(ui().messages.back().text.rfind(
                  "システム情報の取得に失敗しました。\rアプリケーションを終了します。", 0),
              0u);
    EXPECT_FALSE(dm->IBTransactionDEF().Active());
    // The inserted row went with the rollback.
    EXPECT_EQ(Column(inst.SystemDatabase, "SELECT COUNT(*) FROM SYSDEF"), std::vector<std::string>{"0"});
}

TEST_F(DMSysDefTest, DeleteLogonInfoRemovesTheOperatorsRow) {
    Build({});
    const std::string key = std::to_string(SystemDef().OpCode);
    // Two operators are logged on. Only the row with the program's own code may go, so the row of
    // operator 1 must be the one that remains.
    Exec(inst.SystemDatabase,
         {"INSERT INTO LOGONUSERLIST (OPCODE,GROUPID,PCNAME) VALUES (" + key + ",10000,'PC-A')",
          "INSERT INTO LOGONUSERLIST (OPCODE,GROUPID,PCNAME) VALUES (1,10000,'PC-B')"});
    dm->DeleteLogonInfo();
    EXPECT_EQ(Column(inst.SystemDatabase, "SELECT OPCODE FROM LOGONUSERLIST"), std::vector<std::string>{"1"});
}

TEST_F(DMSysDefTest, EraListComesFromTheTableOrTheBuiltInEras) {
    fixture::TInstallationOptions o;
    // The first era is not one of the built-in ones, so finding it in the list proves that the
    // table was read.
    o.Eras = {{"新元", "N", TDate::FromYmd(2030, 1, 1)}, {"令和", "R", TDate::FromYmd(2019, 5, 1)}};
    Build(o);
    dm->LoadGengoList();
    ASSERT_EQ(GengoList().size(), 2u);
    EXPECT_EQ(GengoList()[0].Name, "新元");
    EXPECT_EQ(GengoList()[0].YearOffset, 2030);

    // An empty table does not give an empty list: the five built-in eras take over, from 令和 to 明治.
    Exec(inst.SystemDatabase, {"DELETE FROM GENGO"});
    dm->LoadGengoList();
    ASSERT_EQ(GengoList().size(), 5u);
    EXPECT_EQ(GengoList()[0].Name, "令和");
    EXPECT_EQ(GengoList()[4].Name, "明治");

    // The program's own connection is closed first so that it does not keep the table in use while
    // another connection drops it.
    dm->AccDefDisConnect();
    Exec(inst.SystemDatabase, {"DROP TABLE GENGO"});
    ASSERT_TRUE(dm->fnAccDefConnected({}, true));
    // The list still holds five eras from the previous load. Emptying it makes sure that the next
    // five come from this call.
    SetGengoList({});
    dm->LoadGengoList();
    EXPECT_EQ(GengoList().size(), 5u);
    EXPECT_TRUE(ui().messages.empty());
}

class DMAccInfoTest : public DMTestBase {
  protected:
    // Builds a new installation around this one data set, opens it and reads its basic settings.
    // False means that either step failed, and the settings are not read if the opening did not
    // succeed. Because Build replaces the previous installation, it can be called repeatedly in
    // one test.
    bool Open(const fixture::TDataSetOptions& ds) {
        auto o = OneDataSet();
        o.DataSets[0] = ds;
        Build(o);
        return dm->fnAccDatConnected({}, Data().Folder) && dm->fnGetAccInfo();
    }
};

TEST_F(DMAccInfoTest, ReadsTheRowAndTheDerivedValues) {
    fixture::TDataSetOptions ds;
    ds.TAXDEFUH = 1;
    ds.KURIKOSI1 = 0;
    ds.BUMON = 1;
    ds.Departments = {"営業部", "総務部"};
    ds.SIME = 31;
    ds.Settings = {{"基本設定", "一括税抜処理", "整数", "1"}, {"基本設定", "合算データ区分", "整数", "2"}};
    ASSERT_TRUE(Open(ds)) << (ui().messages.empty() ? "" : ui().messages[0].text);
    const TACCINF& a = AccInf();
    EXPECT_EQ(a.SHOUGOU, "株式会社ゾルメク商事");
    EXPECT_EQ(a.DataTypeName, "法人");
    EXPECT_EQ(a.CodeTypeName, "");
    EXPECT_EQ(a.KISHU, TDate::FromYmd(2023, 4, 1));
    // The closing day was stored as 31 and is reported as 99, so the value is converted on
    // reading.
    EXPECT_EQ(a.SIME, 99);
    EXPECT_EQ(a.KURIKOSI1, 0);  // the column exists and holds 0
    EXPECT_EQ(a.TotalName5880, "当期純利益");
    EXPECT_EQ(a.TotalName5580, "売上総利益");
    // The accounts are looked up by name. A corporation has 現金 and 受取手形 but no 事業主貸, and the
    // carry-over account is one of these entries.
    EXPECT_EQ(a.SystemCodes.count("現金"), 1u);
    EXPECT_EQ(a.SystemCodes.count("受取手形"), 1u);
    EXPECT_EQ(a.SystemCodes.count("事業主貸"), 0u);
    EXPECT_EQ(a.KurikosiCode.KCODE, a.SystemCodes.at("繰越利益剰余金").KCODE);
    EXPECT_EQ(a.BumonCount, 2);
    EXPECT_EQ(a.VerMajor, 12);
    // The setting is stored as 1 above, yet 0 is reported, so the stored text alone does not
    // decide this value.
    EXPECT_EQ(a.IkkatuZeinuki, 0);
    EXPECT_EQ(a.GassanKbn, 2);
    EXPECT_TRUE(a.TaxRate8);
    EXPECT_FALSE(a.TaxRate3);
    EXPECT_EQ(a.KobetuGenkaName, "個別原価");
    EXPECT_EQ(a.SisetuSentaku, 1);  // SITEN 0
    EXPECT_EQ(a.StartNo, 0);
    EXPECT_EQ(a.EndNo, 15);
    // The earlier periods follow from the start 2023/04/01: the previous one starts a year before,
    // on 2022/04/01, and ends the day before the current start. The one before that ends on
    // 2022/03/31, the day before the previous start.
    EXPECT_EQ(a.PrevKishu, TDate::FromYmd(2022, 4, 1));
    EXPECT_EQ(a.PrevKimatu, TDate::FromYmd(2023, 3, 31));
    EXPECT_EQ(a.PrevPrevKimatu, TDate::FromYmd(2022, 3, 31));
    EXPECT_TRUE(a.DataPassword.empty());
    // Reading creates the missing settings with their defaults.
    EXPECT_EQ(Column(Data().DataFile, "SELECT ATYPE || '|' || ATEXT FROM ACCREG WHERE ACODE='合算データ数'"),
              std::vector<std::string>{"整数|0"});
    EXPECT_FALSE(dm->IBTransactionDAT().Active());
}

TEST_F(DMAccInfoTest, OlderDataSetWithoutOptionalColumnsGetsTheDefaults) {
    fixture::TDataSetOptions ds;
    ds.OptionalColumns = false;
    ds.TAXDEFUH = 1;
    ASSERT_TRUE(Open(ds));
    const TACCINF& a = AccInf();
    // A missing column counts as 1 here, while the test above reads a stored 0 as 0. The default
    // must not replace a value that exists.
    EXPECT_EQ(a.KURIKOSI1, 1);
    EXPECT_EQ(a.KURIKOSI2, 1);
    EXPECT_EQ(a.READ_ONLY, 0);
    EXPECT_EQ(a.CLOUD_LINE, 0);
    EXPECT_EQ(a.SDAI_HASUU3, 0);
    EXPECT_TRUE(a.WEB_HOLDER.empty());
    EXPECT_TRUE(a.GENKA_HWORD[5].empty());
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(DMAccInfoTest, CodedPersonalNumberSettingsAreDecoded) {
    std::string key, value;
    // Both texts are encoded first, because the reading accepts only coded values. The key has
    // eleven characters, of which "KEY12345" is kept.
    ASSERT_TRUE(EncodeSettingText("KEY12345XYZ", key));
    ASSERT_TRUE(EncodeSettingText("番号の値", value));
    struct Case {
        const char* name;
        std::string keyText, valueText;
        std::string key, value;
    } cases[] = {
        {"coded: the key keeps its first eight characters", key, value, "KEY12345", "番号の値"},
        {"not coded", "plain", "plain", "", ""},
        {"missing", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::TDataSetOptions ds;
        // With an empty text no rows are written at all, which is the missing case. Missing and
        // uncoded values both lead to empty results without a message.
        if (!c.keyText.empty())
            ds.Settings = {{"基本設定", "＃KEY", "文字", c.keyText},
                           {"基本設定", "＃VALUE", "文字", c.valueText}};
        ASSERT_TRUE(Open(ds));
        EXPECT_EQ(AccInf().MyNumberKey, c.key);
        EXPECT_EQ(AccInf().MyNumberValue, c.value);
        dm->AccDatDisConnect();
    }
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(DMAccInfoTest, MedicalCorporationUsesItsOwnAccounts) {
    fixture::TDataSetOptions ds;
    ds.DATATYPE = fixture::kMedical;
    ds.CODETYPE = 1;
    ASSERT_TRUE(Open(ds));
    const TACCINF& a = AccInf();
    EXPECT_TRUE(a.IryouHoujin);
    EXPECT_EQ(a.DataTypeName, "医療法人");
    EXPECT_EQ(a.SystemCodes.count("受取手形"), 0u);
    ASSERT_EQ(a.SystemCodes.count("前期繰越利益"), 1u);
    // The carry-over account differs by data type: here it is 前期繰越利益, where an ordinary
    // corporation uses 繰越利益剰余金.
    EXPECT_EQ(a.KurikosiCode.KCODE, a.SystemCodes.at("前期繰越利益").KCODE);
}

TEST_F(DMAccInfoTest, FailuresShowTheMessageWithTheReason) {
    struct Case {
        const char* name;
        int dataType, codeType;
        bool row;
        std::string detail;
    } cases[] = {
        {"empty ACCDEF1", 1, 1, false, "基本設定(ACCDEF1)のレコードが見つかりませんでした。"},
        {"unknown data type", 4, 1, true,
         "このプログラムでは、該当のデータタイプを処理することが出来ません。(DataType=4)"},
        {"individual code type 5", 2, 5, true,
         "このプログラムでは、該当のコードタイプを処理することが出来ません。(CodeType=5)"},
        {"corporation code type 2", 1, 2, true,
         "このプログラムでは、該当のデータタイプを処理することが出来ません。(CodeType=2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::TDataSetOptions ds;
        ds.DATATYPE = c.dataType;
        ds.CODETYPE = c.codeType;
        ds.AccDef1Row = c.row;
        // The data set itself can be opened in each case. The failure comes from reading the basic
        // settings, as the message shows.
        EXPECT_FALSE(Open(ds));
        // Each Open brings a new scripted user interface, so the count starts at zero for every
        // case.
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].kind, TMsgKind::Error);
        // The whole text is compared, so both the blank lines and the reason after the detail
        // heading belong to the expectation.
        EXPECT_EQ(ui().messages[0].text, "基本情報の取得に失敗しました。\r\r\r[詳細情報]\r" + c.detail);
        EXPECT_FALSE(dm->IBTransactionDAT().Active());
    }
}

// The names come from static functions, so no installation is built. Combinations without a name
// throw instead of returning an empty text.
TEST(DMTypeNames, NamesWithAndWithoutPrefix) {
    EXPECT_EQ(TDM::GetCodeTypeName(2, 3, false), "クリニック");
    EXPECT_EQ(TDM::GetCodeTypeName(2, 4, true), "個人／農業");
    EXPECT_EQ(TDM::GetCodeTypeName(1, 1, true), "法人");
    EXPECT_EQ(TDM::GetCodeTypeName(3, 1, true), "医療法人");
    EXPECT_THROW(TDM::GetCodeTypeName(3, 2, false), std::runtime_error);
    EXPECT_THROW(TDM::GetDataTypeName(0), std::runtime_error);
}

TEST_F(DMAccInfoTest, TotalNameTakesOnlyItsOwnColumns) {
    ASSERT_TRUE(Open({}));
    EXPECT_EQ(dm->fnGetAccTotalName("5680", "MINUSNAME"), "営業損失");
    // The second argument must be a plain column name. A longer piece of SQL gives an empty text
    // without a message, just as an unknown number does below.
    EXPECT_EQ(dm->fnGetAccTotalName("5680", "KGROUP FROM ACCTOTALNAME UNION SELECT PLUSNAME"), "");
    EXPECT_EQ(dm->fnGetAccTotalName("0000"), "");
    EXPECT_TRUE(ui().messages.empty());
}

// The connection takes the database user and password as they are set: an empty pair is not
// replaced by the built-in one.
TEST_F(DMConnectTest, DatabaseUserAndPasswordArePassedThrough) {
    Build(OneDataSet());
    // Asks the engine itself which user the current connection has. RDB$DATABASE always has one
    // row, so the query returns one name. The inner block ends the statement before the
    // transaction is committed.
    auto user = [&] {
        TFbTransaction& tx = dm->IBTransactionDAT();
        tx.Start();
        std::string name;
        {
            TFbStatement st(tx, "SELECT CURRENT_USER AS U FROM RDB$DATABASE", false);
            st.Execute();
            if (st.Fetch()) name = st.AsString("U");
        }
        tx.Commit();
        return name;
    };
    ASSERT_TRUE(dm->fnAccDatConnected({}, Data().Folder));
    EXPECT_EQ(user(), DefaultDbUserName());
    SystemDef().DbUserName = "PRUEFER";
    // The data set is already open, but the call connects again with the new user. If it kept the
    // old connection, the name would not change.
    ASSERT_TRUE(dm->fnAccDatConnected({}, Data().Folder));
    EXPECT_EQ(user(), "PRUEFER");
    SystemDef().DbUserName.clear();
    SystemDef().DbPassword.clear();
    ASSERT_TRUE(dm->fnAccDatConnected({}, Data().Folder));
    // Only the difference from the built-in name is checked, since the name reported for an empty
    // pair is left to the engine.
    EXPECT_NE(user(), DefaultDbUserName());
}

// A period date the data set does not have is written to the data list as the zero date, not as
// nothing.
TEST_F(DMConnectTest, ReleaseWritesAMissingPeriodDateAsTheZeroDate) {
    Build(OneDataSet());
    const auto& ds = Data();
    // One date is null and the other already the zero date, so both must give the same result in
    // the list and in the information file.
    Exec(ds.DataFile, {"UPDATE ACCDEF1 SET KISHU=NULL, KIMATU='1899-12-30'"});
    ASSERT_TRUE(ConnectDataSetInUse({}, ds.Folder));
    ReleaseDataSet(ds.Folder, true, true);
    // A null joined to a text makes the whole result null in SQL. COALESCE turns it into the word
    // NULL, so a missing date would show up in the comparison.
    const auto row = Column(inst.SystemDatabase,
                            "SELECT COALESCE(CAST(KISHU AS DATE) || '', 'NULL') || '|' || "
                            "COALESCE(CAST(KIMATU AS DATE) || '', 'NULL') FROM DATALIST WHERE REC=" +
                                std::to_string(ds.Rec));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0], "1899-12-30|1899-12-30");
    TIniFile ini(ds.InfoFile);
    // The information file writes the same date with slashes, where the database text has hyphens.
    EXPECT_EQ(ini.ReadString("DATAINFO", "KISHU"), "1899/12/30");
    EXPECT_EQ(ini.ReadString("DATAINFO", "KIMATU"), "1899/12/30");
}

}  // namespace
