/*
 * Supplies the data selection with its start parameters, the operator's stored search conditions,
 * the check of a chosen folder and the refresh of list entries. Conditions live in KENSAKUJYOKEN
 * under OPCODE and LISTTYPE; loading creates a missing row, which the later updates rely on.
 * RefreshSentakuEntry compares an entry with its folder, then writes the list, the information
 * files and, for a taken shared entry, the shared server's list. Its behaviour splits on the
 * connection mode: local operation examines the files itself, other modes go by the server's
 * answer.
 */
#include "selection/DataSentaku.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

#include "app/SystemDef.h"
#include "db/DM.h"
#include "db/DataInfomation.h"
#include "db/DbError.h"
#include "db/OwnedTransaction.h"
#include "db/fb/FbError.h"
#include "db/fb/FbStatement.h"
#include "platform/Folders.h"
#include "selection/DataListCtl.h"
#include "selection/DataListFilter.h"
#include "selection/SentakuShare.h"
#include "util/DateFormat.h"

namespace fs = std::filesystem;

namespace {

// ReadConditions fetches these columns by name, so a column added to one must be added to the
// other, and to the INSERT and UPDATE texts as well.
const char kConditionColumns[] =
    "JYOKENUSE,DATATYPE,CODETYPE,DATACODE,DATANAME,TANTO,DATAVER,SEIHINNAME,SORTCOL,SORTTYPE";

bool IsFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void ReadConditions(const TFbStatement& st, TDataKensakuRec& c) {
    c.JYOKENUSE = st.AsInt("JYOKENUSE");
    c.DATATYPE = st.AsInt("DATATYPE");
    c.CODETYPE = st.AsInt("CODETYPE");
    c.DATACODE = st.AsString("DATACODE");
    c.DATANAME = st.AsString("DATANAME");
    c.TANTO = st.AsInt("TANTO");
    c.DATAVER = st.AsString("DATAVER");
    c.SEIHINNAME = st.AsString("SEIHINNAME");
    c.SORTCOL = st.AsInt("SORTCOL");
    c.SORTTYPE = st.AsInt("SORTTYPE");
}

// Serves the INSERT and both UPDATE texts. OPCODE, LISTTYPE and the sort values are bound each
// time and must occur in the SQL.
void BindConditions(TFbStatement& st, const TDataKensakuRec& c) {
    st.SetInt("OPCODE", c.OPCODE);
    st.SetInt("LISTTYPE", c.LISTTYPE);
    // JYOKENUSE stands for the whole group of conditions: a text that names it must name the
    // others too, and the sort-only update leaves them all out.
    if (st.HasParam("JYOKENUSE")) {
        st.SetInt("JYOKENUSE", c.JYOKENUSE);
        st.SetInt("DATATYPE", c.DATATYPE);
        st.SetInt("CODETYPE", c.CODETYPE);
        // The limits are in bytes, not characters: a 20-byte name holds at most six three-byte
        // kanji.
        st.SetString("DATACODE", dmtext::CutBytes(c.DATACODE, 10));
        st.SetString("DATANAME", dmtext::CutBytes(c.DATANAME, 20));
        st.SetInt("TANTO", c.TANTO);
        st.SetString("DATAVER", dmtext::CutBytes(c.DATAVER, 10));
        st.SetString("SEIHINNAME", dmtext::CutBytes(c.SEIHINNAME, 20));
    }
    st.SetInt("SORTCOL", c.SORTCOL);
    st.SetInt("SORTTYPE", c.SORTTYPE);
}

// The operator's number within the group: GroupId 2 gives 20000, so 20015 becomes 15. With GroupId
// 0 the code is returned unchanged instead of dividing by zero.
int GroupOp(int opCode) {
    const int g = SystemDef().GroupId * 10000;
    return g > 0 ? opCode % g : opCode;
}

}  // namespace

// Leaves OPCODE, LISTTYPE and the sort settings alone, so the record still addresses the same
// stored row and the list keeps its order.
void TDataKensakuRec::ClearConditions() {
    JYOKENUSE = DATATYPE = CODETYPE = TANTO = 0;
    DATACODE.clear();
    DATANAME.clear();
    DATAVER.clear();
    SEIHINNAME.clear();
}

