/*
 * Opens connections of a test's own and counts LOGONUSERLIST rows in a separate transaction that
 * is committed before returning.
 */
#include "Databases.h"

#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"

std::unique_ptr<TFbConnection> AttachDatabase(const std::string& path) {
    return TFbConnection::Attach(fixture::DatabaseParams(path));
}

int LogonRecords(const fixture::TInstallation& inst) {
    auto conn = TFbConnection::Attach({"", inst.SystemDatabase, "SYSDBA", "", "", "SJIS_0208"});
    TFbTransaction tx(*conn, TFbTxKind::Concurrency);
    tx.Start();
    TFbStatement st(tx, "SELECT COUNT(*) AS N FROM LOGONUSERLIST");
    st.Execute();
    // COUNT(*) gives one row even for an empty table.
    st.Fetch();
    const int n = st.AsInt("N");
    tx.Commit();
    return n;
}
