/*
 * Loads an operator's settings and the shared system values from the system database, writes the
 * changed ones back, and also removes the logon record and fills the era list. Load and Store wrap
 * Read and Write, so that errors are reported and come back as false; each of the two works in one
 * transaction, which the helpers taking a transaction use without committing it. Rows are found by
 * SystemDef().OpCode, so the logon must have set it first. SysDef holds the operator's row and
 * Shared the system values, and Write saves from both what Read put there.
 */
#include "db/OperatorSettings.h"

#include <algorithm>
#include <memory>

#include "app/ProductSettings.h"
#include "app/SystemDef.h"
#include "db/AccInfo.h"
#include "db/DbConnections.h"
#include "db/DbError.h"
#include "db/OwnedTransaction.h"
#include "db/SettingsStore.h"
#include "db/fb/FbStatement.h"
#include "util/Gengo.h"
#include "util/TextUtil.h"

namespace {

const char kGetFailed[] = "システム情報の取得に失敗しました。\rアプリケーションを終了します。";
const char kPutFailed[] = "システム情報の書き込みに失敗しました。\r現在のシステム設定は保存されません。";

// These two replace a stored 0 in the header gradient colours, and are also what a first start
// inserts.
constexpr std::int32_t kWhite = 16777215;
constexpr std::int32_t kGradDefault2 = 12303291;

// A system common variable read at start-up.
struct TVarDef {
    // The default is kept as text for both kinds: reading passes it on as it is, writing turns it
    // into a number with ToInt.
    const char* Name;
    const char* Type;
    const char* Default;
    bool Group;  // keyed by the group, else by the operator
};

// The order matters: kPartnerDictionaryDefaults is matched to these rows by position, so a row
// added, removed or moved here needs the same change there.
const TVarDef kDictionaryVars[] = {
    {"摘要＿辞書開く区分", regtype::kInt, "1", false},   {"摘要＿連想開く区分", regtype::kInt, "0", false},
    {"摘要＿自動開く区分", regtype::kInt, "1", false},   {"摘要＿入力なし区分", regtype::kInt, "0", false},
    {"取引先＿辞書開く区分", regtype::kInt, "1", false}, {"取引先＿連想開く区分", regtype::kInt, "0", false},
    {"取引先＿自動開く区分", regtype::kInt, "1", false}, {"取引先＿入力なし区分", regtype::kInt, "0", false},
};

// The partner edition's defaults of the same eight variables.
const char* const kPartnerDictionaryDefaults[] = {"0", "1", "1", "0", "1", "0", "0", "0"};

// Written and read for the partner edition alone. WriteDefaultVariables passes each default
// through ToInt, so a text variable added here would be stored as a number.
const TVarDef kPartnerExtraVars[] = {
    {"次項目移動区分", regtype::kInt, "1", false},       {"科目コード桁数", regtype::kInt, "0", false},
    {"補助コード桁数", regtype::kInt, "0", false},       {"部門コード桁数", regtype::kInt, "1", false},
    {"仕訳日付フォーカス", regtype::kInt, "1", false},   {"元帳最終行残高出力区", regtype::kInt, "1", false},
    {"試算表集計出力区分", regtype::kInt, "1", false},   {"元帳１行出力区分", regtype::kInt, "0", false},
    {"元帳付箋マーク出力区", regtype::kInt, "0", false}, {"連想辞書抽出条件区分", regtype::kInt, "1", false},
};

// ReadSystemVariables takes the first two rows by index, as they also fill fields of Shared. They
// must stay in front; new rows belong after them.
const TVarDef kStartupVars[] = {
    {"データ破損チェック区", regtype::kInt, "1", true},
    {"サーバのデータの場所", regtype::kInt, "0", true},
    {"試算表タイトル", regtype::kText, "試　算　表", false},
    {"２期試算表タイトル", regtype::kText, "２期比較試算表", false},
    {"全科目ＢＳタイトル", regtype::kText, "資産・負債・純資産", false},
    {"全科目資産タイトル", regtype::kText, "資産の部", false},
    {"全科目負債タイトル", regtype::kText, "負債・純資産の部", false},
    {"全科目ＰＬタイトル", regtype::kText, "損益", false},
    {"定形A4資産タイトル", regtype::kText, "資産の部", false},
    {"定形A4負債タイトル", regtype::kText, "負債・純資産の部", false},
    {"定形A4ＰＬタイトル", regtype::kText, "損益", false},
    {"定形A4販売費タイトル", regtype::kText, "販売費・一般管理費", false},
    {"定形A3ＢＳタイトル", regtype::kText, "資産・負債・純資産", false},
    {"定形A3ＰＬタイトル", regtype::kText, "損益", false},
};

// Gives the form kept in Shared.Variables, so 5 becomes "5" and true becomes "TRUE". A value of
// another kind becomes empty text.
std::string ValueText(const TRegValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "TRUE" : "FALSE";
    return {};
}

// Text is not parsed: a value that holds the string "5" still gives def.
std::int32_t ValueInt(const TRegValue& v, std::int32_t def) {
    if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
    return def;
}

// std::stol stops at the first character that is no digit, so "12x" gives 12; empty text and
// numbers out of its range throw and give 0.
std::int32_t ToInt(const std::string& text) {
    try {
        return static_cast<std::int32_t>(std::stol(text));
    } catch (const std::exception&) {
        return 0;  // a stored dictionary switch that is not a number is off
    }
}

// Bits are counted from 1 at the low end: Bit(4, 3) shifts 4 right by two places and gives 1.
std::int32_t Bit(std::int32_t word, int n) {
    return (word >> (n - 1)) & 1;
}

}  // namespace

