/*
 * Holds the era list and the display switch in one TEraState obtained from the current
 * TRunContext, and turns calendar dates into era dates. The getters and setters work on that
 * shared state, while ConvertToEra depends only on the list it is given.
 */
#include "util/Gengo.h"

#include <cstdint>
#include <utility>

#include "util/RunContext.h"

namespace {

struct TEraState {
    TGengoArray List = DefaultGengoList();
    bool Display = false;
};

TGengoArray& CurrentList() {
    return TRunContext::Current().Part<TEraState>().List;
}

bool& CurrentEraDisplay() {
    return TRunContext::Current().Part<TEraState>().Display;
}

}  // namespace

TGengoArray DefaultGengoList() {
    struct Builtin {
        const char* name;
        const char* sign;
        int y, m, d;
    };
    // The order matters: ConvertToEra stops at the first era that has begun by the date.
    static const Builtin kEras[] = {
        {"令和", "R", 2019, 5, 1},  {"平成", "H", 1989, 1, 8}, {"昭和", "S", 1926, 12, 25},
        {"大正", "T", 1912, 7, 30}, {"明治", "M", 1868, 9, 8},
    };
    TGengoArray list;
    for (const auto& e : kEras) list.push_back({e.name, e.sign, TDate::FromYmd(e.y, e.m, e.d), e.y});
    return list;
}

// This refers to the live list, so a later SetGengoList in the same context changes what the
// caller sees.
const TGengoArray& GengoList() {
    return CurrentList();
}
void SetGengoList(TGengoArray list) {
    CurrentList() = std::move(list);
}

bool EraDisplay() {
    return CurrentEraDisplay();
}
void SetEraDisplay(bool on) {
    CurrentEraDisplay() = on;
}

TEraDate ConvertToEra(TDate date, const TGengoArray& list) {
    TEraDate out;
    int year = 0;
    date.Decode(year, out.Month, out.Day);
    out.Year = year;
    if (date.Serial() <= 0) return out;
    // Each era overwrites the one before until a start date fits: 2019-04-30 is first 令和 1, then
    // 平成 31.
    for (const auto& era : list) {
        if (era.Name.empty()) break;
        out.Name = era.Name;
        out.Sign = era.Sign;
        // The era table keeps years as 16-bit values.
        out.Year = static_cast<std::int16_t>(year - era.YearOffset + 1);
        if (era.StartDate <= date) break;
    }
    return out;
}
