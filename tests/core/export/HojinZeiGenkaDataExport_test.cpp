/*
 * Runs the depreciation export against a freshly built installation and checks the link file, the
 * outcome and the message boxes. Most cases follow one path: Build creates the data set, the
 * connection and the output path, MakeExport hands these to an export object, RunExport runs it,
 * and the boxes collected in ui are read afterwards. Build therefore has to come before
 * MakeExport. Failure cases place an earlier file at the output path and expect it back unchanged.
 * A few cases call the export's own methods directly, without RunExport.
 */
#include "export/HojinZeiGenkaDataExport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "ExportTestSupport.h"
#include "Fixture.h"
#include "ScriptedUI.h"
#include "TestEnv.h"
#include "XmlLint.h"
#include "app/AppInfo.h"
#include "app/SystemDef.h"
#include "db/fb/FbConnection.h"
#include "db/fb/FbTransaction.h"
#include "export/ExportDriver.h"
#include "export/common/XmlSaveDoc.h"

namespace fs = std::filesystem;
using fixture::TFixtureAsset;

namespace {

// The default date lies before the 2023-04-01 to 2024-03-31 period that MakeExport sets.
// Small-amount assets are selected by period, so they need a date of their own. Passing
// std::nullopt leaves the acquisition date null, as the lump-sum assets have it.
TFixtureAsset Asset(int kind, const std::string& name,
                    std::optional<TDate> date = TDate::FromYmd(2019, 4, 1)) {
    TFixtureAsset a;
    a.GSHOUHOU = kind;
    a.MEISYOU = name;
    a.SYUTODATE = date;
    return a;
}

// A register with every kind, in an order the query has to sort.
std::vector<TFixtureAsset> EveryKind() {
    // Tests change entries by index: 0 is the copier, 1 the car, 2 the equal-amortisation asset
    // and 8 the sign board. The position also fixes the record number, which is index plus one
    // (the car is REC 2, the sign board REC 9), so add new assets at the end only.
    std::vector<TFixtureAsset> assets = {
        Asset(fixture::kStraightLine, "複合機"),
        Asset(fixture::kDecliningBalance, "営業車"),
        Asset(fixture::kEqualAmortisation, "繰延資産"),
        Asset(fixture::kSmallAmount, "パソコン", TDate::FromYmd(2023, 6, 1)),
        Asset(fixture::kSmallAmount, "前期のパソコン", TDate::FromYmd(2022, 6, 1)),  // outside the period
        Asset(fixture::kLumpSum, "一括その1", std::nullopt),
        Asset(fixture::kLumpSum, "一括その2", std::nullopt),
        Asset(fixture::kLeasePeriod, "リース機器"),
        Asset(fixture::kStraightLine, "㈱ゾルメク&看板"),
    };
    assets[0].KANRI = 20;  // listed after the sign board
    // The lower number on the later entry makes insertion order and listing order differ; without
    // it the order check on the straight-line lines would prove nothing.
    assets[8].KANRI = 10;
    // An account of its own, so that a test can damage the KAMOKUMST row 1610 and hit this asset's
    // account name.
    assets[8].KCODE = "1610";
    assets[8].KNAME = "建物附属設備";
    return assets;
}

// Adds the output path and a ready-made export to the installation of the base class. Tests own
// the export objects, while the fixture owns the connection they point to, so an export must not
// be run after a later Build has replaced that connection.
class GenkaExportTest : public AssetExportTestBase {
  protected:
    // Empty until Build has run, and different after each Build because the path lies inside the
    // new installation.
    std::string output;

    // Hides the base class's Build, which is not virtual. Calling the base version directly would
    // leave output empty or pointing into the previous installation.
    void Build(std::vector<TFixtureAsset> assets) {
        AssetExportTestBase::Build(std::move(assets));
        output = inst->Documents + "/link.xml";
    }

    // The transaction stays the caller's and has to live as long as the export uses it; with
    // nullptr the export is given only the connection.
    std::unique_ptr<THojinZeiGenkaDataExport> MakeExport(TFbTransaction* tr = nullptr) {
        auto exp = std::make_unique<THojinZeiGenkaDataExport>("", 0);
        exp->OutputFile = output;
        exp->CompanyName = "株式会社ゾルメク商事";
        // A full year of twelve months. The cases choose their dates around it: 2023-06-01 falls
        // inside, while 2022-06-01, 2023-03-31 and 2024-04-01 fall outside.
        exp->PeriodStart = TDate::FromYmd(2023, 4, 1);
        exp->PeriodEnd = TDate::FromYmd(2024, 3, 31);
        exp->ClosingDay = 99;
        exp->SetDataConnection(conn.get(), tr);
        return exp;
    }

