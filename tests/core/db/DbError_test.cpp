/*
 * Drives the database error reporter and its message helpers against a scripted UI, a temporary
 * log folder and a fake data module. A report is first logged as two lines, then its engine code
 * decides the rest: most codes show a message, a consistency failure ends the application, and a
 * network error first tries to reconnect both databases. The lost-connection flag and the system
 * settings are global, so tests that go through several outcomes reset them for each case. The
 * later tests check the explanation table and the display helpers on their own, and a few use a
 * real engine or an unwritable folder.
 */
#include "db/DbError.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <utility>
#include <vector>

#include "ReadOnlyFolder.h"
#include "ScriptedUI.h"
#include "TestEnv.h"
#include "app/SystemDef.h"
#include "db/fb/FbConnection.h"
#include "db/fb/FbError.h"
#include "platform/Platform.h"
#include "util/Cp932.h"

namespace {

// Firebird engine codes for the three kinds of outcome: a duplicate is merely reported, a
// consistency failure ends the application, and a network error starts the reconnection.
constexpr long kDuplicate = 335544349;
constexpr long kConsistency = 335544333;
constexpr long kNetwork = 335544721;

// The restart instructions end both fatal messages. Line breaks are bare carriage returns, as in
// the other message texts.
const std::string kRestart =
    "\r\r[OK]ボタンを押すとアプリケーションの終了処理に入ります。（[OK]"
    "後、何回かメッセージが表示される場合があります）"
    "\rアプリケーションが終了しましたら再起動して下さい。\r";
// Added to the fatal messages in connection mode 0 but not in mode 1.
const std::string kNote = "\r※注意 共有サーバーのデータ利用時は自動保管されません。\r";
const std::string kLost =
    "何らかの原因でネットワークが物理的に切断されている か "
    "Firebirdサービス(RDBMS)との通信が切断されました。" +
    kRestart;

// Cuts the text at each CR LF and drops the terminators. A text that ends in a terminator yields
// no empty last element, so one log entry counts as two lines.
std::vector<std::string> SplitCrLf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));  // an unterminated line shows up as a failure below
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The data module as the reporter sees it. Reconnect attempts report their own failures the way the
// data module's connect operations do (no reconnection, the connect failure message).
struct FakeDb : IDbReconnect {
    // The starting state describes a healthy module: both databases are open and can be closed and
    // reopened. A test changes just the switch it is about.
    bool sysOpen = true, datOpen = true, datParams = true;
    bool sysCloses = true, datCloses = true;  // false: the force-close leaves it open
    bool sysReconnects = true, datReconnects = true;
    // Makes the force-close throw after it has done its work, as a broken connection may.
    bool closeThrows = false;
    // Call counters, by which the tests tell a skipped step from one that was tried and failed.
    int sysCloseCalls = 0, datCloseCalls = 0, sysConnectCalls = 0, datConnectCalls = 0;

    bool SysConnected() override { return sysOpen; }
    // The state changes before the throw, so the reporter finds the database closed even though
    // the call failed.
    void ForceCloseSys() override {
        ++sysCloseCalls;
        if (sysCloses) sysOpen = false;
        if (closeThrows) throw EFbError("connection shutdown", -901, 335544856);
    }
    // A failed reopening reports its own network error from inside the outer report. Reconnection
    // is switched off in that call; otherwise each failure would start another round without end.
    bool ConnectSys() override {
        ++sysConnectCalls;
        sysOpen = sysReconnects;
        if (!sysOpen)
            ReportDbError(EFbError("Unable to complete network request to host \"srv\".", -902, kNetwork),
                          "TDM.fnAccDefConnected", "システムデータベースの接続処理に失敗しました。", false);
        return sysOpen;
    }
    // False stands for a data set that was never set up, which the reporter must not try to open.
    bool DatHasParams() override { return datParams; }
    bool DatConnected() override { return datOpen; }
    void ForceCloseDat() override {
        ++datCloseCalls;
        if (datCloses) datOpen = false;
        if (closeThrows) throw EFbError("connection shutdown", -901, 335544856);
    }
    // Same pattern as ConnectSys, including the nested report with reconnection switched off.
    bool ConnectDat() override {
        ++datConnectCalls;
        datOpen = datReconnects;
        if (!datOpen)
            ReportDbError(EFbError("Unable to complete network request to host \"srv\".", -902, kNetwork),
                          "TDM.fnAccDatConnected", "ユーザーデータベースの接続処理に失敗しました。", false);
        return datOpen;
    }
    // This path appears in the log entry behind the host name, as srv:/srv/data/001/vlacc.fdb.
    std::string DatDatabaseName() override { return "/srv/data/001/vlacc.fdb"; }
};

