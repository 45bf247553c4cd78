#include "db/DbConnections.h"

#include <filesystem>
#include <stdexcept>

#include "app/ProductSettings.h"
#include "app/SystemDef.h"
#include "db/DMText.h"
#include "db/DbError.h"
#include "db/Logon.h"
#include "db/fb/FbError.h"

namespace {

const char kDefConnectFailed[] = "システムデータベースの接続処理に失敗しました。";
const char kDatConnectFailed[] =
    "ユーザーデータベースの接続処理に失敗しました。\rDBファイルが削除、破損 または "
    "使用中の可能性がありますので接続パスを確認して下さい。";

template <typename T>
T& Need(const std::unique_ptr<T>& p, const char* what) {
    if (!p) throw std::logic_error(std::string(what) + " is not connected");
    return *p;
}

// The server's word that the file is not there (a POSIX or a Windows server), not that it could not
// be reached or opened.
bool SaysFileMissing(const EFbError& e) {
    if (e.EngineCode() != fbcode::kIoError) return false;
    const std::string& m = e.EngineMessage();
    for (const char* text : {"No such file or directory", "cannot find the file", "cannot find the path"})
        if (m.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

// What the error reporter needs to reopen both databases after a network error.
class TDbConnections::TReconnect final : public IDbReconnect {
  public:
    explicit TReconnect(TDbConnections& c) : c_(c) {}
    bool SysConnected() override { return c_.DefConnected(); }
    void ForceCloseSys() override { c_.Retire(c_.def_); }
    bool ConnectSys() override { return c_.ConnectDefReported(SystemDef().HostName); }
    bool DatHasParams() override { return c_.dat_.HasParams; }
    bool DatConnected() override { return c_.DatConnected(); }
    void ForceCloseDat() override { c_.Retire(c_.dat_); }
    bool ConnectDat() override {
        const std::string folder = c_.datFolder_.empty() ? SystemDef().DataPath : c_.datFolder_;
        return c_.ConnectDat(SystemDef().HostName, folder);
    }
    std::string DatDatabaseName() override {
        const auto& p = c_.dat_.Params;
        if (!c_.dat_.HasParams) return {};
        return p.Host.empty() ? p.Path : p.Host + ":" + p.Path;
    }

  private:
    TDbConnections& c_;
};

// The logon's view of the system database.
class TDbConnections::TLogonDb final : public ILogonDatabase {
  public:
    explicit TLogonDb(TDbConnections& c) : c_(c) {}
    void SysDisconnect() override { c_.DisconnectDef(); }
    bool SysConnect(const std::string& host) override { return c_.ConnectDef(host); }
    TFbTransaction& SysTransaction() override { return c_.DefTransaction(); }

  private:
    TDbConnections& c_;
};

TDbConnections::TDbConnections(TSuspectDamage suspectDamage)
    : suspectDamage_(std::move(suspectDamage)),
      reconnect_(std::make_unique<TReconnect>(*this)),
      logonDb_(std::make_unique<TLogonDb>(*this)) {}

TDbConnections::~TDbConnections() {
    Close(dat_);
    Close(def_);
}

IDbReconnect& TDbConnections::Reconnection() {
    return *reconnect_;
}

ILogonDatabase& TDbConnections::LogonDatabase() {
    return *logonDb_;
}

std::string TDbConnections::SystemDbFileName() {
    const std::string& f = ProductSettings().SystemDbFile;
    return f.empty() ? "vlaccdef.fdb" : f;
}

std::string TDbConnections::DataDbFileName() {
    const std::string& f = ProductSettings().DataDbFile;
    return f.empty() ? "vlacc.fdb" : f;
}

TFbConnectParams TDbConnections::ParamsFor(int kind, const std::string& host,
                                           const std::string& folder) const {
    const TSystemDef& sd = SystemDef();
    TFbConnectParams p;
    // An empty host cannot name a server: it is this machine like "127.0.0.1".
    if (!IsLocalConnection(sd.ConnectionMode) && !host.empty() && host != "127.0.0.1") p.Host = host;
    p.Path =
        dmtext::JoinPath(kind == 0 ? sd.SysDir : folder, kind == 0 ? SystemDbFileName() : DataDbFileName());
    p.User = sd.DbUserName;
    p.Password = sd.DbPassword;
    p.Charset = "SJIS_0208";
    return p;
}

std::string TDbConnections::DatabaseName(int kind, const std::string& host, const std::string& folder) const {
    const TFbConnectParams p = ParamsFor(kind, host, folder);
    return p.Host.empty() ? p.Path : p.Host + ":" + p.Path;
}

void TDbConnections::Attach(TLink& link, const TFbConnectParams& params) {
    Close(link);
    link.Params = params;
    link.HasParams = true;
    link.Conn = TFbConnection::Attach(params);
    link.Tx = std::make_unique<TFbTransaction>(*link.Conn, TFbTxKind::ReadCommitted);
    link.TxSS = std::make_unique<TFbTransaction>(*link.Conn, TFbTxKind::Concurrency);
    link.TxStable = std::make_unique<TFbTransaction>(*link.Conn, TFbTxKind::WriteConsistency);
    link.TxThread = std::make_unique<TFbTransaction>(*link.Conn, TFbTxKind::ReadCommitted);
}

void TDbConnections::Close(TLink& link) {
    // Transactions first: they roll back what is still open while the connection still exists.
    link.TxThread.reset();
    link.TxStable.reset();
    link.TxSS.reset();
    link.Tx.reset();
    if (link.Conn) {
        try {
            link.Conn->Detach();
        } catch (...) {
            // A lost connection cannot be detached cleanly; the object is dropped all the same (this
            // runs in the destructor too, where nothing may escape).
        }
        link.Conn.reset();
    }
}

// The reconnection runs inside the operation that met the network error, and that operation still
// holds its transaction (and may hold the connection) to end it afterwards. Freeing them here would
// leave it with dangling references: they are detached, which leaves every transaction inactive,
// and kept alive instead. Reconnections are rare, so nothing much piles up.
void TDbConnections::Retire(TLink& link) {
    if (link.Conn) {
        try {
            link.Conn->Detach();
        } catch (...) {
            // A lost connection cannot be detached cleanly; its handle is released all the same.
        }
        retiredConn_.push_back(std::move(link.Conn));
    }
    for (auto* tx : {&link.Tx, &link.TxSS, &link.TxStable, &link.TxThread})
        if (*tx) retiredTx_.push_back(std::move(*tx));
}

TFbConnection& TDbConnections::DefDatabase() {
    return Need(def_.Conn, "the system database");
}
TFbConnection& TDbConnections::DatDatabase() {
    return Need(dat_.Conn, "the data set database");
}
TFbTransaction& TDbConnections::DefTransaction() {
    return Need(def_.Tx, "the system database");
}
TFbTransaction& TDbConnections::DatTransaction() {
    return Need(dat_.Tx, "the data set database");
}
TFbTransaction& TDbConnections::DatTransactionSS() {
    return Need(dat_.TxSS, "the data set database");
}
TFbTransaction& TDbConnections::DatTransactionStable() {
    return Need(dat_.TxStable, "the data set database");
}
TFbTransaction& TDbConnections::DatTransactionThread() {
    return Need(dat_.TxThread, "the data set database");
}

bool TDbConnections::ConnectDef(const std::string& host) {
    const std::string h = host.empty() ? SystemDef().HostName : host;
    if (DefConnected()) return true;
    Attach(def_, ParamsFor(0, h, {}));
    return DefConnected();
}

bool TDbConnections::ConnectDefReported(const std::string& host) {
    try {
        return ConnectDef(host);
    } catch (const EFbError& e) {
        ReportDbError(e, "TDM.fnAccDefConnected", kDefConnectFailed, false);
    } catch (const std::exception& e) {
        ShowErrorDetail(kDefConnectFailed, e.what(), TMsgKind::Error);
    }
    return false;
}

void TDbConnections::DisconnectDef() {
    Close(def_);
    def_.HasParams = false;
}

bool TDbConnections::ConnectDat(const std::string& host, const std::string& folder) {
    const TSystemDef& sd = SystemDef();
    const std::string f = folder.empty() ? sd.DataPath : folder;
    try {
        Close(dat_);
        datFolder_ = f;
        Attach(dat_, ParamsFor(1, host.empty() ? sd.HostName : host, f));
        return DatConnected();
    } catch (const std::exception& e) {
        ReportDatFailure(e, host, folder);
    }
    return false;
}

void TDbConnections::ReportDatFailure(const std::exception& e, const std::string& host,
                                      const std::string& folder) {
    const TSystemDef& sd = SystemDef();
    if (const auto* fb = dynamic_cast<const EFbError*>(&e)) {
        ReportDbError(*fb, "TDM.fnAccDatConnected", kDatConnectFailed, false);
        if (fb->EngineCode() != fbcode::kIoError && suspectDamage_)
            suspectDamage_(host.empty() ? sd.HostName : host, folder.empty() ? sd.DataPath : folder);
    } else {
        ShowErrorDetail(kDatConnectFailed, e.what(), TMsgKind::Error);
    }
}

TDbConnections::TFileState TDbConnections::DataFileState(const std::string& host, const std::string& folder,
                                                         bool report) {
    const TSystemDef& sd = SystemDef();
    if (dmtext::TrimSpaces(folder).empty()) return TFileState::Missing;
    if (IsLocalConnection(sd.ConnectionMode)) {
        std::error_code ec;
        const bool file = std::filesystem::is_regular_file(dmtext::JoinPath(folder, DataDbFileName()), ec);
        return file ? TFileState::Present : TFileState::Missing;
    }
    try {
        TFbConnection::Attach(ParamsFor(1, host.empty() ? sd.HostName : host, folder));
        return TFileState::Present;
    } catch (const EFbError& e) {
        if (SaysFileMissing(e)) return TFileState::Missing;
        if (report) {
            ReportDbError(e, "TDM.fnAccDatConnected", kDatConnectFailed, false);
            // A server out of reach is not reported above (that waits for a reconnection): the refusal
            // still needs its reason.
            if (IsNetworkError(e.EngineCode()))
                ShowErrorDetail(kDatConnectFailed, e.EngineMessage(), TMsgKind::Error);
        }
    } catch (const std::exception& e) {
        if (report) ShowErrorDetail(kDatConnectFailed, e.what(), TMsgKind::Error);
    }
    // Unreported when the caller asked so: the answer Unknown is the caller's to act on.
    return TFileState::Unknown;
}

bool TDbConnections::ReconnectDat() {
    if (DatConnected()) return true;
    if (dat_.HasParams) {
        Attach(dat_, dat_.Params);
    } else {
        const std::string f = datFolder_.empty() ? SystemDef().DataPath : datFolder_;
        datFolder_ = f;
        Attach(dat_, ParamsFor(1, SystemDef().HostName, f));
    }
    return DatConnected();
}

void TDbConnections::DisconnectDat() {
    Close(dat_);
    dat_.HasParams = false;
}
