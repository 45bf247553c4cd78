/*
 * Reads the group's entries and their members into two arrays within one transaction, then copies
 * the members under the consolidated entries they belong to. Execute sets the version flags before
 * it builds a query, because Columns depends on them and ReadRow expects the same column names
 * from every database version. Filtered answers indexes into the entry array, which hold only
 * until the array is filled again. ReadEntryStatus takes another path: it lays a data folder's
 * information over one entry in memory, through FromFolderInfomation.
 */
#include "selection/DataListCtl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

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
#include "util/DateFormat.h"
#include "util/TextUtil.h"

namespace {

// ReadRow fetches these by name, so a column removed here must go there too. ROWNO is added by the
// member query, CLOUD and READ_ONLY by Columns.
const char* const kSelectColumns =
    "REC,ENTTEXT,SHOUGOU,PASNAME,NETDRIVE,DATATYPE,CODETYPE,NENDO,KISHU,KIMATU,DATALOCK,KYOYULOCK,"
    "TANTOU,VER_MAJOR,VER_MINOR1,VER_MINOR2,VER_TEXT,UPDATE_LOCK,GASSAN,DATACODE,DATA_STATUS,YOBI1,"
    "YOBI2,YOBI3";

// Where the separator is '/', "D:\a\b" becomes "D:/a/b"; characters other than the foreign
// separator stay as they are.
std::string NativeSeparators(std::string path) {
    const char foreign = platform::kSeparator == '/' ? '\\' : '/';
    for (char& c : path)
        if (c == foreign) c = platform::kSeparator;
    return path;
}

// REC closes each order as the tie-breaker, so entries equal in the chosen column keep a fixed
// sequence. Name and code list the newest term first even when ascending: kind 2 gives
// ENTTEXT,NENDO DESC,REC. Kinds without a case, 1 among them, sort by REC.
std::string OrderBy(int sortKind, bool desc) {
    switch (sortKind) {
        case 2:
            return desc ? " ORDER BY ENTTEXT DESC,NENDO DESC,REC DESC" : " ORDER BY ENTTEXT,NENDO DESC,REC";
        case 3:
            return desc ? " ORDER BY NENDO DESC,REC DESC" : " ORDER BY NENDO,REC";
        case 4:
            return desc ? " ORDER BY KISHU DESC,REC DESC" : " ORDER BY KISHU,REC";
        case 5:
            return " ORDER BY " + fbsql::UpperBytes("PASNAME") + (desc ? " DESC,REC DESC" : ",REC");
        case 6:
            return desc ? " ORDER BY VER_MAJOR DESC,VER_MINOR1 DESC,VER_MINOR2 DESC,REC DESC"
                        : " ORDER BY VER_MAJOR,VER_MINOR1,VER_MINOR2,REC";
        case 7:
            return desc ? " ORDER BY DATACODE DESC,NENDO DESC,REC DESC" : " ORDER BY DATACODE,NENDO DESC,REC";
        default:
            return desc ? " ORDER BY REC DESC" : " ORDER BY REC";
    }
}

// The caller's own ORDER BY text is pasted into the statement: only column lists pass, so that it
// can never change what the statement does.
bool PlainOrderText(const std::string& text) {
    // Blank text counts as no order at all, so Execute falls back to the slot number.
    if (text.find_first_not_of(' ') == std::string::npos) return false;
    // Quotes, semicolons and operators fail the test: "ORDER BY NENDO DESC,REC" passes,
    // "REC;NENDO" does not. The byte is unsigned because isalnum is undefined for negative values.
    for (unsigned char c : Bytes(text))
        if (!(std::isalnum(c) || c == '_' || c == ',' || c == ' ' || c == '(' || c == ')')) return false;
    return true;
}

bool SortsByColumn(int sortKind) {
    return sortKind >= 2 && sortKind <= 7;
}

}  // namespace

// Execute and PlaceCondition compare this name with "DATALIST_EX" to decide whether the
// DATAPLACEREC condition is needed, so a renamed table must change there as well.
std::string TDataSentakuListCtl::TableName() const {
    return IsServerConnection(ConnectionMode) && DataPlace > 0 ? "DATALIST_EX" : "DATALIST";
}

