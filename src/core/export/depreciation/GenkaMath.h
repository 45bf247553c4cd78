#pragma once
// The numeric and text rules every schedule line shares: whole-yen rounding, exact amount-times-rate
// products, the amount and rate formats, month counts and the era date.
#include <cstdint>
#include <string>

#include "util/Currency.h"
#include "util/DateTime.h"
#include "util/Gengo.h"

// Whole yen under a fraction rule: 0 truncates toward zero, 2 moves any fraction away from zero,
// 1 and every other rule round half away from zero.
TCurrency RoundYen(int rule, TCurrency amount);

// amount × rate at four decimals, rounded half to even at the fourth place. The rate is taken as its
// decimal of fifteen significant digits (0.1 is one tenth, not its binary neighbour), so the product
// is exact decimal arithmetic. Throws std::overflow_error when the result does not
// fit, std::invalid_argument for a rate that is not finite.
TCurrency MulRate(TCurrency amount, double rate);

// amount / divisor at four decimals, rounded half to even at the fourth place (divisor non-zero).
TCurrency DivideHalfEven(TCurrency amount, std::int64_t divisor);

// Amount format "#": whole yen (half away from zero), no grouping, empty when that is zero.
std::string FormatAmountHash(TCurrency amount);
// Amount format "0": as "#", but zero gives "0".
std::string FormatAmountZero(TCurrency amount);
// Rate formats "%1.3f" and "%1.5f".
std::string FormatRate3(double rate);
std::string FormatRate5(double rate);

// Months of the period from the data's start date to the period end, both on closing dates.
int PeriodMonths(TDate kimatu, TDate kaisi, int sime);

// The era date of an acquisition date under the given era list.
inline TEraDate ToWareki(const TGengoArray& eras, TDate date) {
    return ConvertToEra(date, eras);
}
