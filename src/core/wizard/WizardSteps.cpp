/*
 * Holds the steps of a run from the operator's settings to the log-off, working on the global
 * DM(), SystemDef() and UI(). For the output, CheckOutputFileName refuses unusable text,
 * ResolveOutputFile turns a bare name into a full path, and RunFinishStep exports to that path and
 * folds each ending, exceptions included, into one TFinishResult. At the close, ReleaseOnClose
 * sends and releases the data set first and calls LogOff last, since that closes the system
 * database.
 */
#include "wizard/WizardSteps.h"

#include <exception>
#include <stdexcept>

#include "app/SystemDef.h"
#include "app/UserInterface.h"
#include "db/DM.h"
#include "db/DataInfomation.h"
#include "export/ComDataExport.h"
#include "platform/Platform.h"
#include "platform/Signals.h"
#include "util/TextUtil.h"
#include "wizard/ExportCounts.h"

bool LoadOperatorSettings() {
    if (!DM().fnGetSysDef()) {
        DM().DeleteLogonInfo();
        DM().AccDefDisConnect();
        return false;
    }
    DM().LoadGengoList();
    return true;
}

void LogOff() {
    if (!DM().DefConnected()) DM().fnAccDefConnected(SystemDef().HostName, true);
    DM().DeleteLogonInfo();
    DM().AccDefDisConnect();
}

void ReleaseOnClose(bool& dataOpened, bool& loggedOn, const TReleaseSteps& steps) {
    if (dataOpened && !TrimBlanks(SystemDef().DataPath).empty()) {
        const bool sharedRun = SystemDef().SettingsSource == 0;
        int answer = 1;
        // The start value 1 lets a run without a cloud step still hand its shared data back. An
        // answer of -1 skips the hand-back, but the data set is released all the same.
        if (sharedRun && steps.CloudSend) answer = steps.CloudSend();
        // Connected for it when closed, so the data set is marked free in every case.
        ReleaseDataSet(SystemDef().DataPath, true, true);
        dataOpened = false;
        if (sharedRun && answer == 1 && steps.SendShared) steps.SendShared();
    }
    if (loggedOn) LogOff();
    loggedOn = false;
}

bool SaveRememberedSettings(TComDataExport& exporter) {
    try {
        exporter.SaveSettings();
        return true;
    } catch (const std::exception& e) {
        UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok, e.what());
        return false;
    }
}

void NotifyCaller(const TLaunchArgs& args, int resultCode) {
    // Zero means there is no calling window, so nothing is raised, enabled or posted.
    if (args.ParentWnd == 0) return;
    platform::BringWindowToFront(args.ParentWnd);
    platform::EnableWindow(args.ParentWnd, true);
    platform::PostWindowMessage(args.ParentWnd, args.NotifyMsg, args.NotifyParam, resultCode);
}

bool HasFolderPart(const std::string& file) {
    return file.find(platform::kSeparator) != std::string::npos;
}

std::string ResolveOutputFile(const std::string& file, const std::string& documentsDir) {
    // An empty name stays empty, so that it does not turn into the Documents folder itself.
    if (file.empty() || HasFolderPart(file)) return file;
    return documentsDir + platform::kSeparator + file;
}

bool CheckOutputFileName(const std::string& text, const std::string& systemDrive) {
    const std::size_t slash = text.rfind(platform::kSeparator);
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    if (text.empty() || name.empty()) {
        UI().ShowMessage(TMsgKind::Warning, TMsgButtons::Ok, kMsgOutputFileMissing);
        return false;
    }
    // Only where the platform has drives: a file right in the system drive's root.
    if (platform::HasDrives() && platform::OsMajorVersion() >= 6 && !systemDrive.empty() &&
        slash != std::string::npos) {
        std::string folder = text.substr(0, slash + 1);
        if (systemDrive + platform::kSeparator == folder) {
            UI().ShowMessage(TMsgKind::Warning, TMsgButtons::Ok,
                             "ｼｽﾃﾑﾄﾞﾗｲﾌﾞ(" + systemDrive + ")直下にﾌｧｲﾙは指定できません。\r" +
                                 "別のﾄﾞﾗｲﾌﾞまたはﾌｫﾙﾀﾞを指定してから[次へ]をｸﾘｯｸしてください。\r");
            return false;
        }
    }
    return true;
}

TFinishResult RunFinishStep(TComDataExport& exporter, bool startedAlone, const std::string& documentsDir,
                            int resultCode, const std::function<void()>& afterExport) {
    TFinishResult r;
    r.ResultCode = resultCode;
    UI().ProgressShow(kMsgExportProgressCaption, kMsgExportProgressInfo);
    // The entered name is kept because OutputFile holds the resolved path only during the export.
    // It is put back before afterExport runs, and once more below for the cases where an exception
    // skipped that.
    const std::string output = exporter.OutputFile;
    bool unexpected = false;
    bool stopped = false;
    std::string unexpectedText;
    r.Outcome = TExportOutcome::Written;
    try {
        // Whether the data module exists is asked first, so DM() is not called here without one.
        if (DMExists() && DM().DatConnected())
            exporter.SetDataConnection(&DM().IBDatabaseDAT(), &DM().IBTransactionDAT());
        // The summary showed a bare name inside Documents; that is where it goes.
        exporter.OutputFile = ResolveOutputFile(output, documentsDir);
        {
            // The block ends the counts scope right after the export, before the name is restored
            // and afterExport runs.
            const TExportCountsScope counts(exporter);
            r.Outcome = RunExport(exporter);
        }
        exporter.OutputFile = output;
        if (afterExport) afterExport();
    } catch (const platform::EStopRequested&) {
        // Caught ahead of the general handlers, which would otherwise turn a stop into an
        // unexpected error.
        stopped = true;
    } catch (const std::exception& e) {
        unexpected = true;
        unexpectedText = e.what();
    } catch (...) {
        unexpected = true;
        unexpectedText = "不明なエラーが発生しました。";
    }
    exporter.OutputFile = output;
    // Every ending passes here: the exporter lets go of the connection, and the progress window is
    // gone before any box appears. That is why the handlers above only note what happened.
    exporter.SetDataConnection(nullptr);
    UI().ProgressHide();
    if (stopped) {
        // Asked to stop while writing (a signal, the window closed): the new file is dropped and the
        // window closes as its Cancel would.
        r.Outcome = TExportOutcome::Stopped;
        r.ResultCode = kResultCancelled;
        r.Close = true;
        r.StopRequested = true;
        return r;
    }
    if (unexpected) {
        ReportUnexpectedError(std::runtime_error(unexpectedText));
        // Set explicitly because afterExport can throw after RunExport has already answered
        // Written.
        r.Outcome = TExportOutcome::Failed;
        r.Close = false;
        return r;
    }
    switch (r.Outcome) {
        case TExportOutcome::Written:
            if (startedAlone) UI().ShowMessage(TMsgKind::Information, TMsgButtons::Ok, kMsgExportWritten);
            r.ResultCode = kResultWritten;
            r.Close = true;
            break;
        // A stop reported by the export itself keeps the window open, unlike the stop request
        // handled above.
        case TExportOutcome::Stopped:
            r.ResultCode = kResultCancelled;
            r.Close = false;
            break;
        case TExportOutcome::Failed:
            UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok, kMsgExportFailed);
            r.ResultCode = kResultFailed;
            r.Close = true;
            break;
    }
    return r;
}