// Fixture that gives the reporter its log folder, known system settings and the fake module.
class DbErrorTest : public ::testing::Test {
  protected:
    // The folder has to exist before the first report. The settings are global and feed the log
    // line, and the password is set so that tests can show it stays out of the log.
    DbErrorTest() {
        std::filesystem::create_directories(logDir);
        TSystemDef& def = SystemDef();
        def.LogDir = logDir;
        def.PcName = "PC01";
        def.OpCode = 10001;
        def.HostName = "srv";
        def.DbPassword = "sesame-pw";
        def.ConnectionMode = 0;
        SetDbReconnect(&db);
    }
    // The reporter holds a plain pointer to db, so it has to be cleared before db is destroyed.
    ~DbErrorTest() override { SetDbReconnect(nullptr); }

    // The .log file collects all reports, whereas the .txt file read by LastLines holds just the
    // latest one.
    std::vector<std::string> LogLines() const {
        return SplitCrLf(cp932::Decode(ReadFileBytes(logDir + "/ErrFbAccess.log")));
    }
    std::vector<std::string> LastLines() const {
        return SplitCrLf(cp932::Decode(ReadFileBytes(logDir + "/ErrFbAccess.txt")));
    }

    // The order matters: logDir is initialized from root, so root must be declared before it.
    ScopedPlatformRoot root;
    ScriptedUI ui;
    FakeDb db;
    std::string logDir = root.root() / "log";

  private:
};

TEST_F(DbErrorTest, LogEntryHasTheTwoLinesInCodePage932) {
    ReportDbError(EFbError("attempt to store duplicate value", -803, kDuplicate), "TDM.fnPutSysDef", "",
                  false);

    const std::string raw = ReadFileBytes(logDir + "/ErrFbAccess.log");
    ASSERT_FALSE(raw.empty());
    // After a single report the running log and the last-error file are identical byte for byte.
    EXPECT_EQ(raw, ReadFileBytes(logDir + "/ErrFbAccess.txt"));
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    // The time stamp varies, so the first line is matched by pattern; the serial number and data
    // version are empty here but keep their places.
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d,PC01,10001,Serial=,)"
                             R"(AppVer=1\.0\.0,DBName=srv:/srv/data/001/vlacc\.fdb,DataVer=)")))
        << lines[0];
    EXPECT_EQ(lines[1],
              "Error=TDM.fnPutSysDef [335544349] (-803) "
              "（指定のコード（索引）は既に登録されています。『索引は重複値を格納できません』）,"
              "attempt to store duplicate value");
    EXPECT_EQ(raw.find("sesame-pw"), std::string::npos);
    EXPECT_TRUE(ui.messages.empty());  // empty message: the caller shows its own
}

// The running log grows by two lines for each report, while the last-error file is overwritten.
TEST_F(DbErrorTest, TwoReportsGiveFourLogLinesAndTheLastTwoInTheLastErrorFile) {
    ReportDbError(EFbError("first", -901, 335544345), "TDM.First", "", false);
    ReportDbError(EFbError("second", -902, 335544344), "TDM.Second", "", false);

    const auto log = LogLines();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_NE(log[1].find("Error=TDM.First [335544345]"), std::string::npos);
    EXPECT_NE(log[3].find("Error=TDM.Second [335544344]"), std::string::npos);
    const auto last = LastLines();
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0], log[2]);
    EXPECT_EQ(last[1], log[3]);
}

