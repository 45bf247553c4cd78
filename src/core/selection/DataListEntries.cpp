// The data list control's single entries: reading one entry or its members, inserting, updating and
// deleting them in the data list and the server lists, slot numbers, and the relation between a
// registered folder and the local working folder of a shared data set.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/AppInfo.h"
#include "app/SystemDef.h"
#include "db/DM.h"
#include "db/DataInfomation.h"
#include "db/DbError.h"
#include "db/OwnedTransaction.h"
#include "db/fb/FbError.h"
#include "db/fb/FbSqlText.h"
#include "db/fb/FbStatement.h"
#include "platform/Folders.h"
#include "platform/Platform.h"
#include "selection/DataListCtl.h"

namespace fs = std::filesystem;

namespace {

// REC, and ROWNO for members, are put in front by each query, because the top-level lists hold no
// ROWNO of their own. ReadRow fetches all of these by name, as it does those of kSelectColumns.
const char* const kEntryColumns =
    "ENTTEXT,SHOUGOU,PASNAME,NETDRIVE,DATATYPE,CODETYPE,NENDO,KISHU,KIMATU,DATALOCK,KYOYULOCK,TANTOU,"
    "VER_MAJOR,VER_MINOR1,VER_MINOR2,VER_TEXT,UPDATE_LOCK,GASSAN,DATACODE,DATA_STATUS,YOBI1,YOBI2,YOBI3";

// Every column a write sets, in the order of the statements below.
const char* const kWriteColumns[] = {"ENTTEXT",   "SHOUGOU",     "PASNAME",   "NETDRIVE",   "DATATYPE",
                                     "CODETYPE",  "NENDO",       "KISHU",     "KIMATU",     "DATALOCK",
                                     "KYOYULOCK", "TANTOU",      "VER_MAJOR", "VER_MINOR1", "VER_MINOR2",
                                     "VER_TEXT",  "UPDATE_LOCK", "GASSAN",    "DATACODE",   "DATA_STATUS",
                                     "YOBI1",     "YOBI2",       "YOBI3"};

// Gives "ENTTEXT=:ENTTEXT,SHOUGOU=:SHOUGOU,..." for an UPDATE. Each parameter carries its column's
// name, which is how WriteColumns finds it. The two flags must come from ReadVersionFlags, or the
// statement would name a column the database does not have.
std::string SetList(bool cloud, bool readOnly) {
    std::string s;
    for (const char* c : kWriteColumns) {
        if (!s.empty()) s += ",";
        s += std::string(c) + "=:" + c;
    }
    if (cloud) s += ",CLOUD=:CLOUD";
    if (readOnly) s += ",READ_ONLY=:READ_ONLY";
    return s;
}

// An INSERT calls this twice with the same flags, once for the names and once with params true for
// ":ENTTEXT,:SHOUGOU,...". Both walk the same array, so names and values cannot fall out of step.
std::string ColumnList(bool cloud, bool readOnly, bool params) {
    std::string s;
    for (const char* c : kWriteColumns) {
        if (!s.empty()) s += ",";
        s += params ? std::string(":") + c : std::string(c);
    }
    if (cloud) s += params ? ",:CLOUD" : ",CLOUD";
    if (readOnly) s += params ? ",:READ_ONLY" : ",READ_ONLY";
    return s;
}

// The relative form of a folder below the system folder ("0005", "0005/0001"), empty otherwise.
std::vector<std::string> WorkingParts(const std::string& folder) {
    const std::string sys = ExcludeTrailingSeparator(SystemDef().SysDir);
    const std::string f = ExcludeTrailingSeparator(folder);
    // The folder must be longer than the system folder plus a separator. This rules out the system
    // folder itself and keeps the index read below within the text.
    if (sys.empty() || f.size() <= sys.size() + 1) return {};
    if (dmtext::Upper(f.substr(0, sys.size())) != dmtext::Upper(sys)) return {};
    // The prefix has to end at a folder boundary: with the system folder "/data/sys",
    // "/data/sys2/0005" is no working folder although its text begins alike.
    const char sep = f[sys.size()];
    if (sep != '/' && sep != '\\') return {};
    std::vector<std::string> parts;
    std::string part;
    // Both separators split on either platform, so "0005/0001" and "0005\0001" give the same two
    // parts. The last piece is added after the loop, which means parts[0] exists for the check
    // that follows.
    for (char c : f.substr(sys.size() + 1)) {
        if (c == '/' || c == '\\') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    // A slot folder and at most one member folder are accepted. Because the slot is exactly four
    // digits, callers can pass it to std::stoi without an exception; the largest value is 9999.
    if (parts.size() > 2 || parts[0].size() != 4 ||
        !std::all_of(parts[0].begin(), parts[0].end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    return parts;
}

// Looks for both separators, since a PASNAME read straight from a row may use either one. Without
// a separator the whole text is the name.
std::string LastName(const std::string& folder) {
    const std::string f = ExcludeTrailingSeparator(folder);
    const std::size_t cut = f.find_last_of("/\\");
    return cut == std::string::npos ? f : f.substr(cut + 1);
}

// One change of the list in the data module's transaction (its own when none is running): committed when
// the body returns; rolled back and raised with the operation's source and message when the engine
// refuses it.
template <class Body>
bool Change(const char* context, const char* message, Body&& body) {
    TFbTransaction& tx = DM().IBTransactionDEF();
    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    try {
        // The bodies keep their statements in local variables, so these are gone before the
        // commit.
        body(tx);
        own.Commit();
        // True means that the engine accepted the statements, not that a row was touched: an
        // UPDATE or DELETE that matches nothing answers true as well.
        return true;
    } catch (const EFbError& e) {
        own.EndAfterFailure();
        throw EDataListDbError(e, context, message);
    }
}

}  // namespace

bool ReportListErrors(const std::function<bool()>& op) {
    try {
        // Only EDataListDbError is turned into a report and false. A plain EFbError, or the
        // EDataListError of a refusal, passes on to the caller.
        return op();
    } catch (const EDataListDbError& e) {
        ReportDbError(e, e.Source(), e.Message(), true);
        return false;
    }
}

// ServerExecute writes the same three names into its SQL conditions; a new free-slot name has to
// be added in both places, or the two would sort an entry differently.
bool IsSharedFreeName(const std::string& name) {
    return name.empty() || name == "空き領域" || name == "新しい領域";
}

// Constructor and destructor are defined here because info_ is a unique_ptr to a type the header
// only declares, and destroying it needs the full type.
TDataSentakuListCtl::TDataSentakuListCtl() = default;
TDataSentakuListCtl::~TDataSentakuListCtl() = default;

TDataInfomation& TDataSentakuListCtl::Info() {
    // Created at first use and kept for the life of the control. ServerMode is set again on each
    // call because ConnectionMode is a public field that may have changed; a reference kept from
    // an earlier call would still hold the old mode.
    if (!info_) info_ = std::make_unique<TDataInfomation>();
    info_->ServerMode = ConnectionMode;
    return *info_;
}

// Operations that build a column list call this first, so they work even when no list has been
// read yet. Execute makes the same comparison itself, so a changed version limit must be entered
// in both. Version 11.0.1 turns on CLOUD alone, 12.0.0 both.
void TDataSentakuListCtl::ReadVersionFlags() {
    const TSysShared& sh = DM().Shared;
    const std::uint32_t sysVer = VersionKey(sh.SysVerMajor, sh.SysVerMinor1, sh.SysVerMinor2);
    hasCloud_ = sysVer >= VersionKey(11, 0, 1);
    hasReadOnly_ = sysVer >= VersionKey(12, 0, 0);
}

// The text starts with AND, so it can only follow a WHERE that already has a condition. A
// statement using it must also go through BindPlace for the value.
std::string TDataSentakuListCtl::PlaceCondition() const {
    return TableName() == "DATALIST_EX" ? " AND (DATAPLACEREC=:DATAPLACEREC)" : "";
}

// Fills the place and the group only where the statement names them, so one call suits the member
// and server tables too, which have no place. The group is the current operator's, not the entry's
// GROUPID field.
void TDataSentakuListCtl::BindPlace(TFbStatement& st) const {
    if (st.HasParam("DATAPLACEREC")) st.SetInt("DATAPLACEREC", DataPlace);
    if (st.HasParam("GROUPID")) st.SetInt("GROUPID", SystemDef().GroupId);
}

// Binds one value for each name in kWriteColumns; a column added there needs a line here, and the
// other way round. The keys REC and ROWNO are left to the caller.
void TDataSentakuListCtl::WriteColumns(TFbStatement& st, const TDataListRec& e) const {
    st.SetString("ENTTEXT", dmtext::CutBytes(e.ENTTEXT, 20));
    st.SetString("SHOUGOU", dmtext::CutBytes(e.SHOUGOU, 20));
    // Unlike the names, the folder is not shortened: a cut path would point to another folder.
    st.SetString("PASNAME", e.PASNAME);
    st.SetInt("NETDRIVE", e.NETDRIVE);
    st.SetInt("DATATYPE", e.DATATYPE);
    st.SetInt("CODETYPE", e.CODETYPE);
    st.SetInt("NENDO", e.NENDO);
    st.SetDate("KISHU", e.KISHU);
    st.SetDate("KIMATU", e.KIMATU);
    st.SetInt("DATALOCK", e.DATALOCK);
    st.SetInt("KYOYULOCK", e.KYOYULOCK);
    st.SetInt("TANTOU", e.TANTOU);
    st.SetInt("VER_MAJOR", e.VER_MAJOR);
    st.SetInt("VER_MINOR1", e.VER_MINOR1);
    st.SetInt("VER_MINOR2", e.VER_MINOR2);
    st.SetString("VER_TEXT", dmtext::CutBytes(e.VER_TEXT, 20));
    st.SetInt("UPDATE_LOCK", e.UPDATE_LOCK);
    st.SetInt("GASSAN", e.GASSAN);
    // The limit counts bytes: a code of 12 bytes loses its last two, and a shorter or empty one
    // passes unchanged, since a start of 0 is valid for an empty string.
    st.SetString("DATACODE", e.DATACODE.substr(0, 10));
    st.SetInt("DATA_STATUS", e.DATA_STATUS);
    st.SetString("YOBI1", e.YOBI1.substr(0, 10));
    st.SetString("YOBI2", e.YOBI2.substr(0, 10));
    st.SetString("YOBI3", e.YOBI3.substr(0, 10));
    // These two are in the statement only if its column list was built with the matching flag.
    if (st.HasParam("CLOUD")) st.SetInt("CLOUD", e.CLOUD);
    if (st.HasParam("READ_ONLY")) st.SetInt("READ_ONLY", e.READ_ONLY);
}

// Runs a query that should find one entry and takes the first row. The entry is overwritten only
// when a row was found, so after a miss the caller still has what it passed in. Engine errors go
// up to the caller, which holds the transaction.
bool TDataSentakuListCtl::ReadOne(const std::string& sql, TDataListRec& entry, bool member, int rec,
                                  int rowNo, const std::string& pasName) {
    TFbStatement st(DM().IBTransactionDEF(), sql);
    BindPlace(st);
    // The queries differ in their keys, so only the parameters present in the text are bound;
    // callers pass 0 or an empty text for the rest.
    if (st.HasParam("REC")) st.SetInt("REC", rec);
    if (st.HasParam("ROWNO")) st.SetInt("ROWNO", rowNo);
    if (st.HasParam("PASNAME")) st.SetString("PASNAME", pasName);
    st.Execute();
    if (!st.Fetch()) return false;
    entry = ReadRow(st, member);
    return true;
}

bool TDataSentakuListCtl::GetDataListRecord(int mode, TDataListRec& entry) {
    if (Disabled) return false;
    ReadVersionFlags();
    const std::string table = TableName();
    const std::string cols = std::string(kEntryColumns) + (hasCloud_ ? ",CLOUD" : ",0 AS CLOUD") +
                             (hasReadOnly_ ? ",READ_ONLY" : ",0 AS READ_ONLY");
    TOwnedTransaction own(DM().IBTransactionDEF(), TTxOnFailure::Rollback);
    try {
        bool found = false;
        if (mode == 0) {
            // The entry's own mark picks the table, so a member must arrive with its GASSAN as
            // well as REC and ROWNO. The numbers are passed by value, before ReadOne overwrites
            // the entry.
            if (IsMember(entry))
                found = ReadOne(
                    "SELECT REC,ROWNO," + cols +
                        " FROM CHILD_DATALIST WHERE (REC=:REC) AND (ROWNO=:ROWNO) AND (GROUPID=:GROUPID)",
                    entry, true, entry.REC, entry.ROWNO, {});
            else
                found = ReadOne("SELECT REC,0 AS ROWNO," + cols + " FROM " + table +
                                    " WHERE (REC=:REC) AND (GROUPID=:GROUPID)" + PlaceCondition(),
                                entry, false, entry.REC, 0, {});
        } else {
            // The working folder takes precedence over PASNAME when the entry has both.
            std::string folder =
                ExcludeTrailingSeparator(entry.LocalPath.empty() ? entry.PASNAME : entry.LocalPath);
            TDataListRec resolved;
            // The list stores registered folders, so a working folder is translated first: "0005"
            // below SysDir becomes the PASNAME of slot 5. A folder that names no slot, or a slot
            // without a row, is searched for as given.
            if (GetLocalPathToData(folder, resolved)) folder = resolved.PASNAME;
            // The value is handed over in capitals, as in the other searches that use
            // UpperBytesEqual, so that letter case does not decide whether a folder is found.
            const std::string upper = dmtext::Upper(folder);
            found = ReadOne("SELECT REC,0 AS ROWNO," + cols + " FROM " + table +
                                " WHERE (GROUPID=:GROUPID) AND " +
                                fbsql::UpperBytesEqual("PASNAME", "PASNAME") + PlaceCondition(),
                            entry, false, 0, 0, upper);
            // A member's folder is registered among the members only.
            if (!found)
                found = ReadOne("SELECT REC,ROWNO," + cols +
                                    " FROM CHILD_DATALIST WHERE (GROUPID=:GROUPID) AND " +
                                    fbsql::UpperBytesEqual("PASNAME", "PASNAME"),
                                entry, true, 0, 0, upper);
        }
        own.Commit();
        return found;
    } catch (const EFbError& e) {
        own.EndAfterFailure();
        throw EDataListDbError(e, "TDataSentakuListCtl.GetDataListRecord",
                               "データリストの取得に失敗しました。");
    }
}

bool TDataSentakuListCtl::GetDataListChildRecord(TDataSentakuRec& parent) {
    // Cleared before the first return, so no path leaves members of an earlier reading behind.
    parent.Childs.clear();
    parent.ChildCnt = 0;
    if (Disabled || !IsLocalConnection(ConnectionMode)) return false;
    // An entry of a kind without members is a success with an empty list, whereas server operation
    // and a disabled control answer false.
    if (!IsConsolidated(parent.Rec.GASSAN)) return true;
    ReadVersionFlags();
    const std::string cols = std::string(kEntryColumns) + (hasCloud_ ? ",CLOUD" : ",0 AS CLOUD") +
                             (hasReadOnly_ ? ",READ_ONLY" : ",0 AS READ_ONLY");
    TOwnedTransaction own(DM().IBTransactionDEF(), TTxOnFailure::Rollback);
    try {
        {
            TFbStatement st(DM().IBTransactionDEF(), "SELECT REC,ROWNO," + cols +
                                                         " FROM CHILD_DATALIST WHERE (REC=:REC) AND "
                                                         "(GROUPID=:GROUPID) ORDER BY PASNAME");
            BindPlace(st);
            st.SetInt("REC", parent.Rec.REC);
            st.Execute();
            // The folder order is the one Execute uses within a slot, so a member gets the same
            // number from both: the first "01 ", the second "02 ".
            while (st.Fetch()) {
                TDataListRec m = ReadRow(st, true);
                char num[16];
                std::snprintf(num, sizeof num, "%.2d ", static_cast<int>(parent.Childs.size()) + 1);
                m.DispName = num + m.ENTTEXT;
                parent.Childs.push_back(std::move(m));
            }
        }
        // Set only after every row was read; if the engine fails midway, ChildCnt stays 0.
        parent.ChildCnt = static_cast<std::int32_t>(parent.Childs.size());
        own.Commit();
        return true;
    } catch (const EFbError& e) {
        own.EndAfterFailure();
        throw EDataListDbError(e, "TDataSentakuListCtl.GetDataListChildRecord",
                               "(子)データリストの取得に失敗しました。");
    }
}

// Adds a row under the number the entry carries; the number must be chosen beforehand, for example
// with GetDataFolderName(1). The group written is the current operator's.
bool TDataSentakuListCtl::InsertDataListRecord(const TDataListRec& entry) {
    if (Disabled) return false;
    ReadVersionFlags();
    const bool ex = TableName() == "DATALIST_EX";
    return Change("TDataSentakuListCtl.InsertDataListRecord", "データリストの追加に失敗しました。",
                  [&](TFbTransaction& tx) {
                      // With a data place the text begins "INSERT INTO DATALIST_EX
                      // (DATAPLACEREC,REC,GROUPID,ENTTEXT,..." and the values follow in the same
                      // order; otherwise DATAPLACEREC is left out of both lists.
                      TFbStatement st(tx, "INSERT INTO " + TableName() + " (" + (ex ? "DATAPLACEREC," : "") +
                                              "REC,GROUPID," + ColumnList(hasCloud_, hasReadOnly_, false) +
                                              ") VALUES (" + (ex ? ":DATAPLACEREC," : "") + ":REC,:GROUPID," +
                                              ColumnList(hasCloud_, hasReadOnly_, true) + ")");
                      BindPlace(st);
                      st.SetInt("REC", entry.REC);
                      WriteColumns(st, entry);
                      st.Execute();
                  });
}

bool TDataSentakuListCtl::UpdateDataListRecord(const TDataListRec& entry) {
    if (Disabled) return false;
    // Members live in their own table and are written by number and row there, so they must not
    // reach the statement below.
    if (IsMember(entry)) return UpdateDataListChildRecord(entry);
    ReadVersionFlags();
    // The row and the removal of its members are one change: if the second statement fails, the
    // first is rolled back with it.
    return Change("TDataSentakuListCtl.UpdateDataListRecord", "データリストの更新に失敗しました。",
                  [&](TFbTransaction& tx) {
                      {
                          TFbStatement st(tx, "UPDATE " + TableName() + " SET " +
                                                  SetList(hasCloud_, hasReadOnly_) + " WHERE (REC=:REC)" +
                                                  PlaceCondition());
                          BindPlace(st);
                          st.SetInt("REC", entry.REC);
                          WriteColumns(st, entry);
                          st.Execute();
                      }
                      // A slot that became free keeps no members.
                      if (entry.SHOUGOU.empty() && entry.KISHU.IsZero() && entry.KIMATU.IsZero())
                          DeleteMembers(tx, entry.REC);
                  });
}

bool TDataSentakuListCtl::DeleteDataListRecord(const TDataListRec& entry) {
    if (Disabled) return false;
    // In server operation a member mark does not divert the call, and the entry is handled as a
    // row of the main list.
    if (IsLocalConnection(ConnectionMode) && IsMember(entry)) return DeleteDataListChildRecord(entry);
    return Change("TDataSentakuListCtl.DeleteDataListRecord", "データリストの削除に失敗しました。",
                  [&](TFbTransaction& tx) {
                      {
                          // The fixed slots stay; only the ones added beyond them go.
                          TFbStatement st(tx, "DELETE FROM " + TableName() +
                                                  " WHERE (PASNAME=:PASNAME) AND (REC>:REC)" +
                                                  PlaceCondition());
                          BindPlace(st);
                          st.SetString("PASNAME", entry.PASNAME);
                          // The parameter REC is the number of fixed slots here, not the entry's
                          // own number; PASNAME picks the row. With 100 fixed slots, row 100 stays
                          // and row 101 can go.
                          st.SetInt("REC", AppInfo().ZaimuDataListCnt);
                          st.Execute();
                      }
                      // The members go by the entry's own number, also when it is a fixed slot
                      // whose row stays in the list.
                      DeleteMembers(tx, entry.REC);
                  });
}

bool TDataSentakuListCtl::UpdateDataListChildRecord(const TDataListRec& member) {
    if (Disabled) return false;
    ReadVersionFlags();
    return Change("TDataSentakuListCtl.UpdateDataListChildRecord", "(子)データリストの更新に失敗しました。",
                  [&](TFbTransaction& tx) {
                      // A row with the same REC and ROWNO is overwritten, otherwise a new one is
                      // added, so callers need not know whether the member is already registered.
                      TFbStatement st(tx, "UPDATE OR INSERT INTO CHILD_DATALIST (REC,ROWNO,GROUPID," +
                                              ColumnList(hasCloud_, hasReadOnly_, false) +
                                              ") VALUES (:REC,:ROWNO,:GROUPID," +
                                              ColumnList(hasCloud_, hasReadOnly_, true) +
                                              ") MATCHING (REC,ROWNO)");
                      BindPlace(st);
                      st.SetInt("REC", member.REC);
                      st.SetInt("ROWNO", member.ROWNO);
                      WriteColumns(st, member);
                      st.Execute();
                  });
}

// Removes one member and leaves the ROWNO of the others alone, so gaps can remain. A member that
// is not in the table is no error.
bool TDataSentakuListCtl::DeleteDataListChildRecord(const TDataListRec& member) {
    if (Disabled) return false;
    return Change("TDataSentakuListCtl.DeleteDataListChildRecord", "(子)データリストの削除に失敗しました。",
                  [&](TFbTransaction& tx) {
                      TFbStatement st(tx,
                                      "DELETE FROM CHILD_DATALIST WHERE (REC=:REC) AND (ROWNO=:ROWNO) AND "
                                      "(GROUPID=:GROUPID)");
                      BindPlace(st);
                      st.SetInt("REC", member.REC);
                      st.SetInt("ROWNO", member.ROWNO);
                      st.Execute();
                  });
}

// Gives DeleteMembers a change of its own, for callers that are not already inside one.
bool TDataSentakuListCtl::DeleteDataListChildRecords(int rec) {
    if (Disabled) return false;
    return Change("TDataSentakuListCtl.DeleteDataListChildRecord", "(子)データリストの削除に失敗しました。",
                  [&](TFbTransaction& tx) { DeleteMembers(tx, rec); });
}

// Has no commit or error handling of its own and must run inside a Change body. An engine error
// here then undoes the whole change, such as the slot update before it.
void TDataSentakuListCtl::DeleteMembers(TFbTransaction& tx, int rec) const {
    TFbStatement st(tx, "DELETE FROM CHILD_DATALIST WHERE REC=:REC AND GROUPID=:GROUPID");
    BindPlace(st);
    st.SetInt("REC", rec);
    st.Execute();
}

// With 120 as the highest number, an increment of 1 answers 121 and 0 answers 120. Nothing is
// reserved: until a row is inserted, the next call gives the same number. A disabled control
// answers -1 just as an error does.
int TDataSentakuListCtl::GetDataFolderName(int increment) {
    if (Disabled) return -1;
    TOwnedTransaction own(DM().IBTransactionDEF(), TTxOnFailure::Rollback);
    try {
        int maxRec = 0;
        {
            TFbStatement st(DM().IBTransactionDEF(), "SELECT MAX(REC) AS RECMAX FROM " + TableName() +
                                                         " WHERE (GROUPID=:GROUPID)" + PlaceCondition());
            BindPlace(st);
            st.Execute();
            if (st.Fetch()) maxRec = st.AsInt("RECMAX");
        }
        own.Commit();
        return maxRec + increment;
    } catch (const EFbError& e) {
        own.EndAfterFailure();
        ReportDbError(e, "TDataSentakuListCtl.GetDataFolderName", "最大のレコー番号の取得に失敗しました。",
                      true);
        return -1;
    }
}

// Looks only in the main list, so the folder of a member does not count as registered. False also
// comes back after an engine error or when disabled, so it does not prove that the folder is free.
bool TDataSentakuListCtl::IsDataPathToroku(const std::string& folder) {
    if (Disabled) return false;
    TOwnedTransaction own(DM().IBTransactionDEF(), TTxOnFailure::Rollback);
    try {
        int n = 0;
        {
            TFbStatement st(DM().IBTransactionDEF(), "SELECT COUNT(REC) AS RECCNT FROM " + TableName() +
                                                         " WHERE (GROUPID=:GROUPID) AND " +
                                                         fbsql::UpperBytesEqual("PASNAME", "PASNAME") +
                                                         PlaceCondition());
            BindPlace(st);
            // The trailing separator goes first, so "/data/a/" and "/data/a" are the same folder
            // to the search.
            st.SetString("PASNAME", dmtext::Upper(ExcludeTrailingSeparator(folder)));
            st.Execute();
            if (st.Fetch()) n = st.AsInt("RECCNT");
        }
        own.Commit();
        return n > 0;
    } catch (const EFbError& e) {
        own.EndAfterFailure();
        ReportDbError(e, "TDataSentakuListCtl.IsDataPathToroku", "データリストの登録チェックに失敗しました。",
                      true);
        return false;
    }
}

bool TDataSentakuListCtl::RenumberDataList() {
    if (Disabled || IsLocalConnection(ConnectionMode)) return false;
    // The exception from Change ends here as a report and false, so callers need no handler for
    // it.
    return ReportListErrors([&] {
        return Change("TDataSentakuListCtl.RenumberDataList", "データリストの更新に失敗しました。",
                      [&](TFbTransaction& tx) {
                          const int fixed = AppInfo().ZaimuDataListCnt;
                          std::vector<int> recs;
                          {
                              // All numbers are collected and the statement closed before the
                              // first update, so the renumbering cannot disturb the rows still
                              // being read.
                              TFbStatement st(tx, "SELECT REC FROM " + TableName() + " WHERE (REC>:REC)" +
                                                      PlaceCondition() + " ORDER BY REC");
                              BindPlace(st);
                              st.SetInt("REC", fixed);
                              st.Execute();
                              while (st.Fetch()) recs.push_back(st.AsInt("REC"));
                          }
                          // Numbering starts right behind the fixed slots. With 100 of them and
                          // rows 101, 103 and 106, row 101 stays, 103 becomes 102 and 106 becomes
                          // 103.
                          int next = fixed + 1;
                          // The ascending order matters: each row moves down into a gap or into a
                          // number the row before it has just left, so it does not meet a row that
                          // is still waiting.
                          for (int rec : recs) {
                              if (rec != next) {
                                  TFbStatement st(tx, "UPDATE " + TableName() +
                                                          " SET REC=:NEWREC WHERE (REC=:OLDREC)" +
                                                          PlaceCondition());
                                  BindPlace(st);
                                  st.SetInt("NEWREC", next);
                                  st.SetInt("OLDREC", rec);
                                  st.Execute();
                              }
                              ++next;
                          }
                      });
    });
}

bool TDataSentakuListCtl::ConvLocalPathToSharePath(const std::string& localFolder, std::string& sharedFolder,
                                                   int& netDrive, int& kyoyuLock) {
    // The results are reset before any return, so a refused call leaves no values from an earlier
    // one.
    sharedFolder.clear();
    netDrive = kyoyuLock = 0;
    const std::string folder = ExcludeTrailingSeparator(dmtext::TrimSpaces(localFolder));
    if (folder.empty() || Disabled) return false;
    TFbTransaction& tx = DM().IBTransactionDEF();
    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    try {
        int count = 0;
        {
            // Gives one count for the main list and one for the members. UNION ALL keeps them as
            // two rows even when they are equal, and the loop below adds them up.
            TFbStatement st(tx, "SELECT COUNT(REC) AS RECCNT FROM DATALIST WHERE (GROUPID=:GROUPID) AND " +
                                    fbsql::UpperBytesEqual("PASNAME", "PASNAME") +
                                    " UNION ALL SELECT COUNT(REC) AS RECCNT FROM CHILD_DATALIST WHERE "
                                    "(GROUPID=:GROUPID) AND " +
                                    fbsql::UpperBytesEqual("PASNAME", "PASNAME"));
            BindPlace(st);
            st.SetString("PASNAME", dmtext::Upper(folder));
            st.Execute();
            while (st.Fetch()) count += st.AsInt("RECCNT");
        }
        // A folder that is itself registered is never taken for a working folder, even if it lies
        // below the system folder; parts then stays empty and the folder is answered unchanged.
        const std::vector<std::string> parts = count == 0 ? WorkingParts(folder) : std::vector<std::string>{};
        if (!parts.empty()) {
            TFbStatement st(tx, "SELECT REC,PASNAME,NETDRIVE,KYOYULOCK FROM DATALIST WHERE REC=:REC");
            st.SetInt("REC", std::stoi(parts[0]));
            st.Execute();
            if (st.Fetch()) {
                sharedFolder = ExcludeTrailingSeparator(st.AsString("PASNAME"));
                for (char& c : sharedFolder)
                    if (c == '\\' || c == '/') c = platform::kSeparator;
                // The second part is placed below the slot's registered folder: "0005/0001" with
                // slot 5 at "/share/abc" gives "/share/abc/0001". GetLocalPathToData instead looks
                // the member's folder up in its own row.
                if (parts.size() > 1) sharedFolder = dmtext::JoinPath(sharedFolder, parts[1]);
                netDrive = st.AsInt("NETDRIVE");
                kyoyuLock = st.AsInt("KYOYULOCK");
            }
        }
        own.Commit();
        // Reached for a registered folder, one outside the system folder, and a slot without a row
        // or a folder. All answer the given folder with both numbers 0, and that counts as
        // success.
        if (sharedFolder.empty()) {
            sharedFolder = folder;
            netDrive = kyoyuLock = 0;
        }
        return true;
    } catch (const EFbError& e) {
        own.EndAfterFailure();
        ReportDbError(e, "TDataSentakuListCtl.ConvLocalPathToSharePath", "データリストの取得に失敗しました。",
                      true);
        return false;
    }
}

bool TDataSentakuListCtl::GetLocalPathToData(const std::string& localFolder, TDataListRec& entry) {
    // A folder that is not a working folder is turned away before any query, so callers can try
    // each folder here first.
    const std::vector<std::string> parts = WorkingParts(localFolder);
    if (parts.empty() || Disabled) return false;
    TFbTransaction& tx = DM().IBTransactionDEF();
    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    try {
        std::string pas;
        const int rec = std::stoi(parts[0]);
        // One part is the slot itself, whose folder stands in the main list; two parts mean a
        // member, looked for among the slot's members.
        if (parts.size() == 1) {
            TFbStatement st(tx, "SELECT PASNAME FROM DATALIST WHERE (REC=:REC) AND (GROUPID=:GROUPID)");
            BindPlace(st);
            st.SetInt("REC", rec);
            st.Execute();
            if (st.Fetch()) pas = st.AsString("PASNAME");
        } else {
            TFbStatement st(tx, "SELECT PASNAME FROM CHILD_DATALIST WHERE (REC=:REC) AND (GROUPID=:GROUPID)");
            BindPlace(st);
            st.SetInt("REC", rec);
            st.Execute();
            while (st.Fetch()) {
                const std::string p = st.AsString("PASNAME");
                // LocalFolder names a member's working folder after the last part of its
                // registered folder, so that part is compared, without regard to case. The rows
                // are read to the end; if two share the name, the last one counts.
                if (dmtext::Upper(LastName(p)) == dmtext::Upper(parts[1])) pas = p;
            }
        }
        own.Commit();
        // No row and a row with an empty folder are treated alike.
        if (pas.empty()) return false;
        for (char& c : pas)
            if (c == '\\' || c == '/') c = platform::kSeparator;
        // Only these two fields are changed; a caller that needs the rest must read the entry
        // afterwards, as GetDataListRecord does.
        entry.PASNAME = ExcludeTrailingSeparator(pas);
        entry.LocalPath = ExcludeTrailingSeparator(localFolder);
        return true;
    } catch (const EFbError& e) {
        own.EndAfterFailure();
        ReportDbError(e, "TDataSentakuListCtl.GetLocalPathToData", "データリストの取得に失敗しました。",
                      true);
        return false;
    }
}

// "c:\data" gives "C", while "/srv/data" or a network path gives an empty text. The casts are
// needed because isalpha and toupper are undefined for negative char values.
std::string TDataSentakuListCtl::DriveOf(const std::string& folder) {
    if (folder.size() >= 2 && folder[1] == ':' && std::isalpha(static_cast<unsigned char>(folder[0])))
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(folder[0]))));
    return {};
}

