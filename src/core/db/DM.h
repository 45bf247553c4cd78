#pragma once
// The data module: the one object through which the program reaches its two Firebird databases,
// the system database (operators, data list, eras, system settings) and the opened data set's
// database. Created once at start-up and reached through DM().
//
// Failures of its operations are reported to the person (ReportDbError or a message box) and the
// operation answers false or an empty default. A transaction an operation starts itself is ended by
// that operation; a transaction the caller already has active is left alone.
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ProcessingHooks.h"
#include "db/AccInfo.h"
#include "db/fb/FbConnection.h"
#include "db/fb/FbTransaction.h"

struct IDbReconnect;
class ILogonDatabase;
class TFbStatement;

// The integer columns of SYSDEF that are read and written back one to one.
// clang-format off
#define RENDO_SYSDEF_INT_COLUMNS(X) \
    X(MFTop) X(MFLeft) X(MFWidth) X(MFHeight) X(LastMenu) X(FontSize) X(FontStyle) X(FontCharSet) \
    X(FontHeight) X(GridResize) X(ShowHint) X(GridMaxRow) X(GridRsiz) X(ClientColor) X(ClientColor1) \
    X(ClientColor2) X(ClientColor3) X(ForeColor) X(BorderColor) X(ActiveColor) X(ThruBorderColor) \
    X(ColHeaderColor) X(FixedTopColor) X(RowHeaderColor) X(FixedLeftColor) X(TotalColor) X(NetColor1) \
    X(NetColor2) X(PLineColor1) X(PLineColor2) X(PanelColor) X(PanelBackColor) X(ColHeaderGradColor1) \
    X(ColHeaderGradColor2) X(PreviewZOOM) X(MenuPrintSw) X(HojWait) X(DicSwitch) X(DicTekAuto) \
    X(DicTorAuto) X(DicUsednt) X(DicType) X(DicNum1) X(DicNum2) X(DicSortType) X(ShowDataSentaku) \
    X(UserPrint) X(SwkTotal) X(SwkLine) X(KingakuPlus) X(ZeroPrint) X(SankakuPlus) X(TEK_AUTOUP) \
    X(TOR_AUTOUP) X(Reserve1) X(Reserve3) X(Reserve5)
// clang-format on

// The operator's settings: the operator's SYSDEF row.
struct TSysDefRec {
    std::string DataDir;
    std::string PrinterName;
    std::string FontName;
    std::string ZenkaiDrive;
    std::string SSTR;
#define RENDO_SYSDEF_FIELD(name) std::int32_t name = 0;
    RENDO_SYSDEF_INT_COLUMNS(RENDO_SYSDEF_FIELD)
#undef RENDO_SYSDEF_FIELD
    // Reserve2 and Reserve4 are bit sets (bit n counted from 1); they are kept as their switches and
    // rebuilt from them when written.
    bool Reserve2Bit[3] = {};   // [1], [2]
    bool Reserve4Bit[12] = {};  // [1]..[4], [7]..[11]
    int Reserve4Choice = 0;     // bit 5 gives 1, else bit 6 gives 2, else 0

    std::int32_t Reserve2() const;
    std::int32_t Reserve4() const;
    void SetReserve2(std::int32_t word);
    void SetReserve4(std::int32_t word);
};

// System-wide values read with the operator's settings.
struct TSysShared {
    // SYSTEMINI row 10.
    bool HasSystemIni10 = false;
    std::string OfficeName, OfficeAddress, OfficeTel;
    std::int32_t SysIniReserve1 = 0, SysIniReserve2 = 0, SysIniReserve3 = 0;
    std::int32_t AllSisetu = 0;        // SYSTEMINI row 20, RESERVE1: every operator may use every facility
    std::int32_t DataBrokenCheck = 1;  // データ破損チェック区
    std::int32_t ServerDataPlace = 0;  // サーバのデータの場所
    std::int32_t SysVerMajor = 0, SysVerMinor1 = 0, SysVerMinor2 = 0;
    // The operator's system common variables read at start-up (name -> text as stored).
    std::map<std::string, std::string> Variables;
};

class TDM {
  public:
    // Registers itself as DM() and with the error reporter for reconnections.
    TDM();
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // Connections. Empty host means SystemDef().HostName, empty folder SystemDef().DataPath. Marking a
    // data set in use or free is the data information's step (ConnectDataSetInUse, ReleaseDataSet).
    bool fnAccDefConnected(const std::string& host, bool showErrors);
    bool fnAccDatConnected(const std::string& host, const std::string& folder);
    void AccDatDisConnect();
    void AccDefDisConnect();
    // A failure of connecting a data set, or of the step right after it, reported as the connection
    // reports its own (with the quiet integrity check unless the file was unreachable).
    void ReportDatConnectFailure(const std::exception& e, const std::string& host, const std::string& folder);
    bool DefConnected() const;
    bool DatConnected() const;

    // Does a data folder hold its data set's database file? Locally a file test; in client/server
    // operation the server is asked with an attach of its own, as the client need not see the
    // server's files at all. Unknown when the answer says nothing of the file (the server or the
    // network away): such a failure is reported when report is true, never read as "missing".
    enum class TFileState { Missing, Present, Unknown };
    TFileState DataFileState(const std::string& host, const std::string& folder, bool report);
    // The folder of the data set last connected (empty when none).
    const std::string& DatFolder() const { return datFolder_; }