TEST_F(DbErrorTest, EngineMessageTextsAreKeptOnTheirLogLineAndStillShown) {
    struct Case {
        const char* name;
        std::string engineMessage;
        // What the log should hold: a line feed or a CR LF pair becomes one space, and a character
        // that code page 932 lacks or a malformed byte becomes one question mark. The four bytes
        // of the emoji therefore give a single mark.
        std::string logged;
    } cases[] = {
        {"line breaks", "Dynamic SQL Error\nSQL error code = -204\r\nTable unknown",
         "Dynamic SQL Error SQL error code = -204 Table unknown"},
        {"character outside code page 932", "table \xF0\x9F\x98\x80 x", "table ? x"},
        {"malformed UTF-8", "bad \xC3 byte", "bad ? byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        ReportDbError(EFbError(c.engineMessage, -204, 335544569), "TDM.fnGetAccInfo",
                      "基本情報の取得に失敗しました。\r", true);
        // Decoded leniently, so that an unexpected byte in the file shows up as a failed
        // comparison.
        const auto last = SplitCrLf(cp932::DecodeLenient(ReadFileBytes(logDir + "/ErrFbAccess.txt")));
        ASSERT_EQ(last.size(), 2u);
        EXPECT_EQ(last[1], "Error=TDM.fnGetAccInfo [335544569] (-204) （動的 SQL のエラーが発生しました）," +
                               c.logged);
        ASSERT_EQ(ui.messages.size(), 1u);
        // The replacements serve the log format alone; the person still sees the engine's text
        // unchanged.
        EXPECT_NE(ui.messages[0].text.find(c.engineMessage), std::string::npos);
    }
}

// The message is built in a fixed order: the caller's text, a blank line, the detail heading, the
// engine code, the engine's text and its explanation.
TEST_F(DbErrorTest, MessageShowsTheDetailBlock) {
    ReportDbError(EFbError("violation of unique index", -803, kDuplicate), "TDM.fnGetSysDef",
                  "システム情報の取得に失敗しました。\rアプリケーションを終了します。", true);

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, TMsgKind::Error);
    EXPECT_EQ(ui.messages[0].buttons, TMsgButtons::Ok);
    EXPECT_EQ(ui.messages[0].text,
              "システム情報の取得に失敗しました。\rアプリケーションを終了します。\r\r[詳細情報]\r"
              "IBXエラーコード:335544349\rviolation of unique index\r"
              "（指定のコード（索引）は既に登録されています。『索引は重複値を格納できません』）");
    EXPECT_FALSE(ConnectionLost());
    EXPECT_FALSE(ui.terminateRequested);
    EXPECT_EQ(db.sysCloseCalls + db.datCloseCalls, 0);  // only a network error reconnects
}

TEST_F(DbErrorTest, UnknownCodeIsExplainedByASpace) {
    ReportDbError(EFbError("strange", -1, 123456), "TDM.fnGetAccTotalName", "集計名称の取得に失敗しました。",
                  false);

    // The explanation of an unknown code is one space. Together with the separator that gives two
    // spaces before the comma.
    EXPECT_EQ(LogLines().at(1), "Error=TDM.fnGetAccTotalName [123456] (-1)  ,strange");
    EXPECT_EQ(ui.OnlyMessage(),
              "集計名称の取得に失敗しました。\r\r[詳細情報]\rIBXエラーコード:123456\rstrange\r ");
}

// This error cannot be recovered from, so no reconnection is tried even where the caller allows
// it, and the application is asked to end.
TEST_F(DbErrorTest, InternalConsistencyCheckEndsTheApplication) {
    struct Case {
        std::uint8_t mode;
        std::string shown;
    } cases[] = {
        {0, "（isc 内部のソフトウェア一貫性チェック）" + kRestart + kNote},
        {1, "（isc 内部のソフトウェア一貫性チェック）" + kRestart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Once the flag is set the reporter ignores every further call, so without this reset the
        // second case would show nothing.
        ResetConnectionLost();
        ui.messages.clear();
        ui.terminateRequested = false;
        SystemDef().ConnectionMode = c.mode;
        // The caller's own message gives way to the restart text.
        ReportDbError(EFbError("internal consistency check", -902, kConsistency), "TDM.fnGetAccInfo",
                      "ignored", true);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].kind, TMsgKind::Error);
        EXPECT_EQ(ui.messages[0].text, c.shown);
        EXPECT_TRUE(ConnectionLost());
        EXPECT_TRUE(ui.terminateRequested);
    }
}

