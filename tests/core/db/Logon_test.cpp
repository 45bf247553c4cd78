/*
 * Runs the logon against a Firebird system database built for the test, with the user interface
 * scripted. TryLogon turns down unusable codes and incomplete server settings before it connects;
 * after that the answer of the procedure LOGONUSERTEST decides the result, the message and what
 * SystemDef() and LogonInfo() hold. Tests steer it through the ini file, the stored procedure, the
 * computer name or a forced connection failure. The rows it leaves are read back over a second
 * connection, so only committed ones count. Both records are shared by the whole process, which is
 * why SetUp resets them before a test fills them.
 */
#include "db/Logon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Databases.h"
#include "Installation.h"
#include "ScriptedUI.h"
#include "TestEnv.h"
#include "app/ProductSettings.h"
#include "app/SystemDef.h"
#include "db/ConnectionSettings.h"
#include "db/DbError.h"
#include "db/fb/FbConnection.h"
#include "db/fb/FbError.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"
#include "platform/IniFile.h"

namespace fs = std::filesystem;

namespace {

// One text for a wrong password, an unknown operator and an unusable code, so the user does not
// learn which of them was wrong.
const std::string kWrongCode =
    "コードまたはパスワードが違います。\r正しいコードまたはパスワードを入力して下さい。";
const std::string kAlready =
    "指定したユーザーは既にシステムへログインしているため、ログインできませんでした。";
const std::string kAppName = "ゼノワ連動コンポーネント";
// Mixed case on purpose: the lower-case spelling must be refused. Tests also search messages and
// the error log for this text, which must not appear there.
const std::string kSecret = "Geheim#42";

// The system database as the data module holds it: the name rule of the connections (server form
// only in client/server mode with a host other than 127.0.0.1), embedded otherwise.
class TestSysDb : public ILogonDatabase {
  public:
    // Takes the bare file name; the folder is added from SysDir at connection time.
    explicit TestSysDb(std::string fileName) : fileName_(std::move(fileName)) {}
    ~TestSysDb() override { SysDisconnect(); }

    // The transaction was built on the connection and must go first. Calling this without a
    // connection, or twice, does nothing.
    void SysDisconnect() override {
        tx_.reset();
        conn_.reset();
    }
    bool SysConnect(const std::string& host) override {
        // Counted before anything can throw, so failed attempts are included and a count of 0
        // proves that no connection was tried.
        ++connects;
        // Stands in for a failing attach: the hook throws, and conn_ is not assigned.
        if (failWith) failWith();
        const TSystemDef& def = SystemDef();
        TFbConnectParams p;
        if (def.ConnectionMode != 0 && host != "127.0.0.1") p.Host = host;
        // Folder, user and password are taken from SystemDef() at the time of the call, so the
        // connection section must have been read before.
        p.Path = def.SysDir + "/" + fileName_;
        p.User = def.DbUserName;
        p.Password = def.DbPassword;
        // Assigning here destroys an earlier connection while tx_ was still built on it, so
        // SysDisconnect must come before a second connect.
        conn_ = TFbConnection::Attach(p);
        tx_ = std::make_unique<TFbTransaction>(*conn_);
        return conn_->Connected();
    }
    // Valid only after a successful SysConnect; before that and after SysDisconnect there is no
    // transaction to return.
    TFbTransaction& SysTransaction() override { return *tx_; }
    bool Connected() const { return conn_ && conn_->Connected(); }

    int connects = 0;
    std::function<void()> failWith;

  private:
    std::string fileName_;
    std::unique_ptr<TFbConnection> conn_;
    std::unique_ptr<TFbTransaction> tx_;
};

class LogonTest : public testing::Test {
  protected:
    void SetUp() override {
        fixture::TInstallationOptions o;
        fixture::TFixtureOperator clerk;
        // Operators are known to the program by group number times 10000 plus this code: with
        // group 10000, code 10 becomes 100000010, the number the tests expect.
        clerk.Code = 10;
        clerk.Name = "山田①";
        clerk.Password = kSecret;
        clerk.JobLevel = 1;
        clerk.Jimusho = 1;
        clerk.MyNumberAdm = 1;
        clerk.Shonin = 1;
        o.Operators.push_back(clerk);  // beside the administrator 99 without a password
        inst_ = fixture::BuildInstallation(dir_ / "inst", o);

        TSystemDef& def = SystemDef();
        // Clears what an earlier test left in the shared record; it must come before the fields
        // below are filled.
        def = TSystemDef{};
        def.LocalIniFile = inst_.LocalIniFile;
        def.GroupId = inst_.GroupId;
        def.PcName = "PC-A";
        def.AppName = kAppName;
        def.LogDir = dir_ / "log";
        fs::create_directories(def.LogDir);
        LogonInfo() = TLogonInfo{};
        // Only the file name is passed on, because SysConnect puts SysDir in front of it. That
        // lets a test move the database out of reach by changing SYSDIR in the ini file.
        db_ = std::make_unique<TestSysDb>(fs::path(inst_.SystemDatabase).filename().string());
    }
    // Closes the connection while the temporary folder with the database still exists.
    void TearDown() override { db_.reset(); }

