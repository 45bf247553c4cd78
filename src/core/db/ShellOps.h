#pragma once
// Guarded file operations: delete, copy and move of files and folders, refusing a drive root, the
// file system's root and the system folder.
#include <string>

// Shell operation numbers as the callers pass them.
inline constexpr int kShellMove = 1;
inline constexpr int kShellCopy = 2;
inline constexpr int kShellDelete = 3;
inline constexpr int kShellRename = 4;

// False for a blank path, the root ("/"), a drive root ("C:\", "C:/", "C:") and the system folder
// (compared without regard to letter case); true otherwise.
bool IsSafeDirectory(const std::string& path);

// Deletes path (a file, a folder with everything in it, or a last component with the wildcards "*"
// and "?") for operation kShellDelete. kShellRename names no target, so there is nothing to rename
// to and it fails like the shell does. allowUndo is accepted for the callers; this platform has no
// recycle bin, so a delete is final. showErrors: a failure is shown (error, OK). An unsafe path is
// refused with a message whatever showErrors says. True on success.
bool ShellDeleteOrRename(const std::string& path, int operation, bool allowUndo, bool showErrors);

// Copies (kShellCopy) or moves (kShellMove) source to target without asking: existing files are
// replaced, missing target folders are made. The source may end in a wildcard pattern; its matches go
// into the target folder. A file or folder source goes into target when target is an existing folder,
// otherwise it becomes target. A failure is shown (error, OK). True when everything was done.
bool ShellCopyOrMove(const std::string& source, const std::string& target, int operation);
