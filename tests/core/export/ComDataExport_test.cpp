/*
 * Checks what an export object takes from its surroundings on construction, which values it
 * remembers between runs, and how values of an installed product are found in the registry file.
 * The tests write the registry and Zenowan.ini first, because the constructor reads them. Settings
 * are saved by SaveSettings and again on destruction, so tests that read the file back end the
 * object's scope before they do.
 */
#include "export/ComDataExport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "ExportTestSupport.h"
#include "ReadOnlyFolder.h"
#include "export/HojinZeiGenkaDataExport.h"
#include "platform/IniFile.h"
#include "platform/Platform.h"
#include "util/Cp932.h"

namespace fs = std::filesystem;

namespace {

// Two installed versions side by side, so that a lookup has to choose between them. Only version
// 12 has a RootDir, stored with a slash at its end.
const char* const kRegistry =
    "[\\SOFTWARE\\ZORMEK]\r\n"
    "[\\SOFTWARE\\ZORMEK\\VORLINZAIMU11]\r\n"
    "Product=ヴォルリン財務11\r\nVersion=11.2.0\r\n"
    "[\\SOFTWARE\\ZORMEK\\VORLINZAIMU12]\r\n"
    "Product=ヴォルリン財務12\r\nVersion=12.1.3\r\nRootDir=/opt/zaimu/\r\n";

}  // namespace

using ComDataExportTest = ExportTestBase;

