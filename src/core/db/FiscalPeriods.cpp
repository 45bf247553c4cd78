/*
 * Moves dates to their closing day and maps zero-based month offsets to panel cells, skipping the
 * quarter cells.
 */
#include "db/FiscalPeriods.h"

namespace {

// The panel puts a quarter's cell after every three months.
int CellOfMonth(int month) {
    return month + month / 3;
}

}  // namespace

TDate ClosingDate(TDate x, int sime) {
    int y, m, d;
    x.Decode(y, m, d);
    if (sime >= 1 && sime <= 28) {
        if (d <= sime) return TDate::FromYmd(y, m, sime);
        // Starting from the 1st avoids month-length trouble: 31 January with sime 20 becomes 1
        // February, then 20 February.
        return TDate::FromYmd(y, m, 1).AddMonths(1).AddDays(sime - 1);
    }
    if (sime == 99) return TDate::FromYmd(y, m, TDate::DaysInMonth(y, m));
    return x;
}

int StartPeriodNo(int kaisino) {
    if (kaisino < 1 || kaisino > 12) return 0;
    return CellOfMonth(kaisino - 1);
}

int EndPeriodNo(TDate kishu, TDate kimatu, int sime) {
    const TDate a = ClosingDate(kishu, sime), b = ClosingDate(kimatu, sime);
    const int g = (b.Year() - a.Year()) * 12 + (b.Month() - a.Month());
    if (g < 0 || g > 11) return -1;
    // Twelve closing months give g = 11, hence 11 + 3 + 1 = 15.
    return CellOfMonth(g) + 1;
}
