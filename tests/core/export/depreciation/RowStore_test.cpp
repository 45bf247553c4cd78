/*
 * Checks that a store of fixed row width gives back what was appended byte for byte, by whole row
 * or by single cell, and throws on a wrong width or an index past the end.
 */
#include "export/depreciation/RowStore.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(GenkaRowStore, KeepsEveryValueOfEveryRow) {
    TRowStore store(4);
    const std::vector<std::vector<std::string>> rows = {
        {"", "", "", ""},
        {"2", std::string(127, 'a'), std::string(128, 'b'), "㈱ＡＢＣ&<>\"'"},
        {std::string(20000, 'x'), "", std::string("\0z", 2), "last"},
    };
    for (const auto& r : rows) store.Append(r);
    ASSERT_EQ(store.Size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(store.Row(i), rows[i]) << i;
        for (std::size_t j = 0; j < 4; ++j) EXPECT_EQ(store.Value(i, j), rows[i][j]) << i << "," << j;
    }
}

TEST(GenkaRowStore, RejectsRowsOfAnotherWidth) {
    TRowStore store(3);
    EXPECT_THROW(store.Append({"a", "b"}), std::invalid_argument);
    // The refused append must not leave half a row behind.
    EXPECT_TRUE(store.Empty());
    store.Append({"a", "b", "c"});
    EXPECT_THROW(store.Value(0, 3), std::out_of_range);
    EXPECT_THROW(store.Row(1), std::out_of_range);
}

}  // namespace