// After a fatal error further reports are dropped entirely, which spares the person a chain of
// follow-up messages while the application closes.
TEST_F(DbErrorTest, NothingHappensOnceTheConnectionIsLost) {
    ReportDbError(EFbError("internal consistency check", -902, kConsistency), "TDM.A", "", false);
    ASSERT_TRUE(ConnectionLost());
    const std::string before = ReadFileBytes(logDir + "/ErrFbAccess.log");
    ui.messages.clear();

    // One ordinary error and one network error are tried: neither may write to the log, show a
    // message or touch the databases.
    ReportDbError(EFbError("late", -803, kDuplicate), "TDM.B", "shown?", true);
    ReportDbError(EFbError("late", -902, kNetwork), "TDM.C", "", true);

    EXPECT_EQ(ReadFileBytes(logDir + "/ErrFbAccess.log"), before);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(db.sysCloseCalls, 0);
}

TEST_F(DbErrorTest, NetworkErrorReconnectsBothDatabases) {
    // The defaults describe a successful reconnection in mode 0; each case names just what
    // differs, plus the expected counts.
    struct Case {
        const char* name;
        bool allowReconnect = true;
        bool noModule = false;
        bool sysCloses = true, sysReconnects = true;
        bool datParams = true, datCloses = true, datReconnects = true;
        bool closeThrows = false;
        std::uint8_t mode = 0;
        // A failed system database shows the loss text twice and a failed data set once; the data
        // set is still tried after the system database is lost.
        int lostMessages;
        int sysConnects, datConnects;
        // The original report gives two lines. A reopening that fails adds two of its own, which
        // makes four.
        std::size_t logLines;
    } cases[] = {
        {.name = "connect operation: logged only",
         .allowReconnect = false,
         .lostMessages = 0,
         .sysConnects = 0,
         .datConnects = 0,
         .logLines = 2},
        {.name = "both reopen", .lostMessages = 0, .sysConnects = 1, .datConnects = 1, .logLines = 2},
        {.name = "close errors are ignored",
         .closeThrows = true,
         .lostMessages = 0,
         .sysConnects = 1,
         .datConnects = 1,
         .logLines = 2},
        {.name = "data set never set up",
         .datParams = false,
         .lostMessages = 0,
         .sysConnects = 1,
         .datConnects = 0,
         .logLines = 2},
        // The failed system connect logs its own report; the data-set one comes after the loss.
        {.name = "system database down",
         .sysReconnects = false,
         .lostMessages = 2,
         .sysConnects = 1,
         .datConnects = 1,
         .logLines = 4},
        {.name = "system database stays open",
         .sysCloses = false,
         .lostMessages = 2,
         .sysConnects = 0,
         .datConnects = 1,
         .logLines = 2},
        {.name = "data-set database down",
         .datReconnects = false,
         .mode = 1,
         .lostMessages = 1,
         .sysConnects = 1,
         .datConnects = 1,
         .logLines = 4},
        {.name = "data-set database stays open",
         .datCloses = false,
         .lostMessages = 1,
         .sysConnects = 1,
         .datConnects = 0,
         .logLines = 2},
        {.name = "no data module",
         .noModule = true,
         .lostMessages = 1,
         .sysConnects = 0,
         .datConnects = 0,
         .logLines = 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log grows across reports, so it is removed to let the line count belong to this case
        // alone.
        std::filesystem::remove(logDir + "/ErrFbAccess.log");
        ResetConnectionLost();
        ui.messages.clear();
        ui.terminateRequested = false;
        // Assigning a new value resets the switches and counters but keeps the address that the
        // reporter was given.
        db = FakeDb{};
        db.sysCloses = c.sysCloses;
        db.sysReconnects = c.sysReconnects;
        db.datParams = c.datParams;
        db.datCloses = c.datCloses;
        db.datReconnects = c.datReconnects;
        db.closeThrows = c.closeThrows;
        SetDbReconnect(c.noModule ? nullptr : &db);
        SystemDef().ConnectionMode = c.mode;

        ReportDbError(EFbError("Unable to complete network request to host \"srv\".", -902, kNetwork),
                      "TDM.fnGetSysDef", "システム情報の取得に失敗しました。\rアプリケーションを終了します。",
                      c.allowReconnect);

        const std::string expected = kLost + (c.mode == 0 ? kNote : "");
        ASSERT_EQ(ui.messages.size(), static_cast<std::size_t>(c.lostMessages));
        for (const auto& m : ui.messages) {
            EXPECT_EQ(m.kind, TMsgKind::Error);
            // The failed reopening carries its own message text, but as a network error with
            // reconnection off it is just logged. All that is shown is the loss text.
            EXPECT_EQ(m.text, expected);
        }
        EXPECT_EQ(ConnectionLost(), c.lostMessages > 0);
        EXPECT_EQ(ui.terminateRequested, c.lostMessages > 0);
        EXPECT_EQ(db.sysConnectCalls, c.sysConnects);
        EXPECT_EQ(db.datConnectCalls, c.datConnects);
        EXPECT_EQ(LogLines().size(), c.logLines);
        if (!c.noModule && c.allowReconnect) {
            // Closing is tried again while the database stays open, five times in all, and then
            // given up without an attempt to connect. One call is enough if it closes, even if
            // that call throws.
            EXPECT_EQ(db.sysCloseCalls, c.sysCloses ? 1 : 5);
            EXPECT_EQ(db.datCloseCalls, c.datCloses ? 1 : 5);
        }
    }
}

// Uses errors raised by the engine itself, to check that its real codes and SQL codes lead to the
// expected explanations.
TEST_F(DbErrorTest, RealEngineErrorsAreLoggedAndExplained) {
    ScopedTempDir dbDir;
    TFbConnectParams params;
    params.Path = dbDir / "test.fdb";
    params.User = "SYSDBA";
    params.Password = "sesame-pw";
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::string explanation;
    } cases[] = {
        {"missing database file",
         [&] {
             // Works on a copy, because the next case needs the original path.
             TFbConnectParams missing = params;
             missing.Path = dbDir / "none.fdb";
             TFbConnection::Attach(missing);
         },
         "（ファイルの入出力エラーが発生しました）"},
        {"duplicate primary key",
         [&] {
             // Creates a new database; the second insert repeats key 1 and violates the primary
             // key.
             auto conn = TFbConnection::Create(params);
             conn->ExecuteScript(
                 "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY); INSERT INTO T VALUES (1); "
                 "INSERT INTO T VALUES (1);");
         },
         "（同じコードが登録されています。「PRIMARY KEY またはUNIQUE KEY 制約に違反」）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        try {
            c.fail();
            // Without an error there is nothing to report, and going on would check the files left
            // by the previous case.
            ADD_FAILURE() << "no engine error";
            continue;
        } catch (const EFbError& e) {
            ReportDbError(e, "TDM.fnAccDatConnected", "接続処理に失敗しました。", false);
        }
        const auto last = LastLines();
        ASSERT_EQ(last.size(), 2u);
        EXPECT_NE(last[1].find(c.explanation), std::string::npos) << last[1];
        // The connection used this password, so this shows that it does not slip into the log
        // through the engine's text.
        EXPECT_EQ(last[1].find("sesame-pw"), std::string::npos);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find(c.explanation), std::string::npos);
    }
}