// Fills io from the parameter text. The preset is rebuilt from scratch on each call, whereas
// SyoriType, Restore and BackupPath keep their earlier values when the text gives no reason to
// change them.
void ReadDataSentakuParams(const TParamText& params, TDataSentakuParams& io) {
    if (params.Has("SyoriType")) {
        const long long v = params.IntValue("SyoriType", -1);
        // A missing, unreadable or negative value leaves the SyoriType the caller came with.
        if (v >= 0) io.SyoriType = static_cast<int>(v);
    }
    io.FormStyle = static_cast<int>(params.IntValue("FormStyle", 0));
    io.Preset = TDataKensakuRec{};
    io.Preset.OPCODE = SystemDef().OpCode;
    io.Preset.LISTTYPE = kDataSentakuListType;
    io.JyokenSet = params.Has("JyokenSet");
    io.ManualFree = false;
    if (io.JyokenSet) {
        io.Preset.JYOKENUSE = 1;
        io.Preset.DATATYPE = static_cast<int>(params.IntValue("DataType", 0));
        io.Preset.CODETYPE = static_cast<int>(params.IntValue("CodeType", 0));
        // The three version parameters are tried in rising precedence: when several are present,
        // DataVerMore overrides DataVerMajor, which overrides DataVer. VerMode records which one
        // won and goes to the filter with DATAVER.
        if (params.Has("DataVer")) {
            io.Preset.DATAVER = params.Value("DataVer");
            io.Preset.VerMode = 0;
        }
        if (params.Has("DataVerMajor")) {
            io.Preset.DATAVER = params.Value("DataVerMajor");
            io.Preset.DATAVER2.clear();
            io.Preset.VerMode = 1;
        }
        if (params.Has("DataVerMore")) {
            io.Preset.DATAVER = params.Value("DataVerMore");
            io.Preset.DATAVER2.clear();
            io.Preset.VerMode = 2;
        }
        io.ManualFree = params.Value("ManualFree") == "1";
    }
    // Tests the value after it may have been replaced above, so a 5 set by the caller counts as
    // well as one from the text.
    if (io.SyoriType == 5) {
        io.Restore = params.Value("OnlySA_Syori") == "Restore";
        io.BackupPath = params.Value("OnlySA_BackupPath");
    }
}

// The caller sets OPCODE and LISTTYPE, which select the row. A stored row overwrites the
// conditions and sort settings in c; without one, c stays as it is and becomes the new row. False
// means the error has been reported and the transaction ended.
bool LoadSearchConditions(TDataKensakuRec& c) {
    TFbTransaction& tx = DM().IBTransactionDEF();
    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    try {
        bool found = false;
        {
            TFbStatement st(tx, std::string("SELECT ") + kConditionColumns +
                                    " FROM KENSAKUJYOKEN WHERE (OPCODE=:OPCODE)AND(LISTTYPE=:LISTTYPE)");
            st.SetInt("OPCODE", c.OPCODE);
            st.SetInt("LISTTYPE", c.LISTTYPE);
            st.Execute();
            if (st.Fetch()) {
                ReadConditions(st, c);
                found = true;
            }
        }
        // StoreSearchConditions and StoreSortSettings only UPDATE, which changes nothing without a
        // row, so the row is created here.
        if (!found) {
            TFbStatement st(
                tx,
                "INSERT INTO KENSAKUJYOKEN (OPCODE,LISTTYPE,JYOKENUSE,DATATYPE,CODETYPE,DATACODE,DATANAME,"
                "TANTO,DATAVER,SEIHINNAME,SORTCOL,SORTTYPE) VALUES (:OPCODE,:LISTTYPE,:JYOKENUSE,:DATATYPE,"
                ":CODETYPE,:DATACODE,:DATANAME,:TANTO,:DATAVER,:SEIHINNAME,:SORTCOL,:SORTTYPE)");
            BindConditions(st, c);
            st.Execute();
        }
        own.Commit();
        return true;
    } catch (const EFbError& e) {
        own.EndAfterFailure();
        ReportDbError(e, "TDataSentakuBox.GetKensakuJyoken", "検索条件レコードの参照に失敗しました。", true);
        return false;
    }
}