TEST_F(ComDataExportTest, ConstructionWithoutSettingsFile) {
    WriteRegistry(kRegistry);
    TTestExport exp("/given/out.xml", 0);

    EXPECT_EQ(exp.ProductCode(), "RC_G");
    EXPECT_EQ(exp.ReportId(), "RC25");
    EXPECT_EQ(exp.TargetName(), "連結納税のゼノワ（減価償却）");
    EXPECT_EQ(exp.WindowTitle(), "連結納税のゼノワ（平成25年度版 以降） from ヴォルリン財務12（減価償却）");
    EXPECT_EQ(exp.ProductName(), "ヴォルリン財務12");
    EXPECT_EQ(exp.ProductVersion(), "12.1.3");
    EXPECT_EQ(exp.ConnectedProgramVer(), "12.0.0");
    EXPECT_EQ(exp.RequiredVersion(), "12.0.0");
    EXPECT_EQ(exp.FormatVersion(), 1);
    EXPECT_EQ(exp.LaunchValue(), 0);
    EXPECT_EQ(exp.FunctionId(), 1);
    EXPECT_EQ(exp.SelectionKind(), 1);
    EXPECT_EQ(exp.DataVersionText(), "12.0");
    EXPECT_EQ(exp.DataVerMajor(), "12");
    EXPECT_EQ(exp.ClosingDay, 99);
    EXPECT_TRUE(exp.PeriodStart.IsZero());

    EXPECT_EQ(exp.ExeDir(), env.ProgramDir());
    std::string exeName = fs::path(platform::ExecutablePath()).filename().string();
    // The name is expected in capitals. The cast to unsigned char is needed because toupper is
    // undefined for negative char values.
    for (char& c : exeName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(exp.ExeFileName(), exeName);
    EXPECT_EQ(exp.DataRoot(), env.CommonAppData() + "/zormek/vorlinzaimu");
    EXPECT_EQ(exp.IniDir(), IniDir());
    // The folder exists after construction although this test wrote no settings file into it.
    EXPECT_TRUE(fs::is_directory(IniDir()));
    EXPECT_EQ(exp.SettingsFile(), ZenowanIni());

    // No Zenowan.ini: the remembered values, the output file included, are empty.
    EXPECT_EQ(exp.CompanyName, "");
    EXPECT_EQ(exp.LastDataSet, "");
    // The constructor was given /given/out.xml, but with launch value 0 the remembered file takes
    // its place.
    EXPECT_EQ(exp.OutputFile, "");
}

TEST_F(ComDataExportTest, HomeDirWithBackslashesBecomesNativeFolders) {
    // Has to be set before construction, which derives the folders from it and creates them.
    AppInfo().ZaimuHomeDir = "maker\\product";
    TTestExport exp("", 0);
    EXPECT_EQ(exp.DataRoot(), env.CommonAppData() + "/maker/product");
    EXPECT_TRUE(fs::is_directory(env.CommonAppData() + "/maker/product/ini"));
}

TEST_F(ComDataExportTest, RemembersValuesPerProductCodeAndLaunchValue) {
    // The HOJINZEI section must be ignored: the default product code RC_G selects RENKETUNOUZEI_G.
    WriteZenowanIni(
        ("[HOJINZEI]\r\nDATA=other\r\nKOMONSAKI=他社\r\nEXPORTFILE=/o.xml\r\n"
         "[RENKETUNOUZEI_G]\r\nDATA=D0001\r\nKOMONSAKI=㈱ゼノワ商事\r\n"
         "EXPORTFILE=/remembered/link.xml\r\n"));
    // The launch value decides only where OutputFile comes from; the data set and company name are
    // remembered in both cases. It also sets the function ID: 5 stays 5, while 0 becomes 1.
    const struct {
        int launch;
        int functionId;
        const char* outputFile;
    } cases[] = {
        {0, 1, "/remembered/link.xml"},
        {5, 5, "/given/out.xml"},  // started by another application: the command line's file
    };
    for (const auto& c : cases) {
        TTestExport exp("/given/out.xml", c.launch);
        EXPECT_EQ(exp.FunctionId(), c.functionId);
        EXPECT_EQ(exp.LastDataSet, "D0001");
        EXPECT_EQ(exp.CompanyName, "㈱ゼノワ商事");
        EXPECT_EQ(exp.OutputFile, c.outputFile);
    }
}

TEST_F(ComDataExportTest, SaveSettingsWritesTheProductSection) {
    {
        TTestExport exp("", 0);
        exp.LastDataSet = "D0002";
        exp.CompanyName = "A&B ㈱";
        exp.OutputFile = "/out/new.xml";
        exp.SaveSettings();
    }
    const TIniFile ini(ZenowanIni());
    EXPECT_EQ(ini.ReadString("RENKETUNOUZEI_G", "DATA"), "D0002");
    EXPECT_EQ(ini.ReadString("RENKETUNOUZEI_G", "KOMONSAKI"), "A&B ㈱");
    EXPECT_EQ(ini.ReadString("RENKETUNOUZEI_G", "EXPORTFILE"), "/out/new.xml");
    // Looks at the raw bytes, because TIniFile hands the text back as UTF-8 and would hide the
    // encoding on disk. The sign ㈱ is the two bytes 87 8A there.
    EXPECT_NE(ReadFileBytes(ZenowanIni()).find("KOMONSAKI=A&B \x87\x8A"),
              std::string::npos);  // code page 932

    // With a launch value, EXPORTFILE is left as it stands.
    {
        // OutputFile is /cmdline.xml in this object, so a save that ignored the launch value would
        // replace the remembered /out/new.xml.
        TTestExport exp("/cmdline.xml", 5);
        exp.CompanyName = "次の会社";
        exp.SaveSettings();
    }
    const TIniFile after(ZenowanIni());
    EXPECT_EQ(after.ReadString("RENKETUNOUZEI_G", "KOMONSAKI"), "次の会社");
    EXPECT_EQ(after.ReadString("RENKETUNOUZEI_G", "EXPORTFILE"), "/out/new.xml");
}

TEST_F(ComDataExportTest, DestructionSavesWithoutAnExplicitCall) {
    {
        // No SaveSettings call here: the value can reach the file only through the destructor at
        // the end of this scope.
        THojinZeiGenkaDataExport exp("", 0);
        exp.CompanyName = "最後の会社";
    }
    EXPECT_EQ(TIniFile(ZenowanIni()).ReadString("RENKETUNOUZEI_G", "KOMONSAKI"), "最後の会社");
}

TEST_F(ComDataExportTest, UnknownProductCodeReadsAndWritesNothing) {
    WriteZenowanIni("[RENKETUNOUZEI_G]\r\nKOMONSAKI=kept\r\n");
    {
        TTestExport exp("/given.xml", 0);
        // Code XX has no settings section, so saving and loading both do nothing. LoadSettings
        // would otherwise replace OutputFile with the remembered value, since the launch value is
        // 0. The file is read after the scope, which covers the destructor's save as well.
        exp.SetProductIdentity("XX", "RC25");
        exp.CompanyName = "changed";
        exp.SaveSettings();
        exp.OutputFile = "/given.xml";
        exp.LoadSettings();
        EXPECT_EQ(exp.OutputFile, "/given.xml");
    }
    EXPECT_EQ(TIniFile(ZenowanIni()).ReadString("RENKETUNOUZEI_G", "KOMONSAKI"), "kept");
}

TEST_F(ComDataExportTest, SelectionKindAndSectionByProductCode) {
    // Sections are looked up, not built from the code: UG_G gives GAIKYOUSYO, not UTIWAKESYO_G.
    // The match is case-sensitive, so rc_g finds no section, yet it still gets selection kind 1.
    const struct {
        const char* code;
        const char* section;
        int selectionKind;
    } cases[] = {
        {"HJ", "HOJINZEI", 1},          {"HJ_G", "HOJINZEI_G", 1},
        {"SY", "SYOUHIZEI", 0},         {"UG", "UTIWAKESYO", 1},
        {"UG_G", "GAIKYOUSYO", 1},      {"ST", "SYOTOKUZEI", 2},
        {"ST_G", "SYOTOKUZEI_G", 2},    {"RC", "RENKETUNOUZEI", 1},
        {"RC_G", "RENKETUNOUZEI_G", 1}, {"rc_g", "", 1},
    };
    TTestExport exp("", 0);
    for (const auto& c : cases) {
        EXPECT_EQ(TComDataExport::SettingsSection(c.code), c.section) << c.code;
        exp.SetProductIdentity(c.code, "RC25");
        EXPECT_EQ(exp.SelectionKind(), c.selectionKind) << c.code;
    }
    // Puts back a code that has a section, since the last case left the object without one.
    exp.SetProductIdentity("RC_G", "RC25");
}

TEST_F(ComDataExportTest, WriteFailureNamesTheFile) {
    TTestExport exp("", 0);
    exp.CompanyName = "x";
    ReadOnlyFolder readOnly(IniDir());
    // An account with full rights can write even to a folder marked read-only, and then the
    // failure cannot be produced.
    if (!readOnly.Effective()) GTEST_SKIP() << "cannot make a read-only folder here";
    try {
        exp.SaveSettings();
        FAIL() << "saved into a read-only folder";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), ZenowanIni() + " に書き込めません");
    }
    // The destructor's own attempt fails quietly.
}

