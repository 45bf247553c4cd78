#include "util/FullWidth.h"

#include <gtest/gtest.h>

TEST(FullWidth, HalfWidthFormsBecomeFullWidth) {
    struct Case {
        const char* in;
        const char* full;
        const char* upper;
    } cases[] = {
        {"", "", ""},
        {"Ab1 -~", "Ａｂ１　－～", "ＡＢ１　－～"},
        {"ｶﾞｯｺｳ", "ガッコウ", "ガッコウ"},
        {"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ ﾊﾞｳﾞ", "パピプペポ　バヴ", "パピプペポ　バヴ"},
        // A mark that cannot join its letter stays a mark of its own.
        {"ｱﾞｯﾟﾞ", "ア゛ッ゜゛", "ア゛ッ゜゛"},
        {"｡｢｣､･ｰ", "。「」、・ー", "。「」、・ー"},
        // Full-width and other characters are kept; only the Latin small letters become capitals.
        {"株式会社ａｂｃ㈱①", "株式会社ａｂｃ㈱①", "株式会社ＡＢＣ㈱①"},
        {"\xff\x41", "\xff\xef\xbc\xa1", "\xff\xef\xbc\xa1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToFullWidth(c.in), c.full) << c.in;
        EXPECT_EQ(ToFullWidthUpper(c.in), c.upper) << c.in;
    }
}
