// The wizard's steps without windows: the command line, the summary text of every product, the
// finish's outcomes and the start-up guard.
#include "wizard/WizardSteps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "../export/ExportTestSupport.h"
#include "ScriptedUI.h"
#include "app/Startup.h"
#include "export/common/DataExportError.h"
#include "export/common/ExportProgress.h"
#include "util/Gengo.h"
#include "wizard/CommandLine.h"
#include "wizard/Summary.h"

TEST(CommandLineTest, FieldsOfTheOneArgument) {
    // Each row gives the arguments and the complete outcome. Rows without a usable argument expect
    // zeros and an empty file name, not values parsed halfway: "1,2,3,x" followed by a second
    // argument leaves nothing of 1, 2 and 3.
    const struct {
        std::vector<std::string> args;
        TCommandLineResult result;
        std::int64_t wnd;
        std::uint32_t msg;
        std::int32_t param;
        std::string file;
    } cases[] = {
        {{}, TCommandLineResult::Alone, 0, 0, 0, ""},
        {{"1234,1025,-7,D:/link/rc.xml"}, TCommandLineResult::Child, 1234, 1025, -7, "D:/link/rc.xml"},
        {{"0,0,0,"}, TCommandLineResult::Child, 0, 0, 0, ""},
        {{"5,6,7"}, TCommandLineResult::Child, 5, 6, 7, ""},  // three fields: no output file
        {{"a,b"}, TCommandLineResult::Invalid, 0, 0, 0, ""},  // not numbers
        {{"1,2,3,x", "y"}, TCommandLineResult::Invalid, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        TLaunchArgs a;
        // A value no row expects, so the parser has to overwrite it even when there are no
        // arguments or they are invalid.
        a.ParentWnd = 99;
        EXPECT_EQ(ParseCommandLine(c.args, a), c.result);
        EXPECT_EQ(a.ParentWnd, c.wnd);
        EXPECT_EQ(a.NotifyMsg, c.msg);
        EXPECT_EQ(a.NotifyParam, c.param);
        EXPECT_EQ(a.CmdOutputFile, c.file);
        EXPECT_EQ(a.Child, c.result == TCommandLineResult::Child);
    }
}

class SummaryTest : public ExportTestBase {
  protected:
    // Gives every product the same company, term 15 and period, so the first four summary lines
    // are the same and the tests can skip them.
    std::unique_ptr<TTestExport> Export(const std::string& code, const std::string& reportId = "RC25") {
        auto e = std::make_unique<TTestExport>("", 0);
        e->SetProductIdentity(code, reportId);
        e->CompanyName = "㈱ゾルメク";
        e->FiscalTermNo = 15;
        e->PeriodStart = TDate::FromYmd(2019, 4, 1);
        e->PeriodEnd = TDate::FromYmd(2020, 3, 31);
        return e;
    }
};

TEST_F(SummaryTest, OwnProductAloneAndAsChild) {
    auto e = Export("RC_G");
    // Without calculation conditions BuildSummary must leave this number alone; with them it
    // overwrites it, as the HJ case below shows.
    e->StartNo = 3;
    EXPECT_EQ(BuildSummary(*e, true, "/link/rc.xml", "/docs", nullptr),
              (std::vector<std::string>{
                  "【連動元情報】", " 会社名        : ㈱ゾルメク", " 会計年度      : 15 期",
                  " 会計期間      : 2019年 4月 1日 ～ 2020年 3月31日", "", "【中間ﾌｧｲﾙ】", " /link/rc.xml"}));
    EXPECT_EQ(e->OutputFile, "/link/rc.xml");
    EXPECT_EQ(e->StartNo, 3);  // the data set's own period numbers stay

    // A bare name is shown inside Documents and kept bare; a child run has no output block.
    EXPECT_EQ(BuildSummary(*e, true, "rc.xml", "/docs", nullptr).back(), " /docs/rc.xml");
    // The folder is added for display only. The finish step resolves a bare name itself, so the
    // stored name has to stay bare.
    EXPECT_EQ(e->OutputFile, "rc.xml");
    // A term of 0 counts as unknown and is shown as "-".
    e->FiscalTermNo = 0;
    auto child = BuildSummary(*e, false, "ignored.xml", "/docs", nullptr);
    // Only the heading and the three company lines remain; the path passed in is neither shown nor
    // stored.
    EXPECT_EQ(child.size(), 4u);
    EXPECT_EQ(child[2], " 会計年度      : - 期");
    EXPECT_EQ(e->OutputFile, "rc.xml");
}

TEST_F(SummaryTest, BranchesOfTheOtherProducts) {
    // Periods 4 to 15 differ, so the summary shows a range from the two dates. The end year has
    // two digits: 2019年 4月 ～ 20年 3月.
    TCalcConditions calc;
    calc.StartNo = 4;
    calc.EndNo = 15;
    calc.TaxMode = 1;
    calc.StartDate = TDate::FromYmd(2019, 4, 1);
    calc.EndDate = TDate::FromYmd(2020, 3, 31);
    calc.IncomeKind = 2;

    auto hj = Export("HJ");
    auto lines = BuildSummary(*hj, false, "", "/docs", &calc);
    // The four common lines are skipped, so the comparison begins with the blank line before the
    // product's own blocks.
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + 4, lines.end()),
        (std::vector<std::string>{
            "", "【計算条件】", " 計算対象期間  : 2019年 4月 ～ 20年 3月", " 消費税計算区分: 税抜き", "",
            "【制限事項】", " １）法人決算書＞個別注記表タブ＞テンプレートで「ゼノワ連動」選択時に限り、",
            " 　　個別注記表の連動を行います。"}));
    // Building the text also carries the conditions into the export object, so the summary has to
    // be built before an export that relies on them.
    EXPECT_EQ(hj->StartNo, 4);
    EXPECT_EQ(hj->EndNo, 15);
    EXPECT_EQ(hj->TaxMode, 1);

    // Start and end are now both period 4, so a single month is shown although EndDate still says
    // March 2020.
    calc.EndNo = 4;
    calc.TaxMode = 0;
    auto st = Export("ST");
    st->IncomeKind = 1;
    lines = BuildSummary(*st, false, "", "/docs", &calc);
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + 4, lines.end()),
        (std::vector<std::string>{"", "【ﾃﾞｰﾀ区分】", " 所得種類      : その他所得用", "", "【計算条件】",
                                  " 計算対象期間  : 2019年 4月", " 消費税計算区分: 税込み"}));

    auto sy = Export("SY", "SY26");
    sy->CorpPersonKind = 2;
    // One setting fills both the sales and the purchase line. The calculation block of this
    // product has no line for the tax mode.
    sy->PileUpMethod = 1;
    lines = BuildSummary(*sy, false, "", "/docs", &calc);
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + 4, lines.end()),
        (std::vector<std::string>{
            "", "【ﾃﾞｰﾀ区分】", " 法人個人区分  : 個人", " 課税区分      : 原則", " 売上税額計算  : 積上方式",
            " 仕入税額計算  : 積上方式", "", "【計算条件】", " 計算対象期間  : 2019年 4月", "",
            "【制限事項】", " １）「課税標準額に対する消費税額の計算の特例の適用」には対応しておりません。",
            " ２）以下の輸入消費税区分は連動を行いません。", "       521～523　課税輸入",
            "       571～573　課税輸入返還", "       721～723　課税輸入", "       771～773　課税輸入返還",
            " ３）付表２の項目⑬の金額については連動を行いません。"}));
    // The older report has no restriction about import tax classes, so the one about 付表２ moves up
    // from ３ to ２ and names other items.
    auto sy13 = Export("SY", "SY13");
    EXPECT_EQ(BuildSummary(*sy13, false, "", "/docs", &calc).back(),
              " ２）付表２の項目⑩、⑪の金額については連動を行いません。");
    // Simplified taxation drops the restriction about 付表２ as well, which leaves the first one as
    // the last line.
    sy13->SimplifiedTax = 1;
    lines = BuildSummary(*sy13, false, "", "/docs", &calc);
    EXPECT_EQ(lines.back(), " １）「課税標準額に対する消費税額の計算の特例の適用」には対応しておりません。");
    // Index 7 follows from four common lines, a blank one, the block heading and the line 法人個人区分.
    EXPECT_EQ(lines[7], " 課税区分      : 簡易");
}

