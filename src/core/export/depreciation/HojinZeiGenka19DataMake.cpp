#include "export/depreciation/HojinZeiGenka19DataMake.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "app/UserInterface.h"
#include "db/OwnedTransaction.h"
#include "db/fb/FbError.h"
#include "db/fb/FbTransaction.h"
#include "export/DataExportError.h"
#include "export/ExportProgress.h"
#include "export/XmlSaveDoc.h"
#include "export/depreciation/AssetQuery.h"
#include "export/depreciation/GenkaMath.h"
#include "export/depreciation/GenkaSectionFragment.h"
#include "export/depreciation/RateTables.h"
#include "util/MojiBunkatu.h"
#include "util/SjisBytes.h"

namespace {

std::vector<std::string> Names(const char* prefix, std::initializer_list<const char*> suffixes) {
    std::vector<std::string> out;
    out.reserve(suffixes.size());
    for (const char* s : suffixes) out.push_back(std::string(prefix) + s);
    return out;
}

const std::vector<std::string> kTeigakuNames =
    Names("TEIGAKU_MEISAI_19_",
          {"ZOKUSEI", "0100", "0200", "0300", "0410", "0420", "0430", "0440", "0510", "0520", "0530",
           "0540",    "0550", "0600", "0700", "0800", "0900", "1000", "1100", "1200", "1300", "1400",
           "1500",    "1600", "1700", "1800", "1900", "2000", "2100", "2210", "2220", "2310", "2320",
           "2400",    "2500", "2600", "2700", "2810", "2820", "2900", "3000", "3110", "3120", "3130",
           "3210",    "3220", "3300", "3400", "3500", "3600", "3700", "3800", "3900", "4000", "4100",
           "4200",    "4300", "4400", "4500", "4600", "4700"});

const std::vector<std::string> kTeirituNames =
    Names("TEIRITU_MEISAI_19_",
          {"ZOKUSEI", "0100", "0200", "0300", "0410", "0420", "0430", "0440", "0450", "0510", "0520", "0530",
           "0540",    "0550", "0600", "0700", "0800", "0900", "0910", "1000", "1100", "1200", "1300", "1400",
           "1500",    "1600", "1700", "1800", "1900", "2000", "2100", "2210", "2220", "2310", "2320", "2400",
           "2510",    "2500", "2610", "2600", "2700", "2800", "2900", "3000", "3100", "3210", "3220", "3300",
           "3400",    "3510", "3520", "3530", "3610", "3620", "3700", "3800", "3900", "4000", "4100", "4200",
           "4300",    "4400", "4500", "4600", "4700", "4800", "4900", "5000", "5100"});

const std::vector<std::string> kLeaseNames = Names(
    "LEASE_MEISAI_",
    {"ZOKUSEI", "0100", "0200", "0300", "0410", "0420", "0430", "0440", "0510", "0520", "0530", "0600",
     "0700",    "0800", "0900", "1000", "1110", "1120", "1130", "1140", "1150", "1160", "1170", "1180",
     "1200",    "1300", "1400", "1500", "1600", "1700", "1800", "1900", "2000", "2100", "2200", "2300",
     "2410",    "2420", "2500", "2600", "2710", "2720", "2730", "2810", "2820", "2900", "3000", "3100",
     "3200",    "3300", "3400", "3500", "3600", "3700", "3800", "3900", "4000", "4100", "4200", "4300"});

const std::vector<std::string> kKintouNames = Names(
    "KINTOUSHOUKYAKU_MEISAI_", {"ZOKUSEI", "0110", "0120", "0130", "0210", "0220", "0230", "0300", "0400",
                                "0500", "0600", "0700", "0800", "0900", "1000", "1100", "1200"});

const std::vector<std::string> kShougakuNames =
    Names("SHOUGAKU_MEISAI_", {"0110", "0120", "0130", "0210", "0220", "0230", "0310", "0320", "0330", "0410",
                               "0420", "0430", "0500", "0600", "0700"});

const std::vector<std::string> kIkkatuNames =
    Names("IKKATU_MEISAI_", {"0110", "0120", "0130", "0140", "0150", "0160", "0200", "0300", "0400", "0500",
                             "0600", "0700", "0800", "0900", "1000"});

const std::array<std::string, THojinZeiGenka19DataMake::kToukiCount> kToukiNames = {
    "IKKATU_TOUKI_0200", "IKKATU_TOUKI_0300", "IKKATU_TOUKI_0400", "IKKATU_TOUKI_0500", "IKKATU_TOUKI_0600",
    "IKKATU_TOUKI_0700", "IKKATU_TOUKI_0800", "IKKATU_TOUKI_0900", "IKKATU_TOUKI_1000"};

// The day from which the current straight-line and declining-balance methods apply. Built on first
// use: the date scale of another file may not be initialised while this file's statics are.
TDate D7() {
    static const TDate d = TDate::FromYmd(2007, 4, 1);
    return d;
}
// The day from which the 200 % declining-balance table applies.
TDate D12() {
    static const TDate d = TDate::FromYmd(2012, 4, 1);
    return d;
}

void CheckSyutoDate(const TAssetRecord& a) {
    if (a.SyutoDate.IsZero())
        throw EDataExportError("取得年月が設定されていません。", "資産名:" + a.Meisyou, 4);
}

// Era, era year, month and day of the acquisition date.
struct TEraTexts {
    std::string Era, Year, Month, Day;
};

TEraTexts EraTexts(const TGenkaSettings& s, TDate date) {
    TEraDate w = ToWareki(s.Eras, date);
    return {w.Name, std::to_string(w.Year), std::to_string(w.Month), std::to_string(w.Day)};
}

std::string DepMonths(const TAssetRecord& a) {
    return std::to_string(static_cast<std::int64_t>(a.SyouKikanEnd) - a.SyouKikanStr + 1);
}

}  // namespace

