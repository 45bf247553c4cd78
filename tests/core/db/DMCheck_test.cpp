// Rights, data version and password checks of the data module, the data list lookups, the
// reconnection after a network error, the deferred launch and the text codecs.
#include <algorithm>
#include <cctype>

#include "DMTestEnv.h"
#include "app/VersionCheck.h"
#include "db/DataInfomation.h"
#include "db/TextCodec.h"
#include "db/fb/FbError.h"

namespace {

// Fixture for the tests that need a data set of their own making; the password fixture further
// down builds on it too.
class DMCheckTest : public DMTestBase {
  protected:
    // Puts the given options in place of the first default data set and only builds the files.
    // Opening is left to each test, since some of them need the state before a connection exists.
    void BuildWith(const fixture::TDataSetOptions& ds, int jobLevel = 1) {
        auto o = OneDataSet();
        o.DataSets[0] = ds;
        Build(o, jobLevel);
    }
};

// The version text is compared part by part: 11.9.9 must fall short of 12.0.0 although its second
// and third parts are greater. A missing version row counts as 0.0.0 and so as too old.
TEST_F(DMCheckTest, DataVersionTextAndTheRequiredVersion) {
    struct Case {
        std::string stored;
        std::string text;
        bool enough;
    } cases[] = {{"12.0.0", "12.0.0", true},
                 {"11.9.9", "11.9.9", false},
                 {"12.1.3", "12.1.3", true},
                 {"", "0.0.0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        fixture::TDataSetOptions ds;
        ds.Version = c.stored;  // empty: ACCVERSION has no row REC=1
        BuildWith(ds);
        ASSERT_TRUE(dm->fnAccDatConnected({}, Data().Folder));
        EXPECT_EQ(dm->fnGetDataBaseVer(), c.text);
        EXPECT_EQ(VersionAtLeast(c.text, "12.0.0"), c.enough);
        EXPECT_TRUE(ui().messages.empty());
        // The query's transaction has to be ended in every case, also when no row was found; a
        // missing row is no error and shows no message.
        EXPECT_FALSE(dm->IBTransactionDAT().Active());
    }
}

TEST_F(DMCheckTest, DataVersionFailureGivesZeroAfterTheMessage) {
    BuildWith({});
    ASSERT_TRUE(dm->fnAccDatConnected({}, Data().Folder));
    // The module's own connection is closed before the table is dropped, because Firebird can
    // refuse to drop a table that is in use. Connecting again must still work, so that the failure
    // comes from the version query alone.
    dm->AccDatDisConnect();
    Exec(Data().DataFile, {"DROP TABLE ACCVERSION"});
    ASSERT_TRUE(dm->fnAccDatConnected({}, Data().Folder));
    // The result is the same text as for a missing row; only the message tells the two apart.
    EXPECT_EQ(dm->fnGetDataBaseVer(), "0.0.0");
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text.rfind("データベースのバージョンの取得に失敗しました。", 0), 0u);
}

// An unset grants option leaves the fixture's own grants in place, and the right is found with
// them. An empty list is a set option and means no grants at all.
TEST_F(DMCheckTest, OperatorRightsOnTheOpenedDataSet) {
    struct Case {
        const char* name;
        int jobLevel;
        std::optional<std::vector<fixture::TFixtureGrant>> grants;
        bool expected;
    } cases[] = {
        {"granted", 1, std::nullopt, true},
        {"no grant", 1, std::vector<fixture::TFixtureGrant>{}, false},
        {"default without licence", 1, std::vector<fixture::TFixtureGrant>{{99, "001", true, false}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::TDataSetOptions ds;
        ds.Grants = c.grants;
        BuildWith(ds, c.jobLevel);
        ASSERT_TRUE(dm->fnAccDatConnected({}, Data().Folder));
        EXPECT_EQ(dm->fnGetExistsOpeDefSisetu(), c.expected);
        // A refused right is an ordinary answer, so false comes without a message.
        EXPECT_TRUE(ui().messages.empty());
    }
}

TEST_F(DMCheckTest, JobLevelNineOrTheAllFacilitiesSwitchNeedsNoQuery) {
    // The empty grant list makes sure that a true result cannot come from a grant.
    fixture::TDataSetOptions ds;
    ds.Grants = std::vector<fixture::TFixtureGrant>{};
    BuildWith(ds, 9);
    // No data set is open: a query would fail.
    EXPECT_TRUE(dm->IsAllSisetuUser());
    EXPECT_TRUE(dm->fnGetExistsOpeDefSisetu());
    // Lowering the job level takes away the first reason for a true result, so the next one can
    // come only from the switch.
    LogonInfo().JobLevel = 1;
    dm->Shared.AllSisetu = 1;
    EXPECT_TRUE(dm->fnGetExistsOpeDefSisetu());
    EXPECT_TRUE(ui().messages.empty());
}

// The parts are the two folder names after a folder such as DATA, Data or cb_data, with either
// kind of separator. "/a/Data/5/6/7" gives "5" and "6" and drops the rest; a part that is absent
// comes back empty.
TEST(DMSplitDataPath, FolderPartsAfterTheDataFolder) {
    struct Case {
        std::string folder, first, second;
    } cases[] = {
        {"D:\\x\\DATA\\12\\3\\", "12", "3"},
        {"D:\\x\\cb_data\\7", "7", ""},
        {"D:\\x\\y", "", ""},
        {"/srv/acc/data/0001/0002", "0001", "0002"},
        {"/srv/data", "", ""},
        {"", "", ""},
        {"/a/Data/5/6/7", "5", "6"},
    };
    for (const auto& c : cases) {
        // The start values differ from every expected part, so an output left unwritten shows up.
        std::string a = "?", b = "?";
        TDM::SplitDataPath(c.folder, a, b);
        EXPECT_EQ(a, c.first) << c.folder;
        EXPECT_EQ(b, c.second) << c.folder;
    }
}

// In the default mode both numbers come from the path itself: "...\DATA\12\3\" gives 12 and 3. A
// name that is no number, a path without a data folder and a blank path all give 0 and 0.
TEST_F(DMCheckTest, DataListEntryOfAFolder) {
    BuildWith({});
    struct Case {
        std::string folder;
        int rec, rowNo;
    } cases[] = {{"D:\\x\\DATA\\12\\3\\", 12, 3}, {"D:\\x\\y", 0, 0}, {"/x/data/abc", 0, 0}, {"  ", 0, 0}};
    for (const auto& c : cases) {
        int rec = -1, row = -1;
        dm->GetDataListRec(c.folder, rec, row);
        EXPECT_EQ(rec, c.rec) << c.folder;
        EXPECT_EQ(row, c.rowNo) << c.folder;
    }
    // The server modes ask the data list by the registered folder.
    SystemDef().ConnectionMode = 1;
    int rec = 0, row = -1;
    dm->GetDataListRec(Data().Folder, rec, row);
    EXPECT_EQ(rec, Data().Rec);
    EXPECT_EQ(row, 0);
    // The variable still holds the record number of the call before, so the lookup has to write
    // the 0 itself when the folder is not registered.
    dm->GetDataListRec("/not/registered", rec, row);
    EXPECT_EQ(rec, 0);
}

TEST_F(DMCheckTest, AttachedDatabasesOfThisEngine) {
    BuildWith({});
    ASSERT_TRUE(dm->fnAccDatConnected({}, Data().Folder));
    // Keeping the own connection, the engine lists it.
    EXPECT_TRUE(dm->AccDatInConnection(1, {}, true, Data().Folder));
    // Without it, nobody else uses the file; the own connection is back afterwards.
    EXPECT_FALSE(dm->AccDatInConnection(1, {}, false, Data().Folder));
    EXPECT_TRUE(dm->DatConnected());
    // Without a folder the answer is false, even though the own connection is open and kept.
    EXPECT_FALSE(dm->AccDatInConnection(1, {}, true, ""));
    EXPECT_TRUE(ui().messages.empty());
}

class DMPasswordTest : public DMCheckTest {
  protected:
    // A data set whose password is stored in the settings store.
    void BuildWithPassword(const std::string& version, const std::string& name, const std::string& text) {
        fixture::TDataSetOptions ds;
        ds.Version = version;
        // The entry name decides which password is read: the tests use the name ending in V2 for
        // version 12 and the plain one for version 6.
        ds.Settings = {{"基本設定", name, "文字", text}};
        BuildWith(ds);
        ASSERT_TRUE(dm->fnAccDatConnected({}, Data().Folder));
        // This fills AccInf().DataPassword, which the prompt compares with; it needs the open data
        // set, so it comes after the connection.
        ASSERT_TRUE(dm->fnGetAccInfo());
    }
};

TEST_F(DMPasswordTest, EntryIsTrimmedButLetterCaseCounts) {
    std::string scrambled;
    ASSERT_TRUE(TEasyEncodeInfo::Encode("Pw12", 8, scrambled));
    // The stored text has a full-width space in front and a half-width one behind. Both must go
    // before the text is unscrambled, or the result would not be "Pw12".
    BuildWithPassword("12.0.0", "データパスワードV2", "　" + scrambled + " ");
    EXPECT_EQ(AccInf().DataPassword, "Pw12");

    ui().passwords = {"Pw12　"};
    EXPECT_TRUE(dm->InputDataPassword());
    ASSERT_EQ(ui().prompts.size(), 1u);

    // Prompts and requests pile up over the calls, so both lists are emptied before the three
    // attempts are counted.
    ui().prompts.clear();
    ui().passwordRequests.clear();
    // Two entries differ in letter case only and the third is just the beginning of the password;
    // after the third wrong one the call gives up with false.
    ui().passwords = {"pw12", "PW12", "Pw1"};
    EXPECT_FALSE(dm->InputDataPassword());
    // The prompt above the entry, red when asked again; the hint apart from it; eight characters.
    const std::pair<const char*, bool> expected[] = {{"パスワードを入力して下さい。", false},
                                                     {"正しいパスワードを入力して下さい。", true},
                                                     {"正しいパスワードを入力して下さい。", true}};
    ASSERT_EQ(ui().passwordRequests.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const TPasswordPrompt& r = ui().passwordRequests[i];
        EXPECT_EQ(r.Caption, "パスワードの確認");
        EXPECT_EQ(r.Prompt, expected[i].first) << i;
        EXPECT_EQ(r.PromptInRed, expected[i].second) << i;
        EXPECT_EQ(
            r.Hint,
            "パスワード(英数字8文字以内)を入力し、[OK]ボタンを押して下さい。3回続けて失敗すると「データ選"
            "択」画面に戻ります。");
        EXPECT_EQ(r.MaxLength, 8);
    }

    ui().passwords = {};  // cancelled
    EXPECT_FALSE(dm->InputDataPassword());
    // The stored password must not turn up in any text that was shown, whatever was entered.
    for (const auto& text : ui().AllTexts()) EXPECT_EQ(text.find("Pw12"), std::string::npos);
}

TEST_F(DMPasswordTest, OlderDataSetsUseThePlainPassword) {
    // Here the text is stored unscrambled and is only trimmed, again of both kinds of space.
    BuildWithPassword("6.0.0", "データパスワード", " abc　");
    EXPECT_EQ(AccInf().DataPassword, "abc");
    ui().passwords = {"abc"};
    EXPECT_TRUE(dm->InputDataPassword());
}

TEST_F(DMPasswordTest, NoPasswordOrAnotherRunKindAsksNothing) {
    // Version 12 passes over the entry with the older name, so the data set counts as having no
    // password and is let through unasked.
    BuildWithPassword("12.0.0", "データパスワード", "ignored in version 12");
    EXPECT_TRUE(AccInf().DataPassword.empty());
    EXPECT_TRUE(dm->InputDataPassword());
    // With a password set the call would ask again; now only the settings source keeps it from
    // doing so.
    AccInf().DataPassword = "x";
    SystemDef().SettingsSource = 3;
    EXPECT_TRUE(dm->InputDataPassword());
    EXPECT_TRUE(ui().prompts.empty());
}

TEST_F(DMCheckTest, NetworkErrorReconnectsBothDatabases) {
    BuildWith({});
    SystemDef().DataPath = Data().Folder;
    ASSERT_TRUE(dm->fnAccDatConnected({}, Data().Folder));
    // The error is made by hand while both connections work. The reconnection runs inside this
    // call, so the state checked below must be reached when it returns.
    ReportDbError(EFbError("network", -902, 335544721), "TDM.fnGetAccInfo", "x", true);
    EXPECT_FALSE(ConnectionLost());
    EXPECT_TRUE(dm->DefConnected());
    EXPECT_TRUE(dm->DatConnected());
    EXPECT_FALSE(ui().terminateRequested);
    // Both work after the reconnection.
    EXPECT_EQ(dm->fnGetDataBaseVer(), "12.0.0");
}

TEST_F(DMCheckTest, DeferredLaunchGoesToTheLauncherOnce) {
    BuildWith({});
    // -1 means that nothing was launched, as opposed to the launcher's own result.
    EXPECT_EQ(dm->FirePendingProcessing(), -1);
    std::vector<std::string> launched;
    HostHooks().LaunchProcessing = [&](const std::string& name, int mode, const std::string& params) {
        launched.push_back(name + "|" + std::to_string(mode) + "|" + params);
        return 1;
    };
    dm->SetPendingProcessing("QvDataTusin", 1, "SyoriType=1\rDataPath=x");
    EXPECT_TRUE(dm->HasPendingProcessing());
    // The launcher's 1 is handed back, and the entry is cleared by firing, so the second call
    // finds nothing and the list keeps a single launch.
    EXPECT_EQ(dm->FirePendingProcessing(), 1);
    EXPECT_FALSE(dm->HasPendingProcessing());
    EXPECT_EQ(dm->FirePendingProcessing(), -1);
    EXPECT_EQ(launched, std::vector<std::string>{"QvDataTusin|1|SyoriType=1\rDataPath=x"});
    // The hook holds a reference to the local list and must not outlive this test. With no
    // launcher set, even a waiting entry gives -1.
    HostHooks().LaunchProcessing = {};
    dm->SetPendingProcessing("QvDataTusin", 1, {});
    EXPECT_EQ(dm->FirePendingProcessing(), -1);
}

TEST(DMTextCodec, SettingsCodecRoundTripsAndRejectsForeignText) {
    // The coded form takes two characters for "#1" and two for each byte. The 126 letters make
    // 254, which fits with the end mark; one letter more makes 256 and is refused.
    for (const std::string& text :
         std::vector<std::string>{"", "1234-5678-9012", "㈱テスト①", std::string(126, 'a')}) {
        std::string coded, back;
        ASSERT_TRUE(EncodeSettingText(text, coded)) << text;
        EXPECT_EQ(coded.rfind("#1", 0), 0u);
        ASSERT_TRUE(DecodeSettingText(coded, back));
        EXPECT_EQ(back, text);
    }
    // The old content shows that a failed call empties its output instead of leaving it as it was.
    std::string out = "left over";
    EXPECT_FALSE(EncodeSettingText(std::string(127, 'a'), out));  // 256 characters and the end mark
    EXPECT_TRUE(out.empty());
    for (const std::string bad : {"plain", "#1A", "#1ZZ", "#1FF"})
        EXPECT_FALSE(DecodeSettingText(bad, out)) << bad;
    TTextBuffer buf{};
    EXPECT_EQ(TextCodec().Check1("x", 159, buf), 0);
}

TEST(DMTextCodec, ReplaceableCodec) {
    struct Upper final : ITextCodec {
        int Check1(const std::string& text, int, TTextBuffer& out) override {
            // Zeros go in first, so the copied text is ended without a further write.
            out.fill('\0');
            for (std::size_t i = 0; i < text.size() && i < 255; ++i)
                out[i] = static_cast<char>(std::toupper(text[i]));
            return 1;
        }
    } upper;
    SetTextCodec(&upper);
    std::string out;
    // The built-in codec refuses text without the "#1" mark. Success here shows that the decoding
    // goes through the codec that was set, and that its result 1 counts as success.
    EXPECT_TRUE(DecodeSettingText("abc", out));
    EXPECT_EQ(out, "ABC");
}

TEST(DMTextCodec, PasswordScramblerWalk) {
    // The walk counts places in this alphabet, modulo 62, so a character occurring twice would
    // have no definite place. After sorting, std::unique returns the end only if there are no
    // equal neighbours.
    const std::string& a = TEasyEncodeInfo::Alphabet();
    ASSERT_EQ(a.size(), 62u);
    std::string sorted = a;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());

    // One step by hand: key "B" (66) moves the first letter 66 mod 62 = 4 places back.
    EXPECT_EQ(TEasyEncodeInfo::Decode(std::string(1, a[10]), "B", 8), std::string(1, a[6]));
    // Running sum: the second character moves 132 mod 62 = 8 places.
    const std::string two = {a[10], a[20]};
    // The one-letter key is used again for the second character, which makes the sum 66 + 66 =
    // 132. The places become 10 - 4 = 6 and 20 - 8 = 12.
    const std::string plainTwo = {a[6], a[12]};
    EXPECT_EQ(TEasyEncodeInfo::Decode(two, "B", 8), plainTwo);

    std::string s;
    ASSERT_TRUE(TEasyEncodeInfo::Encode("Ab3", "KEYWORD", 8, s));
    // A short text is filled up to the full eight characters, and decoding finds the real length
    // again.
    EXPECT_EQ(s.size(), 8u);
    EXPECT_EQ(TEasyEncodeInfo::Decode(s, "KEYWORD", 8), "Ab3");
    // Another key causes no failure: three characters come back, so the length can be told without
    // the right key.
    EXPECT_EQ(TEasyEncodeInfo::Decode(s, "OTHERKY", 8).size(), 3u);
    // Text beyond the eight characters is cut off silently, whereas a text with a space is
    // refused.
    ASSERT_TRUE(TEasyEncodeInfo::Encode("abcdefghij", "KEYWORD", 8, s));
    EXPECT_EQ(TEasyEncodeInfo::Decode(s, "KEYWORD", 8), "abcdefgh");
    EXPECT_FALSE(TEasyEncodeInfo::Encode("a b", "KEYWORD", 8, s));

    ScopedEnv key("RENDO_PASSWORD_KEY", std::string("QWERTYU"));
    EXPECT_EQ(TEasyEncodeInfo::Key(), "QWERTYU");
    // The variable changes between two calls, so Key() has to read it each time. A value of five
    // characters is not taken over as the key.
    ScopedEnv bad("RENDO_PASSWORD_KEY", std::string("short"));
    EXPECT_NE(TEasyEncodeInfo::Key(), "short");
}

}  // namespace
