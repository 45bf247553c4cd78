// The look at the link file before it is written: the same lines as the file, nothing saved.
#include "wizard/ExportPreview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "../export/ExportTestSupport.h"
#include "Fixture.h"
#include "ScriptedUI.h"
#include "TestEnv.h"
#include "app/AppInfo.h"
#include "app/SystemDef.h"
#include "db/fb/FbConnection.h"
#include "export/ExportDriver.h"
#include "export/HojinZeiGenkaDataExport.h"
#include "export/common/XmlSaveDoc.h"
#include "util/Cp932.h"

namespace fs = std::filesystem;
using fixture::TFixtureAsset;

namespace {

// Builds an asset whose amounts agree with each other: cost goes into both SYUTOKIN and KISOKIN,
// and MATUMISYOUKIN is what remains after depreciation. A cost of 1000000 with depreciation of
// 200000 leaves 800000, the value that later enters the book value total. Pass std::nullopt as the
// date for an asset without one, as the lump-sum assets do.
TFixtureAsset Asset(int kind, const std::string& name, std::int64_t cost, std::int64_t depreciation,
                    std::optional<TDate> date = TDate::FromYmd(2019, 4, 1)) {
    TFixtureAsset a;
    a.GSHOUHOU = kind;
    a.MEISYOU = name;
    a.SYUTODATE = date;
    a.SYUTOKIN = TCurrency::FromYen(cost);
    a.KISOKIN = TCurrency::FromYen(cost);
    a.SYOUKINKEI = TCurrency::FromYen(depreciation);
    a.FUTUSYOUKIN = TCurrency::FromYen(depreciation);
    a.MATUMISYOUKIN = TCurrency::FromYen(cost - depreciation);
    return a;
}

// The body as the file holds it, written from the preview's lines: what must equal the file.
std::string DataXml(const TExportPreview& preview) {
    std::string out = "<DATA>";
    for (const auto& s : preview.Sections) {
        out += "<" + s.FormId + ">";
        for (std::size_t i = 0; i < s.LineCount(); ++i) {
            // Rows are counted from 0 in the preview, but the line attribute in the file starts at
            // 1.
            out += "<" + s.LineElement + " line=\"" + std::to_string(i + 1) + "\">";
            // The position j of a value within its row is also the position of its element name in
            // Names, so the two must stay in the same order.
            s.Lines.ForEachValue(i, [&](std::size_t j, std::string_view v) {
                // The preview holds plain text, and escaping belongs to the file. Names such as
                // 一括<その2> and リース機器&端末 in the fixture would break the comparison without it.
                out += "<" + s.Names[j] + ">" + TXmlSaveDoc::EscapeText(std::string(v)) + "</" + s.Names[j] +
                       ">";
            });
            out += "</" + s.LineElement + ">";
        }
        // A form without a trailer leaves TrailerElement empty and must get no element at all,
        // since even an empty one would differ from the file.
        if (!s.TrailerElement.empty()) {
            out += "<" + s.TrailerElement + ">";
            for (const auto& [name, value] : s.Trailer)
                out += "<" + name + ">" + TXmlSaveDoc::EscapeText(value) + "</" + name + ">";
            out += "</" + s.TrailerElement + ">";
        }
        out += "</" + s.FormId + ">";
    }
    return out + "</DATA>";
}

class ExportPreviewTest : public AssetExportTestBase {
  protected:
    // Sets up an export for the period from 2023-04-01 to 2024-03-31, against which the
    // acquisition dates in the tests are chosen. The export receives a plain pointer to the
    // fixture's connection, which therefore has to outlive it.
    std::unique_ptr<THojinZeiGenkaDataExport> MakeExport() {
        auto exp = std::make_unique<THojinZeiGenkaDataExport>("", 0);
        exp->OutputFile = inst->Documents + "/link.xml";
        exp->CompanyName = "株式会社ゾルメク商事";
        exp->PeriodStart = TDate::FromYmd(2023, 4, 1);
        exp->PeriodEnd = TDate::FromYmd(2024, 3, 31);
        exp->SetDataConnection(conn.get());
        return exp;
    }
};

TEST_F(ExportPreviewTest, LinesTotalsAndTrailersAreThoseOfTheWrittenFile) {
    // This older asset shares the 定額法 form with the 複合機, so that form has two lines. Its totals
    // are sums of both: 3000000 + 1000000 gives 4000000 for the cost, and 2900000 + 800000 gives
    // 3700000 for the book value.
    TFixtureAsset old = Asset(fixture::kStraightLine, "倉庫", 3000000, 100000, TDate::FromYmd(2005, 6, 15));
    old.KANRI = 1;
    Build({
        old,
        Asset(fixture::kStraightLine, "複合機", 1000000, 200000),
        Asset(fixture::kDecliningBalance, "営業車", 2500000, 500000),
        Asset(fixture::kEqualAmortisation, "繰延資産", 600000, 120000),
        Asset(fixture::kSmallAmount, "パソコン", 250000, 250000, TDate::FromYmd(2023, 6, 1)),
        Asset(fixture::kSmallAmount, "前期のパソコン", 280000, 0, TDate::FromYmd(2022, 6, 1)),
        Asset(fixture::kLumpSum, "一括その1", 150000, 50000, std::nullopt),
        Asset(fixture::kLumpSum, "一括<その2>", 180000, 60000, std::nullopt),
        Asset(fixture::kLeasePeriod, "リース機器&端末", 900000, 180000),
    });
    auto exp = MakeExport();
    const std::string output = exp->OutputFile;

    // The preview is built before anything is written, so the check that no file exists has a
    // meaning. OutputFile must also come back unchanged, because the same export object writes the
    // real file further down.
    const TExportPreview preview = BuildExportPreview(*exp);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(fs::exists(output));  // nothing written
    EXPECT_EQ(exp->OutputFile, output);

    // Nine assets give six forms and eight lines: two forms hold two assets each, and the
    // small-amount asset of 2022 falls outside the period. The sections are compared by position,
    // so their order matters too.
    ASSERT_EQ(preview.Sections.size(), 6u);
    const struct {
        const char* formId;
        const char* title;
        std::size_t lines;
        std::vector<std::pair<std::string, std::int64_t>> totals;  // label, total
    } expected[] = {
        {"HJK160119",
         "定額法",
         2,
         {{"取得価額", 4000000}, {"期末帳簿価額", 3700000}, {"当期償却額", 300000}}},
        {"HJK160219",
         "定率法",
         1,
         {{"取得価額", 2500000}, {"期末帳簿価額", 2000000}, {"当期償却額", 500000}}},
        {"HJK160419", "リース期間定額法", 1, {{"取得価額", 900000}, {"当期償却額", 180000}}},
        {"HJK160619", "均等償却", 1, {{"償却基礎額", 600000}, {"当期償却額", 120000}}},
        {"HJK160719", "少額減価償却資産", 1, {{"取得価額", 250000}}},  // the one of the period only
        {"HJK160819", "一括償却資産", 2, {{"取得価額", 330000}, {"当期償却額", 110000}}},
    };
    for (std::size_t i = 0; i < preview.Sections.size(); ++i) {
        const TPreviewSection& s = preview.Sections[i];
        SCOPED_TRACE(s.FormId);
        EXPECT_EQ(s.FormId, expected[i].formId);
        EXPECT_EQ(s.Title, expected[i].title);
        EXPECT_EQ(s.LineCount(), expected[i].lines);
        std::vector<std::pair<std::string, std::int64_t>> totals;
        // Only columns marked as amounts have a meaningful total. Collecting them with their
        // labels also checks which columns are marked and in what order.
        for (const auto& c : s.Columns)
            if (c.Amount) totals.emplace_back(c.Label, s.Total(c));
        EXPECT_EQ(totals, expected[i].totals);
    }
    EXPECT_EQ(preview.LineCount(), 8u);
    EXPECT_EQ(preview.Sections[0].Names.size(), 61u);
    // The name keeps its trailing spaces, since the preview shows the value as the file holds it
    // and not a trimmed one.
    EXPECT_EQ(preview.Sections[0].Lines.Value(0, preview.Sections[0].IndexOf("TEIGAKU_MEISAI_19_0300")),
              "倉庫            ");
    EXPECT_EQ(preview.Sections[2].TrailerElement, "LEASE_OTHER");
    EXPECT_EQ(preview.Sections[5].TrailerElement, "IKKATU_TOUKI");
    ASSERT_EQ(preview.Sections[5].Trailer.size(), 9u);
    // The trailer repeats the cost total of the two lump-sum assets: 150000 + 180000 = 330000.
    EXPECT_EQ(preview.Sections[5].Trailer[0],
              (std::pair<std::string, std::string>{"IKKATU_TOUKI_0200", "330000"}));

    // The file the finish step writes holds exactly these lines.
    WriteLinkFile(*exp);
    // The file is stored in CP932, while the preview and the literals here are UTF-8, so the bytes
    // are decoded before they are compared.
    const std::string file = cp932::Decode(ReadFileBytes(output));
    const std::size_t begin = file.find("<DATA>");
    const std::size_t end = file.find("</DATA>");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // The 7 is the length of the closing tag </DATA>, which makes the compared piece include both
    // tags. What surrounds the body in the file is left out, because the preview does not hold it.
    EXPECT_EQ(file.substr(begin, end + 7 - begin), DataXml(preview));

    // A second look gives the same lines: the first changed nothing the run reads.
    EXPECT_EQ(DataXml(BuildExportPreview(*exp)), DataXml(preview));
}

TEST_F(ExportPreviewTest, NothingToWriteIsTheExportsOwnStop) {
    // The only asset is dated one day before the period starts on 2023-04-01. It is left out, and
    // nothing remains to write.
    Build({Asset(fixture::kSmallAmount, "前期", 100000, 0, TDate::FromYmd(2023, 3, 31))});
    auto exp = MakeExport();
    try {
        BuildExportPreview(*exp);
        // Without this line the test would also pass if no exception came at all.
        ADD_FAILURE() << "no export error";
    } catch (const EDataExportError& e) {
        EXPECT_EQ(e.Code, 16);
    }
    EXPECT_FALSE(fs::exists(exp->OutputFile));
}

// The lines wait in a file without a name and come back whatever order they are looked at in; the
// counts and totals are summed while they are written.
TEST(ExportPreviewBuilderTest, LinesComeBackFromTheirFileInAnyOrder) {
    ScopedTempDir folder;
    TExportPreviewBuilder builder(folder.str());
    // Makes the expected row from its number alone, so any row can be checked later without
    // keeping a copy. Every fifth name is empty, and multiples of 97 replace that with a name of
    // 303 UTF-8 bytes. Rows 0 and 485 are multiples of both and get the long name.
    auto line = [](std::size_t i) {
        std::string name = i % 5 == 0 ? "" : "備品" + std::to_string(i);
        if (i % 97 == 0) name = std::string(300, 'x') + "㈱";  // longer than one length byte
        return std::vector<std::string>{name, "資産 " + std::to_string(i), std::to_string(i * 10)};
    };
    const std::size_t counts[] = {1000, 64, 1};
    std::int64_t expectedTotal = 0;
    for (std::size_t n : counts) {
        builder.BeginSection("HJK160719", "SHOUGAKU_MEISAI",
                             {"SHOUGAKU_MEISAI_0110", "SHOUGAKU_MEISAI_0310", "SHOUGAKU_MEISAI_0500"});
        for (std::size_t i = 0; i < n; ++i) builder.Line(line(i));
        // The section declares three names, so a line of two values is refused. The line counts
        // checked later, 1000 + 64 + 1 = 1065, show that the refused line leaves nothing behind.
        EXPECT_THROW(builder.Line({"two", "values"}), std::logic_error);
        builder.EndSection();
    }
    // Only the first section's total is checked. Its amounts run from 0 to 9990 in steps of 10 and
    // add up to 4995000.
    for (std::size_t i = 0; i < counts[0]; ++i) expectedTotal += static_cast<std::int64_t>(i * 10);
    // Checked before Finish, while the builder still holds its lines, because an emptied folder
    // afterwards would prove less.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "a scratch file with a name";

    const TExportPreview preview = builder.Finish();
    ASSERT_EQ(preview.Sections.size(), 3u);
    EXPECT_EQ(preview.LineCount(), 1065u);
    const TPreviewSection& s = preview.Sections[0];
    EXPECT_EQ(s.Title, "少額減価償却資産");
    ASSERT_EQ(s.Columns.size(), 3u);
    EXPECT_EQ(s.Total(s.Columns[2]), expectedTotal);
    EXPECT_EQ(s.Total(s.Columns[0]), 0);  // not an amount

    // Backwards, jumping between sections, and across block ends.
    for (std::size_t i = counts[0]; i-- > 0;) ASSERT_EQ(s.Lines.Row(i), line(i)) << i;
    // The remainder brings each number into the range of the section at hand: 999 is row 999 of
    // the first section, row 39 of the one with 64 lines and row 0 of the one with a single line.
    // Going through the sections in turn makes every read switch to another section's part of the
    // file.
    for (std::size_t i : {63u, 64u, 999u, 0u, 500u, 65u}) {
        for (std::size_t k = 0; k < 3; ++k) {
            const TPreviewSection& other = preview.Sections[k];
            const std::size_t row = i % other.LineCount();
            EXPECT_EQ(other.Lines.Row(row), line(row)) << k << " " << row;
        }
    }
    // Reads a single value without the whole row, on a row whose name is one of the long ones.
    EXPECT_EQ(s.Lines.Value(97, 0), line(97)[0]);
    // Valid rows run from 0 to 999, so the line count itself is the first row out of range.
    EXPECT_THROW(s.Lines.Row(counts[0]), std::out_of_range);
}

class PreviewStepTest : public ExportTestBase {
  protected:
    ScriptedUI ui;
};

// The step's boxes are those of the finish step; nothing is written and the output file stays.
TEST_F(PreviewStepTest, OutcomesAndTheirBoxes) {
    // Codes 16 and 6 stop with an information box, while code 7 and an unexpected exception give
    // an error box. An export error shows its message and detail, each followed by \r; any other
    // exception shows its own text alone.
    const struct {
        int code;  // export error code; 0 none, -1 an unexpected failure
        bool ok;
        TMsgKind kind;
        const char* box;
    } cases[] = {
        {0, true, TMsgKind::Information, nullptr},
        {16, false, TMsgKind::Information, "止まる\r詳細\r"},
        {6, false, TMsgKind::Information, "止まる\r詳細\r"},
        {7, false, TMsgKind::Error, "止まる\r詳細\r"},
        {-1, false, TMsgKind::Error, "壊れた"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ui.messages.clear();
        ui.progressCaptions.clear();
        TTestExport e("", 0);
        e.OutputFile = env.Documents() + "/out.xml";
        // A body built as plain elements (no fragment): a form with two lines and a trailer.
        e.onData = [&](TXmlSaveDoc& doc) {
            // The failure is thrown from inside the building of the body, so the step has to catch
            // it and close its progress window on the way out.
            if (c.code > 0) throw EDataExportError("止まる", "詳細", c.code);
            if (c.code < 0) throw std::runtime_error("壊れた");
            TXmlNode* data = doc.AddNode(nullptr, "DATA");
            TXmlNode* form = doc.AddNode(data, "HJK160719");
            for (const char* amount : {"1200", "34"}) {
                TXmlNode* line = doc.AddNode(form, "SHOUGAKU_MEISAI", "line", amount);
                doc.AddTextNode(line, "SHOUGAKU_MEISAI_0110", "備品");
                doc.AddTextNode(line, "SHOUGAKU_MEISAI_0500", amount);
            }
        };
        TExportPreview preview;
        EXPECT_EQ(RunPreviewStep(e, preview), c.ok);
        // The progress window is opened in failing cases as well, and a depth of 0 shows that it
        // was closed again in each of them.
        EXPECT_EQ(ui.progressCaptions, std::vector<std::string>{"連動データの明細"});
        EXPECT_EQ(ui.progressDepth, 0);
        EXPECT_FALSE(fs::exists(e.OutputFile));
        EXPECT_EQ(e.OutputFile, env.Documents() + "/out.xml");
        if (!c.box) {
            EXPECT_TRUE(ui.messages.empty());
            ASSERT_EQ(preview.Sections.size(), 1u);
            const TPreviewSection& s = preview.Sections[0];
            EXPECT_EQ(s.Title, "少額減価償却資産");
            EXPECT_EQ(s.LineCount(), 2u);
            ASSERT_EQ(s.Columns.size(), 2u);  // the asset name is not among this body's elements
            EXPECT_EQ(s.Columns[0].Label, "科目");
            // The two amounts 1200 and 34 are summed from plain elements, just as they would be
            // from lines written as a fragment.
            EXPECT_EQ(s.Total(s.Columns[1]), 1234);
            continue;
        }
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].kind, c.kind);
        EXPECT_EQ(ui.messages[0].text, c.box);
        // This list is not cleared between the cases, so only its last entry belongs to the box
        // just shown.
        EXPECT_EQ(ui.progressDepthAtMessage.back(), 0);  // after the progress window closed
    }
}

}  // namespace