    // Used for assertion output, so that an unexpected outcome shows which boxes the run raised.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& m : ui.messages) out.push_back(m.text);
        return out;
    }
};

TEST_F(GenkaExportTest, WholeLinkFileOfEveryKind) {
    if (!xmllint::Available()) GTEST_SKIP() << "xmllint not installed";
    Build(EveryKind());
    auto exp = MakeExport();
    ASSERT_EQ(RunExport(*exp), TExportOutcome::Written) << ::testing::PrintToString(Texts());
    EXPECT_TRUE(ui.messages.empty());

    std::string out;
    // Well-formedness comes first, because with a file that does not parse every XPath below would
    // fail without naming the cause.
    ASSERT_EQ(xmllint::Run("xmllint --noout '" + output + "'", &out), 0) << out;
    const std::string d = "/REPORT/DATA";
    // Each pair is an XPath expression and its expected string value. The trailing blanks matter:
    // the names of the straight-line and declining-balance forms are filled up to 16 code page 932
    // bytes. 複合機 takes 6 bytes and gets 10 blanks, while ㈱ゾルメク&看板 takes 2+8+1+4 = 15 and gets one.
    // The small-amount name パソコン is not filled up.
    xmllint::ExpectValues(
        output, {
                    {"count(/REPORT/*)", "3"},
                    {"name(/REPORT/*[1])", "SYSTEM"},
                    {"name(/REPORT/*[2])", "BASIC"},
                    {"name(/REPORT/*[3])", "DATA"},
                    {"/REPORT/SYSTEM/GYOUMUPREFIX", "RC25"},
                    {"/REPORT/BASIC/KOMONSAKINAME", "株式会社ゾルメク商事"},
                    {"/REPORT/BASIC/JIGYOUNENDOFROM", "20230401"},
                    // The six forms in their order, each only once.
                    {"count(" + d + "/*)", "6"},
                    {"name(" + d + "/*[1])", "HJK160119"},
                    {"name(" + d + "/*[2])", "HJK160219"},
                    {"name(" + d + "/*[3])", "HJK160419"},
                    {"name(" + d + "/*[4])", "HJK160619"},
                    {"name(" + d + "/*[5])", "HJK160719"},
                    {"name(" + d + "/*[6])", "HJK160819"},
                    // Straight-line: two lines of 61 values, ordered by management number.
                    {"count(" + d + "/HJK160119/*)", "2"},
                    {"count(" + d + "/HJK160119/TEIGAKU_MEISAI_19)", "2"},
                    {d + "/HJK160119/TEIGAKU_MEISAI_19[1]/@line", "1"},
                    {d + "/HJK160119/TEIGAKU_MEISAI_19[2]/@line", "2"},
                    {"count(" + d + "/HJK160119/TEIGAKU_MEISAI_19[1]/*)", "61"},
                    {"name(" + d + "/HJK160119/TEIGAKU_MEISAI_19[1]/*[1])", "TEIGAKU_MEISAI_19_ZOKUSEI"},
                    {"name(" + d + "/HJK160119/TEIGAKU_MEISAI_19[1]/*[61])", "TEIGAKU_MEISAI_19_4700"},
                    {d + "/HJK160119/TEIGAKU_MEISAI_19[1]/TEIGAKU_MEISAI_19_0300", "㈱ゾルメク&看板 "},
                    {d + "/HJK160119/TEIGAKU_MEISAI_19[1]/TEIGAKU_MEISAI_19_0100", "建物附属設備    "},
                    {d + "/HJK160119/TEIGAKU_MEISAI_19[2]/TEIGAKU_MEISAI_19_0300", "複合機          "},
                    // Declining-balance, lease, equal amortisation, small-amount.
                    {"count(" + d + "/HJK160219/TEIRITU_MEISAI_19[1]/*)", "69"},
                    {d + "/HJK160219/TEIRITU_MEISAI_19[1]/TEIRITU_MEISAI_19_0300", "営業車          "},
                    {"count(" + d + "/HJK160419/*)", "2"},
                    {"count(" + d + "/HJK160419/LEASE_MEISAI[1]/*)", "60"},
                    {"name(" + d + "/HJK160419/*[2])", "LEASE_OTHER"},
                    {"count(" + d + "/HJK160419/LEASE_OTHER/*)", "2"},
                    {"name(" + d + "/HJK160419/LEASE_OTHER/*[1])", "LEASE_BIKOU_UP"},
                    {"name(" + d + "/HJK160419/LEASE_OTHER/*[2])", "LEASE_BIKOU_DW"},
                    {"string-length(" + d + "/HJK160419/LEASE_OTHER)", "0"},
                    {"count(" + d + "/HJK160619/KINTOUSHOUKYAKU_MEISAI[1]/*)", "17"},
                    {"count(" + d + "/HJK160719/SHOUGAKU_MEISAI)", "1"},  // the one of the period only
                    {"count(" + d + "/HJK160719/SHOUGAKU_MEISAI[1]/*)", "15"},
                    {d + "/HJK160719/SHOUGAKU_MEISAI/SHOUGAKU_MEISAI_0310", "パソコン"},
                    // Lump-sum: two lines, then the trailer with its nine values.
                    {"count(" + d + "/HJK160819/*)", "3"},
                    {d + "/HJK160819/IKKATU_MEISAI[2]/@line", "2"},
                    {"count(" + d + "/HJK160819/IKKATU_MEISAI[1]/*)", "15"},
                    {"name(" + d + "/HJK160819/*[3])", "IKKATU_TOUKI"},
                    {"count(" + d + "/HJK160819/IKKATU_TOUKI/*)", "9"},
                    {d + "/HJK160819/IKKATU_TOUKI/IKKATU_TOUKI_0200", "2000000"},
                });
}