// An older database lacks these columns; a constant 0 under the same name lets ReadRow fetch them
// all the same. The flags must be current before this is called.
std::string TDataSentakuListCtl::Columns() const {
    std::string c = kSelectColumns;
    c += hasCloud_ ? ",CLOUD" : ",0 AS CLOUD";
    c += hasReadOnly_ ? ",READ_ONLY" : ",0 AS READ_ONLY";
    return c;
}

// For a shared entry in slot 5 the working folder is "0005" below SysDir. A top-level kind is
// opened there directly; otherwise the last part of PASNAME is added, so "/share/abc" becomes
// "0005/abc". WorkingParts in the single-entry code reads this form back, so the four digits must
// stay.
std::string TDataSentakuListCtl::LocalFolder(const TDataListRec& e) {
    if (IsShared(e) && !e.PASNAME.empty()) {
        char slot[16];
        std::snprintf(slot, sizeof slot, "%.4d", e.REC);
        std::string work = dmtext::JoinPath(SystemDef().SysDir, slot);
        if (IsTopLevelKind(e.GASSAN)) return work;
        const std::string pas = ExcludeTrailingSeparator(e.PASNAME);
        const std::size_t cut = pas.find_last_of(platform::kSeparator);
        return dmtext::JoinPath(work, cut == std::string::npos ? pas : pas.substr(cut + 1));
    }
    return ExcludeTrailingSeparator(e.PASNAME);
}

std::string TDataSentakuListCtl::StatusText(int status) {
    static const char* const kTexts[] = {"－",     "－",         "使用中",   "データロック中",
                                         "保存中", "復元中",     "コピー中", "貼り付け中",
                                         "削除中", "新規作成中", "破損"};
    // The bound follows the table, which has eleven texts for the codes 0 to 10; a new text needs
    // a new bound.
    if (status < 0 || status > 10) return "状態不明";
    return kTexts[status];
}

void TDataSentakuListCtl::EmptyRec(TDataListRec& e, const std::string& folder) {
    e = TDataListRec{};
    e.GROUPID = SystemDef().GroupId;
    e.NENDO = 1;
    e.PASNAME = NativeSeparators(folder);
    // Worked out last, because LocalFolder reads the fields set above.
    e.LocalPath = LocalFolder(e);
}

namespace {

// The fields both ways of filling an entry from a data folder's information take alike.
void CopyInfomation(const TDataInfomationRec& info, TDataListRec& e) {
    e.GROUPID = SystemDef().GroupId;
    e.DATACODE = info.Code;
    e.SHOUGOU = info.Shougou;
    e.NENDO = info.Nendo;
    TDate kishu, kimatu;
    // The period is taken whole or not at all: if either date does not parse, both become zero and
    // KIKAN is empty.
    const bool dates =
        dmtext::ParseSlashDate(info.Kishu, kishu) && dmtext::ParseSlashDate(info.Kimatu, kimatu);
    e.KISHU = dates ? kishu : TDate{};
    e.KIMATU = dates ? kimatu : TDate{};
    e.KIKAN = dates ? FormatDateRange(kishu, kimatu) : std::string{};
    e.DATATYPE = info.DataKbn;
    e.CODETYPE = info.CodeKbn;
    e.VER_MAJOR = info.VerMajor;
    e.VER_MINOR1 = info.VerMinor1;
    e.VER_MINOR2 = info.VerMinor2;
    e.VER_TEXT = info.Version2;
    e.UPDATE_LOCK = info.UpdateLock;
    e.CLOUD = info.CloudShare;
    e.READ_ONLY = info.ReadOnly;
    // KYOYULOCK is only set here, not cleared; without a match the entry keeps the value it came
    // with.
    if (info.ShareStatus == kShareStatusTaken && info.ShareOpCode == SystemDef().OpCode) e.KYOYULOCK = 1;
}

bool IsSharedSlotName(const std::string& name) {
    return name == "空き領域" || name == "新しい領域";
}

// The remainder takes the group's share off the operator code: with group 3, code 30012 gives
// 30012 % 30000 = 12. The group number is part of the divisor and so must not be 0.
int LockHolder(const TDataInfomationRec& info) {
    return info.OpCode % (SystemDef().GroupId * 10000);
}

}  // namespace