THojinZeiGenka19DataMake::THojinZeiGenka19DataMake(TGenkaSettings settings) : settings_(std::move(settings)) {
    for (int kind = 1; kind <= kKindCount; ++kind) sections_.emplace_back(SectionNames(kind).size());
}

std::string THojinZeiGenka19DataMake::FormId(int kind) {
    static const char* const kIds[] = {"HJK160119", "HJK160219", "HJK160419",
                                       "HJK160619", "HJK160719", "HJK160819"};
    if (kind < 1 || kind > kKindCount) return {};
    return kIds[kind - 1];
}

std::string THojinZeiGenka19DataMake::LineElementName(int kind, int which) {
    static const char* const kLines[] = {"TEIGAKU_MEISAI_19",      "TEIRITU_MEISAI_19", "LEASE_MEISAI",
                                         "KINTOUSHOUKYAKU_MEISAI", "SHOUGAKU_MEISAI",   "IKKATU_MEISAI"};
    if (kind < 1 || kind > kKindCount) return {};
    if (which == 0) return kLines[kind - 1];
    if (which == 1 && kind == kGenkaLease) return "LEASE_OTHER";
    if (which == 1 && kind == kGenkaIkkatu) return "IKKATU_TOUKI";
    return {};
}

const std::vector<std::string>& THojinZeiGenka19DataMake::SectionNames(int kind) {
    switch (kind) {
        case kGenkaTeigaku:
            return kTeigakuNames;
        case kGenkaTeiritu:
            return kTeirituNames;
        case kGenkaLease:
            return kLeaseNames;
        case kGenkaKintou:
            return kKintouNames;
        case kGenkaShougaku:
            return kShougakuNames;
        case kGenkaIkkatu:
            return kIkkatuNames;
        default:
            throw std::out_of_range("no such depreciation kind");
    }
}

