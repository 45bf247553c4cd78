/*
 * Collects the facts that describe an accounting data set, keeps them in an .ini file beside its
 * database and copies them to its data list row. GetDataInfoRec fills a record from the attached
 * database; WriteIniFile stores such a record and ReadIniFile brings it back, or in the server
 * modes asks the list and the database instead. ConnectDataSetInUse and ReleaseDataSet bracket the
 * use of a data set: the first marks the file in use, the second marks it free and disconnects.
 * They share DM() and its data connection, so a method that looks into a folder closes that
 * connection when it is done.
 */
#include "db/DataInfomation.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/AppInfo.h"
#include "app/SystemDef.h"
#include "db/DM.h"
#include "db/DbError.h"
#include "db/OwnedTransaction.h"
#include "db/SettingsStore.h"
#include "db/fb/FbError.h"
#include "db/fb/FbSqlText.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"
#include "platform/IniFile.h"
#include "platform/Platform.h"
#include "util/TextUtil.h"

namespace fs = std::filesystem;

namespace {

const char kSts[] = "DATASTS";
const char kInfo[] = "DATAINFO";

// Anything but a complete decimal number counts as 0: an empty text, "1a", a leading blank or a
// value too large for int. TVersionRec::Parse relies on this for missing parts.
int Decimal(const std::string& s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() ? v : 0;
}

std::string Dotted(int a, int b) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%d", a, b);
    return buf;
}

std::string Dotted(int a, int b, int c) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d.%d.%d", a, b, c);
    return buf;
}

// The facts a data set's basic settings row (ACCDEF1) and its data list row both hold; the code and
// the update lock have other column names in the two.
void ReadSharedColumns(const TFbStatement& st, const char* codeColumn, const char* updateLockColumn,
                       TDataInfomationRec& rec) {
    // The statement must stand on a fetched row and its SELECT must name every column read here,
    // so a column added to this function has to be added to the queries of both GetDataInfoRec and
    // ReadServerLock.
    rec.DataListName = st.AsString("ENTTEXT");
    rec.Code = st.AsString(codeColumn);
    rec.DataKbn = st.AsInt("DATATYPE");
    rec.CodeKbn = st.AsInt("CODETYPE");
    rec.Shougou = st.AsString("SHOUGOU");
    rec.Nendo = st.AsInt("NENDO");
    // The period dates are held as slashed text, the form the .ini file stores;
    // RefreshDataListEntry parses them back into dates for the list row.
    rec.Kishu = st.AsDate("KISHU").Slashed();
    rec.Kimatu = st.AsDate("KIMATU").Slashed();
    rec.Tanto = st.AsInt("TANTOU");
    rec.UpdateLock = st.AsInt(updateLockColumn);
}

// A registry entry that comes back as another type than a 32-bit integer is read as 0. Database
// errors are not caught here; the caller decides whether they matter.
std::int32_t RegInt(TFbTransaction& tx, const char* group, const char* name) {
    TRegValue v;
    AccRegGet(tx, group, name, regtype::kInt, v, "0");
    const auto* i = std::get_if<std::int32_t>(&v);
    return i ? *i : 0;
}

