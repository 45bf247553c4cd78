/*
 * Runs the start-up step that lays out the product's folders and reads or creates its settings
 * file, inside a temporary folder tree, and checks what it leaves behind. Prepare() calls the
 * step; it fills the record shared through SystemDef() and writes the INI file, and the tests
 * compare both. A test that needs an existing file, other application information or other
 * variables sets them up first, because the step takes them as it finds them. The last tests write
 * the defaults directly, without the folder step, and check two small helpers for the program name
 * and path separators.
 */
#include "app/LocalSettings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TestEnv.h"
#include "app/AppInfo.h"
#include "app/SystemDef.h"
#include "platform/IniFile.h"
#include "util/Cp932.h"

namespace fs = std::filesystem;

namespace {

using KeyValues = std::vector<std::pair<std::string, std::string>>;

// Lists the keys in the order ReadSection gives them, so comparing the result with a literal list
// checks key order and count as well as the values. A key too many fails just as a missing one
// does.
KeyValues SectionContents(const TIniFile& ini, const std::string& section) {
    KeyValues out;
    for (const std::string& key : ini.ReadSection(section))
        out.emplace_back(key, ini.ReadString(section, key));
    return out;
}

// Every platform folder inside a temporary folder, the run's records fresh (each test has its own), the
// built-in database credentials not replaced.
class LocalSettings : public ::testing::Test {
  protected:
    std::string DataRoot() const { return root_.CommonAppData() + "/zormek/vorlinzaimu"; }
    std::string LocalIni() const { return DataRoot() + "/vlzaimu.ini"; }
    void WriteLocalIni(const std::string& text) {
        // Tests call this before Prepare(), when the data root may not exist yet.
        fs::create_directories(DataRoot());
        WriteFileBytes(LocalIni(), cp932::Encode(text));
    }
    // Runs the step the way start-up runs it; the error text starts as start-up's general message.
    void Prepare() {
        errorText_ = "general";
        PrepareFoldersAndLocalSettings(errorText_);
    }

    ScopedPlatformRoot root_;
    ScopedEnv user_{"RENDO_DEFAULT_DB_USER", std::nullopt};
    ScopedEnv password_{"RENDO_DEFAULT_DB_PASSWORD", std::nullopt};
    std::string errorText_;

  private:
};

TEST_F(LocalSettings, FirstStartLaysOutFoldersAndWritesTheDefaults) {
    Prepare();
    const TSystemDef& def = SystemDef();
    const std::string root = root_.root().str();

    EXPECT_EQ(def.ProgramDir, root_.ProgramDir());
    EXPECT_EQ(def.InstallRoot, root);
    EXPECT_EQ(def.PrintDir, root + "/print");
    EXPECT_EQ(def.HelpDir, root + "/help");
    EXPECT_EQ(def.SqlDir, root + "/sql");
    EXPECT_EQ(def.DataRoot, DataRoot());
    EXPECT_EQ(def.IniDir, DataRoot() + "/ini");
    EXPECT_EQ(def.LogDir, DataRoot() + "/log");
    EXPECT_EQ(def.TempDir, DataRoot() + "/temp");
    EXPECT_EQ(def.DocumentsHome, root_.Documents() + "/zormek/vorlinzaimu");
    EXPECT_EQ(def.WinTempDir, root + "/tmp");
    EXPECT_EQ(def.EChoboTempDir, root + "/tmp/vlzview");
    EXPECT_EQ(def.SystemDir, root + "/system");
    EXPECT_EQ(def.LocalIniFile, LocalIni());
    for (const std::string& folder : {def.IniDir, def.LogDir, def.TempDir, def.DocumentsHome}) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(fs::is_directory(folder));
    }

    EXPECT_EQ(def.SysDir, DataRoot() + "/data");
    EXPECT_EQ(def.DbUserName, "VORLIN");
    EXPECT_EQ(def.DbPassword, "brudex");
    EXPECT_EQ(def.HostName, "");
    EXPECT_FALSE(def.GoGlobal);
    EXPECT_FALSE(def.GroupMode);
    EXPECT_EQ(def.GroupId, 10000);
    EXPECT_EQ(def.DataPath, "");
    EXPECT_EQ(def.AppName, "");
    EXPECT_EQ(def.SettingsSource, 0);
    // The name depends on the machine running the test, so only its bounds are fixed: not empty
    // and at most 200 bytes.
    EXPECT_FALSE(def.PcName.empty());
    EXPECT_LE(def.PcName.size(), 200u);