int THojinZeiGenka19DataMake::Gshouhou(int kind) {
    static const int kMethods[] = {1, 2, 6, 3, 5, 4};
    if (kind < 1 || kind > kKindCount) throw std::out_of_range("no such depreciation kind");
    return kMethods[kind - 1];
}

const std::array<std::string, THojinZeiGenka19DataMake::kToukiCount>& THojinZeiGenka19DataMake::ToukiNames() {
    return kToukiNames;
}

const TRowStore& THojinZeiGenka19DataMake::SectionRows(int kind) const {
    if (kind < 1 || kind > kKindCount) throw std::out_of_range("no such depreciation kind");
    return sections_[static_cast<std::size_t>(kind - 1)];
}

THojinZeiGenka19DataMake::TFill THojinZeiGenka19DataMake::FillOf(int kind) {
    switch (kind) {
        case kGenkaTeigaku:
            return &THojinZeiGenka19DataMake::FillTeigaku;
        case kGenkaTeiritu:
            return &THojinZeiGenka19DataMake::FillTeiritu;
        case kGenkaLease:
            return &THojinZeiGenka19DataMake::FillLease;
        case kGenkaKintou:
            return &THojinZeiGenka19DataMake::FillKintou;
        case kGenkaShougaku:
            return &THojinZeiGenka19DataMake::FillShougaku;
        case kGenkaIkkatu:
            return &THojinZeiGenka19DataMake::FillIkkatu;
        default:
            throw std::out_of_range("no such depreciation kind");
    }
}

void THojinZeiGenka19DataMake::RunStep(int kind, const TAssetSource& source, TFill fill) {
    TRowStore& rows = sections_[static_cast<std::size_t>(kind - 1)];
    TAssetRecord asset;
    while (source(asset)) {
        row_.assign(rows.Width(), std::string());
        (this->*fill)(asset);
        rows.Append(row_);
        asset = TAssetRecord();
    }
    if (!rows.Empty()) status_ = 1;
}

void THojinZeiGenka19DataMake::MakeTeigaku(const TAssetSource& source) {
    RunStep(kGenkaTeigaku, source, &THojinZeiGenka19DataMake::FillTeigaku);
}
void THojinZeiGenka19DataMake::MakeTeiritu(const TAssetSource& source) {
    RunStep(kGenkaTeiritu, source, &THojinZeiGenka19DataMake::FillTeiritu);
}
void THojinZeiGenka19DataMake::MakeLease(const TAssetSource& source) {
    RunStep(kGenkaLease, source, &THojinZeiGenka19DataMake::FillLease);
}
void THojinZeiGenka19DataMake::MakeKintou(const TAssetSource& source) {
    RunStep(kGenkaKintou, source, &THojinZeiGenka19DataMake::FillKintou);
}
void THojinZeiGenka19DataMake::MakeShougaku(const TAssetSource& source) {
    RunStep(kGenkaShougaku, source, &THojinZeiGenka19DataMake::FillShougaku);
}

void THojinZeiGenka19DataMake::MakeIkkatu(const TAssetSource& source) {
    ikkatuTotal_ = TCurrency();
    RunStep(kGenkaIkkatu, source, &THojinZeiGenka19DataMake::FillIkkatu);
    toukiValues_ = {};
    if (!SectionRows(kGenkaIkkatu).Empty()) MakeToukiValues();
}

// The lump-sum trailer from the total of the section's assets.
void THojinZeiGenka19DataMake::MakeToukiValues() {
    // One third of the total, whatever the number of months of the period.
    TCurrency share = RoundYen(settings_.FractionRule, DivideHalfEven(ikkatuTotal_, 3));
    toukiValues_[0] = FormatAmountHash(ikkatuTotal_);
    toukiValues_[1] = "12";
    toukiValues_[2] = FormatAmountHash(share);
    toukiValues_[3] = FormatAmountHash(share);
}

