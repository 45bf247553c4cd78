/*
 * Checks how the application information becomes the product's settings and how a file-name
 * pattern is filled with a data kind. CopyProductSettings() reads the records behind AppInfo() and
 * SystemDef() when it is called, so a test that needs other values changes them first and then
 * copies. The initial-data pattern takes effect when InitDataFile() is asked for a kind.
 */
#include "app/ProductSettings.h"

#include <gtest/gtest.h>

#include "app/AppInfo.h"
#include "app/SystemDef.h"

namespace {

TEST(FormatKindFileName, OneIntegerDirectiveOnly) {
    struct Case {
        const char* pattern;
        int kind;
        const char* expected;
    };
    // The number is laid out as printf would do it: %5.3d turns 7 into 007 and pads it to five
    // places, and %% gives a plain percent sign. A pattern asking for more than one number,
    // another conversion or an oversized width or precision is refused with an empty result, so a
    // pattern cannot make the formatter read arguments that were not passed.
    const Case cases[] = {
        {"acc%d.gbk", 11, "acc11.gbk"},
        {"acc%u.gbk", 31, "acc31.gbk"},
        {"acc%.3d.gbk", 11, "acc011.gbk"},
        {"acc%4d.gbk", 11, "acc  11.gbk"},
        {"acc%-4d.gbk", 11, "acc11  .gbk"},
        {"acc%5.3d", 7, "acc  007"},
        {"acc%d", -5, "acc-5"},
        {"100%%_%d", 21, "100%_21"},
        {"acc.gbk", 11, "acc.gbk"},  // no number wanted: the name as it stands
        {"", 11, ""},
        // Patterns that would read a second argument, a text or nothing at all.
        {"acc%s.gbk", 11, ""},
        {"acc%d%d.gbk", 11, ""},
        {"acc%n", 11, ""},
        {"acc%x", 11, ""},
        {"acc%", 11, ""},
        {"acc%*d", 11, ""},
        {"acc%0:d", 11, ""},
        {"acc%99999999999d", 11, ""},
        {"acc%.65d", 11, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FormatKindFileName(c.pattern, c.kind), c.expected);
    }
}

// The run's records as a fresh start has them (each test has its own).
class ProductSettingsCopy : public ::testing::Test {};

TEST_F(ProductSettingsCopy, CopiesTheApplicationInformation) {
    TAppInfoRec& info = AppInfo();
    info.CompanyName = "company";
    info.CompanyURL = "company-url";
    info.ApplicationOptionURL = "option-url";
    info.ApplicationSince = "since";
    info.ZaimuAppName = "stem";
    // The copy leaves separators as they are: this value is expected back with its backslash.
    info.ZaimuHomeDir = "home\\dir";
    info.ZaimuShareDir = "share";
    info.ZaimuServerDir = "\\server\\data";
    info.ZaimuServerTempDir = "\\server\\temp";
    info.ZaimuDataDefFile = "def.fdb";
    info.ZaimuDataFile = "data.fdb";
    info.ZaimuDataBackupFile = "data.fbk";
    info.ZaimuDataIniFile = "list.ini";
    // A pattern, not a name: the precision of three gives init011.gbk for kind 11.
    info.ZaimuDataInitFile = "init%.3d.gbk";
    info.EChoboDataDir = "books";
    info.MiretokaHomeDir = "analysis";
    info.SuitochoDataDir = "cash";
    info.SuitochoDataBackupFile = "cash.fbk";
    info.ApplicationOptionBlind = 1;
    info.ZaimuDataListCnt = 250;

    CopyProductSettings();
    const TProductSettings& s = ProductSettings();
    EXPECT_EQ(s.CompanyName, "company");
    EXPECT_EQ(s.CompanyUrl, "company-url");
    EXPECT_EQ(s.OptionUrl, "option-url");
    EXPECT_EQ(s.Since, "since");
    EXPECT_EQ(s.FileStem, "stem");
    EXPECT_EQ(s.HomeDir, "home\\dir");
    EXPECT_EQ(s.ShareDir, "share");
    EXPECT_EQ(s.ServerDir, "\\server\\data");
    EXPECT_EQ(s.ServerTempDir, "\\server\\temp");
    EXPECT_EQ(s.SystemDbFile, "def.fdb");
    EXPECT_EQ(s.DataDbFile, "data.fdb");
    EXPECT_EQ(s.DataBackupFile, "data.fbk");
    EXPECT_EQ(s.DataListIniFile, "list.ini");
    EXPECT_EQ(s.EChoboDir, "books");
    EXPECT_EQ(s.MiretokaHomeDir, "analysis");
    EXPECT_EQ(s.CashBookDataDir, "cash");
    EXPECT_EQ(s.CashBookBackupFile, "cash.fbk");
    EXPECT_TRUE(s.OptionBlind);
    EXPECT_EQ(s.DataListLimit, 250);

    // Five kinds go through the pattern. Kind 24 ignores it, and kind 12 yields no name.
    EXPECT_EQ(s.InitDataFile(11), "init011.gbk");
    EXPECT_EQ(s.InitDataFile(21), "init021.gbk");
    EXPECT_EQ(s.InitDataFile(22), "init022.gbk");
    EXPECT_EQ(s.InitDataFile(23), "init023.gbk");
    EXPECT_EQ(s.InitDataFile(31), "init031.gbk");
    EXPECT_EQ(s.InitDataFile(24), "acc24.gbk") << "kind 24 keeps its own file";
    EXPECT_EQ(s.InitDataFile(12), "");

    EXPECT_EQ(s.DataGridColor1, RgbColor(255, 240, 225));
    EXPECT_EQ(s.DataGridColor2, RgbColor(255, 199, 142));
    EXPECT_EQ(s.DataGridColor3, RgbColor(255, 107, 36));
}

TEST_F(ProductSettingsCopy, BuiltInInitialDataPattern) {
    CopyProductSettings();
    EXPECT_EQ(ProductSettings().InitDataFile(11), "acc11.gbk");
    EXPECT_EQ(ProductSettings().InitDataFile(31), "acc31.gbk");
}

TEST_F(ProductSettingsCopy, OptionBlindIsSetOnlyByOne) {
    for (int value : {0, 2, -1}) {
        AppInfo().ApplicationOptionBlind = value;
        CopyProductSettings();
        EXPECT_FALSE(ProductSettings().OptionBlind) << value;
    }
}

TEST_F(ProductSettingsCopy, PartnerEditionHasItsOwnGridColours) {
    // Has to be set before the copy, which picks the grid colours for the edition.
    SystemDef().OemEdition = 1;
    CopyProductSettings();
    EXPECT_EQ(ProductSettings().DataGridColor1, RgbColor(238, 255, 242));
    EXPECT_EQ(ProductSettings().DataGridColor2, RgbColor(200, 255, 214));
    EXPECT_EQ(ProductSettings().DataGridColor3, RgbColor(0, 128, 0));
    EXPECT_EQ(RgbColor(0, 128, 0), 0x008000u);
    // Red sits in the lowest byte: 255, 107 and 36 are FF, 6B and 24 and pack to 0x246BFF. The
    // green-only colour above reads the same in either byte order, so this line is the one that
    // fixes the order.
    EXPECT_EQ(RgbColor(255, 107, 36), 0x246BFFu);
}

}  // namespace
