/*
 * Runs the SQL statement chosen by a depreciation method number and turns its rows into asset
 * records. The constructor binds the period and executes; NextRow fetches and copies out one row,
 * and Read converts such a row. Next does both in one step. Column positions and name readers come
 * into being at the first fetched record, so Read needs a NextRow that has returned true. Names
 * leave in two forms, UTF-8 and code page 932, whichever of them the row carries.
 */
#include "export/depreciation/AssetQuery.h"

#include <optional>
#include <stdexcept>
#include <string_view>

#include "db/fb/FbError.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"
#include "util/Cp932.h"

// Valid numbers are 1 to 6. For any other the exception leaves the TAssetQuery constructor before
// a statement is created, because this call is evaluated as an argument for TImpl.
const std::string& genka_sql::ForGshouhou(int gshouhou) {
    switch (gshouhou) {
        case 1:
            return kGshouhou1;
        case 2:
            return kGshouhou2;
        case 3:
            return kGshouhou3;
        case 4:
            return kGshouhou4;
        case 5:
            return kGshouhou5;
        case 6:
            return kGshouhou6;
        default:
            throw std::out_of_range("no such depreciation method");
    }
}

namespace {

// Must name the same columns as the unconditional st.Column calls in TAssetColumns. The order
// matters too: when several are missing, the error names the first one in this list.
const char* const kRequiredColumns[] = {"KNAME",
                                        "MEISYOU",
                                        "SYUTODATE",
                                        "TAIYOUYY",
                                        "SYOUKIKANSTR",
                                        "SYOUKIKANEND",
                                        "SYUTOKIN",
                                        "MATUMISYOUKIN",
                                        "SYOUKINKEI",
                                        "FUTUSYOUKIN",
                                        "WARISYOUKIN",
                                        "KISOKIN",
                                        "SYOURITU",
                                        "SYUTOKUKAGAKUCHOSEI",
                                        "KAITEISYUTOKUKAGAKU",
                                        "KAITEISYUTOKUKAGAKU_INPUT",
                                        "ISINPKAITEISYUTOKUKAGAKU",
                                        "ZANKAHOSYOUGAKU"};

// The register's columns, found once per query: they are read for every asset.
struct TAssetColumns {
    explicit TAssetColumns(TFbStatement& st)
        : KName(st.Column("KNAME")),
          Meisyou(st.Column("MEISYOU")),
          SyutoDate(st.Column("SYUTODATE")),
          TaiyouYY(st.Column("TAIYOUYY")),
          SyouKikanStr(st.Column("SYOUKIKANSTR")),
          SyouKikanEnd(st.Column("SYOUKIKANEND")),
          Syutokin(st.Column("SYUTOKIN")),
          MatumiSyoukin(st.Column("MATUMISYOUKIN")),
          SyoukinKei(st.Column("SYOUKINKEI")),
          FutuSyoukin(st.Column("FUTUSYOUKIN")),
          WariSyoukin(st.Column("WARISYOUKIN")),
          Kisokin(st.Column("KISOKIN")),
          Syouritu(st.Column("SYOURITU")),
          SyutokuKagakuChosei(st.Column("SYUTOKUKAGAKUCHOSEI")),
          KaiteiSyutokuKagaku(st.Column("KAITEISYUTOKUKAGAKU")),
          KaiteiSyutokuKagakuInput(st.Column("KAITEISYUTOKUKAGAKU_INPUT")),
          IsInpKaiteiSyutokuKagaku(st.Column("ISINPKAITEISYUTOKUKAGAKU")),
          ZankaHosyougaku(st.Column("ZANKAHOSYOUGAKU")) {
        // Each optional column is looked up only after HasColumn confirms it; otherwise its member
        // stays empty, and the readers of that member have to test it first.
        if (st.HasColumn("TEIRITU250")) Teiritu250 = st.Column("TEIRITU250");
        if (st.HasColumn("TEIRITU200")) Teiritu200 = st.Column("TEIRITU200");
        if (st.HasColumn("KANRI")) Kanri = st.Column("KANRI");
        if (st.HasColumn("REC")) Rec = st.Column("REC");
    }
    TFbColumn KName, Meisyou, SyutoDate, TaiyouYY, SyouKikanStr, SyouKikanEnd, Syutokin, MatumiSyoukin,
        SyoukinKei, FutuSyoukin, WariSyoukin, Kisokin, Syouritu, SyutokuKagakuChosei, KaiteiSyutokuKagaku,
        KaiteiSyutokuKagakuInput, IsInpKaiteiSyutokuKagaku, ZankaHosyougaku;
    // Older data sets lack the declining-balance election columns.
    std::optional<TFbColumn> Teiritu250, Teiritu200;
    std::optional<TFbColumn> Kanri, Rec;  // only to name an asset in a message
};

// A name column as UTF-8 and as the file's code page 932 bytes. Account names repeat from asset to
// asset, so the last one is remembered.
class TNameReader {
  public:
    // Keeps the reference and the name pointer without copying what they refer to, so the columns
    // must outlive the reader and name should be a string literal.
    TNameReader(TFbColumn column, const char* name, const TAssetColumns& columns)
        : column_(column), name_(name), columns_(columns) {}