    // The connection and transaction objects; std::logic_error when the database is not connected.
    TFbConnection& IBDatabaseDEF();
    TFbConnection& IBDatabaseDAT();
    TFbTransaction& IBTransactionDEF();
    TFbTransaction& IBTransactionDAT();
    TFbTransaction& IBTransactionDATSS();
    TFbTransaction& IBTransactionDATStable();
    TFbTransaction& IBTransactionDAT_Thread();

    // Database name: "host:folder/file" for a server connection (connection mode not 0 and a host
    // other than "127.0.0.1"), "folder/file" otherwise. kind 0 the system database, 1 a data set.
    std::string DatabaseName(int kind, const std::string& host, const std::string& folder) const;

    // Operator and system settings.
    bool fnGetSysDef();
    bool fnPutSysDef();
    void DeleteLogonInfo();
    void LoadGengoList();

    // Basic settings of the opened data set into AccInf().
    bool fnGetAccInfo();
    static std::string GetDataTypeName(int dataType);
    static std::string GetCodeTypeName(int dataType, int codeType, bool withPrefix);
    // PLUSNAME or MINUSNAME of ACCTOTALNAME for a KGROUP; empty when none or for another column.
    std::string fnGetAccTotalName(const std::string& kgroup, const std::string& column = "PLUSNAME");

    // Rights, versions, integrity.
    bool fnGetExistsOpeDefSisetu();
    bool IsAllSisetuUser() const;
    std::string fnGetDataBaseVer();
    bool InputDataPassword();
    // protocol 3 local, 0 TCP with host.
    bool ValidateDatabase(int protocol, const std::string& host, const std::string& databaseFile);
    bool CheckDataBroken(const std::string& host, const std::string& folder, bool force, bool quiet);
    void GetDataListRec(const std::string& folder, int& rec, int& rowNo);
    static void SplitDataPath(const std::string& folder, std::string& first, std::string& second);
    bool AccDatInConnection(int kind, const std::string& host, bool keepOwn, const std::string& folder);

    // File names of the two databases (from the product settings, with the built-in defaults).
    static std::string SystemDbFileName();
    static std::string DataDbFileName();

    // The deferred processing launch: kept until FirePendingProcessing hands it to the launcher
    // (the window layer calls it from its one-shot timer).
    void SetPendingProcessing(const std::string& name, int mode, const std::string& params);
    // Called when a request is kept: the window layer starts its one-shot timer.
    std::function<void()> OnPendingProcessing;
    bool HasPendingProcessing() const { return !pending_.Empty(); }
    int FirePendingProcessing();

    // The system database as the logon uses it.
    ILogonDatabase& LogonDatabase();

    TSysDefRec SysDef;
    TSysShared Shared;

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
    friend class TReconnect;
    friend class TLogonDb;

    void Attach(TLink& link, const TFbConnectParams& params);
    void Close(TLink& link);
    void Retire(TLink& link);
    TFbConnectParams ParamsFor(int kind, const std::string& host, const std::string& folder) const;
    bool ConnectDatQuiet();
    void ReadSysDefRow(TFbStatement& st);
    void ReadSystemVariables(TFbTransaction& tx);
    void ReadSettingsStore(TFbTransaction& tx, TACCINF& a);
    void SetSystemCodes(TFbTransaction& tx, TACCINF& a);
    void WriteDefaultVariables(TFbTransaction& tx);

    std::unique_ptr<TLink> def_;
    std::unique_ptr<TLink> dat_;
    // Connections and transactions dropped by a reconnection, detached, kept until the module ends.
    std::vector<std::unique_ptr<TFbTransaction>> retiredTx_;
    std::vector<std::unique_ptr<TFbConnection>> retiredConn_;
    std::unique_ptr<TReconnect> reconnect_;
    std::unique_ptr<TLogonDb> logonDb_;
    std::string datFolder_;
    TPendingProcessing pending_;
    std::string pendingPasswordV2_;  // the stored second-form password while fnGetAccInfo runs
};

// The one instance; std::logic_error when none exists.
TDM& DM();
bool DMExists();

// Text helpers of the data module and the data information.
namespace dmtext {
// folder + separator + file (no doubled separator).
std::string JoinPath(const std::string& folder, const std::string& file);
// ASCII letters upper-cased (Japanese text untouched), as the engine's UPPER of a folder name.
std::string Upper(const std::string& text);
// At most maxBytes bytes of the code page 932 form, never cutting a character.
std::string CutBytes(const std::string& utf8, std::size_t maxBytes);
// Half-width and full-width spaces removed at both ends.
std::string TrimSpaces(const std::string& text);
// "yyyy/mm/dd" (also with one-digit month and day); false when not a date.
bool ParseSlashDate(const std::string& text, TDate& date);
// A dotted version text into three numbers; missing or non-numeric parts are 0.
void SplitVersion(const std::string& text, int& major, int& minor1, int& minor2);
}  // namespace dmtext