bool FileExists(const std::string& path) {
    // The error_code overload turns an unreachable or forbidden path into false instead of an
    // exception.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Counting runs in the caller's transaction when one is active; an error is reported only by a count
// that started the transaction itself, and passes on either way.
std::int32_t Count(TFbTransaction& tx, const char* context, const char* sql, const char* column) {
    // own stands outside the try so that the handler can still ask whether this call started the
    // transaction. In a nested count it did not, and the outermost owner reports the error, which
    // keeps one failure from being reported at each level.
    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    try {
        std::int32_t n = 0;
        {
            TFbStatement st(tx, sql);
            st.Execute();
            if (st.Fetch()) n = st.AsInt(column);
        }
        own.Commit();
        return n;
    } catch (const EFbError& e) {
        if (own.Own()) ReportDbError(e, context, {}, true);
        throw;
    }
}

// The data list entry of the folder (a slot entry, or one found by its registered folder) refreshed
// from the data set's information.
void RefreshDataListEntry(TDM& dm, const std::string& folder, const TDataInfomationRec& rec) {
    // The list is in the settings database; without that connection there is nothing to refresh,
    // and releasing the data set goes on.
    if (!dm.DefConnected()) return;
    const TSystemDef& sd = SystemDef();
    // In client/server operation with a data place the entry lives in that place's list.
    const int place = IsServerConnection(sd.ConnectionMode) ? dm.Shared.ServerDataPlace : 0;
    // These two values pick the target row: listRec 0 means no entry was found and nothing is
    // updated, rowNo 0 means a row of the main list, and a rowNo above 0 means a row of
    // CHILD_DATALIST, which is keyed by REC and ROWNO together.
    int listRec = 0, rowNo = 0;
    if (place <= 0) dm.GetDataListRec(folder, listRec, rowNo);
    TFbTransaction& tx = dm.IBTransactionDEF();
    // Declared before the try because the handler below ends it by hand.
    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    try {
        if (place > 0) {
            TFbStatement find(tx,
                              "SELECT REC FROM DATALIST_EX WHERE (GROUPID=:GROUPID) AND "
                              "(DATAPLACEREC=:DATAPLACEREC) AND " +
                                  fbsql::UpperBytesEqual("PASNAME", "PASNAME"));
            find.SetInt("GROUPID", sd.GroupId);
            find.SetInt("DATAPLACEREC", place);
            // The folder is upper-cased here because the condition compares it with the
            // upper-cased column; passing the folder as written would miss entries that differ
            // only in case.
            find.SetString("PASNAME", dmtext::Upper(folder));
            find.Execute();
            while (find.Fetch()) listRec = find.AsInt("REC");
        } else if (listRec <= 0) {
            // A data set kept outside the slot folders is found by its registered folder.
            TFbStatement find(
                tx, "SELECT REC,0 AS ROWNO FROM DATALIST WHERE (GROUPID=:GROUPID) AND " +
                        fbsql::UpperBytesEqual("PASNAME", "PASNAME") +
                        " UNION ALL SELECT REC,ROWNO FROM CHILD_DATALIST WHERE (GROUPID=:GROUPID) AND " +
                        fbsql::UpperBytesEqual("PASNAME", "PASNAME"));
            find.SetInt("GROUPID", sd.GroupId);
            find.SetString("PASNAME", dmtext::Upper(folder));
            find.Execute();
            // The first half of the UNION supplies a constant ROWNO of 0, so the row itself tells
            // which table it came from. If both tables hold the folder, just the first row
            // returned is used.
            if (find.Fetch()) {
                listRec = find.AsInt("REC");
                rowNo = find.AsInt("ROWNO");
            }
        }
        if (listRec > 0) {
            const std::string table = place > 0 ? "DATALIST_EX" : rowNo > 0 ? "CHILD_DATALIST" : "DATALIST";
            // A member keeps its GASSAN mark (10): the data set's own combined-data kind is not its role
            // in the list.
            std::string sql = "UPDATE " + table +
                              " SET GROUPID=:GROUPID,DATACODE=:DATACODE,SHOUGOU=:SHOUGOU,NENDO=:NENDO,"
                              "KISHU=:KISHU,KIMATU=:KIMATU,DATATYPE=:DATATYPE,CODETYPE=:CODETYPE,"
                              "TANTOU=:TANTOU,VER_MAJOR=:VER_MAJOR,VER_MINOR1=:VER_MINOR1,"
                              "VER_MINOR2=:VER_MINOR2,VER_TEXT=:VER_TEXT,CLOUD=:CLOUD";
            // The SET list, the WHERE clause and the parameters bound below follow the same tests
            // on rowNo and place. A change to one needs the same change in the others, or a
            // parameter is bound that the statement lacks, or one is left unbound.
            if (rowNo == 0) sql += ",GASSAN=:GASSAN";
            sql += rowNo > 0 ? " WHERE (REC=:REC) AND (ROWNO=:ROWNO)" : " WHERE (REC=:REC)";
            if (place > 0) sql += " AND (DATAPLACEREC=:DATAPLACEREC)";
            TFbStatement up(tx, sql);
            up.SetInt("GROUPID", sd.GroupId);
            // The limits are bytes in code page 932, not characters: a name of 25 full-width
            // characters is 50 bytes there and is cut to 20 characters for the limit of 40.
            up.SetString("DATACODE", dmtext::CutBytes(rec.Code, 10));
            up.SetString("SHOUGOU", dmtext::CutBytes(rec.Shougou, 40));
            up.SetInt("NENDO", rec.Nendo);
            // A text that is not a date is the zero date.
            TDate kishu, kimatu;
            if (!dmtext::ParseSlashDate(rec.Kishu, kishu)) kishu = TDate{};
            if (!dmtext::ParseSlashDate(rec.Kimatu, kimatu)) kimatu = TDate{};
            up.SetTimestamp("KISHU", kishu);
            up.SetTimestamp("KIMATU", kimatu);
            up.SetInt("DATATYPE", rec.DataKbn);
            up.SetInt("CODETYPE", rec.CodeKbn);
            up.SetInt("TANTOU", rec.Tanto);
            up.SetInt("VER_MAJOR", rec.VerMajor);
            up.SetInt("VER_MINOR1", rec.VerMinor1);
            up.SetInt("VER_MINOR2", rec.VerMinor2);
            up.SetString("VER_TEXT", dmtext::CutBytes(rec.Version2, 40));
            up.SetInt("CLOUD", rec.CloudShare);
            if (rowNo == 0) up.SetInt("GASSAN", rec.GassanKbn);
            up.SetInt("REC", listRec);
            if (rowNo > 0) up.SetInt("ROWNO", rowNo);
            if (place > 0) up.SetInt("DATAPLACEREC", place);
            up.Execute();
        }
        own.Commit();
    } catch (const EFbError& e) {
        // The transaction is ended before the error is reported. The error goes no further, so a
        // failed list update does not keep ReleaseDataSet from disconnecting.
        own.EndAfterFailure();
        ReportDbError(e, "TDM.AccDatDisConnect", "データリストの更新に失敗しました。", true);
    }
}

}  // namespace

// Packs a version into one number so that versions compare with plain < and >=. 12.1.3 gives 12 *
// 65536 + 1 * 256 + 3 = 786691, above 12.0.0 with 786432. The order holds as long as both minor
// numbers stay within 0 to 255; a larger one would run into the part above it.
std::uint32_t VersionKey(int major, int minor1, int minor2) {
    return static_cast<std::uint32_t>(major) * 65536u + static_cast<std::uint32_t>(minor1) * 256u +
           static_cast<std::uint32_t>(minor2);
}