// A failure to write the log must not keep the error from the person, so the reporter has to go on
// without the file.
TEST_F(DbErrorTest, UnwritableLogFolderStillReachesThePerson) {
    const std::string notAFolder = root.root() / "plainfile";
    WriteFileBytes(notAFolder, "x");
    const std::string rootLog = "/ErrFbAccess.log";
    // The file may exist on this machine for other reasons, so the test compares before and after
    // and does not demand its absence.
    const bool rootLogExisted = std::filesystem::exists(rootLog);
    // Three unusable settings: a plain file in place of the folder, a folder that does not exist,
    // and no folder at all. An empty setting joined with the file name would point at the root
    // directory.
    for (const std::string& dir : {notAFolder, root.root() / "missing", std::string()}) {
        SCOPED_TRACE(dir);
        ui.messages.clear();
        SystemDef().LogDir = dir;
        ReportDbError(EFbError("lock conflict", -901, 335544345), "TDM.fnPutSysDef",
                      "書き込みに失敗しました。", false);
        ASSERT_EQ(ui.messages.size(), 1u);
        // Finding the text at position 0 means that the message starts with it; what follows is
        // not compared.
        EXPECT_EQ(
            ui.messages[0].text.rfind("書き込みに失敗しました。\r\r[詳細情報]\rIBXエラーコード:335544345", 0),
            0u);
    }
    EXPECT_EQ(std::filesystem::exists(rootLog), rootLogExisted);  // an unset folder is not the root

    // The termination path still runs too.
    SystemDef().LogDir = notAFolder;
    ui.messages.clear();
    // Ending the application must not depend on the log having been written either.
    ReportDbError(EFbError("bug check", -902, kConsistency), "TDM.X", "", false);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.terminateRequested);
}