bool TDataSentakuListCtl::UpdateServerDataListRecord(const TDataListRec& entry, const std::string& drive) {
    if (Disabled) return false;
    ReadVersionFlags();
    return Change("TDataSentakuListCtl.UpdateServerDataListRecord", "共有データリストの更新に失敗しました。",
                  [&](TFbTransaction& tx) {
                      TFbStatement st(tx, "UPDATE OR INSERT INTO SERVERDATALIST (DRIVELETTER,REC,GROUPID," +
                                              ColumnList(hasCloud_, hasReadOnly_, false) +
                                              ") VALUES (:DRIVELETTER,:REC,:GROUPID," +
                                              ColumnList(hasCloud_, hasReadOnly_, true) +
                                              ") MATCHING (GROUPID,DRIVELETTER,REC)");
                      // The row number -1 tells BindServerRow that this statement has no ROWNO.
                      // Drive, group and slot together identify the row that is overwritten or
                      // added.
                      BindServerRow(st, drive, entry.REC, -1);
                      WriteColumns(st, entry);
                      st.Execute();
                  });
}

bool TDataSentakuListCtl::UpdateServerDataListChildRecord(const TDataListRec& member,
                                                          const std::string& drive) {
    if (Disabled) return false;
    ReadVersionFlags();
    return Change("TDataSentakuListCtl.UpdateServerDataListChildRecord",
                  "共有(子)データリストの更新に失敗しました。", [&](TFbTransaction& tx) {
                      TFbStatement st(
                          tx, "UPDATE OR INSERT INTO CHILD_SERVERDATALIST (DRIVELETTER,REC,ROWNO,GROUPID," +
                                  ColumnList(hasCloud_, hasReadOnly_, false) +
                                  ") VALUES (:DRIVELETTER,:REC,:ROWNO,:GROUPID," +
                                  ColumnList(hasCloud_, hasReadOnly_, true) +
                                  ") MATCHING (GROUPID,DRIVELETTER,REC,ROWNO)");
                      // Here the row number belongs to the key: members of the same slot and drive
                      // differ only by it.
                      BindServerRow(st, drive, member.REC, member.ROWNO);
                      WriteColumns(st, member);
                      st.Execute();
                  });
}

