// The opened data set's basic settings (ACCDEF1 and the values derived from it).
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "app/SystemDef.h"
#include "db/DM.h"
#include "db/DbError.h"
#include "db/OwnedTransaction.h"
#include "db/SettingsStore.h"
#include "db/TextCodec.h"
#include "db/fb/FbError.h"
#include "db/fb/FbStatement.h"
#include "util/Gengo.h"

namespace {

const char kAccInfoFailed[] = "基本情報の取得に失敗しました。\r";
const char kDataTypeError[] = "このプログラムでは、該当のデータタイプを処理することが出来ません。";
const char kCodeTypeError[] = "このプログラムでは、該当のコードタイプを処理することが出来ません。";

// The buffer holds the longest text used here: "(DataType=" with an eleven-character negative
// number, the bracket and the terminator takes 23 of the 32 bytes. A longer format would be cut
// off, not overrun.
std::string WithNumber(const char* message, const char* format, int value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    return std::string(message) + buf;
}

// A value of another kind, or one never filled, counts as 0 instead of raising an error.
std::int32_t IntOf(const TRegValue& v) {
    if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
    return 0;
}

std::string TextOf(const TRegValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return {};
}

// Closing month of a date under closing day sime (99: month end), as a month count.
int ClosingMonth(TDate d, int sime) {
    int y = 0, m = 0, day = 0;
    d.Decode(y, m, day);
    // Counting months from year 0 lets two dates be subtracted across a year end. With closing day
    // 20, 2024-04-21 gives 2024*12+3 = 24291 and, as 21 is past the closing day, moves on to
    // 24292, the May closing; 2024-04-20 stays at 24291.
    int months = y * 12 + (m - 1);
    if (sime != 99 && sime >= 1 && day > sime) ++months;
    return months;
}

// Leaves one number free after each three months: 1-3 become 0-2, 4-6 stay 4-6, 7-9 become 8-10
// and 10-12 become 12-14, so 3, 7 and 11 do not occur. A value outside 1 to 12 gives 0, the same
// as month 1.
int StartPeriodNo(int kaisino) {
    if (kaisino >= 1 && kaisino <= 3) return kaisino - 1;
    if (kaisino >= 4 && kaisino <= 6) return kaisino;
    if (kaisino >= 7 && kaisino <= 9) return kaisino + 1;
    if (kaisino >= 10 && kaisino <= 12) return kaisino + 2;
    return 0;
}

// Uses the numbering of StartPeriodNo, but gives one more than it does for the same month, so the
// result lies just past the last month. From 2024-04-01 to 2025-03-31 with sime 99, g is 24302 -
// 24291 = 11 and the result 15, where StartPeriodNo(12) is 14. A span that is negative or longer
// than twelve closing months gives -1.
int EndPeriodNo(TDate kishu, TDate kimatu, int sime) {
    const int g = ClosingMonth(kimatu, sime) - ClosingMonth(kishu, sime);
    if (g >= 0 && g <= 2) return g + 1;
    if (g >= 3 && g <= 5) return g + 2;
    if (g >= 6 && g <= 8) return g + 3;
    if (g >= 9 && g <= 11) return g + 4;
    return -1;
}

// Column names fnGetAccTotalName may put into its statement.
bool IsTotalNameColumn(const std::string& column) {
    return column == "PLUSNAME" || column == "MINUSNAME";
}

}  // namespace

// Also serves as the check on the data type: fnGetAccInfo calls it while reading the row, and the
// exception for an unknown type ends the load.
std::string TDM::GetDataTypeName(int dataType) {
    switch (dataType) {
        case 1:
            return "法人";
        case 2:
            return "個人";
        case 3:
            return "医療法人";
        default:
            throw std::runtime_error(WithNumber(kDataTypeError, "(DataType=%d)", dataType));
    }
}

