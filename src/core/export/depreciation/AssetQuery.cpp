#include "export/depreciation/AssetQuery.h"

#include <optional>
#include <stdexcept>
#include <string_view>

#include "db/fb/FbError.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"
#include "util/Cp932.h"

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
        if (st.HasColumn("TEIRITU250")) Teiritu250 = st.Column("TEIRITU250");
        if (st.HasColumn("TEIRITU200")) Teiritu200 = st.Column("TEIRITU200");
    }
    TFbColumn KName, Meisyou, SyutoDate, TaiyouYY, SyouKikanStr, SyouKikanEnd, Syutokin, MatumiSyoukin,
        SyoukinKei, FutuSyoukin, WariSyoukin, Kisokin, Syouritu, SyutokuKagakuChosei, KaiteiSyutokuKagaku,
        KaiteiSyutokuKagakuInput, IsInpKaiteiSyutokuKagaku, ZankaHosyougaku;
    // Older data sets lack the declining-balance election columns.
    std::optional<TFbColumn> Teiritu250, Teiritu200;
};

// A name column as UTF-8 and as the file's code page 932 bytes. Account names repeat from asset to
// asset, so the last one is remembered.
class TNameReader {
  public:
    TNameReader(TFbColumn column, const char* name) : column_(column), name_(name) {}

    void Read(const TFbStatement& st, std::string& utf8, std::string& cp932) {
        std::string_view bytes = st.AsTextBytes(column_);
        if (!st.TextIsCp932()) {
            utf8.assign(bytes);
            cp932 = Converted([&] { return cp932::Encode(bytes); }, st);
            return;
        }
        if (known_ && bytes == lastBytes_) {
            utf8 = lastUtf8_;
            cp932 = lastBytes_;
            return;
        }
        lastUtf8_ = Converted([&] { return cp932::Decode(bytes); }, st);
        lastBytes_.assign(bytes);
        known_ = true;
        utf8 = lastUtf8_;
        cp932 = lastBytes_;
    }

  private:
    template <class F>
    std::string Converted(F convert, const TFbStatement& st) const {
        try {
            return convert();
        } catch (const cp932::CodecError&) {
            throw std::runtime_error("資産（管理番号 " + KeyText(st, "KANRI") + "、REC " +
                                     KeyText(st, "REC") + "）の列 " + name_ +
                                     " に Shift_JIS で表せない文字があります。");
        }
    }
    static std::string KeyText(const TFbStatement& st, const char* column) {
        try {
            return st.AsString(column);
        } catch (const std::exception&) {
            // Only for the message: a key that cannot be read shows as "?".
            return "?";
        }
    }

    TFbColumn column_;
    const char* name_;
    bool known_ = false;
    std::string lastBytes_;
    std::string lastUtf8_;
};

}  // namespace

struct TAssetQuery::TImpl {
    TImpl(TFbTransaction& tr, const std::string& sql) : st(tr, sql) {}
    TFbStatement st;
    std::optional<TAssetColumns> columns;  // at the first record
    std::optional<TNameReader> kname, meisyou;
    int gshouhou = 0;
};

TAssetQuery::TAssetQuery(TFbTransaction& tr, int gshouhou, const TGenkaSettings& settings)
    : impl_(std::make_unique<TImpl>(tr, genka_sql::ForGshouhou(gshouhou))) {
    if (impl_->st.HasParam("KIKAN1")) {
        impl_->st.SetTimestamp("KIKAN1", settings.PeriodStart);
        impl_->st.SetTimestamp("KIKAN2", settings.PeriodEnd);
    }
    impl_->st.Execute();
    impl_->gshouhou = gshouhou;
}

TAssetQuery::~TAssetQuery() = default;

bool TAssetQuery::Next(TAssetRecord& a) {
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
        impl_->columns.emplace(st);
        impl_->kname.emplace(impl_->columns->KName, "KNAME");
        impl_->meisyou.emplace(impl_->columns->Meisyou, "MEISYOU");
    }
    const TAssetColumns& c = *impl_->columns;
    // Null columns read as "", 0, the zero date or a zero amount, which is what the schedule wants.
    impl_->kname->Read(st, a.KName, a.KNameCp932);
    impl_->meisyou->Read(st, a.Meisyou, a.MeisyouCp932);
    a.SyutoDate = st.AsDate(c.SyutoDate);
    a.TaiyouYY = st.AsInt(c.TaiyouYY);
    a.SyouKikanStr = st.AsInt(c.SyouKikanStr);
    a.SyouKikanEnd = st.AsInt(c.SyouKikanEnd);
    a.Syutokin = st.AsCurrency(c.Syutokin);
    a.MatumiSyoukin = st.AsCurrency(c.MatumiSyoukin);
    a.SyoukinKei = st.AsCurrency(c.SyoukinKei);
    a.FutuSyoukin = st.AsCurrency(c.FutuSyoukin);
    a.WariSyoukin = st.AsCurrency(c.WariSyoukin);
    a.Kisokin = st.AsCurrency(c.Kisokin);
    a.Syouritu = st.AsDouble(c.Syouritu);
    a.Teiritu250 = c.Teiritu250 ? st.AsInt(*c.Teiritu250) : 0;
    a.Teiritu200 = c.Teiritu200 ? st.AsInt(*c.Teiritu200) : 0;
    a.SyutokuKagakuChosei = st.AsCurrency(c.SyutokuKagakuChosei);
    a.KaiteiSyutokuKagaku = st.AsCurrency(c.KaiteiSyutokuKagaku);
    a.KaiteiSyutokuKagakuInput = st.AsCurrency(c.KaiteiSyutokuKagakuInput);
    a.IsInpKaiteiSyutokuKagaku = st.AsInt(c.IsInpKaiteiSyutokuKagaku);
    a.ZankaHosyougaku = st.AsCurrency(c.ZankaHosyougaku);
    return true;
}
