/*
 * Converts between the period cells of a fiscal year, months and dates, and adjusts a chosen range
 * of cells to what a product code accepts. Both rule functions cap the end cell at LastNo, apply
 * the code's rule and cap again, because a rule may set 15 in a year whose own last cell is lower.
 * Nothing is displayed here: the caller must show Message and act on Refused.
 */
#include "wizard/KikanRules.h"

#include <algorithm>

namespace {

constexpr int kMonthTable[kKikanCells] = {1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12, 12};

bool IsHalfYearCode(const std::string& code) {
    return code == "HJ" || code == "RC";
}

// Half-year or full year for the codes that link only those two: the first half ends with the second
// closing period. A data set that started its bookkeeping during the year can only take the full year.
void ApplyHalfYearRule(const TKikanContext& c, TKikanRuleResult& r, const char* midYearMessage) {
    r.Stno = c.StartPeriodNo;
    if (c.Kaisino == 1) {
        // The end is rounded up to the half it lies in: 5 becomes 7 and 9 becomes 15.
        if (r.Edno <= 7) {
            r.Edno = 7;
        } else if (r.Edno <= 15) {
            r.Edno = 15;
        }
    } else if (c.Kaisino >= 2) {
        // A short year's full range ends at its own year-end cell, so compare with what 15 becomes.
        const int fullEnd = std::min(kKikanYearEndCell, c.LastNo);
        // With LastNo 11, an end of 11 is already the full year and passes silently. An end of 5
        // brings the message and 15, which Limited then cuts to 11.
        if (r.Edno != fullEnd) {
            r.Message = midYearMessage;
            r.Edno = kKikanYearEndCell;
        }
    }
}

void StepBackFromClosing(TKikanRuleResult& r) {
    // Cell 3 becomes 2, the month it closes; both stand for month 3, so the start date stays the
    // same.
    if (IsKikanClosingCell(r.Stno)) r.Stno -= 1;
}

TKikanRuleResult Limited(const TKikanContext& c, TKikanRuleResult r) {
    r.Edno = std::min(r.Edno, c.LastNo);
    return r;
}

}  // namespace

int KikanMonthOfCell(int cell) {
    return cell >= 0 && cell < kKikanCells ? kMonthTable[cell] : 0;
}

bool IsKikanClosingCell(int cell) {
    return cell == 3 || cell == 7 || cell == 11 || cell == 15;
}

TDate KikanMonthDate(int k, int closingDay, TDate date, bool* validClosingDay) {
    const bool valid = closingDay == 99 || (closingDay >= 1 && closingDay <= 28);
    if (validClosingDay) *validClosingDay = valid;
    if (!valid) return date;
    int y, m, d;
    date.Decode(y, m, d);
    // Counting months from year 0 lets k cross a year end: April 2019 with k = 9 gives 24240,
    // which is January 2020.
    int months = y * 12 + (m - 1) + k;
    // With closing day 20, 21 April belongs to the period closing on 20 May.
    if (closingDay != 99 && closingDay < d) ++months;
    const int year = months / 12, month = months % 12 + 1;
    return TDate::FromYmd(year, month, closingDay == 99 ? TDate::DaysInMonth(year, month) : closingDay);
}

int KikanMonthsBetween(int closingDay, TDate a, TDate b) {
    const TDate x = KikanMonthDate(0, closingDay, a), y = KikanMonthDate(0, closingDay, b);
    return (y.Year() - x.Year()) * 12 + y.Month() - x.Month();
}

int KikanCellOfMonthOffset(int e) {
    if (e < 0 || e > 11) return kKikanYearEndCell;
    // One closing cell is skipped per full quarter: offset 2 stays 2, 3 becomes 4 and 11 becomes
    // 14.
    return e + e / 3;
}

TDate KikanStartDate(int stno, TDate kishu, int closingDay) {
    return KikanMonthDate(KikanMonthOfCell(stno) - 1, closingDay, kishu);
}

TDate KikanEndDate(int edno, int lastNo, TDate kishu, int closingDay) {
    // With lastNo 11, cell 11 is read as cell 10, so the year ends in month 8 and not 9.
    const int cell = lastNo != kKikanYearEndCell && edno == lastNo ? edno - 1 : edno;
    return KikanMonthDate(KikanMonthOfCell(cell) - 1, closingDay, kishu);
}

TKikanRuleResult KikanRulesAfterSelection(const TKikanContext& c, int stno, int edno) {
    TKikanRuleResult r{stno, std::min(edno, c.LastNo), {}, false};
    // Without ranges the start is fixed, whatever cell was passed in.
    if (!c.KikanMove) r.Stno = c.StartPeriodNo;
    const std::string& code = c.ProductCode;
    if (IsHalfYearCode(code)) {
        ApplyHalfYearRule(c, r, "期中開始のため、計算対象期間は「通期」を設定します。\r");
    } else if (code == "SY") {
        StepBackFromClosing(r);
    } else if (code == "UG_G") {
        // A choice ending on a quarter's last month takes its closing period along.
        if (r.Edno == c.LastNo - 1) {
            r.Edno = kKikanYearEndCell;
        } else if (r.Edno < kKikanYearEndCell && IsKikanClosingCell(r.Edno + 1)) {
            r.Edno += 1;
        }
    }
    return Limited(c, r);
}

TKikanRuleResult KikanRulesOnLeave(const TKikanContext& c, int stno, int edno) {
    TKikanRuleResult r{stno, std::min(edno, c.LastNo), {}, false};
    const std::string& code = c.ProductCode;
    if (IsHalfYearCode(code)) {
        ApplyHalfYearRule(c, r, "期中開始のため、計算対象期間は通期に設定します。\r");
    } else if (code == "SY") {
        StepBackFromClosing(r);
        r = Limited(c, r);
        // Tested only on leaving, so the person can still change the choice. An end date of 30
        // September 2019 is refused, 1 October is not.
        if (c.ReportId == "SY31" &&
            KikanEndDate(r.Edno, c.LastNo, c.Kishu, c.ClosingDay) < TDate::FromYmd(2019, 10, 1)) {
            r.Refused = true;
        }
    }
    return Limited(c, r);
}

TMessage2InfoRec KikanOutOfRangeMessage() {
    TMessage2InfoRec rec;
    rec.Kind = 2;
    rec.Caption = "情報";
    rec.Buttons = 1u << 2;
    rec.Lines.push_back({"指定した集計期間は本連動コンポーネントの対象外の期間です。", 0, {}});
    rec.Lines.push_back({"※本連動コンポーネントは令和元年度以降の申告書に対応しています", 0x0000FFu, {}});
    return rec;
}
