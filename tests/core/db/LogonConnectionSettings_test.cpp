/*
 * Checks how the connection settings travel between the shared record behind SystemDef() and the
 * ini file that its LocalIniFile names. The fixture has to point that field into a temporary
 * folder before anything reads or writes. Tests then go one of two ways: fill the record, write it
 * and inspect the bytes or keys, or store text, read it and inspect the record. The dialog test
 * goes through ApplyServerSettings, whose verdict shows in its return value, the scripted messages
 * and whether the file exists.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ScriptedUI.h"
#include "TestEnv.h"
#include "app/SystemDef.h"
#include "db/ConnectionSettings.h"
#include "db/Logon.h"
#include "platform/IniFile.h"
#include "util/Cp932.h"

namespace {

class LogonConnectionSettingsTest : public testing::Test {
  protected:
    // GoogleTest builds a new fixture object per test, so dir_ is new as well and a test starts
    // without an ini file. Only the file name is set here; other fields of the shared record keep
    // their values.
    void SetUp() override { SystemDef().LocalIniFile = dir_ / "vlzaimu.ini"; }

    // Raw bytes rather than parsed keys, so that encoding, key order and line ends can be
    // compared.
    std::string File() const { return ReadFileBytes(SystemDef().LocalIniFile); }

    ScopedTempDir dir_;
};

TEST_F(LogonConnectionSettingsTest, ServerSectionRoundTripsInCodePage932) {
    TSystemDef& def = SystemDef();
    def.ConnectionMode = 1;
    def.HostName = "サーバー①㈱";
    def.SysDir = "c:\\ゾルメク\\ﾃﾞｰﾀ";
    def.DbUserName = "vorlin";
    def.DbPassword = "Brudex";
    def.GoGlobal = true;
    def.GroupMode = true;
    WriteConnectionSection();

    const std::string bytes = File();
    // The expected text is one unbroken run, so it fixes the key order, the CR LF line ends and
    // the encoding together. The sample names mix full-width, half-width and extension characters
    // such as ① and ㈱.
    EXPECT_NE(bytes.find(cp932::Encode("[SERVER]\r\nHOSTNAME=サーバー①㈱\r\nGOGLOBAL=YES\r\nGROUP=YES\r\n"
                                       "SYSDIR=c:\\ゾルメク\\ﾃﾞｰﾀ\r\nUSER=vorlin\r\nPASSWORD=Brudex\r\n")),
              std::string::npos)
        << bytes;
    // Mode 1 writes the server section only.
    EXPECT_EQ(bytes.find("[LOCAL]"), std::string::npos);

    // Clears what was just written, so that the values below can only come from the file. The
    // assignment also wipes LocalIniFile, which must be set again before reading.
    def = TSystemDef{};
    def.LocalIniFile = dir_ / "vlzaimu.ini";
    // The file says GROUP=YES and the record says true, so the false expected below shows that
    // reading itself clears the flag.
    def.GroupMode = true;
    EXPECT_TRUE(ReadConnectionSection(1));
    EXPECT_EQ(def.HostName, "サーバー①㈱");
    EXPECT_TRUE(def.GoGlobal);
    EXPECT_FALSE(def.GroupMode);                  // never taken from the file here
    EXPECT_EQ(def.SysDir, "c:\\ゾルメク\\ﾃﾞｰﾀ");  // this platform's file names keep their letter case
    // The file holds both as they were given, vorlin and Brudex; the folding happens on reading,
    // upper case for the user and lower case for the password.
    EXPECT_EQ(def.DbUserName, "VORLIN");
    EXPECT_EQ(def.DbPassword, "brudex");
}

TEST_F(LogonConnectionSettingsTest, EachModeWritesAndReadsItsOwnSection) {
    TSystemDef& def = SystemDef();
    for (int mode : {0, 1}) {
        def.ConnectionMode = static_cast<std::uint8_t>(mode);
        def.HostName = mode == 0 ? "" : "dbserver";
        def.SysDir = mode == 0 ? "/srv/local" : "/srv/remote";
        def.DbUserName = "U" + std::to_string(mode);
        def.DbPassword = "p" + std::to_string(mode);
        WriteConnectionSection();
    }
    // Parsed after both rounds, so the LOCAL values also show that writing mode 1 left the section
    // of mode 0 in place.
    const TIniFile ini(def.LocalIniFile);
    EXPECT_EQ(ini.ReadString("LOCAL", "SYSDIR"), "/srv/local");
    EXPECT_EQ(ini.ReadString("SERVER", "SYSDIR"), "/srv/remote");
    EXPECT_EQ(ini.ReadString("LOCAL", "GOGLOBAL"), "NO");
    EXPECT_EQ(ini.ReadString("LOCAL", "GROUP"), "NO");

    // The record still holds dbserver from the last round, so the empty host shows that an empty
    // value in the file replaces an older one.
    ReadConnectionSection(0);
    EXPECT_EQ(def.HostName, "");
    EXPECT_EQ(def.SysDir, "/srv/local");
    EXPECT_EQ(def.DbUserName, "U0");
    ReadConnectionSection(1);
    EXPECT_EQ(def.HostName, "dbserver");
    EXPECT_EQ(def.SysDir, "/srv/remote");
    EXPECT_EQ(def.DbPassword, "p1");
}

TEST_F(LogonConnectionSettingsTest, MissingKeysTakeTheDefaults) {
    WriteFileBytes(SystemDef().LocalIniFile, "[SERVER]\r\nGOGLOBAL=yes\r\n");
    TSystemDef& def = SystemDef();
    // Stale values, so that a field left untouched by the read would be noticed.
    def.HostName = "old";
    def.SysDir = "old";
    ReadConnectionSection(1);
    EXPECT_EQ(def.HostName, "");
    EXPECT_FALSE(def.GoGlobal);  // only exactly "YES" counts
    EXPECT_EQ(def.SysDir, "");
    EXPECT_EQ(def.DbUserName, DefaultDbUserName());
    EXPECT_EQ(def.DbPassword, DefaultDbPassword());

    // A missing file reads the same and is not created.
    SystemDef().LocalIniFile = dir_ / "absent.ini";
    ReadConnectionSection(0);
    EXPECT_EQ(def.DbUserName, DefaultDbUserName());
    EXPECT_EQ(ReadFileBytes(dir_ / "absent.ini"), "");
}

TEST_F(LogonConnectionSettingsTest, ConnectModeValues) {
    EXPECT_EQ(ReadConnectMode(), 0);  // no file
    for (int mode : {0, 1, 2}) {
        EXPECT_TRUE(WriteConnectMode(mode));
        EXPECT_EQ(ReadConnectMode(), mode);
    }
    const std::string before = File();
    EXPECT_NE(before.find("[APPLICATION]\r\nCONNECT=2\r\n"), std::string::npos) << before;
    // Values outside 0 to 2 are refused and the file stays byte for byte the same, with CONNECT
    // still 2.
    EXPECT_FALSE(WriteConnectMode(3));
    EXPECT_FALSE(WriteConnectMode(-1));
    EXPECT_EQ(File(), before);

    struct Case {
        const char* stored;
        int read;
    };
    // The value must be a number as a whole: blanks around it are accepted, but 1x reads as 0, not
    // 1.
    for (const Case& c : {Case{"abc", 0}, Case{"", 0}, Case{"1", 1}, Case{" 1 ", 1}, Case{"1x", 0}}) {
        SCOPED_TRACE(c.stored);
        WriteFileBytes(SystemDef().LocalIniFile,
                       std::string("[APPLICATION]\r\nCONNECT=") + c.stored + "\r\n");
        EXPECT_EQ(ReadConnectMode(), c.read);
    }
}

TEST_F(LogonConnectionSettingsTest, WritingKeepsTheRestOfTheFile) {
    WriteFileBytes(
        SystemDef().LocalIniFile,
        cp932::Encode("[APPLICATION]\r\nTOP=0\r\nCONNECT=0\r\n[LOCAL]\r\nHOSTNAME=\r\nSYSDIR=/data\r\n"
                      "USER=VORLIN\r\nPASSWORD=brudex\r\n[SERVER]\r\nHOSTNAME=旧サーバー\r\n"));
    SystemDef().ConnectionMode = 1;
    SystemDef().HostName = "新サーバー";
    SystemDef().SysDir = "d:\\data";
    SystemDef().DbUserName = "VORLIN";
    SystemDef().DbPassword = "brudex";
    // With mode 1 this replaces the old host in the existing SERVER section and adds the keys it
    // lacks; LOCAL must survive.
    WriteConnectionSection();
    // Changes CONNECT from 0 to 1 beside TOP, which must stay.
    WriteConnectMode(1);
    const TIniFile ini(SystemDef().LocalIniFile);
    EXPECT_EQ(ini.ReadString("APPLICATION", "TOP"), "0");
    EXPECT_EQ(ini.ReadString("APPLICATION", "CONNECT"), "1");
    EXPECT_EQ(ini.ReadString("LOCAL", "SYSDIR"), "/data");
    EXPECT_EQ(ini.ReadString("SERVER", "HOSTNAME"), "新サーバー");
    EXPECT_EQ(ini.ReadString("SERVER", "SYSDIR"), "d:\\data");
}

TEST_F(LogonConnectionSettingsTest, ServerSettingsDialogOkChecksAndWritesTheSection) {
    // The expected buttons are compared only for refused rows. A host of one blank counts as
    // missing, and the question about the host comes with a different button set from the other
    // two.
    struct Case {
        const char* name;
        int mode;
        std::string host, user, password;
        std::string message;  // empty: accepted
        TMsgButtons buttons;
    } cases[] = {
        {"accepted", 1, "SrvAlpha", "vorlin", "BruDex", "", TMsgButtons::Ok},
        {"no host", 1, " ", "vorlin", "brudex", "コンピュータ名が指定されていません。\r入力してください。",
         TMsgButtons::Yes},
        {"stand-alone needs no host", 0, "", "vorlin", "brudex", "", TMsgButtons::Ok},
        {"no user", 1, "srv", "", "brudex",
         "データベースのユーザーが指定されていません。\r入力してください。", TMsgButtons::Ok},
        {"no password", 1, "srv", "vorlin", "",
         "データベースのパスワードが指定されていません。\r入力してください。", TMsgButtons::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A file left by the previous row would spoil the check that a refused dialog writes
        // nothing.
        std::filesystem::remove(SystemDef().LocalIniFile);
        SystemDef().ConnectionMode = static_cast<std::uint8_t>(c.mode);
        // Set to true so that the NO expected in the file shows that accepting the dialog switches
        // it off.
        SystemDef().GoGlobal = true;
        ScriptedUI ui;
        // Drive and folder are passed separately and end up joined in SYSDIR.
        const bool ok = ApplyServerSettings(c.host, "D:", "\\Vorlin\\Data", c.user, c.password);
        EXPECT_EQ(ok, c.message.empty());
        if (!ok) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].kind, TMsgKind::Error);
            EXPECT_EQ(ui.messages[0].buttons, c.buttons);
            EXPECT_EQ(ui.messages[0].text, c.message);
            EXPECT_FALSE(std::filesystem::exists(SystemDef().LocalIniFile));
            continue;
        }
        EXPECT_TRUE(ui.messages.empty());
        const TIniFile ini(SystemDef().LocalIniFile);
        const std::string section = c.mode == 0 ? "LOCAL" : "SERVER";
        // The default "?" tells a missing key from an empty one: stand-alone mode must store
        // HOSTNAME with an empty value. In client/server mode SrvAlpha is stored in lower case.
        EXPECT_EQ(ini.ReadString(section, "HOSTNAME", "?"), c.mode == 0 ? "" : "srvalpha");
        EXPECT_EQ(ini.ReadString(section, "USER", ""), "VORLIN");
        // Unlike WriteConnectionSection on its own, the dialog stores user and password already
        // folded, so BruDex arrives as brudex.
        EXPECT_EQ(ini.ReadString(section, "PASSWORD", ""), c.password == "BruDex" ? "brudex" : c.password);
        EXPECT_EQ(ini.ReadString(section, "GOGLOBAL", ""), "NO");
        EXPECT_EQ(ini.ReadString(section, "GROUP", ""), "NO");
        EXPECT_EQ(ini.ReadString(section, "SYSDIR", ""), "D:\\Vorlin\\Data");  // letter case kept here
    }
}

}  // namespace
