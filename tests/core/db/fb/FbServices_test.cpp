/*
 * Runs the service calls for validation, backup, restore and listing attachments against real
 * Firebird files. Each test except the missing-file one starts from a MarkedDb, whose rows are
 * committed and whose own connection is closed before a service works on the file. Results are
 * judged by the returned list, by the error thrown, or by attaching to the restored file and
 * counting the marked rows.
 */
#include "db/fb/FbServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "FbTestDb.h"
#include "db/fb/FbError.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPageSize = 8192;
// The damage test looks for this text in the raw file bytes, so it must differ from anything else
// stored in the database.
const std::string kMarker = "RENDO-ROW-MARKER";

// A database whose table ASSETS fills several data pages with marked rows; detached.
struct MarkedDb : FbTestDb {
    MarkedDb() {
        conn->ExecuteScript("CREATE TABLE ASSETS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(200));");
        TFbTransaction tx(*conn);
        tx.Start();
        TFbStatement ins(tx, "INSERT INTO ASSETS (ID, NAME) VALUES (:ID, :NAME)");
        for (int i = 1; i <= 300; ++i) {
            ins.SetInt("ID", i);
            ins.SetString("NAME", kMarker + std::string(150, 'x'));
            ins.Execute();
        }
        tx.Commit();
        // The rows must be committed and the attachment gone before a test copies the file or asks
        // which databases are open.
        conn->Detach();
    }
};

}  // namespace

TEST(FbServices, HealthyFileValidatesEmpty) {
    MarkedDb db;
    EXPECT_EQ(ValidateDatabase("", db.path, "SYSDBA", "masterkey"), std::vector<std::string>{});
}

TEST(FbServices, DamagedDataPageIsReported) {
    MarkedDb db;
    std::string copy = db.dir / "damaged.fdb";
    fs::copy_file(db.path, copy);
    std::string bytes = ReadFileBytes(copy);
    std::size_t at = bytes.find(kMarker);
    ASSERT_NE(at, std::string::npos);
    // Overwrite the row directory of the data page that holds the first marked row.
    std::size_t page = at / kPageSize * kPageSize;
    // Bytes 24 to 223 of the page change and its first 24 stay. A marker at offset 20000 gives
    // page 20000 / 8192 * 8192 = 16384, so bytes 16408 to 16607 are overwritten.
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(page + 24), 200, '\xAB');
    WriteFileBytes(copy, bytes);

    std::vector<std::string> problems = ValidateDatabase("", copy, "SYSDBA", "masterkey");
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find("Summary of validation errors"), std::string::npos) << problems.front();
    // The original stays sound.
    EXPECT_TRUE(ValidateDatabase("", db.path, "SYSDBA", "masterkey").empty());
}

TEST(FbServices, UnreachableFileThrowsInsteadOfReportingDamage) {
    ScopedTempDir dir;
    // A returned list, empty or filled, would pass judgement on a file that was never opened, so
    // this case has to end in an exception.
    try {
        ValidateDatabase("", dir / "missing.fdb", "SYSDBA", "masterkey");
        FAIL() << "a missing file validated";
    } catch (const EFbError& e) {
        EXPECT_EQ(e.EngineCode(), fbcode::kIoError);
    }
}

TEST(FbServices, BackupAndRestoreRoundTrip) {
    MarkedDb db;
    std::string fbk = db.dir / "backup.fbk";
    std::string restored = db.dir / "restored.fdb";
    Backup("", db.path, fbk, "SYSDBA", "masterkey");
    ASSERT_TRUE(fs::exists(fbk));
    Restore("", fbk, restored, "SYSDBA", "masterkey");
    // Without the last argument an existing target is refused; with true it is replaced. The row
    // count below therefore reads the file written by the replacing restore.
    EXPECT_THROW(Restore("", fbk, restored, "SYSDBA", "masterkey"), EFbError);  // no overwrite
    Restore("", fbk, restored, "SYSDBA", "masterkey", true);

    TFbConnectParams p = db.Params();
    p.Path = restored;
    auto conn = TFbConnection::Attach(p);
    TFbTransaction tx(*conn);
    tx.Start();
    TFbStatement q(tx, "SELECT COUNT(*) AS N FROM ASSETS WHERE NAME STARTING WITH :M");
    q.SetString("M", kMarker);
    q.Execute();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsInt("N"), 300);
}

TEST(FbServices, AttachedDatabasesListsOpenFiles) {
    MarkedDb db;
    auto conn = TFbConnection::Attach(db.Params());
    std::vector<std::string> names = AttachedDatabases("", "SYSDBA", "masterkey");
    // The comparison is by exact text, so the service must report the path just as db.path spells
    // it.
    EXPECT_NE(std::find(names.begin(), names.end(), db.path), names.end()) << names.size();
    conn->Detach();
    names = AttachedDatabases("", "SYSDBA", "masterkey");
    EXPECT_EQ(std::find(names.begin(), names.end(), db.path), names.end());
}
