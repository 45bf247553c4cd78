#pragma once
// The data module: the one object through which the program reaches its two Firebird databases,
// the system database (operators, data list, eras, system settings) and the opened data set's
// database. Created once at start-up and reached through DM().
//
// It is made of one part per job, each a class of its own: the connections and their transactions
// (TDbConnections), the operator's settings and the logon record (TOperatorSettings), the basic
// settings of the opened data set (TAccInfoReader), the checks on a data set (TDataSetChecks) and the
// deferred processing launch (TPendingLaunch). TDM owns one of each and keeps the names the rest of
// the program calls, each handing on to its part.
//
// Failures of its operations are reported to the person (ReportDbError or a message box) and the
// operation answers false or an empty default. A transaction an operation starts itself is ended by
// that operation; a transaction the caller already has active is left alone.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "app/ProcessingHooks.h"
#include "db/AccInfo.h"
#include "db/AccInfoReader.h"
#include "db/DMText.h"
#include "db/DataSetChecks.h"
#include "db/DbConnections.h"
#include "db/OperatorSettings.h"
#include "db/PendingLaunch.h"
#include "db/fb/FbConnection.h"
#include "db/fb/FbTransaction.h"

class ILogonDatabase;

class TDM {
    // The parts come first: the public references below are bound to them.
    TDbConnections connections_;
    TOperatorSettings settings_;
    TAccInfoReader accInfo_;
    TDataSetChecks checks_;
    TPendingLaunch pending_;

  public:
    // Registers itself as DM() and with the error reporter for reconnections.
    TDM();
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // Connections. Empty host means SystemDef().HostName, empty folder SystemDef().DataPath. Marking a
    // data set in use or free is the data information's step (ConnectDataSetInUse, ReleaseDataSet).
    // showErrors false passes the connection's error on (the logon reports it its own way).
    bool fnAccDefConnected(const std::string& host, bool showErrors) {
        return showErrors ? connections_.ConnectDefReported(host) : connections_.ConnectDef(host);
    }
    bool fnAccDatConnected(const std::string& host, const std::string& folder) {
        return connections_.ConnectDat(host, folder);
    }
    void AccDatDisConnect() { connections_.DisconnectDat(); }
    void AccDefDisConnect() { connections_.DisconnectDef(); }
    void ReportDatConnectFailure(const std::exception& e, const std::string& host,
                                 const std::string& folder) {
        connections_.ReportDatFailure(e, host, folder);
    }
    bool DefConnected() const { return connections_.DefConnected(); }
    bool DatConnected() const { return connections_.DatConnected(); }

    using TFileState = TDbConnections::TFileState;
    TFileState DataFileState(const std::string& host, const std::string& folder, bool report) {
        return connections_.DataFileState(host, folder, report);
    }
    const std::string& DatFolder() const { return connections_.DatFolder(); }

    TFbConnection& IBDatabaseDEF() { return connections_.DefDatabase(); }
    TFbConnection& IBDatabaseDAT() { return connections_.DatDatabase(); }
    TFbTransaction& IBTransactionDEF() { return connections_.DefTransaction(); }
    TFbTransaction& IBTransactionDAT() { return connections_.DatTransaction(); }
    TFbTransaction& IBTransactionDATSS() { return connections_.DatTransactionSS(); }
    TFbTransaction& IBTransactionDATStable() { return connections_.DatTransactionStable(); }
    TFbTransaction& IBTransactionDAT_Thread() { return connections_.DatTransactionThread(); }

    std::string DatabaseName(int kind, const std::string& host, const std::string& folder) const {
        return connections_.DatabaseName(kind, host, folder);
    }
    static std::string SystemDbFileName() { return TDbConnections::SystemDbFileName(); }
    static std::string DataDbFileName() { return TDbConnections::DataDbFileName(); }
    ILogonDatabase& LogonDatabase() { return connections_.LogonDatabase(); }

    // Operator and system settings.
    bool fnGetSysDef() { return settings_.Load(); }
    bool fnPutSysDef() { return settings_.Store(); }
    void DeleteLogonInfo() { settings_.DeleteLogonRecord(); }
    void LoadGengoList() { settings_.LoadEras(); }
    TSysDefRec& SysDef;
    TSysShared& Shared;

    // Basic settings of the opened data set into AccInf().
    bool fnGetAccInfo() { return accInfo_.Load(SysDef.Reserve4()); }
    static std::string GetDataTypeName(int dataType) { return TAccInfoReader::DataTypeName(dataType); }
    static std::string GetCodeTypeName(int dataType, int codeType, bool withPrefix) {
        return TAccInfoReader::CodeTypeName(dataType, codeType, withPrefix);
    }
    std::string fnGetAccTotalName(const std::string& kgroup, const std::string& column = "PLUSNAME") {
        return accInfo_.TotalName(kgroup, column);
    }

    // Rights, versions, integrity.
    bool fnGetExistsOpeDefSisetu() { return checks_.HasOwnFacility(); }
    bool IsAllSisetuUser() const { return checks_.IsAllSisetuUser(); }
    std::string fnGetDataBaseVer() { return checks_.DataVersion(); }
    bool InputDataPassword() { return checks_.AskDataPassword(); }
    bool ValidateDatabase(int protocol, const std::string& host, const std::string& databaseFile) {
        return checks_.ValidateDatabase(protocol, host, databaseFile);
    }
    bool CheckDataBroken(const std::string& host, const std::string& folder, bool force, bool quiet) {
        return checks_.CheckDataBroken(host, folder, force, quiet);
    }
    void GetDataListRec(const std::string& folder, int& rec, int& rowNo) {
        checks_.GetDataListRec(folder, rec, rowNo);
    }
    static void SplitDataPath(const std::string& folder, std::string& first, std::string& second) {
        TDataSetChecks::SplitDataPath(folder, first, second);
    }
    bool AccDatInConnection(int kind, const std::string& host, bool keepOwn, const std::string& folder) {
        return checks_.AccDatInConnection(kind, host, keepOwn, folder);
    }

    // The deferred processing launch.
    void SetPendingProcessing(const std::string& name, int mode, const std::string& params) {
        pending_.Set(name, mode, params);
    }
    std::function<void()>& OnPendingProcessing;
    bool HasPendingProcessing() const { return pending_.Has(); }
    int FirePendingProcessing() { return pending_.Fire(); }
};

// The one instance; std::logic_error when none exists.
TDM& DM();
bool DMExists();