std::int32_t TSysDefRec::Reserve2() const {
    return (Reserve2Bit[1] ? 1 : 0) | (Reserve2Bit[2] ? 2 : 0);
}

// Bits 5 and 6 hold one choice instead of two switches. Switches 1 and 3 with choice 2 give 1 + 4
// + 32 = 37. Bits outside the list and the choice are written as 0.
std::int32_t TSysDefRec::Reserve4() const {
    std::int32_t w = 0;
    for (int n : {1, 2, 3, 4, 7, 8, 9, 10, 11})
        if (Reserve4Bit[n]) w |= 1 << (n - 1);
    if (Reserve4Choice == 1) w |= 1 << 4;
    if (Reserve4Choice == 2) w |= 1 << 5;
    return w;
}

void TSysDefRec::SetReserve2(std::int32_t word) {
    Reserve2Bit[1] = Bit(word, 1) != 0;
    Reserve2Bit[2] = Bit(word, 2) != 0;
}

// Reverse of Reserve4(): 37 sets switches 1 and 3 and choice 2. If both choice bits are set, bit 5
// wins, so 48 becomes choice 1 and is written back as 16. The list of switches must match the one
// in Reserve4().
void TSysDefRec::SetReserve4(std::int32_t word) {
    for (int n : {1, 2, 3, 4, 7, 8, 9, 10, 11}) Reserve4Bit[n] = Bit(word, n) != 0;
    Reserve4Choice = Bit(word, 5) ? 1 : Bit(word, 6) ? 2 : 0;
}

// Fills a local record and moves it into SysDef at the end, so a column that cannot be read leaves
// the earlier settings whole.
void TOperatorSettings::ReadSysDefRow(TFbStatement& st) {
    TSysDefRec r;
    r.DataDir = st.AsString("DATADIR");
    r.PrinterName = st.AsString("PRINTERNAME");
    r.FontName = st.AsString("FONTNAME");
    r.ZenkaiDrive = st.AsString("ZENKAIDRIVE");
    r.SSTR = st.AsString("SSTR");
// Expands to one assignment per listed column, for which the field and the column must have the
// same name. Write uses the same list, so a column added there is read and saved together.
#define RENDO_SYSDEF_READ(name) r.name = st.AsInt(#name);
    RENDO_SYSDEF_INT_COLUMNS(RENDO_SYSDEF_READ)
#undef RENDO_SYSDEF_READ
    r.SetReserve2(st.AsInt("RESERVE2"));
    r.SetReserve4(st.AsInt("RESERVE4"));
    // A stored 0 counts as not set and cannot be kept as a colour; the replacement goes to the
    // database with the next Write.
    if (r.ColHeaderGradColor1 == 0) r.ColHeaderGradColor1 = kWhite;
    if (r.ColHeaderGradColor2 == 0) r.ColHeaderGradColor2 = kGradDefault2;
    SysDef = std::move(r);
}

