/*
 * Turns fixed-asset records into the text cells of six depreciation sections. The Fill methods put
 * one asset into the shared row_, and three routes carry the rows on: the Make steps collect them
 * in sections_ for WriteDataNode, StreamSection writes them into the document while the query is
 * still being read, and LineSection hands them to a sink. WalkSection drives the last two and
 * settles the lump-sum total before the trailer is made. Reporting wraps a run in its transaction
 * and leaves status_ at 1 for output, 3 for no assets or 16 after a failure.
 */
#include "export/depreciation/HojinZeiGenka19DataMake.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>

#include "app/UserInterface.h"
#include "db/OwnedTransaction.h"
#include "db/fb/FbError.h"
#include "db/fb/FbTransaction.h"
#include "export/common/DataExportError.h"
#include "export/common/ExportProgress.h"
#include "export/common/XmlSaveDoc.h"
#include "export/depreciation/AssetQuery.h"
#include "export/depreciation/GenkaAssetPipe.h"
#include "export/depreciation/GenkaCells.h"
#include "export/depreciation/GenkaMath.h"
#include "export/depreciation/GenkaSectionFragment.h"
#include "export/depreciation/RateTables.h"
#include "util/Cp932.h"
#include "util/MojiBunkatu.h"
#include "util/SjisBytes.h"

namespace {

// Keeps the order of the codes, so the index of a name equals its cell's enumerator: k0300 of the
// straight-line list is 3, and element 3 is TEIGAKU_MEISAI_19_0300.
std::vector<std::string> Names(const char* prefix, std::initializer_list<const char*> codes) {
    std::vector<std::string> out;
    out.reserve(codes.size());
    for (const char* code : codes) out.push_back(std::string(prefix) + code);
    return out;
}

// From the same lists as the cells' enumerations (GenkaCells.h).
const std::vector<std::string> kTeigakuNames =
    Names(kGenkaTeigakuPrefix, {GENKA_TEIGAKU_CELLS(GENKA_CELL_TEXT)});
const std::vector<std::string> kTeirituNames =
    Names(kGenkaTeirituPrefix, {GENKA_TEIRITU_CELLS(GENKA_CELL_TEXT)});
const std::vector<std::string> kLeaseNames = Names(kGenkaLeasePrefix, {GENKA_LEASE_CELLS(GENKA_CELL_TEXT)});
const std::vector<std::string> kKintouNames =
    Names(kGenkaKintouPrefix, {GENKA_KINTOU_CELLS(GENKA_CELL_TEXT)});
const std::vector<std::string> kShougakuNames =
    Names(kGenkaShougakuPrefix, {GENKA_SHOUGAKU_CELLS(GENKA_CELL_TEXT)});
const std::vector<std::string> kIkkatuNames =
    Names(kGenkaIkkatuPrefix, {GENKA_IKKATU_CELLS(GENKA_CELL_TEXT)});

// Paired by index with toukiValues_ in Trailer, so value 0 goes out as IKKATU_TOUKI_0200.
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

// A name cut or padded to the fixed width of its element (PadCutUtf8). From the code page 932 bytes
// when the record has them: a name that fits is then the UTF-8 text padded, with no conversion.
std::string PadCutName(const std::string& utf8, const std::string& cp932, std::size_t n) {
    // Without bytes the UTF-8 form is all there is. Otherwise both forms must hold the same name,
    // because the shortcut below appends only the padding to utf8: a 10-byte name at width 16 gets
    // what follows byte 10 of the cut. A name that was shortened or changed fails the comparison
    // and is decoded from the cut bytes.
    if (cp932.empty() && !utf8.empty()) return PadCutUtf8(utf8, n);
    std::string cut = PadCut(cp932, n);
    if (cp932.size() <= n && cut.compare(0, cp932.size(), cp932) == 0) return utf8 + cut.substr(cp932.size());
    return cp932::Decode(cut);
}

// A name's code page 932 bytes: the record's, or made from its UTF-8 form when it has none.
std::string NameBytes(const std::string& utf8, const std::string& cp932) {
    return cp932.empty() ? cp932::Encode(utf8) : cp932;
}

// Fill methods that show an era date call this before EraTexts, so the zero date is not converted
// to an era. FillIkkatu shows no date and accepts assets without one.
void CheckSyutoDate(const TAssetRecord& a) {
    if (a.SyutoDate.IsZero()) {
        // A streamed asset may have its name only as bytes.
        const std::string name = a.Meisyou.empty() ? cp932::Decode(a.MeisyouCp932) : a.Meisyou;
        throw EDataExportError("取得年月が設定されていません。", "資産名:" + name, 4);
    }
}

// Era, era year, month and day of the acquisition date.
struct TEraTexts {
    std::string Era, Year, Month, Day;
};

// The numbers are not padded: April gives "4", not "04".
TEraTexts EraTexts(const TGenkaSettings& s, TDate date) {
    TEraDate w = ToWareki(s.Eras, date);
    return {w.Name, std::to_string(w.Year), std::to_string(w.Month), std::to_string(w.Day)};
}

// Both ends count, so 4 to 15 gives 12, and two null columns, read as 0, give 1. The 64-bit
// arithmetic keeps extreme column values from overflowing.
std::string DepMonths(const TAssetRecord& a) {
    return std::to_string(static_cast<std::int64_t>(a.SyouKikanEnd) - a.SyouKikanStr + 1);
}

}  // namespace

