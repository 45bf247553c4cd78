#pragma once
// A connection to one Firebird database, embedded (empty host) or through a server.
#include <memory>
#include <string>

namespace fbdetail {
struct ConnState;
}

struct TFbConnectParams {
    std::string Host;  // empty: the embedded engine opens the file itself
    std::string Path;
    std::string User;
    std::string Password;
    std::string Role;
    std::string Charset = "SJIS_0208";
};

class TFbConnection {
  public:
    // Throw EFbError on engine errors; the message never carries the password.
    static std::unique_ptr<TFbConnection> Attach(const TFbConnectParams& params);
    // A new database: default character set SJIS_0208, dialect 3.
    static std::unique_ptr<TFbConnection> Create(const TFbConnectParams& params, int pageSize = 8192);

    ~TFbConnection();  // detaches, rolling back open transactions
    TFbConnection(const TFbConnection&) = delete;
    TFbConnection& operator=(const TFbConnection&) = delete;

    // DDL separated by ';' (SET TERM changes the terminator for procedure bodies). Each statement
    // runs in its own transaction and is committed before the next one.
    void ExecuteScript(const std::string& ddlUtf8);

    bool Connected() const;
    void Detach();
    void Drop();  // deletes the database file; the connection is closed afterwards
    // "host:path" or the path: safe to log.
    std::string ConnectionString() const;

    const std::shared_ptr<fbdetail::ConnState>& State() const { return state_; }

  private:
    TFbConnection(const TFbConnectParams& params, bool create, int pageSize);
    std::shared_ptr<fbdetail::ConnState> state_;
};

// Ends the engine of this process once its work is done: attachments still open are cut and the
// engine's threads stop, so that none of them still runs while the process exits and its static
// objects go. Nothing when the engine never started; it cannot be used again afterwards.
void FbShutdownEngine();
