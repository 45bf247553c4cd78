// The data list control's shared-data transfer (local operation): a shared data set's files are
// copied into the local working folder when it is taken and back into the shared folder when it is
// stored; statuses go into both information files and KYOYULOCK into the data list.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "app/SystemDef.h"
#include "db/DM.h"
#include "db/DataInfomation.h"
#include "db/ShellOps.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "selection/DataListCtl.h"

namespace fs = std::filesystem;

namespace {

const char kStateTitle[] = "選択データの状態";
const char kUnreachable[] =
    "共有サーバーが起動していない、接続が切断されている または "
    "共有サーバー上のデータ領域が削除された可能性があります。";
const char kUnreachableRaise[] =
    "共有サーバーが起動していない、接続が切断されている \rまたは "
    "共有サーバー上のデータ領域が削除された可能性があります。"
    "\r処理を中止します。";
const char kDamaged[] =
    "共有サーバー上のデータが破損しているため、共有データの取得を中止します。\rデータのバックアップを行ってい"
    "る場合は、"
    "適正な方法で破損前の状態へ戻して下さい。";
const char kInUse[] = "共有データは現在使用されています。";

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The data files of a folder: every file named like the data file, whatever its extension.
std::vector<fs::path> DataFiles(const std::string& folder) {
    std::vector<fs::path> out;
    const std::string stem = fs::path(TDM::DataDbFileName()).stem().string();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (dmtext::Upper(it->path().stem().string()) == dmtext::Upper(stem)) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Subfolders in name order.
std::vector<std::string> SubFolders(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

bool HasDataFile(const std::string& folder) {
    return IsFile(dmtext::JoinPath(folder, TDM::DataDbFileName()));
}

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Status writes to a folder that may have gone: a failure leaves the transfer's outcome to the copy.
bool TryStatus(TDataInfomation& info, const std::string& folder, int status) {
    try {
        info.SetDataStatus(folder, status);
        return true;
    } catch (const std::exception&) {
        // The folder may have gone; the copy decides the outcome.
        return false;
    }
}

void TryShareStatus(TDataInfomation& info, const std::string& folder, int status, bool change) {
    try {
        if (change)
            info.ChangeShareStatus(folder, status);
        else
            info.SetShareStatus(folder, status);
    } catch (const std::exception&) {
        // As TryStatus: the copy decides the outcome.
    }
}

// A hold of the shared folder by an operator other than this one.
bool HeldByAnother(const TDataInfomationRec& rec) {
    return rec.ShareStatus == kShareStatusTaken && rec.ShareOpCode != SystemDef().OpCode;
}

}  // namespace

void TDataSentakuListCtl::ReleaseShareHold(const std::string& folder) {
    TDataInfomation& info = Info();
    TDataInfomationRec rec;
    if (info.ReadIniFile(SystemDef().HostName, folder, rec) && HeldByAnother(rec)) return;
    TryShareStatus(info, folder, kShareStatusFree, false);
}

void TDataSentakuListCtl::ShowStateList(const std::string& heading, const std::string& folder,
                                        int shareOpCode, const std::string& shareOperator) const {
    std::vector<std::string> lines = {"【データフォルダ】", "　" + folder, "", "【オペレータ】"};
    const int group = SystemDef().GroupId * 10000;
    const int op = group > 0 ? shareOpCode % group : shareOpCode;
    lines.push_back(op > 0 ? "　" + std::to_string(op) : "　");
    lines.push_back("");
    lines.push_back("【オペレータ名】");
    lines.push_back("　" + shareOperator);
    UI().ShowListMessage(1, kStateTitle, heading, lines);
}

bool TDataSentakuListCtl::CopyDataFiles(const std::string& from, const std::string& to) const {
    const std::vector<fs::path> files = DataFiles(from);
    if (files.empty()) return false;
    for (const fs::path& f : files)
        if (!ShellCopyOrMove(f.string(), to, kShellCopy)) return false;
    return true;
}

// Every file goes first beside its target under a temporary name; only when all of them arrived are
// they renamed over the originals, so a copy that breaks off (a full disk) leaves the target whole.
bool TDataSentakuListCtl::StagedCopyDataFiles(const std::string& from, const std::string& to) const {
    const std::vector<fs::path> files = DataFiles(from);
    if (files.empty()) return false;
    if (!EnsureFolder(to)) return false;
    std::vector<std::pair<fs::path, fs::path>> staged;
    bool ok = true;
    for (const fs::path& f : files) {
        const fs::path part = fs::path(to) / (f.filename().string() + ".part");
        if (!ShellCopyOrMove(f.string(), part.string(), kShellCopy)) {
            ok = false;
            break;
        }
        staged.emplace_back(part, fs::path(to) / f.filename());
    }
    std::error_code ec;
    if (!ok) {
        for (const auto& s : staged) fs::remove(s.first, ec);
        return false;
    }
    for (const auto& s : staged) {
        fs::rename(s.first, s.second, ec);
        if (ec) return false;
    }
    return true;
}

int TDataSentakuListCtl::CopyShareToLocal(const std::string& sharedFolder, const std::string& localFolder,
                                          bool quiet) {
    if (sharedFolder.empty() || localFolder.empty() || Disabled) return 0;
    if (!EnsureFolder(localFolder)) {
        if (!quiet)
            UI().ShowMessage(TMsgKind::Warning, TMsgButtons::Ok,
                             "\"" + localFolder + "\"の作成に失敗しました。");
        return 0;
    }
    TDataInfomation& info = Info();
    TDataInfomationRec rec;
    info.ReadIniFile(SystemDef().HostName, sharedFolder, rec);
    if (rec.Status == kInfoStatusDamaged) {
        if (quiet) return kTransferRefused;
        throw EDataListError(kDamaged);
    }
    const bool exists = IsFolder(sharedFolder) && HasDataFile(sharedFolder);
    if (rec.ShareStatus == kShareStatusTaken) {
        // Taken by someone else: a copy to look at, but not a take.
        if (exists)
            CopyDataFiles(sharedFolder, localFolder);
        else if (!quiet)
            throw EDataListError(kUnreachableRaise);
        return kTransferRefused;
    }
    if (!exists) {
        if (!quiet) throw EDataListError(kUnreachableRaise);
        return kTransferFailed;
    }
    TryStatus(info, sharedFolder, kInfoStatusPasting);
    const bool copied = CopyDataFiles(sharedFolder, localFolder);
    Pause(300);
    TryStatus(info, localFolder, kInfoStatusFree);
    TryStatus(info, sharedFolder, kInfoStatusFree);
    TryShareStatus(info, localFolder, kShareStatusTaken, true);
    TryShareStatus(info, sharedFolder, kShareStatusTaken, true);
    return copied ? kTransferDone : kTransferFailed;
}

int TDataSentakuListCtl::CopyLocalToShare(const std::string& sharedFolder, const std::string& localFolder,
                                          bool quiet) {
    if (sharedFolder.empty() || localFolder.empty() || Disabled) return 0;
    TDataInfomation& info = Info();
    // Someone else took it meanwhile: their copy is the one in force, ours must not overwrite it.
    TDataInfomationRec shared;
    if (info.ReadIniFile(SystemDef().HostName, sharedFolder, shared) && HeldByAnother(shared)) {
        ShowStateList(kInUse, sharedFolder, shared.ShareOpCode, shared.ShareOperator);
        return kTransferFailed;
    }
    TryShareStatus(info, localFolder, kShareStatusFree, false);
    if (!IsFolder(sharedFolder) || !TryStatus(info, sharedFolder, kInfoStatusPasting)) {
        if (!quiet)
            UI().ShowMessage(TMsgKind::Information, TMsgButtons::Ok,
                             "共有サーバー上のデータ領域が削除された可能性があります。\r"
                             "現在の領域設定情報でデータ領域を作成します。");
    }
    const bool copied = StagedCopyDataFiles(localFolder, sharedFolder);
    TryStatus(info, localFolder, kInfoStatusFree);
    TryStatus(info, sharedFolder, kInfoStatusFree);
    if (copied) return kTransferDone;
    TryShareStatus(info, localFolder, kShareStatusTaken, true);
    TryShareStatus(info, sharedFolder, kShareStatusTaken, true);
    return kTransferFailed;
}

bool TDataSentakuListCtl::ReadSharedEntry(const std::string& localFolder, TDataSentakuRec& entry) {
    entry = TDataSentakuRec{};
    EmptyRec(entry.Rec, {});
    entry.Rec.LocalPath = ExcludeTrailingSeparator(localFolder);
    std::string pas;
    int net = 0, lock = 0;
    if (!ConvLocalPathToSharePath(localFolder, pas, net, lock)) return false;
    entry.Rec.PASNAME = pas;
    entry.Rec.NETDRIVE = net;
    entry.Rec.KYOYULOCK = lock;
    int rec = 0;
    if (IsLocalConnection(ConnectionMode)) {
        std::string first, second;
        TDM::SplitDataPath(localFolder, first, second);
        rec = first.size() == 4 &&
                      std::all_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; })
                  ? std::stoi(first)
                  : 0;
    }
    if (rec <= 0) {
        TDataListRec byFolder = entry.Rec;
        byFolder.LocalPath.clear();
        if (GetDataListRecord(1, byFolder)) rec = byFolder.REC;
    }
    if (rec <= 0) {
        entry = TDataSentakuRec{};
        return false;
    }
    entry.Rec.REC = rec;
    entry.Rec.GASSAN = kGassanOrdinary;
    if (!GetDataListRecord(0, entry.Rec)) {
        entry = TDataSentakuRec{};
        return false;
    }
    GetDataListChildRecord(entry);
    return true;
}

