// Text forms of the settings stores' typed values.
#include "db/SettingsStore.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "platform/Platform.h"
#include "util/TextUtil.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Leading blanks allowed, trailing ones not, as the product's integer conversion has it.
std::optional<std::int32_t> ParseInt32(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    // std::from_chars does not accept a plus sign, so one is removed here; without the check after
    // it, "+-5" would then read as -5.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    if (s.empty() || s.front() == '+') return std::nullopt;
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Overflow and leftover characters both fail: "2147483648" is out of range, and "12 " stops
    // before its blank.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Unsigned decimal digits, at most maxDigits of them.
bool ReadNumber(std::string_view& s, int maxDigits, int& out) {
    int n = 0;
    out = 0;
    // Digits are taken off the caller's view and those past the limit stay there. With a limit of
    // 4, "20245/1/1" reads 2024 and leaves "5/1/1", which fails the caller's test for '/'. The
    // limit also keeps out far from overflow.
    while (!s.empty() && s.front() >= '0' && s.front() <= '9' && n < maxDigits) {
        out = out * 10 + (s.front() - '0');
        s.remove_prefix(1);
        ++n;
    }
    return n > 0;
}

int CurrentYear() {
    const std::time_t now = std::time(nullptr);
    const std::tm tm = platform::LocalTime(now);
    return tm.tm_year + 1900;
}

// "y/m/d": a year of one or two digits lies within the 50 years either side of now.
bool ParseDatePart(std::string_view& s, TDate& out) {
    int y = 0, m = 0, d = 0;
    const std::size_t yearStart = s.size();
    if (!ReadNumber(s, 4, y)) return false;
    // Counted from how much the view shrank, not from the value: "0024" has four digits and stays
    // year 24, while "24" is given a century.
    const std::size_t yearDigits = yearStart - s.size();
    if (s.empty() || s.front() != '/') return false;
    s.remove_prefix(1);
    if (!ReadNumber(s, 2, m) || s.empty() || s.front() != '/') return false;
    s.remove_prefix(1);
    if (!ReadNumber(s, 2, d)) return false;
    if (yearDigits <= 2) {
        // If the current year is 2025, base is 1975: 80 becomes 1980, while 24 first becomes 1924,
        // lies below base and moves to 2024. Results run from base to base + 99.
        const int base = CurrentYear() - 50;
        y += base / 100 * 100;
        if (y < base) y += 100;
    }
    if (!TDate::IsValidYmd(y, m, d)) return false;
    out = TDate::FromYmd(y, m, d);
    return true;
}

TDate ParseDate(std::string_view text) {
    std::string_view s = Trim(text);
    TDate d;
    // Text left after the day, such as a time of day, makes the whole value the zero date; it is
    // not cut off and ignored.
    if (!ParseDatePart(s, d) || !s.empty()) return TDate();
    return d;
}

TRegDateTime ParseDateTime(std::string_view text) {
    std::string_view s = Trim(text);
    TRegDateTime v;
    if (!ParseDatePart(s, v.Date)) return {};
    // A date alone is complete and means midnight. Once a blank follows, hours and minutes are
    // required, while seconds and their fraction may be missing.
    if (s.empty()) return v;
    if (!IsBlank(s.front())) return {};
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    int h = 0, n = 0, sec = 0, ms = 0;
    if (!ReadNumber(s, 2, h) || s.empty() || s.front() != ':') return {};
    s.remove_prefix(1);
    if (!ReadNumber(s, 2, n)) return {};
    if (!s.empty() && s.front() == ':') {
        s.remove_prefix(1);
        if (!ReadNumber(s, 2, sec)) return {};
        if (!s.empty() && s.front() == '.') {
            s.remove_prefix(1);
            const std::size_t before = s.size();
            if (!ReadNumber(s, 3, ms)) return {};
            // Scales a short fraction to milliseconds: ".5" has one digit and becomes 500, ".05"
            // has two and becomes 50. A fourth digit stays unread and fails the test for leftover
            // text.
            for (std::size_t k = before - s.size(); k < 3; ++k) ms *= 10;
        }
    }
    if (!s.empty() || h > 23 || n > 59 || sec > 59) return {};
    // For "1:02:03.5" this is 3723 seconds and 500 ms, so 3723500. The range test before it keeps
    // the result at or below 86399999.
    v.MsecOfDay = ((h * 60 + n) * 60 + sec) * 1000 + ms;
    return v;
}

TCurrency ParseCurrency(std::string_view text) {
    try {
        return TCurrency::Parse(Trim(text));
    } catch (const std::exception&) {
        // A stored amount that does not parse counts as zero, like an empty one.
        return TCurrency();
    }
}

double ParseDouble(std::string_view text) {
    std::string_view s = Trim(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return 0.0;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // std::from_chars also accepts "inf" and "nan"; the finite test turns them into 0.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return 0.0;
    return v;
}

std::string DoubleText(double v) {
    char buf[64];
    // This overload writes the shortest text that converts back to the same double, with a decimal
    // point in every locale, so ParseDouble restores the value.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) throw std::invalid_argument("実数の値を文字にできません。");
    return std::string(buf, end);
}

std::string Two(int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

// The zero date is written as an empty text, which ParseDate reads as the zero date again.
std::string DateText(TDate d) {
    return d.IsZero() ? std::string() : d.Slashed();
}

std::string DateTimeText(const TRegDateTime& v) {
    // Milliseconds are dropped: 3723500 is written as 01:02:03, so a stored time comes back in
    // whole seconds.
    const int sec = v.MsecOfDay / 1000;
    return v.Date.Slashed() + " " + Two(sec / 3600) + ":" + Two(sec / 60 % 60) + ":" + Two(sec % 60);
}

// A value's own text, whatever the type it is written as.
std::string NaturalText(const TRegValue& value) {
    struct Visitor {
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(bool b) const { return b ? "TRUE" : "FALSE"; }
        std::string operator()(std::int32_t i) const { return std::to_string(i); }
        std::string operator()(TCurrency c) const { return c.ToString(); }
        std::string operator()(double d) const { return DoubleText(d); }
        std::string operator()(TDate d) const { return DateText(d); }
        std::string operator()(const TRegDateTime& t) const { return DateTimeText(t); }
    };
    return std::visit(Visitor{}, value);
}

// Marked noreturn because RegValueToText ends its branches with this call in place of a return.
[[noreturn]] void WrongKind(const std::string& type) {
    throw std::invalid_argument("設定値の型が種類「" + type + "」と合いません。");
}

// Both conversions ask this first. Their last branch has no type test and relies on it: after the
// other types are handled, only "日時" in the data set's store is left.
bool StoreKnows(TRegStore store, const std::string& type) {
    if (type == regtype::kText || type == regtype::kBool || type == regtype::kDate || type == regtype::kInt ||
        type == regtype::kCurrency)
        return true;
    return store == TRegStore::AccReg && (type == regtype::kFloat || type == regtype::kDateTime);
}

}  // namespace

std::optional<std::string> RegValueToText(TRegStore store, const std::string& type, const TRegValue& value) {
    if (!StoreKnows(store, type)) return std::nullopt;
    if (type == regtype::kText) return NaturalText(value);
    if (type == regtype::kBool) {
        if (const bool* b = std::get_if<bool>(&value)) return std::string(*b ? "TRUE" : "FALSE");
        if (const auto* i = std::get_if<std::int32_t>(&value)) return std::string(*i != 0 ? "TRUE" : "FALSE");
        WrongKind(type);
    }
    if (type == regtype::kInt) {
        if (const auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
        WrongKind(type);
    }
    if (type == regtype::kCurrency) {
        if (const auto* c = std::get_if<TCurrency>(&value)) return c->ToString();
        // An integer is taken as whole yen.
        if (const auto* i = std::get_if<std::int32_t>(&value)) return TCurrency::FromYen(*i).ToString();
        WrongKind(type);
    }
    if (type == regtype::kFloat) {
        if (const auto* d = std::get_if<double>(&value)) {
            // Refused like a wrong type, because the stored text would be read back as 0.
            if (!std::isfinite(*d)) WrongKind(type);
            return DoubleText(*d);
        }
        if (const auto* i = std::get_if<std::int32_t>(&value)) return DoubleText(*i);
        WrongKind(type);
    }
    if (type == regtype::kDate) {
        if (const auto* d = std::get_if<TDate>(&value)) return DateText(*d);
        if (const auto* t = std::get_if<TRegDateTime>(&value)) return DateText(t->Date);
        WrongKind(type);
    }
    // "日時"
    if (const auto* t = std::get_if<TRegDateTime>(&value)) return DateTimeText(*t);
    // A plain date is stored with the time 00:00:00.
    if (const auto* d = std::get_if<TDate>(&value)) return DateTimeText(TRegDateTime{*d, 0});
    WrongKind(type);
}

TRegValue RegTextToValue(TRegStore store, const std::string& type, const std::string& text) {
    // The variant then holds a string, whichever type was asked for, so a caller must not assume
    // the requested alternative.
    if (!StoreKnows(store, type)) return std::string(kRegDataTypeError);
    if (type == regtype::kText) return text;
    if (type == regtype::kBool)
        return store == TRegStore::AccReg ? AsciiUpper(text) == "TRUE" : text == "TRUE";
    if (type == regtype::kInt) return ParseInt32(text).value_or(0);
    if (type == regtype::kCurrency) return ParseCurrency(text);
    if (type == regtype::kFloat) return ParseDouble(text);
    if (type == regtype::kDate) return ParseDate(text);
    return ParseDateTime(text);
}

std::int32_t SysRegGroupKey(std::int32_t groupId) {
    // Group 3 gives 39999. The result fits 32 bits up to group 214747; the multiplication
    // overflows beyond that.
    return groupId * 10000 + 9999;
}
