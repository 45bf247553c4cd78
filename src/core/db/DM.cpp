#include "db/DM.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "app/ProductSettings.h"
#include "app/SystemDef.h"
#include "db/DbError.h"
#include "db/Logon.h"
#include "db/OwnedTransaction.h"
#include "db/fb/FbError.h"
#include "db/fb/FbStatement.h"
#include "util/DateTime.h"
#include "util/Gengo.h"
#include "util/RunContext.h"

namespace {

struct TInstalledDM {
    TDM* DM = nullptr;
};

TDM*& CurrentDM() {
    return TRunContext::Current().Part<TInstalledDM>().DM;
}

const char kDefConnectFailed[] = "システムデータベースの接続処理に失敗しました。";
const char kDatConnectFailed[] =
    "ユーザーデータベースの接続処理に失敗しました。\rDBファイルが削除、破損 または "
    "使用中の可能性がありますので接続パスを確認して下さい。";

}  // namespace

// What the error reporter needs to reopen both databases after a network error.
class TDM::TReconnect final : public IDbReconnect {
  public:
    explicit TReconnect(TDM& dm) : dm_(dm) {}
    bool SysConnected() override { return dm_.DefConnected(); }
    void ForceCloseSys() override { dm_.Retire(*dm_.def_); }
    bool ConnectSys() override { return dm_.fnAccDefConnected(SystemDef().HostName, true); }
    bool DatHasParams() override { return dm_.dat_->HasParams; }
    bool DatConnected() override { return dm_.DatConnected(); }
    void ForceCloseDat() override { dm_.Retire(*dm_.dat_); }
    bool ConnectDat() override {
        const std::string folder = dm_.datFolder_.empty() ? SystemDef().DataPath : dm_.datFolder_;
        return dm_.fnAccDatConnected(SystemDef().HostName, folder);
    }
    std::string DatDatabaseName() override {
        const auto& p = dm_.dat_->Params;
        if (!dm_.dat_->HasParams) return {};
        return p.Host.empty() ? p.Path : p.Host + ":" + p.Path;
    }

  private:
    TDM& dm_;
};

// The logon's view of the system database.
class TDM::TLogonDb final : public ILogonDatabase {
  public:
    explicit TLogonDb(TDM& dm) : dm_(dm) {}
    void SysDisconnect() override { dm_.AccDefDisConnect(); }
    bool SysConnect(const std::string& host) override { return dm_.fnAccDefConnected(host, false); }
    TFbTransaction& SysTransaction() override { return dm_.IBTransactionDEF(); }

  private:
    TDM& dm_;
};

TDM::TDM()
    : def_(std::make_unique<TLink>()),
      dat_(std::make_unique<TLink>()),
      reconnect_(std::make_unique<TReconnect>(*this)),
      logonDb_(std::make_unique<TLogonDb>(*this)) {
    CurrentDM() = this;
    SetDbReconnect(reconnect_.get());
}

TDM::~TDM() {
    SetDbReconnect(nullptr);
    Close(*dat_);
    Close(*def_);
    if (CurrentDM() == this) CurrentDM() = nullptr;
}

TDM& DM() {
    TDM* dm = CurrentDM();
    if (!dm) throw std::logic_error("the data module does not exist");
    return *dm;
}

bool DMExists() {
    return CurrentDM() != nullptr;
}

ILogonDatabase& TDM::LogonDatabase() {
    return *logonDb_;
}

std::string TDM::SystemDbFileName() {
    const std::string& f = ProductSettings().SystemDbFile;
    return f.empty() ? "vlaccdef.fdb" : f;
}

std::string TDM::DataDbFileName() {
    const std::string& f = ProductSettings().DataDbFile;
    return f.empty() ? "vlacc.fdb" : f;
}

TFbConnectParams TDM::ParamsFor(int kind, const std::string& host, const std::string& folder) const {
    const TSystemDef& sd = SystemDef();
    TFbConnectParams p;
    // An empty host cannot name a server: it is this machine like "127.0.0.1".
    if (sd.ConnectionMode != 0 && !host.empty() && host != "127.0.0.1") p.Host = host;
    p.Path =
        dmtext::JoinPath(kind == 0 ? sd.SysDir : folder, kind == 0 ? SystemDbFileName() : DataDbFileName());
    p.User = sd.DbUserName;
    p.Password = sd.DbPassword;
    p.Charset = "SJIS_0208";
    return p;
}