bool TDataSentakuListCtl::DeleteServerDataListChildRecord(const TDataListRec& member,
                                                          const std::string& drive) {
    if (Disabled) return false;
    // Unlike the two server updates above, an engine error does not leave as an exception; it is
    // reported and the answer is false.
    return ReportListErrors([&] {
        return Change("TDataSentakuListCtl.DeleteServerDataListChildRecord",
                      "共有(子)データリストの削除に失敗しました。", [&](TFbTransaction& tx) {
                          TFbStatement st(tx,
                                          "DELETE FROM CHILD_SERVERDATALIST WHERE (GROUPID=:GROUPID) AND "
                                          "(DRIVELETTER=:DRIVELETTER) AND (REC=:REC) AND (ROWNO=:ROWNO)");
                          BindServerRow(st, drive, member.REC, member.ROWNO);
                          st.Execute();
                      });
    });
}

void TDataSentakuListCtl::BindServerRow(TFbStatement& st, const std::string& drive, int rec,
                                        int rowNo) const {
    BindPlace(st);
    // Only the first character is stored, so "C" and "C:" mean the same drive; an empty text stays
    // empty.
    st.SetString("DRIVELETTER", drive.substr(0, 1));
    st.SetInt("REC", rec);
    // Row number 0 is still bound; only a negative one means that the statement has no such
    // parameter.
    if (rowNo >= 0) st.SetInt("ROWNO", rowNo);
}