std::string TDM::GetCodeTypeName(int dataType, int codeType, bool withPrefix) {
    if (withPrefix) {
        // The data type is resolved first, so an unknown one throws before the code type is looked
        // at. Types whose code has no name show the type alone: (2, 3, true) gives "個人／クリニック", (1,
        // 1, true) just "法人".
        const std::string type = GetDataTypeName(dataType);
        const std::string code = GetCodeTypeName(dataType, codeType, false);
        return code.empty() ? type : type + "／" + code;
    }
    switch (dataType) {
        case 1:
            if (codeType == 1) return {};
            throw std::runtime_error(WithNumber(kDataTypeError, "(CodeType=%d)", codeType));
        case 2:
            switch (codeType) {
                case 1:
                    return "一般";
                case 2:
                    return "不動産";
                case 3:
                    return "クリニック";
                case 4:
                    return "農業";
                default:
                    throw std::runtime_error(WithNumber(kCodeTypeError, "(CodeType=%d)", codeType));
            }
        case 3:
            if (codeType == 1) return {};
            throw std::runtime_error(WithNumber(kCodeTypeError, "(CodeType=%d)", codeType));
        default:
            throw std::runtime_error(WithNumber(kDataTypeError, "(DataType=%d)", dataType));
    }
}

// Handles its own failures, so when fnGetAccInfo calls it a failed lookup is reported and leaves
// that one name empty while the load goes on. If several rows share a KGROUP, the last one fetched
// wins.
std::string TDM::fnGetAccTotalName(const std::string& kgroup, const std::string& column) {
    // The column name is the one piece of this statement that cannot be bound.
    if (!IsTotalNameColumn(column)) return {};
    std::string result;
    try {
        TFbTransaction& tx = IBTransactionDAT();
        TOwnedTransaction own(tx, TTxOnFailure::Commit);
        {
            // The block ends the statement's life before the commit below.
            TFbStatement st(tx, "SELECT " + column + " FROM ACCTOTALNAME WHERE KGROUP=:KGROUP");
            st.SetString("KGROUP", kgroup);
            st.Execute();
            while (st.Fetch()) result = st.AsString(column);
        }
        own.Commit();
        return result;
    } catch (const EFbError& e) {
        ReportDbError(e, "TDM.fnGetAccTotalName", "集計名称の取得に失敗しました。", true);
    } catch (const std::exception& e) {
        ShowErrorDetail("集計名称の取得に失敗しました。", e.what(), TMsgKind::Error);
    }
    return {};
}

// Needs DATATYPE, CODETYPE, IryouHoujin and FUMEI_KCODE already set in the record, so it can run
// only after the ACCDEF1 row has been read and IryouHoujin derived.
void TDM::SetSystemCodes(TFbTransaction& tx, TACCINF& a) {
    std::vector<std::string> names = {"現金", "仮払消費税", "仮受消費税", "繰越利益剰余金", "諸口"};
    if (a.DATATYPE == 1) names.insert(names.end(), {"受取手形", "割引手形", "裏書手形"});
    if (a.DATATYPE == 2) names.insert(names.end(), {"事業主貸", "事業主借", "元入金"});
    // The same condition as IryouHoujin, which selects "前期繰越利益" as the carry-forward account
    // further down; change both together or that name is no longer looked up.
    if (a.DATATYPE == 3 && a.CODETYPE == 1)
        names.insert(names.end(), {"給料", "賞与", "賞与引当金繰入額", "退職給付費用", "前期繰越利益"});
    // The inner join drops a name whose KCODE has no row in KAMOKUMST, so such an account counts
    // as not found.
    TFbStatement st(tx,
                    "SELECT A.KCODE,K.USERCODE FROM ACCDEF2 A INNER JOIN KAMOKUMST K ON (A.KCODE=K.KCODE) "
                    "WHERE A.KNAME=:NAME");
    a.SystemCodes.clear();
    for (const auto& name : names) {
        st.SetString("NAME", name);
        st.Execute();
        // A name without a row gets no entry at all, so readers of the map must expect it to be
        // absent. When several rows match, the first one counts.
        if (st.Fetch()) a.SystemCodes[name] = {st.AsString("KCODE"), st.AsString("USERCODE")};
        // The one statement is executed again for the next name, so its result is closed first.
        st.Close();
    }
    const char* carry = a.IryouHoujin ? "前期繰越利益" : "繰越利益剰余金";
    const auto it = a.SystemCodes.find(carry);
    // Without a carry-forward account the code is reset to an empty record, not left at an earlier
    // value.
    a.KurikosiCode = it == a.SystemCodes.end() ? TSysAccountCode{} : it->second;

    TFbStatement fumei(tx, "SELECT USERCODE FROM KAMOKUMST WHERE KCODE=:KCODE");
    fumei.SetString("KCODE", a.FUMEI_KCODE);
    fumei.Execute();
    a.FumeiUserCode = fumei.Fetch() ? fumei.AsString("USERCODE") : std::string();
}