    // Takes one of three paths: code page 932 bytes with UTF-8 switched off are checked and
    // copied; UTF-8 rows are copied and encoded; code page 932 bytes with UTF-8 wanted are
    // decoded, or served from the remembered name.
    void Read(const TFbRow& row, std::string& utf8, std::string& cp932) {
        std::string_view bytes = row.TextBytes(column_);
        if (!utf8_ && row.TextIsCp932()) {
            // Decode runs here only for its exception, which Converted turns into a message naming
            // the asset; the decoded text is dropped.
            if (!cp932::IsDecodable(bytes)) Converted([&] { return cp932::Decode(bytes); }, row);
            utf8.clear();
            cp932.assign(bytes);
            return;
        }
        if (!row.TextIsCp932()) {
            utf8.assign(bytes);
            cp932 = Converted([&] { return cp932::Encode(bytes); }, row);
            return;
        }
        // Only the directly preceding name is remembered: the sequence A, A, B, A decodes three
        // times. known_ tells a remembered empty name from nothing read yet.
        if (known_ && bytes == lastBytes_) {
            utf8 = lastUtf8_;
            cp932 = lastBytes_;
            return;
        }
        // Decoding comes before lastBytes_ changes, so a failure leaves the remembered pair
        // matching.
        lastUtf8_ = Converted([&] { return cp932::Decode(bytes); }, row);
        lastBytes_.assign(bytes);
        known_ = true;
        utf8 = lastUtf8_;
        cp932 = lastBytes_;
    }

    // Without, only the code page 932 bytes are read (checked all the same).
    void SetUtf8(bool on) { utf8_ = on; }

  private:
    // Runs a conversion and replaces a CodecError by a message with the asset's keys and the
    // column name. Other exceptions pass through unchanged.
    template <class F>
    std::string Converted(F convert, const TFbRow& row) const {
        try {
            return convert();
        } catch (const cp932::CodecError&) {
            throw std::runtime_error("資産（管理番号 " + KeyText(row, columns_.Kanri) + "、REC " +
                                     KeyText(row, columns_.Rec) + "）の列 " + name_ +
                                     " に Shift_JIS で表せない文字があります。");
        }
    }
    // A null key gives an empty text, and a column absent from the result gives "?". Swallowing
    // exceptions here keeps a second failure from hiding the conversion error being reported.
    static std::string KeyText(const TFbRow& row, const std::optional<TFbColumn>& column) {
        try {
            if (column) return row.IsNull(*column) ? std::string() : std::to_string(row.Int64(*column));
        } catch (const std::exception&) {
        }
        // Only for the message: a key that cannot be read shows as "?".
        return "?";
    }

    TFbColumn column_;
    const char* name_;
    const TAssetColumns& columns_;
    bool utf8_ = true;
    bool known_ = false;
    std::string lastBytes_;
    std::string lastUtf8_;
};

}  // namespace

struct TAssetQuery::TImpl {
    TImpl(TFbTransaction& tr, const std::string& sql) : st(tr, sql) {}
    TFbStatement st;
    // Declared before the readers, which hold a reference to it: members are destroyed in reverse
    // order, so the columns go last.
    std::optional<TAssetColumns> columns;  // at the first record
    std::optional<TNameReader> kname, meisyou;
    TFbRow row;  // Next's
    int gshouhou = 0;
    // Kept here as well because the readers do not exist before the first record.
    bool utf8Names = true;
};

