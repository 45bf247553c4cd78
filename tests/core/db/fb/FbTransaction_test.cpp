/*
 * Checks how a transaction starts, ends and isolates its work, with the row count of a one-table
 * database as evidence. SetUp gives each test a new database holding the single row ID 1, so a
 * count of 1 means that no insert is visible and 2 means that one is. The helpers run their SQL
 * inside the transaction passed in, so the same query can show what different transactions see.
 */
#include "db/fb/FbTransaction.h"

#include <gtest/gtest.h>

#include "FbTestDb.h"
#include "db/fb/FbError.h"
#include "db/fb/FbStatement.h"

namespace {

class FbTransactionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db.conn->ExecuteScript(
            "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER);"
            "INSERT INTO T VALUES (1, 10);");
    }
    int Count(TFbTransaction& tx) {
        TFbStatement q(tx, "SELECT COUNT(*) AS N FROM T");
        q.Execute();
        q.Fetch();
        return q.AsInt("N");
    }
    void Insert(TFbTransaction& tx, int id) {
        TFbStatement q(tx, "INSERT INTO T (ID, V) VALUES (:ID, 0)");
        q.SetInt("ID", id);
        q.Execute();
    }
    FbTestDb db;
};

}  // namespace

TEST_F(FbTransactionTest, RollsBackWhenDestroyedActive) {
    {
        TFbTransaction tx(*db.conn);
        tx.Start();
        Insert(tx, 2);
        EXPECT_EQ(Count(tx), 2);
    }
    // A new transaction has to do the counting: the one above is gone, and its uncommitted row 2
    // with it.
    TFbTransaction check(*db.conn);
    check.Start();
    EXPECT_EQ(Count(check), 1);
}

TEST_F(FbTransactionTest, StateChangesAndMisuse) {
    TFbTransaction tx(*db.conn);
    EXPECT_FALSE(tx.Active());
    EXPECT_THROW(tx.Commit(), std::logic_error);
    TFbStatement q(tx, "SELECT COUNT(*) AS N FROM T");
    EXPECT_TRUE(q.HasColumn("n"));  // the description needs no active transaction
    EXPECT_THROW(q.Execute(), std::logic_error);
    tx.Start();
    EXPECT_THROW(tx.Start(), std::logic_error);
    Insert(tx, 2);
    tx.CommitRetaining();
    EXPECT_TRUE(tx.Active());
    Insert(tx, 3);
    // Undoes only row 3. Row 2 was made permanent by CommitRetaining, so the count below is 1 + 1
    // = 2.
    tx.Rollback();
    EXPECT_FALSE(tx.Active());
    tx.Start();  // the same statement object runs again in the new transaction
    q.Execute();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsInt("N"), 2);
    tx.Commit();
}

TEST_F(FbTransactionTest, ReadCommittedSeesLaterCommitsConcurrencyDoesNot) {
    TFbTransaction rc(*db.conn, TFbTxKind::ReadCommitted), snap(*db.conn, TFbTxKind::Concurrency);
    rc.Start();
    snap.Start();
    EXPECT_EQ(Count(rc), 1);
    EXPECT_EQ(Count(snap), 1);
    TFbTransaction writer(*db.conn);
    writer.Start();
    Insert(writer, 2);
    writer.Commit();
    // The committed row shows up in rc at its next query, while snap keeps the view it had before
    // the writer began.
    EXPECT_EQ(Count(rc), 2);
    EXPECT_EQ(Count(snap), 1);
}

TEST_F(FbTransactionTest, NowaitConflictFailsAtOnce) {
    for (TFbTxKind kind : {TFbTxKind::ReadCommitted, TFbTxKind::Concurrency}) {
        TFbTransaction first(*db.conn), second(*db.conn, kind);
        first.Start();
        second.Start();
        TFbStatement u1(first, "UPDATE T SET V = V + 1 WHERE ID = 1");
        u1.Execute();
        TFbStatement u2(second, "UPDATE T SET V = V + 2 WHERE ID = 1");
        try {
            // Row 1 is still held by u1's uncommitted update, so this update has to fail at once.
            u2.Execute();
            ADD_FAILURE() << "no conflict";
        } catch (const EFbError& e) {
            EXPECT_EQ(e.EngineCode(), fbcode::kUpdateConflict);
        }
    }
}

TEST_F(FbTransactionTest, WriteConsistencyReservesWhatItReads) {
    TFbTransaction stable(*db.conn, TFbTxKind::WriteConsistency);
    stable.Start();
    EXPECT_EQ(Count(stable), 1);
    Insert(stable, 5);
    // A nowait writer meets the table lock instead of waiting.
    TFbTransaction other(*db.conn);
    other.Start();
    EXPECT_THROW(Insert(other, 6), EFbError);
    // Ends the failed transaction so that Start can be called again. After the commit, rows 1 and
    // 5 make 2.
    other.Rollback();
    stable.Commit();
    other.Start();
    EXPECT_EQ(Count(other), 2);
}