void TDataSentakuListCtl::FromDataInfomation(const TDataInfomationRec& info, TDataListRec& e) {
    CopyInfomation(info, e);
    e.ENTTEXT = info.DataListName;
    if (e.ROWNO > 0 || IsMember(e)) e.GASSAN = kGassanMember;
    // Without a lock DATALOCK keeps its old value here, whereas FromFolderInfomation sets it to 0.
    if (info.Status == kInfoStatusLocked) e.DATALOCK = LockHolder(info);
    if (IsShared(e) && (e.ENTTEXT.empty() || IsSharedSlotName(e.ENTTEXT))) e.ENTTEXT = info.Shougou;
    e.DispName = e.ENTTEXT;
}

void TDataSentakuListCtl::FromFolderInfomation(const TDataInfomationRec& info, TDataListRec& e) {
    CopyInfomation(info, e);
    e.TANTOU = info.Tanto;
    // A member's role in the list is its mark, not the data set's own consolidation kind.
    e.GASSAN = e.ROWNO > 0 ? kGassanMember : info.GassanKbn;
    // A locked status with operator code 0 names nobody, so it leaves no holder.
    e.DATALOCK = info.Status == kInfoStatusLocked && info.OpCode != 0 ? LockHolder(info) : 0;
    if (e.ENTTEXT.empty() || (IsShared(e) && IsSharedSlotName(e.ENTTEXT))) e.ENTTEXT = info.Shougou;
    e.DispName = e.ENTTEXT;
}

// ROWNO is asked for only when member is true, since the top-level queries of Execute do not
// select it. Every other column read here must be in the caller's SELECT.
TDataListRec TDataSentakuListCtl::ReadRow(const TFbStatement& st, bool member) const {
    TDataListRec e;
    e.REC = st.AsInt("REC");
    e.ROWNO = member ? st.AsInt("ROWNO") : 0;
    e.GROUPID = SystemDef().GroupId;
    e.DATACODE = st.AsString("DATACODE");
    e.ENTTEXT = st.AsString("ENTTEXT");
    e.SHOUGOU = st.AsString("SHOUGOU");
    e.NENDO = st.AsInt("NENDO");
    e.KISHU = st.AsDate("KISHU");
    e.KIMATU = st.AsDate("KIMATU");
    e.KIKAN = FormatDateRange(e.KISHU, e.KIMATU);
    e.NETDRIVE = st.AsInt("NETDRIVE");
    e.PASNAME = NativeSeparators(st.AsString("PASNAME"));
    e.DATATYPE = st.AsInt("DATATYPE");
    e.CODETYPE = st.AsInt("CODETYPE");
    e.DATALOCK = st.AsInt("DATALOCK");
    e.KYOYULOCK = st.AsInt("KYOYULOCK");
    e.TANTOU = st.AsInt("TANTOU");
    e.VER_MAJOR = st.AsInt("VER_MAJOR");
    e.VER_MINOR1 = st.AsInt("VER_MINOR1");
    e.VER_MINOR2 = st.AsInt("VER_MINOR2");
    e.VER_TEXT = st.AsString("VER_TEXT");
    e.UPDATE_LOCK = st.AsInt("UPDATE_LOCK");
    e.GASSAN = static_cast<std::uint8_t>(st.AsInt("GASSAN"));
    e.DispName = e.ENTTEXT;
    e.DATA_STATUS = static_cast<std::uint8_t>(st.AsInt("DATA_STATUS"));
    e.YOBI1 = st.AsString("YOBI1");
    e.YOBI2 = st.AsString("YOBI2");
    e.YOBI3 = st.AsString("YOBI3");
    e.CLOUD = static_cast<std::uint8_t>(st.AsInt("CLOUD"));
    e.READ_ONLY = st.AsInt("READ_ONLY");
    e.LocalPath = LocalFolder(e);
    // An entry opened in its registered folder itself counts as local, whatever NETDRIVE the row
    // holds.
    if (e.LocalPath == e.PASNAME) e.NETDRIVE = kNetDriveLocal;
    return e;
}

