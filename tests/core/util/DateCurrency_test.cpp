/*
 * Fixes the day scale of TDate, its month arithmetic and its refusal of impossible dates, and the
 * exact decimal handling of TCurrency. Serials count days from 1899-12-30, so earlier dates are
 * negative. Amounts are integers counting ten-thousandths, and the currency cases compare that raw
 * integer, so no floating-point tolerance is involved.
 */
#include <gtest/gtest.h>

#include "util/Currency.h"
#include "util/DateTime.h"

namespace {

TEST(TDate, SerialsMatchTheDateTimeScale) {
    struct Case {
        int y, m, d;
        int serial;
    } cases[] = {
        {1899, 12, 30, 0},    {1900, 1, 1, 2},     {1900, 3, 1, 61},
        {2000, 2, 29, 36585}, {2024, 4, 1, 45383}, {1899, 12, 29, -1},
    };
    for (const auto& c : cases) {
        TDate d = TDate::FromYmd(c.y, c.m, c.d);
        EXPECT_EQ(d.Serial(), c.serial) << c.y << "-" << c.m << "-" << c.d;
        // The serial must decode to the same date. Folding the parts into one number, such as
        // 20240401, compares year, month and day at once.
        int y, m, dd;
        TDate::FromSerial(c.serial).Decode(y, m, dd);
        EXPECT_EQ(y * 10000 + m * 100 + dd, c.y * 10000 + c.m * 100 + c.d);
    }
    EXPECT_TRUE(TDate().IsZero());
    EXPECT_EQ(TDate().Compact(), "18991230");
    EXPECT_EQ(TDate::FromYmd(2024, 4, 1).Compact(), "20240401");
}

TEST(TDate, RefusesImpossibleDatesAndCutsMonthEnds) {
    for (auto [y, m, d] : {std::tuple{2023, 2, 29}, {2024, 13, 1}, {2024, 4, 31}, {0, 1, 1}, {2024, 0, 10}})
        EXPECT_THROW(TDate::FromYmd(y, m, d), std::out_of_range);
    // A day missing from the target month is cut to that month's last day: January 31 plus one
    // month gives February 29 in leap year 2024, while March 31 less thirteen months gives
    // February 28, 2023.
    EXPECT_EQ(TDate::FromYmd(2024, 1, 31).AddMonths(1), TDate::FromYmd(2024, 2, 29));
    EXPECT_EQ(TDate::FromYmd(2024, 3, 31).AddMonths(-13), TDate::FromYmd(2023, 2, 28));
    EXPECT_EQ(TDate::FromYmd(2024, 12, 15).AddMonths(1), TDate::FromYmd(2025, 1, 15));
}

TEST(TCurrency, ParsesAndPrintsExactly) {
    struct Case {
        const char* text;
        std::int64_t raw;
        const char* printed;
    } cases[] = {
        {"0", 0, "0"},
        {"12345678901.2345", 123456789012345, "12345678901.2345"},
        {"-0.0001", -1, "-0.0001"},
        {" 1.5 ", 15000, "1.5"},
        {"+3", 30000, "3"},
        {"0.00005", 0, "0"},       // half to even: down to 0
        {"0.00015", 2, "0.0002"},  // half to even: up to 2
        {"0.000051", 1, "0.0001"},
        {".5", 5000, "0.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TCurrency v = TCurrency::Parse(c.text);
        EXPECT_EQ(v.Raw(), c.raw);
        EXPECT_EQ(v.ToString(), c.printed);
    }
    for (const char* bad : {"", "-", "1.2.3", "abc", "1e5", "12,000"})
        EXPECT_THROW(TCurrency::Parse(bad), std::invalid_argument) << bad;
    // Truncation goes toward zero: raw -15000 is -1.5, which gives -1 and not -2.
    EXPECT_EQ(TCurrency::FromRaw(-15000).TruncYen(), -1);
}

}  // namespace
