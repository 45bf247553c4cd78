// The command-line export against real installations: batch output, exit codes, and that a failed
// data set leaves its earlier link file alone.
#include <fcntl.h>
#include <pwd.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "FixtureAsset.h"
#include "db/fb/FbConnection.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"
#include "Installation.h"
#include "TestEnv.h"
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

// Runs rendo-cli with the current environment (the installation's) plus extra variables.
CliRun RunCli(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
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
    CliRun run;
    // Both pipes are small; read stderr after stdout is closed by the child's exit.
    run.out = Drain(out[0]);
    run.err = Drain(err[0]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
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

    CliRun run = RunCli({"--operator", "99", "--password-stdin", "-o", out, Folder(0), Folder(1), Folder(2),
                         Folder(3)},
                        {}, "secret\n");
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

    std::string written = ReadFileBytes(out + "/" + fs::path(Folder(0)).filename().string() + ".xml");
    EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", 0), 0u);
    EXPECT_NE(written.find(cp932::Encode("<KOMONSAKINAME>&#12849;テスト&amp;商事</KOMONSAKINAME>")),
              std::string::npos);
    EXPECT_NE(written.find("<DATA>"), std::string::npos);
    EXPECT_FALSE(fs::exists(out + "/" + fs::path(Folder(1)).filename().string() + ".xml"));
    EXPECT_EQ(ReadFileBytes(earlier), "earlier file");

    // Logged off and every data set released: the same run can log on again at once.
    CliRun again = RunCli({"-u", "99", "-o", dir / "single.xml", Folder(0)}, {"RENDO_OPERATOR_PASSWORD=secret"});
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
    CliRun run = RunCli({"-u", "99", "-o", dir / "missing/sub/out.xml", Folder(0)}, {"RENDO_OPERATOR_PASSWORD=secret"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(Lines(run.out), std::vector<std::string>{"failed\t" + Folder(0) + "\t"});
    // Not an export error: the general error report shows the error's own text.
    EXPECT_EQ(run.err.find("中間ファイルの作成に失敗しました。"), std::string::npos) << run.err;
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
        {"wrong password", {"-u", "99", "-o", dir / "a.xml", Folder(0)}, {"RENDO_OPERATOR_PASSWORD=wrong"}, 2,
         "コードまたはパスワードが違います。"},
        {"operator code of one digit", {"-u", "9", "-o", dir / "a.xml", Folder(0)},
         {"RENDO_OPERATOR_PASSWORD=secret"}, 2, "コードまたはパスワードが違います。"},
        {"no password anywhere", {"-u", "99", "-o", dir / "a.xml", Folder(0)}, {}, 64, "パスワード"},
        {"no data folder", {"-u", "99", "-o", dir / "a.xml"}, {"RENDO_OPERATOR_PASSWORD=secret"}, 64,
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
        TFbStatement st(tx, "SELECT TRIM(RDB$RELATION_NAME) AS NAME FROM RDB$RELATIONS "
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
            EXPECT_TRUE(std::includes(after.at(table).begin(), after.at(table).end(), rows.begin(), rows.end()));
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
    for (auto it = fs::recursive_directory_iterator(dir.path()); it != fs::recursive_directory_iterator(); ++it)
        ASSERT_EQ(lchown(it->path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chown(dir.str().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    for (fs::path p = dir.path().parent_path(); p != p.root_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
    CliRun run = RunCli({"-u", "99", "-o", dir / "out.xml", Folder(0)},
                        {"RENDO_OPERATOR_PASSWORD=secret", "TMPDIR=" + inst.TempDir, "HOME=" + dir.str()}, "",
                        nobody);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir / "out.xml"));
    EXPECT_EQ(run.err.find("operating system directive"), std::string::npos) << run.err;
}

}  // namespace
