#pragma once
// Japanese eras: the era list of the system database (or the built-in one), the operator's era
// display switch, and the conversion of a calendar date into an era date.
#include <string>
#include <vector>

#include "util/DateTime.h"

// One row of the era table GENGO.
struct TGengoRec {
    std::string Name;    // GNAME, "令和"
    std::string Sign;    // GSIGN, the short sign letter "R"
    TDate StartDate;     // STARTDATE, the era's first day
    int YearOffset = 0;  // YEAROFFSET, the calendar year of the first day
};

// Newest era first.
using TGengoArray = std::vector<TGengoRec>;

// The five built-in eras, newest first: 令和, 平成, 昭和, 大正, 明治.
TGengoArray DefaultGengoList();

// The era list in force. Holds the built-in list until the data module loads the era table.
const TGengoArray& GengoList();
void SetGengoList(TGengoArray list);

// The operator's era display switch: dates in summaries and lists are shown in era years when on.
bool EraDisplay();
void SetEraDisplay(bool on);

struct TEraDate {
    std::string Name;  // empty when no era applies
    std::string Sign;
    int Year = 0;  // year within the era, or the calendar year when no era applies
    int Month = 0;
    int Day = 0;
};

// The era date of a date: the first era (walking from the newest) whose first day is on or before
// the date; a date before the oldest era keeps the oldest with a zero or negative year. An entry
// without a name ends the walk. A zero or negative date, or no era taken, gives the calendar year
// and no name. Month and day are the calendar ones.
TEraDate ConvertToEra(TDate date, const TGengoArray& list);
inline TEraDate ConvertToEra(TDate date) {
    return ConvertToEra(date, GengoList());
}