namespace {

// One update of the operator's stored conditions, in the data module's transaction.
bool UpdateConditions(const TDataKensakuRec& c, const char* sql, const char* context) {
    TFbTransaction& tx = DM().IBTransactionDEF();
    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    try {
        {
            TFbStatement st(tx, sql);
            BindConditions(st, c);
            st.Execute();
        }
        own.Commit();
        // True means the statement ran without an engine error; an update that matched no row
        // gives true as well.
        return true;
    } catch (const EFbError& e) {
        own.EndAfterFailure();
        ReportDbError(e, context, "検索条件レコードの更新に失敗しました。", false);
        return false;
    }
}

}  // namespace

bool StoreSearchConditions(const TDataKensakuRec& c) {
    return UpdateConditions(
        c,
        "UPDATE KENSAKUJYOKEN SET JYOKENUSE=:JYOKENUSE,DATATYPE=:DATATYPE,CODETYPE=:CODETYPE,"
        "DATACODE=:DATACODE,DATANAME=:DATANAME,TANTO=:TANTO,DATAVER=:DATAVER,SEIHINNAME=:SEIHINNAME,"
        "SORTCOL=:SORTCOL,SORTTYPE=:SORTTYPE WHERE (OPCODE=:OPCODE)AND(LISTTYPE=:LISTTYPE)",
        "TDataListKensakuBox.SetKensakuJyoken");
}

// The SQL has no JYOKENUSE parameter, so BindConditions binds only the key and the sort values,
// and the search conditions stored earlier stay unchanged.
bool StoreSortSettings(const TDataKensakuRec& c) {
    return UpdateConditions(c,
                            "UPDATE KENSAKUJYOKEN SET SORTCOL=:SORTCOL,SORTTYPE=:SORTTYPE "
                            "WHERE (OPCODE=:OPCODE)AND(LISTTYPE=:LISTTYPE)",
                            "TDataSentakuBox.FormClose");
}

// JYOKENUSE is not consulted, so the conditions apply even when it is 0; whether to filter at all
// is the caller's decision. SEIHINNAME and DATAVER2 take no part either.
bool PassesConditions(const TDataKensakuRec& c, const TDataListRec& e) {
    TDataListFilter f;
    f.DataType = c.DATATYPE;
    f.CodeType = c.CODETYPE;
    f.DataVer = c.DATAVER;
    f.VerMode = c.VerMode;
    f.Tanto = c.TANTO;
    f.DataCode = c.DATACODE;
    f.DataName = c.DATANAME;
    return f.Passes(e);
}

// Maps a list column to a sort kind. The numbers do not run in parallel: column 1 gives 7, column
// 3 gives 2, and columns without a case, such as 0 and 2, fall back to 1.
int SortKindOfColumn(int column) {
    switch (column) {
        case 1:
            return 7;
        case 3:
            return 2;
        case 4:
            return 3;
        case 5:
            return 4;
        case 6:
            return 5;
        case 7:
            return 6;
        default:
            return 1;
    }
}

bool AutoShareData() {
    return DM().SysDef.Reserve2Bit[1];
}

void SetAutoShareData(bool on) {
    DM().SysDef.Reserve2Bit[1] = on;
}

// The comparison is strict: a data set at exactly 12.0.0 needs no update.
bool NeedsDataUpdate(const TDataListRec& e) {
    return VersionKey(e.VER_MAJOR, e.VER_MINOR1, e.VER_MINOR2) < VersionKey(12, 0, 0);
}