// Reads VerMajor, so the data version must be in the record beforehand. Entries whose result is
// dropped are still requested, because asking the store for a setting can create its default
// there.
void TDM::ReadSettingsStore(TFbTransaction& tx, TACCINF& a) {
    const char* kBasic = "基本設定";
    auto get = [&](const char* group, const char* name, const char* type, const char* def) {
        TRegValue v;
        AccRegGet(tx, group, name, type, v, def);
        return v;
    };
    a.KakoMeisaiTorikomi = IntOf(get(kBasic, "過去明細取り込み", regtype::kInt, "0"));
    // Only this entry may fail with a database error and fall back to 0; an error at one of the
    // others leaves the function and ends the whole load.
    try {
        a.GassanKbn = IntOf(get(kBasic, "合算データ区分", regtype::kInt, "0"));
    } catch (const EFbError&) {
        a.GassanKbn = 0;
    }
    a.GassanCount = IntOf(get(kBasic, "合算データ数", regtype::kInt, "0"));
    get(kBasic, "一括税抜処理", regtype::kInt, "0");
    a.IkkatuZeinuki = 0;  // the batch tax exclusion is never on in this program
    a.KamokuKeta = IntOf(get(kBasic, "科目コード桁数", regtype::kInt, "0"));
    a.HojoKeta = IntOf(get(kBasic, "補助コード桁数", regtype::kInt, "0"));
    a.BumonKeta = IntOf(get(kBasic, "部門コード桁数", regtype::kInt, "0"));
    get("減価償却設定", "250%定率法で償却する経過措置", regtype::kInt, "0");
    get("減価償却設定", "200%定率法で償却する経過措置", regtype::kInt, "0");
    a.PrintKikanKbn = IntOf(get(kBasic, "印刷用期間使用区分", regtype::kInt, "0"));
    const TRegValue ps = get(kBasic, "印刷用期間（期首）", regtype::kDate, "0");
    const TRegValue pe = get(kBasic, "印刷用期間（期末）", regtype::kDate, "0");
    // Anything the store returns that is not a date becomes a default TDate, so std::get cannot
    // throw here.
    a.PrintKikanStart = std::holds_alternative<TDate>(ps) ? std::get<TDate>(ps) : TDate();
    a.PrintKikanEnd = std::holds_alternative<TDate>(pe) ? std::get<TDate>(pe) : TDate();
    a.KobetuGenkaKbn = IntOf(get(kBasic, "個別原価使用区分", regtype::kInt, "0"));
    a.KobetuGenkaName = TextOf(get(kBasic, "個別原価別名", regtype::kText, "個別原価"));
    a.KobetuGenkaKeta = IntOf(get(kBasic, "個別原価コード桁数", regtype::kInt, "0"));
    a.MyNumberUse = IntOf(get(kBasic, "＃USE", regtype::kInt, "0"));
    a.MyNumberKey = TextOf(get(kBasic, "＃KEY", regtype::kText, ""));
    a.MyNumberValue = TextOf(get(kBasic, "＃VALUE", regtype::kText, ""));
    a.CloudKbn = IntOf(get("通信設定", "クラウド区分", regtype::kInt, "0"));
    a.DataPassword = TextOf(get(kBasic, "データパスワード", regtype::kText, ""));
    if (a.VerMajor > 6) {
        // Kept apart until unscrambled after the commit.
        pendingPasswordV2_ = TextOf(get(kBasic, "データパスワードV2", regtype::kText, ""));
    }
    // True only for a stored boolean that is true; a value of another kind counts as false.
    auto flag = [](const TRegValue& v) { return std::holds_alternative<bool>(v) && std::get<bool>(v); };
    a.TaxRate3 = flag(get(kBasic, "使用税率3%", regtype::kBool, "FALSE"));
    a.TaxRate5 = flag(get(kBasic, "使用税率5%", regtype::kBool, "FALSE"));
    // Unlike the two rates above, this one is on by default.
    a.TaxRate8 = flag(get(kBasic, "使用税率8%", regtype::kBool, "TRUE"));
}