void TDataSentakuListCtl::ServerExecute(const std::string& drive, int sortKind,
                                        const std::string& customOrder, bool descending) {
    // Only the entry array is filled by this reading. Members go straight under their entries and
    // are not kept in childs_.
    List().clear();
    if (Disabled) return;
    ReadVersionFlags();
    (void)customOrder;
    // The word has to follow each column, since DESC turns only the column before it: version
    // descending becomes VER_MAJOR DESC,VER_MINOR1 DESC,VER_MINOR2 DESC,PASNAME DESC.
    const char* d = descending ? " DESC" : "";
    std::string order;
    switch (sortKind) {
        case 2:
            order = std::string(" ORDER BY ENTTEXT") + d + ",PASNAME" + d;
            break;
        case 3:
            order = std::string(" ORDER BY NENDO") + d + ",PASNAME" + d;
            break;
        case 4:
            order = std::string(" ORDER BY KISHU") + d + ",PASNAME" + d;
            break;
        case 6:
            order = std::string(" ORDER BY VER_MAJOR") + d + ",VER_MINOR1" + d + ",VER_MINOR2" + d +
                    ",PASNAME" + d;
            break;
        case 7:
            order = std::string(" ORDER BY DATACODE") + d + ",REC" + d;
            break;
        // Sort 5 and the kinds without a case of their own, 0 and 1 among them, go by folder.
        default:
            order = std::string(" ORDER BY PASNAME") + d;
            break;
    }
    // The same range as SortsByColumn, which is local to the file of Execute; a new sort kind must
    // be entered in both.
    const bool byColumn = sortKind >= 2 && sortKind <= 7;
    const std::string cols = std::string("REC,") + kEntryColumns + (hasCloud_ ? ",CLOUD" : ",0 AS CLOUD") +
                             (hasReadOnly_ ? ",READ_ONLY" : ",0 AS READ_ONLY");
    const std::string head =
        "SELECT " + cols + " FROM SERVERDATALIST WHERE (GROUPID=:GROUPID) AND (DRIVELETTER=:DRIVELETTER)";
    // These names must match IsSharedFreeName, and the two conditions must stay exact opposites,
    // or an entry would appear twice or not at all.
    const std::string freeCond = " AND (ENTTEXT IN ('','空き領域','新しい領域'))";
    const std::string namedCond = " AND (ENTTEXT NOT IN ('','空き領域','新しい領域'))";
    TFbTransaction& tx = DM().IBTransactionDEF();
    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    try {
        // Each call closes its statement before the next query starts; sink decides what becomes
        // of a row, either a new entry or a member of one.
        auto read = [&](const std::string& sql, bool member, auto&& sink) {
            TFbStatement st(tx, sql);
            BindPlace(st);
            st.SetString("DRIVELETTER", drive.substr(0, 1));
            st.Execute();
            while (st.Fetch()) sink(ReadRow(st, member));
        };
        auto top = [&](TDataListRec e) {
            if (IsSharedFreeName(e.ENTTEXT)) e.DispName = e.ENTTEXT;
            List().push_back({std::move(e), 0, {}});
        };
        // As in Execute, a column sort puts the free slots after the named entries; otherwise one
        // query reads both kinds together.
        if (byColumn) {
            read(head + namedCond + order, false, top);
            read(head + freeCond + (descending ? " ORDER BY PASNAME DESC" : " ORDER BY PASNAME"), false, top);
        } else {
            read(head + order, false, top);
        }
        // The members must come last, because each is attached to an entry already in the list. A
        // member whose slot is absent or not consolidated is dropped.
        read(
            "SELECT ROWNO," + cols +
                " FROM CHILD_SERVERDATALIST WHERE (GROUPID=:GROUPID) AND (DRIVELETTER=:DRIVELETTER) ORDER BY "
                "REC,PASNAME",
            true, [&](TDataListRec m) {
                for (auto& t : List())
                    if (t.Rec.REC == m.REC && IsConsolidated(t.Rec.GASSAN)) {
                        char num[16];
                        std::snprintf(num, sizeof num, "%.2d ", static_cast<int>(t.Childs.size()) + 1);
                        // Built from ENTTEXT, not from the former DispName, so a number is never
                        // put before another number.
                        m.DispName = num + m.ENTTEXT;
                        t.Childs.push_back(m);
                        t.ChildCnt = static_cast<std::int32_t>(t.Childs.size());
                    }
            });
        own.Commit();
    } catch (const EFbError& e) {
        // Entries read before the failure stay in the list, possibly without their members.
        own.EndAfterFailure();
        ReportDbError(e, "TDataSentakuListCtl.ServerExecute", "データリストの取得に失敗しました。", true);
    }
}
