/*
 * Checks yen rounding, rate multiplication, division, number formatting, era conversion and period
 * counting, mostly by running tables of literal cases through one function at a time. Amounts are
 * written as decimal text and compared as TCurrency, so no expected amount passes through a
 * double; FromRaw is used where a case is about single units of the fourth decimal place or the
 * edge of the 64-bit range. The cases are independent of each other except that the locale case
 * changes process-wide state, which it has to put back before it can fail.
 */
#include "export/depreciation/GenkaMath.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>

#include "TestEnv.h"

namespace {

TCurrency C(const char* text) {
    return TCurrency::Parse(text);
}
TDate D(int y, int m, int d) {
    return TDate::FromYmd(y, m, d);
}

// Rule 0 cuts toward zero, 1 rounds a half away from zero, and 2 moves any fraction away from
// zero, so -12.0001 becomes -13. Rules outside that range behave as 1: rule 7 turns 12.5 into 13,
// and rule -1 turns -0.5 into -1.
TEST(GenkaRoundYen, RulesOnBothSigns) {
    struct Case {
        int rule;
        const char* amount;
        const char* expected;
    };
    const Case cases[] = {
        {0, "12.9", "12"},      {0, "-12.9", "-12"},  {0, "12", "12"},        {1, "12.5", "13"},
        {1, "-12.5", "-13"},    {1, "12.4999", "12"}, {1, "-12.4999", "-12"}, {2, "12.0001", "13"},
        {2, "-12.0001", "-13"}, {2, "12", "12"},      {2, "0", "0"},          {7, "12.5", "13"},
        {-1, "-0.5", "-1"},     {1, "0.4999", "0"},   {0, "-0.9999", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundYen(c.rule, C(c.amount)), C(c.expected))
            << "rule " << c.rule << " amount " << c.amount;
    }
}

TEST(GenkaMulRate, ExactDecimalProductRoundedHalfEvenAtFourthPlace) {
    struct Case {
        const char* amount;
        double rate;
        const char* expected;
    };
    // A product too small for four places becomes zero instead of an error (12 x 1e-30), and a
    // rate above 1 is accepted (12 x 250 = 3000).
    const Case cases[] = {
        {"1000005", 0.1, "100000.5"},  // 0.1 is one tenth, not 0.1000000000000000055...
        {"1000005", 0.05, "50000.25"},
        {"0.0005", 0.1, "0"},  // 0.00005 is a half: to even, although the double 0.1 is larger
        {"0.0015", 0.1, "0.0002"},
        {"1000000", 0.06552, "65520"},       // guarantee rate of life 10 (200 %)
        {"1000006", 0.06552, "65520.3931"},  // 65520.39312
        {"0.0001", 0.5, "0"},                // 0.00005: half, to even (0)
        {"0.0003", 0.5, "0.0002"},           // 0.00015: half, to even (0.0002)
        {"0.0005", 0.5, "0.0002"},           // 0.00025: half, to even (0.0002)
        {"-0.0003", 0.5, "-0.0002"},
        {"0.0001", 0.50001, "0.0001"},  // just above half
        {"-1000000", 0.2, "-200000"},
        {"300000", 0.2, "60000"},
        {"123456", 0, "0"},
        {"12", 1e-30, "0"},
        {"12", 250.0, "3000"},
        // A NUMERIC(9,5) rate of 0.143 read as 14300 × 10^-5 is 0.14300000000000002: still 0.143,
        // so 0.02145 is a half and goes to even.
        {"0.15", 14300 * std::pow(10.0, -5), "0.0214"},
        {"0.05", 14300 * std::pow(10.0, -5), "0.0072"},
        {"1000000", 6552 * std::pow(10.0, -5), "65520"},
        {"3", 1.0 / 3, "1"},
    };
    // The 0.143 rows fail if every digit of the double is used: 0.15 x 0.14300000000000002 lies
    // just above the half and would give 0.0215, not 0.0214.
    for (const Case& c : cases) {
        EXPECT_EQ(MulRate(C(c.amount), c.rate), C(c.expected)) << c.amount << " x " << c.rate;
    }
}

TEST(GenkaMulRate, RejectsWhatCannotBeExact) {
    EXPECT_THROW(MulRate(C("1"), std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(MulRate(C("1"), std::numeric_limits<double>::infinity()), std::invalid_argument);
    // Four times half the 64-bit range is about twice what a raw amount can hold, so the call must
    // throw and not wrap round.
    EXPECT_THROW(MulRate(TCurrency::FromRaw(INT64_MAX / 2), 4.0), std::overflow_error);
}

TEST(GenkaDivideHalfEven, ThirdsOfTotals) {
    EXPECT_EQ(DivideHalfEven(C("350000"), 3), C("116666.6667"));
    EXPECT_EQ(DivideHalfEven(C("300000"), 3), C("100000"));
    EXPECT_EQ(DivideHalfEven(C("-350000"), 3), C("-116666.6667"));
    // In raw units 5 / 2 is 2.5 and goes down to the even 2, while 7 / 2 is 3.5 and goes up to the
    // even 4.
    EXPECT_EQ(DivideHalfEven(TCurrency::FromRaw(5), 2), TCurrency::FromRaw(2));
    EXPECT_EQ(DivideHalfEven(TCurrency::FromRaw(7), 2), TCurrency::FromRaw(4));
    EXPECT_THROW(DivideHalfEven(C("1"), 0), std::invalid_argument);
}

// Both formats round to whole yen first, halves away from zero, and only then look for zero. So
// 0.4999 is blank in the hash form, and -0.4 gives "0" without a minus sign.
TEST(GenkaFormats, AmountsAndRates) {
    struct Case {
        const char* amount;
        const char* hash;
        const char* zero;
    };
    const Case cases[] = {
        {"0", "", "0"},
        {"1234567", "1234567", "1234567"},
        {"-1500", "-1500", "-1500"},
        {"12.5", "13", "13"},
        {"-12.5", "-13", "-13"},
        {"0.4999", "", "0"},
        {"-0.4", "", "0"},
        {"99999999999.9999", "100000000000", "100000000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatAmountHash(C(c.amount)), c.hash) << c.amount;
        EXPECT_EQ(FormatAmountZero(C(c.amount)), c.zero) << c.amount;
    }
    EXPECT_EQ(FormatRate3(0.1), "0.100");
    EXPECT_EQ(FormatRate3(0.25), "0.250");
    EXPECT_EQ(FormatRate3(1), "1.000");
    EXPECT_EQ(FormatRate3(0), "0.000");
    EXPECT_EQ(FormatRate5(0.04448), "0.04448");
    EXPECT_EQ(FormatRate5(0), "0.00000");
}

// The user interface takes the locale from the environment; a German one writes "0,100" with printf.
TEST(GenkaFormats, RatesKeepTheDecimalPointUnderACommaLocale) {
    // Declared before locpath and therefore destroyed after it, so the folder lasts as long as
    // LOCPATH may point to it.
    ScopedTempDir dir;
    std::optional<ScopedEnv> locpath;
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
#ifdef _WIN32
    // The system's own name for it.
    if (!std::setlocale(LC_NUMERIC, "German_Germany.1252") && !std::setlocale(LC_NUMERIC, "de-DE"))
        GTEST_SKIP() << "no comma-decimal locale available";
#else
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        // Not installed: compile it into the temporary folder.
        const std::string cmd = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8") + "' >/dev/null 2>&1";
        // Skipping here needs no restore: a setlocale call that fails leaves the locale as it was.
        if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "no comma-decimal locale available";
        // glibc searches LOCPATH for locales, so it must be set before the second attempt.
        locpath.emplace("LOCPATH", dir.str());
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no comma-decimal locale available";
    }
#endif
    char probe[16];
    std::snprintf(probe, sizeof probe, "%1.1f", 0.5);
    // Results are collected first and the locale restored before anything is asserted; a failing
    // ASSERT returns at once and would leave the comma locale to later tests.
    const std::string rate3 = FormatRate3(0.1), rate5 = FormatRate5(0.04448);
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_STREQ(probe, "0,5");  // the locale is in force
    EXPECT_EQ(rate3, "0.100");
    EXPECT_EQ(rate5, "0.04448");
}

// The era changes on the exact day, and its year is the calendar year minus the era's first year
// plus one: 2019 - 1989 + 1 = 31 on 30 April, then year 1 the next day.
TEST(GenkaToWareki, BuiltInEras) {
    struct Case {
        TDate date;
        const char* era;
        int year, month, day;
    };
    const Case cases[] = {
        {D(2019, 4, 30), "平成", 31, 4, 30}, {D(2019, 5, 1), "令和", 1, 5, 1},
        {D(1989, 1, 7), "昭和", 64, 1, 7},   {D(1989, 1, 8), "平成", 1, 1, 8},
        {D(2005, 6, 15), "平成", 17, 6, 15}, {D(1900, 1, 1), "明治", 33, 1, 1},
        {TDate(), "", 1899, 12, 30},      // the zero date
        {D(1868, 9, 8), "", 1868, 9, 8},  // before the zero point: no era
    };
    const TGengoArray eras = DefaultGengoList();
    for (const Case& c : cases) {
        TEraDate w = ToWareki(eras, c.date);
        EXPECT_EQ(w.Name, c.era) << c.date.Iso();
        EXPECT_EQ(w.Year, c.year) << c.date.Iso();
        EXPECT_EQ(w.Month, c.month) << c.date.Iso();
        EXPECT_EQ(w.Day, c.day) << c.date.Iso();
    }
}

TEST(GenkaToWareki, DateBeforeTheOldestEraKeepsIt) {
    // Entries run from newest to oldest. The date precedes both, so the last entry is kept and its
    // year runs below one: 1980 - 1989 + 1 = -8.
    TGengoArray eras = {{"令和", "R", D(2019, 5, 1), 2019}, {"平成", "H", D(1989, 1, 8), 1989}};
    TEraDate w = ToWareki(eras, D(1980, 6, 1));
    EXPECT_EQ(w.Name, "平成");
    EXPECT_EQ(w.Sign, "H");
    EXPECT_EQ(w.Year, -8);
}

TEST(GenkaToWareki, EmptyOrEndedListGivesCalendarYear) {
    EXPECT_EQ(ToWareki({}, D(2020, 1, 2)).Name, "");
    EXPECT_EQ(ToWareki({}, D(2020, 1, 2)).Year, 2020);
    // The first entry ends the list: 2020 is also past the start of 平成, yet the search must not go
    // on to it and give 平成 32.
    TGengoArray eras = {{"", "", D(2019, 5, 1), 2019}, {"平成", "H", D(1989, 1, 8), 1989}};
    EXPECT_EQ(ToWareki(eras, D(2020, 1, 2)).Name, "");
    EXPECT_EQ(ToWareki(eras, D(2020, 1, 2)).Year, 2020);
}

// The end of the period comes first, then its start, then the closing day; 99 and 0 are both used
// here with periods ending on the last day of a month.
TEST(GenkaPeriodMonths, ClosingDayRules) {
    EXPECT_EQ(PeriodMonths(D(2024, 3, 31), D(2023, 4, 1), 99), 12);
    EXPECT_EQ(PeriodMonths(D(2024, 3, 31), D(2023, 10, 1), 99), 6);  // data started mid-period
    // 21 March to 20 March touches thirteen calendar months but must count as twelve, since a
    // start after closing day 20 belongs to the April month.
    EXPECT_EQ(PeriodMonths(D(2024, 3, 20), D(2023, 3, 21), 20), 12);
    EXPECT_EQ(PeriodMonths(D(2023, 9, 30), D(2023, 4, 1), 0), 6);
}

}  // namespace
