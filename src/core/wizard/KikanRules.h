#pragma once
// Period numbers of the calculation page: the sixteen cells of a fiscal year (twelve months, a closing
// period after each quarter), their dates under the data set's closing day, and the rules each product
// code applies to the person's choice of cells.
#include <string>

#include "app/UserInterface.h"
#include "util/DateTime.h"

inline constexpr int kKikanCells = 16;
inline constexpr int kKikanYearEndCell = 15;

// Month of the fiscal year (1 to 12) a cell stands for; a closing period carries its quarter's last
// month. 0 outside 0 to 15.
int KikanMonthOfCell(int cell);
// Cells 3, 7, 11 and 15.
bool IsKikanClosingCell(int cell);

// The date k months after the month of date whose day is the closing day: the month's last day for 99,
// and one month later when the closing day is smaller than date's day. A closing day outside 1 to 28
// and 99 returns date unchanged and clears *validClosingDay.
TDate KikanMonthDate(int k, int closingDay, TDate date, bool* validClosingDay = nullptr);
// Whole months from a to b, both moved to their closing dates first.
int KikanMonthsBetween(int closingDay, TDate a, TDate b);
// Cell of the month e months after the first: the closing cells are stepped over. Months beyond the
// twelfth have no cell: 15 for anything outside 0 to 11.
int KikanCellOfMonthOffset(int e);

// First and last date of a choice of cells, for a fiscal year starting kishu. The year-end cell of a
// short year (lastNo below 15) ends with the month before it.
TDate KikanStartDate(int stno, TDate kishu, int closingDay);
TDate KikanEndDate(int edno, int lastNo, TDate kishu, int closingDay);

// What a product code's rules need to know besides the cells chosen.
struct TKikanContext {
    std::string ProductCode;
    std::string ReportId;
    int Kaisino = 1;         // month of the fiscal year the bookkeeping starts in
    int StartPeriodNo = 0;   // its cell
    int LastNo = 15;         // the panel's year-end cell
    bool KikanMove = false;  // the panel allows ranges
    TDate Kishu;
    int ClosingDay = 99;
};

struct TKikanRuleResult {
    int Stno = 0;
    int Edno = 15;         // never above the context's LastNo
    std::string Message;   // an information box for the person; empty: none
    bool Refused = false;  // the page must not be left (KikanOutOfRangeMessage says why)
};

// The rules after the person chose cells with the mouse (or keys) and when the page is left with Next.
TKikanRuleResult KikanRulesAfterSelection(const TKikanContext& context, int stno, int edno);
TKikanRuleResult KikanRulesOnLeave(const TKikanContext& context, int stno, int edno);

// The multi-line box of a period the report cannot take.
TMessage2InfoRec KikanOutOfRangeMessage();