// Runs once for an operator, when Read has just inserted the row. For the partner edition the
// eight dictionary variables are put twice, and the second pass has to stay last so that the
// partner values remain.
void TOperatorSettings::WriteDefaultVariables(TFbTransaction& tx) {
    const bool partner = SystemDef().OemEdition == 1;
    if (!partner) {
        for (const auto& v : kDictionaryVars) funcPutSysReg(tx, v.Name, v.Type, TRegValue(ToInt(v.Default)));
        return;
    }
    for (const auto& v : kDictionaryVars) funcPutSysReg(tx, v.Name, v.Type, TRegValue(ToInt(v.Default)));
    for (const auto& v : kPartnerExtraVars) funcPutSysReg(tx, v.Name, v.Type, TRegValue(ToInt(v.Default)));
    int i = 0;
    for (const auto& v : kDictionaryVars)
        funcPutSysReg(tx, v.Name, v.Type, TRegValue(ToInt(kPartnerDictionaryDefaults[i++])));
}

void TOperatorSettings::ReadSystemVariables(TFbTransaction& tx) {
    const TSystemDef& sd = SystemDef();
    const bool partner = sd.OemEdition == 1;
    auto read = [&](const TVarDef& v, const char* def) {
        // Starts as empty text, so a read that leaves it untouched makes ValueInt return its
        // fallback.
        TRegValue value = std::string();
        const std::int32_t key = v.Group ? SysRegGroupKey(sd.GroupId) : sd.OpCode;
        // Only a successful read is entered under the name; Write later skips dictionary variables
        // that have no entry.
        if (funcGetSysReg(tx, v.Name, v.Type, value, key, def)) Shared.Variables[v.Name] = ValueText(value);
        return value;
    };
    Shared.DataBrokenCheck = ValueInt(read(kStartupVars[0], kStartupVars[0].Default), 1);
    Shared.ServerDataPlace = ValueInt(read(kStartupVars[1], kStartupVars[1].Default), 0);
    for (std::size_t i = 2; i < std::size(kStartupVars); ++i) read(kStartupVars[i], kStartupVars[i].Default);
    int i = 0;
    // The index moves on with each row because the partner branch is the one evaluated every time;
    // the other edition never uses it.
    for (const auto& v : kDictionaryVars) read(v, partner ? kPartnerDictionaryDefaults[i++] : v.Default);
    if (partner)
        for (const auto& v : kPartnerExtraVars) read(v, v.Default);
}