void THojinZeiGenka19DataMake::FillTeigaku(const TAssetRecord& a) {
    std::vector<std::string>& v = row_;
    v[0] = "2";
    v[1] = PadCutUtf8(a.KName, 16);
    v[3] = PadCutUtf8(a.Meisyou, 16);
    CheckSyutoDate(a);
    TEraTexts e = EraTexts(settings_, a.SyutoDate);
    v[4] = e.Era, v[5] = e.Year, v[6] = e.Month, v[7] = e.Day;
    v[8] = e.Era, v[9] = e.Year, v[10] = e.Month;
    v[11] = DepMonths(a);
    v[12] = std::to_string(settings_.PeriodMonths);
    v[13] = std::to_string(a.TaiyouYY);
    v[14] = FormatAmountHash(a.Syutokin);
    v[16] = FormatAmountHash(a.Syutokin);
    v[17] = FormatAmountHash(a.MatumiSyoukin);
    v[20] = FormatAmountHash(a.MatumiSyoukin);
    v[21] = FormatAmountHash(a.SyoukinKei);
    v[23] = FormatAmountHash(a.MatumiSyoukin + a.SyoukinKei);

    std::size_t chosen;
    if (a.SyutoDate < D7()) {
        TCurrency residual10 = RoundYen(0, MulRate(a.Syutokin, 0.1));
        TCurrency residual5 = RoundYen(0, MulRate(a.Syutokin, 0.05));
        v[24] = FormatAmountHash(residual10);
        v[25] = FormatAmountHash(residual5);
        // The book value before this period's depreciation has come down to 5 % of the cost.
        bool reached5 = settings_.PeriodStart >= D7() && settings_.PeriodEnd >= D7() &&
                        residual5 >= a.SyoukinKei + a.MatumiSyoukin;
        if (reached5) {
            v[33] = FormatAmountZero(a.SyoukinKei);
            chosen = 33;
        } else {
            v[26] = FormatAmountHash(a.Syutokin - residual10);
            v[27] = FormatRate3(a.Syouritu);
            v[28] = FormatAmountHash(a.FutuSyoukin);
            v[30] = FormatAmountHash(a.WariSyoukin);
            v[31] = "(21)+(22)";
            v[32] = FormatAmountZero(a.SyoukinKei);
            chosen = 32;
        }
    } else {
        v[34] = FormatAmountHash(a.Kisokin);
        v[35] = FormatRate3(a.Syouritu);
        v[36] = FormatAmountHash(a.FutuSyoukin);
        v[38] = FormatAmountHash(a.WariSyoukin);
        v[39] = FormatAmountZero(a.SyoukinKei);
        chosen = 39;
    }
    v[40] = v[chosen];
    v[47] = v[chosen];
    v[48] = v[chosen];
}

