/*
 * Feeds hand-made asset records through the builder and compares cells, status, errors and section
 * tables with fixed expectations. Row tests go through RowOf and ExpectRow, while the lump-sum and
 * shared-rule tests also drive a builder directly, because trailer values, status and leftover
 * rows have to be read from the object itself. The record helpers put amounts near a limit, so a
 * small change to one field moves the figures to another group of cells. Cell constants live in
 * one namespace per kind, and names such as k2900 occur in more than one of them, hence the
 * using-directives inside the test bodies.
 */
#include "export/depreciation/HojinZeiGenka19DataMake.h"

#include <gtest/gtest.h>

#include <set>

#include "GenkaTestData.h"
#include "export/common/DataExportError.h"
#include "export/depreciation/GenkaCells.h"
#include "export/depreciation/GenkaMath.h"

using namespace genka_test;

namespace {

const std::string kAccount16 = "建物            ";  // "建物" and 12 blanks
const std::string kAsset16 = "本社ビル        ";    // "本社ビル" and 8 blanks

// Fills the two names and the acquisition date and leaves the rest at the record's defaults, so a
// test has to set the amounts its kind prints.
TAssetRecord Building(TDate acquired) {
    TAssetRecord a;
    a.KName = "建物";
    a.Meisyou = "本社ビル";
    a.SyutoDate = acquired;
    return a;
}

// ---- straight-line -------------------------------------------------------------------------

TAssetRecord OldStraight(long long matumi, long long syoukinkei) {
    // A date before 2007-04-01 selects the old method; tests that need another method overwrite
    // SyutoDate afterwards.
    TAssetRecord a = Building(D(2005, 6, 15));
    a.TaiyouYY = 10;
    a.SyouKikanStr = 1;
    a.SyouKikanEnd = 12;
    a.Syutokin = Yen(1000000);
    a.MatumiSyoukin = Yen(matumi);
    a.SyoukinKei = Yen(syoukinkei);
    // FutuSyoukin and WariSyoukin add up to SyoukinKei: a total of 20000 is split into 19000 and
    // 1000. Keep the two lines in step, since the expected cells 2100, 2220 and 2320 rely on that
    // sum.
    a.FutuSyoukin = Yen(syoukinkei - 1000);
    a.WariSyoukin = Yen(1000);
    a.Kisokin = Yen(900000);
    a.Syouritu = 0.1;
    return a;
}

// Gives the cells that do not depend on the depreciation method, so a test adds just its amounts.
// The era date is passed in as text rather than derived from the record, which keeps the
// expectation independent of the conversion being tested.
TExpected TeigakuCommon(const TAssetRecord& a, const char* era, const char* year, const char* month,
                        const char* day) {
    using namespace genka_cell::teigaku;
    // The acquisition date appears twice, the second time without its day. The month count
    // includes both ends, so months 4 to 12 give 12 - 4 + 1 = 9, while 0550 is the PeriodMonths
    // value of Period2023.
    return {{kZOKUSEI, "2"},
            {k0100, kAccount16},
            {k0300, kAsset16},
            {k0410, era},
            {k0420, year},
            {k0430, month},
            {k0440, day},
            {k0510, era},
            {k0520, year},
            {k0530, month},
            {k0540, std::to_string(a.SyouKikanEnd - a.SyouKikanStr + 1)},
            {k0550, "12"},
            {k0600, std::to_string(a.TaiyouYY)}};
}

TEST(GenkaTeigaku, OldMethodReachedFivePercent) {
    using namespace genka_cell::teigaku;
    // 40000 + 9999 = 49999 is just under 5 % of the cost, 50000. The amount therefore goes to
    // 2400, and the calculation cells 1900 to 2320 must stay empty, which ExpectRow enforces
    // because they are not listed.
    TAssetRecord a = OldStraight(40000, 9999);
    TExpected e = TeigakuCommon(a, "平成", "17", "6", "15");
    e.insert({{k0700, "1000000"},
              {k0900, "1000000"},
              {k1000, "40000"},
              {k1300, "40000"},
              {k1400, "9999"},
              {k1600, "49999"},
              {k1700, "100000"},
              {k1800, "50000"},
              {k2400, "9999"},
              {k3000, "9999"},
              {k3400, "9999"},
              {k3500, "9999"}});
    ExpectRow(RowOf(kGenkaTeigaku, a), e, kCellCount);
}

TEST(GenkaTeigaku, OldMethodNotYetAtFivePercent) {
    using namespace genka_cell::teigaku;
    // 60000 + 20000 = 80000 is still above the 50000 limit, so the calculation cells are filled
    // and 2400 stays empty. 1900 is the cost less the 10 % residual, 1000000 - 100000, and 2320 is
    // 19000 + 1000, as the fixed text in 2310 says.
    TAssetRecord a = OldStraight(60000, 20000);
    TExpected e = TeigakuCommon(a, "平成", "17", "6", "15");
    e.insert({{k0700, "1000000"},
              {k0900, "1000000"},
              {k1000, "60000"},
              {k1300, "60000"},
              {k1400, "20000"},
              {k1600, "80000"},
              {k1700, "100000"},
              {k1800, "50000"},
              {k1900, "900000"},
              {k2000, "0.100"},
              {k2100, "19000"},
              {k2220, "1000"},
              {k2310, "(21)+(22)"},
              {k2320, "20000"},
              {k3000, "20000"},
              {k3400, "20000"},
              {k3500, "20000"}});
    ExpectRow(RowOf(kGenkaTeigaku, a), e, kCellCount);
}

TEST(GenkaTeigaku, CurrentMethod) {
    using namespace genka_cell::teigaku;
    // A 2015 acquisition falls under the current method, so the residual cells 1700 and 1800 and
    // the old-method group stay empty. 1600 is 500000 + 75000 = 575000, and the period amount of
    // 75000 is repeated in 2900, 3000, 3400 and 3500.
    TAssetRecord a = Building(D(2015, 7, 20));
    a.TaiyouYY = 8;
    a.SyouKikanStr = 4;
    a.SyouKikanEnd = 12;
    a.Syutokin = Yen(800000);
    a.MatumiSyoukin = Yen(500000);
    a.SyoukinKei = Yen(75000);
    a.FutuSyoukin = Yen(70000);
    a.WariSyoukin = Yen(5000);
    a.Kisokin = Yen(800000);
    a.Syouritu = 0.125;
    TExpected e = TeigakuCommon(a, "平成", "27", "7", "20");
    e.insert({{k0700, "800000"},
              {k0900, "800000"},
              {k1000, "500000"},
              {k1300, "500000"},
              {k1400, "75000"},
              {k1600, "575000"},
              {k2500, "800000"},
              {k2600, "0.125"},
              {k2700, "70000"},
              {k2820, "5000"},
              {k2900, "75000"},
              {k3000, "75000"},
              {k3400, "75000"},
              {k3500, "75000"}});
    // TeigakuCommon computes this expected cell with a formula, so the literal 9 guards against
    // the expectation and the builder sharing the same mistake.
    EXPECT_EQ(e.at(k0540), "9");
    ExpectRow(RowOf(kGenkaTeigaku, a), e, kCellCount);
}

TEST(GenkaTeigaku, MethodAndFivePercentSelection) {
    using namespace genka_cell::teigaku;
    struct Case {
        TDate acquired, periodStart, periodEnd;
        std::size_t chosen;  // 2400 reached 5 %, 2320 old method, 2900 current method
    };
    // The amounts stay at 49999 against a limit of 50000 throughout, so the dates alone decide.
    // The third period ends on 2007-09-30, after the current method's first day, and still gives
    // 2320: for the five-percent cell the period start counts, not its end.
    const Case cases[] = {
        {D(2007, 3, 31), D(2023, 4, 1), D(2024, 3, 31), k2400},
        {D(2007, 4, 1), D(2023, 4, 1), D(2024, 3, 31), k2900},    // the first day of the current method
        {D(2005, 6, 15), D(2006, 10, 1), D(2007, 9, 30), k2320},  // period began before 2007-04-01
        {D(2005, 6, 15), D(2006, 4, 1), D(2007, 3, 31), k2320},
        {D(2005, 6, 15), D(2007, 4, 1), D(2008, 3, 31), k2400},  // period began on 2007-04-01
    };
    for (const Case& c : cases) {
        TAssetRecord a = OldStraight(40000, 9999);
        a.SyutoDate = c.acquired;
        TGenkaSettings s = Period2023();
        s.PeriodStart = c.periodStart;
        s.PeriodEnd = c.periodEnd;
        auto row = RowOf(kGenkaTeigaku, a, s);
        ASSERT_EQ(row.size(), kCellCount);
        EXPECT_EQ(row[c.chosen], "9999") << c.acquired.Iso() << " " << c.periodStart.Iso();
        // The three cells exclude one another; looking at the two not chosen catches an amount
        // written under two methods at once.
        for (std::size_t i : {k2320, k2400, k2900}) {
            if (i != c.chosen) {
                EXPECT_EQ(row[i], "") << i << " " << c.acquired.Iso();
            }
        }
        EXPECT_EQ(row[k3000], "9999");
    }
}

TEST(GenkaTeigaku, ZeroDepreciationShowsZeroOnlyInThePeriodAmount) {
    using namespace genka_cell::teigaku;
    for (TDate acquired : {D(2005, 6, 15), D(2010, 1, 1)}) {
        // 300000 + 0 is well above the 50000 limit, so the 2005 asset uses 2320 and the 2010 asset
        // 2900. A zero amount is blank in 1400 but must print as "0" in the chosen cell and in the
        // cells that repeat it.
        TAssetRecord a = OldStraight(300000, 0);
        a.SyutoDate = acquired;
        auto row = RowOf(kGenkaTeigaku, a);
        EXPECT_EQ(row[k1400], "");
        std::size_t chosen = acquired < D(2007, 4, 1) ? k2320 : k2900;
        EXPECT_EQ(row[chosen], "0");
        EXPECT_EQ(row[k3000], "0");
        EXPECT_EQ(row[k3400], "0");
        EXPECT_EQ(row[k3500], "0");
    }
}

TEST(GenkaTeigaku, ResidualsAreTruncated) {
    using namespace genka_cell::teigaku;
    TAssetRecord a = OldStraight(900000, 1000);
    // 10 % of 1000005 is 100000.5 and 5 % is 50000.25, both cut to whole yen. 1900 is then 1000005
    // - 100000 = 900005; Kisokin is still 900000 here, so the cell cannot have come from that
    // field.
    a.Syutokin = Yen(1000005);
    auto row = RowOf(kGenkaTeigaku, a);
    EXPECT_EQ(row[k1700], "100000");
    EXPECT_EQ(row[k1800], "50000");
    EXPECT_EQ(row[k1900], "900005");
}

// ---- declining-balance ---------------------------------------------------------------------

TAssetRecord Declining(TDate acquired, int life) {
    TAssetRecord a = Building(acquired);
    a.TaiyouYY = life;
    a.SyouKikanStr = 1;
    a.SyouKikanEnd = 12;
    a.Syutokin = Yen(1000000);
    a.MatumiSyoukin = Yen(240000);
    a.SyoukinKei = Yen(60000);
    a.FutuSyoukin = Yen(60000);
    a.Kisokin = Yen(300000);
    a.Syouritu = 0.2;
    // The two values differ so that cell 2900 shows which of the fields the builder read.
    a.KaiteiSyutokuKagaku = Yen(300000);
    a.KaiteiSyutokuKagakuInput = Yen(310000);
    return a;
}

TEST(GenkaTeiritu, CurrentMethodSwitchesToTheRevisedRate) {
    using namespace genka_cell::teiritu;
    // The guarantee amount in 2800 is 1000000 x 0.06552 = 65520. It is more than 2600, which is
    // 300000 x 0.2 = 60000, so the revised cells 2900 to 3100 are filled with the rate 0.250 for
    // life 10. 3100 shows 60000 from the record, not 300000 x 0.250 = 75000: the builder prints
    // the stored depreciation and does not recompute it.
    TAssetRecord a = Declining(D(2013, 1, 10), 10);
    a.WariSyoukin = Yen(2000);
    TExpected e = {
        {kZOKUSEI, "2"},    {k0100, kAccount16}, {k0300, kAsset16}, {k0410, "平成"},    {k0420, "25"},
        {k0430, "1"},       {k0440, "10"},       {k0450, "0"},      {k0510, "平成"},    {k0520, "25"},
        {k0530, "1"},       {k0540, "12"},       {k0550, "12"},     {k0600, "10"},      {k0700, "1000000"},
        {k0900, "1000000"}, {k1000, "240000"},   {k1300, "240000"}, {k1400, "60000"},   {k1600, "300000"},
        {k1800, "300000"},  {k2500, "0.200"},    {k2600, "60000"},  {k2700, "0.06552"}, {k2800, "65520"},
        {k2900, "300000"},  {k3000, "0.250"},    {k3100, "60000"},  {k3220, "2000"},    {k3300, "60000"},
        {k3400, "60000"},   {k3800, "60000"},    {k3900, "60000"}};
    ExpectRow(RowOf(kGenkaTeiritu, a), e, kCellCount);

    // With the flag at 1, cell 2900 takes KaiteiSyutokuKagakuInput, 310000, in place of
    // KaiteiSyutokuKagaku, 300000.
    a.IsInpKaiteiSyutokuKagaku = 1;
    EXPECT_EQ(RowOf(kGenkaTeiritu, a)[k2900], "310000");
}

TEST(GenkaTeiritu, GuaranteeComparedBeforeTruncation) {
    using namespace genka_cell::teiritu;
    struct Case {
        long long cost, kisokin;
        bool revised;
    };
    // A is the guarantee amount, cost x 0.06552, and B is Kisokin x 0.2. The revised rate applies
    // when A is strictly greater, so the tie in the first case keeps the normal rate. Comparing
    // the printed values would lose the second case, where both sides read 65520.
    const Case cases[] = {
        {1000000, 327600, false},  // A = B = 65520
        {1000006, 327601, true},   // A 65520.3931 > B 65520.2, both shown as 65520
        {1000000, 327601, false},  // A 65520 < B 65520.2
    };
    for (const Case& c : cases) {
        TAssetRecord a = Declining(D(2013, 1, 10), 10);
        a.Syutokin = Yen(c.cost);
        a.Kisokin = Yen(c.kisokin);
        auto row = RowOf(kGenkaTeiritu, a);
        EXPECT_EQ(row[k2600], "65520") << c.cost;
        EXPECT_EQ(row[k2800], "65520") << c.cost;
        EXPECT_EQ(row[k2900].empty(), !c.revised) << c.cost;
        EXPECT_EQ(row[k3000], c.revised ? "0.250" : "") << c.cost;
        EXPECT_EQ(row[k3100].empty(), !c.revised) << c.cost;
    }
}

TEST(GenkaTeiritu, RateTableChoice) {
    using namespace genka_cell::teiritu;
    struct Case {
        TDate acquired;
        int teiritu250, teiritu200;
        TDate periodEnd;
        const char* guarantee;  // life 10: 0.04448 in the 250 % table, 0.06552 in the 200 % one
    };
    // Without flags the acquisition date decides: up to 2012-03-31 the 250 % table, from
    // 2012-04-01 the 200 % one. Teiritu250 keeps a later asset on the 250 % table, and Teiritu200
    // wins when both are set. In the last two cases the period ends on 2007-03-31, and then the
    // 250 % table is used even though Teiritu200 is 1.
    const Case cases[] = {
        {D(2010, 6, 1), 0, 0, D(2024, 3, 31), "0.04448"},  {D(2010, 6, 1), 0, 1, D(2024, 3, 31), "0.06552"},
        {D(2010, 6, 1), 1, 1, D(2024, 3, 31), "0.06552"},  {D(2012, 3, 31), 0, 0, D(2024, 3, 31), "0.04448"},
        {D(2012, 4, 1), 0, 0, D(2024, 3, 31), "0.06552"},  {D(2013, 1, 10), 1, 0, D(2024, 3, 31), "0.04448"},
        {D(2013, 1, 10), 0, 0, D(2024, 3, 31), "0.06552"}, {D(2013, 1, 10), 1, 1, D(2024, 3, 31), "0.06552"},
        {D(2013, 1, 10), 0, 1, D(2007, 3, 31), "0.04448"},  // period before the current method
        {D(2007, 4, 1), 0, 1, D(2007, 3, 31), "0.04448"},
    };
    for (const Case& c : cases) {
        TAssetRecord a = Declining(c.acquired, 10);
        a.Teiritu250 = c.teiritu250;
        a.Teiritu200 = c.teiritu200;
        // Makes the adjusted cost equal to the plain cost, so the election flag changes the table
        // and not the amount it is applied to.
        a.SyutokuKagakuChosei = a.Syutokin;
        TGenkaSettings s = Period2023();
        // Changes the end alone and leaves the start at 2023-04-01, which shows that the table
        // choice looks at the period end.
        s.PeriodEnd = c.periodEnd;
        auto row = RowOf(kGenkaTeiritu, a, s);
        EXPECT_EQ(row[k2700], c.guarantee) << c.acquired.Iso() << " " << c.teiritu250 << c.teiritu200;
        EXPECT_EQ(row[k0450], std::to_string(c.teiritu250));
    }
}

TEST(GenkaTeiritu, Election200UsesTheAdjustedCost) {
    using namespace genka_cell::teiritu;
    TAssetRecord a = Declining(D(2010, 6, 1), 10);
    a.Teiritu200 = 1;
    // Yen takes whole yen, so the half yen has to come from Parse. The adjusted cost replaces
    // Syutokin in the guarantee amount, 900000.5 x 0.06552, and the difference 1000000 - 900000.5
    // = 99999.5 goes to 0910. That cell rounds up although the settings ask for truncation.
    a.SyutokuKagakuChosei = TCurrency::Parse("900000.5");  // 58968.03276 truncated: 58968
    auto row = RowOf(kGenkaTeiritu, a);
    EXPECT_EQ(row[k2700], "0.06552");
    EXPECT_EQ(row[k2800], "58968");
    EXPECT_EQ(row[k0910], "100000");  // 99999.5 away from zero
    EXPECT_EQ(row[k2900], "");        // A 58968 < B 60000

    // Without the election the adjusted cost is ignored although it is still set: 0910 is blank,
    // and the guarantee amount is 1000000 x 0.04448 = 44480 from the 250 % table.
    a.Teiritu200 = 0;
    row = RowOf(kGenkaTeiritu, a);
    EXPECT_EQ(row[k0910], "");
    EXPECT_EQ(row[k2800], "44480");
}

TEST(GenkaTeiritu, UsefulLivesAtAndBeyondTheTableEdges) {
    using namespace genka_cell::teiritu;
    struct Case {
        int life;
        const char* guarantee;  // 200 % table
        const char* guaranteeAmount;
    };
    // Life 100 is the last row of the table; 101, -1 and the two integer extremes must give a zero
    // rate instead of an index outside the array. The zero rate is printed with five decimals,
    // while the zero amount made from it is left blank.
    const Case cases[] = {
        {0, "0.00000", ""},   {1, "0.00000", ""},  {2, "0.00000", ""},         {100, "0.00742", "7420"},
        {101, "0.00000", ""}, {-1, "0.00000", ""}, {INT32_MIN, "0.00000", ""}, {INT32_MAX, "0.00000", ""},
    };
    for (const Case& c : cases) {
        TAssetRecord a = Declining(D(2013, 1, 10), c.life);
        auto row = RowOf(kGenkaTeiritu, a);
        EXPECT_EQ(row[k0600], std::to_string(c.life));
        EXPECT_EQ(row[k2700], c.guarantee) << c.life;
        EXPECT_EQ(row[k2800], c.guaranteeAmount) << c.life;
        // A zero guarantee amount cannot exceed 300000 x 0.2 = 60000, and neither can the 7420 of
        // life 100, so none of these lives reaches the revised rate.
        EXPECT_EQ(row[k2900], "") << c.life;
        EXPECT_EQ(row[k3000], "") << c.life;
        EXPECT_EQ(row[k3300], "60000") << c.life;
    }
}

TEST(GenkaTeiritu, OldMethod) {
    using namespace genka_cell::teiritu;
    TAssetRecord a = Declining(D(2006, 10, 1), 10);
    a.WariSyoukin = Yen(1500);
    a.Teiritu200 = 1;  // ignored by the old method
    a.SyutokuKagakuChosei = Yen(500000);
    // 1900 is 5 % of the full cost, 50000, so neither the election flag nor the 500000 of adjusted
    // cost has any effect. 2320 prints SyoukinKei, 60000, and not the sum of 60000 and 1500 that
    // the text in 2310 suggests.
    TExpected e = {
        {kZOKUSEI, "2"},      {k0100, kAccount16}, {k0300, kAsset16}, {k0410, "平成"},  {k0420, "18"},
        {k0430, "10"},        {k0440, "1"},        {k0450, "0"},      {k0510, "平成"},  {k0520, "18"},
        {k0530, "10"},        {k0540, "12"},       {k0550, "12"},     {k0600, "10"},    {k0700, "1000000"},
        {k0900, "1000000"},   {k1000, "240000"},   {k1300, "240000"}, {k1400, "60000"}, {k1600, "300000"},
        {k1800, "300000"},    {k1900, "50000"},    {k2000, "0.200"},  {k2100, "60000"}, {k2220, "1500"},
        {k2310, "(21)+(22)"}, {k2320, "60000"},    {k3400, "60000"},  {k3800, "60000"}, {k3900, "60000"}};
    ExpectRow(RowOf(kGenkaTeiritu, a), e, kCellCount);

    a.MatumiSyoukin = Yen(45000);
    a.SyoukinKei = Yen(5000);  // 50000 >= 50000: reached 5 %
    auto row = RowOf(kGenkaTeiritu, a);
    // Walks the indices from 2000 to 2320, which covers the whole calculation group because these
    // constants number neighbouring cells.
    for (std::size_t i = k2000; i <= k2320; ++i) EXPECT_EQ(row[i], "") << i;
    EXPECT_EQ(row[k2400], "5000");
    EXPECT_EQ(row[k3400], "5000");
    EXPECT_EQ(row[k3900], "5000");
}

// ---- lease, equal amortisation, small-amount, lump-sum -----------------------------------

TEST(GenkaLease, Row) {
    using namespace genka_cell::lease;
    TAssetRecord a = Building(D(2020, 10, 5));
    a.TaiyouYY = 5;
    a.SyouKikanStr = 4;
    a.SyouKikanEnd = 12;
    a.Syutokin = Yen(600000);
    a.FutuSyoukin = Yen(90000);
    // SyoukinKei is left unset, so the 90000 in 2600 can come from FutuSyoukin alone. 2500 counts
    // months 4 to 12 inclusive, which is 9, and 1800 is blank because ZankaHosyougaku is zero.
    TExpected e = {{kZOKUSEI, "1"}, {k0100, kAccount16}, {k0300, kAsset16}, {k0410, "令和"},
                   {k0420, "2"},    {k0430, "10"},       {k0440, "5"},      {k0510, "令和"},
                   {k0520, "2"},    {k0530, "10"},       {k1700, "600000"}, {k1900, "600000"},
                   {k2420, "5"},    {k2500, "9"},        {k2600, "90000"}};
    ExpectRow(RowOf(kGenkaLease, a), e, kCellCount);

    // A non-zero ZankaHosyougaku is printed in 1800 and taken off the cost in 1900: 600000 -
    // 100000 = 500000.
    a.ZankaHosyougaku = Yen(100000);
    auto row = RowOf(kGenkaLease, a);
    EXPECT_EQ(row[k1800], "100000");
    EXPECT_EQ(row[k1900], "500000");
}

TEST(GenkaKintou, Row) {
    using namespace genka_cell::kintou;
    TAssetRecord a = Building(D(2021, 4, 1));
    a.TaiyouYY = 5;
    a.SyouKikanStr = 1;
    a.SyouKikanEnd = 12;
    a.Kisokin = Yen(500000);
    a.SyoukinKei = Yen(100000);
    // 0400 is the useful life in months, 5 x 12 = 60. Kisokin fills 0300, and SyoukinKei fills
    // both 0600 and 0700.
    TExpected e = {{kZOKUSEI, "1"}, {k0110, kAccount16}, {k0130, kAsset16}, {k0210, "令和"},
                   {k0220, "3"},    {k0230, "4"},        {k0300, "500000"}, {k0400, "60"},
                   {k0500, "12"},   {k0600, "100000"},   {k0700, "100000"}};
    ExpectRow(RowOf(kGenkaKintou, a), e, kCellCount);

    a.TaiyouYY = INT32_MAX;  // the month count must not wrap
    // 2147483647 x 12 does not fit in 32 bits, so the product has to be formed in a 64-bit type.
    EXPECT_EQ(RowOf(kGenkaKintou, a)[k0400], "25769803764");
}

TEST(GenkaShougaku, Row) {
    using namespace genka_cell::shougaku;
    TAssetRecord a = Building(D(2023, 8, 1));
    a.KName = "ABCDEFGHIJ";
    a.Syutokin = Yen(250000);
    // Names are not padded on this line, unlike the 16-byte names of the kinds tested above, and
    // the cost appears in both 0500 and 0700.
    TExpected e = {{k0110, "ABCDEFGHIJ"}, {k0310, "本社ビル"}, {k0410, "令和"},  {k0420, "5"},
                   {k0430, "8"},          {k0500, "250000"},   {k0700, "250000"}};
    ExpectRow(RowOf(kGenkaShougaku, a), e, kCellCount);
}

TEST(GenkaShougaku, NamesSplitIntoSixteenBytePieces) {
    using namespace genka_cell::shougaku;
    const std::string kana7 = "あいうえおかき";
    struct Case {
        std::string name;
        std::string first, second;
    };
    // Double-byte characters count as two bytes and are not split. In the fourth case "A" and
    // seven kana make 15 bytes, so the next character moves whole into the second piece and the
    // first stays one byte short. In the fifth case 48 bytes would need three pieces; what follows
    // the first 32 bytes is dropped.
    const Case cases[] = {
        {"", "", ""},
        {"0123456789ABCDEF", "0123456789ABCDEF", ""},
        {"0123456789ABCDEFG", "0123456789ABCDEF", "G"},
        {"A" + kana7 + kana7 + "B", "A" + kana7, kana7 + "B"},  // 30 bytes, 16th byte opens a character
        {kana7 + kana7 + kana7 + "くけこ", kana7 + "あ", "いうえおかきあい"},  // three pieces: the first two
        {"A&B<C>\"D'", "A&B<C>\"D'", ""},
    };
    for (const Case& c : cases) {
        TAssetRecord a = Building(D(2023, 8, 1));
        a.KName = c.name;
        a.Meisyou = c.name;
        auto row = RowOf(kGenkaShougaku, a);
        EXPECT_EQ(row[k0110], c.first) << c.name;
        EXPECT_EQ(row[k0120], c.second) << c.name;
        EXPECT_EQ(row[k0310], c.first) << c.name;
        EXPECT_EQ(row[k0320], c.second) << c.name;
    }
}

TEST(GenkaIkkatu, RowsAndTrailer) {
    using namespace genka_cell::ikkatu;
    struct Case {
        std::vector<long long> kisokin;
        int rule;
        const char* total;
        const char* share;
    };
    // Cutting the three shares one by one would give 33333 + 66666 + 16666 = 116665. The expected
    // 116666 and 116667 therefore need the fraction rule applied to the whole, 350000 / 3. The
    // cases with 300000 have no fraction, so no rule may move the result away from 100000.
    const Case cases[] = {
        {{100000, 200000, 50000}, 0, "350000", "116666"},
        {{100000, 200000, 50000}, 1, "350000", "116667"},
        {{100000, 200000, 50000}, 2, "350000", "116667"},
        {{300000}, 0, "300000", "100000"},
        {{300000}, 1, "300000", "100000"},
        {{300000}, 2, "300000", "100000"},
        {{0}, 0, "", ""},
    };
    for (const Case& c : cases) {
        std::vector<TAssetRecord> assets;
        for (long long k : c.kisokin) {
            TAssetRecord a;  // no names and no date: the lump-sum line uses neither
            a.Kisokin = Yen(k);
            // 1.0 / 3 has no exact binary form, so this also checks that the inexact factor does
            // not turn 100000 into 99999 under the truncating rule.
            a.SyoukinKei = MulRate(Yen(k), 1.0 / 3);
            a.SyouKikanStr = 1;
            a.SyouKikanEnd = 12;
            assets.push_back(a);
        }
        TGenkaSettings s = Period2023();
        s.FractionRule = c.rule;
        THojinZeiGenka19DataMake b(s);
        b.MakeIkkatu(From(assets));
        EXPECT_EQ(b.Status(), 1);
        const TRowStore& rows = b.SectionRows(kGenkaIkkatu);
        ASSERT_EQ(rows.Size(), c.kisokin.size());
        // Zero is printed as an empty cell, so the expected text for a Kisokin of 0 is empty and
        // not "0".
        std::string k0 = c.kisokin[0] ? std::to_string(c.kisokin[0]) : "";
        std::string s0 = FormatAmountHash(assets[0].SyoukinKei);
        ExpectRow(rows.Row(0), {{k0200, k0}, {k0300, "12"}, {k0400, s0}, {k0500, s0}}, kCellCount);
        const auto& t = b.ToukiValues();
        EXPECT_EQ(t[0], c.total) << c.rule;
        EXPECT_EQ(t[1], "12");
        EXPECT_EQ(t[2], c.share) << c.total << " rule " << c.rule;
        EXPECT_EQ(t[3], c.share) << c.total << " rule " << c.rule;
        // The trailer has values in its first four places; the remaining ones must exist and stay
        // blank.
        for (int k = 4; k < 9; ++k) EXPECT_EQ(t[k], "");
    }
}

TEST(GenkaIkkatu, NoAssetNoTrailer) {
    using namespace genka_cell::ikkatu;
    THojinZeiGenka19DataMake b(Period2023());
    b.MakeIkkatu(From({}));
    // Status 3 means that no row has been produced. The trailer values can still be read, and they
    // must be blank rather than zero totals.
    EXPECT_EQ(b.Status(), 3);
    EXPECT_TRUE(b.SectionRows(kGenkaIkkatu).Empty());
    for (const auto& v : b.ToukiValues()) EXPECT_EQ(v, "");
}

// ---- shared rules --------------------------------------------------------------------------

TEST(GenkaBuilder, MissingAcquisitionDateStopsEveryKindButLumpSum) {
    for (int kind : {kGenkaTeigaku, kGenkaTeiritu, kGenkaLease, kGenkaKintou, kGenkaShougaku}) {
        TAssetRecord ok = Building(D(2020, 1, 1));
        TAssetRecord missing = Building(TDate());
        missing.Meisyou = "とても長い資産の名前で十六バイトを超える";
        THojinZeiGenka19DataMake b(Period2023());
        try {
            // The valid asset in front shows that rows made before the error are kept, and the one
            // behind that nothing is added after it: the section ends with one row, not two or
            // zero.
            Make(b, kind, From({ok, missing, ok}));
            ADD_FAILURE() << "kind " << kind << " accepted a missing date";
        } catch (const EDataExportError& e) {
            EXPECT_STREQ(e.what(), "取得年月が設定されていません。");
            EXPECT_EQ(e.Detail, "資産名:とても長い資産の名前で十六バイトを超える");  // unpadded, uncut
            EXPECT_EQ(e.Code, 4);
        }
        EXPECT_EQ(b.SectionRows(kind).Size(), 1u) << kind;  // the bad asset left no row
    }
    THojinZeiGenka19DataMake b(Period2023());
    // A record with no fields set at all is accepted, because the lump-sum line prints no
    // acquisition date.
    b.MakeIkkatu(From({TAssetRecord()}));
    EXPECT_EQ(b.SectionRows(kGenkaIkkatu).Size(), 1u);
}

TEST(GenkaBuilder, AllColumnsZeroOrEmpty) {
    // What null columns read as; only the date is set, as every kind but lump-sum requires it.
    namespace T = genka_cell::teigaku;
    TAssetRecord a;
    a.SyutoDate = D(2010, 1, 1);
    const std::string blanks(16, ' ');
    // The 2010 date selects the current method, so the zero amount is printed in 2900 and in the
    // cells that repeat it, while other zero amounts are blank. With both month fields at 0, the
    // inclusive count in 0540 is 0 - 0 + 1 = 1. Empty names still become 16 blanks, so the fixed
    // width holds.
    ExpectRow(RowOf(kGenkaTeigaku, a),
              {{T::kZOKUSEI, "2"},
               {T::k0100, blanks},
               {T::k0300, blanks},
               {T::k0410, "平成"},
               {T::k0420, "22"},
               {T::k0430, "1"},
               {T::k0440, "1"},
               {T::k0510, "平成"},
               {T::k0520, "22"},
               {T::k0530, "1"},
               {T::k0540, "1"},
               {T::k0550, "12"},
               {T::k0600, "0"},
               {T::k2600, "0.000"},
               {T::k2900, "0"},
               {T::k3000, "0"},
               {T::k3400, "0"},
               {T::k3500, "0"}},
              T::kCellCount);
    auto teiritu = RowOf(kGenkaTeiritu, a);
    EXPECT_EQ(teiritu[genka_cell::teiritu::k2700], "0.00000");  // life 0
    EXPECT_EQ(teiritu[genka_cell::teiritu::k3300], "0");
    EXPECT_EQ(teiritu[genka_cell::teiritu::k2900], "");
    EXPECT_EQ(RowOf(kGenkaLease, a)[genka_cell::lease::k1900], "");
    EXPECT_EQ(RowOf(kGenkaKintou, a)[genka_cell::kintou::k0400], "0");
    EXPECT_EQ(RowOf(kGenkaShougaku, a)[genka_cell::shougaku::k0110], "");
    EXPECT_EQ(RowOf(kGenkaIkkatu, TAssetRecord())[genka_cell::ikkatu::k0300], "1");
}

TEST(GenkaBuilder, NamesArePaddedOrCutToSixteenBytes) {
    struct Case {
        std::string name;
        std::string expected;
    };
    // The field is cut at a fixed 16 bytes, not at a character boundary as in the small-amount
    // line, so a halved character costs a blank and the width stays exact. Markup characters such
    // as & and < count as one byte and pass through unescaped at this stage.
    const Case cases[] = {
        {"ABC", "ABC" + std::string(13, ' ')},
        {"ABCDEFGHIJKLMNあ", "ABCDEFGHIJKLMNあ"},   // exactly 16 bytes, ending in a double-byte character
        {"ABCDEFGHIJKLMNOあ", "ABCDEFGHIJKLMNO "},  // 17 bytes: the cut halves あ, its lead byte is blanked
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},  // 20 bytes
        {"あいうえおかきくけこ", "あいうえおかきく"},
        {"A&B<C>\"D'", "A&B<C>\"D'       "},
        {"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁ", "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀ"},  // half-width kana: one byte each
    };
    for (const Case& c : cases) {
        TAssetRecord a = Building(D(2020, 1, 1));
        a.KName = c.name;
        a.Meisyou = c.name;
        // The small-amount kind is left out because it splits names into pieces, and the lump-sum
        // kind because its line has no names.
        for (int kind : {kGenkaTeigaku, kGenkaTeiritu, kGenkaLease, kGenkaKintou}) {
            auto row = RowOf(kind, a);
            // The account and the asset name are the second and the fourth cell of these lines.
            EXPECT_EQ(row[1], c.expected) << c.name << " kind " << kind;
            EXPECT_EQ(row[3], c.expected) << c.name << " kind " << kind;
        }
    }
}

