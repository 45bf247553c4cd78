/*
 * Lets the person choose a data set and opens it for the export. A choice is first opened on
 * trial, then taken through the shared-data step, which by default closes the connection, and
 * finally opened again with the full checks. The path in SystemDef() carries the choice between
 * these steps, while PrevDataPath holds the one to fall back to when a choice is cancelled. The
 * page functions at the end show the opened data set and guard the way to the next page.
 */
#include "wizard/DataSelection.h"

#include "app/ProcessingHooks.h"
#include "app/SystemDef.h"
#include "app/UserInterface.h"
#include "db/DM.h"
#include "db/DataInfomation.h"
#include "export/ComDataExport.h"
#include "util/DateFormat.h"
#include "wizard/DataSetOpening.h"

namespace {

const char* const kConnectingCaption = "接続中";
const char* const kConnectingInfo = "会計データに接続中です…";

// Closes the progress window on every way out of the opening.
class TProgressScope {
  public:
    TProgressScope() { UI().ProgressShow(kConnectingCaption, kConnectingInfo); }
    ~TProgressScope() { UI().ProgressHide(); }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;
};

}  // namespace

TDataSelection::TDataSelection(const TComDataExport& exporter) : exporter_(exporter) {}

std::string TDataSelection::SelectionParams(int syoriType) const {
    // For type 3, selection kind 2 and major version "12" the lines are SyoriType=3, JyokenSet=1,
    // DataType=2, CodeType=0 and DataVerMajor=12. Kinds other than 1 and 2 leave out DataType and
    // CodeType.
    std::string text = "SyoriType=" + std::to_string(syoriType) + "\rJyokenSet=1\r";
    switch (exporter_.SelectionKind()) {
        case 1:
            text += "DataType=-13\rCodeType=0\r";
            break;
        case 2:
            text += "DataType=2\rCodeType=0\r";
            break;
        default:
            break;
    }
    return text + "DataVerMajor=" + exporter_.DataVerMajor();
}

int TDataSelection::TakeStep() {
    // An installed step replaces the default entirely: its answer is passed on and DataOpened is
    // not touched here.
    if (SharedTakeStep) return SharedTakeStep();
    // The step's frame: it leaves the data set's connection closed, without a status change.
    if (DM().DatConnected()) DM().AccDatDisConnect();
    DataOpened = false;
    return 1;
}

int TDataSelection::HandBackStep() {
    if (SharedHandBackStep) return SharedHandBackStep();
    if (DM().DatConnected()) DM().AccDatDisConnect();
    DataOpened = false;
    return 1;
}

void TDataSelection::CloseFree() {
    // The folder is read from SystemDef() at this moment, so call this before the path is changed.
    if (DM().DatConnected()) ReleaseDataSet(SystemDef().DataPath, true, true);
    DataOpened = false;
}

