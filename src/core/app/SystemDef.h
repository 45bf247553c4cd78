#pragma once
// The one system-definition record of the running program: where everything lives, how the accounting
// database is reached, who is logged on and what was opened. Filled at start-up, then by the logon
// and the data selection.
#include <cstdint>
#include <string>

struct TSystemDef {
    std::int32_t GroupId = 0;  // data codes are formed as code + GroupId * 10000
    std::string LocalIniFile;  // the local settings file: DataRoot / <Zaimu AppName>.ini
    std::string WindowsUser;   // logged-on user; empty when it cannot be read
    std::string SystemDir;
    std::string DocumentsHome;  // Documents / <Zaimu HomeDir>
    std::string DataRoot;       // common application data / <Zaimu HomeDir>
    std::string ProgramDir;     // folder of the running executable
    std::string InstallRoot;    // parent of ProgramDir
    std::string PrintDir;
    std::string HelpDir;
    std::string SqlDir;
    std::string IniDir;
    std::string LogDir;
    std::string TempDir;
    std::string WinTempDir;  // the TEMP folder when it exists, else empty
    std::string EChoboTempDir;
    std::string SysDir;    // folder of the system database as the database server sees it
    std::string DataPath;  // folder of the chosen data set
    std::string HostName;  // database server; empty or "127.0.0.1" is this machine
    bool GoGlobal = false;
    bool GroupMode = false;
    std::string DbUserName;
    std::string DbPassword;  // never logged or shown
    std::string PcName;
    std::string AppName;  // name used in messages; empty until the main window is first shown
    std::int32_t OsMajorVersion = 0;
    // Screen metrics; the windows fill them, the core leaves them 0.
    std::int32_t MenuHeight = 0;
    std::int32_t FrameHeight = 0;
    std::int32_t CaptionHeight = 0;
    std::int32_t OpCode = 0;  // GroupId * 10000 + the operator's code after the logon
    std::string OpName;
    std::string DataVersion;        // version text of the opened data set ("12.0.0")
    bool DataCorruptFound = false;  // the last integrity check found the data set damaged

    // Mode bytes of the shared library.
    std::uint8_t SettingsSource = 0;  // kind of run; 0 in this program
    std::uint8_t ConnectionMode = 0;  // kConnectionLocal, kConnectionClientServer or kConnectionGroupServer
    std::uint8_t OemEdition = 0;      // 1 in the partner edition
};

// Values of ConnectionMode. Values above 2 are not this product's ("製品タイプ不整合").
inline constexpr std::uint8_t kConnectionLocal = 0;  // stand-alone: the databases on this machine
inline constexpr std::uint8_t kConnectionClientServer = 1;
inline constexpr std::uint8_t kConnectionGroupServer = 2;
// Stand-alone: information files beside the data sets, shared data taken into working folders.
inline bool IsLocalConnection(int mode) {
    return mode == kConnectionLocal;
}
// One of the two server modes (their data lists have data places).
inline bool IsServerConnection(int mode) {
    return mode == kConnectionClientServer || mode == kConnectionGroupServer;
}

// The global record.
TSystemDef& SystemDef();

// The accounting product's built-in database credentials. They are settings, not constants:
// RENDO_DEFAULT_DB_USER and RENDO_DEFAULT_DB_PASSWORD replace them when set and not empty.
std::string DefaultDbUserName();
std::string DefaultDbPassword();
