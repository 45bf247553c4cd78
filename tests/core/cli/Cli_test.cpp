// The command-line export against real installations: batch output, exit codes, and that a failed
// data set leaves its earlier link file alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Databases.h"
#include "FixtureAsset.h"
#include "Installation.h"
#include "ProcessHold.h"
#include "TestEnv.h"
#include "db/fb/FbConnection.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"
#include "platform/IniFile.h"
#include "platform/Platform.h"
#include "util/Cp932.h"

namespace fs = std::filesystem;

namespace {

struct CliRun {
    int exitCode = -1;
    std::string out, err;
};

std::string Drain(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    return s;
}

// A rendo-cli child with the current environment (the installation's) plus extra variables, which a
// test may signal while it runs.
struct CliChild {
    pid_t pid = -1;
    int out = -1, err = -1;

    CliRun Wait() {
        CliRun run;
        // Both pipes are small; read stderr after stdout is closed by the child's exit.
        run.out = Drain(out);
        run.err = Drain(err);
        close(out);
        close(err);
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = ExitStatus(status);
        return run;
    }
};

CliChild StartCli(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
                  const std::string& stdinText = "", const passwd* asUser = nullptr) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        // No terminal: the program must never wait for a typed password.
        setsid();
        if (asUser && (setgid(asUser->pw_gid) != 0 || setuid(asUser->pw_uid) != 0)) _exit(126);
        for (const auto& kv : extraEnv) putenv(const_cast<char*>(kv.c_str()));
        std::vector<char*> argv{const_cast<char*>(RENDO_CLI_PATH)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(RENDO_CLI_PATH, argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    (void)!write(in[1], stdinText.data(), stdinText.size());
    close(in[1]);
    return CliChild{pid, out[0], err[0]};
}

CliRun RunCli(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
              const std::string& stdinText = "", const passwd* asUser = nullptr) {
    return StartCli(args, extraEnv, stdinText, asUser).Wait();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0, nl;
    while ((nl = text.find('\n', start)) != std::string::npos) {
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

fixture::TDataSetOptions DataSet(const std::string& name) {
    fixture::TDataSetOptions d;
    d.SHOUGOU = name;
    return d;
}

class CliTest : public ::testing::Test {
  protected:
    void Build(std::vector<fixture::TDataSetOptions> dataSets) {
        fixture::TInstallationOptions opt;
        opt.Operators[0].Password = "secret";
        opt.DataSets = std::move(dataSets);
        inst = fixture::BuildInstallation(dir.str(), opt);
        env = std::make_unique<fixture::TScopedInstallationEnv>(inst);
    }
    std::string Folder(std::size_t i) const { return inst.DataSets.at(i).Folder; }

    ScopedTempDir dir;
    fixture::TInstallation inst;
    std::unique_ptr<fixture::TScopedInstallationEnv> env;
};

TEST_F(CliTest, BatchWritesOneFilePerDataSetAndReportsTheWorstResult) {
    auto ok = DataSet("㈱テスト&商事");
    ok.Assets.push_back({});
    auto empty = DataSet("資産なし商店");
    auto old = DataSet("旧データ");
    old.Version = "11.9.9";
    old.OptionalColumns = false;
    auto noDate = DataSet("取得日なし");
    noDate.Assets.push_back({});
    noDate.Assets[0].SYUTODATE = TDate();
    Build({ok, empty, old, noDate});

    const std::string out = dir / "out";
    fs::create_directories(out);
    const std::string earlier = out + "/" + fs::path(Folder(3)).filename().string() + ".xml";
    WriteFileBytes(earlier, "earlier file");

    CliRun run = RunCli(
        {"--operator", "99", "--password-stdin", "-o", out, Folder(0), Folder(1), Folder(2), Folder(3)}, {},
        "secret\n");
    EXPECT_EQ(run.exitCode, 2) << run.err;
    std::vector<std::string> expected = {
        "written\t" + Folder(0) + "\t" + out + "/" + fs::path(Folder(0)).filename().string() + ".xml",
        "stopped\t" + Folder(1) + "\t",
        "failed\t" + Folder(2) + "\t",
        "failed\t" + Folder(3) + "\t",
    };
    EXPECT_EQ(Lines(run.out), expected) << run.err;
    // The messages the wizard shows, in Japanese.
    EXPECT_NE(run.err.find("対象の減価償却資産が登録されていません。"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("データバージョン:12.0.0以降のデータを選択して下さい。"), std::string::npos);
    EXPECT_NE(run.err.find("中間ファイルの作成に失敗しました。"), std::string::npos);
    EXPECT_EQ(run.err.find("secret"), std::string::npos);
    // Nobody can answer the data page's question here: the refusal stands alone.
    EXPECT_EQ(run.err.find("別のデータを選択しますか"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("[エラー] このプログラムで処理できるデータバージョンに達していません。"),
              std::string::npos)
        << run.err;

    std::string written = ReadFileBytes(out + "/" + fs::path(Folder(0)).filename().string() + ".xml");
    EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", 0), 0u);
    EXPECT_NE(written.find(cp932::Encode("<KOMONSAKINAME>&#12849;テスト&amp;商事</KOMONSAKINAME>")),
              std::string::npos);
    EXPECT_NE(written.find("<DATA>"), std::string::npos);
    EXPECT_FALSE(fs::exists(out + "/" + fs::path(Folder(1)).filename().string() + ".xml"));
    EXPECT_EQ(ReadFileBytes(earlier), "earlier file");

    // Logged off and every data set released: the same run can log on again at once.
    CliRun again =
        RunCli({"-u", "99", "-o", dir / "single.xml", Folder(0)}, {"RENDO_OPERATOR_PASSWORD=secret"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(fs::exists(dir / "single.xml"));
}

TEST_F(CliTest, StoppedOnlyGivesOne) {
    Build({DataSet("資産なし")});
    CliRun run = RunCli({"-u", "99", "-o", dir / "x.xml", Folder(0)}, {"RENDO_OPERATOR_PASSWORD=secret"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_FALSE(fs::exists(dir / "x.xml"));
}

TEST_F(CliTest, AnUnwritableOutputIsExplainedPlainly) {
    auto ok = DataSet("会社");
    ok.Assets.push_back({});
    Build({ok});
    // Found before the logon: a bad argument.
    CliRun run = RunCli({"-u", "99", "-o", dir / "missing/sub/out.xml", Folder(0)},
                        {"RENDO_OPERATOR_PASSWORD=secret"});
    EXPECT_EQ(run.exitCode, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("保存先のフォルダが見つかりません。"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(CliTest, RefusalsBeforeAnyExport) {
    auto ok = DataSet("会社");
    ok.Assets.push_back({});
    Build({ok});
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        int exitCode;
        const char* message;
    } cases[] = {
        {"wrong password",
         {"-u", "99", "-o", dir / "a.xml", Folder(0)},
         {"RENDO_OPERATOR_PASSWORD=wrong"},
         2,
         "コードまたはパスワードが違います。"},
        {"operator code of one digit",
         {"-u", "9", "-o", dir / "a.xml", Folder(0)},
         {"RENDO_OPERATOR_PASSWORD=secret"},
         2,
         "コードまたはパスワードが違います。"},
        {"no password anywhere", {"-u", "99", "-o", dir / "a.xml", Folder(0)}, {}, 64, "パスワード"},
        {"no data folder",
         {"-u", "99", "-o", dir / "a.xml"},
         {"RENDO_OPERATOR_PASSWORD=secret"},
         64,
         "データフォルダが指定されていません。"},
        {"unknown option", {"--frobnicate"}, {}, 64, "不明なオプションです"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv noPassword("RENDO_OPERATOR_PASSWORD", std::nullopt);
        CliRun run = RunCli(c.args, c.env);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("wrong"), std::string::npos);
        EXPECT_FALSE(fs::exists(dir / "a.xml"));
    }
}

TEST_F(CliTest, RefusesToRunBesideTheAccountingProductOrItself) {
    auto ok = DataSet("会社");
    ok.Assets.push_back({});
    Build({ok});
    for (const char* mutex : {"LUMORAN000", "ZENOWAN_RENDO"}) {
        SCOPED_TRACE(mutex);
        auto held = platform::NamedLock::Acquire(mutex);
        ASSERT_TRUE(held);
        CliRun run = RunCli({"-u", "99", "-o", dir / "a.xml", Folder(0)}, {"RENDO_OPERATOR_PASSWORD=secret"});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(std::string(mutex) == "LUMORAN000"
                                   ? "ヴォルリン財務が起動しています。同時に起動することは出来ません。"
                                   : "アプリケーションは既に起動しています。"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists(dir / "a.xml"));
    }
}

// Every row of every table of a data set, as sorted text lines per table.
std::map<std::string, std::vector<std::string>> DataSetContent(const std::string& dataFile) {
    auto conn = TFbConnection::Attach({"", dataFile, "SYSDBA", "", "", "SJIS_0208"});
    TFbTransaction tx(*conn, TFbTxKind::Concurrency);
    tx.Start();
    std::vector<std::string> tables;
    {
        TFbStatement st(tx,
                        "SELECT TRIM(RDB$RELATION_NAME) AS NAME FROM RDB$RELATIONS "
                        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
        st.Execute();
        while (st.Fetch()) tables.push_back(st.AsString("NAME"));
    }
    std::map<std::string, std::vector<std::string>> all;
    for (const auto& table : tables) {
        TFbStatement st(tx, "SELECT * FROM " + table);  // names from the engine's own catalogue
        st.Execute();
        auto& rows = all[table];
        while (st.Fetch()) {
            std::string row;
            for (const auto& column : st.ColumnNames())
                row += column + "=" + (st.IsNull(column) ? "<null>" : st.AsString(column)) + ";";
            rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end());
    }
    tx.Commit();
    return all;
}

TEST_F(CliTest, TheExportNeverWritesToTheDataSet) {
    auto ok = DataSet("会社");
    for (int kind : {fixture::kStraightLine, fixture::kDecliningBalance, fixture::kLumpSum}) {
        fixture::TFixtureAsset a;
        a.GSHOUHOU = kind;
        ok.Assets.push_back(a);
    }
    Build({ok});
    const auto before = DataSetContent(inst.DataSets[0].DataFile);
    ASSERT_EQ(before.at("KS_SISAN").size(), 3u);
    const std::vector<std::string> args{"-u", "99", "-o", dir / "out.xml", Folder(0)};
    CliRun run = RunCli(args, {"RENDO_OPERATOR_PASSWORD=secret"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto after = DataSetContent(inst.DataSets[0].DataFile);
    // Reading the basic settings stores the defaults of settings the data set did not have yet;
    // nothing else changes, and no stored setting is altered.
    for (const auto& [table, rows] : before) {
        SCOPED_TRACE(table);
        if (table == "ACCREG")
            EXPECT_TRUE(
                std::includes(after.at(table).begin(), after.at(table).end(), rows.begin(), rows.end()));
        else
            EXPECT_EQ(after.at(table), rows);
    }
    // A second export leaves everything exactly as it was.
    ASSERT_EQ(RunCli(args, {"RENDO_OPERATOR_PASSWORD=secret"}).exitCode, 0);
    EXPECT_EQ(DataSetContent(inst.DataSets[0].DataFile), after);
}

// Firebird's shared lock folder belongs to its own user; anybody else must still get a working run.
TEST_F(CliTest, WorksForAUserWhoIsNotRoot) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to another user";
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody";
    auto ok = DataSet("会社");
    ok.Assets.push_back({});
    Build({ok});
    for (auto it = fs::recursive_directory_iterator(dir.path()); it != fs::recursive_directory_iterator();
         ++it)
        ASSERT_EQ(lchown(it->path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chown(dir.str().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    for (fs::path p = dir.path().parent_path(); p != p.root_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
    CliRun run =
        RunCli({"-u", "99", "-o", dir / "out.xml", Folder(0)},
               {"RENDO_OPERATOR_PASSWORD=secret", "TMPDIR=" + inst.TempDir, "HOME=" + dir.str()}, "", nobody);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir / "out.xml"));
    EXPECT_EQ(run.err.find("operating system directive"), std::string::npos) << run.err;
}

// A step after the file was written fails (here the data list refuses the entry's refresh at the
// release): the file stays and its line says written, but a script sees the failure in the status and
// in a warning; the operator is still logged off.
TEST_F(CliTest, AFailingStepAfterTheWritingEndsWithStatusTwoAndAWarning) {
    auto ok = DataSet("会社");
    ok.Assets.push_back({});
    Build({ok});
    {
        auto conn = TFbConnection::Attach({"", inst.SystemDatabase, "SYSDBA", "", "", "SJIS_0208"});
        for (const char* ddl : {"CREATE EXCEPTION E_LIST_LOCKED 'list locked'",
                                "CREATE TRIGGER T_LIST_LOCKED FOR DATALIST BEFORE UPDATE AS BEGIN "
                                "EXCEPTION E_LIST_LOCKED; END"}) {
            TFbTransaction tx(*conn, TFbTxKind::Concurrency);
            tx.Start();
            TFbStatement(tx, ddl).Execute();
            tx.Commit();
        }
    }
    const std::string out = dir / "out.xml";
    CliRun run = RunCli({"-u", "99", "-o", out, Folder(0)}, {"RENDO_OPERATOR_PASSWORD=secret"});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(Lines(run.out), std::vector<std::string>{"written\t" + Folder(0) + "\t" + out});
    EXPECT_TRUE(fs::exists(out));
    EXPECT_NE(run.err.find("警告: 中間ファイルは作成しましたが"), std::string::npos) << run.err;
    EXPECT_EQ(LogonRecords(inst), 0);
}

TEST_F(CliTest, BadOutputsAreRefusedBeforeTheLogon) {
    auto ok = DataSet("会社");
    ok.Assets.push_back({});
    Build({ok});
    const std::string out = dir / "out";
    fs::create_directories(out);
    // Two data folders of the same name would write the same file.
    fs::create_directories(dir / "A/0002");
    fs::create_directories(dir / "B/0002");
    WriteFileBytes(dir / "plain", "a file");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"same folder names",
         {"-o", out, dir / "A/0002", dir / "B/0002"},
         "同じ中間ファイルになるデータフォルダ"},
        {"same folder twice", {"-o", out, Folder(0), Folder(0)}, "同じ中間ファイルになるデータフォルダ"},
        {"name over 255 bytes",
         {"-o", out + "/" + std::string(300, 'x') + ".xml", Folder(0)},
         "ファイル名が長すぎます。"},
        {"folder that is a file",
         {"-o", dir / "plain/out.xml", Folder(0)},
         "保存先のフォルダが見つかりません。"},
        {"output folder that is a file",
         {"-o", dir / "plain", Folder(0), dir / "A/0002"},
         "出力フォルダを作成できません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"-u", "99"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CliRun run = RunCli(args, {"RENDO_OPERATOR_PASSWORD=secret"});
        EXPECT_EQ(run.exitCode, 64) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(fs::is_empty(out));
    }
    EXPECT_EQ(LogonRecords(inst), 0);

    // A folder this user may not enter.
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() == 0 && nobody) {
        fs::create_directories(dir / "closed");
        fs::permissions(dir / "closed", fs::perms::owner_all);
        for (fs::path p = dir.path(); p != p.root_path(); p = p.parent_path())
            fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
        for (const auto& [output, message] :
             {std::pair{dir / "closed/out.xml", "保存先に書き込む権限がありません。"},
              std::pair{dir / "closed/sub/out.xml", "保存先のフォルダに入る権限がありません。"}}) {
            CliRun run =
                RunCli({"-u", "99", "-o", output, Folder(0)}, {"RENDO_OPERATOR_PASSWORD=secret"}, "", nobody);
            EXPECT_EQ(run.exitCode, 64) << run.err;
            EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        }
    }
}

TEST_F(CliTest, AMissingInstallationIsFoundBeforeThePasswordIsAskedFor) {
    Build({DataSet("会社")});
    ScopedTempDir empty;
    CliRun run = RunCli({"-u", "99", "-o", dir / "a.xml", Folder(0)}, {"RENDO_PROGRAM_DIR=" + empty.str()});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("AppInfo.ini"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("パスワード"), std::string::npos) << run.err;
}

// A line break or tab in a path does not break the one-line format of standard output.
TEST_F(CliTest, PathsAreEscapedOnStandardOutput) {
    auto ok = DataSet("会社");
    ok.Assets.push_back({});
    Build({ok});
    const std::string brokenLine = dir / "new\nline\tand\\/0001";
    fs::create_directories(brokenLine);
    fs::copy(Folder(0), brokenLine, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    CliRun run;
    fs::create_directories(dir / "out");
    run = RunCli({"-u", "99", "-o", dir / "out", brokenLine}, {"RENDO_OPERATOR_PASSWORD=secret"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out),
              std::vector<std::string>{"written\t" + dir.str() + "/new\\nline\\tand\\\\/0001\t" +
                                       dir / "out/0001.xml"});
}

// The information file is whole: both sections with every key, old values or new ones.
void ExpectWholeInformationFile(const std::string& folder) {
    const TIniFile ini(folder + "/vlacc.ini");
    for (const char* key : {"STATUS", "SHARE_STATUS", "UPDATE_LOCK", "READ_ONLY"})
        EXPECT_TRUE(ini.ValueExists("DATASTS", key)) << key;
    for (const char* key : {"DATALISTNAME", "CODE", "SHOUGOU", "KISHU", "KIMATU", "VERSION1", "CLOUD_SHARE"})
        EXPECT_TRUE(ini.ValueExists("DATAINFO", key)) << key;
}

// Ctrl+C, SIGTERM and SIGKILL at several points of a large export. A stop request ends the run
// cleanly (status 128 + signal, the data set free, the operator logged off); a kill leaves at most a
// stale in-use mark that the next run goes past. Either way the old link file is untouched until a new
// one is complete, and no temporary file stays.
TEST_F(CliTest, StopsAndKillsLeaveNothingBehind) {
    auto big = DataSet("大量資産");
    for (int i = 0; i < 2000; ++i) {
        fixture::TFixtureAsset a;
        a.MEISYOU = "資産 " + std::to_string(i);
        big.Assets.push_back(a);
    }
    Build({big});
    const std::string out = dir / "out";
    fs::create_directories(out);
    const std::string file = out + "/link.xml";
    const std::string old = "the link file of an earlier run";
    enum Point { InUse, WritingTheFile, Written };
    struct Case {
        Point point;
        int signal;
    } cases[] = {{InUse, SIGTERM}, {WritingTheFile, SIGTERM}, {WritingTheFile, SIGINT}, {Written, SIGTERM},
                 {InUse, SIGKILL}, {WritingTheFile, SIGKILL}, {Written, SIGKILL}};
    const std::string info = Folder(0) + "/vlacc.ini";
    auto atPoint = [&](Point point, pid_t pid) {
        switch (point) {
            case InUse:
                return ReadFileBytes(info).find("STATUS=2") != std::string::npos &&
                       ReadFileBytes(file) == old;
            case WritingTheFile:
                return WritesInto(pid, out);
            // Written, and the data set not yet released: well before the run's end.
            case Written:
                return ReadFileBytes(file) != old &&
                       ReadFileBytes(info).find("STATUS=2") != std::string::npos;
        }
        return false;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.point) + " " + strsignal(c.signal));
        // The child is held still at the point while the signal is sent, so that it lands there and
        // not a little later; a point passed before the hold is tried again.
        CliRun run;
        bool held = false;
        for (int attempt = 0; attempt < 10 && !held; ++attempt) {
            WriteFileBytes(file, old);
            CliChild child =
                StartCli({"-u", "99", "-o", file, Folder(0)}, {"RENDO_OPERATOR_PASSWORD=secret"});
            held = SignalAt(child.pid, c.signal, [&] { return atPoint(c.point, child.pid); });
            run = child.Wait();
        }
        ASSERT_TRUE(held) << "the run went past the point each time";

        EXPECT_EQ(FileNames(out), std::set<std::string>{"link.xml"}) << "a temporary file stayed";
        ExpectWholeInformationFile(Folder(0));
        const std::string now = ReadFileBytes(file);
        if (c.point == Written) {
            EXPECT_EQ(now.rfind("<?xml", 0), 0u);
            EXPECT_NE(now.find("</DATA>"), std::string::npos);
        } else {
            EXPECT_EQ(now, old);
        }
        if (c.signal == SIGKILL) {
            EXPECT_EQ(run.exitCode, 1000 + SIGKILL);
            // The next run finds the stale marks and goes on.
            WriteFileBytes(file, old);
            CliRun next = RunCli({"-u", "99", "-o", file, Folder(0)}, {"RENDO_OPERATOR_PASSWORD=secret"});
            EXPECT_EQ(next.exitCode, 0) << next.err;
            EXPECT_NE(ReadFileBytes(file), old);
        } else {
            EXPECT_EQ(run.exitCode, 128 + c.signal) << run.err;
            EXPECT_NE(run.err.find("処理を中止しました"), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find("terminate"), std::string::npos) << run.err;
            EXPECT_EQ(Lines(run.out),
                      std::vector<std::string>{(c.point == Written ? "written\t" : "stopped\t") + Folder(0) +
                                               "\t" + (c.point == Written ? file : "")});
        }
        EXPECT_EQ(TIniFile(info).ReadInteger("DATASTS", "STATUS", 0), 1);
        EXPECT_EQ(LogonRecords(inst), 0);
    }
}

// A crash (a damaged database can make the engine crash) ends with a message and status 2, not a
// silent death; the next run goes past the stale in-use mark.
TEST_F(CliTest, ACrashIsReportedAndTheNextRunGoesOn) {
    auto ok = DataSet("会社");
    ok.Assets.push_back({});
    Build({ok});
    const std::string info = Folder(0) + "/vlacc.ini";
    CliChild child =
        StartCli({"-u", "99", "-o", dir / "out.xml", Folder(0)}, {"RENDO_OPERATOR_PASSWORD=secret"});
    bool inUse = false;
    for (int i = 0; i < 200000 && !inUse; ++i) {
        inUse = ReadFileBytes(info).find("STATUS=2") != std::string::npos;
        if (!inUse) usleep(50);
    }
    ASSERT_TRUE(inUse);
    kill(child.pid, SIGSEGV);
    const CliRun run = child.Wait();
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("データベースが破損している可能性があります"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(Folder(0)), std::string::npos) << run.err;
    ExpectWholeInformationFile(Folder(0));
    CliRun next = RunCli({"-u", "99", "-o", dir / "out.xml", Folder(0)}, {"RENDO_OPERATOR_PASSWORD=secret"});
    EXPECT_EQ(next.exitCode, 0) << next.err;
}

// The engine's shared files left locked by another process (here this test holds the lock folder's
// init lock): the logon's attach waits for good. SIGTERM is then not left waiting for a safe point
// that never comes: the run ends a few seconds later with 143 and says why.
TEST_F(CliTest, AHangingAttachEndsOnSigtermAfterItsWait) {
    Build({DataSet("会社")});
    const std::string lock = dir / "fblock";
    fs::create_directories(lock);
    const int held = open((lock + "/fb_init").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    CliChild child = StartCli({"-u", "99", "-o", dir / "out.xml", Folder(0)},
                              {"RENDO_OPERATOR_PASSWORD=secret", "FIREBIRD_LOCK=" + lock});
    // Well into the attach, which never returns while the lock is held.
    sleep(2);
    const auto sent = std::chrono::steady_clock::now();
    kill(child.pid, SIGTERM);
    const CliRun run = child.Wait();
    const auto waited = std::chrono::steady_clock::now() - sent;
    close(held);
    EXPECT_EQ(run.exitCode, 128 + SIGTERM) << run.err;
    EXPECT_NE(run.err.find("応答しないため"), std::string::npos) << run.err;
    EXPECT_GE(waited, std::chrono::milliseconds(4500));
    EXPECT_LT(waited, std::chrono::seconds(30));
}

// Without FIREBIRD_LOCK the embedded engine keeps its shared files in a folder of the programs' own
// in the user's session folder, not in the folder every program on the machine shares.
TEST_F(CliTest, TheEnginesSharedFilesLiveInTheProgramsOwnFolder) {
    Build({DataSet("会社")});
    const std::string session = dir / "session";
    fs::create_directories(session);
    // putenv with a bare name removes the variable in the child.
    const CliRun run =
        RunCli({"-u", "99", "-o", dir / "out.xml", Folder(0)},
               {"RENDO_OPERATOR_PASSWORD=secret", "FIREBIRD_LOCK", "XDG_RUNTIME_DIR=" + session});
    EXPECT_LE(run.exitCode, 1) << run.err;
    EXPECT_TRUE(fs::exists(session + "/rendo-firebird/fb_init"));
}

}  // namespace