// Covers the same condition at two levels: SetDataNode throws an error with code 16 and shows
// nothing itself, and RunExport turns that error into one information box and the outcome Stopped.
// The dates of the second case are the last day before the period and the first day after it, so
// both borders are tested.
TEST_F(GenkaExportTest, NothingToExportIsInformationAndWritesNoFile) {
    const struct {
        const char* what;
        std::vector<TFixtureAsset> assets;
    } cases[] = {
        {"no asset", {}},
        {"small-amount assets outside the period only",
         {Asset(fixture::kSmallAmount, "前期", TDate::FromYmd(2023, 3, 31)),
          Asset(fixture::kSmallAmount, "翌期", TDate::FromYmd(2024, 4, 1))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.assets);
        // ui lives for the whole test, so boxes of the previous case would otherwise be counted
        // again.
        ui.messages.clear();
        auto exp = MakeExport();
        try {
            // The step is called without the run around it, so the test has to supply the document
            // and its root element itself.
            TXmlSaveDoc doc("1.0", "Shift_JIS");
            doc.CreateRoot("REPORT", "");
            exp->SetDataNode(doc);
            ADD_FAILURE() << "no export error";
        } catch (const EDataExportError& e) {
            EXPECT_EQ(e.Code, 16);
            EXPECT_STREQ(e.what(), "対象の減価償却資産が登録されていません。");
            EXPECT_EQ(e.Detail, "");
        }
        EXPECT_TRUE(ui.messages.empty());
        // The same export object runs again after its step has thrown, so the failed call must not
        // leave anything behind that changes the result.
        EXPECT_EQ(RunExport(*exp), TExportOutcome::Stopped);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].kind, TMsgKind::Information);
        EXPECT_EQ(ui.messages[0].text, "対象の減価償却資産が登録されていません。\r\r");
        EXPECT_FALSE(fs::exists(output));
    }
}