    const TIniFile ini(LocalIni());
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"APPLICATION", "LOCAL", "SERVER"}));
    EXPECT_EQ(
        SectionContents(ini, "APPLICATION"),
        (KeyValues{{"TOP", "0"}, {"LEFT", "0"}, {"WIDTH", "1024"}, {"HEIGHT", "738"}, {"CONNECT", "0"}}));
    // The host name was this computer's name until the local mode cleared it.
    EXPECT_EQ(SectionContents(ini, "LOCAL"), (KeyValues{{"HOSTNAME", ""},
                                                        {"GOGLOBAL", "NO"},
                                                        {"GROUP", "NO"},
                                                        {"SYSDIR", DataRoot() + "/data"},
                                                        {"USER", "VORLIN"},
                                                        {"PASSWORD", "brudex"}}));
    EXPECT_EQ(SectionContents(ini, "SERVER"), (KeyValues{{"HOSTNAME", ""},
                                                         {"GOGLOBAL", "NO"},
                                                         {"GROUP", "NO"},
                                                         {"SYSDIR", ""},
                                                         {"USER", "VORLIN"},
                                                         {"PASSWORD", "brudex"}}));
    EXPECT_EQ(errorText_, "general");
    // It holds the database password.
    EXPECT_EQ(fs::status(LocalIni()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// One entry in LOCAL is enough to count as usable, even if it is not SYSDIR or a credential:
// GROUP=NO alone already keeps the defaults from being written.
TEST_F(LocalSettings, ExistingLocalSectionIsReadAsItStands) {
    struct Case {
        const char* local;
        std::string sysDir, user, password;
        bool groupMode;
    };
    // Values are normalised on the way into the record: backslashes in SYSDIR become slashes, USER
    // is upper-cased and PASSWORD lower-cased, so BruDEX becomes brudex while full-width ＡＢＣ stays
    // as it is. Key names match in either case and the first of two duplicates wins, so user=admin
    // beats USER=second. GROUP is on for yes and for Yes with a blank behind it; NO and 1 leave it
    // off.
    const Case cases[] = {
        // Missing keys are not defaulted.
        {"SYSDIR=D:/acc/data", "D:/acc/data", "", "", false},
        {"SYSDIR=D:\\acc\\data", "D:/acc/data", "", "", false},
        {"USER=vorlin\r\nPASSWORD=BruDEX", "", "VORLIN", "brudex", false},
        // The host is read but the local start-up mode clears it; GOGLOBAL likewise.
        {"HOSTNAME=server1\r\nGOGLOBAL=YES\r\nGROUP=yes", "", "", "", true},
        {"GROUP=Yes ", "", "", "", true},
        {"GROUP=NO", "", "", "", false},
        {"GROUP=1", "", "", "", false},
        {"user=admin\r\nUSER=second", "", "ADMIN", "", false},
        {"PASSWORD=ＡＢＣpw", "", "", "ＡＢＣpw", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local);
        // CONNECT=1 in the file does not lift the local mode: every case still expects the host
        // cleared and GoGlobal off.
        const std::string text = std::string("[APPLICATION]\r\nCONNECT=1\r\n[LOCAL]\r\n") + c.local + "\r\n";
        WriteLocalIni(text);
        const std::string before = ReadFileBytes(LocalIni());
        // The record outlives one round of the loop. Without a fresh one, a SysDir of D:/acc/data
        // from an earlier case could pass for a value this case never gave.
        SystemDef() = TSystemDef{};

        Prepare();
        const TSystemDef& def = SystemDef();
        EXPECT_EQ(def.SysDir, c.sysDir);
        EXPECT_EQ(def.DbUserName, c.user);
        EXPECT_EQ(def.DbPassword, c.password);
        EXPECT_EQ(def.GroupMode, c.groupMode);
        EXPECT_EQ(def.HostName, "");
        EXPECT_FALSE(def.GoGlobal);
        EXPECT_EQ(def.GroupId, 10000);
        EXPECT_EQ(ReadFileBytes(LocalIni()), before) << "a usable file is not rewritten";
    }
}

TEST_F(LocalSettings, BlankOrMissingLocalSectionRewritesTheDefaults) {
    const char* files[] = {
        "[DATABASE]\r\nPATH=x\r\n[MAINFORM]\r\nTOP=5\r\n[LOCAL]\r\n\r\n   \r\n[OTHER]\r\nKEEP=1\r\n"
        "[SERVER]\r\nHOSTNAME=srv\r\n",
        "[DATABASE]\r\nPATH=x\r\n[MAINFORM]\r\nTOP=5\r\n[OTHER]\r\nKEEP=1\r\n[SERVER]\r\nHOSTNAME=srv\r\n",
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        WriteLocalIni(text);
        SystemDef() = TSystemDef{};
        Prepare();

        EXPECT_EQ(SystemDef().DbUserName, "VORLIN");
        EXPECT_EQ(SystemDef().DbPassword, "brudex");
        EXPECT_EQ(SystemDef().SysDir, DataRoot() + "/data");
        const TIniFile ini(LocalIni());
        // The rewrite drops DATABASE and MAINFORM but works on the existing file, not a new one:
        // OTHER keeps its KEEP=1, and SERVER loses the host srv to the blank default.
        EXPECT_FALSE(ini.SectionExists("DATABASE"));
        EXPECT_FALSE(ini.SectionExists("MAINFORM"));
        EXPECT_EQ(ini.ReadString("OTHER", "KEEP"), "1");
        EXPECT_EQ(ini.ReadString("SERVER", "HOSTNAME"), "");
        EXPECT_EQ(ini.ReadString("LOCAL", "SYSDIR"), DataRoot() + "/data");
        EXPECT_EQ(ini.ReadString("APPLICATION", "CONNECT"), "0");
    }
}

TEST_F(LocalSettings, BuiltInCredentialsComeFromSettings) {
    {
        ScopedEnv user("RENDO_DEFAULT_DB_USER", "dbadmin");
        ScopedEnv password("RENDO_DEFAULT_DB_PASSWORD", "S3cret");
        Prepare();
        // The record holds the user upper-cased and the password lower-cased, while the file keeps
        // the spelling of the variables: dbadmin and S3cret go to disk, DBADMIN and s3cret into
        // the record.
        EXPECT_EQ(SystemDef().DbUserName, "DBADMIN");
        EXPECT_EQ(SystemDef().DbPassword, "s3cret");
        const TIniFile ini(LocalIni());
        EXPECT_EQ(ini.ReadString("SERVER", "USER"), "dbadmin");
        EXPECT_EQ(ini.ReadString("SERVER", "PASSWORD"), "S3cret");
    }
    // Empty settings fall back to the product's own values.
    ScopedEnv user("RENDO_DEFAULT_DB_USER", "");
    ScopedEnv password("RENDO_DEFAULT_DB_PASSWORD", "");
    // The functions are asked directly. The block above has left a settings file with a filled
    // LOCAL section, so another Prepare() would read that file instead of falling back to the
    // built-in values.
    EXPECT_EQ(DefaultDbUserName(), "VORLIN");
    EXPECT_EQ(DefaultDbPassword(), "brudex");
}

TEST_F(LocalSettings, FoldersFollowTheApplicationInformation) {
    // Set before Prepare(), which builds the paths from these fields. The home folder mixes both
    // separators: it ends up as maker/product/sub under the common data folder and under the
    // documents folder, and the application name gives the stem of myacc.ini.
    AppInfo().ZaimuHomeDir = "maker\\product/sub";
    AppInfo().ZaimuAppName = "myacc";
    AppInfo().EChoboDataDir = "books";
    Prepare();
    const std::string dataRoot = root_.CommonAppData() + "/maker/product/sub";
    EXPECT_EQ(SystemDef().DataRoot, dataRoot);
    EXPECT_TRUE(fs::is_directory(dataRoot + "/ini"));
    EXPECT_EQ(SystemDef().DocumentsHome, root_.Documents() + "/maker/product/sub");
    EXPECT_EQ(SystemDef().LocalIniFile, dataRoot + "/myacc.ini");
    EXPECT_TRUE(fs::is_regular_file(dataRoot + "/myacc.ini"));
    EXPECT_EQ(SystemDef().EChoboTempDir, root_.root().str() + "/tmp/books");
}

TEST_F(LocalSettings, MissingTempFolderLeavesTheTempFoldersEmpty) {
    // TEMP names a folder that does not exist. The subfolder must then stay blank too; joined to a
    // blank parent it would turn into /vlzview at the root of the file system.
    ScopedEnv temp("TEMP", root_.root() / "no-such-folder");
    Prepare();
    EXPECT_EQ(SystemDef().WinTempDir, "");
    EXPECT_EQ(SystemDef().EChoboTempDir, "");
}

TEST_F(LocalSettings, UnwritableDataRootEndsWithTheSettingsFileError) {
    // A file where the product's folder belongs: nothing can be made below it, whoever runs the test.
    fs::create_directories(root_.CommonAppData());
    WriteFileBytes(root_.CommonAppData() + "/zormek", "in the way");
    EXPECT_THROW(Prepare(), EIniWriteError);
    EXPECT_EQ(errorText_, "general") << "the general start-up message stays in force";
}

TEST_F(LocalSettings, ReadOnlyDataRoot) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    fs::create_directories(DataRoot());
    fs::permissions(DataRoot(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(Prepare(), EIniWriteError);
    EXPECT_EQ(errorText_, "general");

    // An existing, usable settings file is only read.
    fs::permissions(DataRoot(), fs::perms::owner_all);
    WriteLocalIni("[LOCAL]\r\nUSER=u\r\n");
    fs::permissions(DataRoot(), fs::perms::owner_read | fs::perms::owner_exec);
    // The ini, log and temp folders could not be made earlier and still cannot, yet the step
    // returns normally: in this test it is the need to write the settings file that makes it
    // throw.
    Prepare();
    EXPECT_EQ(SystemDef().DbUserName, "U");
    // Without write permission here the temporary tree could not be removed after the test.
    fs::permissions(DataRoot(), fs::perms::owner_all);
}

TEST_F(LocalSettings, WriteDefaultsKeepsAHostOutsideLocalMode) {
    // The record is filled by hand because this test calls the writer without the folder step.
    // LOCAL is written from the record, so USER and PASSWORD come out blank: nothing has put
    // credentials there.
    SystemDef().LocalIniFile = root_.root() / "settings.ini";
    SystemDef().ConnectionMode = 1;
    SystemDef().HostName = "dbserver";
    SystemDef().GoGlobal = true;
    SystemDef().GroupMode = true;
    SystemDef().SysDir = "D:/data";
    ASSERT_TRUE(WriteDefaultLocalSettings());
    const TIniFile ini(SystemDef().LocalIniFile);
    EXPECT_EQ(SectionContents(ini, "LOCAL"), (KeyValues{{"HOSTNAME", "dbserver"},
                                                        {"GOGLOBAL", "YES"},
                                                        {"GROUP", "YES"},
                                                        {"SYSDIR", "D:/data"},
                                                        {"USER", ""},
                                                        {"PASSWORD", ""}}));
    EXPECT_EQ(ini.ReadString("SERVER", "HOSTNAME"), "");

    // Back in local mode the same call clears the host in the record as well as in the file,
    // replacing the dbserver written above.
    SystemDef().ConnectionMode = 0;
    ASSERT_TRUE(WriteDefaultLocalSettings());
    EXPECT_EQ(SystemDef().HostName, "");
    EXPECT_EQ(TIniFile(SystemDef().LocalIniFile).ReadString("LOCAL", "HOSTNAME"), "");
}

TEST(StartupAppName, FallsBackToTheApplicationTitle) {
    // No fixture is used, so the name is set explicitly for both outcomes.
    SystemDef().AppName.clear();
    EXPECT_EQ(StartupAppName(), "連動ﾃﾞｰﾀの作成");
    SystemDef().AppName = "ゼノワ連動コンポーネント";
    EXPECT_EQ(StartupAppName(), "ゼノワ連動コンポーネント");
}

TEST(NativeSeparators, BothSlashesBecomeTheNativeOne) {
    EXPECT_EQ(ToNativeSeparators("D:\\acc/data\\"), "D:/acc/data/");
    EXPECT_EQ(ToNativeSeparators(""), "");
}

}  // namespace