TAssetQuery::TAssetQuery(TFbTransaction& tr, int gshouhou, const TGenkaSettings& settings)
    : impl_(std::make_unique<TImpl>(tr, genka_sql::ForGshouhou(gshouhou))) {
    // The presence of KIKAN1 decides for both parameters, so a statement using one has to use the
    // other. Binding must precede Execute.
    if (impl_->st.HasParam("KIKAN1")) {
        impl_->st.SetTimestamp("KIKAN1", settings.PeriodStart);
        impl_->st.SetTimestamp("KIKAN2", settings.PeriodEnd);
    }
    impl_->st.Execute();
    impl_->gshouhou = gshouhou;
}

// Defined here, where TImpl is complete, as unique_ptr needs for deleting it.
TAssetQuery::~TAssetQuery() = default;

// At the end of the data the record is left as it was.
bool TAssetQuery::Next(TAssetRecord& a) {
    if (!NextRow(impl_->row)) return false;
    Read(impl_->row, a);
    return true;
}

// Returns false at the end, after closing the statement and without touching row.
bool TAssetQuery::NextRow(TFbRow& row) {
    TFbStatement& st = impl_->st;
    if (!st.Fetch()) {
        st.Close();
        return false;
    }
    // Checked when the first record is read, as reading the column would: a method without any
    // asset is no error, whatever its columns.
    if (!impl_->columns) {
        for (const char* column : kRequiredColumns) {
            if (!st.HasColumn(column))
                throw EFbError(std::string("Column unknown\n") + column, -206, fbcode::kDsqlError,
                               genka_sql::ForGshouhou(impl_->gshouhou));
        }
        // The columns must be in place before the readers take their reference. The UTF-8 choice
        // is then handed on, since SetUtf8Names may have been called earlier.
        impl_->columns.emplace(st);
        impl_->kname.emplace(impl_->columns->KName, "KNAME", *impl_->columns);
        impl_->meisyou.emplace(impl_->columns->Meisyou, "MEISYOU", *impl_->columns);
        impl_->kname->SetUtf8(impl_->utf8Names);
        impl_->meisyou->SetUtf8(impl_->utf8Names);
    }
    st.CopyRow(row);
    return true;
}

// Works before or after the first record and applies from the next Read. Switched off, it empties
// the UTF-8 names of code page 932 rows only; UTF-8 rows still fill both forms.
void TAssetQuery::SetUtf8Names(bool on) {
    impl_->utf8Names = on;
    if (impl_->kname) impl_->kname->SetUtf8(on);
    if (impl_->meisyou) impl_->meisyou->SetUtf8(on);
}

// Dereferences the columns without a check, so a row must have come from NextRow first. It also
// updates the names remembered by the readers, which makes calls on one query share state.
void TAssetQuery::Read(const TFbRow& row, TAssetRecord& a) {
    const TAssetColumns& c = *impl_->columns;
    // Null columns read as "", 0, the zero date or a zero amount, which is what the schedule wants.
    impl_->kname->Read(row, a.KName, a.KNameCp932);
    impl_->meisyou->Read(row, a.Meisyou, a.MeisyouCp932);
    a.SyutoDate = row.Date(c.SyutoDate);
    a.TaiyouYY = row.Int(c.TaiyouYY);
    a.SyouKikanStr = row.Int(c.SyouKikanStr);
    a.SyouKikanEnd = row.Int(c.SyouKikanEnd);
    a.Syutokin = row.Currency(c.Syutokin);
    a.MatumiSyoukin = row.Currency(c.MatumiSyoukin);
    a.SyoukinKei = row.Currency(c.SyoukinKei);
    a.FutuSyoukin = row.Currency(c.FutuSyoukin);
    a.WariSyoukin = row.Currency(c.WariSyoukin);
    a.Kisokin = row.Currency(c.Kisokin);
    a.Syouritu = row.Double(c.Syouritu);
    // A data set without these columns reads as 0, the same as a null value.
    a.Teiritu250 = c.Teiritu250 ? row.Int(*c.Teiritu250) : 0;
    a.Teiritu200 = c.Teiritu200 ? row.Int(*c.Teiritu200) : 0;
    a.SyutokuKagakuChosei = row.Currency(c.SyutokuKagakuChosei);
    a.KaiteiSyutokuKagaku = row.Currency(c.KaiteiSyutokuKagaku);
    a.KaiteiSyutokuKagakuInput = row.Currency(c.KaiteiSyutokuKagakuInput);
    a.IsInpKaiteiSyutokuKagaku = row.Int(c.IsInpKaiteiSyutokuKagaku);
    a.ZankaHosyougaku = row.Currency(c.ZankaHosyougaku);
}
