/*
 * Checks the life of a database connection: creating, attaching, detaching and dropping, running
 * scripts, and the errors met on the way. The tests work on real database files in temporary
 * folders and ask the engine itself, through system tables or a second attachment, whether the
 * expected state was reached. The last test starts a second process, because it needs an
 * attachment from outside this one.
 */
#include "db/fb/FbConnection.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "FbTestDb.h"
#include "db/fb/FbError.h"
#include "db/fb/FbServices.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"

namespace fs = std::filesystem;

TEST(FbConnection, CreateAttachDetachDrop) {
    FbTestDb db;
    EXPECT_TRUE(db.conn->Connected());
    EXPECT_EQ(db.conn->ConnectionString(), db.path);
    db.conn->ExecuteScript("CREATE TABLE T (ID INTEGER); INSERT INTO T VALUES (7);");
    db.conn->Detach();
    EXPECT_FALSE(db.conn->Connected());

    // Detach closes the connection but keeps the file, so the database can be attached again with
    // the same parameters.
    auto again = TFbConnection::Attach(db.Params());
    {
        // The block ends the statements and the transaction before the database is dropped.
        TFbTransaction tx(*again);
        tx.Start();
        TFbStatement q(tx,
                       "SELECT RDB$CHARACTER_SET_NAME AS CS, MON$SQL_DIALECT AS DIALECT "
                       "FROM RDB$DATABASE, MON$DATABASE");
        q.Execute();
        ASSERT_TRUE(q.Fetch());
        // This is the default character set of the database; the second query checks the one the
        // attachment itself uses.
        EXPECT_EQ(q.AsString("CS"), "SJIS_0208");
        EXPECT_EQ(q.AsInt("DIALECT"), 3);
        TFbStatement c(tx,
                       "SELECT MON$CHARACTER_SET_ID AS ID FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = "
                       "CURRENT_CONNECTION");
        c.Execute();
        ASSERT_TRUE(c.Fetch());
        EXPECT_EQ(c.AsInt("ID"), 5);  // SJIS_0208
    }
    again->Drop();
    EXPECT_FALSE(again->Connected());
    EXPECT_FALSE(fs::exists(db.path));
}

TEST(FbConnection, JapaneseFolderNames) {
    ScopedTempDir dir;
    fs::create_directories(dir.path() / "データ㈱" / "12");
    TFbConnectParams p;
    p.Path = (dir.path() / "データ㈱" / "12" / "vlacc.fdb").string();
    p.User = "SYSDBA";
    // The connection returned by Create is a temporary that goes away at the end of this
    // statement, so the attach below opens the file anew.
    TFbConnection::Create(p)->ExecuteScript("CREATE TABLE T (X INTEGER)");
    EXPECT_TRUE(fs::exists(p.Path));
    auto c = TFbConnection::Attach(p);
    // Has to run while c is attached, since the list holds only databases in use.
    std::vector<std::string> names = AttachedDatabases("", "SYSDBA", "");
    EXPECT_NE(std::find(names.begin(), names.end(), p.Path), names.end());
    // Detached first, so that this connection is not holding the file when it is validated.
    c->Detach();
    EXPECT_TRUE(ValidateDatabase("", p.Path, "SYSDBA", "").empty());
}

TEST(FbConnection, DetachRollsBackAndLeavesOwnersSafe) {
    FbTestDb db;
    db.conn->ExecuteScript("CREATE TABLE T (ID INTEGER)");
    auto tx = std::make_unique<TFbTransaction>(*db.conn);
    tx->Start();
    auto q = std::make_unique<TFbStatement>(*tx, "INSERT INTO T VALUES (1)");
    q->Execute();
    // Detaches with a transaction still active and its insert not committed. The transaction has
    // to become inactive, and using the statement afterwards is a std::logic_error, not an engine
    // error.
    db.conn->Detach();
    EXPECT_FALSE(tx->Active());
    EXPECT_THROW(q->Execute(), std::logic_error);
    q.reset();
    tx.reset();  // owners freed after the connection closed: nothing to crash on

    auto c = TFbConnection::Attach(db.Params());
    TFbTransaction check(*c);
    check.Start();
    TFbStatement n(check, "SELECT COUNT(*) AS N FROM T");
    n.Execute();
    ASSERT_TRUE(n.Fetch());
    // The inserted row is gone, which proves that the detach rolled back and did not commit.
    EXPECT_EQ(n.AsInt("N"), 0);
}

