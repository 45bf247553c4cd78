#include "util/SjisBytes.h"

#include <gtest/gtest.h>

#include "util/Cp932.h"

namespace {

// Code page 932 bytes of a few characters.
const std::string kA = "\x82\xA0";     // あ
const std::string kSo = "\x83\x5C";    // ソ, trail byte is a backslash
const std::string kHalfKana = "\xB1";  // ｱ, single byte

TEST(SjisBytes, ByteClassBoundaries) {
    struct Case {
        unsigned char b;
        bool lead, trail;
    };
    const Case cases[] = {
        {0x3F, false, false}, {0x40, false, true},  {0x7E, false, true}, {0x7F, false, false},
        {0x80, false, true},  {0x81, true, true},   {0x9F, true, true},  {0xA0, false, true},
        {0xDF, false, true},  {0xE0, true, true},   {0xFC, true, true},  {0xFD, false, false},
        {0x20, false, false}, {0x00, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsLeadByte(c.b), c.lead) << std::hex << int(c.b);
        EXPECT_EQ(IsTrailByte(c.b), c.trail) << std::hex << int(c.b);
    }
}

TEST(SjisBytes, IsLeadByteAtReadsPairsFromTheStart) {
    // 0x81 0x81 0x81: the second byte is the trail of the first pair, the third a new lead.
    const std::string tripleLead = "\x81\x81\x81";
    struct Case {
        std::string text;
        long long p;
        bool lead;
    };
    const Case cases[] = {
        {"a" + kA, 2, true},
        {"a" + kA, 3, false},
        {kA + kA, 3, true},
        {tripleLead, 1, true},
        {tripleLead, 2, false},
        {tripleLead, 3, true},
        {"ab" + kSo, 3, true},
        {"ab" + kSo, 4, false},
        {kHalfKana + kA, 2, true},
        // Past the end or below 1: the last byte decides.
        {"a" + kA, 99, false},
        {"ab\x82", 99, true},
        {"ab\x82", 0, true},
        {"ab\x82", -5, true},
        {"", 1, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsLeadByteAt(c.text, c.p), c.lead) << c.p;
}

TEST(SjisBytes, BlankBrokenDbcs) {
    const std::string cases[][2] = {
        {"abc", "abc"},
        {kA + kSo, kA + kSo},
        {"ab\x82", "ab "},    // lead byte at the end
        {"a\x82 b", "a  b"},  // lead then a byte that cannot trail
        {"\x82\x0A"
         "x",
         "  x"},
        {"\x82\x7F", "  "},
        {kHalfKana + "\x80", kHalfKana + "\x80"},  // single bytes of the upper half stay
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BlankBrokenDbcs(c[0]), c[1]) << c[0];
}

TEST(SjisBytes, PadCutKeepsWidthAndWholeCharacters) {
    struct Case {
        std::string text;
        std::size_t n;
        std::string want;
    };
    const Case cases[] = {
        // 15 bytes ending in a double-byte character: one blank appended.
        {std::string(13, 'x') + kA, 16, std::string(13, 'x') + kA + " "},
        // 17 single bytes: the first 16.
        {std::string(17, 'x'), 16, std::string(16, 'x')},
        // The 16th byte is a lead byte: it becomes a blank.
        {std::string(15, 'x') + kA, 16, std::string(15, 'x') + " "},
        {kA + kA + kA + kA + kA + kA + kA + kA + kA, 16, kA + kA + kA + kA + kA + kA + kA + kA},
        {"", 4, "    "},
        {"abc", 0, ""},
        {"ab" + kSo, 3, "ab "},
    };
    for (const auto& c : cases) {
        const std::string got = PadCut(c.text, c.n);
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(got.size(), c.n);
    }
}

TEST(SjisBytes, PadCutUtf8MeasuresCodePage932Bytes) {
    // ㈱ and ① are NEC characters: two bytes each in code page 932, three in UTF-8.
    EXPECT_EQ(PadCutUtf8("㈱テスト①", 16), "㈱テスト①      ");
    EXPECT_EQ(PadCutUtf8("あいうえおかきくけこ", 9), "あいうえ ");
    EXPECT_EQ(PadCutUtf8("ｱｲｳ", 4), "ｱｲｳ ");
    EXPECT_THROW(PadCutUtf8("😀", 16), cp932::CodecError);
}

}  // namespace