TEST(GenkaBuilder, StatusAndOrderFollowTheSource) {
    THojinZeiGenka19DataMake b(Period2023());
    EXPECT_EQ(b.Status(), 3);
    b.MakeTeigaku(From({}));
    EXPECT_EQ(b.Status(), 3);
    TAssetRecord first = Building(D(2020, 1, 1)), second = Building(D(2021, 1, 1));
    second.Meisyou = "二番";
    b.MakeLease(From({first, second}));
    EXPECT_EQ(b.Status(), 1);
    ASSERT_EQ(b.SectionRows(kGenkaLease).Size(), 2u);
    // Row 1, cell 3 is the asset name of the second record, so rows keep the order of the source.
    // The name takes 4 bytes and is followed by 12 blanks.
    EXPECT_EQ(b.SectionRows(kGenkaLease).Value(1, 3), "二番            ");
    b.MakeKintou(From({}));
    // An empty source does not put the status back to 3 once an earlier section has produced rows.
    EXPECT_EQ(b.Status(), 1);
}

TEST(GenkaBuilder, SectionTable) {
    struct Case {
        int kind;
        const char* form;
        const char* line;
        const char* trailer;
        std::size_t width;
        int gshouhou;
        const char* firstName;
        const char* lastName;
    };
    // The Gshouhou number is not the kind number: kind 3 has 6, kind 4 has 3, kind 5 has 5 and
    // kind 6 has 4. Lease and lump-sum are the two kinds with a second element for a trailer. The
    // widths fix how many cells a row holds.
    const Case cases[] = {
        {1, "HJK160119", "TEIGAKU_MEISAI_19", "", 61, 1, "TEIGAKU_MEISAI_19_ZOKUSEI",
         "TEIGAKU_MEISAI_19_4700"},
        {2, "HJK160219", "TEIRITU_MEISAI_19", "", 69, 2, "TEIRITU_MEISAI_19_ZOKUSEI",
         "TEIRITU_MEISAI_19_5100"},
        {3, "HJK160419", "LEASE_MEISAI", "LEASE_OTHER", 60, 6, "LEASE_MEISAI_ZOKUSEI", "LEASE_MEISAI_4300"},
        {4, "HJK160619", "KINTOUSHOUKYAKU_MEISAI", "", 17, 3, "KINTOUSHOUKYAKU_MEISAI_ZOKUSEI",
         "KINTOUSHOUKYAKU_MEISAI_1200"},
        {5, "HJK160719", "SHOUGAKU_MEISAI", "", 15, 5, "SHOUGAKU_MEISAI_0110", "SHOUGAKU_MEISAI_0700"},
        {6, "HJK160819", "IKKATU_MEISAI", "IKKATU_TOUKI", 15, 4, "IKKATU_MEISAI_0110", "IKKATU_MEISAI_1000"},
    };
    for (const Case& c : cases) {
        using B = THojinZeiGenka19DataMake;
        EXPECT_EQ(B::FormId(c.kind), c.form);
        EXPECT_EQ(B::LineElementName(c.kind, 0), c.line);
        EXPECT_EQ(B::LineElementName(c.kind, 1), c.trailer);
        EXPECT_EQ(B::Gshouhou(c.kind), c.gshouhou);
        const auto& names = B::SectionNames(c.kind);
        ASSERT_EQ(names.size(), c.width);
        EXPECT_EQ(names.front(), c.firstName);
        EXPECT_EQ(names.back(), c.lastName);
        // A set drops repeated names, so equal sizes prove that no two cells of a line share an
        // element name.
        std::set<std::string> unique(names.begin(), names.end());
        EXPECT_EQ(unique.size(), names.size()) << c.form;
    }
    // The declining-balance line keeps 2510 before 2500 and 2610 before 2600.
    const auto& teiritu = THojinZeiGenka19DataMake::SectionNames(2);
    // Cells are matched to names by position, so sorting this list by number would put amounts
    // under the wrong elements. The other positions below pin the offsets in the middle of the
    // lists, which the first and last names would not show.
    EXPECT_EQ(teiritu[36], "TEIRITU_MEISAI_19_2510");
    EXPECT_EQ(teiritu[37], "TEIRITU_MEISAI_19_2500");
    EXPECT_EQ(teiritu[38], "TEIRITU_MEISAI_19_2610");
    EXPECT_EQ(teiritu[39], "TEIRITU_MEISAI_19_2600");
    EXPECT_EQ(THojinZeiGenka19DataMake::SectionNames(1)[40], "TEIGAKU_MEISAI_19_3000");
    EXPECT_EQ(THojinZeiGenka19DataMake::SectionNames(1)[47], "TEIGAKU_MEISAI_19_3400");
    EXPECT_EQ(THojinZeiGenka19DataMake::SectionNames(3)[37], "LEASE_MEISAI_2420");
    EXPECT_EQ(THojinZeiGenka19DataMake::ToukiNames().front(), "IKKATU_TOUKI_0200");
    EXPECT_EQ(THojinZeiGenka19DataMake::ToukiNames().back(), "IKKATU_TOUKI_1000");
    // Kinds run from 1 to 6; a number on either side gives an empty form id instead of an error.
    EXPECT_EQ(THojinZeiGenka19DataMake::FormId(0), "");
    EXPECT_EQ(THojinZeiGenka19DataMake::FormId(7), "");
}

}  // namespace