void THojinZeiGenka19DataMake::FillTeiritu(const TAssetRecord& a) {
    std::vector<std::string>& v = row_;
    bool use200;
    if (settings_.PeriodEnd < D7() || a.SyutoDate < D12())
        use200 = settings_.PeriodEnd >= D7() && a.SyutoDate >= D7() && a.Teiritu200 == 1;
    else
        use200 = !(a.Teiritu250 == 1 && a.Teiritu200 != 1);

    v[0] = "2";
    v[1] = PadCutUtf8(a.KName, 16);
    v[3] = PadCutUtf8(a.Meisyou, 16);
    CheckSyutoDate(a);
    TEraTexts e = EraTexts(settings_, a.SyutoDate);
    v[4] = e.Era, v[5] = e.Year, v[6] = e.Month, v[7] = e.Day;
    v[8] = std::to_string(a.Teiritu250);
    v[9] = e.Era, v[10] = e.Year, v[11] = e.Month;
    v[12] = DepMonths(a);
    v[13] = std::to_string(settings_.PeriodMonths);
    v[14] = std::to_string(a.TaiyouYY);
    v[15] = FormatAmountHash(a.Syutokin);
    v[17] = FormatAmountHash(a.Syutokin);
    v[19] = FormatAmountHash(a.MatumiSyoukin);
    v[22] = FormatAmountHash(a.MatumiSyoukin);
    v[23] = FormatAmountHash(a.SyoukinKei);
    v[25] = FormatAmountHash(a.MatumiSyoukin + a.SyoukinKei);
    v[27] = FormatAmountHash(a.Kisokin);

    std::size_t chosen;
    if (a.SyutoDate < D7()) {
        TCurrency residual5 = RoundYen(0, MulRate(a.Syutokin, 0.05));
        v[28] = FormatAmountHash(residual5);
        bool reached5 = settings_.PeriodStart >= D7() && settings_.PeriodEnd >= D7() &&
                        residual5 >= a.SyoukinKei + a.MatumiSyoukin;
        if (reached5) {
            v[35] = FormatAmountZero(a.SyoukinKei);
            chosen = 35;
        } else {
            v[29] = FormatRate3(a.Syouritu);
            v[30] = FormatAmountHash(a.FutuSyoukin);
            v[32] = FormatAmountHash(a.WariSyoukin);
            v[33] = "(21)+(22)";
            v[34] = FormatAmountZero(a.SyoukinKei);
            chosen = 34;
        }
    } else {
        const TGenkaRateRow& rates = RateRow(use200 ? kRateTable200 : kRateTable250, a.TaiyouYY);
        TCurrency guaranteeAmount = MulRate(a.Syutokin, rates.GuaranteeRate);
        TCurrency beforeAdjustment = MulRate(a.Kisokin, a.Syouritu);
        if (a.Teiritu200 == 1) {
            guaranteeAmount = RoundYen(0, MulRate(a.SyutokuKagakuChosei, rates.GuaranteeRate));
            v[18] = FormatAmountHash(a.Syutokin - a.SyutokuKagakuChosei);
        }
        v[37] = FormatRate3(a.Syouritu);
        v[39] = FormatAmountHash(RoundYen(0, beforeAdjustment));
        v[40] = FormatRate5(rates.GuaranteeRate);
        v[41] = FormatAmountHash(RoundYen(0, guaranteeAmount));
        if (guaranteeAmount > beforeAdjustment) {
            v[42] = FormatAmountHash(a.IsInpKaiteiSyutokuKagaku == 1 ? a.KaiteiSyutokuKagakuInput
                                                                     : a.KaiteiSyutokuKagaku);
            v[43] = FormatRate3(rates.RevisedRate);
            v[44] = FormatAmountHash(a.FutuSyoukin);
        }
        v[46] = FormatAmountHash(a.WariSyoukin);
        v[47] = FormatAmountZero(a.SyoukinKei);
        chosen = 47;
    }
    v[48] = v[chosen];
    v[55] = v[chosen];
    v[56] = v[chosen];
}

void THojinZeiGenka19DataMake::FillLease(const TAssetRecord& a) {
    std::vector<std::string>& v = row_;
    v[0] = "1";
    v[1] = PadCutUtf8(a.KName, 16);
    v[3] = PadCutUtf8(a.Meisyou, 16);
    CheckSyutoDate(a);
    TEraTexts e = EraTexts(settings_, a.SyutoDate);
    v[4] = e.Era, v[5] = e.Year, v[6] = e.Month, v[7] = e.Day;
    v[8] = e.Era, v[9] = e.Year, v[10] = e.Month;
    v[29] = FormatAmountHash(a.Syutokin);
    v[30] = FormatAmountHash(a.ZankaHosyougaku);
    v[31] = FormatAmountHash(a.Syutokin - a.ZankaHosyougaku);
    v[37] = std::to_string(a.TaiyouYY);
    v[38] = DepMonths(a);
    v[39] = FormatAmountHash(a.FutuSyoukin);
}

