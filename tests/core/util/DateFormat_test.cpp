/*
 * Checks how a date becomes a Japanese era date and how the pattern formatters print it.
 * ConvertToEra walks a newest-first era list and yields name, sign and era year; FormatJpDate,
 * FormatSlashDate and FormatDateRange print either the calendar year or that era year. Two pieces
 * of shared state steer them: the list set by SetGengoList and the switch set by SetEraDisplay, so
 * a test sets these before it formats.
 */
#include "util/DateFormat.h"

#include <gtest/gtest.h>

#include "util/Gengo.h"

namespace {

TDate D(int y, int m, int d) {
    return TDate::FromYmd(y, m, d);
}

// Every test starts with the built-in eras and the era display off (its own run context).
class EraState : public ::testing::Test {};

using EraList = EraState;
using DateFormat = EraState;

// The order matters as well as the content, because a date belongs to the first era in the list
// that had already started.
TEST_F(EraList, BuiltInListNewestFirst) {
    const TGengoArray list = DefaultGengoList();
    ASSERT_EQ(list.size(), 5u);
    const char* names[] = {"令和", "平成", "昭和", "大正", "明治"};
    const char* signs[] = {"R", "H", "S", "T", "M"};
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].Name, names[i]);
        EXPECT_EQ(list[i].Sign, signs[i]);
        // The offset is the calendar year of era year 1, so an era year is calendar year - offset
        // + 1: 2019 - 2019 + 1 = 1.
        EXPECT_EQ(list[i].YearOffset, list[i].StartDate.Year());
    }
    EXPECT_EQ(list[0].StartDate, D(2019, 5, 1));
    EXPECT_EQ(list[1].StartDate, D(1989, 1, 8));
    EXPECT_EQ(list[4].StartDate, D(1868, 9, 8));
    // Until the era table is loaded the built-in list is in force, and the display is off.
    EXPECT_EQ(GengoList().size(), 5u);
    EXPECT_FALSE(EraDisplay());
}

TEST_F(EraList, ConvertToEra) {
    struct Case {
        TDate date;
        const char* name;
        int year;
    };
    // Eras change on a day and not at a year's end, so the cases sit on both sides of a start
    // date: 2019-04-30 is year 31 of the old era and 2019-05-01 is year 1 of the new one. The last
    // row is the start day of the oldest built-in era, yet it has no era because it lies before
    // the zero date.
    const Case cases[] = {
        {D(2019, 4, 30), "平成", 31},
        {D(2019, 5, 1), "令和", 1},
        {D(1989, 1, 7), "昭和", 64},
        {D(1989, 1, 8), "平成", 1},
        {D(1926, 12, 24), "大正", 15},
        {D(1900, 1, 1), "明治", 33},
        // The zero date and earlier (the date-time scale starts 1899-12-30): no era, calendar year.
        {TDate(), "", 1899},
        {D(1899, 12, 29), "", 1899},
        {D(1868, 9, 8), "", 1868},
    };
    for (const auto& c : cases) {
        const TEraDate e = ConvertToEra(c.date);
        EXPECT_EQ(e.Name, c.name) << c.date.Iso();
        EXPECT_EQ(e.Year, c.year) << c.date.Iso();
        EXPECT_EQ(e.Month, c.date.Month());
        EXPECT_EQ(e.Day, c.date.Day());
    }
    EXPECT_EQ(ConvertToEra(D(2019, 5, 1)).Sign, "R");
}

// When the walk runs out of entries, the last one is used even though it starts after the date.
// The usual sum then runs below 1: 1988 - 1989 + 1 = 0 and 1980 - 1989 + 1 = -8. The year 1989
// still gives 1 for January 7, one day before the era began.
TEST_F(EraList, BeforeTheOldestEraKeepsItWithZeroOrNegativeYear) {
    const TGengoArray list{{"令和", "R", D(2019, 5, 1), 2019}, {"平成", "H", D(1989, 1, 8), 1989}};
    EXPECT_EQ(ConvertToEra(D(1989, 1, 7), list).Name, "平成");
    EXPECT_EQ(ConvertToEra(D(1989, 1, 7), list).Year, 1);
    EXPECT_EQ(ConvertToEra(D(1988, 6, 1), list).Year, 0);
    EXPECT_EQ(ConvertToEra(D(1980, 6, 1), list).Year, -8);
}

// The nameless entry starts in 2030, after the date asked for, yet it still stops the search
// before the named eras behind it are tried. The result is then the calendar year with no name,
// the same year that an empty list gives.
TEST_F(EraList, NamelessEntryEndsTheWalk) {
    TGengoArray list = DefaultGengoList();
    list.insert(list.begin(), TGengoRec{"", "X", D(2030, 1, 1), 2030});
    const TEraDate e = ConvertToEra(D(2020, 6, 1), list);
    EXPECT_EQ(e.Name, "");
    EXPECT_EQ(e.Year, 2020);
    EXPECT_EQ(ConvertToEra(D(2020, 6, 1), TGengoArray{}).Year, 2020);
}

