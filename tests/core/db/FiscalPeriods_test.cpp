// Closing dates, and the period panel's numbers: every start month, and year ends at the quarter boundaries,
// across a closing day and past twelve months.
#include "db/FiscalPeriods.h"

#include <gtest/gtest.h>

namespace {

TDate D(int y, int m, int d) {
    return TDate::FromYmd(y, m, d);
}

TEST(FiscalPeriods, ClosingDayRules) {
    EXPECT_EQ(ClosingDate(D(2023, 4, 10), 0), D(2023, 4, 10));
    EXPECT_EQ(ClosingDate(D(2023, 4, 10), 20), D(2023, 4, 20));
    EXPECT_EQ(ClosingDate(D(2023, 4, 21), 20), D(2023, 5, 20));
    EXPECT_EQ(ClosingDate(D(2023, 12, 21), 20), D(2024, 1, 20));
    EXPECT_EQ(ClosingDate(D(2024, 2, 3), 99), D(2024, 2, 29));
    EXPECT_EQ(ClosingDate(D(2024, 2, 3), 29), D(2024, 2, 3));
}

TEST(FiscalPeriods, StartCellOfEveryMonth) {
    // Cells 0-2, 4-6, 8-10 and 12-14 are months; 3, 7, 11 and 15 the quarters after them.
    const int want[] = {0, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0};
    for (int kaisino = 0; kaisino <= 13; ++kaisino)
        EXPECT_EQ(StartPeriodNo(kaisino), want[kaisino]) << kaisino;
    EXPECT_EQ(StartPeriodNo(-1), 0);
}

TEST(FiscalPeriods, EndCellOfAPeriod) {
    struct Case {
        TDate kishu, kimatu;
        int sime, want;
    } cases[] = {
        {D(2023, 4, 1), D(2023, 4, 30), 99, 1},    // one month
        {D(2023, 4, 1), D(2023, 6, 30), 99, 3},    // the first quarter's last month
        {D(2023, 4, 1), D(2023, 7, 31), 99, 5},    // past the quarter's cell
        {D(2023, 4, 1), D(2024, 3, 31), 99, 15},   // a whole year
        {D(2023, 4, 1), D(2024, 4, 30), 99, -1},   // thirteen months
        {D(2023, 4, 1), D(2023, 3, 31), 99, -1},   // ends before it starts
        {D(2023, 3, 21), D(2024, 3, 20), 20, 15},  // a year on the 20th
        {D(2023, 3, 21), D(2023, 4, 20), 20, 1},   // both in the April period
        {D(2023, 3, 20), D(2023, 4, 20), 20, 2},   // the 20th still closes March
        {D(2023, 4, 10), D(2023, 9, 9), 0, 7},     // no closing day: calendar months
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EndPeriodNo(c.kishu, c.kimatu, c.sime), c.want)
            << c.kishu.Year() << "-" << c.kishu.Month() << " to " << c.kimatu.Year() << "-"
            << c.kimatu.Month() << " sime " << c.sime;
    }
}

}  // namespace