void THojinZeiGenka19DataMake::FillKintou(const TAssetRecord& a) {
    std::vector<std::string>& v = row_;
    v[0] = "1";
    v[1] = PadCutUtf8(a.KName, 16);
    v[3] = PadCutUtf8(a.Meisyou, 16);
    CheckSyutoDate(a);
    TEraTexts e = EraTexts(settings_, a.SyutoDate);
    v[4] = e.Era, v[5] = e.Year, v[6] = e.Month;
    v[7] = FormatAmountHash(a.Kisokin);
    v[8] = std::to_string(static_cast<std::int64_t>(a.TaiyouYY) * 12);
    v[9] = DepMonths(a);
    v[10] = FormatAmountHash(a.SyoukinKei);
    v[11] = FormatAmountHash(a.SyoukinKei);
}

void THojinZeiGenka19DataMake::FillShougaku(const TAssetRecord& a) {
    std::vector<std::string>& v = row_;
    // The two name elements are 16 bytes wide each; a longer name keeps its first 32 bytes.
    std::vector<std::string> pieces = SplitByWidthUtf8(a.KName, 16);
    v[0] = pieces[0];
    if (pieces.size() > 1) v[1] = pieces[1];
    pieces = SplitByWidthUtf8(a.Meisyou, 16);
    v[6] = pieces[0];
    if (pieces.size() > 1) v[7] = pieces[1];
    CheckSyutoDate(a);
    TEraTexts e = EraTexts(settings_, a.SyutoDate);
    v[9] = e.Era, v[10] = e.Year, v[11] = e.Month;
    v[12] = FormatAmountHash(a.Syutokin);
    v[14] = FormatAmountHash(a.Syutokin);
}

void THojinZeiGenka19DataMake::FillIkkatu(const TAssetRecord& a) {
    std::vector<std::string>& v = row_;
    v[6] = FormatAmountHash(a.Kisokin);
    v[7] = DepMonths(a);
    v[8] = FormatAmountHash(a.SyoukinKei);
    v[9] = FormatAmountHash(a.SyoukinKei);
    ikkatuTotal_ += a.Kisokin;
}

void THojinZeiGenka19DataMake::WriteDataNode(TXmlSaveDoc& doc) {
    TXmlNode* data = doc.AddNode(nullptr, "DATA");
    for (int kind = 1; kind <= kKindCount; ++kind) {
        TRowStore& rows = sections_[static_cast<std::size_t>(kind - 1)];
        if (rows.Empty()) continue;
        TXmlNode* form = doc.AddNode(data, FormId(kind));
        // The rows move into the document, which outlives this builder until the file is saved.
        TRowStore handed(rows.Width());
        std::swap(handed, rows);
        doc.AddFragment(form, std::make_unique<TGenkaSectionFragment>(std::move(handed), SectionNames(kind),
                                                                      LineElementName(kind, 0)));
        WriteTrailer(doc, form, kind);
    }
}

void THojinZeiGenka19DataMake::WriteTrailer(TXmlSaveDoc& doc, TXmlNode* form, int kind) {
    if (kind == kGenkaLease) {
        TXmlNode* trailer = doc.AddNode(form, LineElementName(kind, 1));
        doc.AddTextNode(trailer, "LEASE_BIKOU_UP", "");
        doc.AddTextNode(trailer, "LEASE_BIKOU_DW", "");
    } else if (kind == kGenkaIkkatu) {
        TXmlNode* trailer = doc.AddNode(form, LineElementName(kind, 1));
        for (int k = 0; k < kToukiCount; ++k) doc.AddTextNode(trailer, kToukiNames[k], toukiValues_[k]);
    }
}

void THojinZeiGenka19DataMake::Report(int kind, std::size_t done, bool finished) const {
    if (!progress_) return;
    TExportProgressInfo info;
    info.Section = kind;
    info.Sections = kKindCount;
    info.Name = FormId(kind);
    info.AssetsDone = done;
    info.SectionDone = finished;
    progress_->Report(info);
}