// Takes up to four dotted parts and ignores what follows. "12.1" sets the first two and leaves the
// others at their defaults; "12.x.3" gives 0 for the middle part. The original text is kept in
// Text.
TVersionRec TVersionRec::Parse(const std::string& text) {
    TVersionRec v;
    v.Text = text;
    std::int32_t* parts[4] = {&v.Major, &v.Minor1, &v.Minor2, &v.Minor3};
    if (text.empty()) return v;
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const auto dot = text.find('.', start);
        *parts[i] = Decimal(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return v;
}

std::uint32_t TVersionRec::Key() const {
    return VersionKey(Major, Minor1, Minor2);
}

// The name follows the database file name with only the extension changed, so both files stay
// paired if the database name changes.
std::string DataInfoFileName() {
    return fs::path(TDM::DataDbFileName()).replace_extension(".ini").string();
}

std::string DataInfoFilePath(const std::string& folder) {
    return dmtext::JoinPath(folder, DataInfoFileName());
}

std::int32_t GetYukouSiwakeCount(TFbTransaction& tx) {
    return Count(tx, "TDM.GetYukouSiwakeCount", "SELECT SUM(SIWAKECOUNT) AS SWKCNT FROM SISETUMST", "SWKCNT");
}

std::int32_t GetUpDelSiwakeCount(TFbTransaction& tx) {
    return Count(tx, "TDM.GetUpDelSiwakeCount",
                 "SELECT COUNT(REC) AS SWKCNT FROM SIWAKE WHERE (DELFLG IN (1,2) AND TAISHAKU=1)", "SWKCNT");
}

std::int32_t GetSiwakeCount(TFbTransaction& tx) {
    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    try {
        // The transaction opened above spans both counts, so each inner count finds it active and
        // neither commits nor reports on its own. An error from either one is reported here once,
        // if this call owns the transaction, and then passed on.
        const std::int32_t n = GetYukouSiwakeCount(tx) + GetUpDelSiwakeCount(tx);
        own.Commit();
        return n;
    } catch (const EFbError& e) {
        if (own.Own()) ReportDbError(e, "TDM.GetSiwakeCount", {}, true);
        throw;
    }
}

// On true the data set stays attached and the caller has to end the use with ReleaseDataSet. On
// false after an exception, the failure has been handed to ReportDatConnectFailure.
bool ConnectDataSetInUse(const std::string& host, const std::string& folder) {
    TDM& dm = DM();
    if (!dm.fnAccDatConnected(host, folder)) return false;
    const TSystemDef& sd = SystemDef();
    try {
        TDataInfomation info;
        TDataInfomationRec rec;
        // A block that could not be collected is not written: it would wipe the file's contents.
        if (info.GetDataInfoRec(dm.IBTransactionDAT(), rec)) {
            rec.Status = kInfoStatusInUse;
            rec.OpCode = sd.OpCode;
            rec.Operator = sd.OpName;
            if (IsLocalConnection(sd.ConnectionMode)) info.WriteIniFile(dm.DatFolder(), {}, rec);
        }
        // The result tells whether the data set is attached, not whether its information was
        // written: a connection whose facts could not be collected still counts as success.
        return dm.DatConnected();
    } catch (const std::exception& e) {
        dm.ReportDatConnectFailure(e, host, folder);
    }
    return false;
}

// markFree and refreshList are independent: the first rewrites the .ini file with a free status,
// the second updates the data list row. With neither in effect the data set is just disconnected,
// without collecting its information.
void ReleaseDataSet(const std::string& folder, bool markFree, bool refreshList) {
    TDM& dm = DM();
    const TSystemDef& sd = SystemDef();
    const std::string f = folder.empty() ? sd.DataPath : folder;
    // With SettingsSource 1 the list is left alone even when the caller asks for a refresh.
    const bool refresh = refreshList && sd.SettingsSource != 1;
    if (markFree || refresh) {
        try {
            // The information is that of the folder being released, not of another data set.
            if (!dm.DatConnected() || dm.DatFolder() != f) dm.fnAccDatConnected(sd.HostName, f);
            TDataInfomation info;
            TDataInfomationRec rec;
            // The connection is tested again because the attempt above may have failed. If the
            // information cannot be collected, neither the file nor the list is touched, so an
            // empty record never replaces good values.
            if (dm.DatConnected() && info.GetDataInfoRec(dm.IBTransactionDAT(), rec)) {
                rec.Status = kInfoStatusFree;
                if (markFree && IsLocalConnection(sd.ConnectionMode)) info.WriteIniFile(f, {}, rec);
                if (refresh) RefreshDataListEntry(dm, f, rec);
            }
        } catch (const EFbError& e) {
            ReportDbError(e, "TDM.AccDatDisConnect", {}, false);
        } catch (const std::exception&) {
            // Closing must go on: the data set is released whatever its information says.
        }
    }
    // Reached after each handled failure above as well, which is why those handlers do not
    // rethrow.
    dm.AccDatDisConnect();
}

TDataInfomation::TDataInfomation() {
    ClearDataInfoRec(Rec);
    BuildVersionList();
}

void TDataInfomation::ClearDataInfoRec(TDataInfomationRec& rec) {
    // Assigning a fresh record resets every field at once, including fields added later, so no
    // value of a previously read data set can remain.
    rec = TDataInfomationRec{};
}

// The fixed names go in first and installed products found in the registry come after them.
// VersionName takes the first match, so the order decides which name is shown.
void TDataInfomation::BuildVersionList() {
    versions_.clear();
    if (SystemDef().OemEdition != 1) {
        versions_.push_back({1, 0, 0, "09版"});
        versions_.push_back({2, 0, 0, "10版"});
        versions_.push_back({3, 0, 0, "11版"});
    }
    // The edition name is the major version plus 8: major 4 is shown as 12版. The three names above
    // follow the same rule, with a leading zero for 09版, and are left out for OEM edition 1.
    for (int m = 4; m <= kProductMajorVersion; ++m)
        versions_.push_back({m, 0, 0, std::to_string(m + 8) + "版"});
    const std::string root = AppInfo().ApplicationRegKey;
    const std::string product = AsciiUpper(AppInfo().ZaimuRegKey);
    if (root.empty() || product.empty()) return;
    // A subkey counts when its name contains the product key in any ASCII case and its Version
    // value has exactly two dots, such as "12.1.0". Others are skipped without an error.
    for (const auto& sub : platform::RegistrySubkeys(root)) {
        if (AsciiUpper(sub).find(product) == std::string::npos) continue;
        const std::string key = root + "\\" + sub;
        const auto version = platform::RegistryReadString(key, "Version");
        if (!version || std::count(version->begin(), version->end(), '.') != 2) continue;
        const TVersionRec v = TVersionRec::Parse(*version);
        bool listed = false;
        // Only the first two numbers decide whether a version is already listed, since names are
        // looked up by those two. An installed 12.0.5 therefore adds nothing when 12.0.0 is in the
        // list.
        for (const auto& e : versions_) listed = listed || (e.Major == v.Major && e.Minor1 == v.Minor1);
        if (listed) continue;
        versions_.push_back(
            {v.Major, v.Minor1, v.Minor2, platform::RegistryReadString(key, "Type").value_or("")});
    }
}

// A version without an entry is shown as its number, for example "12.3", so the result is not
// empty for an unknown version.
std::string TDataInfomation::VersionName(int major, int minor1) const {
    const std::string text = Dotted(major, minor1);
    for (const auto& e : versions_)
        if (Dotted(e.Major, e.Minor1) == text) return e.Name;
    return text;
}

// Fills rec from the data set attached to tx. Failure comes in two forms: a kDsqlError is rethrown
// without a report, other errors are reported and give false. Callers must handle both, and must
// not use rec after either, since it may be partly filled.
bool TDataInfomation::GetDataInfoRec(TFbTransaction& tx, TDataInfomationRec& rec) {
    ClearDataInfoRec(rec);
    const TSystemDef& sd = SystemDef();
    try {
        // own lives inside the try, so on an error the transaction is already finished, by the
        // rule given here, before a handler reports anything. The counts and registry reads below
        // run inside this transaction too.
        TOwnedTransaction own(tx, TTxOnFailure::Commit);
        {
            TFbStatement st(
                tx,
                "SELECT ENTTEXT,DATATYPE,CODETYPE,SCODE1,SKANA,SHOUGOU,TANTOU,NENDO,KISHU,KIMATU,SITEN,"
                "BUMON,DATALOCK FROM ACCDEF1 WHERE REC=1");
            st.Execute();
            while (st.Fetch()) {
                ReadSharedColumns(st, "SCODE1", "DATALOCK", rec);
                rec.Kana = st.AsString("SKANA");
                rec.Siten = st.AsInt("SITEN");
                rec.Bumon = st.AsInt("BUMON");
            }
        }
        {
            TFbStatement st(
                tx, "SELECT MAJOR,MINOR1,MINOR2 FROM ACCVERSION WHERE REC=1 ORDER BY MAJOR,MINOR1,MINOR2");
            st.Execute();
            if (st.Fetch()) {
                rec.VerMajor = st.AsInt("MAJOR");
                rec.VerMinor1 = st.AsInt("MINOR1");
                rec.VerMinor2 = st.AsInt("MINOR2");
                rec.Version2 = VersionName(rec.VerMajor, rec.VerMinor1);
            }
        }
        // The facilities, and likewise the departments below, are counted only when the setting is
        // on; otherwise the count keeps its cleared value.
        if (rec.Siten > 0) {
            TFbStatement st(tx, "SELECT COUNT(SCODE) AS RECCNT FROM SISETUMST WHERE SCODE <> ''");
            st.Execute();
            if (st.Fetch()) rec.SitenCnt = st.AsInt("RECCNT");
        }
        if (rec.Bumon > 0) {
            TFbStatement st(tx, "SELECT COUNT(BCODE) AS RECCNT FROM BUMONMST WHERE BCODE <> ''");
            st.Execute();
            if (st.Fetch()) rec.BumonCnt = st.AsInt("RECCNT");
        }
        rec.Siwake = GetYukouSiwakeCount(tx);
        rec.TotalSiwake = rec.Siwake + GetUpDelSiwakeCount(tx);
        // This one setting may be unreadable without spoiling the rest: the error is caught here
        // and the kind becomes 0. An error in the next read ends the whole collection.
        try {
            rec.GassanKbn = static_cast<std::uint8_t>(RegInt(tx, "基本設定", "合算データ区分"));
        } catch (const EFbError&) {
            rec.GassanKbn = 0;
        }
        rec.UseMyNumber = RegInt(tx, "基本設定", "＃USE");
        // Compared as one number: "above 11.0.0" already admits 11.0.1, while READ_ONLY needs at
        // least 12.0.0. A data set without a version row should then have key 0 and skip both
        // columns.
        const std::uint32_t version = VersionKey(rec.VerMajor, rec.VerMinor1, rec.VerMinor2);
        if (sd.OemEdition != 1 && (sd.SettingsSource == 0 || sd.SettingsSource == 2) &&
            sd.ConnectionMode != kConnectionGroupServer && version > VersionKey(11, 0, 0) &&
            ColumnExists(tx, "ACCDEF1", "CLOUD_LINE")) {
            TFbStatement st(tx, "SELECT CLOUD_LINE FROM ACCDEF1 WHERE REC=1");
            st.Execute();
            // CLOUD_LINE is reduced to a yes or no: a value above 0 of whatever size is stored as
            // 1.
            if (st.Fetch() && st.AsInt("CLOUD_LINE") > 0) rec.CloudShare = 1;
        }
        // Both columns are optional: older data sets lack them.
        if (version >= VersionKey(12, 0, 0) && ColumnExists(tx, "ACCDEF1", "READ_ONLY")) {
            TFbStatement st(tx, "SELECT READ_ONLY FROM ACCDEF1 WHERE REC=1");
            st.Execute();
            if (st.Fetch()) rec.ReadOnly = st.AsInt("READ_ONLY");
        }
        own.Commit();
        return true;
    } catch (const EFbError& e) {
        // Rethrown before anything is reported, leaving it to the caller whether the error is
        // shown or merely means "not readable".
        if (e.EngineCode() == fbcode::kDsqlError) throw;
        ReportDbError(e, "TDataInfomation.GetDataInfoRec", "基本情報の取得に失敗しました。\r(iniファイル)",
                      true);
    } catch (const std::exception& e) {
        ShowErrorDetail("基本情報の取得に失敗しました。\r(iniファイル)", e.what(), TMsgKind::Error);
    }
    return false;
}

// Separates a folder without a database file from one whose database cannot be read. The file test
// comes first and leaves the connection alone; after it the shared data connection is used and
// closed again, so a data set the caller had open does not stay connected.
int TDataInfomation::GetDataInfoRecOfFolder(const std::string& folder, TDataInfomationRec& rec) {
    ClearDataInfoRec(rec);
    if (!FileExists(dmtext::JoinPath(folder, TDM::DataDbFileName()))) return kFolderInfoNoFile;
    TDM& dm = DM();
    if (!dm.fnAccDatConnected({}, folder)) return kFolderInfoUnreadable;
    bool ok = false;
    try {
        ok = GetDataInfoRec(dm.IBTransactionDAT(), rec);
    } catch (const EFbError&) {
        ok = false;
    }
    dm.AccDatDisConnect();
    return ok ? kFolderInfoRead : kFolderInfoUnreadable;
}

// An empty section writes both blocks; a section name writes that block and leaves the other as it
// is in the file. In the server modes nothing happens and Rec is not changed either.
void TDataInfomation::WriteIniFile(const std::string& folder, const std::string& section,
                                   const TDataInfomationRec& rec) {
    if (IsServerConnection(ServerMode)) return;
    Rec = rec;
    // One replacement of the file: a killed process leaves the old block or the new one, never half.
    TIniFile ini(DataInfoFilePath(folder));
    ini.BeginUpdate();
    if (section.empty() || section == kSts) {
        // The block is erased first because some keys below are written only under a condition.
        // Without this, the OPCODE and OPERATOR of an earlier user would survive in a block
        // written without an operator.
        ini.EraseSection(kSts);
        ini.WriteInteger(kSts, "STATUS", Rec.Status);
        if (Rec.OpCode != 0) {
            ini.WriteInteger(kSts, "OPCODE", Rec.OpCode);
            ini.WriteString(kSts, "OPERATOR", Rec.Operator);
        }
        ini.WriteInteger(kSts, "SHARE_STATUS", Rec.ShareStatus);
        if (Rec.ShareOpCode != 0) {
            ini.WriteInteger(kSts, "SHARE_OPCODE", Rec.ShareOpCode);
            ini.WriteString(kSts, "SHARE_OPERATOR", Rec.ShareOperator);
        }
        ini.WriteInteger(kSts, "UPDATE_LOCK", Rec.UpdateLock);
        ini.WriteInteger(kSts, "READ_ONLY", Rec.ReadOnly);
    }
    if (section.empty() || section == kInfo) {
        ini.EraseSection(kInfo);
        ini.WriteString(kInfo, "DATALISTNAME", Rec.DataListName);
        ini.WriteString(kInfo, "CODE", Rec.Code);
        ini.WriteInteger(kInfo, "DATAKBN", Rec.DataKbn);
        ini.WriteInteger(kInfo, "CODEKBN", Rec.CodeKbn);
        ini.WriteString(kInfo, "SHOUGOU", Rec.Shougou);
        ini.WriteString(kInfo, "KANA", Rec.Kana);
        ini.WriteInteger(kInfo, "NENDO", Rec.Nendo);
        ini.WriteString(kInfo, "KISHU", Rec.Kishu);
        ini.WriteString(kInfo, "KIMATU", Rec.Kimatu);
        ini.WriteInteger(kInfo, "TANTO", Rec.Tanto);
        ini.WriteInteger(kInfo, "SITEN", Rec.Siten);
        ini.WriteInteger(kInfo, "SITENCNT", Rec.SitenCnt);
        ini.WriteInteger(kInfo, "BUMON", Rec.Bumon);
        ini.WriteInteger(kInfo, "BUMONCNT", Rec.BumonCnt);
        ini.WriteInteger(kInfo, "SIWAKE", Rec.Siwake);
        ini.WriteInteger(kInfo, "TOTALSIWAKE", Rec.TotalSiwake);
        // Written as three dotted numbers, for example "12.1.3", which ReadIniFile splits again
        // with TVersionRec::Parse. VERSION2 holds the display name and is not parsed.
        ini.WriteString(kInfo, "VERSION1", Dotted(Rec.VerMajor, Rec.VerMinor1, Rec.VerMinor2));
        ini.WriteString(kInfo, "VERSION2", Rec.Version2);
        ini.WriteInteger(kInfo, "GASSANKBN", Rec.GassanKbn);
        ini.WriteInteger(kInfo, "USEMYNUMBER", Rec.UseMyNumber);
        ini.WriteInteger(kInfo, "CLOUD_SHARE", Rec.CloudShare);
    }
    ini.UpdateFile();
}

// Changes a single key and leaves the rest of the file alone, unlike WriteIniFile, which replaces
// whole blocks. With remove set, value is ignored.
void TDataInfomation::WriteIniValue(const std::string& folder, const std::string& section, bool remove,
                                    const std::string& value, const std::string& key) {
    if (IsServerConnection(ServerMode)) return;
    TIniFile ini(DataInfoFilePath(folder));
    if (remove) {
        ini.DeleteKey(section, key);
    } else {
        ini.WriteString(section, key, value);
    }
    // Another program may read the file right after us; give its writes a moment to settle.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The operator keys exist only while the data set is not free: a free status deletes them, any
// other status writes the current operator. The three keys are three separate updates, each
// followed by its pause, so a call takes at least 30 milliseconds.
void TDataInfomation::SetDataStatus(const std::string& folder, int status) {
    if (IsServerConnection(ServerMode)) return;
    const TSystemDef& sd = SystemDef();
    WriteIniValue(folder, kSts, false, std::to_string(status), "STATUS");
    WriteIniValue(folder, kSts, status == kInfoStatusFree, std::to_string(sd.OpCode), "OPCODE");
    WriteIniValue(folder, kSts, status == kInfoStatusFree, sd.OpName, "OPERATOR");
}

// Works like SetDataStatus on the SHARE_ keys, so the share state and the use state can change
// independently within the same block.
void TDataInfomation::SetShareStatus(const std::string& folder, int status) {
    if (IsServerConnection(ServerMode)) return;
    const TSystemDef& sd = SystemDef();
    WriteIniValue(folder, kSts, false, std::to_string(status), "SHARE_STATUS");
    WriteIniValue(folder, kSts, status == kShareStatusFree, std::to_string(sd.OpCode), "SHARE_OPCODE");
    WriteIniValue(folder, kSts, status == kShareStatusFree, sd.OpName, "SHARE_OPERATOR");
}

// True means the status differed and a change was requested; asking for the state already recorded
// returns false and writes nothing. A status other than taken or free also returns false.
bool TDataInfomation::ChangeShareStatus(const std::string& folder, int status) {
    TDataInfomationRec r;
    // This read can do more than read: for a local folder that has a database but no .ini file,
    // ReadIniFile connects and creates the file first.
    ReadIniFile(SystemDef().HostName, folder, r);
    if ((status == kShareStatusTaken && r.ShareStatus != kShareStatusTaken) ||
        (status == kShareStatusFree && r.ShareStatus != kShareStatusFree)) {
        SetShareStatus(folder, status);
        return true;
    }
    return false;
}

// Looks for a lock on the folder in the server's data list. On false, rec may still hold values
// from a row read before an error, so ReadIniFile clears it before going on.
bool TDataInfomation::ReadServerLock(TFbTransaction& tx, const std::string& folder, TDataInfomationRec& rec) {
    const TSystemDef& sd = SystemDef();
    // Upper-casing serves both the table choice and the comparison in the query. "/srv/data/0001"
    // contains "/DATA/" and is looked up in DATALIST; a path without such a folder inside it, even
    // one that ends in "/data", goes to DATALIST_EX.
    const std::string upper = dmtext::Upper(folder);
    const bool inData =
        upper.find("/DATA/") != std::string::npos || upper.find("\\DATA\\") != std::string::npos;
    const std::string table = inData ? "DATALIST" : "DATALIST_EX";
    bool locked = false;
    try {
        TOwnedTransaction own(tx, TTxOnFailure::Rollback);
        {
            TFbStatement st(
                tx,
                "SELECT D.DATALOCK,O.OPCODE,O.OPNAME,D.ENTTEXT,D.DATACODE,D.DATATYPE,D.CODETYPE,"
                "D.SHOUGOU,D.NENDO,D.KISHU,D.KIMATU,D.TANTOU,D.UPDATE_LOCK,D.VER_TEXT,D.VER_MAJOR,"
                "D.VER_MINOR1,D.VER_MINOR2,D.CLOUD,D.READ_ONLY FROM " +
                    table +
                    " D LEFT JOIN OPERATOR O ON(D.GROUPID=O.GROUPID AND D.DATALOCK=O.OPCODE) "
                    "WHERE (D.DATALOCK<>0)AND" +
                    fbsql::UpperBytesEqual("D.PASNAME", "PASNAME") + "AND(D.GROUPID=:GROUPID)");
            st.SetString("PASNAME", upper);
            st.SetInt("GROUPID", sd.GroupId);
            st.Execute();
            while (st.Fetch()) {
                // The query returns only rows whose DATALOCK is not 0, so fetching a row is in
                // itself the proof of a lock.
                locked = true;
                rec.Status = kInfoStatusLocked;
                // The group is put in front of the operator number: operator 15 of group 2 becomes
                // 20015. Equal operator numbers in different groups stay apart while the number is
                // below 10000.
                rec.OpCode = st.AsInt("OPCODE") + sd.GroupId * 10000;
                rec.Operator = st.AsString("OPNAME");
                ReadSharedColumns(st, "DATACODE", "UPDATE_LOCK", rec);
                rec.VerMajor = st.AsInt("VER_MAJOR");
                rec.VerMinor1 = st.AsInt("VER_MINOR1");
                rec.VerMinor2 = st.AsInt("VER_MINOR2");
                rec.Version2 = st.AsString("VER_TEXT");
                rec.CloudShare = static_cast<std::uint8_t>(st.AsInt("CLOUD"));
                rec.ReadOnly = st.AsInt("READ_ONLY");
            }
        }
        own.Commit();
    } catch (const EFbError& e) {
        ReportDbError(e, "TDataInfomation.ReadIniFile", "ロック情報の取得に失敗しました。", true);
        // A failed query counts as "no lock found", and the caller goes on to examine the data set
        // itself.
        locked = false;
    }
    return locked;
}

bool TDataInfomation::ReadIniFile(const std::string& host, const std::string& folder,
                                  TDataInfomationRec& rec) {
    ClearDataInfoRec(rec);
    if (folder.empty()) return true;
    TDM& dm = DM();
    if (IsServerConnection(ServerMode)) {
        // Remembered so that a settings connection opened just for this question is closed at the
        // end, while one the program was already using stays open.
        const bool defWasConnected = dm.DefConnected();
        try {
            if (!defWasConnected) dm.fnAccDefConnected(host, true);
        } catch (const std::exception&) {
            // Not connected: the lock is then read from the data set itself below.
        }
        // A lock in the list settles the answer and the database is not opened. Otherwise,
        // including when the settings database is out of reach, the facts come from the data set
        // itself.
        if (!(dm.DefConnected() && ReadServerLock(dm.IBTransactionDEF(), folder, rec))) {
            ClearDataInfoRec(rec);
            if (dm.fnAccDatConnected(host, folder)) {
                bool ok = false;
                try {
                    ok = GetDataInfoRec(dm.IBTransactionDAT(), rec);
                } catch (const EFbError&) {
                    // Unreadable: the data set counts as free, as one that is not attached.
                }
                // Our own connection is closed before the next line asks whether the data set is
                // in use, so the question is put without it. A data set that could not be read is
                // not asked about and is reported as free.
                dm.AccDatDisConnect();
                rec.Status =
                    ok && dm.AccDatInConnection(1, host, false, folder) ? kInfoStatusInUse : kInfoStatusFree;
            } else {
                rec.Status = kInfoStatusMissing;
            }
        }
        // The connection may have been opened above or may have failed to open; it is closed only
        // if it was absent before and is present now.
        if (!defWasConnected && dm.DefConnected()) dm.AccDefDisConnect();
        return true;
    }
    // Modes above kConnectionGroupServer have neither a local file nor a list to read here; the
    // caller gets the cleared record.
    if (ServerMode > kConnectionGroupServer) return true;

    const std::string dbFile = dmtext::JoinPath(folder, TDM::DataDbFileName());
    const std::string infoFile = DataInfoFilePath(folder);
    const bool hasDb = FileExists(dbFile);
    const bool hasInfo = FileExists(infoFile);
    if (!hasDb && !hasInfo) return false;
    // A missing information file is built by a full cycle: connecting writes it as in use,
    // releasing rewrites it as free. The list is not refreshed, since a read should not change it.
    if (hasDb && !hasInfo) {
        // This platform has no mapped network drives: every folder counts as local.
        if (!ConnectDataSetInUse(host, folder)) {
            rec.Status = kInfoStatusMissing;
            return true;
        }
        ReleaseDataSet(folder, true, false);
    }
    // The file is opened only now because the cycle above may have just created it. Keys that are
    // absent take the given defaults, so a block without operator keys reads as operator 0.
    const TIniFile ini(infoFile);
    rec.Status = static_cast<std::uint8_t>(ini.ReadInteger(kSts, "STATUS", kInfoStatusFree));
    rec.OpCode = ini.ReadInteger(kSts, "OPCODE", 0);
    rec.Operator = ini.ReadString(kSts, "OPERATOR");
    rec.ShareStatus = static_cast<std::uint8_t>(ini.ReadInteger(kSts, "SHARE_STATUS", kShareStatusFree));
    rec.ShareOpCode = ini.ReadInteger(kSts, "SHARE_OPCODE", 0);
    rec.ShareOperator = ini.ReadString(kSts, "SHARE_OPERATOR");
    rec.UpdateLock = ini.ReadInteger(kSts, "UPDATE_LOCK", 0);
    rec.ReadOnly = ini.ReadInteger(kSts, "READ_ONLY", 0);
    rec.DataListName = ini.ReadString(kInfo, "DATALISTNAME");
    rec.Code = ini.ReadString(kInfo, "CODE");
    rec.DataKbn = ini.ReadInteger(kInfo, "DATAKBN", 0);
    rec.CodeKbn = ini.ReadInteger(kInfo, "CODEKBN", 0);
    rec.Shougou = ini.ReadString(kInfo, "SHOUGOU");
    rec.Kana = ini.ReadString(kInfo, "KANA");
    rec.Nendo = ini.ReadInteger(kInfo, "NENDO", 0);
    rec.Kishu = ini.ReadString(kInfo, "KISHU");
    rec.Kimatu = ini.ReadString(kInfo, "KIMATU");
    rec.Tanto = ini.ReadInteger(kInfo, "TANTO", 0);
    rec.Siten = ini.ReadInteger(kInfo, "SITEN", 0);
    rec.SitenCnt = ini.ReadInteger(kInfo, "SITENCNT", 0);
    rec.Bumon = ini.ReadInteger(kInfo, "BUMON", 0);
    rec.BumonCnt = ini.ReadInteger(kInfo, "BUMONCNT", 0);
    rec.Siwake = ini.ReadInteger(kInfo, "SIWAKE", 0);
    rec.TotalSiwake = ini.ReadInteger(kInfo, "TOTALSIWAKE", 0);
    const TVersionRec v = TVersionRec::Parse(ini.ReadString(kInfo, "VERSION1"));
    rec.VerMajor = v.Major;
    rec.VerMinor1 = v.Minor1;
    rec.VerMinor2 = v.Minor2;
    rec.Version2 = ini.ReadString(kInfo, "VERSION2");
    rec.GassanKbn = static_cast<std::uint8_t>(ini.ReadInteger(kInfo, "GASSANKBN", 0));
    rec.UseMyNumber = ini.ReadInteger(kInfo, "USEMYNUMBER", 0);
    rec.CloudShare = static_cast<std::uint8_t>(ini.ReadInteger(kInfo, "CLOUD_SHARE", 0));
    // The name falls back to the company name in the record only; the file keeps its empty
    // DATALISTNAME.
    if (rec.DataListName.empty()) rec.DataListName = rec.Shougou;
    return true;
}

// With a section name, only that block is rebuilt: DATAINFO from the database, another section
// from a cleared record without connecting. An empty name rebuilds the whole file by connecting
// and releasing the data set.
void TDataInfomation::RefreshIniFile(const std::string& folder, const std::string& section) {
    if (!IsLocalConnection(SystemDef().ConnectionMode)) return;
    TDM& dm = DM();
    if (!section.empty()) {
        ClearDataInfoRec(Rec);
        TDataInfomationRec r;
        if (section == kInfo && dm.fnAccDatConnected({}, folder)) {
            try {
                // The facts are read into a local record and copied on success only, because
                // GetDataInfoRec may leave its record partly filled. Rec then remains cleared
                // instead of mixing both.
                if (GetDataInfoRec(dm.IBTransactionDAT(), r)) Rec = r;
            } catch (const EFbError&) {
                // Unreadable: the section is written from the cleared record.
            }
            dm.AccDatDisConnect();
        }
        WriteIniFile(folder, section, Rec);
        return;
    }
    // Release is called only after a successful connect, which has already marked the file as in
    // use; the release turns that mark back to free.
    if (ConnectDataSetInUse({}, folder)) ReleaseDataSet(folder, true, false);
}

// Writes the list name, the update lock and, where the version has it, the read-only flag back
// into the data set. The other fields of rec are ignored. The .ini file is not touched, so it
// shows the new values only after it is written again.
bool TDataInfomation::UpdateDataInfomation(const std::string& host, const std::string& folder,
                                           const TDataInfomationRec& rec) {
    TDM& dm = DM();
    const char* message = "データ情報の更新に失敗しました。";
    if (!dm.fnAccDatConnected(host, folder)) {
        // Also after a failed connection: its parameters must not stay behind for a reconnection.
        dm.AccDatDisConnect();
        return false;
    }
    bool ok = false;
    try {
        TFbTransaction& tx = dm.IBTransactionDAT();
        TOwnedTransaction own(tx, TTxOnFailure::Rollback);
        // A blank name does not erase the stored one: the current ENTTEXT is read and written
        // back.
        std::string name = rec.DataListName;
        if (TrimBlanks(name).empty()) {
            TFbStatement st(tx, "SELECT ENTTEXT FROM ACCDEF1");
            st.Execute();
            if (st.Fetch()) name = st.AsString("ENTTEXT");
        }
        // Cutting comes before trimming because the cut can leave spaces at the new end. A name
        // with a space as its 40th byte is first cut to 40 and then trimmed to 39 or fewer.
        name = dmtext::TrimSpaces(dmtext::CutBytes(name, 40));
        int major = 0, minor1 = 0, minor2 = 0;
        {
            TFbStatement st(tx, "SELECT MAJOR,MINOR1,MINOR2 FROM ACCVERSION");
            st.Execute();
            while (st.Fetch()) {
                major = st.AsInt("MAJOR");
                minor1 = st.AsInt("MINOR1");
                minor2 = st.AsInt("MINOR2");
            }
        }
        // The flag decides both the SQL text and the binding below, which must agree. Without a
        // version row the key is 0 and the column is left out.
        const bool withReadOnly = VersionKey(major, minor1, minor2) >= VersionKey(12, 0, 0);
        TFbStatement up(tx, std::string("UPDATE ACCDEF1 SET ENTTEXT=:ENTTEXT,DATALOCK=:DATALOCK") +
                                (withReadOnly ? ",READ_ONLY=:READ_ONLY" : "") + " WHERE REC=1");
        up.SetString("ENTTEXT", name);
        up.SetInt("DATALOCK", rec.UpdateLock);
        if (withReadOnly) up.SetInt("READ_ONLY", rec.ReadOnly);
        up.Execute();
        own.Commit();
        // Set after the commit, so true means the change is stored; both handlers leave it false.
        ok = true;
    } catch (const EFbError& e) {
        ReportDbError(e, "TDM.UpdateDataInfomation", message, true);
    } catch (const std::exception& e) {
        ShowErrorDetail(message, e.what(), TMsgKind::Error);
    }
    dm.AccDatDisConnect();
    return ok;
}

void TDataInfomation::ShowInfo(const std::string& line1, const std::string& line2) {
    // The message is a member that is used again and its lines are appended, so it is reset first;
    // otherwise the lines of an earlier message would be shown again.
    Message = TMessage2InfoRec{};
    Message.Kind = 2;
    Message.Buttons = 4;
    Message.Caption = "情報";
    Message.Lines.push_back({line1, 0, {}});
    Message.Lines.push_back({line2, 0, {}});
    UI().ShowMessage2(Message);
}

// Decides whether the current operator may use the folder's data. An empty folder is refused; a
// local folder without a database file and a user for whom IsAllSisetuUser holds are accepted
// without connecting. Otherwise the data set is attached for the check and disconnected at the end
// on each path.
bool TDataInfomation::IsDataSiyouKengen(const std::string& folder) {
    if (folder.empty()) return false;
    TDM& dm = DM();
    const TSystemDef& sd = SystemDef();
    const char* message = "データ使用権限の問い合わせに失敗しました。";
    // On this platform the server's files are not visible here; the server modes ask by connecting.
    if ((IsLocalConnection(sd.ConnectionMode) &&
         !FileExists(dmtext::JoinPath(folder, TDM::DataDbFileName()))) ||
        dm.IsAllSisetuUser())
        return true;
    bool rights = false;
    if (!dm.fnAccDatConnected({}, folder)) {
        // Needed after a failed connection too, for the reason given in UpdateDataInfomation.
        dm.AccDatDisConnect();
        return false;
    }
    // Freshly connected: the transaction is this check's own.
    TFbTransaction& tx = dm.IBTransactionDAT();
    try {
        TOwnedTransaction own(tx, TTxOnFailure::Commit);
        rights = dm.fnGetExistsOpeDefSisetu();
        if (rights) {
            // fnGetAccInfo has to succeed before AccInf() is consulted below. The exception is
            // caught by the second handler here, which shows the message and refuses the data.
            if (!dm.fnGetAccInfo()) throw std::runtime_error(message);
            // Both start at 1 so that they are equal when neither branch applies: a data set whose
            // SITEN is not 1 has no facilities to compare, and the operator passes.
            int everyone = 1, mine = 1;
            if (!AccInf().IryouHoujin && AccInf().SITEN == 1) {
                auto count = [&](const std::string& sql, bool withOp) {
                    TFbStatement st(tx, sql);
                    if (withOp) st.SetInt("OPCODE", sd.OpCode);
                    st.Execute();
                    int n = 0;
                    while (st.Fetch())
                        if (!TrimBlanks(st.AsString("SCODE")).empty()) ++n;
                    return n;
                };
                everyone = count(
                    "SELECT S.SCODE,S.SNAME,S.BUMEX,S.XSTR FROM SISETUMST S WHERE (S.SCODE<>'') "
                    "ORDER BY S.SCODE",
                    false);
                mine = count(
                    "SELECT S.SCODE,S.SNAME,S.BUMEX,S.XSTR FROM SISETUMST S INNER JOIN OPLICENSE O ON "
                    "(O.SCODE=S.SCODE) WHERE (S.SCODE<>'') AND (O.OPCODE=:OPCODE) ORDER BY S.SCODE",
                    true);
            } else if (AccInf().IryouHoujin && AccInf().SITEN == 1) {
                // Medical-corporation data lists its facilities per business kind: the operator needs a
                // grant for every facility of every kind, which is the same count.
                auto count = [&](const std::string& sql, bool withOp) {
                    TFbStatement st(tx, sql);
                    if (withOp) st.SetInt("OPCODE", sd.OpCode);
                    st.Execute();
                    return st.Fetch() ? st.AsInt("CNT") : 0;
                };
                everyone = count("SELECT COUNT(*) AS CNT FROM SISETUMST S WHERE (S.SCODE<>'')", false);
                mine = count(
                    "SELECT COUNT(*) AS CNT FROM SISETUMST S INNER JOIN OPLICENSE O ON "
                    "(O.SCODE=S.SCODE) WHERE (S.SCODE<>'') AND (O.OPCODE=:OPCODE)",
                    true);
            }
            // The operator must hold a grant for each facility, not just for some: 5 facilities
            // and 5 granted rows pass, 5 and 4 do not. Two counts of 0 are equal and pass as well.
            rights = everyone == mine;
        }
        if (!rights)
            ShowInfo("このデータを扱う権限がありません、他のデータを選択して下さい。",
                     "権限を付与するには管理者でログインし、「オペレータ登録」より["
                     "選択中のデータを処理します]にチェックを入れて下さい。");
        own.Commit();
    } catch (const EFbError& e) {
        ReportDbError(e, "TDataInfomation.IsDataSiyouKengen", message, true);
        rights = false;
    } catch (const std::exception& e) {
        ShowErrorDetail(message, e.what(), TMsgKind::Error);
        rights = false;
    }
    dm.AccDatDisConnect();
    return rights;
}

bool TDataInfomation::InputDataPassword() {
    return DM().InputDataPassword();
}

// Asks for the data set's password after attaching it. As in IsDataSiyouKengen, an empty folder
// fails, a local folder without a database file passes without a question, and the connection is
// closed at the end whatever the answer.
bool TDataInfomation::IsDataPasswordAuth(const std::string& folder) {
    if (folder.empty()) return false;
    TDM& dm = DM();
    const TSystemDef& sd = SystemDef();
    const char* message = "データのパスワード認証に失敗しました。";
    if (IsLocalConnection(sd.ConnectionMode) && !FileExists(dmtext::JoinPath(folder, TDM::DataDbFileName())))
        return true;
    if (!dm.fnAccDatConnected({}, folder)) {
        dm.AccDatDisConnect();
        return false;
    }
    bool result = false;
    // Freshly connected: the transaction is this check's own.
    TFbTransaction& tx = dm.IBTransactionDAT();
    try {
        TOwnedTransaction own(tx, TTxOnFailure::Commit);
        // If the basic information cannot be read, no password is asked for and the result stays
        // false, without the mismatch message that follows a wrong entry.
        if (dm.fnGetAccInfo()) {
            result = dm.InputDataPassword();
            if (!result)
                ShowInfo("このデータに設定されている「パスワード」と一致しませんでした。",
                         "他のデータを選択して下さい。");
        }
        own.Commit();
    } catch (const EFbError& e) {
        ReportDbError(e, "TDataInfomation.IsDataPasswordAuth", message, true);
        // An error always counts as not authenticated, even when it comes from the commit after a
        // correct password had set result to true.
        result = false;
    } catch (const std::exception& e) {
        ShowErrorDetail(message, e.what(), TMsgKind::Error);
        result = false;
    }
    dm.AccDatDisConnect();
    return result;
}
