#pragma once
// The steps of a run that need no window, shared by the wizard window and the command-line program:
// what follows a confirmed logon, the release of the data set and the log-off, the remembered
// settings, the caller's end notification, the output file's checks and place, and the finish.
#include <functional>
#include <string>

#include "export/ExportDriver.h"
#include "wizard/CommandLine.h"

class TComDataExport;

inline constexpr const char* kApplicationTitle = "連動ﾃﾞｰﾀの作成";

// Result codes handed to the caller.
inline constexpr int kResultWritten = 0;
inline constexpr int kResultCancelled = 1;
inline constexpr int kResultFailed = 2;

// After a confirmed logon: the operator's settings (fnGetSysDef), then the era table. When the
// settings cannot be read (the data module has shown why) the logon record is deleted, the system
// database closed, and false tells the caller to end.
bool LoadOperatorSettings();

// Deletes the operator's logon record (connecting the system database when needed) and closes the
// system database.
void LogOff();

// The shared-data steps that run when the window closes; empty ones count as done (1).
struct TReleaseSteps {
    std::function<int()> CloudSend;   // the cloud step in its send direction
    std::function<int()> SendShared;  // hand the shared data back
};

// The close of the window: releases the opened data set (dataOpened) and logs the operator off
// (loggedOn); both flags end false.
void ReleaseOnClose(bool& dataOpened, bool& loggedOn, const TReleaseSteps& steps = {});

// Writes the remembered values to Zenowan.ini; a failure shows "<file> に書き込めません" and
// gives false.
bool SaveRememberedSettings(TComDataExport& exporter);

// The end of the run for a calling program: brings its window to the front, enables it and, when it
// has a window, posts it the end notification with the result code.
void NotifyCaller(const TLaunchArgs& args, int resultCode);

// The output file as the summary shows it and the finish writes it: a bare file name lies in the
// Documents folder, anything with a folder part stays as it is.
bool HasFolderPart(const std::string& file);
std::string ResolveOutputFile(const std::string& file, const std::string& documentsDir);

inline constexpr const char* kMsgOutputFileMissing =
    "中間ﾌｧｲﾙが指定されていません。\r指定してから[次へ]をｸﾘｯｸしてください。\r";
// The output-file page's check when it is left with Next. False after its warning.
bool CheckOutputFileName(const std::string& text, const std::string& systemDrive);

// What the window does after the finish.
struct TFinishResult {
    int ResultCode = kResultFailed;
    bool Close = false;
    TExportOutcome Outcome = TExportOutcome::Failed;
    bool StopRequested = false;  // the writing stopped on a stop request; the new file was dropped
};

// Finish: the progress window "連動データの作成中", the link file written to the export object's
// OutputFile (a bare name inside documentsDir), the product's after-export step, and the outcome
// boxes. Started alone a written file is announced. Written: result 0, close. Stopped with
// information: result 1, stay. Failed: the failure box, result 2, close. An unexpected error is shown
// through the general error report; nothing counts as written, the result code stays resultCode and
// the window stays. A stop request (platform/Signals.h) while the file is written drops it: result 1,
// close, no box.
TFinishResult RunFinishStep(TComDataExport& exporter, bool startedAlone, const std::string& documentsDir,
                            int resultCode, const std::function<void()>& afterExport = {});