// A non-empty setting decides alone, and only the exact text "0" turns the thread off. An empty
// one counts as unset. hardware_concurrency may return 0 when the number is unknown, which leaves
// the thread off.
bool THojinZeiGenka19DataMake::WriterThreadByDefault() {
    const char* setting = std::getenv("RENDO_EXPORT_WRITER_THREAD");
    if (setting && *setting) return std::string(setting) != "0";
    return std::thread::hardware_concurrency() > 1;
}

THojinZeiGenka19DataMake::THojinZeiGenka19DataMake(TGenkaSettings settings) : settings_(std::move(settings)) {
    // The store of a kind sits at index kind - 1 and is as wide as its name list; RunStep sizes
    // its rows from that width.
    for (int kind = 1; kind <= kKindCount; ++kind) sections_.emplace_back(SectionNames(kind).size());
}

std::string THojinZeiGenka19DataMake::FormId(int kind) {
    static const char* const kIds[] = {"HJK160119", "HJK160219", "HJK160419",
                                       "HJK160619", "HJK160719", "HJK160819"};
    if (kind < 1 || kind > kKindCount) return {};
    return kIds[kind - 1];
}

// which 0 is the line element and 1 the trailer, which only the lease and lump-sum sections have.
// Other combinations give an empty text instead of throwing.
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
    // Kinds follow the order of the file, methods the codes in GSHOUHOU, and the two differ from
    // the third on: kind 3 (lease) reads method 6, kind 4 (equal amortisation) method 3 and kind 6
    // (lump-sum) method 4.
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

