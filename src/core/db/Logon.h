#pragma once
// The operator logon against the system database, without its window: the connection of the system
// database with its explanation of a failure, the logon procedure LOGONUSERTEST and its answer, and
// the operator's record read after a confirmed logon. The logon window calls TryLogon from its OK.
#include <cstdint>
#include <string>

class TFbTransaction;

// What the logon needs of the data module's system database (IBDatabaseDEF, IBTransactionDEF).
class ILogonDatabase {
  public:
    virtual ~ILogonDatabase() = default;
    virtual void SysDisconnect() = 0;
    // Connects to the system database on host (fnAccDefConnected with errors passed on); the connected
    // state. Engine errors arrive as EFbError.
    virtual bool SysConnect(const std::string& host) = 0;
    virtual TFbTransaction& SysTransaction() = 0;
};

// The logged-on operator beside SystemDef()'s OpCode and OpName.
struct TLogonInfo {
    std::int32_t OwnCode = 0;     // the code as typed (LOGINCODE)
    std::int32_t JobLevel = 0;    // rights level of the operator
    bool OfficeOperator = false;  // JIMUSHO 1
    std::int32_t Favourites = 0;  // OKINIIRI
    bool MyNumberAdmin = false;   // MYNUMBER_ADM 1: administers personal numbers
    bool Approver = false;        // SHONIN 1
    // Client/server mode: the server's temporary folder (drive of SysDir + the product's server
    // temporary folder); empty in stand-alone mode.
    std::string ServerTempDir;
};

TLogonInfo& LogonInfo();

// The logon window's next step.
enum class TLogonResult {
    LoggedOn,       // close with OK
    Stay,           // refused; the window stays open (a message was shown, or none for unknown answers)
    StayFocusCode,  // refused with the wrong-code message; focus the code field
    Failed          // the logon broke down; the message was shown, close with Cancel (the application ends)
};

// Disconnects and reconnects the system database on SystemDef().HostName. A failure is explained in
// the information box ("情報") and gives false.
bool ConnectSystemDatabase(ILogonDatabase& db);

// The logon's OK: mode 0 stand-alone, 1 client/server (also stored in SystemDef().ConnectionMode);
// opCodeText and password as typed. Reads the mode's connection section, checks the code and the
// server settings, connects, runs LOGONUSERTEST and, when it accepts, fills SystemDef().OpCode and
// OpName and LogonInfo() and stores the mode in the local settings file. The password goes to the
// procedure only; it never reaches a message or a log.
TLogonResult TryLogon(ILogonDatabase& db, int mode, const std::string& opCodeText,
                      const std::string& password);

// The data-server settings dialog's OK: takes the host (lower-cased; cleared in stand-alone mode), the
// drive and data folder (lower-cased where file names ignore letter case), the database user
// (upper-cased) and password (lower-cased) into SystemDef() and writes the current mode's section.
// False, after its error message, when the host (client/server mode), the user or the password is
// blank; the dialog then stays open.
bool ApplyServerSettings(const std::string& hostText, const std::string& drive, const std::string& dataFolder,
                         const std::string& user, const std::string& password);