// The one-argument ConvertToEra reads the list in force, so the new list takes effect at the next
// call: 2021 - 2020 + 1 = 2.
TEST_F(EraList, SetGengoListReplacesTheListInForce) {
    SetGengoList({{"新元", "N", D(2020, 1, 1), 2020}});
    EXPECT_EQ(ConvertToEra(D(2021, 1, 1)).Name, "新元");
    EXPECT_EQ(ConvertToEra(D(2021, 1, 1)).Year, 2);
}

TEST_F(DateFormat, JpDateEraOff) {
    struct Case {
        const char* pattern;
        TDate date;
        const char* want;
    };
    // Padding depends on the whole pattern and not on each letter group. For 2009, "yy年m月d日" gives
    // " 9年" with a blank, but "yy年mm月" and "y年m月" give "09年". Where the pattern has its own blank
    // before the month, the month is not padded: May prints as " 5月" and December as " 12月".
    const Case cases[] = {
        {"yyyy年mm月dd日", D(2019, 5, 1), "2019年05月01日"},
        {"yy年mm月dd日", D(2019, 5, 1), "19年05月01日"},
        {"yyyy年mm月", D(2019, 5, 1), "2019年05月"},
        {"yy年mm月", D(2009, 5, 1), "09年05月"},
        {"yyyy年", D(2019, 5, 1), "2019年"},
        {"yy年", D(2019, 5, 1), "19年"},
        {"yyyy年m月d日", D(2019, 5, 1), "2019年 5月 1日"},
        {"yyyy年m月d日", D(2020, 3, 31), "2020年 3月31日"},
        {"yy年m月d日", D(2009, 5, 1), " 9年 5月 1日"},
        {"y年m月d日", D(2019, 11, 21), "19年11月21日"},
        {"yyyy年m月", D(2019, 5, 1), "2019年 5月"},
        {"yy年m月", D(2019, 5, 1), "19年 5月"},
        {"y年m月", D(2009, 5, 1), "09年 5月"},
        {"y", D(2019, 5, 1), "19"},
        {"yyyy年 m月 d日", D(2019, 5, 1), "2019年 5月 1日"},
        {"yy年 m月 d日", D(2009, 5, 1), "09年 5月 1日"},
        {"yyyy年 m月", D(2019, 12, 1), "2019年 12月"},
        {"y年 m月", D(2009, 5, 1), "09年 5月"},
        {"yyyy年 mm月 dd日", D(2019, 5, 1), "2019年 05月 01日"},
        {"yy年 mm月", D(2019, 5, 1), "19年 05月"},
        // Not in the table: the pattern as a date format.
        {"dd.mm.yyyy", D(2019, 5, 1), "01.05.2019"},
        {"d/m/yy", D(2019, 5, 1), "1/5/19"},
        {"", D(2019, 5, 1), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatJpDate(c.pattern, 1, c.date), c.want) << c.pattern;
}

TEST_F(DateFormat, JpDateEraOn) {
    SetEraDisplay(true);
    struct Case {
        const char* pattern;
        int kind;
        TDate date;
        const char* want;
    };
    // The year is now the era year, two places wide, after the era name and one blank. Patterns
    // with mm fill it with a zero, as in "令和 01年", and those with a single m fill it with a blank,
    // which leaves two blanks in "令和  1年". The number of y letters no longer matters. Trimming for
    // kind 0 removes the outer blank but keeps the one before the month.
    const Case cases[] = {
        {"yyyy年mm月dd日", 1, D(2019, 5, 1), "令和 01年05月01日"},
        {"yy年mm月dd日", 1, D(2019, 4, 30), "平成 31年04月30日"},
        {"yyyy年mm月", 1, D(2019, 5, 1), "令和 01年05月"},
        {"yy年", 1, D(2019, 5, 1), "令和 01年"},
        {"yyyy年m月d日", 1, D(2019, 5, 1), "令和  1年 5月 1日"},
        {"y年m月d日", 1, D(1989, 1, 7), "昭和 64年 1月 7日"},
        {"yyyy年m月", 1, D(2020, 3, 31), "令和  2年 3月"},
        {"y", 1, D(2019, 5, 1), "令和  1年"},
        {"yyyy年 m月 d日", 1, D(2019, 5, 1), "令和  1年 5月 1日"},
        {"yy年 m月", 1, D(2019, 12, 1), "令和  1年 12月"},
        {"yyyy年 mm月 dd日", 1, D(2019, 5, 1), "令和 01年 05月 01日"},
        {"yyyy年 mm月", 1, D(2019, 5, 1), "令和 01年 05月"},
        // Kinds: 0 no prefix and trimmed, 2 the sign, any other the name.
        {"yyyy年m月d日", 0, D(2019, 5, 1), "1年 5月 1日"},
        {"yyyy年mm月dd日", 0, D(2019, 5, 1), "01年05月01日"},
        {"yyyy年m月d日", 2, D(2019, 5, 1), "R  1年 5月 1日"},
        {"yyyy年m月d日", 3, D(2019, 5, 1), "令和  1年 5月 1日"},
        {"yyyy年m月d日", 9, D(2019, 5, 1), "令和  1年 5月 1日"},
        // Not in the table: nothing.
        {"dd.mm.yyyy", 1, D(2019, 5, 1), ""},
        {"yyyy/mm/dd", 1, D(2019, 5, 1), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatJpDate(c.pattern, c.kind, c.date), c.want) << c.pattern << c.kind;
}

TEST_F(DateFormat, SlashDateEraOff) {
    struct Case {
        const char* pattern;
        TDate date;
        const char* want;
    };
    // The slash forms have their own padding rules: "y/m" gives " 9/ 5" for 2009, where the
    // matching 年月 pattern gives "09年 5月". With eras off, "yy2/mm/dd" prints the same as
    // "yy/mm/dd". A pattern outside the table, such as "mm-dd", is used as a plain date format.
    const Case cases[] = {
        {"yyyy/mm/dd", D(2019, 5, 1), "2019/05/01"},
        {"yy/mm/dd", D(2019, 5, 1), "19/05/01"},
        {"yyyy/mm", D(2019, 5, 1), "2019/05"},
        {"yy/mm", D(2009, 5, 1), "09/05"},
        {"yyyy", D(2019, 5, 1), "2019"},
        {"yy", D(2019, 5, 1), "19"},
        {"yyyy/m/d", D(2019, 5, 1), "2019/ 5/ 1"},
        {"yy/m/d", D(2009, 5, 1), " 9/ 5/ 1"},
        {"y/m/d", D(2019, 12, 31), "19/12/31"},
        {"yyyy/m", D(2019, 5, 1), "2019/ 5"},
        {"yy/m", D(2019, 5, 1), "19/ 5"},
        {"y/m", D(2009, 5, 1), " 9/ 5"},
        {"y", D(2019, 5, 1), "19"},
        {"yy2/mm/dd", D(2019, 5, 1), "19/05/01"},
        {"mm-dd", D(2019, 5, 1), "05-01"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatSlashDate(c.pattern, 1, c.date), c.want) << c.pattern;
}

TEST_F(DateFormat, SlashDateEraOn) {
    SetEraDisplay(true);
    struct Case {
        const char* pattern;
        int kind;
        TDate date;
        const char* want;
    };
    // Here "yy2/mm/dd" differs from "yy/mm/dd": it puts no blank between the era name and the
    // year. Kind 3 also differs from its meaning in FormatJpDate, where it prints the era name.
    // The last row shows that a 年月日 pattern is unknown to this function and gives an empty text
    // once eras are on.
    const Case cases[] = {
        {"yyyy/mm/dd", 1, D(2019, 5, 1), "令和 01/05/01"},
        {"yy/mm", 1, D(2019, 4, 30), "平成 31/04"},
        {"yyyy", 1, D(2019, 5, 1), "令和 01"},
        {"yyyy/m/d", 1, D(2019, 5, 1), "令和  1/ 5/ 1"},
        {"y/m", 1, D(2019, 5, 1), "令和  1/ 5"},
        {"y", 1, D(2019, 5, 1), "令和  1"},
        {"yy2/mm/dd", 1, D(2019, 5, 1), "令和01/05/01"},
        {"yyyy/mm/dd", 0, D(2019, 5, 1), "01/05/01"},
        {"yyyy/mm/dd", 2, D(2019, 5, 1), "R 01/05/01"},
        // Kind 3: the sign, and no blanks at all.
        {"yyyy/mm/dd", 3, D(2019, 5, 1), "R01/05/01"},
        {"yyyy/m/d", 3, D(2019, 5, 1), "R1/5/1"},
        {"yyyy年mm月dd日", 1, D(2019, 5, 1), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSlashDate(c.pattern, c.kind, c.date), c.want) << c.pattern << c.kind;
}

// The sign itself ends in a full-width blank, which shows that kind 3 strips the finished text and
// not just the ASCII padding. FormatJpDate keeps that blank and adds its own ASCII one before the
// year.
TEST_F(DateFormat, SlashKindThreeRemovesFullWidthBlanks) {
    SetEraDisplay(true);
    SetGengoList({{"令和", "Ｒ　", D(2019, 5, 1), 2019}});
    EXPECT_EQ(FormatSlashDate("yyyy/mm/dd", 3, D(2019, 5, 1)), "Ｒ01/05/01");
    // Only the slash forms do that.
    EXPECT_EQ(FormatJpDate("yyyy年", 2, D(2019, 5, 1)), "Ｒ　 01年");
}

TEST_F(DateFormat, DateRange) {
    EXPECT_EQ(FormatDateRange(D(2023, 4, 1), D(2024, 3, 31)), "2023/04/01 ～ 2024/03/31");
    SetEraDisplay(true);
    // Each end of the range takes its own era, so a fiscal year that spans the change prints two
    // different names.
    EXPECT_EQ(FormatDateRange(D(2019, 4, 1), D(2020, 3, 31)), "平成 31/04/01 ～ 令和 02/03/31");
}

}  // namespace
