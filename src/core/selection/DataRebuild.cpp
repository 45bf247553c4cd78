/*
 * Rebuilds a data set's database file by backing it up and restoring it over itself, and locks its
 * data list entry around that work. RebuildDataSet first copies the data file, then runs Backup
 * and Restore on a worker thread while the calling thread polls and calls wait. The outcome
 * decides whether the folder's status is set free or the copy is put back. The entry lock is
 * separate: the caller takes it before the rebuild and gives it up afterwards.
 */
#include "selection/DataRebuild.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "app/AppInfo.h"
#include "app/SystemDef.h"
#include "db/DM.h"
#include "db/DataInfomation.h"
#include "db/DbError.h"
#include "db/OwnedTransaction.h"
#include "db/fb/FbServices.h"
#include "db/fb/FbStatement.h"

namespace fs = std::filesystem;

namespace {

// Swaps only the last extension and keeps folder and name, so the safety copy lies in the same
// folder as the data file.
std::string WithExtension(const std::string& file, const char* ext) {
    return fs::path(file).replace_extension(ext).string();
}

std::string BackupFileName() {
    const std::string name = AppInfo().ZaimuDataBackupFile;
    return name.empty() ? std::string("vlacc.fbk") : name;
}

}  // namespace

const char* RebuildMessage(TRebuildResult result) {
    switch (result) {
        case TRebuildResult::Done:
            return "データの再構築は適正に行われました。";
        case TRebuildResult::CopyFailed:
            return "データ再構築の前処理（会計データのコピー）に失敗しました。";
        default:
            return "データ再構築の処理に失敗しました。";
    }
}

TRebuildResult RebuildDataSet(const std::string& folder, const std::function<void()>& wait) {
    const TSystemDef& sd = SystemDef();
    const std::string dataFile = dmtext::JoinPath(folder, TDM::DataDbFileName());
    const std::string temp = sd.TempDir.empty() ? fs::temp_directory_path().string() : sd.TempDir;
    std::error_code ec;
    // Leftovers of an earlier run in the temporary folder.
    for (const std::string& name : {BackupFileName(), TDM::DataDbFileName(), DataInfoFileName()})
        fs::remove(dmtext::JoinPath(temp, name), ec);

    const std::string safety = WithExtension(dataFile, ".fd_");
    fs::copy_file(dataFile, safety, fs::copy_options::overwrite_existing, ec);
    // Nothing has touched the data file yet, so stopping here leaves the data set as it was.
    if (ec) return TRebuildResult::CopyFailed;

    const bool local = sd.HostName.empty() || sd.HostName == "127.0.0.1";
    const std::string host = local ? std::string() : sd.HostName;
    // Local operation puts the backup into the temporary folder, other modes into the data folder
    // itself. Its extension differs from the data file's and from the safety copy's .fd_, so the
    // three can share a folder.
    const std::string backup = WithExtension(
        dmtext::JoinPath(IsLocalConnection(sd.ConnectionMode) ? temp : folder, BackupFileName()), ".fb_");
    const std::string user = sd.DbUserName.empty() ? DefaultDbUserName() : sd.DbUserName;
    const std::string password = sd.DbPassword.empty() ? DefaultDbPassword() : sd.DbPassword;

    // Only finished is atomic. The worker sets ok before finished, and ok is read here only after
    // join, so it needs no protection of its own.
    std::atomic<bool> finished{false};
    bool ok = false;
    std::thread worker([&] {
        // An exception leaving a thread's function would end the program, so a failure is turned
        // into ok = false here.
        try {
            Backup(host, dataFile, backup, user, password);
            Restore(host, backup, dataFile, user, password, true);
            ok = true;
        } catch (const std::exception&) {
            ok = false;
        }
        finished = true;
    });
    // wait runs on the calling thread after each pause, and can run once more after the worker has
    // finished. An empty wait is allowed.
    while (!finished) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (wait) wait();
    }
    worker.join();

    TRebuildResult result = TRebuildResult::Done;
    if (ok) {
        TDataInfomation info;
        info.ServerMode = sd.ConnectionMode;
        try {
            info.SetDataStatus(folder, kInfoStatusFree);
        } catch (const std::exception&) {
            // The rebuild is done; the next refresh reads the file again.
        }
    } else {
        fs::copy_file(safety, dataFile, fs::copy_options::overwrite_existing, ec);
        result = TRebuildResult::Failed;
    }
    fs::remove(safety, ec);
    fs::remove(backup, ec);
    return result;
}

namespace {

// DATALOCK of an entry set in the system database's own transaction (its own when none runs).
bool SetEntryLock(int rec, bool lock) {
    bool changed = false;
    RunReported("TDataSyosaiInfoBox.Rebuild", "データリストの更新に失敗しました。", [&] {
        TFbTransaction& tx = DM().IBTransactionDEF();
        TOwnedTransaction own(tx, TTxOnFailure::Rollback);
        int held = 0;
        {
            TFbStatement st(tx, "SELECT DATALOCK FROM DATALIST WHERE REC=:REC");
            st.SetInt("REC", rec);
            st.Execute();
            if (st.Fetch()) held = st.AsInt("DATALOCK");
        }
        // Unlocking writes 0 whatever is stored, while locking goes ahead only when DATALOCK is 0.
        // A lock already held therefore gives false, which tells the caller not to unlock later.
        if (!lock || held == 0) {
            const int group = SystemDef().GroupId * 10000;
            TFbStatement st(tx, "UPDATE DATALIST SET DATALOCK=:DATALOCK WHERE REC=:REC");
            // Stores the operator's number within the group: with GroupId 3 the divisor is 30000,
            // so OpCode 30012 is written as 12. GroupId 0 keeps the code whole, which also avoids
            // a division by zero.
            st.SetInt("DATALOCK", lock ? (group > 0 ? SystemDef().OpCode % group : SystemDef().OpCode) : 0);
            st.SetInt("REC", rec);
            st.Execute();
            changed = true;
        }
        own.Commit();
    });
    return changed;
}

}  // namespace

bool LockEntryForRebuild(int rec) {
    return SetEntryLock(rec, true);
}

void UnlockEntryAfterRebuild(int rec) {
    SetEntryLock(rec, false);
}
