/*
 * Runs the period-selection rules against tables of hand-worked cases. A period is a range of
 * cells 0 to 15, four to a quarter, where the fourth cell closes the quarter and shares its third
 * month. The first tests fix how cells map to months and closing dates, which the dates in the
 * later refusal cases rest on. The rest feed a context and a chosen range to the rules, once as a
 * mouse choice and once as leaving the page, and compare the corrected range, the message and the
 * refusal flag.
 */
#include "wizard/KikanRules.h"

#include <gtest/gtest.h>

#include "db/FiscalPeriods.h"

namespace {

TDate D(int y, int m, int d) {
    return TDate::FromYmd(y, m, d);
}

// The two texts differ in wording and are not interchangeable: this one is expected after a mouse
// choice, the next when the page is left. The closing \r is part of the comparison.
const char* const kMidYearMouse = "期中開始のため、計算対象期間は「通期」を設定します。\r";
const char* const kMidYearLeave = "期中開始のため、計算対象期間は通期に設定します。\r";

// StartPeriodNo is derived from kaisino, so a row cannot give a start cell that contradicts it: 5
// leads to cell 5, but 12 leads to cell 14 because closing cells lie between. The report id "X"
// keeps these cases clear of the refusal tied to SY31.
TKikanContext Context(const char* code, int kaisino, int lastNo = 15, bool kikanMove = false) {
    TKikanContext c;
    c.ProductCode = code;
    c.ReportId = "X";
    c.Kaisino = kaisino;
    c.StartPeriodNo = StartPeriodNo(kaisino);
    c.LastNo = lastNo;
    c.KikanMove = kikanMove;
    c.Kishu = D(2024, 4, 1);
    c.ClosingDay = 99;
    return c;
}

// Cell numbers are zero-based and both ends of a range are included. lastNo is the year's last
// cell, below 15 for a short year.
struct RuleCase {
    const char* code;
    int kaisino;
    int lastNo;
    bool kikanMove;
    int stno, edno;          // chosen on the panel
    int wantStno, wantEdno;  // after the rules
    const char* message;     // nullptr: none
};

void Check(const RuleCase& c, const TKikanRuleResult& r) {
    SCOPED_TRACE(testing::Message() << c.code << " KAISINO " << c.kaisino << " LastNo " << c.lastNo
                                    << " choice " << c.stno << "-" << c.edno);
    EXPECT_EQ(r.Stno, c.wantStno);
    EXPECT_EQ(r.Edno, c.wantEdno);
    // A null message has to become "" first, since a string cannot be compared with a null
    // pointer.
    EXPECT_EQ(r.Message, c.message ? c.message : "");
    // Tables that go through here hold accepted choices only; refusals have a test of their own.
    EXPECT_FALSE(r.Refused);
}

}  // namespace

TEST(KikanRules, CellsMonthsAndClosingPeriods) {
    // Indexed by cell. Cells 2 and 3 both give month 3, and cells 14 and 15 both give month 12.
    const int months[16] = {1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12, 12};
    for (int cell = 0; cell < 16; ++cell) {
        EXPECT_EQ(KikanMonthOfCell(cell), months[cell]) << cell;
        EXPECT_EQ(IsKikanClosingCell(cell), cell % 4 == 3) << cell;
    }
    // Real months start at 1, so 0 marks a cell outside the range.
    EXPECT_EQ(KikanMonthOfCell(16), 0);
    EXPECT_EQ(KikanMonthOfCell(-1), 0);
    // Month offsets -1 to 15; the thirteenth month and beyond have no cell of their own.
    const int cellOf[17] = {15, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15, 15, 15, 15};
    // The offset counts months from zero and skips closing cells: offset 3 is the fourth month, in
    // cell 4, since cell 3 closes the first quarter. The e + 1 lets offset -1 use the first entry.
    for (int e = -1; e <= 15; ++e) EXPECT_EQ(KikanCellOfMonthOffset(e), cellOf[e + 1]) << e;
}