// Decides whether a chosen folder can be opened. The checks run from cheap to costly: connection
// mode, empty path, data file, then the information file. rec is filled only once the data file is
// known to be there, so callers must not use it after a refusal made earlier. kFolderNoData is
// returned only with quietMissing; otherwise a missing file is a refusal with a message.
int CheckSelectFolder(TDataInfomation& info, const std::string& folder, int syoriType,
                      TDataInfomationRec& rec, bool quietMissing) {
    const TSystemDef& sd = SystemDef();
    if (sd.ConnectionMode > kConnectionGroupServer) {
        UI().ShowMessage(TMsgKind::Error, TMsgButtons::Yes,
                         "製品タイプ不整合のためデータを起動できませんでした。\r");
        return kFolderRefused;
    }
    if (folder.empty()) {
        // With kSyoriSelectOnly an empty path is refused without a message.
        if (syoriType != kSyoriSelectOnly)
            UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok,
                             "データフォルダパスが不正です。\r処理を中止します。");
        return kFolderRefused;
    }
    // In client/server operation the server answers; what it cannot answer is no proof of absence.
    const TDM::TFileState file = DM().DataFileState(sd.HostName, folder, true);
    if (file == TDM::TFileState::Unknown) return kFolderRefused;
    if (file == TDM::TFileState::Missing) {
        if (quietMissing) return kFolderNoData;
        UI().ShowMessage(TMsgKind::Warning, TMsgButtons::Yes, "このフォルダには財務データがありません。\r");
        return kFolderRefused;
    }
    info.ServerMode = sd.ConnectionMode;
    info.ReadIniFile(sd.HostName, folder, rec);
    if (IsUsableStatus(rec.Status, sd.ConnectionMode)) return kFolderHasData;
    // These two states are refused without a message here; the list message below is for the
    // remaining unusable states, which have an operator to name.
    if (rec.Status == kInfoStatusMissing || rec.Status == kInfoStatusDamaged) return kFolderRefused;
    std::string heading =
        "このデータは" + TDataSentakuListCtl::StatusText(rec.Status) + "のため処理が行えません。";
    if (rec.Status == kInfoStatusInUse)
        heading += "\r前回、異常終了した場合は情報ボタンを押してデータの状態を回復して下さい。";
    UI().ShowListMessage(
        1, "選択データの状態", heading,
        {"【データフォルダ】", "　" + folder, "", "【オペレータ】",
         "　" + std::to_string(GroupOp(rec.OpCode)), "", "【オペレータ名】", "　" + rec.Operator});
    return kFolderRefused;
}

// Turns an entry into an empty slot that keeps its place: the key (REC, ROWNO), the drive kind and
// both paths survive, and every other field returns to its default or is set here.
void ResetToFreeSlot(TDataListRec& e) {
    // Copied out first, because the assignment of a fresh record below wipes them.
    const int rec = e.REC, rowNo = e.ROWNO, net = e.NETDRIVE;
    const std::string pas = e.PASNAME, local = e.LocalPath;
    e = TDataListRec{};
    e.REC = rec;
    e.ROWNO = rowNo;
    e.NETDRIVE = net;
    e.PASNAME = pas;
    e.LocalPath = local;
    e.GROUPID = SystemDef().GroupId;
    e.NENDO = 1;
    if (net == kNetDriveShared) {
        e.ENTTEXT = "空き領域";
        // With 1 the slot counts as taken (IsSharedTaken), so a refresh that resets an entry goes
        // on to carry the empty slot to the shared server's list.
        e.KYOYULOCK = 1;
    }
    e.DispName = e.ENTTEXT;
}

