#pragma once
// The connection sections of the local settings file (SystemDef().LocalIniFile): "APPLICATION"
// "CONNECT" holds the chosen connect mode, "LOCAL" (mode 0) and "SERVER" (mode 1) how the database
// is reached in that mode. The file is the accounting product's own: code page 932, and the database
// password stands in it as the product reads it.
#include <string>

// Section of a connect mode: "LOCAL" for 0, "SERVER" for every other mode.
std::string ConnectionSectionName(int mode);

// Copies the mode's section into SystemDef(): HostName, GoGlobal (exactly "YES"), SysDir (upper-cased
// where file names ignore letter case), DbUserName upper-cased (default: the built-in database user),
// DbPassword lower-cased (default: the built-in password); GroupMode becomes false. Returns true.
bool ReadConnectionSection(int mode);

// Writes the section of SystemDef().ConnectionMode from SystemDef(): HOSTNAME, GOGLOBAL and GROUP
// ("YES"/"NO"), SYSDIR, USER, PASSWORD. Throws EIniWriteError when the file cannot be written.
void WriteConnectionSection();

// "APPLICATION" "CONNECT" as a number; 0 when missing or not a number.
int ReadConnectMode();

// Writes "APPLICATION" "CONNECT" for the modes 0 to 2; other modes write nothing and give false.
bool WriteConnectMode(int mode);
