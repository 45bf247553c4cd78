/*
 * Checks the text form in which callers hand parameters to a processing: lines of key=value,
 * joined by a CR. Three tables of cases cover the reading side, from splitting the text into
 * lines, through finding a key's value, to turning that value into a number. Two further tests
 * cover the building side, where the text must read back unchanged and input that would alter the
 * line structure is refused with an exception.
 */
#include "selection/ParamText.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct SplitCase {
    const char* text;
    std::vector<std::string> lines;
};

class ParamTextSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ParamTextSplit, SplitsAtEveryKindOfLineBreak) {
    EXPECT_EQ(TParamText(GetParam().text).Lines(), GetParam().lines);
}

// CR LF is one break but LF CR is two, so "A=1\n\rB=2" has an empty line in the middle. A break at
// the end closes its line without opening another: "\r" gives one empty line, and the empty text
// gives none.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamTextSplit,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"A=1", {"A=1"}}, SplitCase{"A=1\rB=2", {"A=1", "B=2"}},
                      SplitCase{"A=1\nB=2", {"A=1", "B=2"}}, SplitCase{"A=1\r\nB=2", {"A=1", "B=2"}},
                      SplitCase{"A=1\r\rB=2", {"A=1", "", "B=2"}},
                      SplitCase{"A=1\n\rB=2", {"A=1", "", "B=2"}}, SplitCase{"A=1\r", {"A=1"}},
                      SplitCase{"A=1\r\n", {"A=1"}}, SplitCase{"\r", {""}}));

struct LookupCase {
    const char* text;
    const char* key;
    bool has;
    const char* value;
};

class ParamTextLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ParamTextLookup, FindsTheFirstLineWithTheKey) {
    const auto& c = GetParam();
    const TParamText params(c.text);
    EXPECT_EQ(params.Has(c.key), c.has);
    EXPECT_EQ(params.Value(c.key, "<none>"), c.value);
}

// The key ends at the first "=", so "Filter=a=b=c" has the value "a=b=c". Keys match whole and
// without regard to case, a leading blank belongs to the key, and a line without "=" is passed
// over even if a later line has the same key.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamTextLookup,
    ::testing::Values(
        LookupCase{"SyoriType=1\rDataPath=C:\\Data", "DataPath", true, "C:\\Data"},
        LookupCase{"SyoriType=1", "syoritype", true, "1"}, LookupCase{"SYORITYPE=1", "SyoriType", true, "1"},
        LookupCase{"Filter=a=b=c", "Filter", true, "a=b=c"},
        LookupCase{"A=first\rA=second", "A", true, "first"},
        LookupCase{"a=first\rA=second", "A", true, "first"}, LookupCase{"A=", "A", true, ""},
        LookupCase{"A=1", "B", false, "<none>"}, LookupCase{"DataPath", "DataPath", false, "<none>"},
        LookupCase{"DataPath\rDataPath=x", "DataPath", true, "x"},
        LookupCase{"Data=1", "DataPath", false, "<none>"}, LookupCase{"DataPath=1", "Data", false, "<none>"},
        LookupCase{" A=1", "A", false, "<none>"}, LookupCase{"", "A", false, "<none>"}));

struct IntCase {
    const char* text;
    long long expected;
};

class ParamTextInt : public ::testing::TestWithParam<IntCase> {};

// Anything but an optional single sign and digits up to the end gives the default, here -99. That
// includes an empty value, a leading blank and a number too large for the type.
TEST_P(ParamTextInt, ReadsWholeDecimalNumbersOnly) {
    EXPECT_EQ(TParamText(GetParam().text).IntValue("N", -99), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParamTextInt,
                         ::testing::Values(IntCase{"N=12", 12}, IntCase{"N=-3", -3}, IntCase{"N=+7", 7},
                                           IntCase{"N=0", 0}, IntCase{"N=", -99}, IntCase{"N=1x", -99},
                                           IntCase{"N=x", -99}, IntCase{"N= 1", -99}, IntCase{"N=+-1", -99},
                                           IntCase{"N=99999999999999999999", -99}, IntCase{"M=1", -99}));

TEST(ParamTextBuild, JoinsLinesWithASingleCrAndReadsBack) {
    TParamText params;
    params.Add("SyoriType", 3).Add("DataPath", "/data/a=b").Add("Empty", "");
    EXPECT_EQ(params.Text(), "SyoriType=3\rDataPath=/data/a=b\rEmpty=");
    // Both ways of building must give the same text.
    EXPECT_EQ(BuildParamText({{"SyoriType", "3"}, {"DataPath", "/data/a=b"}, {"Empty", ""}}), params.Text());

    const TParamText back(params.Text());
    EXPECT_EQ(back.IntValue("SyoriType"), 3);
    EXPECT_EQ(back.Value("DataPath"), "/data/a=b");
    EXPECT_TRUE(back.Has("Empty"));
}

TEST(ParamTextBuild, RefusesKeysAndValuesThatWouldChangeTheLines) {
    // A value with a line break would smuggle another key past the reader.
    EXPECT_THROW(TParamText().Add("DataPath", "x\rFormStyle=3"), std::invalid_argument);
    EXPECT_THROW(TParamText().Add("DataPath", "x\ny"), std::invalid_argument);
    // Written out, this would read back as key "Data" with the value "Path=x".
    EXPECT_THROW(TParamText().Add("Data=Path", "x"), std::invalid_argument);
    EXPECT_THROW(TParamText().Add("", "x"), std::invalid_argument);
    EXPECT_THROW(TParamText().AddLine("A=1\rB=2"), std::invalid_argument);
    // Even a break at the very end of a value is refused, though the reader would drop it there.
    EXPECT_THROW(BuildParamText({{"A", "1\r"}}), std::invalid_argument);
}

}  // namespace