std::string TDM::DatabaseName(int kind, const std::string& host, const std::string& folder) const {
    const TFbConnectParams p = ParamsFor(kind, host, folder);
    return p.Host.empty() ? p.Path : p.Host + ":" + p.Path;
}

void TDM::Attach(TLink& link, const TFbConnectParams& params) {
    Close(link);
    link.Params = params;
    link.HasParams = true;
    link.Conn = TFbConnection::Attach(params);
    link.Tx = std::make_unique<TFbTransaction>(*link.Conn, TFbTxKind::ReadCommitted);
    link.TxSS = std::make_unique<TFbTransaction>(*link.Conn, TFbTxKind::Concurrency);
    link.TxStable = std::make_unique<TFbTransaction>(*link.Conn, TFbTxKind::WriteConsistency);
    link.TxThread = std::make_unique<TFbTransaction>(*link.Conn, TFbTxKind::ReadCommitted);
}

void TDM::Close(TLink& link) {
    // Transactions first: they roll back what is still open while the connection still exists.
    link.TxThread.reset();
    link.TxStable.reset();
    link.TxSS.reset();
    link.Tx.reset();
    if (link.Conn) {
        try {
            link.Conn->Detach();
        } catch (...) {
            // A lost connection cannot be detached cleanly; the object is dropped all the same.
        }
        link.Conn.reset();
    }
}