// k counts months from zero, and 99 stands for month end, so k = 10 from April 2024 gives
// 2025-02-28 and from April 2023 the leap day 2024-02-29. Days 0 and 30 are invalid and hand back
// the start date unchanged.
TEST(KikanRules, MonthDatesForMonthEndAndDayClosings) {
    const struct {
        int k, closingDay;
        TDate from, want;
        bool valid;
    } cases[] = {
        {0, 99, D(2024, 4, 1), D(2024, 4, 30), true},
        {10, 99, D(2024, 4, 1), D(2025, 2, 28), true},
        {10, 99, D(2023, 4, 1), D(2024, 2, 29), true},
        {11, 99, D(2024, 4, 15), D(2025, 3, 31), true},
        // A closing day before the start's day closes the first month in the next calendar month.
        {0, 20, D(2024, 3, 21), D(2024, 4, 20), true},
        {11, 20, D(2024, 3, 21), D(2025, 3, 20), true},
        {0, 20, D(2024, 4, 1), D(2024, 4, 20), true},
        {0, 25, D(2024, 4, 25), D(2024, 4, 25), true},
        {9, 15, D(2024, 4, 16), D(2025, 2, 15), true},
        {3, 30, D(2024, 4, 1), D(2024, 4, 1), false},
        {3, 0, D(2024, 4, 1), D(2024, 4, 1), false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the wanted value, so a call that leaves the flag untouched
        // fails.
        bool valid = !c.valid;
        EXPECT_EQ(KikanMonthDate(c.k, c.closingDay, c.from, &valid), c.want)
            << c.k << " " << c.closingDay << " " << c.from.Iso();
        EXPECT_EQ(valid, c.valid);
    }
    // The inverse of the date calculation: the result is the k that reaches the end date, so a
    // full year gives 11, not 12.
    EXPECT_EQ(KikanMonthsBetween(99, D(2024, 4, 1), D(2025, 3, 31)), 11);
    EXPECT_EQ(KikanMonthsBetween(99, D(2024, 4, 1), D(2024, 9, 30)), 5);
    EXPECT_EQ(KikanMonthsBetween(20, D(2024, 3, 21), D(2025, 3, 20)), 11);
    EXPECT_EQ(KikanMonthsBetween(99, D(2024, 4, 1), D(2024, 4, 30)), 0);
}

// Both ends are closing dates, so a range from cell 0 starts on 2024-04-30, not on 1 April. Cell 5
// is the fifth month and gives 2024-08-31. lastNo matters for the end only: cell 6 normally closes
// on 30 September, but as the last cell of a short year it closes on 31 August, like cell 5.
TEST(KikanRules, PeriodDatesOfChosenCells) {
    const struct {
        TDate kishu;
        int closingDay;
        int stno, edno, lastNo;
        TDate start, end;
    } cases[] = {
        {D(2024, 4, 1), 99, 0, 15, 15, D(2024, 4, 30), D(2025, 3, 31)},
        {D(2024, 4, 1), 99, 0, 7, 15, D(2024, 4, 30), D(2024, 9, 30)},
        {D(2024, 4, 1), 99, 5, 11, 15, D(2024, 8, 31), D(2024, 12, 31)},
        {D(2024, 4, 1), 99, 3, 3, 15, D(2024, 6, 30), D(2024, 6, 30)},
        {D(2023, 12, 1), 99, 2, 2, 15, D(2024, 2, 29), D(2024, 2, 29)},
        {D(2024, 3, 21), 20, 0, 15, 15, D(2024, 4, 20), D(2025, 3, 20)},
        {D(2024, 4, 1), 20, 4, 14, 15, D(2024, 7, 20), D(2025, 3, 20)},
        // Short years: the year-end cell closes with the month before it.
        {D(2024, 4, 1), 99, 0, 7, 7, D(2024, 4, 30), D(2024, 9, 30)},
        {D(2024, 4, 1), 99, 0, 6, 6, D(2024, 4, 30), D(2024, 8, 31)},
        {D(2024, 4, 1), 99, 0, 5, 6, D(2024, 4, 30), D(2024, 8, 31)},
        {D(2024, 4, 1), 99, 0, 1, 1, D(2024, 4, 30), D(2024, 4, 30)},
        {D(2024, 4, 1), 15, 0, 10, 11, D(2024, 4, 15), D(2024, 12, 15)},
        // An impossible closing day gives the period start itself.
        {D(2024, 4, 1), 31, 0, 15, 15, D(2024, 4, 1), D(2024, 4, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kishu.Iso() << " day " << c.closingDay << " " << c.stno << "-"
                                        << c.edno << " LastNo " << c.lastNo);
        EXPECT_EQ(KikanStartDate(c.stno, c.kishu, c.closingDay), c.start);
        EXPECT_EQ(KikanEndDate(c.edno, c.lastNo, c.kishu, c.closingDay), c.end);
    }
}

TEST(KikanRules, ChoiceByMousePerProductCode) {
    // For HJ and RC a cell up to 7 selects the half year and a later one the full year, cut at
    // lastNo: with lastNo 6, cell 3 gives 0-6. With kikanMove the chosen start is kept, so ST
    // keeps 3-6 but otherwise widens cell 3 to 0-3.
    const RuleCase cases[] = {
        // Half year or full year.
        {"HJ", 1, 15, false, 4, 4, 0, 7, nullptr},
        {"HJ", 1, 15, false, 7, 7, 0, 7, nullptr},
        {"HJ", 1, 15, false, 8, 8, 0, 15, nullptr},
        {"HJ", 1, 15, false, 10, 10, 0, 15, nullptr},
        {"RC", 1, 15, false, 2, 2, 0, 7, nullptr},
        {"RC", 1, 15, false, 15, 15, 0, 15, nullptr},
        {"HJ", 1, 7, false, 3, 3, 0, 7, nullptr},
        {"HJ", 1, 6, false, 3, 3, 0, 6, nullptr},
        // A bookkeeping start during the year takes the full year, with one box until it has it.
        {"HJ", 5, 15, false, 9, 9, 5, 15, kMidYearMouse},
        {"HJ", 5, 15, false, 5, 5, 5, 15, kMidYearMouse},
        {"HJ", 5, 15, false, 5, 15, 5, 15, nullptr},
        {"RC", 12, 15, false, 14, 14, 14, 15, kMidYearMouse},
        {"HJ", 2, 7, false, 1, 7, 1, 7, nullptr},
        {"HJ", 2, 7, false, 4, 4, 1, 7, kMidYearMouse},
        {"HJ", 0, 15, false, 9, 9, 0, 9, nullptr},
        {"HJ", 13, 15, false, 9, 9, 0, 15, kMidYearMouse},
        // A range starting on a closing period starts with the month before it.
        {"SY", 1, 15, true, 3, 9, 2, 9, nullptr},
        {"SY", 1, 15, true, 11, 11, 10, 11, nullptr},
        {"SY", 1, 15, true, 4, 9, 4, 9, nullptr},
        {"SY", 5, 15, true, 8, 12, 8, 12, nullptr},
        // The chosen month takes its closing period along; the year's last month the year end.
        {"UG_G", 1, 15, false, 14, 14, 0, 15, nullptr},
        {"UG_G", 1, 15, false, 2, 2, 0, 3, nullptr},
        {"UG_G", 1, 15, false, 6, 6, 0, 7, nullptr},
        {"UG_G", 1, 15, false, 5, 5, 0, 5, nullptr},
        {"UG_G", 1, 15, false, 15, 15, 0, 15, nullptr},
        {"UG_G", 1, 7, false, 6, 6, 0, 7, nullptr},
        {"UG_G", 1, 6, false, 5, 5, 0, 6, nullptr},
        {"UG_G", 1, 10, false, 9, 9, 0, 10, nullptr},
        // Single-cell panels run from the bookkeeping start to the chosen cell.
        {"UG", 1, 15, false, 9, 9, 0, 9, nullptr},
        {"UG", 4, 15, false, 9, 9, 4, 9, nullptr},
        {"ST", 1, 15, false, 3, 3, 0, 3, nullptr},
        {"ST", 1, 15, true, 3, 6, 3, 6, nullptr},
    };
    for (const auto& c : cases) {
        Check(c, KikanRulesAfterSelection(Context(c.code, c.kaisino, c.lastNo, c.kikanMove), c.stno, c.edno));
    }
}

TEST(KikanRules, ChoiceWhenThePageIsLeft) {
    // On leaving, the end cell decides between half and full year: 3-5 becomes 0-7 and 0-12
    // becomes 0-15. An end beyond the last cell is cut back, so 20 becomes 15. A start after the
    // end, as in RC 8-7, is kept without a message.
    const RuleCase cases[] = {
        {"HJ", 1, 15, false, 3, 5, 0, 7, nullptr},
        {"HJ", 1, 15, false, 0, 12, 0, 15, nullptr},
        {"RC", 1, 15, false, 0, 7, 0, 7, nullptr},
        {"HJ", 5, 15, false, 5, 7, 5, 15, kMidYearLeave},
        {"HJ", 5, 15, false, 5, 15, 5, 15, nullptr},
        {"RC", 7, 7, false, 8, 7, 8, 7, nullptr},
        {"SY", 1, 15, true, 3, 9, 2, 9, nullptr},
        {"SY", 1, 15, true, 0, 15, 0, 15, nullptr},
        // Codes without leaving rules keep what the person chose.
        {"UG_G", 1, 15, false, 0, 5, 0, 5, nullptr},
        {"UG", 1, 15, false, 2, 9, 2, 9, nullptr},
        {"ST", 1, 15, false, 0, 20, 0, 15, nullptr},
    };
    for (const auto& c : cases) {
        Check(c, KikanRulesOnLeave(Context(c.code, c.kaisino, c.lastNo, c.kikanMove), c.stno, c.edno));
    }
}

// Refusal depends on code, report id and the end date together. From April 2019, cells 6 and 7
// both end on 30 September and are refused, while cell 8 ends on 31 October and passes. A refusal
// sets only the flag; the message stays empty because the box text comes from a separate function.
TEST(KikanRules, ConsumptionTaxReportRefusesPeriodsEndingBeforeOctober2019) {
    const struct {
        const char* reportId;
        TDate kishu;
        int stno, edno;
        bool refused;
        int wantStno;
    } cases[] = {
        {"SY31", D(2019, 4, 1), 0, 6, true, 0},    // ends 2019-09-30
        {"SY31", D(2019, 4, 1), 0, 7, true, 0},    // the second closing period ends there too
        {"SY31", D(2019, 4, 1), 0, 8, false, 0},   // ends 2019-10-31
        {"SY31", D(2019, 4, 1), 3, 15, false, 2},  // moved to the month before, still allowed
        {"SY31", D(2018, 4, 1), 0, 15, true, 0},  {"SY13", D(2019, 4, 1), 0, 6, false, 0},
    };
    for (const auto& c : cases) {
        TKikanContext context = Context("SY", 1, 15, true);
        context.ReportId = c.reportId;
        context.Kishu = c.kishu;
        const TKikanRuleResult r = KikanRulesOnLeave(context, c.stno, c.edno);
        EXPECT_EQ(r.Refused, c.refused) << c.reportId << " " << c.kishu.Iso() << " " << c.edno;
        EXPECT_EQ(r.Stno, c.wantStno);
        EXPECT_TRUE(r.Message.empty());
    }
    // The report id alone does not refuse for other codes.
    TKikanContext hj = Context("HJ", 1);
    hj.ReportId = "SY31";
    hj.Kishu = D(2018, 4, 1);
    // This range ends on 2018-09-30, so its date alone would be refused under SY.
    EXPECT_FALSE(KikanRulesOnLeave(hj, 0, 7).Refused);

    const TMessage2InfoRec box = KikanOutOfRangeMessage();
    EXPECT_EQ(box.Kind, 2);
    EXPECT_EQ(box.Caption, "情報");
    EXPECT_EQ(box.Buttons, 1u << 2);
    // Must stop the test on failure, because the checks below index both lines.
    ASSERT_EQ(box.Lines.size(), 2u);
    EXPECT_EQ(box.Lines[0].Text, "指定した集計期間は本連動コンポーネントの対象外の期間です。");
    EXPECT_EQ(box.Lines[0].Color, 0u);
    EXPECT_EQ(box.Lines[1].Text, "※本連動コンポーネントは令和元年度以降の申告書に対応しています");
    EXPECT_EQ(box.Lines[1].Color, 0x0000FFu);
}
