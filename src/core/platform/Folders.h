#pragma once
// Where the standard folders are, making sure a folder exists, and which save place a standard user
// may not write to (the system drive's root; app/SaveCheck.h asks the person). Paths are returned
// without a trailing separator unless a function says otherwise.
#include <string>

std::string GetSystemFolder();     // empty when the system gives none
std::string GetDocumentsFolder();  // the program's folder when the system gives none
// Common application-data folder when common is true, else the user's; the program's folder when
// the system gives none.
std::string GetAppDataFolder(bool common);
// "desktop" or "mydocument" (any letter case); the program's folder for any other name or when the
// system gives none.
std::string GetSpecialFolderByName(const std::string& name);
// The folder named by TEMP when that folder exists, else def unchanged.
std::string GetTempFolder(const std::string& def);
// True when the folder exists or could be created with all missing parents.
bool EnsureFolder(const std::string& path);

// The path with exactly one trailing separator (an empty path gives the separator alone).
std::string IncludeTrailingSeparator(const std::string& path);
// The path without trailing separators. The root folder alone keeps its separator: an empty folder
// text means "no folder" elsewhere in the program.
std::string ExcludeTrailingSeparator(const std::string& path);

// The network (UNC) name of a path on a network drive; any other path unchanged. Unchanged on
// platforms without drives.
std::string GetUniversalPath(const std::string& path);

std::string GetWindowsUserName();  // empty when it cannot be read
int GetOsMajorVersion();

// The user-account-control switch of the local machine (EnableLUA); 0 when missing or unreadable.
int ReadEnableLua();
// The root the save check protects: the system folder's drive root ("C:\"), upper-cased.
std::string SystemRootFolder();
// True when a standard user may not save in the folder: account control is on and the folder is the
// system root.
bool IsProtectedSaveFolder(const std::string& folder);