// Collects a whole section in memory. Rows are added to those the section already holds, and
// status_ is only ever raised to 1 here, so an empty section does not undo the result of an
// earlier one.
void THojinZeiGenka19DataMake::RunStep(int kind, const TAssetSource& source, TFill fill) {
    TRowStore& rows = sections_[static_cast<std::size_t>(kind - 1)];
    TAssetRecord asset;
    while (source(asset)) {
        // The Fill methods set only the cells that apply to the asset, so a row that was not
        // blanked would show values of the asset before it.
        row_.assign(rows.Width(), std::string());
        (this->*fill)(asset);
        rows.Append(row_);
        // Resets the record so that nothing of this asset can reach the next one through a field
        // the source leaves alone.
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
    // FillIkkatu only adds to the total, so it has to start at zero, and the trailer can be worked
    // out only after the last asset. Clearing toukiValues_ keeps an empty section from showing
    // figures of an earlier run.
    ikkatuTotal_ = TCurrency();
    RunStep(kGenkaIkkatu, source, &THojinZeiGenka19DataMake::FillIkkatu);
    toukiValues_ = {};
    if (!SectionRows(kGenkaIkkatu).Empty()) MakeToukiValues();
}

// The lump-sum trailer from the total of the section's assets.
void THojinZeiGenka19DataMake::MakeToukiValues() {
    // One third of the total, whatever the number of months of the period.
    TCurrency share = RoundYen(settings_.FractionRule, DivideHalfEven(ikkatuTotal_, 3));
    // A total of 1,000,000 yen gives a third of 333,333.3333: fraction rules 0 and 1 show 333333,
    // rule 2 shows 333334. Values from index 4 on are not set and stay blank, as both callers
    // clear the array first.
    toukiValues_[0] = FormatAmountHash(ikkatuTotal_);
    toukiValues_[1] = "12";
    toukiValues_[2] = FormatAmountHash(share);
    toukiValues_[3] = FormatAmountHash(share);
}

// Expects row_ blank and as wide as the straight-line cell list, which RunStep and BuildRow see
// to; cells not set here go out empty.
void THojinZeiGenka19DataMake::FillTeigaku(const TAssetRecord& a) {
    using namespace genka_cell::teigaku;
    std::vector<std::string>& v = row_;
    v[kZOKUSEI] = "2";
    v[k0100] = NameCell(a.KName, a.KNameCp932, 16);
    v[k0300] = NameCell(a.Meisyou, a.MeisyouCp932, 16);
    CheckSyutoDate(a);
    TEraTexts e = EraTexts(settings_, a.SyutoDate);
    v[k0410] = e.Era, v[k0420] = e.Year, v[k0430] = e.Month, v[k0440] = e.Day;
    v[k0510] = e.Era, v[k0520] = e.Year, v[k0530] = e.Month;
    v[k0540] = DepMonths(a);
    v[k0550] = std::to_string(settings_.PeriodMonths);
    v[k0600] = std::to_string(a.TaiyouYY);
    v[k0700] = FormatAmountHash(a.Syutokin);
    v[k0900] = FormatAmountHash(a.Syutokin);
    v[k1000] = FormatAmountHash(a.MatumiSyoukin);
    v[k1300] = FormatAmountHash(a.MatumiSyoukin);
    v[k1400] = FormatAmountHash(a.SyoukinKei);
    // Book value before this period's depreciation: 400,000 at the period end plus 100,000
    // depreciated gives 500000.
    v[k1600] = FormatAmountHash(a.MatumiSyoukin + a.SyoukinKei);

    // The cell that holds the period's depreciation on the branch taken. The closing cells copy
    // it, so each branch has to set it.
    std::size_t chosen;
    if (a.SyutoDate < D7()) {
        // Both limits are cut to whole yen whatever settings_.FractionRule says: a cost of
        // 1,234,567 gives 123456 (from 123,456.7) and 61728 (from 61,728.35).
        TCurrency residual10 = RoundYen(0, MulRate(a.Syutokin, 0.1));
        TCurrency residual5 = RoundYen(0, MulRate(a.Syutokin, 0.05));
        v[k1700] = FormatAmountHash(residual10);
        v[k1800] = FormatAmountHash(residual5);
        // The book value before this period's depreciation has come down to 5 % of the cost.
        bool reached5 = settings_.PeriodStart >= D7() && settings_.PeriodEnd >= D7() &&
                        residual5 >= a.SyoukinKei + a.MatumiSyoukin;
        // With a cost of 1,000,000 the limit is 50,000, and 40,000 left after depreciating 10,000
        // just reaches it, as equality counts. A period that starts before 1 April 2007 takes the
        // other branch whatever the book value.
        if (reached5) {
            // The "0" format keeps a visible zero here and in the copies below, where the "#"
            // format would leave the cells empty.
            v[k2400] = FormatAmountZero(a.SyoukinKei);
            chosen = k2400;
        } else {
            v[k1900] = FormatAmountHash(a.Syutokin - residual10);
            v[k2000] = FormatRate3(a.Syouritu);
            v[k2100] = FormatAmountHash(a.FutuSyoukin);
            v[k2220] = FormatAmountHash(a.WariSyoukin);
            v[k2310] = "(21)+(22)";
            // Taken from the stored total, not added up from cells 2100 and 2220.
            v[k2320] = FormatAmountZero(a.SyoukinKei);
            chosen = k2320;
        }
    } else {
        v[k2500] = FormatAmountHash(a.Kisokin);
        v[k2600] = FormatRate3(a.Syouritu);
        v[k2700] = FormatAmountHash(a.FutuSyoukin);
        v[k2820] = FormatAmountHash(a.WariSyoukin);
        v[k2900] = FormatAmountZero(a.SyoukinKei);
        chosen = k2900;
    }
    v[k3000] = v[chosen];
    v[k3400] = v[chosen];
    v[k3500] = v[chosen];
}

void THojinZeiGenka19DataMake::FillTeiritu(const TAssetRecord& a) {
    using namespace genka_cell::teiritu;
    std::vector<std::string>& v = row_;
    // For assets acquired from 1 April 2012 on, in a period ending on or after 1 April 2007, the
    // 200 % table is the default and only Teiritu250 = 1 without Teiritu200 = 1 selects the other.
    // Earlier assets need Teiritu200 = 1. So with both flags 0, an asset of 2013 uses the 200 %
    // table and one of 2010 the 250 % table. The result matters only in the branch for
    // acquisitions from April 2007 on.
    bool use200;
    if (settings_.PeriodEnd < D7() || a.SyutoDate < D12())
        use200 = settings_.PeriodEnd >= D7() && a.SyutoDate >= D7() && a.Teiritu200 == 1;
    else
        use200 = !(a.Teiritu250 == 1 && a.Teiritu200 != 1);

    v[kZOKUSEI] = "2";
    v[k0100] = NameCell(a.KName, a.KNameCp932, 16);
    v[k0300] = NameCell(a.Meisyou, a.MeisyouCp932, 16);
    CheckSyutoDate(a);
    TEraTexts e = EraTexts(settings_, a.SyutoDate);
    v[k0410] = e.Era, v[k0420] = e.Year, v[k0430] = e.Month, v[k0440] = e.Day;
    v[k0450] = std::to_string(a.Teiritu250);
    v[k0510] = e.Era, v[k0520] = e.Year, v[k0530] = e.Month;
    v[k0540] = DepMonths(a);
    v[k0550] = std::to_string(settings_.PeriodMonths);
    v[k0600] = std::to_string(a.TaiyouYY);
    v[k0700] = FormatAmountHash(a.Syutokin);
    v[k0900] = FormatAmountHash(a.Syutokin);
    v[k1000] = FormatAmountHash(a.MatumiSyoukin);
    v[k1300] = FormatAmountHash(a.MatumiSyoukin);
    v[k1400] = FormatAmountHash(a.SyoukinKei);
    v[k1600] = FormatAmountHash(a.MatumiSyoukin + a.SyoukinKei);
    v[k1800] = FormatAmountHash(a.Kisokin);

    std::size_t chosen;
    if (a.SyutoDate < D7()) {
        TCurrency residual5 = RoundYen(0, MulRate(a.Syutokin, 0.05));
        v[k1900] = FormatAmountHash(residual5);
        // The same test as in FillTeigaku: the book value before this period's depreciation is at
        // or below 5 % of the cost.
        bool reached5 = settings_.PeriodStart >= D7() && settings_.PeriodEnd >= D7() &&
                        residual5 >= a.SyoukinKei + a.MatumiSyoukin;
        if (reached5) {
            v[k2400] = FormatAmountZero(a.SyoukinKei);
            chosen = k2400;
        } else {
            v[k2000] = FormatRate3(a.Syouritu);
            v[k2100] = FormatAmountHash(a.FutuSyoukin);
            v[k2220] = FormatAmountHash(a.WariSyoukin);
            v[k2310] = "(21)+(22)";
            v[k2320] = FormatAmountZero(a.SyoukinKei);
            chosen = k2320;
        }
    } else {
        const TGenkaRateRow& rates = RateRow(use200 ? kRateTable200 : kRateTable250, a.TaiyouYY);
        // Both amounts keep their four decimals for the comparison below; rounding happens only
        // when they are shown.
        TCurrency guaranteeAmount = MulRate(a.Syutokin, rates.GuaranteeRate);
        TCurrency beforeAdjustment = MulRate(a.Kisokin, a.Syouritu);
        // Depends on the flag, not on use200: an asset that got the 200 % table by its date alone
        // keeps the plain cost as its base. With the flag the guarantee is cut to whole yen before
        // it is compared. A guarantee of 61,728.35 exceeds 61,728.20, but cut to 61,728 it does
        // not.
        if (a.Teiritu200 == 1) {
            guaranteeAmount = RoundYen(0, MulRate(a.SyutokuKagakuChosei, rates.GuaranteeRate));
            v[k0910] = FormatAmountHash(a.Syutokin - a.SyutokuKagakuChosei);
        }
        v[k2500] = FormatRate3(a.Syouritu);
        v[k2600] = FormatAmountHash(RoundYen(0, beforeAdjustment));
        v[k2700] = FormatRate5(rates.GuaranteeRate);
        v[k2800] = FormatAmountHash(RoundYen(0, guaranteeAmount));
        // The revised base, rate and depreciation appear only when the guarantee is strictly
        // greater: 44,480 against 40,000 fills the three cells, equal amounts leave them empty.
        if (guaranteeAmount > beforeAdjustment) {
            // An amount entered by hand takes precedence over the calculated one when its flag is
            // 1.
            v[k2900] = FormatAmountHash(a.IsInpKaiteiSyutokuKagaku == 1 ? a.KaiteiSyutokuKagakuInput
                                                                        : a.KaiteiSyutokuKagaku);
            v[k3000] = FormatRate3(rates.RevisedRate);
            v[k3100] = FormatAmountHash(a.FutuSyoukin);
        }
        v[k3220] = FormatAmountHash(a.WariSyoukin);
        v[k3300] = FormatAmountZero(a.SyoukinKei);
        chosen = k3300;
    }
    v[k3400] = v[chosen];
    v[k3800] = v[chosen];
    v[k3900] = v[chosen];
}

void THojinZeiGenka19DataMake::FillLease(const TAssetRecord& a) {
    using namespace genka_cell::lease;
    std::vector<std::string>& v = row_;
    v[kZOKUSEI] = "1";
    v[k0100] = NameCell(a.KName, a.KNameCp932, 16);
    v[k0300] = NameCell(a.Meisyou, a.MeisyouCp932, 16);
    CheckSyutoDate(a);
    TEraTexts e = EraTexts(settings_, a.SyutoDate);
    v[k0410] = e.Era, v[k0420] = e.Year, v[k0430] = e.Month, v[k0440] = e.Day;
    v[k0510] = e.Era, v[k0520] = e.Year, v[k0530] = e.Month;
    v[k1700] = FormatAmountHash(a.Syutokin);
    v[k1800] = FormatAmountHash(a.ZankaHosyougaku);
    // The cost less the guaranteed residual value: 3,000,000 less 500,000 shows 2500000. A null
    // residual value reads as zero and leaves the full cost.
    v[k1900] = FormatAmountHash(a.Syutokin - a.ZankaHosyougaku);
    // Goes out as stored, without the conversion to months that FillKintou makes.
    v[k2420] = std::to_string(a.TaiyouYY);
    v[k2500] = DepMonths(a);
    v[k2600] = FormatAmountHash(a.FutuSyoukin);
}

void THojinZeiGenka19DataMake::FillKintou(const TAssetRecord& a) {
    using namespace genka_cell::kintou;
    std::vector<std::string>& v = row_;
    v[kZOKUSEI] = "1";
    v[k0110] = NameCell(a.KName, a.KNameCp932, 16);
    v[k0130] = NameCell(a.Meisyou, a.MeisyouCp932, 16);
    CheckSyutoDate(a);
    TEraTexts e = EraTexts(settings_, a.SyutoDate);
    v[k0210] = e.Era, v[k0220] = e.Year, v[k0230] = e.Month;
    v[k0300] = FormatAmountHash(a.Kisokin);
    // Years to months, 5 giving 60; widened first so that the product cannot overflow 32 bits.
    v[k0400] = std::to_string(static_cast<std::int64_t>(a.TaiyouYY) * 12);
    v[k0500] = DepMonths(a);
    v[k0600] = FormatAmountHash(a.SyoukinKei);
    v[k0700] = FormatAmountHash(a.SyoukinKei);
}

void THojinZeiGenka19DataMake::FillShougaku(const TAssetRecord& a) {
    using namespace genka_cell::shougaku;
    std::vector<std::string>& v = row_;
    // The two name elements are 16 bytes wide each; a longer name keeps its first 32 bytes.
    std::vector<std::string> pieces = NamePieces(a.KName, a.KNameCp932, 16);
    v[k0110] = pieces[0];
    if (pieces.size() > 1) v[k0120] = pieces[1];
    pieces = NamePieces(a.Meisyou, a.MeisyouCp932, 16);
    v[k0310] = pieces[0];
    // A name that fits the first element leaves the second one blank, and a third piece is
    // dropped.
    if (pieces.size() > 1) v[k0320] = pieces[1];
    CheckSyutoDate(a);
    TEraTexts e = EraTexts(settings_, a.SyutoDate);
    v[k0410] = e.Era, v[k0420] = e.Year, v[k0430] = e.Month;
    v[k0500] = FormatAmountHash(a.Syutokin);
    v[k0700] = FormatAmountHash(a.Syutokin);
}

// Has a side effect beyond row_: the depreciation base is added to ikkatuTotal_ unrounded, so it
// must run exactly once per asset, after the total was set to zero.
void THojinZeiGenka19DataMake::FillIkkatu(const TAssetRecord& a) {
    using namespace genka_cell::ikkatu;
    std::vector<std::string>& v = row_;
    v[k0200] = FormatAmountHash(a.Kisokin);
    v[k0300] = DepMonths(a);
    v[k0400] = FormatAmountHash(a.SyoukinKei);
    v[k0500] = FormatAmountHash(a.SyoukinKei);
    ikkatuTotal_ += a.Kisokin;
}

void THojinZeiGenka19DataMake::WriteDataNode(TXmlSaveDoc& doc) {
    // Added even when no section has rows, so the document then holds an empty DATA element.
    TXmlNode* data = doc.AddNode(nullptr, "DATA");
    for (int kind = 1; kind <= kKindCount; ++kind) {
        TRowStore& rows = sections_[static_cast<std::size_t>(kind - 1)];
        if (rows.Empty()) continue;
        TXmlNode* form = doc.AddNode(data, FormId(kind));
        // The rows move into the document, which outlives this builder until the file is saved.
        TRowStore handed(rows.Width());
        // The swap leaves an empty store of the same width behind, so the section can be filled
        // again. After this SectionRows no longer shows the rows, and a second call would find
        // nothing to write.
        std::swap(handed, rows);
        doc.AddFragment(form, std::make_unique<TGenkaSectionFragment>(std::move(handed), SectionNames(kind),
                                                                      LineElementName(kind, 0)));
        WriteTrailer(doc, form, kind);
    }
}

// An empty Element means that the kind has no trailer. For the lump-sum kind toukiValues_ must be
// complete by now, which MakeIkkatu and WalkSection ensure.
TGenkaTrailer THojinZeiGenka19DataMake::Trailer(int kind) const {
    TGenkaTrailer t;
    if (kind == kGenkaLease) {
        t.Element = LineElementName(kind, 1);
        t.Values = {{"LEASE_BIKOU_UP", ""}, {"LEASE_BIKOU_DW", ""}};
    } else if (kind == kGenkaIkkatu) {
        t.Element = LineElementName(kind, 1);
        for (std::size_t k = 0; k < toukiValues_.size(); ++k)
            t.Values.emplace_back(kToukiNames[k], toukiValues_[k]);
    }
    return t;
}

void THojinZeiGenka19DataMake::WriteTrailer(TXmlSaveDoc& doc, TXmlNode* form, int kind) {
    const TGenkaTrailer t = Trailer(kind);
    if (t.Element.empty()) return;
    TXmlNode* trailer = doc.AddNode(form, t.Element);
    for (const auto& [name, value] : t.Values) doc.AddTextNode(trailer, name, value);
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

// Reads the first record itself to learn whether the section exists, then passes it to lines,
// which must use it before fetching more and return the number of assets. The order after that
// matters: the trailer figures need the total that lines built up, and end writes them. If lines
// throws, neither end nor the closing report runs.
template <class Lines, class End>
void THojinZeiGenka19DataMake::WalkSection(TFbTransaction& tr, int kind, Lines&& lines, End&& end) {
    Report(kind, 0, false);
    TAssetQuery query(tr, Gshouhou(kind), settings_);
    TAssetRecord first;
    if (kind == kGenkaIkkatu) {
        ikkatuTotal_ = TCurrency();
        toukiValues_ = {};
    }
    std::size_t done = 0;
    // A section without an asset leaves no trace in the output.
    if (query.Next(first)) {
        done = lines(query, first);
        status_ = 1;
        if (kind == kGenkaIkkatu) MakeToukiValues();
        end();
    }
    Report(kind, done, true);
}

// The result refers to row_ and is overwritten by the next call, so a caller has to finish with
// it, or copy it, before building another row.
const std::vector<std::string>& THojinZeiGenka19DataMake::BuildRow(int kind, const TAssetRecord& asset) {
    const std::size_t width = SectionNames(kind).size();
    // Equal widths are enough even when the kind changes: the small-amount and lump-sum sections
    // both have 15 cells, and clearing them all leaves nothing of the other section.
    if (row_.size() == width) {
        // The cells keep their memory from line to line.
        for (std::string& cell : row_) cell.clear();
    } else {
        row_.assign(width, std::string());
    }
    (this->*FillOf(kind))(asset);
    return row_;
}

// Has to list the cells the Fill methods set through NameCell or NamePieces, in ascending order as
// the line writer demands. A name cell missing here would have its code page 932 bytes written as
// UTF-8.
const std::vector<std::size_t>& THojinZeiGenka19DataMake::NameColumns(int kind) {
    static const std::vector<std::size_t> kColumns[] = {
        {genka_cell::teigaku::k0100, genka_cell::teigaku::k0300},
        {genka_cell::teiritu::k0100, genka_cell::teiritu::k0300},
        {genka_cell::lease::k0100, genka_cell::lease::k0300},
        {genka_cell::kintou::k0110, genka_cell::kintou::k0130},
        {genka_cell::shougaku::k0110, genka_cell::shougaku::k0120, genka_cell::shougaku::k0310,
         genka_cell::shougaku::k0320},
        {}};
    if (kind < 1 || kind > kKindCount) throw std::out_of_range("no such depreciation kind");
    return kColumns[kind - 1];
}

std::string THojinZeiGenka19DataMake::NameCell(const std::string& utf8, const std::string& cp932,
                                               std::size_t n) const {
    // Bytes are used only while StreamSection has the flag on; otherwise rows carry UTF-8, which
    // packed rows and line sinks receive.
    if (!namesAsBytes_) return PadCutName(utf8, cp932, n);
    return PadCut(NameBytes(utf8, cp932), n);
}

std::vector<std::string> THojinZeiGenka19DataMake::NamePieces(const std::string& utf8,
                                                              const std::string& cp932, int n) const {
    if (!namesAsBytes_) return SplitByWidthUtf8(utf8, n);
    TMojiBunkatu splitter;
    splitter.SplitByWidth(NameBytes(utf8, cp932), n);
    return splitter.Items();
}

void THojinZeiGenka19DataMake::StreamSection(TXmlSaveDoc& doc, TXmlNode* data, TFbTransaction& tr, int kind) {
    // Set by lines and used by the end callback, which WalkSection calls only after lines has
    // returned, so it is not null there.
    TXmlNode* form = nullptr;
    const auto lines = [&](TAssetQuery& query, TAssetRecord& asset) {
        std::size_t done = 0;
        form = doc.AddNode(data, FormId(kind));
        const TGenkaLineWriter writer(SectionNames(kind), LineElementName(kind, 0), NameColumns(kind));
        // Must agree with the byte columns given to the writer. The guard switches it off again on
        // an exception too, so that rows built later for another output are UTF-8.
        namesAsBytes_ = true;
        struct TRestore {
            bool& flag;
            ~TRestore() { flag = false; }
        } restore{namesAsBytes_};
        // The first asset was read before this switch and may hold both forms of its names;
        // NameBytes prefers the bytes, so it is written like the rest.
        query.SetUtf8Names(false);
        doc.StreamContent(form, [&](TXmlSink& out) {
            std::size_t written = 0;
            auto line = [&](const TAssetRecord& a) { writer.Write(out, ++written, BuildRow(kind, a)); };
            if (!writerThread_) {
                // The loop tests at its end because the first asset has already been read.
                do {
                    line(asset);
                    if (++done % kReportEvery == 0) Report(kind, done, false);
                    asset = TAssetRecord();
                } while (query.Next(asset));
                return;
            }
            // Written here before the pipe exists. Once the pipe is running, asset, written and
            // row_ are used by its thread, and this one must leave them alone until Finish or
            // Drain has returned; done stays with this thread.
            line(asset);
            ++done;
            // From here this thread only fetches; the assets are read from their rows, built and
            // written on the pipe's thread.
            TGenkaAssetPipe pipe([&](const TFbRow& row) {
                query.Read(row, asset);
                line(asset);
            });
            try {
                while (query.NextRow(pipe.Slot())) {
                    pipe.Commit();
                    // Counts assets handed over, which can be ahead of the lines written.
                    if (++done % kReportEvery == 0) Report(kind, done, false);
                }
                // Waits for the last line, so the section is complete before its trailer follows,
                // and raises a failure of the writing thread.
                pipe.Finish();
            } catch (...) {
                // If fetching fails at row 500 while asset 300, already handed over, has no
                // acquisition date, Drain raises the failure of asset 300 and the rethrow below is
                // not reached. That is the error the single-threaded loop would give.
                pipe.Drain();
                throw;
            }
        });
        return done;
    };
    WalkSection(tr, kind, lines, [&] { WriteTrailer(doc, form, kind); });
}

template <class Section>
void THojinZeiGenka19DataMake::InFileOrder(Section&& section) {
    std::exception_ptr leaseFailure;
    for (int kind = 1; kind <= kKindCount; ++kind) {
        try {
            section(kind);
        } catch (...) {
            // The lease step is the last of the run but its section is the third of the file. A
            // failure of the steps that run before it is the one to report: they still run, into an
            // output that drops everything from here on.
            if (kind != kGenkaLease) throw;
            leaseFailure = std::current_exception();
        }
    }
    // Reached only when the other sections succeeded. If sections 3 and 5 both fail, the exception
    // of section 5 has already left the loop and the lease failure is dropped, which matches
    // MakeAll, where the lease step comes last.
    if (leaseFailure) std::rethrow_exception(leaseFailure);
}

void THojinZeiGenka19DataMake::StreamAll(TXmlSaveDoc& doc, TFbTransaction& tr) {
    TXmlNode* data = doc.AddNode(nullptr, "DATA");
    InFileOrder([&](int kind) { StreamSection(doc, data, tr, kind); });
}

// The sink sees nothing of a section without assets. Otherwise it gets BeginSection, the lines and
// EndSection with the trailer. Each line refers to row_ and holds good only until the next one is
// built.
void THojinZeiGenka19DataMake::LineSection(TFbTransaction& tr, int kind, TGenkaLineSink& sink) {
    const auto lines = [&](TAssetQuery& query, TAssetRecord& asset) {
        std::size_t done = 0;
        sink.BeginSection(kind);
        do {
            sink.Line(BuildRow(kind, asset));
            if (++done % kReportEvery == 0) Report(kind, done, false);
            asset = TAssetRecord();
        } while (query.Next(asset));
        return done;
    };
    WalkSection(tr, kind, lines, [&] { sink.EndSection(kind, Trailer(kind)); });
}

std::int32_t THojinZeiGenka19DataMake::ExecuteLines(TFbTransaction& tr, TGenkaLineSink& sink) {
    return Reporting(tr, [&] { InFileOrder([&](int kind) { LineSection(tr, kind, sink); }); });
}

void THojinZeiGenka19DataMake::MakeAll(TFbTransaction& tr) {
    // The order decides which failure is met first, not where a section lands: rows are stored by
    // kind and WriteDataNode goes through the kinds in file order.
    const int order[] = {kGenkaTeigaku,  kGenkaTeiritu, kGenkaKintou,
                         kGenkaShougaku, kGenkaIkkatu,  kGenkaLease};
    for (int kind : order) {
        TAssetQuery query(tr, Gshouhou(kind), settings_);
        // Holds the query by reference, which is enough because the step reads it to the end
        // within this iteration.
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

template <class Body>
std::int32_t THojinZeiGenka19DataMake::Reporting(TFbTransaction& tr, Body&& body) {
    // Stands for a run without assets until a section raises it to 1.
    status_ = 3;
    try {
        // Only reads: a failure has nothing to undo.
        TOwnedTransaction own(tr, TTxOnFailure::Commit);
        body();
        // Inside the try block, so a failing commit is reported like any other error. On an
        // exception the transaction object is gone before the handler runs and does not stay open
        // while the message is shown.
        own.Commit();
    } catch (const std::exception& e) {
        // Database errors differ only in the heading of the message; the status is 16 either way.
        const bool dbError = dynamic_cast<const EFbError*>(&e) != nullptr;
        UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok,
                         std::string(dbError ? "ﾃﾞｰﾀﾍﾞｰｽ ｴﾗｰ\r" : "例外エラー\r") + e.what() + "\r" + "\r");
        status_ = 16;
    }
    return status_;
}

std::int32_t THojinZeiGenka19DataMake::Execute(TXmlSaveDoc& doc, TFbTransaction& tr) {
    Reporting(tr, [&] {
        if (doc.Streaming())
            StreamAll(doc, tr);
        else
            MakeAll(tr);
    });
    // A collecting run touches the document only after every step has succeeded, so a failure adds
    // no nodes to it. A streaming run has written its sections by now.
    if (status_ != 16 && !doc.Streaming()) WriteDataNode(doc);
    return status_;
}