    // Rows of LOGONUSERLIST as "key@pc".
    std::vector<std::string> LoggedOn() {
        // A connection of its own, independent of db_, so rows that the logon had not committed
        // would not show up.
        auto conn = AttachDatabase(inst_.SystemDatabase);
        TFbTransaction tx(*conn);
        tx.Start();
        std::vector<std::string> rows;
        {
            // The inner block ends the statement before its transaction is committed. The sort
            // order keeps the result comparable with a fixed list.
            TFbStatement q(tx, "SELECT OPCODE, PCNAME FROM LOGONUSERLIST ORDER BY OPCODE");
            q.Execute();
            while (q.Fetch()) rows.push_back(std::to_string(q.AsInt("OPCODE")) + "@" + q.AsString("PCNAME"));
        }
        tx.Commit();
        return rows;
    }

    // Swaps the logon procedure for one with the given body and the same parameters and results,
    // so that TryLogon can still call it. Statements in before run first, for objects the body
    // refers to.
    void ReplaceProcedure(const std::string& body, const std::string& before = {}) {
        auto conn = AttachDatabase(inst_.SystemDatabase);
        // The terminator is changed to ^ because the body contains semicolons, which would
        // otherwise end the CREATE statement too early.
        conn->ExecuteScript(before +
                            "SET TERM ^ ;\n"
                            "CREATE OR ALTER PROCEDURE LOGONUSERTEST (PCNAME VARCHAR(127), GROUPID INTEGER, "
                            "OPCODE INTEGER, APPVERSION INTEGER, PASWORD VARCHAR(64))\n"
                            "RETURNS (NUM INTEGER, LOGINCODE INTEGER, JOBLEVEL INTEGER)\n"
                            "AS BEGIN " +
                            body + " END^\nSET TERM ; ^\n");
        conn->Detach();
    }

    // Changes the file rather than SystemDef(), because a client/server logon reads host and
    // folder from the SERVER section and would overwrite values set in the record.
    void SetServerSection(const std::string& host, const std::string& sysDir) {
        TIniFile ini(inst_.LocalIniFile);
        ini.WriteString("SERVER", "HOSTNAME", host);
        ini.WriteString("SERVER", "SYSDIR", sysDir);
    }