void THojinZeiGenka19DataMake::StreamSection(TXmlSaveDoc& doc, TXmlNode* data, TFbTransaction& tr, int kind) {
    // Reports only every so many assets: a display needs no more, and the call is not free.
    constexpr std::size_t kReportEvery = 1024;
    const TFill fill = FillOf(kind);
    const std::size_t width = SectionNames(kind).size();
    std::size_t done = 0;
    Report(kind, 0, false);
    TAssetQuery query(tr, Gshouhou(kind), settings_);
    TAssetRecord asset;
    if (kind == kGenkaIkkatu) {
        ikkatuTotal_ = TCurrency();
        toukiValues_ = {};
    }
    // The form element only for a section that has an asset.
    if (query.Next(asset)) {
        TXmlNode* form = doc.AddNode(data, FormId(kind));
        const TGenkaLineWriter lines(SectionNames(kind), LineElementName(kind, 0));
        doc.StreamContent(form, [&](TXmlSink& out) {
            do {
                row_.assign(width, std::string());
                (this->*fill)(asset);
                lines.Write(out, ++done, row_);
                if (done % kReportEvery == 0) Report(kind, done, false);
                asset = TAssetRecord();
            } while (query.Next(asset));
        });
        status_ = 1;
        if (kind == kGenkaIkkatu) MakeToukiValues();
        WriteTrailer(doc, form, kind);
    }
    Report(kind, done, true);
}

void THojinZeiGenka19DataMake::StreamAll(TXmlSaveDoc& doc, TFbTransaction& tr) {
    TXmlNode* data = doc.AddNode(nullptr, "DATA");
    std::exception_ptr leaseFailure;
    for (int kind = 1; kind <= kKindCount; ++kind) {
        try {
            StreamSection(doc, data, tr, kind);
        } catch (...) {
            // The lease step is the last of the run but its section is the third of the file. A
            // failure of the steps that run before it is the one to report: they still run, into a
            // document that drops everything from here on.
            if (kind != kGenkaLease) throw;
            leaseFailure = std::current_exception();
        }
    }
    if (leaseFailure) std::rethrow_exception(leaseFailure);
}

void THojinZeiGenka19DataMake::MakeAll(TFbTransaction& tr) {
    const int order[] = {kGenkaTeigaku,  kGenkaTeiritu, kGenkaKintou,
                         kGenkaShougaku, kGenkaIkkatu,  kGenkaLease};
    for (int kind : order) {
        TAssetQuery query(tr, Gshouhou(kind), settings_);
        TAssetSource source = [&query](TAssetRecord& a) { return query.Next(a); };
        switch (kind) {
            case kGenkaTeigaku:
                MakeTeigaku(source);
                break;
            case kGenkaTeiritu:
                MakeTeiritu(source);
                break;
            case kGenkaKintou:
                MakeKintou(source);
                break;
            case kGenkaShougaku:
                MakeShougaku(source);
                break;
            case kGenkaIkkatu:
                MakeIkkatu(source);
                break;
            case kGenkaLease:
                MakeLease(source);
                break;
        }
    }
}

std::int32_t THojinZeiGenka19DataMake::Execute(TXmlSaveDoc& doc, TFbTransaction& tr) {
    status_ = 3;
    try {
        // Only reads: a failure has nothing to undo.
        TOwnedTransaction own(tr, TTxOnFailure::Commit);
        if (doc.Streaming())
            StreamAll(doc, tr);
        else
            MakeAll(tr);
        own.Commit();
    } catch (const std::exception& e) {
        const bool dbError = dynamic_cast<const EFbError*>(&e) != nullptr;
        UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok,
                         std::string(dbError ? "ﾃﾞｰﾀﾍﾞｰｽ ｴﾗｰ\r" : "例外エラー\r") + e.what() + "\r" + "\r");
        status_ = 16;
        return status_;
    }
    if (!doc.Streaming()) WriteDataNode(doc);
    return status_;
}
