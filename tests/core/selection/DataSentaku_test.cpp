// The selection window's decisions without the window: the caller's keys, the name condition's
// full-width form, and the conditions an entry must pass.
#include "selection/DataSentaku.h"

#include <gtest/gtest.h>

#include "app/SystemDef.h"

namespace {

// Conditions count only when the text holds a JyokenSet line. Its value may be empty, as
// "JyokenSet=" shows; without the line, DataType and ManualFree are passed over. Of the version
// keys DataVerMore beats DataVerMajor, which gives mode 2 and "12.1", while DataVer alone leaves
// the mode at 0.
TEST(DataSentakuParams, KeysOfTheCaller) {
    struct Case {
        const char* what;
        const char* text;
        int syoriBefore, syori, dataType, verMode;
        const char* dataVer;
        bool jyoken, manualFree;
    } cases[] = {
        {"the wizard's call", "SyoriType=3\rJyokenSet=1\rDataType=-13\rCodeType=0\rDataVerMajor=12", 0, 3,
         -13, 1, "12", true, false},
        {"no conditions: none read", "SyoriType=2\rDataType=2\rManualFree=1", 0, 2, 0, 0, "", false, false},
        {"negative type kept", "SyoriType=-1", 4, 4, 0, 0, "", false, false},
        {"not a number kept", "SyoriType=x", 4, 4, 0, 0, "", false, false},
        {"DataVerMore wins", "JyokenSet=\rDataVer=11.5\rDataVerMajor=12\rDataVerMore=12.1\rManualFree=1", 0,
         0, 0, 2, "12.1", true, true},
        {"DataVer alone", "JyokenSet=1\rDataVer=11.5", 0, 0, 0, 0, "11.5", true, false},
    };
    for (const auto& c : cases) {
        TDataSentakuParams p;
        // A start value other than 0 shows a refused SyoriType: "-1" and "x" both leave the 4
        // standing.
        p.SyoriType = c.syoriBefore;
        ReadDataSentakuParams(TParamText(c.text), p);
        EXPECT_EQ(p.SyoriType, c.syori) << c.what;
        EXPECT_EQ(p.JyokenSet, c.jyoken) << c.what;
        EXPECT_EQ(p.Preset.JYOKENUSE, c.jyoken ? 1 : 0) << c.what;
        EXPECT_EQ(p.Preset.DATATYPE, c.dataType) << c.what;
        EXPECT_EQ(p.Preset.VerMode, c.verMode) << c.what;
        EXPECT_EQ(p.Preset.DATAVER, c.dataVer) << c.what;
        EXPECT_EQ(p.ManualFree, c.manualFree) << c.what;
        // The list type is set in every case, even where no conditions were read.
        EXPECT_EQ(p.Preset.LISTTYPE, kDataSentakuListType) << c.what;
    }
}

TEST(DataSentakuConditions, NameInFullWidthCapitals) {
    auto entry = [](const std::string& name) {
        TDataListRec e;
        e.ENTTEXT = name;
        e.DATATYPE = 1;
        e.VER_MAJOR = 12;
        return e;
    };
    TDataKensakuRec c;
    c.JYOKENUSE = 1;
    // Three half-width characters, the last a separate voicing mark, must become the two
    // full-width ones カブ, which may stand anywhere in the name.
    c.DATANAME = "ｶﾌﾞ";
    EXPECT_TRUE(PassesConditions(c, entry("ゾルメクカブ商事")));
    EXPECT_FALSE(PassesConditions(c, entry("ゾルメク商事")));
    // Both sides are brought to ＡＢＣ before they are compared, so full-width small letters and
    // half-width capitals match alike.
    c.DATANAME = "abc";
    EXPECT_TRUE(PassesConditions(c, entry("Ｘａｂｃ")));
    EXPECT_TRUE(PassesConditions(c, entry("XABC")));
    // Cleared conditions filter nothing.
    c.ClearConditions();
    EXPECT_TRUE(PassesConditions(c, entry("none")));
}

TEST(DataSentakuConditions, SortKindsOfColumns) {
    // Columns 0, 2 and 8 share kind 1, column 1 has kind 7, and columns 3 to 7 take kinds 2 to 6.
    const int kinds[] = {1, 7, 1, 2, 3, 4, 5, 6, 1};
    for (int col = 0; col < 9; ++col) EXPECT_EQ(SortKindOfColumn(col), kinds[col]) << col;
}

}  // namespace
