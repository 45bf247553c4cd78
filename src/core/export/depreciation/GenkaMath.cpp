#include "export/depreciation/GenkaMath.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "db/FiscalPeriods.h"

namespace {

__extension__ typedef __int128 Int128;

constexpr std::int64_t kScale = TCurrency::kScale;

// n / d rounded half to even; d > 0.
Int128 DivHalfEven(Int128 n, Int128 d) {
    Int128 q = n / d;
    Int128 r = n % d;
    if (r < 0) r = -r;
    Int128 twice = 2 * r;
    if (twice > d || (twice == d && q % 2 != 0)) q += n < 0 ? -1 : 1;
    return q;
}

TCurrency FromWide(Int128 raw) {
    if (raw > INT64_MAX || raw < INT64_MIN) throw std::overflow_error("amount out of range");
    return TCurrency::FromRaw(static_cast<std::int64_t>(raw));
}

// Rounded half away from zero to whole yen, as the amount formats show it.
std::int64_t DisplayYen(TCurrency amount) {
    return RoundYen(1, amount).TruncYen();
}

// "%1.<decimals>f" with a decimal point whatever the process locale: the user interface sets the
// locale from the environment, and a decimal comma would break the link file.
std::string FormatRate(int decimals, double rate) {
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, rate, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) return {};
    return std::string(buf, res.ptr);
}

}  // namespace

TCurrency RoundYen(int rule, TCurrency amount) {
    std::int64_t raw = amount.Raw();
    std::int64_t whole = raw / kScale;  // toward zero
    std::int64_t frac = raw % kScale;
    if (frac == 0 || rule == 0) return TCurrency::FromYen(whole);
    std::int64_t away = raw < 0 ? -1 : 1;
    if (rule == 2) return TCurrency::FromYen(whole + away);
    if ((frac < 0 ? -frac : frac) * 2 >= kScale) whole += away;
    return TCurrency::FromYen(whole);
}

TCurrency MulRate(TCurrency amount, double rate) {
    if (!std::isfinite(rate)) throw std::invalid_argument("rate is not a finite number");
    char buf[64];
    // Fifteen significant digits, which every double holds exactly: a rate read from a scaled
    // column as 14300 × 10^-5 is 0.14300000000000002 and must still count as 0.143.
    auto res = std::to_chars(buf, buf + sizeof buf, rate, std::chars_format::scientific, 14);
    if (res.ec != std::errc()) throw std::invalid_argument("rate cannot be written");
    // Scientific form: [-]d[.ddd]e±xx; the value is mantissa × 10^exponent.
    Int128 mantissa = 0;
    int exponent = 0;
    int fractionDigits = 0;
    bool afterPoint = false;
    const char* p = buf;
    bool negative = *p == '-';
    if (negative) ++p;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        mantissa = mantissa * 10 + (*p - '0');
        if (afterPoint) ++fractionDigits;
    }
    if (p < res.ptr) {
        ++p;
        if (p < res.ptr && *p == '+') ++p;
        std::from_chars(p, res.ptr, exponent);
    }
    exponent -= fractionDigits;
    if (negative) mantissa = -mantissa;

    Int128 product = static_cast<Int128>(amount.Raw()) * mantissa;
    if (exponent >= 0) {
        for (int i = 0; i < exponent; ++i) {
            if (product > INT64_MAX || product < INT64_MIN) throw std::overflow_error("amount out of range");
            product *= 10;
        }
        return FromWide(product);
    }
    // |product| < 2^126 < 10^38: a divisor of 10^39 or more leaves less than half a unit.
    if (-exponent > 38) return TCurrency();
    Int128 divisor = 1;
    for (int i = 0; i < -exponent; ++i) divisor *= 10;
    return FromWide(DivHalfEven(product, divisor));
}

TCurrency DivideHalfEven(TCurrency amount, std::int64_t divisor) {
    if (divisor == 0) throw std::invalid_argument("division by zero");
    Int128 n = amount.Raw();
    Int128 d = divisor;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return FromWide(DivHalfEven(n, d));
}

std::string FormatAmountHash(TCurrency amount) {
    std::int64_t yen = DisplayYen(amount);
    return yen == 0 ? std::string() : std::to_string(yen);
}

std::string FormatAmountZero(TCurrency amount) {
    return std::to_string(DisplayYen(amount));
}

std::string FormatRate3(double rate) {
    return FormatRate(3, rate);
}
std::string FormatRate5(double rate) {
    return FormatRate(5, rate);
}

int PeriodMonths(TDate kimatu, TDate kaisi, int sime) {
    TDate k = ClosingDate(kimatu, sime);
    TDate a = ClosingDate(kaisi, sime);
    return 12 * (k.Year() - a.Year()) + (k.Month() - a.Month()) + 1;
}