TEST(FbConnection, MissingFileAndScriptErrors) {
    ScopedTempDir dir;
    TFbConnectParams p;
    p.Path = dir / "missing.fdb";
    p.User = "SYSDBA";
    p.Password = "s3cret-Pa55";
    try {
        TFbConnection::Attach(p);
        // FAIL records the failure and returns from the test, so an attach that succeeds cannot
        // pass unnoticed.
        FAIL() << "attached a missing file";
    } catch (const EFbError& e) {
        EXPECT_EQ(e.EngineCode(), fbcode::kIoError);
        EXPECT_NE(e.EngineMessage().find("missing.fdb"), std::string::npos) << e.EngineMessage();
        // The message must name the file but must not reveal the password from the parameters.
        EXPECT_EQ(e.EngineMessage().find("s3cret"), std::string::npos);
    }

    FbTestDb db;
    try {
        // The second statement has an unknown column type. Statements are run and committed one at
        // a time, so A remains, B fails and C is not attempted.
        db.conn->ExecuteScript(
            "CREATE TABLE A (X INTEGER);\nCREATE TABLE B (Y NOTATYPE);\nCREATE TABLE C (Z INTEGER);");
        FAIL() << "bad script accepted";
    } catch (const EFbError& e) {
        EXPECT_EQ(e.EngineCode(), 335544351);  // unsuccessful metadata update
        // The exception carries the SQL of the failing statement, which tells the caller where a
        // long script stopped.
        EXPECT_NE(e.Sql().find("NOTATYPE"), std::string::npos);
    }
    TFbTransaction tx(*db.conn);
    tx.Start();
    EXPECT_TRUE(ColumnExists(tx, "A", "X"));   // committed before the failure
    EXPECT_FALSE(ColumnExists(tx, "C", "Z"));  // never reached
}

// Helper run in a child process by the test below: attaches the file named in the
// environment and writes the engine code of the failure (0 for success) into a file.
TEST(FbChildProcess, DISABLED_AttachFromEnvironment) {
    const char* path = std::getenv("RENDO_FB_CHILD_DB");
    const char* out = std::getenv("RENDO_FB_CHILD_OUT");
    // Both variables come from the parent test. The DISABLED_ prefix keeps this helper out of
    // ordinary runs, where they would not be set.
    ASSERT_TRUE(path && out);
    TFbConnectParams p;
    p.Path = path;
    p.User = "SYSDBA";
    long code = 0;
    try {
        TFbConnection::Attach(p);
    } catch (const EFbError& e) {
        code = e.EngineCode();
    }
    WriteFileBytes(out, std::to_string(code));
}

TEST(FbConnection, SecondProcessMeetsTheFileInUse) {
    FbTestDb db;
    std::string out = db.dir / "child.txt";
    // Everything the child needs is built before fork: only exec runs in the child.
    std::vector<std::string> env = {"RENDO_FB_CHILD_DB=" + db.path, "RENDO_FB_CHILD_OUT=" + out};
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    // The pointers are taken only once the list is complete, because growing the vector may move
    // the strings they point to.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Runs this same test program again with a filter for the helper. The extra flag is needed
    // because the helper is marked as disabled.
    const char* argv[] = {"core_tests", "--gtest_also_run_disabled_tests",
                          "--gtest_filter=FbChildProcess.DISABLED_AttachFromEnvironment", nullptr};
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execve("/proc/self/exe", const_cast<char* const*>(argv), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and buffers inherited from
        // the parent, and without a result file the comparison below fails.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // The result travels through the file, not the exit status. While db stays attached here, the
    // second process gets the same engine code as for a missing file.
    EXPECT_EQ(ReadFileBytes(out), std::to_string(fbcode::kIoError));
}