namespace {

// Brings the information file into line with the values read from the database. The first write
// that throws skips the remaining ones, and the refresh carries on.
void WriteInfoSections(TDataInfomation& info, const std::string& folder, const TDataInfomationRec& fromDb) {
    try {
        info.WriteIniValue(folder, "DATASTS", false, std::to_string(fromDb.UpdateLock), "UPDATE_LOCK");
        info.WriteIniValue(folder, "DATASTS", false, std::to_string(fromDb.ReadOnly), "READ_ONLY");
        info.WriteIniFile(folder, "DATAINFO", fromDb);
    } catch (const std::exception&) {
        // The list keeps what the database says even when the information file cannot be written.
    }
}

// Builds the member list of an entry anew from the subfolders of its working folder. Old member
// rows are deleted first and each folder with a data file gets a new row, so members whose folders
// are gone disappear from the list.
void RebuildMembers(TDataSentakuListCtl& ctl, TDataSentakuRec& entry) {
    TDataListRec& p = entry.Rec;
    // One damaged member is enough to keep the whole list, so its mark is not lost by deleting and
    // re-creating the rows.
    for (const auto& m : entry.Childs)
        if (IsMarkedDamaged(m)) return;  // shown red; its members stay as they are
    entry.Childs.clear();
    entry.ChildCnt = 0;
    // Done before the kind is checked, so an entry that is no longer consolidated loses its old
    // member rows too.
    ReportListErrors([&] { return ctl.DeleteDataListChildRecords(p.REC); });
    if (!IsConsolidated(p.GASSAN)) return;
    std::vector<std::string> subs;
    std::error_code ec;
    for (fs::directory_iterator it(p.LocalPath, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) subs.push_back(it->path().filename().string());
    // Directory iteration has no fixed order; sorting keeps the row numbers and display numbers
    // the same from one refresh to the next while the folders stay the same.
    std::sort(subs.begin(), subs.end());
    TDataInfomation& info = ctl.Info();
    for (std::size_t i = 0; i < subs.size(); ++i) {
        const std::string local = dmtext::JoinPath(p.LocalPath, subs[i]);
        if (!IsFile(dmtext::JoinPath(local, TDM::DataDbFileName()))) continue;
        TDataListRec m;
        m.REC = p.REC;
        // The row number counts all subfolders, the number in DispName only the members. If the
        // second of three folders has no data file, the third gets ROWNO 3 but is shown as 02.
        m.ROWNO = static_cast<std::int32_t>(i + 1);
        m.NETDRIVE = p.NETDRIVE;
        m.KYOYULOCK = p.KYOYULOCK;
        m.GASSAN = kGassanMember;
        // For a shared entry PASNAME names the member's folder in the shared area while LocalPath
        // names the working copy; for a local entry both are the same folder.
        m.PASNAME = IsShared(p) ? dmtext::JoinPath(p.PASNAME, subs[i]) : local;
        m.LocalPath = local;
        TDataInfomationRec r;
        if (info.GetDataInfoRecOfFolder(local, r) == kFolderInfoRead) {
            TDataSentakuListCtl::FromFolderInfomation(r, m);
            WriteInfoSections(info, local, r);
        } else {
            // The member's database could not be read, so the information file has to describe it.
            // The member is still listed, but marked damaged.
            TDataInfomationRec fileRec;
            info.ReadIniFile(SystemDef().HostName, local, fileRec);
            TDataSentakuListCtl::FromFolderInfomation(fileRec, m);
            // Without a name in the information file the member borrows the parent's period,
            // types, operator and version, so that its row still has values to show and filter by.
            if (fileRec.DataListName.empty()) {
                m.ENTTEXT = "破損データ";
                m.SHOUGOU = p.SHOUGOU;
                m.NENDO = p.NENDO;
                m.KISHU = p.KISHU;
                m.KIMATU = p.KIMATU;
                m.KIKAN = p.KIKAN;
                m.DATATYPE = p.DATATYPE;
                m.CODETYPE = p.CODETYPE;
                m.TANTOU = p.TANTOU;
                m.VER_MAJOR = p.VER_MAJOR;
                m.VER_MINOR1 = p.VER_MINOR1;
                m.VER_MINOR2 = p.VER_MINOR2;
                m.VER_TEXT = p.VER_TEXT;
            }
            m.DATA_STATUS = kDataStatusDamaged;
        }
        // Set again after FromFolderInfomation has worked on the record, so that the row is stored
        // as a member whatever the folder's information gave.
        m.GASSAN = kGassanMember;
        char num[16];
        std::snprintf(num, sizeof num, "%.2d ", static_cast<int>(entry.Childs.size()) + 1);
        m.DispName = num + m.ENTTEXT;
        ReportListErrors([&] { return ctl.UpdateDataListChildRecord(m); });
        entry.Childs.push_back(m);
    }
    entry.ChildCnt = static_cast<std::int32_t>(entry.Childs.size());
}

}  // namespace

// Brings one entry up to date with its folder. False means the entry was not examined, being
// marked damaged or not a top-level kind; true means the refresh ran, even if nothing changed or a
// write to the list failed and was reported. LocalPath must be set, since the data file is looked
// for there.
bool RefreshSentakuEntry(TDataSentakuListCtl& ctl, TDataSentakuRec& entry) {
    TDataListRec& e = entry.Rec;
    if (IsMarkedDamaged(e)) return false;
    if (!IsTopLevelKind(e.GASSAN)) return false;
    const TSystemDef& sd = SystemDef();
    TDataInfomation& info = ctl.Info();
    const std::string folder = e.LocalPath;
    // Taken before the record is changed: only an entry that still bears a data set's name is
    // reset, so a slot already free is not written again at each refresh.
    const bool named = !IsSharedFreeName(e.ENTTEXT);
    if (!IsLocalConnection(ctl.ConnectionMode)) {
        // The server's rows belong to every user of the server: they change only on the server's own
        // word, never because this client could not see or open a file.
        const TDM::TFileState file = DM().DataFileState(sd.HostName, folder, false);
        if (file == TDM::TFileState::Present) {
            TDataInfomationRec r;
            info.ReadIniFile(sd.HostName, folder, r);
            // The data file is there but its information could not be had, so the entry keeps its
            // present values rather than being overwritten with empty ones.
            if (r.Status == kInfoStatusMissing) return true;
            TDataSentakuListCtl::FromFolderInfomation(r, e);
            ReportListErrors([&] { return ctl.UpdateDataListRecord(e); });
        } else if (file == TDM::TFileState::Missing && named) {
            // Only a definite Missing leads here; an Unknown answer leaves the row untouched.
            ResetToFreeSlot(e);
            entry.Childs.clear();
            entry.ChildCnt = 0;
            ReportListErrors([&] { return ctl.UpdateDataListRecord(e); });
        }
        return true;
    }
    const bool hasData = !folder.empty() && IsFile(dmtext::JoinPath(folder, TDM::DataDbFileName()));
    if (hasData) {
        TDataInfomationRec fileRec;
        info.ReadIniFile(sd.HostName, folder, fileRec);
        TDataInfomationRec dbRec;
        // Cleared before the read, so that a flag found set afterwards comes from this data set
        // and not from one examined earlier.
        SystemDef().DataCorruptFound = false;
        if (info.GetDataInfoRecOfFolder(folder, dbRec) == kFolderInfoRead) {
            WriteInfoSections(info, folder, dbRec);
            // The database's own values, with the states only the information file holds.
            dbRec.Status = fileRec.Status;
            dbRec.OpCode = fileRec.OpCode;
            dbRec.Operator = fileRec.Operator;
            dbRec.ShareStatus = fileRec.ShareStatus;
            dbRec.ShareOpCode = fileRec.ShareOpCode;
            dbRec.ShareOperator = fileRec.ShareOperator;
            TDataSentakuListCtl::FromFolderInfomation(dbRec, e);
            ReportListErrors([&] { return ctl.UpdateDataListRecord(e); });
            // The members are read from the working folder, which stands for the data set only
            // when the entry is local or its shared data has been taken.
            if (e.NETDRIVE == kNetDriveLocal || e.KYOYULOCK == 1) RebuildMembers(ctl, entry);
        } else if (sd.DataCorruptFound) {
            // Set only when the read found corruption. A read that failed for another reason, such
            // as a database in use, leaves the entry as it was. The mark is put on the record in
            // memory and is not written to the list here.
            e.DATA_STATUS = kDataStatusDamaged;
        }
    } else if (IsSharedNotTaken(e)) {
        // A shared data set not taken has no working copy yet: nothing here says it is gone.
        return true;
    } else {
        // The folder has no data file, so an information file left in it would describe data that
        // no longer exists. Shared entries keep theirs.
        if (!IsShared(e) && !folder.empty()) {
            std::error_code ec;
            fs::remove(DataInfoFilePath(folder), ec);
        }
        if (named) {
            ResetToFreeSlot(e);
            entry.Childs.clear();
            entry.ChildCnt = 0;
            ReportListErrors([&] { return ctl.UpdateDataListRecord(e); });
        }
    }
    // Tested after the steps above, so it sees the refreshed record, including a shared slot that
    // ResetToFreeSlot has just set to KYOYULOCK 1.
    if (IsSharedTaken(e) && !e.PASNAME.empty()) {
        // The shared server list follows on a best-effort basis: the refresh itself has succeeded.
        const std::string drive = TDataSentakuListCtl::DriveOf(e.PASNAME);
        // Turns an exception into false, so an unreachable server neither stops the refresh nor
        // changes its result.
        auto quietly = [](const std::function<bool()>& step) {
            try {
                return step();
            } catch (const std::exception&) {
                // Best effort, see above.
                return false;
            }
        };
        // The name keys in the shared folder are written only after the server's list has accepted
        // the entry.
        if (quietly([&] { return ctl.UpdateServerDataListRecord(e, drive); }))
            WriteListNameKeys(info, e.PASNAME, e);
        // Each member is wrapped on its own, so one failed update does not keep the following
        // members from being written.
        for (const auto& m : entry.Childs)
            quietly([&] { return ctl.UpdateServerDataListChildRecord(m, drive); });
    }
    return true;
}
