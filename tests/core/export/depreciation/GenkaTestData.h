/*
 * Turns asset records into schedule rows and compares those rows cell by cell. RowOf wraps one
 * record in a source, Make passes it to the builder method for the kind, and ExpectRow checks the
 * finished cells by index. Settings start from Period2023, which a test can copy and alter before
 * building.
 */
#pragma once
// Small builders for asset records and expected schedule rows, shared by the schedule tests.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "export/depreciation/HojinZeiGenka19DataMake.h"

namespace genka_test {

inline TDate D(int y, int m, int d) {
    return TDate::FromYmd(y, m, d);
}
inline TCurrency Yen(long long yen) {
    return TCurrency::FromYen(yen);
}

// Period 2023-04-01 to 2024-03-31, twelve months, truncating fraction rule.
inline TGenkaSettings Period2023() {
    TGenkaSettings s;
    s.PeriodStart = D(2023, 4, 1);
    s.PeriodEnd = D(2024, 3, 31);
    s.PeriodMonths = 12;
    s.FractionRule = 0;
    return s;
}

inline TAssetSource From(std::vector<TAssetRecord> assets) {
    auto list = std::make_shared<std::vector<TAssetRecord>>(std::move(assets));
    auto next = std::make_shared<std::size_t>(0);
    // Copies of the returned source share the list and the read position, so a source serves one
    // pass: with two assets the third call returns false and leaves `a` as it was.
    return [list, next](TAssetRecord& a) {
        if (*next >= list->size()) return false;
        a = (*list)[(*next)++];
        return true;
    };
}

inline void Make(THojinZeiGenka19DataMake& b, int kind, const TAssetSource& source) {
    switch (kind) {
        case kGenkaTeigaku:
            b.MakeTeigaku(source);
            break;
        case kGenkaTeiritu:
            b.MakeTeiritu(source);
            break;
        case kGenkaLease:
            b.MakeLease(source);
            break;
        case kGenkaKintou:
            b.MakeKintou(source);
            break;
        case kGenkaShougaku:
            b.MakeShougaku(source);
            break;
        case kGenkaIkkatu:
            b.MakeIkkatu(source);
            break;
        default:
            FAIL() << "kind " << kind;
    }
}

// The row one asset of a kind produces.
inline std::vector<std::string> RowOf(int kind, const TAssetRecord& a, TGenkaSettings s = Period2023()) {
    THojinZeiGenka19DataMake b(std::move(s));
    Make(b, kind, From({a}));
    const TRowStore& rows = b.SectionRows(kind);
    // ASSERT_EQ needs a function that returns void, so the count is checked without stopping here;
    // an empty section then gives an empty vector instead of a read of row 0.
    EXPECT_EQ(rows.Size(), 1u);
    return rows.Empty() ? std::vector<std::string>() : rows.Row(0);
}

using TExpected = std::map<std::size_t, std::string>;

// Every index not named in `expected` must be empty.
inline void ExpectRow(const std::vector<std::string>& row, const TExpected& expected, std::size_t width) {
    // Stops on a wrong width before row[i] could run past the end.
    ASSERT_EQ(row.size(), width);
    for (std::size_t i = 0; i < width; ++i) {
        auto it = expected.find(i);
        EXPECT_EQ(row[i], it == expected.end() ? std::string() : it->second) << "index " << i;
    }
}

}  // namespace genka_test
