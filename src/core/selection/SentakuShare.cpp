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
        return 0;
    }
}

const char kTakeSource[] = "TDataSentakuBox.btnKyoyuDataDownClick";
const char kTakeFailed[] = "共有データの取得に失敗しました。";

}  // namespace

int TakeSharedRow(TDataSentakuListCtl& ctl, TDataSentakuRec& entry) {
    if (UI().ShowMessage(TMsgKind::Confirmation, TMsgButtons::YesNo,
                         "共有データの取得を行います。よろしいですか？") != TMsgResult::Yes)
        return kShareDeclined;
    int r = 0;
    Reported(kTakeSource, kTakeFailed, entry, [&] {
        r = TakeBehindProgress(ctl, entry);
        // Only this operator's own take is undone, in this operator's own working folder.
        if (r == 0) {
            try {
                ctl.Info().SetShareStatus(entry.Rec.LocalPath, 1);
            } catch (const std::exception&) {
            }
        }
    });
    return r;
}

int TakeIntoFreeSlot(TDataSentakuListCtl& ctl, TDataSentakuRec& entry, const TSharedChoice& choice) {
    int r = 0;
    Reported(kTakeSource, kTakeFailed, entry, [&] {
        TDM& dm = DM();
        dm.SysDef.ZenkaiDrive = choice.Location;
        dm.fnPutSysDef();
        entry.Rec.NETDRIVE = 1;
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
        if (m.DATA_STATUS == 1) {
            damaged = true;
        } else if (!dm.CheckDataBroken(host, m.LocalPath, false, true)) {
            m.DATA_STATUS = 1;
            damaged = true;
        }
        if (damaged && !allFolders) break;
    }
    return damaged;
}

int StoreSharedRow(TDataSentakuListCtl& ctl, TDataSentakuRec& entry) {
    int r = 0;
    Reported("TDataSentakuBox.btnKyoyuDataUpClick", "共有データの保管に失敗しました。", entry, [&] {
        TDataListRec& e = entry.Rec;
        if (!DM().CheckDataBroken(SystemDef().HostName, e.LocalPath, false, false)) {
            e.DATA_STATUS = 1;
            return;
        }
        if ((e.GASSAN == 1 || e.GASSAN == 2) && (e.DATA_STATUS == 1 || MembersDamaged(entry, false))) {
            TMessage2InfoRec m;
            m.Kind = 2;
            m.Caption = "情報";
            for (const char* line :
                 {"合算・分散データに破損したデータが存在するため、共有データの保管を中止します。",
                  "データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。",
                  "ご不明な点がございましたら、お問い合わせ先をご確認の上ご連絡下さい。"})
                m.Lines.push_back({line, 0, {}});
            UI().ShowMessage2(m);
            return;
        }
        if (UI().ShowMessage(TMsgKind::Confirmation, TMsgButtons::YesNo,
                             "共有データの保管を行います。よろしいですか？") != TMsgResult::Yes) {
            r = kShareDeclined;
            return;
        }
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
    }
}