    ScopedTempDir dir_;
    fixture::TInstallation inst_;
    std::unique_ptr<TestSysDb> db_;
};

TEST_F(LogonTest, ProcedureAnswers) {
    struct Case {
        const char* name;
        std::string code;
        std::string password;
        TLogonResult result;
        std::string message;  // empty: none
        std::int32_t opCode;
    };
    // The order matters: the second row repeats the first while its logon record still exists. The
    // wrong passwords differ from the right one only in letter case or by a trailing blank.
    const std::vector<Case> cases = {
        {"accepted", "10", kSecret, TLogonResult::LoggedOn, "", 100000010},
        {"accepted again from the same computer", "10", kSecret, TLogonResult::LoggedOn, "", 100000010},
        {"no password", "99", "", TLogonResult::LoggedOn, "", 100000099},
        {"wrong password", "10", "geheim#42", TLogonResult::StayFocusCode, kWrongCode, 0},
        {"password with a trailing blank", "10", kSecret + " ", TLogonResult::StayFocusCode, kWrongCode, 0},
        {"unknown operator", "11", kSecret, TLogonResult::StayFocusCode, kWrongCode, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUI ui;
        // Leftovers of an earlier logon; a refused one must set the operator code to 0 instead of
        // keeping -1.
        SystemDef().OpCode = -1;
        SystemDef().OpName = "前回";
        EXPECT_EQ(TryLogon(*db_, 0, c.code, c.password), c.result);
        EXPECT_EQ(SystemDef().OpCode, c.opCode);
        if (c.message.empty()) {
            EXPECT_TRUE(ui.messages.empty());
        } else {
            EXPECT_EQ(ui.OnlyMessage(), c.message);
            EXPECT_EQ(ui.messages[0].kind, TMsgKind::Error);
        }
        for (const auto& text : ui.AllTexts()) EXPECT_EQ(text.find(kSecret), std::string::npos);
        // Accepted or refused, the logon leaves the connection open but its transaction finished.
        EXPECT_TRUE(db_->Connected());
        EXPECT_FALSE(db_->SysTransaction().Active());
    }
    // Operator 10 was accepted twice but has a single row, and the refused attempts added none.
    EXPECT_EQ(LoggedOn(), (std::vector<std::string>{"100000010@PC-A", "100000099@PC-A"}));
}

TEST_F(LogonTest, AcceptedLogonFillsTheOperatorAndStoresTheMode) {
    ScriptedUI ui;
    ASSERT_EQ(TryLogon(*db_, 0, "10", kSecret), TLogonResult::LoggedOn);
    EXPECT_EQ(SystemDef().OpCode, 100000010);
    EXPECT_EQ(SystemDef().OpName, "山田①");
    EXPECT_EQ(SystemDef().ConnectionMode, 0);
    const TLogonInfo& info = LogonInfo();
    EXPECT_EQ(info.OwnCode, 10);
    EXPECT_EQ(info.JobLevel, 1);
    EXPECT_TRUE(info.OfficeOperator);
    EXPECT_TRUE(info.MyNumberAdmin);
    EXPECT_TRUE(info.Approver);
    EXPECT_EQ(info.ServerTempDir, "");
    EXPECT_EQ(ReadConnectMode(), 0);

    // The next operator starts from a clean record.
    ASSERT_EQ(TryLogon(*db_, 0, "99", ""), TLogonResult::LoggedOn);
    EXPECT_EQ(SystemDef().OpName, "管理者");
    EXPECT_EQ(LogonInfo().JobLevel, 9);
    EXPECT_FALSE(LogonInfo().OfficeOperator);
    EXPECT_FALSE(LogonInfo().Approver);
}

// A name, a password and a computer name with code page 932's NEC row 13, IBM-row and half-width
// characters: the logon record keeps the computer's name and the operator's name is read back.
TEST_F(LogonTest, ExtensionRowCharactersInNamesAndPasswords) {
    fixture::TFixtureOperator op;
    op.Code = 12;
    op.Name = "髙﨑①ｹｲﾘ";
    op.Password = "纊ⅰ#42";
    op.JobLevel = 1;
    {
        // The operator is added straight to the finished database; the block closes this
        // connection before the logon opens its own.
        auto conn = AttachDatabase(inst_.SystemDatabase);
        TFbTransaction tx(*conn);
        tx.Start();
        TFbStatement ins(tx,
                         "INSERT INTO OPERATOR (GROUPID,OPCODE,OPNAME,PASWORD,JOBLEVEL) "
                         "VALUES (:GROUPID,:OPCODE,:OPNAME,:PASSWORD,:JOBLEVEL)");
        ins.SetInt("GROUPID", inst_.GroupId);
        ins.SetInt("OPCODE", op.Code);
        ins.SetString("OPNAME", op.Name);
        ins.SetString("PASSWORD", op.Password);
        ins.SetInt("JOBLEVEL", op.JobLevel);
        ins.Execute();
        tx.Commit();
    }
    SystemDef().PcName = "髙﨑のPC";
    ScriptedUI ui;
    // Differs from the stored password only in the last digit, so the extension characters in
    // front must not make the comparison succeed.
    EXPECT_EQ(TryLogon(*db_, 0, "12", "纊ⅰ#41"), TLogonResult::StayFocusCode);
    ASSERT_EQ(TryLogon(*db_, 0, "12", op.Password), TLogonResult::LoggedOn);
    EXPECT_EQ(SystemDef().OpName, op.Name);
    EXPECT_EQ(LoggedOn(),
              (std::vector<std::string>{std::to_string(inst_.GroupId * 10000 + 12) + "@髙﨑のPC"}));
}

TEST_F(LogonTest, OperatorLoggedOnAtAnotherComputerIsRefused) {
    ScriptedUI ui;
    ASSERT_EQ(TryLogon(*db_, 0, "10", kSecret), TLogonResult::LoggedOn);
    // From here on the same process poses as a second computer, while the row of PC-A is still in
    // the list.
    SystemDef().PcName = "PC-B";
    // Stay rather than StayFocusCode, since code and password were right.
    EXPECT_EQ(TryLogon(*db_, 0, "10", kSecret), TLogonResult::Stay);
    EXPECT_EQ(ui.OnlyMessage(), kAlready);
    // The first logon had set 100000010; the refusal clears it again.
    EXPECT_EQ(SystemDef().OpCode, 0);
    EXPECT_EQ(LoggedOn(), (std::vector<std::string>{"100000010@PC-A"}));
    // Another operator may still log on from there.
    EXPECT_EQ(TryLogon(*db_, 0, "99", ""), TLogonResult::LoggedOn);
}

TEST_F(LogonTest, CodeOfNineOrLessIsRefusedBeforeAnyDatabaseAccess) {
    // These are numbers of nine or less, text that is no number, and a value too large for 32
    // bits; they all get the answer of a wrong code.
    for (const char* code : {"9", "0", "", "abc", "-15", "99999999999"}) {
        SCOPED_TRACE(code);
        ScriptedUI ui;
        EXPECT_EQ(TryLogon(*db_, 0, code, kSecret), TLogonResult::StayFocusCode);
        EXPECT_EQ(ui.OnlyMessage(), kWrongCode);
    }
    EXPECT_EQ(db_->connects, 0);
}

TEST_F(LogonTest, OtherProcedureAnswersStaySilently) {
    // The row names operator 10 with job level 9, yet nobody is logged on: NUM decides, and -2 is
    // an answer without a message of its own.
    ReplaceProcedure("NUM = -2; LOGINCODE = 10; JOBLEVEL = 9; SUSPEND;");
    ScriptedUI ui;
    EXPECT_EQ(TryLogon(*db_, 0, "10", kSecret), TLogonResult::Stay);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(SystemDef().OpCode, 0);
    EXPECT_FALSE(db_->SysTransaction().Active());
}

TEST_F(LogonTest, EngineErrorInTheProcedureEndsTheLogon) {
    // The exception has to exist before the procedure that raises it can be created, so it goes
    // into the leading script.
    ReplaceProcedure("EXCEPTION E_LOGON_BROKEN; SUSPEND;",
                     "CREATE EXCEPTION E_LOGON_BROKEN 'logon list damaged';\n");
    ScriptedUI ui;
    // Failed, unlike Stay, goes with a message announcing that the application will close.
    EXPECT_EQ(TryLogon(*db_, 0, "10", kSecret), TLogonResult::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);  // the reporter shows nothing itself for this context
    EXPECT_EQ(ui.messages[0].text, "ログイン処理に失敗しました。\r" + kAppName + "を終了します。");
    EXPECT_EQ(ui.messages[0].kind, TMsgKind::Error);
    // The transaction must be finished even though the procedure raised an error in the middle of
    // it.
    EXPECT_FALSE(db_->SysTransaction().Active());
    // The engine's own text goes to the log with the name of the place it came from, not to the
    // user; the password must not be in it.
    const std::string log = ReadFileBytes(SystemDef().LogDir + "/ErrFbAccess.log");
    EXPECT_NE(log.find("TLogonBox.OKBtnClick"), std::string::npos) << log;
    EXPECT_NE(log.find("logon list damaged"), std::string::npos);
    EXPECT_EQ(log.find(kSecret), std::string::npos);
}

TEST_F(LogonTest, ClientServerNeedsServerNameAndDataFolder) {
    struct Case {
        const char* host;
        const char* sysDir;
        std::string message;
    };
    const std::string second = "[サーバー設定]ボタンを押して正しい情報を入力して下さい。";
    const std::vector<Case> cases = {
        {"", "/srv/data", "データサーバーのコンピュータ名が設定されていません。\r" + second},
        {"dbserver", "", "データサーバー上のデータパスが設定されていません。\r" + second},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Both keys are written for each row, so the folder missing in the second case cannot be
        // filled from the first.
        SetServerSection(c.host, c.sysDir);
        ScriptedUI ui;
        EXPECT_EQ(TryLogon(*db_, 1, "10", kSecret), TLogonResult::Stay);
        EXPECT_EQ(ui.OnlyMessage(), c.message);
        // The chosen mode is already in the record although the logon was refused.
        EXPECT_EQ(SystemDef().ConnectionMode, 1);
    }
    EXPECT_EQ(db_->connects, 0);
}

TEST_F(LogonTest, ClientServerLogonReadsTheServerSection) {
    ProductSettings().ServerTempDir = "/srv/temp";
    // With this host TestSysDb opens the file directly, so the client/server path can be tested
    // without a database server.
    SetServerSection("127.0.0.1", inst_.SysDir);  // this machine: the plain file name
    ScriptedUI ui;
    ASSERT_EQ(TryLogon(*db_, 1, "10", kSecret), TLogonResult::LoggedOn);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(SystemDef().HostName, "127.0.0.1");
    EXPECT_EQ(SystemDef().SysDir, inst_.SysDir);
    // The product setting is handed on to the logon record; the stand-alone logon above leaves
    // this field empty.
    EXPECT_EQ(LogonInfo().ServerTempDir, "/srv/temp");
    EXPECT_EQ(ReadConnectMode(), 1);
}

TEST_F(LogonTest, ConnectionFailuresAreExplained) {
    const std::string first = "ログイン処理に失敗しました。以下の理由が考えられます。";
    struct Case {
        const char* name;
        int mode;
        std::function<void()> fail;  // empty: the system database file is missing
        std::vector<std::string> lines;
    };
    // For a missing file the hints depend on the mode, and a network error in stand-alone mode
    // gets the same hints as a missing file. Other engine errors show their code and a translated
    // text; a different exception shows its own text unchanged.
    const std::vector<Case> cases = {
        {"missing file, stand-alone",
         0,
         {},
         {first, "１）データファイルが見つからない。", "２）別のプロセスがデータファイルを使用中。"}},
        {"missing file, client/server",
         1,
         {},
         {first, "１）サーバー上でFireBirdサービスが起動しているか確認して下さい。",
          "２）ログイン画面の[サーバー設定]ボタンを押して正しい情報が設定されているか確認して下さい。",
          "３）Windowsファイヤーウォール(市販のセキュリティソフト含む)が有効の場合は、"
          "このアプリケーションがサーバーと通信できる状態か確認して下さい。"}},
        {"network error",
         0,
         [] { throw EFbError("Unable to complete network request", -902, 335544721); },
         {first, "１）データファイルが見つからない。", "２）別のプロセスがデータファイルを使用中。"}},
        {"other engine error",
         0,
         [] { throw EFbError("Your user name and password are not defined", -902, 335544472); },
         {"財務システムデータベースの接続処理に失敗しました。", "[例外内容]",
          "(IBXエラーコード:335544472) （ユーザー名とパスワードが定義されていません。）"}},
        {"not an engine error",
         0,
         [] { throw std::runtime_error("disk gone"); },
         {"財務システムデータベースの接続処理に失敗しました。", "[例外内容]", "disk gone"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a hook the attach itself has to fail, so both sections are pointed at a folder
        // that does not exist, whichever one the mode reads.
        if (!c.fail) {
            TIniFile ini(inst_.LocalIniFile);
            ini.WriteString("LOCAL", "SYSDIR", dir_ / "nowhere");
            SetServerSection("127.0.0.1", dir_ / "nowhere");
        } else {
            TIniFile ini(inst_.LocalIniFile);
            // Undoes the folder written by the rows for the missing file, so that the thrown error
            // is the only cause of failure.
            ini.WriteString("LOCAL", "SYSDIR", inst_.SysDir);
        }
        // An empty function also removes the hook of the row before.
        db_->failWith = c.fail;
        ScriptedUI ui;
        EXPECT_EQ(TryLogon(*db_, c.mode, "10", kSecret), TLogonResult::Stay);
        EXPECT_TRUE(ui.messages.empty());
        // Connection failures use the message form with several lines, which the scripted
        // interface collects apart from the plain messages.
        ASSERT_EQ(ui.messages2.size(), 1u);
        const TMessage2InfoRec& rec = ui.messages2[0];
        EXPECT_EQ(rec.Caption, "情報");
        EXPECT_EQ(rec.Kind, 2);
        std::vector<std::string> lines;
        for (const auto& l : rec.Lines) lines.push_back(l.Text);
        EXPECT_EQ(lines, c.lines);
        EXPECT_FALSE(db_->Connected());
    }
    // Looks in the intact database, which the changed ini entries do not affect: none of the
    // failures left a logon record.
    EXPECT_TRUE(LoggedOn().empty());
}

TEST_F(LogonTest, ConnectSystemDatabaseReconnectsFromScratch) {
    ScriptedUI ui;
    // TryLogon is bypassed here, so the folder, user and password that SysConnect needs must be
    // read first.
    ReadConnectionSection(0);
    ASSERT_TRUE(ConnectSystemDatabase(*db_));
    // The first connection is still open, yet the second call connects anew instead of reusing it,
    // hence the count of 2.
    ASSERT_TRUE(ConnectSystemDatabase(*db_));
    EXPECT_EQ(db_->connects, 2);
    EXPECT_TRUE(db_->Connected());
    EXPECT_TRUE(ui.messages2.empty());
}

}  // namespace