void TOperatorSettings::Read() {
    TSystemDef& sd = SystemDef();
    TFbTransaction& tx = conns_.DefTransaction();
    // The caller ends the application after a failure: nothing of a first start is kept.
    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    {
        // Held by pointer so that it can be closed before the insert and opened again after it.
        auto select = std::make_unique<TFbStatement>(tx, "SELECT * FROM SYSDEF WHERE OPCODE=:OPCODE");
        select->SetInt("OPCODE", sd.OpCode);
        select->Execute();
        bool found = select->Fetch();
        if (!found) {
            select.reset();
            const bool partner = sd.OemEdition == 1;
            // Names only the columns whose start value is set here; the others are left to the
            // table. The second select below then reads the complete row, so a first start and a
            // later one fill SysDef the same way.
            TFbStatement ins(
                tx,
                "INSERT INTO SYSDEF(OPCODE,SankakuPlus,ColHeaderColor,ColHeaderGradColor1,"
                "ColHeaderGradColor2,ClientColor,ClientColor1,ClientColor2,TotalColor,ActiveColor,"
                "NetColor1,NetColor2,PLineColor1,PLineColor2,DICSWITCH,DicTekAuto,DicTorAuto)"
                "VALUES(:OPCODE,1,:ColHeaderColor,:ColHeaderGradColor1,:ColHeaderGradColor2,"
                ":ClientColor,:ClientColor1,:ClientColor2,:TotalColor,:ActiveColor,:NetColor1,"
                ":NetColor2,:PLineColor1,:PLineColor2,:DICSWITCH,:DicTekAuto,:DicTorAuto)");
            ins.SetInt("OPCODE", sd.OpCode);
            // Screen colours of a first start; the partner edition has its own scheme.
            ins.SetInt("ColHeaderColor", partner ? RgbColor(214, 226, 240) : RgbColor(224, 236, 255));
            ins.SetInt("ColHeaderGradColor1", kWhite);
            ins.SetInt("ColHeaderGradColor2", kGradDefault2);
            ins.SetInt("ClientColor", partner ? RgbColor(240, 244, 248) : RgbColor(255, 255, 255));
            ins.SetInt("ClientColor1", partner ? RgbColor(232, 240, 248) : RgbColor(255, 255, 230));
            ins.SetInt("ClientColor2", partner ? RgbColor(220, 232, 244) : RgbColor(230, 255, 230));
            ins.SetInt("TotalColor", partner ? RgbColor(255, 248, 220) : RgbColor(255, 240, 225));
            ins.SetInt("ActiveColor", partner ? RgbColor(200, 220, 255) : RgbColor(255, 255, 160));
            ins.SetInt("NetColor1", 14155735);
            ins.SetInt("NetColor2", 14155735);
            ins.SetInt("PLineColor1", 30976);
            ins.SetInt("PLineColor2", 30976);
            ins.SetInt("DICSWITCH", partner ? 2 : 0);
            ins.SetInt("DicTekAuto", partner ? 2 : 1);
            ins.SetInt("DicTorAuto", partner ? 0 : 1);
            ins.Execute();
            // Must come before ReadSystemVariables, which then finds these values in the same
            // transaction.
            WriteDefaultVariables(tx);
            select = std::make_unique<TFbStatement>(tx, "SELECT * FROM SYSDEF WHERE OPCODE=:OPCODE");
            select->SetInt("OPCODE", sd.OpCode);
            select->Execute();
            found = select->Fetch();
        }
        if (found) ReadSysDefRow(*select);
    }
    // The data folder lives in SystemDef() while the program runs; Write copies it back into
    // SysDef before saving.
    sd.DataPath = SysDef.DataDir;
    ReadSystemIni(tx);
    ReadSystemVariables(tx);
    ReadSystemVersion(tx);
    // The single commit covers the new row, its variables and all reads, so a failure in a later
    // step also undoes the insert.
    own.Commit();
}

// Read's transaction object is gone by the time the error reaches RunReported, so the report,
// which may reconnect, does not find it still held.
bool TOperatorSettings::Load() {
    return RunReported("TDM.fnGetSysDef", kGetFailed, [&] { Read(); });
}