// Collects everything in a local record and moves it into AccInf() as the last step but one, so a
// failure on the way leaves the previous settings untouched. The order is fixed by dependencies:
// the row, the values derived from its types, the accounts, the version, the store, and after the
// commit the decoding and the periods.
bool TDM::fnGetAccInfo() {
    TACCINF a;
    // Drops a password left from an earlier call; a data set below version 7 does not fill this
    // member.
    pendingPasswordV2_.clear();
    try {
        TFbTransaction& tx = IBTransactionDAT();
        // Commits on failure too, so defaults the settings store has created by then are kept.
        TOwnedTransaction own(tx, TTxOnFailure::Commit);
        {
            // This block closes the row's statement before the later queries and the commit.
            TFbStatement st(tx, "SELECT * FROM ACCDEF1");
            st.Execute();
            if (!st.Fetch()) throw std::runtime_error("基本設定(ACCDEF1)のレコードが見つかりませんでした。");
            auto i = [&](const char* c) { return st.AsInt(c); };
            auto s = [&](const char* c) { return st.AsString(c); };
            auto d = [&](const char* c) { return st.AsDate(c); };
            auto has = [&](const char* c) { return st.HasColumn(c); };
            a.GROUPID = i("GROUPID");
            a.ENTTEXT = s("ENTTEXT");
            a.SERIAL = s("SERIAL");
            a.TANTOU = i("TANTOU");
            a.GYOUSHU = i("GYOUSHU");
            a.DATATYPE = i("DATATYPE");
            // Placed right after the read so that a data type this program cannot handle stops the
            // load here; CODETYPE is checked the same way two lines down.
            a.DataTypeName = GetDataTypeName(a.DATATYPE);
            a.CODETYPE = i("CODETYPE");
            a.CodeTypeName = GetCodeTypeName(a.DATATYPE, a.CODETYPE, false);
            a.SCODE1 = s("SCODE1");
            a.SCODE2 = s("SCODE2");
            a.SKANA = s("SKANA");
            a.SHOUGOU = s("SHOUGOU");
            a.POST = s("POST");
            a.ADD1 = s("ADD1");
            a.ADD2 = s("ADD2");
            a.TEL = s("TEL");
            a.AO_ADD1 = s("AO_ADD1");
            a.AO_ADD2 = s("AO_ADD2");
            a.AO_KANA = s("AO_KANA");
            a.AO_SIMEI = s("AO_SIMEI");
            a.AO_GYOUSHU = s("AO_GYOUSHU");
            a.AO_YAGO = s("AO_YAGO");
            a.AO_KANYU = s("AO_KANYU");
            a.AO_TEL = s("AO_TEL");
            a.AO_SHOKUGYO1 = s("AO_SHOKUGYO1");
            a.AO_SHOKUGYO2 = s("AO_SHOKUGYO2");
            a.MAIL = s("MAIL");
            a.zzKISHU = d("ZZKISHU");
            a.zKISHU = d("ZKISHU");
            a.NENDO = i("NENDO");
            a.KISHU = d("KISHU");
            a.KIMATU = d("KIMATU");
            a.KAISI = d("KAISI");
            a.SIME = i("SIME");
            // Days 28 and later all mean month end, which ClosingMonth knows as 99: 31 becomes 99,
            // while 27 stays 27.
            if (a.SIME > 27) a.SIME = 99;
            a.KAISINO = i("KAISINO");
            a.GENGOU_FLG = i("GENGOU_FLG");
            a.GENGOU_HOSEI = i("GENGOU_HOSEI");
            a.GENGOU_NAME = s("GENGOU_NAME");
            a.YAKUMEI1 = s("YAKUMEI1");
            a.YAKUMEI2 = s("YAKUMEI2");
            a.YAKUMEI3 = s("YAKUMEI3");
            for (int n = 0; n < 5; ++n) {
                // The columns are numbered from 1, the array from 0: OLD_TAX_RATE1 fills element
                // 0.
                const std::string k = std::to_string(n + 1);
                a.OLD_TAX_RATE[n] = st.AsCurrency("OLD_TAX_RATE" + k);
            }
            for (int n = 0; n < 5; ++n) {
                const std::string k = std::to_string(n + 1);
                a.NEW_TAX_RATE[n] = st.AsCurrency("NEW_TAX_RATE" + k);
            }
            for (int n = 0; n < 5; ++n) a.CHG_DAYS[n] = st.AsDate("CHG_DAYS" + std::to_string(n + 1));
            a.KANSA_FIXDATE = d("KANSA_FIXDATE");
            a.KANSA_DATE = d("KANSA_DATE");
            a.CALCU = i("CALCU");
            a.TAXU_HASUU = i("TAXU_HASUU");
            a.TAXH_HASUU = i("TAXH_HASUU");
            a.TAXDEFUH = i("TAXDEFUH");
            a.TAXKANNI = i("TAXKANNI");
            a.TAXJIGYOU = i("TAXJIGYOU");
            a.GENKAPRINT = i("GENKAPRINT");
            a.KANSA_LOCK = i("KANSA_LOCK");
            a.TEGATADICSW = i("TEGATADICSW");
            // Columns tested with has() are missing in older data sets, and reading them unasked
            // would fail the load. Where no else value is given, the field keeps the default of
            // TACCINF.
            if (has("KESSAN_KIKAN")) a.KESSAN_KIKAN = i("KESSAN_KIKAN");
            if (has("CASHFLOW_KIKAN1")) a.CASHFLOW_KIKAN1 = i("CASHFLOW_KIKAN1");
            if (has("CASHFLOW_KIKAN2")) a.CASHFLOW_KIKAN2 = i("CASHFLOW_KIKAN2");
            a.CASHFLOWSW = i("CASHFLOWSW");
            a.SDAI_HASUU1 = i("SDAI_HASUU1");
            a.SDAI_HASUU2 = i("SDAI_HASUU2");
            a.SDAI_HASUU3 = has("SDAI_HASUU3") ? i("SDAI_HASUU3") : 0;
            a.CONVERT = i("CONVERT");
            a.SHOUHYOU = i("SHOUHYOU");
            a.SITEN = i("SITEN");
            a.BUMON = i("BUMON");
            a.DATALOCK = i("DATALOCK");
            a.FUMEI_KCODE = s("FUMEI_KCODE");
            a.GENKA_USE = i("GENKA_USE");
            for (int n = 0; n < 5; ++n) a.GENKA_HWORD[n] = st.AsString("GENKA_HWORD" + std::to_string(n + 1));
            // The sixth word is the optional one, so it stands outside the loop over the five
            // fixed columns.
            if (has("GENKA_HWORD6")) a.GENKA_HWORD[5] = s("GENKA_HWORD6");
            a.PASWORD = s("PASWORD");
            a.WEB_HOLDER = has("WEB_HOLDER") ? s("WEB_HOLDER") : std::string();
            // CLOUD_TIME is considered only when CLOUD_LINE exists as well.
            if (has("CLOUD_LINE")) {
                a.CLOUD_LINE = i("CLOUD_LINE");
                if (has("CLOUD_TIME")) a.CLOUD_TIME = d("CLOUD_TIME");
            }
            a.READ_ONLY = has("READ_ONLY") ? i("READ_ONLY") : 0;
            // Falls back to TAXDEFUH, which must therefore have been read above.
            a.KURIKOSI1 = has("KURIKOSI1") ? i("KURIKOSI1") : a.TAXDEFUH;
            a.KURIKOSI2 = has("KURIKOSI2") ? i("KURIKOSI2") : a.TAXDEFUH;
        }

        a.TotalName5880 = fnGetAccTotalName("5880");
        a.TotalName5580 = fnGetAccTotalName("5580");
        a.TotalName5680 = fnGetAccTotalName("5680");
        a.TotalName5780 = fnGetAccTotalName("5780");
        a.TotalName5688 = fnGetAccTotalName("5688");
        a.TotalName5790 = fnGetAccTotalName("5790");
        // Must be set before SetSystemCodes, which chooses the carry-forward account by it.
        a.IryouHoujin = a.DATATYPE == 3 && a.CODETYPE == 1;

        SetSystemCodes(tx, a);
        // The data version is read before the settings store, not after it: whether the store's
        // "データパスワードV2" is read depends on this data set's version, and read later that test
        // would see the version of no data set at all, so a protected data set opened unasked.
        {
            TFbStatement ver(
                tx, "SELECT MAJOR,MINOR1,MINOR2 FROM ACCVERSION ORDER BY MAJOR DESC,MINOR1 DESC,MINOR2 DESC");
            // Sorted in descending order, so the first row is the highest version: 7.0.1 comes
            // before 6.9.9. With no row the version fields keep their defaults.
            ver.Execute();
            if (ver.Fetch()) {
                a.VerMajor = ver.AsInt("MAJOR");
                a.VerMinor1 = ver.AsInt("MINOR1");
                a.VerMinor2 = ver.AsInt("MINOR2");
            }
        }
        ReadSettingsStore(tx, a);
        // Departments are counted only when the data set uses them; otherwise BumonCount keeps its
        // default.
        if (a.BUMON != 0) {
            TFbStatement cnt(tx, "SELECT COUNT(BCODE) AS RECCNT FROM BUMONMST WHERE BCODE<>''");
            cnt.Execute();
            a.BumonCount = cnt.Fetch() ? cnt.AsInt("RECCNT") : 0;
        }
        own.Commit();

        // Passwords and coded values, once the database work is done.
        a.DataPassword = dmtext::TrimSpaces(a.DataPassword);
        // From version 7 on the V2 entry replaces the older password outright, whatever the older
        // entry held.
        if (a.VerMajor > 6)
            a.DataPassword = TEasyEncodeInfo::Decode(dmtext::TrimSpaces(pendingPasswordV2_), 8);
        pendingPasswordV2_.clear();
        // The key is its first eight characters. They are taken from the decoded text: the coded form
        // is longer than the text it stands for, so a cut before decoding would lose most of the key.
        auto decode = [](std::string& value, std::size_t keep) {
            if (value.empty()) return;
            std::string out;
            DecodeSettingText(value, out);
            // A keep of 0 leaves the text whole, as for MyNumberValue.
            if (keep) {
                std::size_t i = 0, n = 0;
                while (i < out.size() && n < keep) {
                    const auto c = static_cast<unsigned char>(out[i]);
                    // Steps over whole UTF-8 characters by their lead byte, so the cut cannot
                    // split one: i counts bytes, n characters. For nine three-byte characters the
                    // loop stops at n = 8 with i = 24, and the last three bytes go.
                    i += c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
                    ++n;
                }
                // An incomplete last character can carry i past the end: two bytes starting with
                // 0xE3 give i = 3. Without the limit, resize would pad the text with a zero byte.
                out.resize(std::min(i, out.size()));
            }
            value = out;
        };
        decode(a.MyNumberKey, 8);
        decode(a.MyNumberValue, 0);

        // Takes the bit worth 8: a Reserve4 of 8 gives 1, 7 gives 0.
        const int bit4 = (SysDef.Reserve4() >> 3) & 1;
        // With SITEN 0 the operator's bit is not consulted and the value is 1.
        a.SisetuSentaku = a.SITEN == 0 ? 1 : bit4;
        a.StartNo = StartPeriodNo(a.KAISINO);
        a.EndNo = EndPeriodNo(a.KISHU, a.KIMATU, a.SIME);
        // A stored start date takes precedence; otherwise the period is taken to begin twelve
        // months earlier. With KISHU 2024-04-01 and no stored dates, the previous period runs from
        // 2023-04-01 to 2024-03-31 and the one before it from 2022-04-01 to 2023-03-31.
        a.PrevKishu = a.zKISHU.IsZero() ? a.KISHU.AddMonths(-12) : a.zKISHU;
        a.PrevKimatu = a.KISHU.AddDays(-1);
        // Builds on PrevKishu, so the previous period has to be worked out first.
        a.PrevPrevKishu = a.zzKISHU.IsZero() ? a.PrevKishu.AddMonths(-12) : a.zzKISHU;
        a.PrevPrevKimatu = a.PrevKishu.AddDays(-1);

        AccInf() = std::move(a);
        // Reads the flag from AccInf(), since the local record has just been moved from.
        SetEraDisplay(AccInf().GENGOU_FLG != 0);
        return true;
    } catch (const EFbError& e) {
        ReportDbError(e, "TDM.fnGetAccInfo", kAccInfoFailed, true);
    } catch (const std::exception& e) {
        ShowErrorDetail(kAccInfoFailed, e.what(), TMsgKind::Error);
    }
    // A failure may come after the coded password was read; it is not kept beyond this call.
    pendingPasswordV2_.clear();
    return false;
}