TEST_F(DbErrorTest, ReadOnlyLogFolderStillShowsTheMessage) {
    ReadOnlyFolder readOnly(logDir);
    // An administrator account can write in spite of the folder's permissions; the test would then
    // prove nothing and is skipped.
    if (!readOnly.Effective()) GTEST_SKIP() << "cannot make a read-only folder here";
    ReportDbError(EFbError("lock conflict", -901, 335544345), "TDM.fnPutSysDef", "書き込みに失敗しました。",
                  false);
    EXPECT_FALSE(std::filesystem::exists(logDir + "/ErrFbAccess.log"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("書き込みに失敗しました。\r\r[詳細情報]", 0), 0u);
}

// The explanation can depend on the SQL code as well: 335544788 has a text with -901 but not with
// -902, 336330817 the other way round, and 336330766 has one with either. A single space means
// that there is no explanation.
TEST(DbErrorText, QuotedAndConditionalRows) {
    struct Case {
        long code;
        int sql;
        const char* text;
    } cases[] = {
        {335544321, -802, "（算術式の例外，数値のオーバーフロー，文字列の切り捨てのいずれかが発生しました）"},
        {335544325, -902, "（データベースの接続または作成に関するパラメータが間違っています）"},
        {335544333, -902, "（isc 内部のソフトウェア一貫性チェック）"},
        {335544336, -913, "（デッドロック：変更できません。）"},
        {335544344, -902, "（ファイルの入出力エラーが発生しました）"},
        {335544345, -901, "（NO WAIT トランザクションのロックが衝突しています）"},
        {335544349, -803, "（指定のコード（索引）は既に登録されています。『索引は重複値を格納できません』）"},
        {335544375, -904, "（データベースが使用できません）"},
        {335544472, -902, "（ユーザー名とパスワードが定義されていません。）"},
        {335544665, -803, "（同じコードが登録されています。「PRIMARY KEY またはUNIQUE KEY 制約に違反」）"},
        {335544788, -901,
         "（操作を実行することができません。データベースのSYSDBAか所有者のどちらかでなければなりません。）"},
        {335544788, -902, " "},
        {336330766, 0, "（データベースの上書きはできません。）"},
        {336330766, -901, "（データベースの上書きはできません。）"},
        {336330817, -902, "（ディレクトリ名・データーベスに全角文字は使用できません。）"},
        {336330817, -901, " "},
        {335544450, -901, " "},
        {335544721, -902, " "},
        {335544379, 0, " "},  // gaps between the ranges
        {335544702, 0, " "},
        {335544320, 0, " "},
        {0, 0, " "},
    };
    for (const auto& c : cases) EXPECT_EQ(DbErrorText(c.code, c.sql), c.text) << c.code << " / " << c.sql;
}

// Both ends of each range are included. The codes between ranges, such as 335544379, are checked
// as unexplained in the table above.
TEST(DbErrorText, EveryCodeOfTheRangesIsExplained) {
    const std::pair<long, long> ranges[] = {
        {335544321, 335544378}, {335544380, 335544384}, {335544386, 335544386}, {335544388, 335544397},
        {335544403, 335544416}, {335544418, 335544421}, {335544424, 335544439}, {335544441, 335544447},
        {335544451, 335544467}, {335544469, 335544504}, {335544506, 335544701},
    };
    // The full-width brackets take three bytes each in UTF-8, so they are compared as strings and
    // not as single characters.
    const std::string open = "（", close = "）";
    for (const auto& [first, last] : ranges) {
        for (long code = first; code <= last; ++code) {
            const std::string text = DbErrorText(code, 0);
            // Stops at a missing explanation: for a single space the subtraction below would wrap
            // around and substr would throw.
            ASSERT_GT(text.size(), open.size() + close.size()) << code;
            EXPECT_EQ(text.rfind(open, 0), 0u) << code;
            EXPECT_EQ(text.substr(text.size() - close.size()), close) << code;
            EXPECT_TRUE(cp932::IsEncodable(text)) << code;  // it goes into the log
        }
    }
}

// With neither message nor detail nothing is shown at all. A detail on its own still begins with
// the two line breaks that normally separate it from the message.
TEST(ShowErrorDetail, BuildsTheMessageAndTheDetailBlock) {
    struct Case {
        std::string message, detail;
        TMsgKind kind;
        std::vector<std::string> shown;
    } cases[] = {
        {"", "", TMsgKind::Error, {}},
        {"失敗しました。", "", TMsgKind::Warning, {"失敗しました。"}},
        {"失敗しました。", "disk full", TMsgKind::Information, {"失敗しました。\r\r[詳細情報]\rdisk full"}},
        {"", "disk full", TMsgKind::Confirmation, {"\r\r[詳細情報]\rdisk full"}},
    };
    for (const auto& c : cases) {
        ScriptedUI ui;
        ShowErrorDetail(c.message, c.detail, c.kind);
        ASSERT_EQ(ui.messages.size(), c.shown.size());
        // With no message expected there is no first element to look at.
        if (c.shown.empty()) continue;
        EXPECT_EQ(ui.messages[0].text, c.shown[0]);
        EXPECT_EQ(ui.messages[0].kind, c.kind);
        EXPECT_EQ(ui.messages[0].buttons, TMsgButtons::Ok);
    }
}

// Every part ends in a carriage return, the last one included, and empty parts keep their line:
// a,b,,c gives four lines.
TEST(ShowCommaLines, SplitsAtCommasAndDropsTheComment) {
    // Builds the text 0,1,2 and so on up to 59, together with the display expected for it, one
    // number to a line.
    std::string many;
    std::string manyShown;
    for (int i = 0; i < 60; ++i) {
        if (i) many += ",";
        many += std::to_string(i);
        manyShown += std::to_string(i) + "\r";
    }
    // Two slashes cut off everything behind them, commas included, so a,b//c,d shows just a and b.
    // An empty text still counts as one empty part.
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"", "\r"},
        {"one", "one\r"},
        {"a,b,,c", "a\rb\r\rc\r"},
        {"a,b//c,d", "a\rb\r"},
        {"//all comment", "\r"},
        {"trailing,", "trailing\r\r"},
        {many, manyShown},  // more parts than the historic table of 51: all are shown
    };
    for (const auto& c : cases) {
        ScriptedUI ui;
        ShowCommaLines(c.text, TMsgKind::Warning);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.shown);
        EXPECT_EQ(ui.messages[0].kind, TMsgKind::Warning);
    }
}

// In mode 2 the Windows user name stands in for the computer name, with ANONYMOUS for an empty
// one; modes 0 and 1 ignore the user.
TEST(GetPcName, GroupServerModeUsesTheWindowsUser) {
    struct Case {
        std::uint8_t mode;
        std::string user, expected;
    } cases[] = {
        {2, "tanaka", "tanaka"},
        {2, "", "ANONYMOUS"},
        {0, "tanaka", platform::ComputerName()},
        {1, "tanaka", platform::ComputerName()},
    };
    for (const auto& c : cases) {
        SystemDef().ConnectionMode = c.mode;
        SystemDef().WindowsUser = c.user;
        // The computer name comes from the machine running the test and may be empty, in which
        // case GetPcName has to return its error text.
        EXPECT_EQ(GetPcName(), c.expected.empty() ? "PCNAME-ERROR" : c.expected) << static_cast<int>(c.mode);
    }
}

}  // namespace