// A failing run reports the cause, then code 7; the earlier link file and the folder stay as they were.
TEST_F(GenkaExportTest, FailuresInTheMiddleOfTheRunWriteNoFile) {
    const struct {
        const char* what;
        std::optional<TDate> badDate;  // acquisition date of the equal-amortisation asset
        const char* ddl;               // run on the data set before the export
        const char* box;               // start of the first box
        const char* cause;             // held by the first box
    } cases[] = {
        {"null acquisition date", std::nullopt, "", "例外エラー\r", "取得年月が設定されていません。"},
        {"zero acquisition date", TDate(), "", "例外エラー\r", "取得年月が設定されていません。"},
        // The third step fails on its first record, after two steps have built rows.
        {"engine error while fetching", TDate::FromYmd(2019, 4, 1),
         "ALTER TABLE KS_SISAN ADD BROKEN COMPUTED BY (1 / (GSHOUHOU - 3));", "ﾃﾞｰﾀﾍﾞｰｽ ｴﾗｰ\r",
         "divide by zero"},
        {"table missing", TDate::FromYmd(2019, 4, 1), "DROP TABLE KAMOKUMST;", "ﾃﾞｰﾀﾍﾞｰｽ ｴﾗｰ\r", "KAMOKUMST"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TFixtureAsset> assets = EveryKind();
        // Only the equal-amortisation asset gets the case's date; the other assets stay valid, so
        // the failure can come from this one record.
        assets[2].SYUTODATE = c.badDate;
        Build(assets);
        // An empty string means no script. The computed column is evaluated when a record is read,
        // so the ALTER itself succeeds: a record with GSHOUHOU 3 gives 1 / (3 - 3) and fails,
        // while other values of GSHOUHOU divide by a number other than zero.
        if (*c.ddl) conn->ExecuteScript(c.ddl);
        WriteFileBytes(output, "earlier link file");
        ui.messages.clear();

        // Deliberately not started, so that the run has to start it. It is declared before the
        // export, so it is also destroyed after it.
        TFbTransaction tr(*conn);
        auto exp = MakeExport(&tr);
        EXPECT_EQ(RunExport(*exp), TExportOutcome::Failed);
        // Two boxes in a fixed order: the cause first, then the general message that belongs to
        // code 7.
        ASSERT_EQ(ui.messages.size(), 2u) << ::testing::PrintToString(Texts());
        EXPECT_EQ(ui.messages[0].kind, TMsgKind::Error);
        // rfind with position 0 can match only at the start, which makes this a starts-with test.
        EXPECT_EQ(ui.messages[0].text.rfind(c.box, 0), 0u) << ui.messages[0].text;
        EXPECT_NE(ui.messages[0].text.find(c.cause), std::string::npos) << ui.messages[0].text;
        EXPECT_EQ(ui.messages[1].kind, TMsgKind::Error);
        EXPECT_EQ(ui.messages[1].text, "減価償却資産の取得に失敗しました。\r\r");
        EXPECT_FALSE(tr.Active());  // started by the run, so ended by it
        EXPECT_EQ(ReadFileBytes(output), "earlier link file");
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(inst->Documents)) ++entries;
        EXPECT_EQ(entries, 2u);  // link.xml and the product's folder: no temporary file
    }
}

// The first pass hands over an inactive transaction, which the run must start and finish; the
// second hands over an active one, which the run must leave open for its owner.
TEST_F(GenkaExportTest, DataSetTransactionIsStartedAndCommittedOnlyByTheRunThatStartsIt) {
    Build({Asset(fixture::kStraightLine, "机")});
    TFbTransaction tr(*conn);
    for (bool activeBefore : {false, true}) {
        SCOPED_TRACE(activeBefore);
        if (activeBefore) tr.Start();
        auto exp = MakeExport(&tr);
        EXPECT_EQ(RunExport(*exp), TExportOutcome::Written);
        EXPECT_EQ(tr.Active(), activeBefore);
        EXPECT_TRUE(fs::exists(output));
        // Without the removal the second pass would find the first pass's file and its existence
        // check would prove nothing.
        fs::remove(output);
    }
    // The second pass leaves the transaction active, so the test that started it also ends it
    // while the connection still exists.
    tr.Rollback();
}

TEST_F(GenkaExportTest, SettingsComeFromTheCalculationConditions) {
    // The settings come from the export's fields, so an empty register is enough.
    Build({});
    auto exp = MakeExport();
    exp->FractionRule = 2;
    exp->DataStartDate = TDate::FromYmd(2023, 10, 1);  // bookkeeping began in the seventh month
    TGengoArray eras = GengoList();
    TGenkaSettings s = exp->GenkaSettings();
    // The period itself stays whole; only the month count follows the later start. October 2023 to
    // March 2024 gives 6 months, and with the empty start date further down, April to March gives
    // 12.
    EXPECT_EQ(s.PeriodStart, TDate::FromYmd(2023, 4, 1));
    EXPECT_EQ(s.PeriodEnd, TDate::FromYmd(2024, 3, 31));
    EXPECT_EQ(s.PeriodMonths, 6);
    EXPECT_EQ(s.FractionRule, 2);
    // Asserted rather than expected, because the next line indexes the list.
    ASSERT_EQ(s.Eras.size(), eras.size());
    EXPECT_EQ(s.Eras[0].Name, eras[0].Name);
    exp->DataStartDate = TDate();
    EXPECT_EQ(exp->GenkaSettings().PeriodMonths, 12);
}

