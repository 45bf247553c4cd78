/*
 * Checks how RunExport turns an export object into a saved XML file and how it reports a run that
 * stops early. The body comes from the object's SetDataNode, which here calls the onData function
 * set by the test. Saving comes last, so an error in the body leaves the earlier file alone. An
 * EDataExportError becomes one message and an outcome, while a save error goes on to the caller.
 */
#include "export/ExportDriver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ExportTestSupport.h"
#include "ScriptedUI.h"
#include "util/Cp932.h"

namespace fs = std::filesystem;

class ExportDriverTest : public ExportTestBase {
  protected:
    ScriptedUI ui;
    std::string output = env.Documents() + "/link.xml";

    std::unique_ptr<TTestExport> MakeExport() {
        auto exp = std::make_unique<TTestExport>("", 0);
        // Assigned after construction, which loads the remembered file name when the launch value
        // is 0.
        exp->OutputFile = output;
        exp->CompanyName = "A&B";
        exp->PeriodStart = TDate::FromYmd(2024, 4, 1);
        exp->PeriodEnd = TDate::FromYmd(2025, 3, 31);
        return exp;
    }
};

TEST_F(ExportDriverTest, WritesHeaderBasicAndBodyInOrder) {
    auto exp = MakeExport();
    exp->onData = [](TXmlSaveDoc& doc) { doc.AddNode(nullptr, "DATA"); };
    EXPECT_EQ(RunExport(*exp), TExportOutcome::Written);
    EXPECT_TRUE(ui.messages.empty());

    const std::string text = cp932::Decode(ReadFileBytes(output));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", 0), 0u);
    const auto system = text.find("<SYSTEM>"), basic = text.find("<BASIC>"), data = text.find("<DATA>");
    // Needed before the comparisons: npos is the largest value, so a missing DATA would pass as
    // coming after BASIC.
    ASSERT_NE(data, std::string::npos);
    EXPECT_LT(system, basic);
    EXPECT_LT(basic, data);
    EXPECT_NE(text.find("<KOMONSAKINAME>A&amp;B</KOMONSAKINAME>"), std::string::npos);
}

TEST_F(ExportDriverTest, ExportErrorsStopBeforeAnythingIsSaved) {
    const struct {
        int code;
        TExportOutcome outcome;
        TMsgKind kind;
    } cases[] = {
        {16, TExportOutcome::Stopped, TMsgKind::Information},
        {6, TExportOutcome::Stopped, TMsgKind::Information},
        {7, TExportOutcome::Failed, TMsgKind::Error},
        {1, TExportOutcome::Failed, TMsgKind::Error},
    };
    WriteFileBytes(output, "previous run");
    for (const auto& c : cases) {
        ui.messages.clear();
        auto exp = MakeExport();
        exp->onData = [&](TXmlSaveDoc& doc) {
            // The document already has content when the error is thrown, yet none of it may reach
            // the file.
            doc.AddNode(nullptr, "DATA");
            throw EDataExportError("止まりました。", "詳細", c.code);
        };
        EXPECT_EQ(RunExport(*exp), c.outcome) << c.code;
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].kind, c.kind);
        EXPECT_EQ(ui.messages[0].buttons, TMsgButtons::Ok);
        EXPECT_EQ(ui.messages[0].text, "止まりました。\r詳細\r");
        EXPECT_EQ(ReadFileBytes(output), "previous run");
    }
    // Only the old file: no temporary file left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(env.Documents()), fs::directory_iterator()), 1);
}

TEST_F(ExportDriverTest, UnsupportedReportIdIsAnError) {
    auto exp = MakeExport();
    // The report ID is looked at when the basic node is built, so changing it after construction
    // is enough to fail the run.
    exp->SetProductIdentity("RC_G", "ZZ01");
    EXPECT_EQ(RunExport(*exp), TExportOutcome::Failed);
    EXPECT_EQ(ui.OnlyMessage(), "業務Prefixが条件に加えられていません。\rSetBasicNode(BASICﾉｰﾄﾞを作成)\r");
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(ExportDriverTest, OtherFailuresPassThroughUnreported) {
    auto exp = MakeExport();
    // The folder "missing" does not exist, so the file cannot be created.
    exp->OutputFile = env.Documents() + "/missing/link.xml";
    EXPECT_THROW(RunExport(*exp), EXmlSaveError);
    exp->OutputFile = output;
    exp->CompanyName = "\xF0\x9F\x98\x80";  // not in code page 932
    EXPECT_THROW(WriteLinkFile(*exp), EXmlSaveError);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(ExportDriverTest, InformationalCodes) {
    // The neighbours 5, 7, 15 and 17 show that 6 and 16 are matched singly, not as a range.
    for (int code : {-1, 0, 1, 2, 4, 5, 7, 15, 17, 256})
        EXPECT_FALSE(IsInformationalExportCode(code)) << code;
    EXPECT_TRUE(IsInformationalExportCode(16));
    EXPECT_TRUE(IsInformationalExportCode(6));
}