int TDataSentakuListCtl::TakeSharedData(TDataSentakuRec& entry, bool quiet) {
    TDataListRec& e = entry.Rec;
    if (Disabled || e.PASNAME.empty() || e.LocalPath.empty()) return kTransferFailed;
    TDataInfomation& info = Info();
    TDataInfomationRec shared;
    if (!info.ReadIniFile(SystemDef().HostName, e.PASNAME, shared) && e.ENTTEXT != "空き領域" &&
        e.ENTTEXT != "新しい領域") {
        if (!quiet) UI().ShowListMessage(1, kStateTitle, kUnreachable, {"【共有データパス】", e.PASNAME});
        return kTransferFailed;
    }

    // The entry as the shared folder describes it, not yet taken.
    const std::string name = !shared.DataListName.empty() ? shared.DataListName
                             : !e.ENTTEXT.empty()         ? e.ENTTEXT
                                                          : std::string("空き領域");
    FromDataInfomation(shared, e);
    e.UPDATE_LOCK = shared.UpdateLock;
    e.READ_ONLY = shared.ReadOnly;
    e.GASSAN = shared.GassanKbn;
    e.ENTTEXT = name;
    e.DispName = name;
    e.KYOYULOCK = 0;
    // A list that cannot be written stops the take before any file or status is touched.
    if (!ReportListErrors([&] { return UpdateDataListRecord(e); })) return kTransferFailed;
    ReportListErrors([&] { return DeleteDataListChildRecords(e.REC); });
    entry.Childs.clear();
    entry.ChildCnt = 0;

    bool damaged = shared.Status == kInfoStatusDamaged;
    if (!damaged && IsConsolidated(e.GASSAN)) {
        const std::vector<std::string> subs = SubFolders(e.PASNAME);
        for (std::size_t i = 0; i < subs.size(); ++i) {
            const std::string sub = dmtext::JoinPath(e.PASNAME, subs[i]);
            if (!HasDataFile(sub)) continue;
            TDataListRec m;
            EmptyRec(m, sub);
            m.REC = e.REC;
            m.ROWNO = static_cast<std::int32_t>(i + 1);
            m.NETDRIVE = e.NETDRIVE;
            m.GASSAN = kGassanMember;
            TDataInfomationRec mi;
            info.ReadIniFile(SystemDef().HostName, sub, mi);
            FromDataInfomation(mi, m);
            m.UPDATE_LOCK = e.UPDATE_LOCK;
            m.READ_ONLY = e.READ_ONLY;
            m.GASSAN = kGassanMember;
            m.KYOYULOCK = 0;
            if (m.ENTTEXT.empty()) m.ENTTEXT = mi.DataListName;
            m.LocalPath = LocalFolder(m);
            char num[16];
            std::snprintf(num, sizeof num, "%.2d ", static_cast<int>(entry.Childs.size()) + 1);
            m.DispName = num + m.ENTTEXT;
            ReportListErrors([&] { return UpdateDataListChildRecord(m); });
            entry.Childs.push_back(m);
            if (mi.Status == kInfoStatusDamaged) damaged = true;
        }
        entry.ChildCnt = static_cast<std::int32_t>(entry.Childs.size());
    }
    // Refusals are told even to a quiet take: the person must learn why the data set stays shut.
    if (damaged) {
        ShowStateList(kDamaged, e.PASNAME, shared.ShareOpCode, shared.ShareOperator);
        return kTransferRefused;
    }

    const int r = CopyShareToLocal(e.PASNAME, e.LocalPath, quiet);
    if (r == kTransferRefused) {
        TDataInfomationRec now;
        info.ReadIniFile(SystemDef().HostName, e.PASNAME, now);
        ShowStateList(now.Status == kInfoStatusDamaged ? kDamaged : kInUse, e.PASNAME, now.ShareOpCode,
                      now.ShareOperator);
    } else if (r != kTransferFailed) {
        e.KYOYULOCK = r == kTransferDone ? 1 : 0;
        if (!ReportListErrors([&] { return UpdateDataListRecord(e); })) {
            // The list does not know of the take: the hold it left is given up again.
            e.KYOYULOCK = 0;
            TryShareStatus(info, e.LocalPath, kShareStatusFree, false);
            ReleaseShareHold(e.PASNAME);
            return kTransferFailed;
        }
        if (IsConsolidated(e.GASSAN)) {
            for (const std::string& sub : SubFolders(e.LocalPath)) {
                const std::string local = dmtext::JoinPath(e.LocalPath, sub);
                if (HasDataFile(local)) ShellDeleteOrRename(local, kShellDelete, false, false);
            }
            for (TDataListRec& m : entry.Childs) {
                if (CopyShareToLocal(m.PASNAME, m.LocalPath, true) == kTransferFailed) break;
                m.KYOYULOCK = e.KYOYULOCK;
                ReportListErrors([&] { return UpdateDataListChildRecord(m); });
            }
        }
    } else if (shared.ShareStatus != kShareStatusTaken) {
        // A hold found before this take is not this take's to give up.
        ReleaseShareHold(e.PASNAME);
    }
    return r;
}