// Results and codes are separate number ranges that overlap: result 16 maps to code 7, while code
// 16 belongs to result 3. A null message means that the result raises no export error.
TEST(GenkaExportResult, BuilderResultsMapToExportErrors) {
    const struct {
        int result;
        const char* message;
        int code;
    } cases[] = {
        {3, "対象の減価償却資産が登録されていません。", 16},
        {5, "科目の集計処理に失敗しました。", 1},
        {6, "決算書項目で空の印刷名称が存在します。", 2},
        {16, "減価償却資産の取得に失敗しました。", 7},
        {1, nullptr, 0},
        {0, nullptr, 0},
        {4, nullptr, 0},
    };
    for (const auto& c : cases) {
        int code = 0;
        const char* message = THojinZeiGenkaDataExport::ResultMessage(c.result, &code);
        if (!c.message) {
            // The code is not checked here, since without a message there is no error for it to
            // belong to.
            EXPECT_EQ(message, nullptr) << c.result;
            continue;
        }
        ASSERT_NE(message, nullptr) << c.result;
        EXPECT_STREQ(message, c.message);
        EXPECT_EQ(code, c.code);
    }
}

TEST(GenkaExportResult, WithoutDataConnectionNothingIsRead) {
    ScopedPlatformRoot root;
    THojinZeiGenkaDataExport exp("", 0);
    TXmlSaveDoc doc("1.0", "Shift_JIS");
    doc.CreateRoot("REPORT", "");
    // A missing connection is a programming error and therefore a logic_error, unlike the
    // EDataExportError raised for an empty register.
    EXPECT_THROW(exp.SetDataNode(doc), std::logic_error);
    // The check must come before the first node is added, or a half-built DATA element would
    // remain.
    EXPECT_TRUE(doc.Root()->Children().empty());
}

}  // namespace

// Text written by other programs may hold bytes that are no code page 932 character. The run stops
// at that asset and says which asset and which column, so that the user can correct it.
TEST_F(GenkaExportTest, TextThatIsNotCodePage932NamesTheAssetAndTheColumn) {
    // The REC values follow the order of EveryKind: assets[1] is REC 2 and assets[8] is REC 9. The
    // management numbers in the expected texts are 31, set below, and the sign board's 10.
    const struct {
        const char* what;
        const char* sql;       // puts bytes that are no code page 932 character into one text
        const char* expected;  // the message's cause
    } cases[] = {
        {"asset name", "UPDATE KS_SISAN SET MEISYOU = x'8540' WHERE REC = 2",
         "資産（管理番号 31、REC 2）の列 MEISYOU に Shift_JIS で表せない文字があります。"},
        {"asset name, after a good asset of the section",
         "UPDATE KS_SISAN SET MEISYOU = x'41A0' WHERE REC = 9",
         "資産（管理番号 10、REC 9）の列 MEISYOU に Shift_JIS で表せない文字があります。"},
        {"account name, after a good asset of the section",
         "UPDATE KAMOKUMST SET KNAME = x'8DE08EB381AD' WHERE KCODE = '1610'",
         "資産（管理番号 10、REC 9）の列 KNAME に Shift_JIS で表せない文字があります。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TFixtureAsset> assets = EveryKind();
        assets[1].KANRI = 31;
        assets[0].KANRI = 5;  // the first line of its section, before the account that is damaged
        Build(assets);
        // Hexadecimal literals put the raw bytes into the column directly, so they are not
        // converted as ordinary text would be.
        conn->ExecuteScript(std::string(c.sql) + ";");
        WriteFileBytes(output, "earlier link file");
        ui.messages.clear();

        auto exp = MakeExport();
        EXPECT_EQ(RunExport(*exp), TExportOutcome::Failed);
        ASSERT_EQ(ui.messages.size(), 2u) << ::testing::PrintToString(Texts());
        EXPECT_EQ(ui.messages[0].kind, TMsgKind::Error);
        // The whole text is compared: the heading, the cause naming asset and column, and the two
        // closing line ends.
        EXPECT_EQ(ui.messages[0].text, std::string("例外エラー\r") + c.expected + "\r\r");
        EXPECT_EQ(ui.messages[1].text, "減価償却資産の取得に失敗しました。\r\r");
        EXPECT_EQ(ReadFileBytes(output), "earlier link file");
    }
}
