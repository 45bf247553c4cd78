#pragma once
// Database error reporting: the error log "ErrFbAccess" in the log folder, the Japanese explanation of
// an engine error code, the one message shown to the person, and what happens when the connection to
// the database server is gone (a reconnection attempt, or the end of the application).
#include <string>

#include "app/UserInterface.h"

class EFbError;

// Version text written into every error log entry ("AppVer=").
inline constexpr const char* kAppVersionText = "1.0.0";

// Stem of the two log files in the log folder: <LogDir>/ErrFbAccess.log (every report, appended) and
// <LogDir>/ErrFbAccess.txt (the last report only).
inline constexpr const char* kErrorLogStem = "ErrFbAccess";

// What the reporter needs of the data module to reopen both databases after a network error.
// The data module implements it and registers itself with SetDbReconnect.
struct IDbReconnect {
    virtual ~IDbReconnect() = default;
    // System database.
    virtual bool SysConnected() = 0;
    virtual void ForceCloseSys() = 0;  // may throw; the reporter ignores it
    virtual bool ConnectSys() = 0;     // connect with the current host, errors reported; the connected state
    // Data-set database.
    virtual bool DatHasParams() = 0;  // its connection parameters have been set up
    virtual bool DatConnected() = 0;
    virtual void ForceCloseDat() = 0;  // may throw; the reporter ignores it
    virtual bool ConnectDat() = 0;     // reconnect the current data folder without marking it in use
    // Name of the database currently set on the data-set connection (for the log).
    virtual std::string DatDatabaseName() = 0;
};

// Registers the data module; nullptr removes it. Without one, a network error cannot be recovered
// from and ends the application like a failed reconnection.
void SetDbReconnect(IDbReconnect* reconnect);

// True once a fatal loss of the connection has been reported; the application is then ending and
// further reports are dropped.
bool ConnectionLost();
// Back to the start state. Only for a fresh start of the reporter (tests).
void ResetConnectionLost();

// Logs the engine error, explains it and shows `message` (empty: the caller shows its own message).
// context is "<class>.<operation>", e.g. "TDM.fnGetSysDef". allowReconnect is true for read
// operations: a network error then tries to reopen both databases. Never throws.
void ReportDbError(const EFbError& error, const std::string& context, const std::string& message,
                   bool allowReconnect);

// The engine code says the connection to the server is gone (or could not be made).
bool IsNetworkError(long code);

// Japanese explanation of an engine error code in full-width parentheses, or " " when there is none.
// Some codes are explained only together with a particular SQL code.
std::string DbErrorText(long engineCode, int sqlCode);

// One message box with an OK button: message, and when detail is not empty a blank line,
// "[詳細情報]" and the detail. Nothing when both are empty.
void ShowErrorDetail(const std::string& message, const std::string& detail, TMsgKind kind);

// Runs one step of a window's handler: an engine error that escapes it is reported as above (context
// and message the step's own), any other error shown with its text as the detail. False when it failed.
bool RunReported(const std::string& context, const std::string& message, const std::function<void()>& body);

// Shows text cut at its first "//" and split at "," as one line per part, with an OK button.
// Every part is shown, however many commas the text holds.
void ShowCommaLines(const std::string& text, TMsgKind kind);

// The name of this computer as logs and logon records keep it: in the group-server mode the Windows
// user ("ANONYMOUS" when unknown), otherwise the computer name ("PCNAME-ERROR" when unreadable).
std::string GetPcName();