TEST_F(ComDataExportTest, InstalledProductValueFromTheRegistry) {
    // A subkey matches when it lies directly under the maker key and its name contains the pattern
    // with the version, in any letter case. The last match decides: if it lacks the value, the
    // result is empty and the earlier match is not used. VORLINZAIMU1 is too short to match
    // version 12.
    const struct {
        const char* what;
        std::string registry;
        const char* expected;
    } cases[] = {
        {"no registry file", "", ""},
        {"maker key missing", "[\\SOFTWARE\\OTHER\\VORLINZAIMU12]\r\nProduct=x\r\n", ""},
        {"version 12 chosen over 11", kRegistry, "ヴォルリン財務12"},
        {"the later of two matches wins",
         "[\\SOFTWARE\\ZORMEK\\VORLINZAIMU12]\r\nProduct=first\r\n"
         "[\\SOFTWARE\\ZORMEK\\VORLINZAIMU12B]\r\nProduct=second\r\n",
         "second"},
        {"other case and characters around the pattern",
         "[\\SOFTWARE\\ZORMEK\\VORLINZAIMU11]\r\nProduct=old\r\n"
         "[\\software\\zormek\\NewVorLinZaimu12Pro]\r\nProduct=found\r\n",
         "found"},
        {"matching subkey without the value stops the walk",
         "[\\SOFTWARE\\ZORMEK\\VORLINZAIMU12]\r\nProduct=first\r\n"
         "[\\SOFTWARE\\ZORMEK\\VORLINZAIMU12X]\r\nVersion=1\r\n",
         ""},
        {"no subkey with the version", "[\\SOFTWARE\\ZORMEK\\VORLINZAIMU1]\r\nProduct=x\r\n", ""},
        {"pattern only in a deeper key", "[\\SOFTWARE\\ZORMEK\\TOOLS\\VORLINZAIMU12]\r\nProduct=deep\r\n",
         ""},
    };
    for (const auto& c : cases) {
        // The cases share one registry file, so each replaces or removes it. Removing a file that
        // does not exist is no error.
        if (c.registry.empty())
            fs::remove(env.RegistryFile());
        else
            WriteRegistry(c.registry);
        EXPECT_EQ(ReadInstalledProductValue(12, 0, "Product"), c.expected) << c.what;
    }
}

TEST_F(ComDataExportTest, RegistryNamesComeFromTheApplicationInformation) {
    // Both names are read at the time of the call. The version is padded to two digits, so Books
    // and 7 find BOOKS07.
    AppInfo().ApplicationRegKey = "\\SOFTWARE\\ACME";
    AppInfo().ZaimuRegKey = "Books";
    WriteRegistry("[\\SOFTWARE\\ACME\\BOOKS07]\r\nVersion=7.0.1\r\n");
    EXPECT_EQ(ReadInstalledProductValue(7, 0, "Version"), "7.0.1");
    EXPECT_EQ(ReadInstalledProductValue(12, 0, "Version"), "");
}

TEST_F(ComDataExportTest, RootDirIsExtendedByTheDataFolderName) {
    WriteRegistry(kRegistry);
    // The second argument selects the folder suffix: 0 adds none, 1 adds b and 2 adds c. The value
    // name matches in any letter case.
    EXPECT_EQ(ReadInstalledProductValue(12, 0, "RootDir"), "/opt/zaimu/vorlinzaimu20");
    EXPECT_EQ(ReadInstalledProductValue(12, 1, "ROOTDIR"), "/opt/zaimu/vorlinzaimu20b");
    EXPECT_EQ(ReadInstalledProductValue(12, 2, "rootdir"), "/opt/zaimu/vorlinzaimu20c");
}

TEST_F(ComDataExportTest, MissingProductLeavesNamesEmpty) {
    // No registry text is written, so the lookups give empty strings. Construction still succeeds,
    // and the window title simply has nothing between "from" and the bracket.
    TTestExport exp("", 0);
    EXPECT_EQ(exp.ProductName(), "");
    EXPECT_EQ(exp.ProductVersion(), "");
    EXPECT_EQ(exp.WindowTitle(), "連結納税のゼノワ（平成25年度版 以降） from （減価償却）");
    EXPECT_FALSE(exp.TargetName().empty());
}
