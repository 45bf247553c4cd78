#pragma once
// The data module's two Firebird connections and their transactions: the system database (kind 0)
// and the opened data set's database (kind 1). Each connection carries four transactions: the
// module's read-committed one, a concurrency one, a consistency one and one for the export's thread.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/fb/FbConnection.h"
#include "db/fb/FbTransaction.h"

struct IDbReconnect;
class ILogonDatabase;

class TDbConnections {
  public:
    // Runs after a data set's connection failed with another error than an unreachable file: the
    // quiet integrity check of the data set in host and folder.
    using TSuspectDamage = std::function<void(const std::string& host, const std::string& folder)>;

    explicit TDbConnections(TSuspectDamage suspectDamage = {});
    ~TDbConnections();
    TDbConnections(const TDbConnections&) = delete;
    TDbConnections& operator=(const TDbConnections&) = delete;

    // The system database on host (empty: SystemDef().HostName); nothing when already connected.
    // ConnectDef passes the connection's error on; ConnectDefReported reports it ("TDM.fnAccDefConnected")
    // and answers false.
    bool ConnectDef(const std::string& host);
    bool ConnectDefReported(const std::string& host);
    void DisconnectDef();

    // The data set in folder (empty: SystemDef().DataPath) on host; a failure is reported (see
    // ReportDatFailure) and answers false.
    bool ConnectDat(const std::string& host, const std::string& folder);
    void DisconnectDat();
    // A failure of connecting a data set, or of the step right after it, reported as the connection
    // reports its own (with the quiet integrity check unless the file was unreachable).
    void ReportDatFailure(const std::exception& e, const std::string& host, const std::string& folder);
    // The data set connected again with its last parameters (or the last folder); passes errors on.
    bool ReconnectDat();

    bool DefConnected() const { return def_.Connected(); }
    bool DatConnected() const { return dat_.Connected(); }
    bool Connected(int kind) const { return Link(kind).Connected(); }

    // One connection closed keeping its parameters, and attached again with given ones (kind 0 the
    // system database, 1 the data set). Attach passes errors on.
    void Close(int kind) { Close(Link(kind)); }
    void Attach(int kind, const TFbConnectParams& params) { Attach(Link(kind), params); }
    const TFbConnectParams& Params(int kind) const { return Link(kind).Params; }

    // Does a data folder hold its data set's database file? Locally a file test; in client/server
    // operation the server is asked with an attach of its own, as the client need not see the
    // server's files at all. Unknown when the answer says nothing of the file (the server or the
    // network away): such a failure is reported when report is true, never read as "missing".
    enum class TFileState { Missing, Present, Unknown };
    TFileState DataFileState(const std::string& host, const std::string& folder, bool report);
    // The folder of the data set last connected (empty when none).
    const std::string& DatFolder() const { return datFolder_; }

    // The connection and transaction objects; std::logic_error when the database is not connected.
    TFbConnection& DefDatabase();
    TFbConnection& DatDatabase();
    TFbTransaction& DefTransaction();
    TFbTransaction& DatTransaction();
    TFbTransaction& DatTransactionSS();
    TFbTransaction& DatTransactionStable();
    TFbTransaction& DatTransactionThread();

    // Connection parameters: a server connection (connection mode not 0 and a host other than
    // "127.0.0.1") names the host; kind 0 the system database, 1 a data set in folder.
    TFbConnectParams ParamsFor(int kind, const std::string& host, const std::string& folder) const;
    // "host:folder/file" for a server connection, "folder/file" otherwise.
    std::string DatabaseName(int kind, const std::string& host, const std::string& folder) const;

    // File names of the two databases (from the product settings, with the built-in defaults).
    static std::string SystemDbFileName();
    static std::string DataDbFileName();

    // What the error reporter needs to reopen both databases, and the logon's view of the system
    // database.
    IDbReconnect& Reconnection();
    ILogonDatabase& LogonDatabase();

  private:
    struct TLink {
        bool HasParams = false;
        TFbConnectParams Params;
        std::unique_ptr<TFbConnection> Conn;
        std::unique_ptr<TFbTransaction> Tx, TxSS, TxStable, TxThread;
        bool Connected() const { return Conn && Conn->Connected(); }
    };
    class TReconnect;
    class TLogonDb;

    TLink& Link(int kind) { return kind == 0 ? def_ : dat_; }
    const TLink& Link(int kind) const { return kind == 0 ? def_ : dat_; }
    void Attach(TLink& link, const TFbConnectParams& params);
    void Close(TLink& link);
    void Retire(TLink& link);

    TSuspectDamage suspectDamage_;
    TLink def_;
    TLink dat_;
    // Connections and transactions dropped by a reconnection, detached, kept until the module ends.
    std::vector<std::unique_ptr<TFbTransaction>> retiredTx_;
    std::vector<std::unique_ptr<TFbConnection>> retiredConn_;
    std::unique_ptr<TReconnect> reconnect_;
    std::unique_ptr<TLogonDb> logonDb_;
    std::string datFolder_;
};