// The reconnection runs inside the operation that met the network error, and that operation still
// holds its transaction (and may hold the connection) to end it afterwards. Freeing them here would
// leave it with dangling references: they are detached, which leaves every transaction inactive,
// and kept alive instead. Reconnections are rare, so nothing much piles up.
void TDM::Retire(TLink& link) {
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

bool TDM::DefConnected() const {
    return def_->Connected();
}
bool TDM::DatConnected() const {
    return dat_->Connected();
}

namespace {
template <typename T>
T& Need(const std::unique_ptr<T>& p, const char* what) {
    if (!p) throw std::logic_error(std::string(what) + " is not connected");
    return *p;
}
}  // namespace

TFbConnection& TDM::IBDatabaseDEF() {
    return Need(def_->Conn, "the system database");
}
TFbConnection& TDM::IBDatabaseDAT() {
    return Need(dat_->Conn, "the data set database");
}
TFbTransaction& TDM::IBTransactionDEF() {
    return Need(def_->Tx, "the system database");
}
TFbTransaction& TDM::IBTransactionDAT() {
    return Need(dat_->Tx, "the data set database");
}
TFbTransaction& TDM::IBTransactionDATSS() {
    return Need(dat_->TxSS, "the data set database");
}
TFbTransaction& TDM::IBTransactionDATStable() {
    return Need(dat_->TxStable, "the data set database");
}
TFbTransaction& TDM::IBTransactionDAT_Thread() {
    return Need(dat_->TxThread, "the data set database");
}

bool TDM::fnAccDefConnected(const std::string& host, bool showErrors) {
    const std::string h = host.empty() ? SystemDef().HostName : host;
    if (DefConnected()) return true;
    if (!showErrors) {
        Attach(*def_, ParamsFor(0, h, {}));
        return DefConnected();
    }
    try {
        Attach(*def_, ParamsFor(0, h, {}));
        return DefConnected();
    } catch (const EFbError& e) {
        ReportDbError(e, "TDM.fnAccDefConnected", kDefConnectFailed, false);
    } catch (const std::exception& e) {
        ShowErrorDetail(kDefConnectFailed, e.what(), TMsgKind::Error);
    }
    return false;
}

void TDM::AccDefDisConnect() {
    Close(*def_);
    def_->HasParams = false;
}

bool TDM::fnAccDatConnected(const std::string& host, const std::string& folder) {
    const TSystemDef& sd = SystemDef();
    const std::string f = folder.empty() ? sd.DataPath : folder;
    try {
        Close(*dat_);
        datFolder_ = f;
        Attach(*dat_, ParamsFor(1, host.empty() ? sd.HostName : host, f));
        return DatConnected();
    } catch (const std::exception& e) {
        ReportDatConnectFailure(e, host, folder);
    }
    return false;
}

void TDM::ReportDatConnectFailure(const std::exception& e, const std::string& host,
                                  const std::string& folder) {
    const TSystemDef& sd = SystemDef();
    if (const auto* fb = dynamic_cast<const EFbError*>(&e)) {
        ReportDbError(*fb, "TDM.fnAccDatConnected", kDatConnectFailed, false);
        if (fb->EngineCode() != fbcode::kIoError)
            CheckDataBroken(host.empty() ? sd.HostName : host, folder.empty() ? sd.DataPath : folder, false,
                            true);
    } else {
        ShowErrorDetail(kDatConnectFailed, e.what(), TMsgKind::Error);
    }
}

namespace {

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

TDM::TFileState TDM::DataFileState(const std::string& host, const std::string& folder, bool report) {
    const TSystemDef& sd = SystemDef();
    if (dmtext::TrimSpaces(folder).empty()) return TFileState::Missing;
    if (sd.ConnectionMode == 0) {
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
    return TFileState::Unknown;
}

bool TDM::ConnectDatQuiet() {
    if (DatConnected()) return true;
    if (dat_->HasParams) {
        Attach(*dat_, dat_->Params);
    } else {
        const std::string f = datFolder_.empty() ? SystemDef().DataPath : datFolder_;
        datFolder_ = f;
        Attach(*dat_, ParamsFor(1, SystemDef().HostName, f));
    }
    return DatConnected();
}

void TDM::AccDatDisConnect() {
    Close(*dat_);
    dat_->HasParams = false;
}

void TDM::DeleteLogonInfo() {
    const TSystemDef& sd = SystemDef();
    if (!DefConnected()) return;
    std::int32_t key = sd.OpCode;
    if (sd.SettingsSource == 1 || sd.SettingsSource == 2) key = sd.GroupId * 10000 + 1;
    if (sd.SettingsSource == 3) key = sd.GroupId * 10000 + 2;
    TOwnedTransaction own(IBTransactionDEF(), TTxOnFailure::Rollback);
    try {
        TFbStatement st(IBTransactionDEF(), "DELETE FROM LOGONUSERLIST WHERE OPCODE=:OPCODE");
        st.SetInt("OPCODE", key);
        st.Execute();
        own.Commit();
    } catch (const EFbError& e) {
        ReportDbError(e, "TDM.DeleteLogonInfo", "ログイン情報の削除に失敗しました。", true);
        own.EndAfterFailure();
    } catch (const std::exception& e) {
        ShowErrorDetail("ログイン情報の削除に失敗しました。", e.what(), TMsgKind::Error);
        own.EndAfterFailure();
    }
}

void TDM::LoadGengoList() {
    TGengoArray list;
    if (DefConnected()) {
        TOwnedTransaction own(IBTransactionDEF(), TTxOnFailure::Commit);
        try {
            TFbStatement cnt(IBTransactionDEF(), "SELECT COUNT(*) AS RECCNT FROM GENGO");
            cnt.Execute();
            if (cnt.Fetch()) list.reserve(static_cast<std::size_t>(std::max(0, cnt.AsInt("RECCNT"))));
            TFbStatement st(IBTransactionDEF(),
                            "SELECT GNAME,GSIGN,STARTDATE,YEAROFFSET FROM GENGO ORDER BY YEAROFFSET DESC");
            st.Execute();
            while (st.Fetch()) {
                TGengoRec g;
                g.Name = st.AsString("GNAME");
                g.Sign = st.AsString("GSIGN");
                g.StartDate = st.AsDate("STARTDATE");
                g.YearOffset = st.AsInt("YEAROFFSET");
                list.push_back(std::move(g));
            }
            own.Commit();
        } catch (const std::exception&) {
            // An unreadable era table leaves the built-in eras in force.
            list.clear();
            own.EndAfterFailure();
        }
    }
    SetGengoList(list.empty() ? DefaultGengoList() : std::move(list));
    SetEraDisplay(AccInf().GENGOU_FLG != 0);
}

void TDM::SetPendingProcessing(const std::string& name, int mode, const std::string& params) {
    pending_ = TPendingProcessing{name, mode, params};
    if (OnPendingProcessing) OnPendingProcessing();
}

int TDM::FirePendingProcessing() {
    if (pending_.Empty()) return -1;
    const TPendingProcessing request = pending_;
    pending_ = {};
    return CallLaunchProcessingHook(request.Name, request.Mode, request.Params);
}

TACCINF& AccInf() {
    return TRunContext::Current().Part<TACCINF>();
}
