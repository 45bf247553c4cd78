#include "selection/SentakuShare.h"

#include <functional>

#include "app/SystemDef.h"
#include "app/UserInterface.h"
#include "db/DM.h"
#include "db/DataInfomation.h"
#include "db/DbError.h"
#include "db/fb/FbError.h"
#include "selection/DataListCtl.h"

namespace {

// Runs one button's work; an error that escapes it is reported with the button's own source and
// message and leaves the entry in memory as it was before.
void Reported(const char* source, const char* message, TDataSentakuRec& entry,
              const std::function<void()>& body) {
    const TDataSentakuRec before = entry;
    if (!RunReported(source, message, body)) entry = before;
}

// TakeSharedData behind the progress window; its refusals come as warnings once the window is closed.
int TakeBehindProgress(TDataSentakuListCtl& ctl, TDataSentakuRec& entry) {
    TWorkProgress progress("共有データ受信中", "共有データから受信中…");
    try {
        return ctl.TakeSharedData(entry, false);
    } catch (const EDataListError& e) {
        progress.Close();
        UI().ShowMessage(TMsgKind::Warning, TMsgButtons::Ok, e.what());
        return kTransferFailed;
    }
}

const char kTakeSource[] = "TDataSentakuBox.btnKyoyuDataDownClick";
const char kTakeFailed[] = "共有データの取得に失敗しました。";

}  // namespace

int TakeSharedRow(TDataSentakuListCtl& ctl, TDataSentakuRec& entry) {
    int r = kTransferFailed;
    Reported(kTakeSource, kTakeFailed, entry, [&] {
        r = TakeBehindProgress(ctl, entry);
        // Only this operator's own take is undone, in this operator's own working folder.
        if (r == kTransferFailed) {
            try {
                ctl.Info().SetShareStatus(entry.Rec.LocalPath, kShareStatusFree);
            } catch (const std::exception&) {
                // A working folder that cannot be written holds no take to undo.
            }
        }
    });
    return r;
}

int TakeIntoFreeSlot(TDataSentakuListCtl& ctl, TDataSentakuRec& entry, const TSharedChoice& choice) {
    int r = kTransferFailed;
    Reported(kTakeSource, kTakeFailed, entry, [&] {
        TDM& dm = DM();
        dm.SysDef.ZenkaiDrive = choice.Location;
        dm.fnPutSysDef();
        entry.Rec.NETDRIVE = kNetDriveShared;
        entry.Rec.PASNAME = choice.Folder;
        entry.Rec.ENTTEXT = choice.Name;
        entry.Rec.DispName = choice.Name;
        entry.Rec.LocalPath = TDataSentakuListCtl::LocalFolder(entry.Rec);
        // A failed take gives up the hold it began itself (TakeSharedData); one it found stays.
        r = TakeBehindProgress(ctl, entry);
        TDataSentakuRec reread;
        if (ctl.ReadSharedEntry(entry.Rec.LocalPath, reread)) entry = reread;
    });
    return r;
}

bool MembersDamaged(TDataSentakuRec& entry, bool allFolders) {
    TDM& dm = DM();
    const std::string& host = SystemDef().HostName;
    bool damaged = false;
    for (TDataListRec& m : entry.Childs) {
        if (IsMarkedDamaged(m)) {
            damaged = true;
        } else if (!dm.CheckDataBroken(host, m.LocalPath, false, true)) {
            m.DATA_STATUS = kDataStatusDamaged;
            damaged = true;
        }
        if (damaged && !allFolders) break;
    }
    return damaged;
}

TStoreCheck CheckBeforeStore(TDataSentakuRec& entry) {
    TDataListRec& e = entry.Rec;
    if (!DM().CheckDataBroken(SystemDef().HostName, e.LocalPath, false, false)) {
        e.DATA_STATUS = kDataStatusDamaged;
        return TStoreCheck::FolderDamaged;
    }
    if (IsConsolidated(e.GASSAN) && (IsMarkedDamaged(e) || MembersDamaged(entry, false)))
        return TStoreCheck::MembersDamaged;
    return TStoreCheck::Sound;
}

int StoreSharedRow(TDataSentakuListCtl& ctl, TDataSentakuRec& entry) {
    int r = kTransferFailed;
    Reported("TDataSentakuBox.btnKyoyuDataUpClick", "共有データの保管に失敗しました。", entry, [&] {
        TWorkProgress progress("共有データ送信中", "共有データへ送信中…");
        r = ctl.StoreSharedData(entry, false);
    });
    return r;
}

void WriteListNameKeys(TDataInfomation& info, const std::string& folder, const TDataListRec& e) {
    try {
        info.WriteIniValue(folder, "DATAINFO", false, e.ENTTEXT, "DATALISTNAME");
        info.WriteIniValue(folder, "DATASTS", false, std::to_string(e.UPDATE_LOCK), "UPDATE_LOCK");
        info.WriteIniValue(folder, "DATASTS", false, std::to_string(e.READ_ONLY), "READ_ONLY");
    } catch (const std::exception&) {
        // The list holds the names; the information file follows them on its next refresh.
    }
}
