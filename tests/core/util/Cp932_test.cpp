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
    {"～", "\x81\x60"},                 // U+FF5E, not the wave dash
    {"－", "\x81\x7c"},                 // U+FF0D
    {"\\", "\\"},                       // backslash stays a backslash
    {"ｶﾅ", "\xb6\xc5"},                // half-width kana: one byte each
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
