/*
 * Has a data set's database file validated and, on damage, leaves a mark in three places: the
 * shared DataCorruptFound flag, the data list in the system database and the data set's
 * information file. VerifyDataSet drives this and is reached through HostHooks().DataVerify once
 * InstallDataVerifyHook has run. The two stored marks are separate steps, so a list update that
 * fails and is rolled back still lets the information file be written.
 */
#include "db/DataVerify.h"

#include "app/ProcessingHooks.h"
#include "app/SystemDef.h"
#include "app/UserInterface.h"
#include "db/DM.h"
#include "db/DataInfomation.h"
#include "db/OwnedTransaction.h"
#include "db/fb/FbStatement.h"

namespace {

const char kDamaged[] =
    "データ検証の結果、このデータは破損している恐れがあります。\rデータのバックアップを行っている場合は、"
    "適正な方法で破損前の状態へ戻して下さい。\rご不明な点がございましたら、お問い合わせ先をご確認の上ご連絡下"
    "さい。";

// DATA_STATUS 1 on the data list entry of the folder; failures leave the list as it is.
void MarkDataListDamaged(TDM& dm, const std::string& dataPath) {
    if (!dm.DefConnected()) return;
    int rec = 0, rowNo = 0;
    dm.GetDataListRec(dataPath, rec, rowNo);
    if (rec <= 0) return;
    try {
        TOwnedTransaction own(dm.IBTransactionDEF(), TTxOnFailure::Rollback);
        // Row number 0 means the folder is a DATALIST entry itself; otherwise REC and ROWNO
        // together pick one CHILD_DATALIST row.
        if (rowNo == 0) {
            TFbStatement st(dm.IBTransactionDEF(), "UPDATE DATALIST SET DATA_STATUS=1 WHERE REC=:REC");
            st.SetInt("REC", rec);
            st.Execute();
        } else {
            TFbStatement st(dm.IBTransactionDEF(),
                            "UPDATE CHILD_DATALIST SET DATA_STATUS=1 WHERE REC=:REC AND ROWNO=:ROWNO");
            st.SetInt("REC", rec);
            st.SetInt("ROWNO", rowNo);
            st.Execute();
        }
        own.Commit();
    } catch (const std::exception&) {
        // The damage is recorded in the information file all the same.
    }
}

}  // namespace

void VerifyDataSet(const std::string& host, const std::string& dataPath, int quiet, int& result) {
    TSystemDef& sd = SystemDef();
    TDM& dm = DM();
    // Cleared first, so damage found in an earlier data set does not carry over to this one.
    sd.DataCorruptFound = false;
    const std::string file = dmtext::JoinPath(dataPath, TDM::DataDbFileName());
    const bool local = host.empty() || host == "127.0.0.1";
    const bool sound = local ? dm.ValidateDatabase(3, {}, file) : dm.ValidateDatabase(0, host, file);
    if (!sound) {
        sd.DataCorruptFound = true;
        if (!quiet) UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok, kDamaged);
        MarkDataListDamaged(dm, dataPath);
        TDataInfomation info;
        info.ServerMode = sd.ConnectionMode;
        try {
            info.SetDataStatus(dataPath, kInfoStatusDamaged);
        } catch (const std::exception&) {
            // The list entry carries the mark even when the information file cannot be written.
        }
    }
    result = sound ? 1 : 0;
}

void InstallDataVerifyHook() {
    HostHooks().DataVerify = VerifyDataSet;
}
