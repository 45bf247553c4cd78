#include "util/Cp932.h"

#include <gtest/gtest.h>

namespace {

struct Pair {
    const char* utf8;
    const char* bytes;
};

// Mappings that differ between Shift_JIS variants: the link file and the databases use code page 932.
const Pair kPairs[] = {
    {"A&B", "A&B"},
    {"㈱", "\x87\x8a"},
    {"①", "\x87\x40"},
    {"～", "\x81\x60"},  // U+FF5E, not the wave dash
    {"－", "\x81\x7c"},  // U+FF0D
    {"\\", "\\"},        // backslash stays a backslash
    {"ｶﾅ", "\xb6\xc5"},  // half-width kana: one byte each
    {"ﾃﾞｰﾀ", "\xc3\xde\xb0\xc0"},
    {"株式会社", "\x8a\x94\x8e\xae\x89\xef\x8e\xd0"},
    {"", ""},
};

TEST(Cp932, RoundTripsTheCodePage932Mappings) {
    for (const auto& p : kPairs) {
        SCOPED_TRACE(p.utf8);
        EXPECT_EQ(cp932::Encode(p.utf8), p.bytes);
        EXPECT_EQ(cp932::Decode(p.bytes), p.utf8);
        EXPECT_EQ(cp932::ByteWidth(p.utf8), std::string(p.bytes).size());
    }
}

// Every row group: an IBM-row character is written in its IBM row; its NEC-selected duplicate (ED,
// EE) and its NEC row 13 duplicate read as the same character.
TEST(Cp932, ExtensionRowsWriteTheIbmRowAndReadEveryForm) {
    EXPECT_EQ(cp932::Encode("髙﨑ⅰ纊"), "\xFB\xFC\xFA\xB1\xFA\x40\xFA\x5C");
    EXPECT_EQ(cp932::Decode("\xEE\xE0\xED\x95\xEE\xEF\xED\x40"), "髙﨑ⅰ纊");
    EXPECT_EQ(cp932::Decode("\xFB\xFC\xFA\xB1\xFA\x40\xFA\x5C"), "髙﨑ⅰ纊");
    EXPECT_EQ(cp932::Encode("∵"), "\x81\xE6");  // in JIS X 0208 as well as NEC row 13 (87 9A)
    EXPECT_EQ(cp932::Decode("\x87\x9A"), "∵");
}

// What an input method on this platform types is stored as the code page 932 character a Japanese
// Windows user types; reading gives the code page 932 character.
TEST(Cp932, TypedJisFormsAreWrittenAsCodePage932Characters) {
    const Pair typed[] = {
        {"〜", "\x81\x60"},  // U+301C as ～ U+FF5E
        {"−", "\x81\x7C"},   // U+2212 as － U+FF0D
        {"‖", "\x81\x61"},   // U+2016 as ∥ U+2225
        {"¢", "\x81\x91"},   // U+00A2 as ￠ U+FFE0
        {"£", "\x81\x92"},   // U+00A3 as ￡ U+FFE1
        {"¬", "\x81\xCA"},   // U+00AC as ￢ U+FFE2
        {"—", "\x81\x5C"},   // U+2014 as ― U+2015
    };
    for (const auto& p : typed) {
        SCOPED_TRACE(p.utf8);
        EXPECT_EQ(cp932::Encode(p.utf8), p.bytes);
        EXPECT_TRUE(cp932::IsEncodable(p.utf8));
        EXPECT_EQ(cp932::ByteWidth(p.utf8), 2u);
    }
    EXPECT_EQ(cp932::Decode(cp932::Encode("1〜3−5")), "1～3－5");
    EXPECT_EQ(cp932::Decode("\x81\x5C\x81\x61\x81\xCA"), "―∥￢");
    // Text code page 932 has no form for stays refused, where it stands.
    try {
        cp932::Encode("〜𠮷");
        FAIL();
    } catch (const cp932::CodecError& e) {
        EXPECT_EQ(e.offset(), 3u);
        EXPECT_STREQ(e.what(), "text holds a character that code page 932 cannot hold");
    }
}

TEST(Cp932, RefusesBytesThatAreNotCodePage932) {
    // A lead byte without its trail byte, and a lead byte followed by a byte that cannot trail.
    for (std::string bad : {std::string("AB\x82"), std::string("A\x82\x0a"), std::string("\xa0\xfd")}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(cp932::Decode(bad), cp932::CodecError);
        EXPECT_NE(cp932::DecodeLenient(bad).find("\xEF\xBF\xBD"), std::string::npos);
    }
    EXPECT_EQ(cp932::DecodeLenient(std::string("A\x82\x0a\x8a\x94") + "B"), "A\xEF\xBF\xBD\n株B");
    try {
        cp932::Decode(std::string("abc\x82", 4));
        FAIL();
    } catch (const cp932::CodecError& e) {
        EXPECT_EQ(e.offset(), 3u);
    }
}

// IsDecodable answers what Decode does, for every character and every pair of bytes that could start
// one, and for a text whose characters were each asked before.
TEST(Cp932, IsDecodableAnswersAsDecodeDoes) {
    const auto decodes = [](const std::string& bytes) {
        try {
            cp932::Decode(bytes);
            return true;
        } catch (const cp932::CodecError&) {
            return false;
        }
    };
    std::size_t accepted = 0;
    for (int first = 0; first < 0x100; ++first) {
        const std::string one(1, static_cast<char>(first));
        ASSERT_EQ(cp932::IsDecodable(one), decodes(one)) << first;
        if (first < 0x80) continue;
        for (int second = 0; second < 0x100; ++second) {
            const std::string two{static_cast<char>(first), static_cast<char>(second)};
            const bool expected = decodes(two);
            ASSERT_EQ(cp932::IsDecodable(two), expected) << first << " " << second;
            accepted += expected ? 1 : 0;
        }
    }
    EXPECT_GT(accepted, 7000u);
    EXPECT_TRUE(cp932::IsDecodable(""));
    EXPECT_TRUE(cp932::IsDecodable("\x8A\x94\x8E\xAE\x87\x40 A&B"));
    EXPECT_FALSE(cp932::IsDecodable("\x8A\x94\x8E\xAE\x85\x40"));
    EXPECT_FALSE(cp932::IsDecodable("\x8A\x94\x8A"));
}

// Every ASCII byte stays itself beside a double-byte character, as it does in an all-ASCII text and
// in code page 932 on Windows (the control codes 1A, 1C and 7F included).
TEST(Cp932, AsciiKeepsItsValueBesideOtherText) {
    for (int b = 0; b < 0x80; ++b) {
        const char c = static_cast<char>(b);
        EXPECT_EQ(cp932::Decode(std::string("\x8A\x94") + c), std::string("株") + c) << b;
        EXPECT_EQ(cp932::Encode(std::string("株") + c), std::string("\x8A\x94") + c) << b;
        EXPECT_EQ(cp932::Decode(std::string(1, c)), std::string(1, c)) << b;
    }
}

TEST(Cp932, RefusesCharactersCodePage932CannotHold) {
    // Emoji, a hangul syllable and malformed UTF-8 must never become "?".
    for (std::string bad : {std::string("x😀"), std::string("한"), std::string("a\xc3")}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(cp932::Encode(bad), cp932::CodecError);
        EXPECT_FALSE(cp932::IsEncodable(bad));
    }
    try {
        cp932::Encode("ab😀");
        FAIL();
    } catch (const cp932::CodecError& e) {
        EXPECT_EQ(e.offset(), 2u);
    }
}

}  // namespace
