#pragma once
// The program's folders and the local settings file that tells how to reach the accounting database.
#include <stdexcept>
#include <string>

// Start-up preparation failed; what() is the text for the person.
class EAppInitError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The name a start-up failure message shows: SystemDef().AppName, or the application title while
// that is still empty (it is filled only when the main window is first shown).
std::string StartupAppName();

// Fills the folders of SystemDef(), creates the working folders, writes the local settings file when
// it is missing or its "LOCAL" section is empty, and reads that section. Needs AppInfo() loaded.
// On its own failures it stores the message in initErrorText and throws EAppInitError; errors of the
// settings file itself (EIniWriteError, for example a read-only data root) pass through untouched.
void PrepareFoldersAndLocalSettings(std::string& initErrorText);

// Writes the local settings file SystemDef().LocalIniFile with the defaults of a new installation
// ("DATABASE" and "MAINFORM" erased, "APPLICATION", "LOCAL", "SERVER"). The database password is
// written as the accounting product reads it. Returns true; a write failure throws EIniWriteError.
bool WriteDefaultLocalSettings();

// Turns both "\" and "/" into the native separator.
std::string ToNativeSeparators(std::string path);
