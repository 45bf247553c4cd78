#pragma once
// Closing dates and the period panel's numbers of a fiscal year. One rule for the data set's basic
// settings, the wizard's period page and the schedules' month counts.
#include "util/DateTime.h"

// The closing date of x under the closing day: day `sime` of x's month or the next one for 1 to 28,
// the month's last day for 99, x itself otherwise (the basic settings hold 1 to 27 or 99).
TDate ClosingDate(TDate x, int sime);

// The panel cell of the month the bookkeeping starts in (KAISINO 1 to 12; 0 for any other value).
int StartPeriodNo(int kaisino);

// The year-end cell of a period from kishu to kimatu under the closing day sime; -1 when the period
// spans more than twelve closing months.
int EndPeriodNo(TDate kishu, TDate kimatu, int sime);
