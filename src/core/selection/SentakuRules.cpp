/*
 * Decides what the selection window may offer for a row and carries out the edit of a data set's
 * details. SentakuKeyState and DetailsState compute answers from their input alone, while
 * ChooseEntry, WriteDetails and SaveDetails also work on the entry in memory and on files, using
 * the shared SystemDef() and DM(). WriteDetails brings the data set, the entry, the information
 * file and a shared entry's server list up to date in that order. SaveDetails is a separate step
 * that puts the entry into the data list.
 */
#include "selection/SentakuRules.h"

#include <cstdio>
#include <exception>

#include "app/SystemDef.h"
#include "db/DM.h"
#include "db/DataInfomation.h"
#include "selection/DataListCtl.h"
#include "selection/DataSentaku.h"
#include "selection/SentakuShare.h"

namespace {

// Takes the group's part off an operator code, so that codes with and without it compare equal:
// for group 2, 20015 % 20000 gives 15, and a plain 15 stays 15. Group 0 leaves the code alone,
// which also avoids a remainder by zero.
int GroupOp(int opCode, int groupId) {
    const int g = groupId * 10000;
    return g > 0 ? opCode % g : opCode;
}

}  // namespace

// Entry may be null: Take and Store then stay false, and Choose follows Enabled alone.
TSentakuKeys SentakuKeyState(const TSentakuKeyInput& in) {
    static const char* const names[] = {"ESC", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F12"};
    const char* const f4 = IsLocalConnection(in.ConnectionMode) ? "割当解除" : "領域追加";
    const char* const defaults[] = {"ｷｬﾝｾﾙ",    "ヘルプ", "コピー", "新規作成", f4,
                                    "ﾃﾞｰﾀ削除", "保存",   "復元",   "印刷",     "選択"};
    const int type = in.SyoriType;
    const TDataListRec* e = in.Entry;
    TSentakuKeys k;
    // An untaken shared entry blocks the choice only when the connection is local, the automatic
    // take is off and its check box is shown; if one of these fails, the row can still be chosen.
    k.Choose = in.Enabled && !(e && IsMarkedDamaged(*e)) &&
               !(e && IsLocalConnection(in.ConnectionMode) && IsSharedNotTaken(*e) && !in.AutoShare &&
                 in.AutoBoxShown);
    // The index ties names, defaults and Captions together, with F12 at 9. A key that is off keeps
    // its name and colon, so type 2 shows "F3:" with nothing behind it.
    for (std::size_t i = 0; i < k.Captions.size(); ++i) {
        bool on = true;
        if (i >= 1 && i <= 8 && (type == 3 || type == 5)) on = false;
        if (i == 3 && (type == 2 || type == 4)) on = false;
        if (i == 9) on = k.Choose;
        k.Captions[i] = std::string(names[i]) + ":" + (on ? defaults[i] : "");
    }
    // Take and Store are never both true. An unshared row can be taken into only under a free
    // name, a shared row with a free name offers neither, and for the rest KYOYULOCK 1 means store
    // and other values mean take.
    if (e && !in.AutoShare && IsLocalConnection(in.ConnectionMode) && !IsMember(*e)) {
        const bool free = IsSharedFreeName(e->ENTTEXT);
        if (!IsShared(*e)) {
            k.Take = free;
        } else if (!free) {
            k.Store = e->KYOYULOCK == 1;
            k.Take = e->KYOYULOCK != 1;
        }
    }
    k.Search = type != kSyoriSelectOnly;
    k.SearchCancel = k.Search && in.ConditionsInForce;
    return k;
}

TChoice ChooseEntry(TDataInfomation& info, TDataListRec& e, int syoriType, bool autoShare, int updateColumn) {
    TSystemDef& sd = SystemDef();
    // The flag is shared, and a value left from an earlier check would turn a plain refusal below
    // into damage.
    sd.DataCorruptFound = false;
    TChoice c;
    c.Path = e.LocalPath;
    c.Path2 = e.PASNAME;
    // Other types pass on to the folder check even when the shared entry has not been taken.
    const bool selecting = syoriType == 0 || syoriType == 1 || syoriType == 3 || syoriType == 5;
    if (selecting && IsSharedNotTaken(e) && !autoShare) {
        c.Result = TChoiceResult::SharedNotTaken;
        return c;
    }
    int check = kFolderRefused;
    TDataInfomationRec rec;
    try {
        check = CheckSelectFolder(info, e.LocalPath, syoriType, rec);
        if (check < 0 && sd.DataCorruptFound) check = kFolderDamaged;
    } catch (const std::exception&) {
        // CheckDataBroken returns true when the data passes. After an exception even sound data
        // ends as kFolderRefused, so an interrupted check never leads to a choice.
        check =
            DM().CheckDataBroken(sd.HostName, e.LocalPath, false, false) ? kFolderRefused : kFolderDamaged;
    }
    if (check < 0) {
        if (check == kFolderDamaged) e.DATA_STATUS = kDataStatusDamaged;
        c.Result = check == kFolderDamaged ? TChoiceResult::Damaged : TChoiceResult::Refused;
        // SharedNotTaken returned above with both paths filled; a refusal empties them so that the
        // caller has no folder to open.
        c.Path.clear();
        c.Path2.clear();
        return c;
    }
    // Tested before the update column, so an empty folder answers NoData even when that column is
    // set.
    if (check == kFolderNoData) {
        c.Result = TChoiceResult::NoData;
    } else if ((syoriType == 0 || syoriType == 1) && updateColumn != 0) {
        c.Result = TChoiceResult::UpdateBarred;
    } else {
        c.Result = TChoiceResult::Chosen;
    }
    return c;
}

// Entry must not be null here, unlike in SentakuKeyState.
TDetailsState DetailsState(const TDetailsInput& in) {
    TDetailsState s;
    const TDataListRec& e = *in.Entry;
    const int status = in.Status;
    const bool hasCompany = !e.SHOUGOU.empty();
    s.Editable = in.Editable && status != kInfoStatusMissing && status != kInfoStatusLocked && hasCompany;
    // The selection window judges by the entry's own drive and lock fields, other callers by the
    // share status handed in.
    if (in.CallerKind == 0)
        s.RebuildAllowed =
            hasCompany && ((e.NETDRIVE == kNetDriveLocal && e.KYOYULOCK == 0) || IsSharedTaken(e));
    else
        s.RebuildAllowed = hasCompany && in.ShareStatus == kShareStatusFree;
    // No data file has nothing to recover.
    s.RecoveryAllowed =
        status != kInfoStatusMissing && !IsUsableStatus(status, in.ConnectionMode) &&
        (in.AllFacilitiesUser || GroupOp(in.StatusOpCode, in.GroupId) == GroupOp(in.OpCode, in.GroupId));
    // Editing and recovery exclude each other. OkShown accepts either, so with recovery on offer
    // OK no longer stands for an edit.
    if (s.RecoveryAllowed) s.Editable = false;
    // A damaged data set offers neither OK nor the recovery box; only the rebuild mends it.
    s.OkShown =
        (s.Editable || s.RecoveryAllowed) && status != kInfoStatusMissing && status != kInfoStatusDamaged;
    s.RecoveryBoxShown = s.RecoveryAllowed && status != kInfoStatusDamaged;
    s.SelectionUnrestricted = in.AllFacilitiesSwitch == 1;
    return s;
}

std::string DataKindText(int dataType, int codeType) {
    struct Kind {
        int type, code;
        const char* text;
    } static const kinds[] = {{1, 1, "法人"},         {2, 1, "個人(一般)"},
                              {2, 2, "個人(不動産)"}, {2, 3, "個人(クリニック)"},
                              {2, 4, "個人(農業)"},   {3, 1, "医療法人"}};
    // Both numbers must match: type 2 with code 4 finds 個人(農業), but type 1 with code 2 falls
    // through to the default.
    for (const auto& k : kinds)
        if (k.type == dataType && k.code == codeType) return k.text;
    return "設定なし";
}

// Each name is rebuilt from ENTTEXT, so repeated calls don't pile up prefixes. Call it again after
// a member's name or place changes.
void NumberMembers(TDataSentakuRec& entry) {
    for (std::size_t i = 0; i < entry.Childs.size(); ++i) {
        char num[16];
        // Two digits are a minimum: index 0 gives "01 ", index 99 gives "100 ".
        std::snprintf(num, sizeof num, "%.2d ", static_cast<int>(i) + 1);
        entry.Childs[i].DispName = num + entry.Childs[i].ENTTEXT;
    }
}

TDetailsWrite WriteDetails(TDataSentakuListCtl& ctl, TDataSentakuRec& entry, int memberIndex,
                           const TDetailsAnswer& answer) {
    // A negative index means the entry itself; one past the last member makes at() throw before
    // anything is written.
    TDataListRec& e = memberIndex < 0 ? entry.Rec : entry.Childs.at(static_cast<std::size_t>(memberIndex));
    const TSystemDef& sd = SystemDef();
    const std::string folder = e.LocalPath;
    TDataInfomation& info = ctl.Info();
    const TDM::TFileState file = DM().DataFileState(sd.HostName, folder, true);
    if (file == TDM::TFileState::Missing) return TDetailsWrite::NoData;
    if (file != TDM::TFileState::Present) return TDetailsWrite::NotUsable;
    TDataInfomationRec rec;
    info.ReadIniFile(sd.HostName, folder, rec);
    if (!IsUsableStatus(rec.Status, sd.ConnectionMode)) return TDetailsWrite::NotUsable;
    // Starting from the record just read keeps the fields the window doesn't edit at their present
    // values.
    TDataInfomationRec update = rec;
    update.DataListName = answer.Name;
    update.UpdateLock = answer.UpdateLock;
    update.ReadOnly = answer.ReadOnly;
    info.UpdateDataInfomation(sd.HostName, folder, update);
    // The entry changes only after the data set's update has returned, so an exception there
    // leaves the old values in memory.
    e.ENTTEXT = answer.Name;
    e.DispName = answer.Name;
    e.UPDATE_LOCK = answer.UpdateLock;
    e.READ_ONLY = answer.ReadOnly;
    // Must follow the assignment of DispName, which has just lost a member's number.
    NumberMembers(entry);
    WriteListNameKeys(info, folder, e);
    if (IsShared(e)) {
        const std::string drive = TDataSentakuListCtl::DriveOf(e.PASNAME);
        if (!IsMember(e)) {
            // The registered folder's keys are written only when ReportListErrors returns true for
            // the server list update.
            if (ReportListErrors([&] { return ctl.UpdateServerDataListRecord(e, drive); }))
                WriteListNameKeys(info, e.PASNAME, e);
        } else {
            ReportListErrors([&] { return ctl.UpdateServerDataListChildRecord(e, drive); });
        }
    }
    return TDetailsWrite::Written;
}

bool SaveDetails(TDataSentakuListCtl& ctl, TDataListRec& e, bool recovery) {
    if (recovery) {
        try {
            ctl.Info().SetDataStatus(e.LocalPath, kInfoStatusFree);
        } catch (const std::exception&) {
            // The lock in the list is cleared all the same; the next refresh reads the file again.
        }
        // Cleared before UpdateDataListRecord below, so that the saved record carries the released
        // lock.
        e.DATALOCK = 0;
    }
    // A folder name made only of spaces counts as empty.
    if (dmtext::TrimSpaces(e.PASNAME).empty()) return false;
    ReportListErrors([&] { return ctl.UpdateDataListRecord(e); });
    return true;
}