int TDataSentakuListCtl::StoreSharedData(TDataSentakuRec& entry, bool quiet) {
    TDataListRec& e = entry.Rec;
    if (Disabled || e.PASNAME.empty() || e.LocalPath.empty()) return kTransferFailed;
    // The entry written as it stands first: a list that cannot be written stops the store before the
    // shared folder is touched.
    if (!ReportListErrors([&] { return UpdateDataListRecord(e); })) return kTransferFailed;
    if (CopyLocalToShare(e.PASNAME, e.LocalPath, quiet) == kTransferFailed) return kTransferFailed;
    e.KYOYULOCK = 0;
    ReportListErrors([&] { return UpdateDataListRecord(e); });
    // Members are copied back before the shared member folders that are no longer members go, so a
    // failed member copy never leaves the shared area without that member.
    std::vector<std::string> kept;
    if (IsConsolidated(e.GASSAN)) {
        for (TDataListRec& m : entry.Childs) {
            if (!HasDataFile(m.LocalPath)) continue;
            kept.push_back(dmtext::Upper(ExcludeTrailingSeparator(m.PASNAME)));
            if (CopyLocalToShare(m.PASNAME, m.LocalPath, true) != kTransferDone) continue;
            m.KYOYULOCK = e.KYOYULOCK;
            ReportListErrors([&] { return UpdateDataListChildRecord(m); });
        }
    }
    for (const std::string& sub : SubFolders(e.PASNAME)) {
        const std::string shared = dmtext::JoinPath(e.PASNAME, sub);
        if (!HasDataFile(shared)) continue;
        if (std::find(kept.begin(), kept.end(), dmtext::Upper(shared)) != kept.end()) continue;
        ShellDeleteOrRename(shared, kShellDelete, false, false);
        Pause(500);
    }
    return kTransferDone;
}
