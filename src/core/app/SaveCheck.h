#pragma once
// The save check that asks the person: a folder at a place a standard user may not write to is
// offered to be swapped for the Documents folder.
#include <string>

// The question asked before saving at a protected place.
extern const char* const kNoSavePermissionQuestion;

// Checks a folder chosen for saving. At a protected place asks whether to save in Documents instead:
// Yes sets folder to the Documents folder and returns true, No leaves the folder (with a trailing
// separator) and returns false. Any other folder passes and gets a trailing separator.
bool CheckSaveFolder(std::string& folder);
// CheckSaveFolder on the file's folder; on true the file is rebuilt in the folder it returned.
// A file name without a folder has nothing to check and passes unchanged.
bool CheckSaveFile(std::string& file);