class FinishStepTest : public ExportTestBase {
  protected:
    ScriptedUI ui;
    std::unique_ptr<TTestExport> Export() {
        auto e = std::make_unique<TTestExport>("", 0);
        e->CompanyName = "A";
        return e;
    }
};

TEST_F(FinishStepTest, OutcomesResultCodesAndTheProgressWindow) {
    // Each row pairs an export's end with the result, the closing of the wizard and the boxes.
    // Success shows a box only when the program runs alone. Codes 16 and 6 give result 1 and keep
    // the wizard open; code 4 gives 2, adds a failure box and closes it.
    const struct {
        int code;  // export error code; 0 none, -1 an unexpected failure
        bool alone;
        int result;
        bool close;
        std::vector<std::string> boxes;
    } cases[] = {
        {0, true, 0, true, {"中間ファイルが作成されました。\r"}},
        {0, false, 0, true, {}},
        {16, true, 1, false, {"止まる\r詳細\r"}},
        {6, false, 1, false, {"止まる\r詳細\r"}},
        {4, true, 2, true, {"止まる\r詳細\r", "中間ファイルの作成に失敗しました。\r"}},
        {-1, true, 9, false, {"壊れた"}},
    };
    // One ScriptedUI serves all rows, so its records are emptied each time. progressDepth is not
    // reset: a window left open by one row would also show in the next.
    for (const auto& c : cases) {
        ui.messages.clear();
        ui.progressCaptions.clear();
        ui.progressDepthAtMessage.clear();
        ui.animationStopsAtMessage.clear();
        ui.animationStops = 0;
        auto e = Export();
        e->OutputFile = "out.xml";  // bare: it goes to Documents
        // Called while RunFinishStep builds the file. It throws the row's error or adds one node,
        // so the error comes from the middle of an export.
        e->onData = [&](TXmlSaveDoc& doc) {
            if (c.code > 0) throw EDataExportError("止まる", "詳細", c.code);
            if (c.code < 0) throw std::runtime_error("壊れた");
            doc.AddNode(nullptr, "DATA");
        };
        // A file left by an earlier row would hide that a failing export must leave none behind.
        std::filesystem::remove(env.Documents() + "/out.xml");
        // The last argument, 9, is the result expected when something other than an export error
        // is thrown.
        TFinishResult r = RunFinishStep(*e, c.alone, env.Documents(), 9);
        EXPECT_EQ(r.ResultCode, c.result) << c.code;
        EXPECT_EQ(r.Close, c.close) << c.code;
        std::vector<std::string> texts;
        for (const auto& m : ui.messages) texts.push_back(m.text);
        EXPECT_EQ(texts, c.boxes) << c.code;
        EXPECT_EQ(ui.progressCaptions, std::vector<std::string>{"連動データの作成中"});
        EXPECT_EQ(ui.progressDepth, 0);
        EXPECT_EQ(std::filesystem::exists(env.Documents() + "/out.xml"), c.code == 0) << c.code;
        EXPECT_EQ(e->OutputFile, "out.xml");
        // An export error's box comes with the animation already stopped.
        if (c.code > 0) {
            // The first box is the export error's. ScriptedUI notes the number of animation stops
            // as each box appears, so 1 means stopped once before it.
            EXPECT_EQ(ui.animationStopsAtMessage.at(0), 1);
        }
        // The outcome and failure boxes come after the progress window closed.
        if (!ui.messages.empty() && c.result != 1) {
            // Result 1 is left out because its only box is the export error's. For code 4, back()
            // is the second box, the failure message.
            EXPECT_EQ(ui.progressDepthAtMessage.back(), 0);
        }
    }
}

