/*
 * Converts between calendar dates and day counts, and builds the month arithmetic and date texts
 * on that. FromYmd checks its input, counts days from 1970 and subtracts kZeroPoint to get the
 * serial; Decode adds it back and reverses the count. The other readers of year, month and day go
 * through Decode, so the two conversions must stay exact inverses.
 */
#include "util/DateTime.h"

#include <cstdio>
#include <stdexcept>

namespace {

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down; this
    // keeps yoe within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * m + 2) / 5 gives the days before a month counted from March as 0: March 0, April 31,
    // May 61.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 moves day zero from March 1 of year 0 to 1970-01-01.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Taking out the leap days passed so far leaves 365 days for each year, so the plain division
    // finds the year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// constexpr: dates built during other files' static initialisation must already see it.
constexpr std::int64_t kZeroPoint = DaysFromCivil(1899, 12, 30);

}  // namespace

bool TDate::IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int TDate::DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The test guards the table index, and the 0 leaves no valid day in such a month.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TDate::IsValidYmd(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

TDate TDate::FromYmd(int year, int month, int day) {
    if (!IsValidYmd(year, month, day))
        throw std::out_of_range("invalid date " + std::to_string(year) + "-" + std::to_string(month) + "-" +
                                std::to_string(day));
    // 1900-01-01 becomes serial 2, two days after the zero point.
    return FromSerial(static_cast<std::int32_t>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kZeroPoint));
}

void TDate::Decode(int& year, int& month, int& day) const {
    CivilFromDays(serial_ + kZeroPoint, year, month, day);
}

int TDate::Year() const {
    int y, m, d;
    Decode(y, m, d);
    return y;
}

int TDate::Month() const {
    int y, m, d;
    Decode(y, m, d);
    return m;
}

int TDate::Day() const {
    int y, m, d;
    Decode(y, m, d);
    return d;
}

TDate TDate::AddMonths(int months) const {
    int y, m, d;
    Decode(y, m, d);
    // Months are counted from year 0 so that the division carries the year: 2024-01-31 plus one
    // month is 24289, which gives 2024 and February, and the day is cut to 29. FromYmd throws when
    // the result leaves years 1 to 9999.
    int total = y * 12 + (m - 1) + months;
    int ny = total / 12;
    int nm = total % 12 + 1;
    int last = DaysInMonth(ny, nm);
    return FromYmd(ny, nm, d > last ? last : d);
}

std::string TDate::Compact() const {
    int y, m, d;
    Decode(y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

std::string TDate::Slashed() const {
    int y, m, d;
    Decode(y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", y, m, d);
    return buf;
}

std::string TDate::Iso() const {
    int y, m, d;
    Decode(y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}
