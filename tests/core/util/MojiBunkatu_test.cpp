/*
 * Checks the two ways TMojiBunkatu cuts a text into items: by a width in bytes that respects
 * double-byte characters, and by a delimiter with quotes and blanks. Either split fills the same
 * item list, which is read through Items, Item and Count. SplitByWidthUtf8 offers the width split
 * for UTF-8 text.
 */
#include "util/MojiBunkatu.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

const std::string kA = "\x82\xA0";  // あ

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::vector<std::size_t> PieceSizes(const TMojiBunkatu& m) {
    std::vector<std::size_t> sizes;
    for (const auto& item : m.Items()) sizes.push_back(item.size());
    return sizes;
}

TEST(MojiBunkatu, StartsEmptyWithCommaDelimiter) {
    TMojiBunkatu m;
    EXPECT_EQ(m.Delimiter, ',');
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.Item(0), "");
}

TEST(MojiBunkatu, SplitByWidthNeverCutsACharacter) {
    struct Case {
        std::string text;
        int w;
        std::vector<std::size_t> sizes;
    };
    // Widths count bytes, and a two-byte character that would straddle the limit moves to the next
    // piece. With width 3, three such characters give pieces of 2, 2 and 2. An empty text still
    // gives one empty piece.
    const Case cases[] = {
        {Repeat(kA, 20), 16, {16, 16, 8}},
        // The 16th byte is a lead byte: the first piece stops one short.
        {"x" + Repeat(kA, 10), 16, {15, 6}},
        {std::string(33, 'x'), 16, {16, 16, 1}},
        {std::string(16, 'x'), 16, {16}},
        {"x" + kA, 2, {1, 2}},
        {Repeat(kA, 3), 3, {2, 2, 2}},
        {"", 16, {0}},
    };
    for (const auto& c : cases) {
        TMojiBunkatu m;
        m.SplitByWidth(c.text, c.w);
        EXPECT_EQ(PieceSizes(m), c.sizes) << c.text.size() << " bytes, w=" << c.w;
        EXPECT_EQ(m.Count(), static_cast<int>(c.sizes.size()));
        // Joining the pieces must restore the text, so no byte is dropped or padded at a cut.
        EXPECT_EQ(std::accumulate(m.Items().begin(), m.Items().end(), std::string()), c.text);
    }
}

// A width of 1 could not hold a double-byte character, so it is refused.
TEST(MojiBunkatu, SplitByWidthRefusesWidthBelowTwo) {
    TMojiBunkatu m;
    EXPECT_THROW(m.SplitByWidth("abc", 1), std::invalid_argument);
    EXPECT_THROW(m.SplitByWidth("abc", 0), std::invalid_argument);
}

TEST(MojiBunkatu, SplitDelimited) {
    struct Case {
        std::string text;
        char delimiter;
        std::vector<std::string> items;
    };
    // A delimiter as the last byte adds an empty item, so "a,b," has three. Blanks around a
    // delimiter do not add items, and inside quotes both blanks and delimiters are ordinary text,
    // with a doubled quote standing for one.
    const Case cases[] = {
        {"12.0.0", '.', {"12", "0", "0"}},
        {"a,b,", ',', {"a", "b", ""}},
        {"a,b, ", ',', {"a", "b"}},  // the delimiter is not the last byte
        {"a,,b", ',', {"a", "", "b"}},
        {"  a , b  ", ',', {"a", "b"}},
        {"a b\tc", ',', {"a", "b", "c"}},  // blanks separate like the delimiter
        {"\"a b\",c", ',', {"a b", "c"}},
        {"\"say \"\"hi\"\"\",x", ',', {"say \"hi\"", "x"}},
        {"\"open", ',', {"open"}},  // an unclosed quote runs to the end
        {"\"\",x", ',', {"", "x"}},
        {",", ',', {"", ""}},
        {"", ',', {""}},
        {"   ", ',', {""}},
        {"\x82\xA0,\xB1", ',', {"\x82\xA0", "\xB1"}},  // upper-half bytes belong to items
        {"ア,イ", ',', {"ア", "イ"}},                  // UTF-8 as well
    };
    for (const auto& c : cases) {
        TMojiBunkatu m;
        m.Delimiter = c.delimiter;
        m.SplitDelimited(c.text);
        EXPECT_EQ(m.Items(), c.items) << c.text;
        EXPECT_EQ(m.Count(), static_cast<int>(c.items.size()));
    }
}

// An index outside the range gives the same result as an empty item, so use Count to tell them
// apart.
TEST(MojiBunkatu, ItemOutsideTheRangeIsEmpty) {
    TMojiBunkatu m;
    m.SplitDelimited("a,b");
    EXPECT_EQ(m.Item(0), "a");
    EXPECT_EQ(m.Item(1), "b");
    EXPECT_EQ(m.Item(-1), "");
    EXPECT_EQ(m.Item(m.Count()), "");
    m.Clear();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.Item(0), "");
}

TEST(MojiBunkatu, NewSplitReplacesTheLastOne) {
    TMojiBunkatu m;
    m.SplitDelimited("a,b,c");
    m.SplitByWidth("xy", 16);
    EXPECT_EQ(m.Items(), (TMojiArray{"xy"}));
}

TEST(MojiBunkatu, SplitByWidthUtf8) {
    // The limit is in code page 932 bytes: "a" and seven kana take 15, and an eighth would make
    // 17.
    EXPECT_EQ(SplitByWidthUtf8("a" + std::string("あいうえおかきくけこ"), 16),
              (std::vector<std::string>{"aあいうえおかき", "くけこ"}));
    EXPECT_EQ(SplitByWidthUtf8("", 16), (std::vector<std::string>{""}));
}

}  // namespace