void TOperatorSettings::ReadSystemIni(TFbTransaction& tx) {
    // These two are reset because their rows may be missing. The office texts and the three
    // reserve values keep what they had when there is no row 10.
    Shared.HasSystemIni10 = false;
    Shared.AllSisetu = 0;
    TFbStatement ini(
        tx, "SELECT RESERVE1,RESERVE2,RESERVE3,RESERVE4,RESERVE5,SSTR FROM SYSTEMINI WHERE REC=:REC");
    ini.SetInt("REC", 10);
    ini.Execute();
    if (ini.Fetch()) {
        Shared.HasSystemIni10 = true;
        const std::string sstr = ini.AsString("SSTR");
        Shared.OfficeName = Shared.OfficeAddress = Shared.OfficeTel = {};
        std::size_t start = 0;
        // Splits the text at each CR or LF. For "NAME=A\r\nTEL=1" the pieces are "NAME=A", an
        // empty one between CR and LF, which has no "=" and is passed over, and "TEL=1". The test
        // allows start to equal the size, which substr accepts, so a line break at the end is
        // harmless.
        while (start <= sstr.size()) {
            const std::size_t end = sstr.find_first_of("\r\n", start);
            const std::string l =
                TrimBlanks(sstr.substr(start, end == std::string::npos ? end : end - start));
            // Split at the first "=", so a value may contain more of them. The key ignores letter
            // case, but a blank before the "=" stays part of it and prevents a match.
            const auto eq = l.find('=');
            if (eq != std::string::npos) {
                const std::string key = AsciiUpper(l.substr(0, eq));
                if (key == "NAME") Shared.OfficeName = l.substr(eq + 1);
                if (key == "JYUSHO") Shared.OfficeAddress = l.substr(eq + 1);
                if (key == "TEL") Shared.OfficeTel = l.substr(eq + 1);
            }
            if (end == std::string::npos) break;
            start = end + 1;
        }
        Shared.SysIniReserve1 = ini.AsInt("RESERVE1");
        Shared.SysIniReserve2 = ini.AsInt("RESERVE2");
        Shared.SysIniReserve3 = ini.AsInt("RESERVE3");
    }
    // Closed so that the same statement can run again with another REC.
    ini.Close();
    ini.SetInt("REC", 20);
    ini.Execute();
    if (ini.Fetch()) Shared.AllSisetu = ini.AsInt("RESERVE1");
    ini.Close();
}

void TOperatorSettings::ReadSystemVersion(TFbTransaction& tx) {
    Shared.SysVerMajor = Shared.SysVerMinor1 = Shared.SysVerMinor2 = 0;
    // The failure is caught here because it would otherwise leave Read and undo the whole load for
    // a version number.
    try {
        TFbStatement ver(
            tx, "SELECT MAJOR,MINOR1,MINOR2 FROM VERSION ORDER BY MAJOR DESC,MINOR1 DESC,MINOR2 DESC");
        ver.Execute();
        // The rows come highest version first, so one fetch is enough.
        if (ver.Fetch()) {
            Shared.SysVerMajor = ver.AsInt("MAJOR");
            Shared.SysVerMinor1 = ver.AsInt("MINOR1");
            Shared.SysVerMinor2 = ver.AsInt("MINOR2");
        }
    } catch (const std::exception&) {
        // An unreadable system version stays 0.0.0.
    }
}

// Updates the row that Read found or inserted and does not create one. The row and the variables
// are saved together or not at all.
void TOperatorSettings::Write() {
    const TSystemDef& sd = SystemDef();
    TFbTransaction& tx = conns_.DefTransaction();
    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    SysDef.DataDir = sd.DataPath;
    std::string sql =
        "UPDATE SYSDEF SET DataDir=:DataDir,PrinterName=:PrinterName,FontName=:FontName,"
        "ZenkaiDrive=:ZenkaiDrive,SSTR=:SSTR,Reserve2=:Reserve2,Reserve4=:Reserve4";
// Adds ",X=:X" for each listed column; the binding below walks the same list, so each parameter in
// the text gets a value.
#define RENDO_SYSDEF_SET(name) sql += "," #name "=:" #name;
    RENDO_SYSDEF_INT_COLUMNS(RENDO_SYSDEF_SET)
#undef RENDO_SYSDEF_SET
    sql += " WHERE OPCODE=:OPCODE";
    TFbStatement up(tx, sql);
    up.SetString("DataDir", SysDef.DataDir);
    up.SetString("PrinterName", SysDef.PrinterName);
    up.SetString("FontName", SysDef.FontName);
    up.SetString("ZenkaiDrive", SysDef.ZenkaiDrive);
    up.SetString("SSTR", SysDef.SSTR);
    up.SetInt("Reserve2", SysDef.Reserve2());
    up.SetInt("Reserve4", SysDef.Reserve4());
#define RENDO_SYSDEF_BIND(name) up.SetInt(#name, SysDef.name);
    RENDO_SYSDEF_INT_COLUMNS(RENDO_SYSDEF_BIND)
#undef RENDO_SYSDEF_BIND
    up.SetInt("OPCODE", sd.OpCode);
    up.Execute();
    // Of the variables, only the dictionary switches are written back. One that was never read is
    // skipped, so that no made-up value replaces the stored one.
    for (const auto& v : kDictionaryVars) {
        const auto it = Shared.Variables.find(v.Name);
        if (it == Shared.Variables.end()) continue;
        funcPutSysReg(tx, v.Name, v.Type, TRegValue(ToInt(it->second)));
    }
    own.Commit();
}

