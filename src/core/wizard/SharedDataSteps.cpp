/*
 * Runs the transfers of a data set while its connection is closed. The take step fetches shared
 * data into the local folder and then brings the cloud copy down; the hand-back step sends to the
 * cloud first and to the shared area last. Each step stops at its first failed half and answers
 * with that half's own negative code, while a half that the settings rule out counts as done. Both
 * steps run through AroundClosedDataSet, which works on the main window's flag through
 * dataOpened_. The helper objects are made on first use and kept for later steps.
 */
#include "wizard/SharedDataSteps.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include "app/SystemDef.h"
#include "app/UserInterface.h"
#include "db/AccInfo.h"
#include "db/DM.h"
#include "db/DataInfomation.h"
#include "platform/Folders.h"
#include "selection/DataListCtl.h"
#include "selection/DataSentaku.h"
#include "selection/SentakuShare.h"

namespace fs = std::filesystem;

namespace {

bool IsFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::vector<fs::path> DataFiles(const std::string& folder) {
    std::vector<fs::path> out;
    // Only the stem is compared, ignoring case, so files that share the database file's name
    // travel together whatever their extensions: for a stem DATA, both Data.x and DATA.y would
    // match.
    const std::string stem = dmtext::Upper(fs::path(TDM::DataDbFileName()).stem().string());
    std::error_code ec;
    // Iterating with an error code makes a missing or unreadable folder end the loop instead of
    // throwing. CloudShareReceive relies on this: an area that does not exist yet gives an empty
    // list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && dmtext::Upper(it->path().stem().string()) == stem)
            out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

// Copies every data file beside its target under a temporary name first and renames them into place
// only when all arrived, so a transfer that breaks off leaves the target as it was.
bool StagedCopy(const std::string& from, const std::string& to) {
    const std::vector<fs::path> files = DataFiles(from);
    // An empty source is refused before the target folder is created.
    if (files.empty() || !EnsureFolder(to)) return false;
    std::error_code ec;
    std::vector<std::pair<fs::path, fs::path>> staged;
    for (const fs::path& f : files) {
        // The suffix goes after the whole file name. DATA.DB becomes DATA.DB.part, whose stem is
        // DATA.DB and not DATA, so DataFiles passes over a staged file.
        const fs::path part = fs::path(to) / (f.filename().string() + ".part");
        fs::copy_file(f, part, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            // The file that failed is not in the staged list yet, so its partial copy is removed
            // separately. Reusing ec is harmless because the answer is already false.
            for (const auto& s : staged) fs::remove(s.first, ec);
            fs::remove(part, ec);
            return false;
        }
        staged.emplace_back(part, fs::path(to) / f.filename());
    }
    for (const auto& s : staged) {
        // Both names lie in the same folder, so the rename replaces an existing target file
        // without copying its content again.
        fs::rename(s.first, s.second, ec);
        if (ec) return false;
    }
    return true;
}

std::string LastName(const std::string& folder) {
    // A path that ends in a separator has an empty filename(), so the separator goes first:
    // /data/0012/ gives 0012. Without this, different data sets would share the area's top folder.
    return fs::path(ExcludeTrailingSeparator(folder)).filename().string();
}

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

std::string TfmDataTusin::CloudShareArea() {
    // A variable that is set but empty counts as not set.
    if (const char* v = std::getenv("RENDO_CLOUD_SHARE_DIR"); v && *v) return v;
    return dmtext::JoinPath(SystemDef().DataRoot, "cloud");
}

int TfmDataTusin::CloudShareReceive(const std::string& dataFolder) {
    const std::string area = dmtext::JoinPath(CloudShareArea(), LastName(dataFolder));
    // Nothing put to the area yet: the local data set is the newest there is.
    if (DataFiles(area).empty()) return 0;
    if (StagedCopy(area, dataFolder)) return 0;
    UI().ShowMessage(TMsgKind::Warning, TMsgButtons::Ok,
                     "クラウドシェアからのデータの受信に失敗しました。\r[" + area + "]");
    return 1;
}

int TfmDataTusin::CloudShareSend(const std::string& dataFolder) {
    const std::string area = dmtext::JoinPath(CloudShareArea(), LastName(dataFolder));
    if (StagedCopy(dataFolder, area)) return 0;
    UI().ShowMessage(TMsgKind::Warning, TMsgButtons::Ok,
                     "クラウドシェアへのデータの送信に失敗しました。\r[" + area + "]");
    // Differs from the receive's 1, but CloudShareStep treats the whole range 1 to 9 as failure.
    return 2;
}

// Keeps a reference, so closing the data set here also changes the window's flag. That flag must
// outlive this object.
TSharedDataSteps::TSharedDataSteps(bool& dataOpened) : dataOpened_(dataOpened) {}
// Defined here and not in the header because the unique_ptr members need the complete types, which
// the header only declares.
TSharedDataSteps::~TSharedDataSteps() = default;

// The connection mode is copied in again on each call, so an object made earlier follows a later
// change of the setting.
TDataSentakuListCtl& TSharedDataSteps::ListCtl() {
    if (!ctl_) ctl_ = std::make_unique<TDataSentakuListCtl>();
    ctl_->ConnectionMode = SystemDef().ConnectionMode;
    return *ctl_;
}

TDataInfomation& TSharedDataSteps::Info() {
    if (!info_) info_ = std::make_unique<TDataInfomation>();
    info_->ServerMode = SystemDef().ConnectionMode;
    return *info_;
}

TfmDataTusin& TSharedDataSteps::DataTusin() {
    if (!tusin_) tusin_ = std::make_unique<TfmDataTusin>();
    return *tusin_;
}

void TSharedDataSteps::InfoBox(std::initializer_list<std::string> lines) {
    TMessage2InfoRec m;
    m.Kind = 2;
    m.Caption = "情報";
    for (const auto& l : lines) m.Lines.push_back({l, 0, {}});
    UI().ShowMessage2(m);
}

void TSharedDataSteps::CloseDataSet() {
    TDM& dm = DM();
    // Asks the connection as well as the flag, since ReceiveSharedData opens the data set for a
    // trial without setting the flag.
    if (dataOpened_ || dm.DatConnected()) dm.AccDatDisConnect();
    dataOpened_ = false;
}

template <class Body>
int TSharedDataSteps::AroundClosedDataSet(Body&& body) {
    int result;
    try {
        if (dataOpened_) DM().AccDatDisConnect();
        dataOpened_ = false;
        result = body();
    } catch (...) {
        // Closes whatever body had opened before the exception travels on; the pause and the
        // message pump below are then skipped.
        CloseDataSet();
        throw;
    }
    CloseDataSet();
    Pause(100);
    if (ProcessMessages) ProcessMessages();
    return result;
}

int TSharedDataSteps::SharedTakeStep() {
    return AroundClosedDataSet([this] {
        // The cloud copy comes second and so lands on top of what the shared take left in the
        // local folder.
        if (ReceiveSharedData(AutoShareData()) <= 0) return kSharedReceiveFailed;
        return CloudShareStep(0) > 0 ? kSharedStepOk : kCloudReceiveFailed;
    });
}

int TSharedDataSteps::SharedHandBackStep() {
    return AroundClosedDataSet([this] {
        // When the cloud send fails, the shared hand-back is not tried.
        if (CloudShareStep(1) <= 0) return kCloudSendFailed;
        return SendSharedData() > 0 ? kSharedStepOk : kSharedSendFailed;
    });
}

int TSharedDataSteps::ReceiveSharedData(bool automatic) {
    const TSystemDef& sd = SystemDef();
    if (sd.SettingsSource != 0 || !IsLocalConnection(sd.ConnectionMode) || sd.DataPath.empty())
        return kTransferDone;
    TDataSentakuListCtl& ctl = ListCtl();
    std::string shared;
    int net = 0, taken = 0;
    if (!ctl.ConvLocalPathToSharePath(sd.DataPath, shared, net, taken)) {
        InfoBox({"共有データパスの変換に失敗しました。データ選択画面を開きます。"});
        return kTransferFailed;
    }
    // A take is due only for a shared data set not yet taken (0). SendSharedData is the
    // counterpart and goes on only with 1.
    if (net != kNetDriveShared || taken != 0) return kTransferDone;
    if (!automatic) {
        InfoBox({"このデータは共有取得が行われていません。データ選択画面を開きます。"});
        return kTransferFailed;
    }
    // Called for its effect alone: it makes the object if needed and refreshes its ServerMode.
    Info();
    int r = kTransferFailed;
    {
        // Every message of the take, its refusals included, comes after the progress window closed.
        TWorkProgress progress("共有データ受信中", "共有データから受信中…");
        try {
            TDataSentakuRec entry;
            ctl.ReadSharedEntry(sd.DataPath, entry);
            r = ctl.TakeSharedData(entry, true);
        } catch (const std::exception& e) {
            UI().ProgressStopAnimation();
            progress.Close();
            UI().ShowMessage(TMsgKind::Warning, TMsgButtons::Ok, e.what());
            return kTransferFailed;
        }
    }
    // A take that reports done but left no database file in the local folder is handled as a
    // failure too.
    if ((r == kTransferDone && !IsFile(dmtext::JoinPath(sd.DataPath, TDM::DataDbFileName()))) ||
        r == kTransferFailed) {
        InfoBox(
            {"共有サーバーが起動していない、接続が切断されている または "
             "共有サーバー上のデータ領域が削除された可能性があります。",
             "共有データパス: " + shared});
        return kTransferFailed;
    }
    if (r == kTransferDone) {
        TDM& dm = DM();
        // Opens the taken data set once to prove that it can be read. It is closed again on both
        // outcomes, so a cloud receive that follows works on closed files.
        if (dm.fnAccDatConnected(sd.HostName, sd.DataPath)) {
            dm.fnGetAccInfo();
            if (dm.DatConnected()) dm.AccDatDisConnect();
            return kTransferDone;
        }
        InfoBox({"このデータは破損している可能性があり、基本情報が取得できませんでした。"});
        if (dm.DatConnected()) dm.AccDatDisConnect();
        return kTransferFailed;
    }
    // Only answers other than done and failed get here; they are passed on without a further box.
    return r;
}

int TSharedDataSteps::SendSharedData() {
    const TSystemDef& sd = SystemDef();
    if (sd.SettingsSource != 0 || !IsLocalConnection(sd.ConnectionMode) || sd.DataPath.empty())
        return kTransferDone;
    // A data set found damaged is not sent back.
    if (sd.DataCorruptFound) return kTransferFailed;
    // With automatic sharing off, leaving the data where it is counts as done; ReceiveSharedData
    // instead shows a box and fails when a take is due.
    if (!AutoShareData()) return kTransferDone;
    TDataSentakuListCtl& ctl = ListCtl();
    std::string shared;
    int net = 0, taken = 0;
    if (!ctl.ConvLocalPathToSharePath(sd.DataPath, shared, net, taken)) {
        InfoBox({"共有データパスの変換に失敗しました。共有データの自動保管は行えませんでした。"});
        return kTransferFailed;
    }
    if (net != kNetDriveShared || taken != 1) return kTransferDone;
    Info();
    TWorkProgress progress("共有データ送信中", "共有データへ送信中…");
    try {
        TDataSentakuRec entry;
        ctl.ReadSharedEntry(sd.DataPath, entry);
        // This result is stored first and MembersDamaged stands left of the ||, so both checks run
        // even when the first has already failed.
        const bool failed = !DM().CheckDataBroken(sd.HostName, sd.DataPath, false, true);
        if (MembersDamaged(entry, true) || failed) {
            UI().ProgressStopAnimation();
            InfoBox({"合算・分散データに破損したデータが存在するため、共有データの自動保管を中止します。",
                     "データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。"});
            return kTransferFailed;
        }
        return ctl.StoreSharedData(entry, true);
    } catch (const std::exception& e) {
        UI().ProgressStopAnimation();
        progress.Close();
        UI().ShowMessage(TMsgKind::Warning, TMsgButtons::Ok, e.what());
        return kTransferFailed;
    }
}

int TSharedDataSteps::CloudShareStep(int direction) {
    const TSystemDef& sd = SystemDef();
    if (sd.OemEdition != 0 || sd.ConnectionMode == kConnectionGroupServer) return 1;
    TfmDataTusin& tusin = DataTusin();
    if (sd.SettingsSource != 0 || AccInf().CLOUD_LINE <= 0) return 1;
    if (direction == 0) {
        // The data set is marked before anything is copied, and a failed mark prevents the
        // receive.
        if (!MarkCloudLock(true)) return -1;
        const int r = tusin.CloudShareReceive(sd.DataPath);
        return r >= 1 && r <= 9 ? -1 : 1;
    }
    const int r = tusin.CloudShareSend(sd.DataPath);
    // The mark is cleared whatever the send answered. Either failure gives -1: a send result of 2
    // does so even when the unlock worked.
    const bool unlocked = MarkCloudLock(false);
    return (r >= 1 && r <= 9) || !unlocked ? -1 : 1;
}

bool TSharedDataSteps::MarkCloudLock(bool lock) {
    const TSystemDef& sd = SystemDef();
    const std::string path = dmtext::TrimSpaces(sd.DataPath);
    if (path.empty()) return false;
    // In the other connection modes no list record is written, and the call still counts as done.
    if (sd.ConnectionMode == kConnectionClientServer) {
        // A separate list object keeps the server's DataPlace set here out of the shared ctl_.
        TDataSentakuListCtl ctl;
        ctl.ConnectionMode = kConnectionClientServer;
        ctl.DataPlace = DM().Shared.ServerDataPlace;
        TDataListRec e;
        e.PASNAME = path;
        if (ReportListErrors([&] { return ctl.GetDataListRecord(1, e); })) {
            // Strips the group part from the operator code: with GroupId 3 and OpCode 30012, 30012
            // % 30000 stores 12. With GroupId 0 the whole code is stored, which also avoids a
            // division by zero. Unlocking stores 0.
            const int group = sd.GroupId * 10000;
            e.DATALOCK = lock ? (group > 0 ? sd.OpCode % group : sd.OpCode) : 0;
            ReportListErrors([&] { return ctl.UpdateDataListRecord(e); });
        }
    }
    return true;
}
