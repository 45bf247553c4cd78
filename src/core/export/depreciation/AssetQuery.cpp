#include "export/depreciation/AssetQuery.h"

#include <stdexcept>

#include "db/fb/FbError.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"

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

}  // namespace

struct TAssetQuery::TImpl {
    TImpl(TFbTransaction& tr, const std::string& sql) : st(tr, sql) {}
    TFbStatement st;
    // Older data sets lack the declining-balance election columns.
    bool has250 = false;
    bool has200 = false;
    int gshouhou = 0;
    bool checked = false;  // the required columns, at the first record
};

TAssetQuery::TAssetQuery(TFbTransaction& tr, int gshouhou, const TGenkaSettings& settings)
    : impl_(std::make_unique<TImpl>(tr, genka_sql::ForGshouhou(gshouhou))) {
    if (impl_->st.HasParam("KIKAN1")) {
        impl_->st.SetTimestamp("KIKAN1", settings.PeriodStart);
        impl_->st.SetTimestamp("KIKAN2", settings.PeriodEnd);
    }
    impl_->st.Execute();
    impl_->gshouhou = gshouhou;
    impl_->has250 = impl_->st.HasColumn("TEIRITU250");
    impl_->has200 = impl_->st.HasColumn("TEIRITU200");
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
    if (!impl_->checked) {
        for (const char* column : kRequiredColumns) {
            if (!st.HasColumn(column))
                throw EFbError(std::string("Column unknown\n") + column, -206, fbcode::kDsqlError,
                               genka_sql::ForGshouhou(impl_->gshouhou));
        }
        impl_->checked = true;
    }
    // Null columns read as "", 0, the zero date or a zero amount, which is what the schedule wants.
    a.KName = st.AsString("KNAME");
    a.Meisyou = st.AsString("MEISYOU");
    a.SyutoDate = st.AsDate("SYUTODATE");
    a.TaiyouYY = st.AsInt("TAIYOUYY");
    a.SyouKikanStr = st.AsInt("SYOUKIKANSTR");
    a.SyouKikanEnd = st.AsInt("SYOUKIKANEND");
    a.Syutokin = st.AsCurrency("SYUTOKIN");
    a.MatumiSyoukin = st.AsCurrency("MATUMISYOUKIN");
    a.SyoukinKei = st.AsCurrency("SYOUKINKEI");
    a.FutuSyoukin = st.AsCurrency("FUTUSYOUKIN");
    a.WariSyoukin = st.AsCurrency("WARISYOUKIN");
    a.Kisokin = st.AsCurrency("KISOKIN");
    a.Syouritu = st.AsDouble("SYOURITU");
    a.Teiritu250 = impl_->has250 ? st.AsInt("TEIRITU250") : 0;
    a.Teiritu200 = impl_->has200 ? st.AsInt("TEIRITU200") : 0;
    a.SyutokuKagakuChosei = st.AsCurrency("SYUTOKUKAGAKUCHOSEI");
    a.KaiteiSyutokuKagaku = st.AsCurrency("KAITEISYUTOKUKAGAKU");
    a.KaiteiSyutokuKagakuInput = st.AsCurrency("KAITEISYUTOKUKAGAKU_INPUT");
    a.IsInpKaiteiSyutokuKagaku = st.AsInt("ISINPKAITEISYUTOKUKAGAKU");
    a.ZankaHosyougaku = st.AsCurrency("ZANKAHOSYOUGAKU");
    return true;
}
