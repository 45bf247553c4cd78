#pragma once
// The fixed date texts of summaries, lists and messages, in calendar or era years depending on the
// operator's era display switch (EraDisplay()) and the era list in force (GengoList()).
#include <string>

#include "util/DateTime.h"

// Date text in a 年/月/日 form. pattern is one of the fixed patterns ("yyyy年m月d日", "yy年mm月", ...).
// kind chooses the era prefix when era display is on: 0 none (and the text is trimmed), 1 the era
// name, 2 the era's sign, any other the era name. With era display on an unknown pattern gives an
// empty text; with it off the pattern is used as an ordinary date format. Never throws.
std::string FormatJpDate(const std::string& pattern, int kind, TDate date);

// Date text in a slash form ("yyyy/mm/dd", "yy/m/d", "yy2/mm/dd", ...). As FormatJpDate; with era
// display on, kind 3 takes the era's sign and removes every half-width and full-width blank.
std::string FormatSlashDate(const std::string& pattern, int kind, TDate date);

// "start ～ end", each "yyyy/mm/dd", or with era display on "<era name> yy/mm/dd".
std::string FormatDateRange(TDate start, TDate end);

// The pattern as an ordinary date format: yyyy (or yyy and longer) the four-digit year, yy or y the
// two-digit year, mm the two-digit month, m the month, dd the two-digit day, d the day; every other
// character copied.
std::string FormatDateByPattern(const std::string& pattern, TDate date);
