/*
 * Writes dates in a fixed set of patterns, in era or calendar years. FormatJpDate and
 * FormatSlashDate pass their own table to FormatWithRows, which finds the pattern's row and then
 * reads the era switch: on, the row's eraOn format is filled from ConvertToEra; off, the row tells
 * whether to use printf or FormatDateByPattern. FormatDateRange uses no table and formats both
 * ends itself.
 */
#include "util/DateFormat.h"

#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "util/Gengo.h"
#include "util/TextUtil.h"

namespace {

// How a pattern is written with era display off.
enum class TOffForm {
    Pattern,      // the pattern itself as a date format
    Year4,        // printf with (year, month, day)
    Year2,        // printf with (two-digit year, month, day)
    OtherPattern  // another pattern as a date format
};

// One row serves several spellings of a pattern. The arguments are passed in a fixed order, so a
// format may stop early, as the year-only ones do, but cannot leave out one in the middle. off is
// null where offForm is Pattern, and is not read then.
struct TPatternRow {
    std::initializer_list<std::string_view> patterns;
    const char* eraOn;  // printf with (prefix, era year, month, day)
    TOffForm offForm;
    const char* off;
};

// In these formats %.2d pads with a zero and %2d with a blank, so May is "05" or " 5". Patterns
// are compared whole, which is why the forms with a blank after 年 have rows of their own. No
// pattern stands in two rows, so the order of rows is free.
const TPatternRow kJpRows[] = {
    {{"yyyy年mm月dd日", "yy年mm月dd日"}, "%s %.2d年%.2d月%.2d日", TOffForm::Pattern, nullptr},
    {{"yyyy年mm月", "yy年mm月"}, "%s %.2d年%.2d月", TOffForm::Pattern, nullptr},
    {{"yyyy年", "yy年"}, "%s %.2d年", TOffForm::Pattern, nullptr},
    {{"yyyy年m月d日"}, "%s %2d年%2d月%2d日", TOffForm::Year4, "%4d年%2d月%2d日"},
    {{"yy年m月d日", "y年m月d日"}, "%s %2d年%2d月%2d日", TOffForm::Year2, "%2d年%2d月%2d日"},
    {{"yyyy年m月"}, "%s %2d年%2d月", TOffForm::Year4, "%4d年%2d月"},
    {{"yy年m月", "y年m月"}, "%s %2d年%2d月", TOffForm::Year2, "%.2d年%2d月"},
    {{"y"}, "%s %2d年", TOffForm::Pattern, nullptr},
    {{"yyyy年 m月 d日"}, "%s %2d年 %d月 %d日", TOffForm::Year4, "%4d年 %d月 %d日"},
    {{"yy年 m月 d日", "y年 m月 d日"}, "%s %2d年 %d月 %d日", TOffForm::Year2, "%.2d年 %d月 %d日"},
    {{"yyyy年 m月"}, "%s %2d年 %d月", TOffForm::Year4, "%4d年 %d月"},
    {{"yy年 m月", "y年 m月"}, "%s %2d年 %d月", TOffForm::Year2, "%.2d年 %d月"},
    {{"yyyy年 mm月 dd日", "yy年 mm月 dd日"}, "%s %.2d年 %.2d月 %.2d日", TOffForm::Pattern, nullptr},
    {{"yyyy年 mm月", "yy年 mm月"}, "%s %.2d年 %.2d月", TOffForm::Pattern, nullptr},
};

// "yy2/mm/dd" sets the era prefix directly against the year. It needs another pattern with era
// display off, because FormatDateByPattern would copy the 2 into the text.
const TPatternRow kSlashRows[] = {
    {{"yyyy/mm/dd", "yy/mm/dd"}, "%s %.2d/%.2d/%.2d", TOffForm::Pattern, nullptr},
    {{"yyyy/mm", "yy/mm"}, "%s %.2d/%.2d", TOffForm::Pattern, nullptr},
    {{"yyyy", "yy"}, "%s %.2d", TOffForm::Pattern, nullptr},
    {{"yyyy/m/d"}, "%s %2d/%2d/%2d", TOffForm::Year4, "%4d/%2d/%2d"},
    {{"yy/m/d", "y/m/d"}, "%s %2d/%2d/%2d", TOffForm::Year2, "%2d/%2d/%2d"},
    {{"yyyy/m"}, "%s %2d/%2d", TOffForm::Year4, "%4d/%2d"},
    {{"yy/m", "y/m"}, "%s %2d/%2d", TOffForm::Year2, "%2d/%2d"},
    {{"y"}, "%s %2d", TOffForm::Pattern, nullptr},
    {{"yy2/mm/dd"}, "%s%.2d/%.2d/%.2d", TOffForm::OtherPattern, "yy/mm/dd"},
};

// Returns a pointer into the static table, or null when no spelling matches exactly; the caller
// decides what null means.
template <std::size_t N>
const TPatternRow* FindRow(const TPatternRow (&rows)[N], const std::string& pattern) {
    for (const auto& row : rows)
        for (auto p : row.patterns)
            if (p == pattern) return &row;
    return nullptr;
}

// The formats are the fixed ones of the tables above; surplus arguments are ignored by printf.
template <typename... Args>
std::string Printf(const char* format, Args... args) {
    char buf[256];
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#endif
    const int n = std::snprintf(buf, sizeof buf, format, args...);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    if (n < 0) return {};
    // snprintf reports the length the full text would have had, so the count is limited to the 255
    // bytes that buf can hold before its terminator.
    return std::string(
        buf, static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1);
}

// Works on UTF-8 bytes: the full-width blank is matched as its whole byte sequence, and other
// characters pass through byte by byte unchanged.
std::string RemoveBlanks(const std::string& text) {
    static const std::string kWideBlank = "　";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
        } else if (text.compare(i, kWideBlank.size(), kWideBlank) == 0) {
            i += kWideBlank.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

template <std::size_t N>
std::string FormatWithRows(const TPatternRow (&rows)[N], bool slash, const std::string& pattern, int kind,
                           TDate date) {
    const TPatternRow* row = FindRow(rows, pattern);
    if (EraDisplay()) {
        if (!row) return {};
        const TEraDate era = ConvertToEra(date);
        std::string prefix;
        switch (kind) {
            case 0:
                break;
            case 2:
                prefix = era.Sign;
                break;
            case 3:
                // Kind 3 differs between the two tables: the slash form takes the sign, the 年月日
                // form the full name.
                prefix = slash ? era.Sign : era.Name;
                break;
            default:
                prefix = era.Name;
                break;
        }
        std::string text = Printf(row->eraOn, prefix.c_str(), era.Year, era.Month, era.Day);
        // With an empty prefix the blank after %s would open the text, and a %2d year adds
        // another: era year 5 starts as "  5".
        if (kind == 0) text = TrimBlanks(text);
        // For 2019-05-01 in 令和, "yyyy/m/d" first gives "R  1/ 5/ 1" and ends as "R1/5/1".
        if (slash && kind == 3) text = RemoveBlanks(text);
        return text;
    }
    int year, month, day;
    date.Decode(year, month, day);
    if (!row) return FormatDateByPattern(pattern, date);
    switch (row->offForm) {
        case TOffForm::Year4:
            return Printf(row->off, year, month, day);
        case TOffForm::Year2:
            // The format receives 5 for the year 2005; its own width decides between " 5" and
            // "05".
            return Printf(row->off, year % 100, month, day);
        case TOffForm::OtherPattern:
            return FormatDateByPattern(row->off, date);
        case TOffForm::Pattern:
            break;
    }
    return FormatDateByPattern(pattern, date);
}

}  // namespace

// Reads the pattern in runs of one repeated byte. Bytes other than y, m and d are copied singly,
// which leaves multi-byte characters such as 年 intact.
std::string FormatDateByPattern(const std::string& pattern, TDate date) {
    int year, month, day;
    date.Decode(year, month, day);
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        if (c == 'y') {
            out += run <= 2 ? Printf("%.2d", year % 100) : Printf("%.4d", year);
            // A year takes its whole run, however long, whereas a month or day takes two letters
            // at most: "mmm" in May gives "05" and then "5".
            i += run;
        } else if (c == 'm' || c == 'd') {
            const int value = c == 'm' ? month : day;
            out += run >= 2 ? Printf("%.2d", value) : std::to_string(value);
            i += run >= 2 ? 2 : 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string FormatJpDate(const std::string& pattern, int kind, TDate date) {
    try {
        return FormatWithRows(kJpRows, false, pattern, kind, date);
    } catch (...) {
        // A pattern the rows cannot form falls back to the plain date.
        return FormatDateByPattern("yyyy年mm月dd日", date);
    }
}

std::string FormatSlashDate(const std::string& pattern, int kind, TDate date) {
    try {
        return FormatWithRows(kSlashRows, true, pattern, kind, date);
    } catch (...) {
        // A pattern the rows cannot form falls back to the plain date.
        return FormatDateByPattern("yyyy/mm/dd", date);
    }
}

std::string FormatDateRange(TDate start, TDate end) {
    // Each end finds its own era, so a range may cross a change: with the built-in list,
    // 2019-04-30 to 2019-05-01 gives "平成 31/04/30 ～ 令和 01/05/01".
    auto one = [](TDate d) {
        if (!EraDisplay()) return d.Slashed();
        const TEraDate era = ConvertToEra(d);
        return Printf("%s %.2d/%.2d/%.2d", era.Name.c_str(), era.Year, era.Month, era.Day);
    };
    return one(start) + " ～ " + one(end);
}
