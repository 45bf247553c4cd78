/*
 * Loads the basic settings of the opened data set into the one TACCINF record that AccInf hands
 * out. Load calls Read, which fills a fresh record inside one transaction: first the ACCDEF1 row
 * through a column table, then total names, system accounts, data version, settings store and
 * department count. Each of these steps may use fields set by an earlier one, so their order is
 * part of the logic. After the commit, DecodeSecrets and DerivePeriods work on the record in
 * memory only. The shared record is replaced once all of that has succeeded.
 */
#include "db/AccInfoReader.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "db/DMText.h"
#include "db/DbConnections.h"
#include "db/DbError.h"
#include "db/FiscalPeriods.h"
#include "db/OwnedTransaction.h"
#include "db/SettingsStore.h"
#include "db/TextCodec.h"
#include "db/fb/FbError.h"
#include "db/fb/FbStatement.h"
#include "util/Gengo.h"
#include "util/RunContext.h"

namespace {

const char kAccInfoFailed[] = "基本情報の取得に失敗しました。\r";
const char kDataTypeError[] = "このプログラムでは、該当のデータタイプを処理することが出来ません。";
const char kCodeTypeError[] = "このプログラムでは、該当のコードタイプを処理することが出来ません。";

// The format must take exactly one int. The longest result used here, "(DataType=-2147483648)",
// has 22 characters and fits the buffer; snprintf would cut a longer one instead of overrunning.
std::string WithNumber(const char* message, const char* format, int value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    return std::string(message) + buf;
}

// Nothing is converted: a value that holds another type, such as the text "5", gives 0, the same
// as a stored 0.
std::int32_t IntOf(const TRegValue& v) {
    if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
    return 0;
}

// As IntOf, but for texts: a value of another type gives an empty text.
std::string TextOf(const TRegValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return {};
}

// Column names TotalName may put into its statement.
bool IsTotalNameColumn(const std::string& column) {
    // TotalName joins the column name into its SQL text, so the comparison is exact and
    // case-sensitive. A new column has to be added here before TotalName will read it.
    return column == "PLUSNAME" || column == "MINUSNAME";
}

// The first n characters of a UTF-8 text.
std::string FirstChars(const std::string& text, std::size_t n) {
    // The lead byte tells the length of each character: below 0x80 one byte, 110xxxxx two,
    // 1110xxxx three, anything else four. With n = 2, "あbc" advances 3 and then 1, so 4 bytes are
    // kept. The text must start on a character boundary.
    std::size_t i = 0, count = 0;
    while (i < text.size() && count < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        i += c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        ++count;
    }
    // A last character that is cut short can push i past the end, hence the limit to the text's
    // size.
    return text.substr(0, std::min(i, text.size()));
}

// Runs as the decode step of SIME, so later readers such as DerivePeriods already see 99 for 28 to
// 31, while 27 stays 27.
void ClampClosingDay(TACCINF& a) {
    if (a.SIME > 27) a.SIME = 99;
}
// An unknown DATATYPE throws here, which stops ReadRow in the middle of the row; the rest of the
// record is then never read.
void NameDataType(TACCINF& a) {
    a.DataTypeName = TAccInfoReader::DataTypeName(a.DATATYPE);
}
// Reads DATATYPE as well as CODETYPE, so DATATYPE has to stand before CODETYPE in the column
// table.
void NameCodeType(TACCINF& a) {
    a.CodeTypeName = TAccInfoReader::CodeTypeName(a.DATATYPE, a.CODETYPE, false);
}

// The two FieldOf overloads let ReadRow treat a plain member and one element of an array member
// alike: both give a reference that ReadValue can fill.
template <typename T>
T& FieldOf(TACCINF& a, T TACCINF::*field) {
    return a.*field;
}
template <typename T, std::size_t N>
T& FieldOf(TACCINF& a, const TAccElement<T, N>& e) {
    // The index is not checked here; the column table has to keep it below N.
    return (a.*e.Array)[e.Index];
}

// The type of the target field selects the ReadValue overload at compile time. A new field type in
// TAccField needs its own overload, or the visit in ReadRow does not compile.
void ReadValue(const TFbStatement& st, const std::string& column, std::string& v) {
    v = st.AsString(column);
}
void ReadValue(const TFbStatement& st, const std::string& column, std::int32_t& v) {
    v = st.AsInt(column);
}
void ReadValue(const TFbStatement& st, const std::string& column, TDate& v) {
    v = st.AsDate(column);
}
void ReadValue(const TFbStatement& st, const std::string& column, TCurrency& v) {
    v = st.AsCurrency(column);
}

// The order of the table is the order of reading, and some entries depend on earlier ones:
// CODETYPE on DATATYPE for its name, KURIKOSI1 and KURIKOSI2 on TAXDEFUH for their fallback. Keep
// these pairs in order when adding or moving columns.
std::vector<TAccColumn> BuildAccDef1Columns() {
    using A = TACCINF;
    auto col = [](const char* name, TAccField field, void (*decode)(TACCINF&) = nullptr) {
        TAccColumn c{name, field};
        c.Decode = decode;
        return c;
    };
    // An optional column may be absent from the data set. Its field then keeps the default of
    // TACCINF, or takes the value of missingFrom if one is given. With needs set, the column also
    // counts as absent when the column named there is absent.
    auto opt = [](const char* name, TAccField field, std::int32_t A::*missingFrom = nullptr,
                  const char* needs = nullptr) {
        TAccColumn c{name, field};
        c.Optional = true;
        c.MissingFrom = missingFrom;
        c.Needs = needs;
        return c;
    };
    std::vector<TAccColumn> t = {
        col("GROUPID", &A::GROUPID),
        col("ENTTEXT", &A::ENTTEXT),
        col("SERIAL", &A::SERIAL),
        col("TANTOU", &A::TANTOU),
        col("GYOUSHU", &A::GYOUSHU),
        col("DATATYPE", &A::DATATYPE, NameDataType),
        col("CODETYPE", &A::CODETYPE, NameCodeType),
        col("SCODE1", &A::SCODE1),
        col("SCODE2", &A::SCODE2),
        col("SKANA", &A::SKANA),
        col("SHOUGOU", &A::SHOUGOU),
        col("POST", &A::POST),
        col("ADD1", &A::ADD1),
        col("ADD2", &A::ADD2),
        col("TEL", &A::TEL),
        col("AO_ADD1", &A::AO_ADD1),
        col("AO_ADD2", &A::AO_ADD2),
        col("AO_KANA", &A::AO_KANA),
        col("AO_SIMEI", &A::AO_SIMEI),
        col("AO_GYOUSHU", &A::AO_GYOUSHU),
        col("AO_YAGO", &A::AO_YAGO),
        col("AO_KANYU", &A::AO_KANYU),
        col("AO_TEL", &A::AO_TEL),
        col("AO_SHOKUGYO1", &A::AO_SHOKUGYO1),
        col("AO_SHOKUGYO2", &A::AO_SHOKUGYO2),
        col("MAIL", &A::MAIL),
        col("ZZKISHU", &A::zzKISHU),
        col("ZKISHU", &A::zKISHU),
        col("NENDO", &A::NENDO),
        col("KISHU", &A::KISHU),
        col("KIMATU", &A::KIMATU),
        col("KAISI", &A::KAISI),
        col("SIME", &A::SIME, ClampClosingDay),
        col("KAISINO", &A::KAISINO),
        col("GENGOU_FLG", &A::GENGOU_FLG),
        col("GENGOU_HOSEI", &A::GENGOU_HOSEI),
        col("GENGOU_NAME", &A::GENGOU_NAME),
        col("YAKUMEI1", &A::YAKUMEI1),
        col("YAKUMEI2", &A::YAKUMEI2),
        col("YAKUMEI3", &A::YAKUMEI3),
    };
    // Column names count from 1 and array elements from 0: OLD_TAX_RATE1 goes to element 0,
    // OLD_TAX_RATE5 to element 4.
    for (std::size_t n = 0; n < 5; ++n)
        t.push_back(col(("OLD_TAX_RATE" + std::to_string(n + 1)).c_str(),
                        TAccElement<TCurrency, 5>{&A::OLD_TAX_RATE, n}));
    for (std::size_t n = 0; n < 5; ++n)
        t.push_back(col(("NEW_TAX_RATE" + std::to_string(n + 1)).c_str(),
                        TAccElement<TCurrency, 5>{&A::NEW_TAX_RATE, n}));
    for (std::size_t n = 0; n < 5; ++n)
        t.push_back(
            col(("CHG_DAYS" + std::to_string(n + 1)).c_str(), TAccElement<TDate, 5>{&A::CHG_DAYS, n}));
    t.insert(t.end(), {
                          col("KANSA_FIXDATE", &A::KANSA_FIXDATE),
                          col("KANSA_DATE", &A::KANSA_DATE),
                          col("CALCU", &A::CALCU),
                          col("TAXU_HASUU", &A::TAXU_HASUU),
                          col("TAXH_HASUU", &A::TAXH_HASUU),
                          col("TAXDEFUH", &A::TAXDEFUH),
                          col("TAXKANNI", &A::TAXKANNI),
                          col("TAXJIGYOU", &A::TAXJIGYOU),
                          col("GENKAPRINT", &A::GENKAPRINT),
                          col("KANSA_LOCK", &A::KANSA_LOCK),
                          col("TEGATADICSW", &A::TEGATADICSW),
                          opt("KESSAN_KIKAN", &A::KESSAN_KIKAN),
                          opt("CASHFLOW_KIKAN1", &A::CASHFLOW_KIKAN1),
                          opt("CASHFLOW_KIKAN2", &A::CASHFLOW_KIKAN2),
                          col("CASHFLOWSW", &A::CASHFLOWSW),
                          col("SDAI_HASUU1", &A::SDAI_HASUU1),
                          col("SDAI_HASUU2", &A::SDAI_HASUU2),
                          opt("SDAI_HASUU3", &A::SDAI_HASUU3),
                          col("CONVERT", &A::CONVERT),
                          col("SHOUHYOU", &A::SHOUHYOU),
                          col("SITEN", &A::SITEN),
                          col("BUMON", &A::BUMON),
                          col("DATALOCK", &A::DATALOCK),
                          col("FUMEI_KCODE", &A::FUMEI_KCODE),
                          col("GENKA_USE", &A::GENKA_USE),
                      });
    // Stops at five although the array has six elements: GENKA_HWORD6 is optional and is added on
    // its own below.
    for (std::size_t n = 0; n < 5; ++n)
        t.push_back(col(("GENKA_HWORD" + std::to_string(n + 1)).c_str(),
                        TAccElement<std::string, 6>{&A::GENKA_HWORD, n}));
    t.insert(t.end(), {
                          opt("GENKA_HWORD6", TAccElement<std::string, 6>{&A::GENKA_HWORD, 5}),
                          col("PASWORD", &A::PASWORD),
                          opt("WEB_HOLDER", &A::WEB_HOLDER),
                          opt("CLOUD_LINE", &A::CLOUD_LINE),
                          opt("CLOUD_TIME", &A::CLOUD_TIME, nullptr, "CLOUD_LINE"),
                          opt("READ_ONLY", &A::READ_ONLY),
                          // Older data sets carry both forward by the tax default.
                          opt("KURIKOSI1", &A::KURIKOSI1, &A::TAXDEFUH),
                          opt("KURIKOSI2", &A::KURIKOSI2, &A::TAXDEFUH),
                      });
    return t;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the reference may be
// kept.
const std::vector<TAccColumn>& AccDef1Columns() {
    static const std::vector<TAccColumn> columns = BuildAccDef1Columns();
    return columns;
}

std::string TAccInfoReader::DataTypeName(int dataType) {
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

// With the prefix, the type name comes first and the code name is added only if there is one: 2
// and 3 give "個人／クリニック", while 1 and 1 give just "法人". Without it, 2 and 3 give "クリニック". Pairs
// that are not listed throw in both forms.
std::string TAccInfoReader::CodeTypeName(int dataType, int codeType, bool withPrefix) {
    if (withPrefix) {
        const std::string type = DataTypeName(dataType);
        const std::string code = CodeTypeName(dataType, codeType, false);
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
            // A valid pair without a name of its own; the empty text is a normal result here, not
            // an error.
            if (codeType == 1) return {};
            throw std::runtime_error(WithNumber(kCodeTypeError, "(CodeType=%d)", codeType));
        default:
            throw std::runtime_error(WithNumber(kDataTypeError, "(DataType=%d)", dataType));
    }
}

// Returns an empty text for a column that is not allowed, for a key without a row and for a failed
// read, so callers cannot tell these apart. Should several rows match, the last one fetched
// counts.
std::string TAccInfoReader::TotalName(const std::string& kgroup, const std::string& column) {
    // The column name is the one piece of this statement that cannot be bound.
    if (!IsTotalNameColumn(column)) return {};
    std::string result;
    const bool read = RunReported("TDM.fnGetAccTotalName", "集計名称の取得に失敗しました。", [&] {
        TFbTransaction& tx = conns_.DatTransaction();
        TOwnedTransaction own(tx, TTxOnFailure::Commit);
        {
            TFbStatement st(tx, "SELECT " + column + " FROM ACCTOTALNAME WHERE KGROUP=:KGROUP");
            st.SetString("KGROUP", kgroup);
            st.Execute();
            while (st.Fetch()) result = st.AsString(column);
        }
        // The inner block has ended by now, so the statement is destroyed before the commit.
        own.Commit();
    });
    // A failure after a fetch could leave a text in result; it is dropped, so that only a
    // completed read gives a name.
    return read ? result : std::string();
}

TACCINF TAccInfoReader::ReadRow(TFbTransaction& tx) {
    // Selecting * keeps the statement valid for data sets that lack optional columns; naming such
    // a column would make the whole query fail. HasColumn then decides column by column.
    TFbStatement st(tx, "SELECT * FROM ACCDEF1");
    st.Execute();
    if (!st.Fetch()) throw std::runtime_error("基本設定(ACCDEF1)のレコードが見つかりませんでした。");
    TACCINF a;
    for (const TAccColumn& c : AccDef1Columns()) {
        // CLOUD_TIME without CLOUD_LINE is skipped even if it exists, and keeps its default date.
        if (c.Optional && (!st.HasColumn(c.Name) || (c.Needs && !st.HasColumn(c.Needs)))) {
            // If KURIKOSI1 is missing and TAXDEFUH was read as 1, KURIKOSI1 becomes 1. The
            // std::get accepts only plain 32-bit integer members, so an entry of another type with
            // MissingFrom would throw here.
            if (c.MissingFrom) a.*std::get<std::int32_t TACCINF::*>(c.Field) = a.*c.MissingFrom;
            continue;
        }
        std::visit([&](const auto& field) { ReadValue(st, c.Name, FieldOf(a, field)); }, c.Field);
        // Runs after the value is stored, because the decode functions work on the record itself
        // and not on the column.
        if (c.Decode) c.Decode(a);
    }
    return a;
}

// Needs DATATYPE, CODETYPE and IryouHoujin to be set already: they decide which names are looked
// up and which one is the carry-forward account.
void TAccInfoReader::ReadSystemCodes(TFbTransaction& tx, TACCINF& a) {
    std::vector<std::string> names = {"現金", "仮払消費税", "仮受消費税", "繰越利益剰余金", "諸口"};
    if (a.DATATYPE == 1) names.insert(names.end(), {"受取手形", "割引手形", "裏書手形"});
    if (a.DATATYPE == 2) names.insert(names.end(), {"事業主貸", "事業主借", "元入金"});
    if (a.DATATYPE == 3 && a.CODETYPE == 1)
        names.insert(names.end(), {"給料", "賞与", "賞与引当金繰入額", "退職給付費用", "前期繰越利益"});
    TFbStatement st(tx,
                    "SELECT A.KCODE,K.USERCODE FROM ACCDEF2 A INNER JOIN KAMOKUMST K ON (A.KCODE=K.KCODE) "
                    "WHERE A.KNAME=:NAME");
    // Names without a row get no entry, so look them up with find; operator[] would add an empty
    // one.
    a.SystemCodes.clear();
    for (const auto& name : names) {
        st.SetString("NAME", name);
        st.Execute();
        if (st.Fetch()) a.SystemCodes[name] = {st.AsString("KCODE"), st.AsString("USERCODE")};
        // The same statement is executed again for the next name, so its result set is closed
        // first.
        st.Close();
    }
    const char* carry = a.IryouHoujin ? "前期繰越利益" : "繰越利益剰余金";
    const auto it = a.SystemCodes.find(carry);
    // If the account was not found, both codes are left empty and the load goes on.
    a.KurikosiCode = it == a.SystemCodes.end() ? TSysAccountCode{} : it->second;

    TFbStatement fumei(tx, "SELECT USERCODE FROM KAMOKUMST WHERE KCODE=:KCODE");
    fumei.SetString("KCODE", a.FUMEI_KCODE);
    fumei.Execute();
    a.FumeiUserCode = fumei.Fetch() ? fumei.AsString("USERCODE") : std::string();
}

// Needs VerMajor from ReadVersion. The second password form is returned instead of being stored in
// the record, and it is still scrambled; DecodeSecrets takes it from there.
std::string TAccInfoReader::ReadSettingsStore(TFbTransaction& tx, TACCINF& a) {
    const char* kBasic = "基本設定";
    auto get = [&](const char* group, const char* name, const char* type, const char* def) {
        TRegValue v;
        AccRegGet(tx, group, name, type, v, def);
        return v;
    };
    a.KakoMeisaiTorikomi = IntOf(get(kBasic, "過去明細取り込み", regtype::kInt, "0"));
    // Only this value tolerates a database error. An EFbError from any other get leaves the method
    // and ends the load.
    try {
        a.GassanKbn = IntOf(get(kBasic, "合算データ区分", regtype::kInt, "0"));
    } catch (const EFbError&) {
        a.GassanKbn = 0;  // a store that cannot give the kind is read as no combined data set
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
    // A value that is not a date, whatever the default text led to, becomes an empty TDate.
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
    std::string passwordV2;
    if (a.VerMajor > 6) {
        // Kept apart until unscrambled after the commit.
        passwordV2 = TextOf(get(kBasic, "データパスワードV2", regtype::kText, ""));
    }
    // Anything but a stored bool counts as false, also for the 8% rate, whose default is TRUE.
    auto flag = [](const TRegValue& v) { return std::holds_alternative<bool>(v) && std::get<bool>(v); };
    a.TaxRate3 = flag(get(kBasic, "使用税率3%", regtype::kBool, "FALSE"));
    a.TaxRate5 = flag(get(kBasic, "使用税率5%", regtype::kBool, "FALSE"));
    a.TaxRate8 = flag(get(kBasic, "使用税率8%", regtype::kBool, "TRUE"));
    return passwordV2;
}

void TAccInfoReader::ReadVersion(TFbTransaction& tx, TACCINF& a) {
    TFbStatement ver(
        tx, "SELECT MAJOR,MINOR1,MINOR2 FROM ACCVERSION ORDER BY MAJOR DESC,MINOR1 DESC,MINOR2 DESC");
    ver.Execute();
    if (ver.Fetch()) {
        a.VerMajor = ver.AsInt("MAJOR");
        a.VerMinor1 = ver.AsInt("MINOR1");
        a.VerMinor2 = ver.AsInt("MINOR2");
    }
}

void TAccInfoReader::ReadDepartmentCount(TFbTransaction& tx, TACCINF& a) {
    // Data sets without departments keep the count 0 and need no query.
    if (a.BUMON == 0) return;
    TFbStatement cnt(tx, "SELECT COUNT(BCODE) AS RECCNT FROM BUMONMST WHERE BCODE<>''");
    cnt.Execute();
    a.BumonCount = cnt.Fetch() ? cnt.AsInt("RECCNT") : 0;
}

void TAccInfoReader::DecodeSecrets(TACCINF& a, const std::string& passwordV2) {
    a.DataPassword = dmtext::TrimSpaces(a.DataPassword);
    // Above major version 6 the second form replaces the first one completely, also when it is
    // empty; the two are never combined.
    if (a.VerMajor > 6) a.DataPassword = TEasyEncodeInfo::Decode(dmtext::TrimSpaces(passwordV2), 8);
    // The key is its first eight characters. They are taken from the decoded text: the coded form
    // is longer than the text it stands for, so a cut before decoding would lose most of the key.
    auto decode = [](std::string& value, std::size_t keep) {
        if (value.empty()) return;
        std::string out;
        DecodeSettingText(value, out);
        // A keep of 0 means the whole decoded text. With 8, a decoded text of twelve characters
        // loses its last four.
        value = keep ? FirstChars(out, keep) : out;
    };
    decode(a.MyNumberKey, 8);
    decode(a.MyNumberValue, 0);
}

void TAccInfoReader::DerivePeriods(TACCINF& a, std::int32_t reserve4) {
    // Takes the fourth bit of reserve4: 8 gives 1, 7 gives 0. It counts only when SITEN is not 0;
    // otherwise the selection is 1.
    const int bit4 = (reserve4 >> 3) & 1;
    a.SisetuSentaku = a.SITEN == 0 ? 1 : bit4;
    a.StartNo = StartPeriodNo(a.KAISINO);
    a.EndNo = EndPeriodNo(a.KISHU, a.KIMATU, a.SIME);
    // A recorded start date wins, otherwise twelve months are taken off. With KISHU 2024-04-01 and
    // no recorded dates, the previous period is 2023-04-01 to 2024-03-31 and the one before it
    // 2022-04-01 to 2023-03-31. PrevKishu must be set first, since both values of the earlier
    // period build on it.
    a.PrevKishu = a.zKISHU.IsZero() ? a.KISHU.AddMonths(-12) : a.zKISHU;
    a.PrevKimatu = a.KISHU.AddDays(-1);
    a.PrevPrevKishu = a.zzKISHU.IsZero() ? a.PrevKishu.AddMonths(-12) : a.zzKISHU;
    a.PrevPrevKimatu = a.PrevKishu.AddDays(-1);
}

// Builds and returns a record of its own and leaves the shared one alone. An exception from any
// step passes to the caller, so no half-filled record is returned.
TACCINF TAccInfoReader::Read(std::int32_t reserve4) {
    TFbTransaction& tx = conns_.DatTransaction();
    std::string passwordV2;
    TACCINF a;
    {
        TOwnedTransaction own(tx, TTxOnFailure::Commit);
        a = ReadRow(tx);
        a.TotalName5880 = TotalName("5880", "PLUSNAME");
        a.TotalName5580 = TotalName("5580", "PLUSNAME");
        a.TotalName5680 = TotalName("5680", "PLUSNAME");
        a.TotalName5780 = TotalName("5780", "PLUSNAME");
        a.TotalName5688 = TotalName("5688", "PLUSNAME");
        a.TotalName5790 = TotalName("5790", "PLUSNAME");
        // Set before ReadSystemCodes, which uses it to choose the carry-forward account.
        a.IryouHoujin = a.DATATYPE == 3 && a.CODETYPE == 1;
        ReadSystemCodes(tx, a);
        // The data version is read before the settings store, not after it: whether the store's
        // "データパスワードV2" is read depends on this data set's version, and read later that test
        // would see the version of no data set at all, so a protected data set opened unasked.
        ReadVersion(tx, a);
        passwordV2 = ReadSettingsStore(tx, a);
        ReadDepartmentCount(tx, a);
        own.Commit();
    }
    // Passwords and coded values, once the database work is done.
    DecodeSecrets(a, passwordV2);
    DerivePeriods(a, reserve4);
    return a;
}

bool TAccInfoReader::Load(std::int32_t reserve4) {
    return RunReported("TDM.fnGetAccInfo", kAccInfoFailed, [&] {
        // The assignment happens only after Read has returned, so a failed load leaves the
        // previous contents of the shared record in place.
        AccInf() = Read(reserve4);
        // Must follow the assignment, because the era setting comes from the record just loaded.
        SetEraDisplay(AccInf().GENGOU_FLG != 0);
    });
}

// The record belongs to the current run context and is looked up on each call, so fetch it again
// rather than keep the reference across a change of context.
TACCINF& AccInf() {
    return TRunContext::Current().Part<TACCINF>();
}
