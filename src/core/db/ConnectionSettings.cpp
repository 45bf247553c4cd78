/*
 * Moves the connection settings between the local settings file and the shared SystemDef() record.
 * A read replaces the record's connection fields, filling gaps with defaults; a write stores them
 * in the section picked by the record's ConnectionMode. Reading a mode's section does not set
 * ConnectionMode, so a caller that reads one mode and then writes must set that field itself to
 * reach the same section.
 */
#include "db/ConnectionSettings.h"

#include "app/SystemDef.h"
#include "platform/IniFile.h"
#include "platform/Platform.h"
#include "util/TextUtil.h"

namespace {

// Changes A to Z alone, whatever the locale is; other bytes stay as they are.
std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// ReadConnectionSection compares with exactly this spelling of YES, so the two must stay alike.
const char* YesNo(bool value) {
    return value ? "YES" : "NO";
}

}  // namespace

std::string ConnectionSectionName(int mode) {
    return mode == 0 ? "LOCAL" : "SERVER";
}

bool ReadConnectionSection(int mode) {
    TSystemDef& def = SystemDef();
    const TIniFile ini(def.LocalIniFile);
    const std::string section = ConnectionSectionName(mode);
    def.HostName = ini.ReadString(section, "HOSTNAME", "");
    def.GoGlobal = ini.ReadString(section, "GOGLOBAL", "NO") == "YES";
    // Folder names are upper-cased only where the file system ignores letter case; elsewhere that
    // would name another folder.
    const std::string sysDir = ini.ReadString(section, "SYSDIR", "");
    def.SysDir = platform::HasDrives() ? AsciiUpper(sysDir) : sysDir;
    def.DbUserName = AsciiUpper(ini.ReadString(section, "USER", DefaultDbUserName()));
    def.DbPassword = AsciiLower(ini.ReadString(section, "PASSWORD", DefaultDbPassword()));
    def.GroupMode = false;
    return true;
}

void WriteConnectionSection() {
    const TSystemDef& def = SystemDef();
    TIniFile ini(def.LocalIniFile);
    ini.MarkPrivate();
    ini.BeginUpdate();
    const std::string section = ConnectionSectionName(def.ConnectionMode);
    ini.WriteString(section, "HOSTNAME", def.HostName);
    ini.WriteString(section, "GOGLOBAL", YesNo(def.GoGlobal));
    ini.WriteString(section, "GROUP", YesNo(def.GroupMode));
    ini.WriteString(section, "SYSDIR", def.SysDir);
    ini.WriteString(section, "USER", def.DbUserName);
    // The product's file format keeps the database password in the clear.
    ini.WriteString(section, "PASSWORD", def.DbPassword);
    ini.UpdateFile();
}

int ReadConnectMode() {
    const TIniFile ini(SystemDef().LocalIniFile);
    return ini.ReadInteger("APPLICATION", "CONNECT", 0);
}

bool WriteConnectMode(int mode) {
    // Mode 2 is accepted as well; ConnectionSectionName gives it the same section as mode 1.
    if (mode < 0 || mode > 2) return false;
    TIniFile ini(SystemDef().LocalIniFile);
    ini.MarkPrivate();
    ini.WriteInteger("APPLICATION", "CONNECT", mode);
    return true;
}