bool TDataSelection::OpenDataSelection(int syoriType, bool askFirst) {
    TSystemDef& sd = SystemDef();
    // Without a path the first pass must ask; skipping the question would leave the loop below
    // with result true and no data set.
    if (sd.DataPath.empty()) askFirst = true;
    sd.DataVersion.clear();

    // Type 0 only chooses and takes: none of the opening checks below run. A failed take restores
    // the path and asks again, and any answer but 1 gives up.
    if (syoriType == 0) {
        for (;;) {
            int answer =
                CallLaunchProcessingHook(kDataSelectionName, 1, "SyoriType=" + std::to_string(syoriType));
            if (answer != 1) {
                sd.DataPath = PrevDataPath;
                return false;
            }
            if (TakeStep() >= 1) return true;
            sd.DataPath = PrevDataPath;
        }
    }

    bool result = false;
    bool opened = false;
    bool leave = false;
    while (!opened && !leave) {
        // On a later round, or a later call, the data taken before is released and handed back
        // before the next choice.
        if (sd.SettingsSource == 0 && SharedDataTaken) {
            CloseFree();
            HandBackStep();
        }
        // Ask until a data set was opened once and taken (or the person gives up).
        bool chosen = false;
        while (!chosen) {
            int answer = 1;
            if (askFirst)
                answer = CallLaunchProcessingHook(kDataSelectionName, 1, SelectionParams(syoriType));
            else
                askFirst = true;  // the current data set is reopened without asking
            // The result is provisional, and a failure further down resets it. Cancelling falls
            // back to PrevDataPath if data was taken before; otherwise both paths are emptied and
            // the loop is left.
            if (answer == 1) {
                result = true;
            } else if (SharedDataTaken) {
                result = true;
                sd.DataPath = PrevDataPath;  // the earlier data set is reopened
            } else {
                result = false;
                PrevDataPath.clear();
                sd.DataPath.clear();
            }
            if (sd.DataPath.empty()) {
                leave = true;
                break;
            }
            DataOpened = ConnectDataSetInUse(sd.HostName, sd.DataPath);
            // The trial opening: it counts only if the basic settings can be read as well.
            if (DataOpened) opened = DM().fnGetAccInfo();
            if (!opened) {
                const bool again = ConfirmChooseAgain({"データの接続に失敗しました。", kChooseAgain});
                // A data set that connected but could not be read is let go: it is not in use.
                CloseFree();
                if (again) continue;
                result = false;
                leave = true;
                break;
            }
            // The trial is over and the take step may close the connection, so only the full
            // opening below may end the outer loop.
            opened = false;
            if (TakeStep() < 1) {
                // Back to the earlier path and round again; askFirst is true by now, so the person
                // is asked.
                sd.DataPath = PrevDataPath;
                continue;
            }
            chosen = true;
        }
        if (leave) break;

        SharedDataTaken = true;
        // Lives to the end of this round, so the window is gone before the selection is launched
        // again.
        TProgressScope progress;
        TOpenDataOutcome outcome =
            OpenDataSetForExport(sd.HostName, sd.DataPath, exporter_.RequiredVersion());
        // A refused data set is released inside the opening, so the flag is taken from the
        // connection itself.
        DataOpened = DM().DatConnected();
        if (outcome.Result == TOpenDataResult::Opened) {
            opened = true;
        } else if (!outcome.ChooseAgain) {
            result = false;
            leave = true;
            break;
        }
        // A data set that could not be connected never becomes the earlier one: cancelling the next
        // choice reopens the data set that was open before it.
        if (outcome.Result != TOpenDataResult::ConnectFailed) PrevDataPath = sd.DataPath;
    }
    // After a success the shared data stays taken; it is handed back here only when the choice
    // failed.
    if (sd.SettingsSource == 0 && !result && SharedDataTaken) HandBackStep();
    return result;
}

void TDataSelection::ChooseFromButton(std::vector<TDataInfoLine>& lines) {
    if (OpenDataSelection(3, true)) lines = DataInfoLines();
    // The lines stay only while a data set is open and has a path, whatever the call above
    // returned.
    if (DataOpened && !SystemDef().DataPath.empty()) return;
    lines.clear();
    CloseFree();
}

// Reads AccInf(), so call it only while that record describes the opened data set. The name line
// depends on DATATYPE, 1 or 2; other values give none.
std::vector<TDataInfoLine> TDataSelection::DataInfoLines() {
    const TACCINF& a = AccInf();
    std::vector<TDataInfoLine> lines;
    lines.emplace_back("データ区分",
                       a.CodeTypeName.empty() ? a.DataTypeName : a.DataTypeName + "／" + a.CodeTypeName);
    if (a.DATATYPE == 1) lines.emplace_back("会社名", a.SHOUGOU);
    if (a.DATATYPE == 2) lines.emplace_back("データ名", a.SHOUGOU);
    lines.emplace_back("会計年度", std::to_string(a.NENDO) + "期");
    lines.emplace_back("会計期間", FormatDateRange(a.KISHU, a.KIMATU));
    return lines;
}

bool CheckDataChosen(std::size_t listRows) {
    // One row is the title alone, so a chosen path without any data line still brings the warning.
    if (SystemDef().DataPath.empty() || listRows <= 1) {
        UI().ShowMessage(TMsgKind::Warning, TMsgButtons::Ok, kMsgNoDataChosen);
        return false;
    }
    return true;
}

bool CheckDataTypeForProduct(const TComDataExport& exporter) {
    const std::string& code = exporter.ProductCode();
    // "ST" with DATATYPE 1 is refused; a product with another code passes with any type.
    if ((code == "ST" || code == "ST_G") && AccInf().DATATYPE != 2) {
        UI().ShowMessage(TMsgKind::Warning, TMsgButtons::Ok, kMsgNotPersonalData);
        return false;
    }
    return true;
}