bool TOperatorSettings::Store() {
    return RunReported("TDM.fnPutSysDef", kPutFailed, [&] { Write(); });
}

void TOperatorSettings::DeleteLogonRecord() {
    const TSystemDef& sd = SystemDef();
    if (!conns_.DefConnected()) return;
    // The record is keyed by the operator unless the settings source is 1, 2 or 3: group 5 then
    // gives 50001 for sources 1 and 2, and 50002 for source 3.
    std::int32_t key = sd.OpCode;
    if (sd.SettingsSource == 1 || sd.SettingsSource == 2) key = sd.GroupId * 10000 + 1;
    if (sd.SettingsSource == 3) key = sd.GroupId * 10000 + 2;
    // The own transaction outlives the report: a reconnection in the report finds it still held.
    TOwnedTransaction own(conns_.DefTransaction(), TTxOnFailure::Rollback);
    const bool done = RunReported("TDM.DeleteLogonInfo", "ログイン情報の削除に失敗しました。", [&] {
        TFbStatement st(conns_.DefTransaction(), "DELETE FROM LOGONUSERLIST WHERE OPCODE=:OPCODE");
        st.SetInt("OPCODE", key);
        st.Execute();
        // Inside the reported step, so that a failing commit is reported like a failing delete.
        own.Commit();
    });
    if (!done) own.EndAfterFailure();
}

// Does not report errors: with no connection, an empty table or a failed read, the built-in eras
// are used and the program goes on.
void TOperatorSettings::LoadEras() {
    TGengoArray list;
    if (conns_.DefConnected()) {
        TFbTransaction& tx = conns_.DefTransaction();
        TOwnedTransaction own(tx, TTxOnFailure::Commit);
        try {
            TFbStatement cnt(tx, "SELECT COUNT(*) AS RECCNT FROM GENGO");
            cnt.Execute();
            // The count just reserves space, and a negative one is taken as 0; the rows fetched
            // below decide the length.
            if (cnt.Fetch()) list.reserve(static_cast<std::size_t>(std::max(0, cnt.AsInt("RECCNT"))));
            TFbStatement st(tx,
                            "SELECT GNAME,GSIGN,STARTDATE,YEAROFFSET FROM GENGO ORDER BY YEAROFFSET DESC");
            st.Execute();
            while (st.Fetch()) {
                TGengoRec g;
                g.Name = st.AsString("GNAME");
                g.Sign = st.AsString("GSIGN");
                g.StartDate = st.AsDate("STARTDATE");
                g.YearOffset = st.AsInt("YEAROFFSET");
                list.push_back(std::move(g));
            }
            own.Commit();
        } catch (const std::exception&) {
            // An unreadable era table leaves the built-in eras in force.
            list.clear();
            own.EndAfterFailure();
        }
    }
    // The list is empty here after a failure too, because the handler drops the rows already read;
    // a partly read table is never put in force.
    SetGengoList(list.empty() ? DefaultGengoList() : std::move(list));
    SetEraDisplay(AccInf().GENGOU_FLG != 0);
}
