/*
 * Checks the small text helpers: picking a field from a delimited line, grouping digits, removing
 * line breaks and recognising lead bytes and UTF-8 sequences. The cases concentrate on limits,
 * such as field numbers out of range, the smallest 64-bit integer and byte sequences that are cut
 * off.
 */
#include "util/TextUtil.h"

#include <gtest/gtest.h>

#include <limits>

#include "util/SjisBytes.h"

namespace {

TEST(TextUtil, GetDelimitedField) {
    struct Case {
        std::string text, sep;
        int n;
        std::string want;
    };
    // Fields count from 1, and a number outside the range gives an empty text. Separators and line
    // breaks both end a field, so "a,x", a line break and "y,c" hold a, x, y and c, and field 3 is
    // y. An empty separator splits nothing.
    const Case cases[] = {
        {"a,b,c", ",", 2, "b"},
        {"a,b,", ",", 3, ""},
        {"12,34,56,C:\\out.xml", ",", 4, "C:\\out.xml"},
        {"12,34,56,C:\\out.xml", ",", 5, ""},
        {"a,b", ",", 0, ""},
        {"a,b", ",", -1, ""},
        {"", ",", 1, ""},
        {"a,,c", ",", 2, ""},
        {"a,,c", ",", 3, "c"},
        // A line break inside a field splits it further.
        {"a,x\r\ny,c", ",", 3, "y"},
        {"a,x\ny,c", ",", 4, "c"},
        {"a::b::c", "::", 3, "c"},
        {"あ、い、う", "、", 2, "い"},
        {"abc", "", 1, "abc"},
        // Separator then a CR: the replacement CR LF and the CR make two line ends.
        {"a,\rb", ",", 2, ""},
        {"a,\rb", ",", 3, "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDelimitedField(c.text, c.sep, c.n), c.want) << c.text << " #" << c.n;
}

TEST(TextUtil, FormatThousands) {
    struct Case {
        std::int64_t v;
        const char* want;
    };
    // The smallest value has no positive counterpart in 64 bits, so simply negating it before
    // grouping would overflow.
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1234567, "1,234,567"},
        {-1234, "-1,234"},
        {-999, "-999"},
        {100000, "100,000"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatThousands(c.v), c.want);
}

TEST(TextUtil, StripLineBreaks) {
    // Tabs go as well as CR and LF, but the blank at the end stays.
    EXPECT_EQ(StripLineBreaks("a\tb\r\nc\nd\re "), "abcde ");
    EXPECT_EQ(StripLineBreaks(""), "");
}

TEST(TextUtil, IsSjisLeadByte) {
    EXPECT_FALSE(IsLeadByte(0x80));
    EXPECT_TRUE(IsLeadByte(0x81));
    EXPECT_TRUE(IsLeadByte(0x9F));
    // The gap from 0xA0 to 0xDF holds the single-byte half-width katakana, so those bytes must not
    // start a pair.
    EXPECT_FALSE(IsLeadByte(0xA0));
    EXPECT_FALSE(IsLeadByte(0xDF));
    EXPECT_TRUE(IsLeadByte(0xE0));
    EXPECT_TRUE(IsLeadByte(0xFC));
    EXPECT_FALSE(IsLeadByte(0xFD));
}

}  // namespace

TEST(TextUtil, Utf8Sequences) {
    struct Case {
        std::string text;
        std::size_t firstLength;
        bool whole;
    };
    // Length 0 marks a sequence that is not valid at that position. The last row starts well, with
    // length 1, yet the whole text fails because of its final byte.
    const Case cases[] = {
        {"a", 1, true},
        {"\xC3\xA9", 2, true},            // é
        {"\xE3\x81\x82", 3, true},        // あ
        {"\xF0\xA0\xAE\xB7", 4, true},    // 𠮷
        {"\xC0\xAF", 0, false},           // overlong
        {"\xF5\x80\x80\x80", 0, false},   // above U+10FFFF
        {"\xE3\x81", 0, false},           // cut off
        {"\xE3\x41\x82", 0, false},       // not a continuation
        {"\x82\xA0", 0, false},           // code page 932 bytes
        {"a\xE3\x81\x82\xFF", 1, false},  // bad at the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8SequenceLength(c.text, 0), c.firstLength) << c.text;
        EXPECT_EQ(IsUtf8(c.text), c.whole) << c.text;
    }
    EXPECT_TRUE(IsUtf8(""));
}