void TDataSentakuListCtl::Execute(int shareFilter, int sortKind, const std::string& customOrder,
                                  bool descending) {
    // Emptied before the Disabled test, so that a disabled control shows no entries of an earlier
    // reading.
    list_.clear();
    childs_.clear();
    if (Disabled) return;
    if (!IsLocalConnection(ConnectionMode)) shareFilter = 0;
    TDM& dm = DM();
    const TSysShared& sh = dm.Shared;
    const std::uint32_t sysVer = VersionKey(sh.SysVerMajor, sh.SysVerMinor1, sh.SysVerMinor2);
    // At version 11.5.0, for example, CLOUD is read from the table while READ_ONLY still comes as
    // a constant 0.
    hasCloud_ = sysVer >= VersionKey(11, 0, 1);
    hasReadOnly_ = sysVer >= VersionKey(12, 0, 0);

    const std::string table = TableName();
    // These conditions are shared by the count and both list queries, so the three see the same
    // rows apart from the name condition.
    std::string optional;
    if (shareFilter == 1) optional += " AND (KYOYULOCK<>1)";
    if (NendoFilter != 0) optional += " AND (NENDO=:NENDO)";
    if (!ShougouFilter.empty()) optional += " AND (SHOUGOU=:SHOUGOU)";
    if (table == "DATALIST_EX") optional += " AND (DATAPLACEREC=:DATAPLACEREC)";
    // Values go in as parameters, so a quote in ShougouFilter cannot change the statement.
    // HasParam lets one binder serve whichever conditions were added.
    auto bind = [&](TFbStatement& st) {
        st.SetInt("GROUPID", SystemDef().GroupId);
        if (st.HasParam("NENDO")) st.SetInt("NENDO", NendoFilter);
        if (st.HasParam("SHOUGOU")) st.SetString("SHOUGOU", ShougouFilter);
        if (st.HasParam("DATAPLACEREC")) st.SetInt("DATAPLACEREC", DataPlace);
    };
    const std::string head = "SELECT " + Columns() + " FROM " + table + " WHERE (GROUPID=:GROUPID)";

    std::string order;
    // The caller's text must bring its own ORDER BY words, as only a space is put before it.
    if (sortKind == 0)
        order = PlainOrderText(customOrder) ? " " + customOrder : OrderBy(1, false);
    else
        order = OrderBy(sortKind, descending);
    const bool byColumn = SortsByColumn(sortKind);
    // Free slots follow the named entries when sorting by a column; sorted by number (or by the
    // caller's order) they are read in the one query. A list of free slots only reads them whatever
    // the sort: limited to the column sorts, it would come back empty when sorted by number.
    const bool named = ListKind == 0 || ListKind == 1;
    // With ListKind 0 sorted by name, two queries run, named entries first and free slots after
    // them. Sorted by number, one query without a name condition reads both. ListKind 2 runs only
    // the free-slot query.
    const bool unnamed = ListKind == 2 || (ListKind == 0 && byColumn);
    const bool namedOnly = ListKind == 1 || byColumn;
    const char* const kindCondition = ListKind == 1   ? " AND (ENTTEXT<>'')"
                                      : ListKind == 2 ? " AND (ENTTEXT='')"
                                                      : "";

    TOwnedTransaction own(dm.IBTransactionDEF(), TTxOnFailure::Rollback);
    try {
        TFbTransaction& tx = dm.IBTransactionDEF();
        {
            TFbStatement count(tx, "SELECT COUNT(REC) AS RECCNT FROM " + table + " WHERE (GROUPID=:GROUPID)" +
                                       kindCondition + optional);
            bind(count);
            count.Execute();
            // The count only reserves space; max keeps a negative number from turning into a huge
            // size.
            if (count.Fetch()) list_.reserve(static_cast<std::size_t>(std::max(0, count.AsInt("RECCNT"))));
        }
        if (named) {
            TFbStatement st(tx, head + (namedOnly ? " AND (ENTTEXT<>'')" : "") + optional + order);
            bind(st);
            st.Execute();
            while (st.Fetch()) list_.push_back({ReadRow(st, false), 0, {}});
        }
        if (unnamed) {
            std::string freeOrder;
            // Free slots have no name to sort by, so they follow the folder for sort 5 and the
            // slot number for the other kinds.
            if (sortKind == 5)
                freeOrder = descending ? " ORDER BY PASNAME DESC,REC DESC" : " ORDER BY PASNAME,REC";
            else
                freeOrder = descending ? " ORDER BY REC DESC" : " ORDER BY REC";
            TFbStatement st(tx, head + " AND (ENTTEXT='')" + optional + freeOrder);
            bind(st);
            st.Execute();
            while (st.Fetch()) list_.push_back({ReadRow(st, false), 0, {}});
        }
        {
            TFbStatement count(tx,
                               "SELECT COUNT(REC) AS RECCNT FROM CHILD_DATALIST WHERE (GROUPID=:GROUPID)");
            count.SetInt("GROUPID", SystemDef().GroupId);
            count.Execute();
            if (count.Fetch()) childs_.reserve(static_cast<std::size_t>(std::max(0, count.AsInt("RECCNT"))));
        }
        {
            const std::string cols = std::string("ROWNO,") + Columns();
            TFbStatement st(
                tx, "SELECT " + cols + " FROM CHILD_DATALIST WHERE (GROUPID=:GROUPID) ORDER BY REC,PASNAME");
            st.SetInt("GROUPID", SystemDef().GroupId);
            st.Execute();
            while (st.Fetch()) childs_.push_back(ReadRow(st, true));
        }
        // Each statement has left its block by now, so none is still open when the transaction
        // ends.
        own.Commit();
    } catch (const EFbError& e) {
        own.EndAfterFailure();
        ReportDbError(e, "TDataSentakuListCtl.Execute", "データリストの取得に失敗しました。", true);
    }
    // Each consolidated entry carries its own members, numbered for display in list order.
    for (auto& top : list_) {
        // Members are matched by REC and arrive ordered by folder, so the third one of an entry
        // gets "03 " before its name. The number goes on a copy; childs_ keeps the plain name.
        if (!IsConsolidated(top.Rec.GASSAN)) continue;
        for (const auto& c : childs_) {
            if (c.REC != top.Rec.REC) continue;
            TDataListRec m = c;
            char num[16];
            std::snprintf(num, sizeof num, "%.2d ", static_cast<int>(top.Childs.size()) + 1);
            m.DispName = num + m.ENTTEXT;
            top.Childs.push_back(std::move(m));
        }
        top.ChildCnt = static_cast<std::int32_t>(top.Childs.size());
    }
}

TDataSentakuRecDispArray TDataSentakuListCtl::Filtered(const TDataListFilter& filter) const {
    TDataSentakuRecDispArray out;
    for (std::size_t i = 0; i < list_.size(); ++i)
        if (filter.Passes(list_[i].Rec)) out.push_back(static_cast<std::int32_t>(i));
    return out;
}

int TDataSentakuListCtl::ReadEntryStatus(TDataInfomation& info, TDataListRec& entry,
                                         TDataInfomationRec& out) const {
    // Returns before out is written, so callers must go by the returned status here.
    if (Disabled || entry.LocalPath.empty()) return kInfoStatusMissing;
    const std::string dataFile = dmtext::JoinPath(entry.LocalPath, TDM::DataDbFileName());
    // A missing data file skips the information file. In both failures out is cleared, so that it
    // carries nothing over from another folder, and the entry stays as it was.
    if (!std::filesystem::exists(dataFile) || !info.ReadIniFile(SystemDef().HostName, entry.LocalPath, out)) {
        TDataInfomation::ClearDataInfoRec(out);
        out.Status = kInfoStatusMissing;
        return kInfoStatusMissing;
    }
    if (out.Status != kInfoStatusMissing) FromFolderInfomation(out, entry);
    return out.Status;
}