// The progress window's second line follows the export's sections; an export object that reports to
// somebody else keeps doing so.
TEST_F(FinishStepTest, ExportCountsGoToTheProgressWindow) {
    struct TOwnProgress final : TExportProgress {
        int reports = 0;
        void Report(const TExportProgressInfo&) noexcept override { ++reports; }
    } own;
    // The first pass has no receiver of its own, so RunFinishStep must supply one: onData uses
    // Progress() without a null check. The second pass sets its own and expects it to be kept.
    for (bool ownProgress : {false, true}) {
        SCOPED_TRACE(ownProgress);
        ui.progressDetails.clear();
        auto e = Export();
        e->OutputFile = "counts.xml";
        if (ownProgress) e->SetProgress(&own);
        e->onData = [&](TXmlSaveDoc& doc) {
            const struct {
                int section;
                const char* name;
                std::size_t done;
                bool end;
            } reports[] = {
                {1, "HJK160119", 0, false}, {1, "HJK160119", 1500, true}, {3, "HJK160419", 0, false}};
            for (const auto& r : reports) {
                TExportProgressInfo info;
                info.Section = r.section;
                info.Sections = 6;
                info.Name = r.name;
                info.AssetsDone = r.done;
                info.SectionDone = r.end;
                e->Progress()->Report(info);
            }
            doc.AddNode(nullptr, "DATA");
        };
        // Run as a child, so success brings no box.
        EXPECT_EQ(RunFinishStep(*e, false, env.Documents(), 2).ResultCode, 0);
        if (ownProgress) {
            EXPECT_EQ(own.reports, 3);
            EXPECT_EQ(e->Progress(), &own);
        } else {
            // Three reports give four entries, the last one empty. The count is grouped by
            // thousands, so 1500 appears as 1,500.
            EXPECT_EQ(
                ui.progressDetails,
                (std::vector<std::string>{"1/6 定額法 (HJK160119)  0 件", "1/6 定額法 (HJK160119)  1,500 件",
                                          "3/6 リース期間定額法 (HJK160419)  0 件", ""}));
            // The receiver was lent for the run only; the export must not keep a pointer to it
            // afterwards.
            EXPECT_EQ(e->Progress(), nullptr);
        }
    }
}

TEST(StartupPrepareTest, EveryStepIsGuardedAndTheBoxHasYesOnly) {
    ScopedPlatformRoot env;
    ScriptedUI ui;
    std::string text;
    // The exception must not leave StartupPrepare. It becomes the result false, one error box, and
    // the same wording in text.
    EXPECT_FALSE(StartupPrepare(text, [] { throw std::runtime_error("data module"); }));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].buttons, TMsgButtons::Yes);
    EXPECT_EQ(ui.messages[0].kind, TMsgKind::Error);
    EXPECT_EQ(ui.messages[0].text.rfind("アプリケーションの初期化に失敗しました。\r", 0), 0u);
    EXPECT_EQ(ui.messages[0].text, text);
    bool ran = false;
    // A step that does not throw is run and gives true.
    EXPECT_TRUE(StartupPrepare(text, [&] { ran = true; }));
    EXPECT_TRUE(ran);
}
