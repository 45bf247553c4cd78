/*
 * Checks the SYSTEM and BASIC nodes that an export writes under the document's root element. The
 * tests prepare a TTestExport, run SetSystemNode and then SetBasicNode on a fresh TXmlSaveDoc, and
 * compare the nodes with the compact text that Describe() makes of them. The order matters: the
 * root exists once SetSystemNode has run, and BASIC is then looked up as the root's second child.
 * What BASIC holds depends on the report id, for one id also on the function id, and on the
 * export's fields.
 */
#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "util/Cp932.h"

namespace {

// Expected at the end of BASIC for RC25 and HJ21 and for no other id in the cases. It stays the
// same when the company name or the dates are empty.
const std::string kPattern =
    "PATTERN(BS(CA(Doubtful=A2),PPE(DepImp=B6),IOA(Doubtful=C2,DepImp=D6)),PL(Sales=E3,Cos=F1,Sga=G1))";
const std::string kPeriod = "JIGYOUNENDOFROM=20240401,JIGYOUNENDOTO=20250331";

struct BasicCase {
    const char* reportId;
    int functionId;  // given as the launch value
    // Null keeps the values from MakeExport. The loop tests for it, because calling an empty
    // std::function throws.
    std::function<void(TComDataExport&)> setup;
    std::string expected;  // Describe() of BASIC
};

}  // namespace

class ReportNodesTest : public ExportTestBase {
  protected:
    std::unique_ptr<TTestExport> MakeExport(const std::string& reportId, int functionId) {
        // Function 1 is launched as 0, which the SYSTEM test shows being written as FUNCTIONID 1;
        // other numbers are passed unchanged.
        auto exp = std::make_unique<TTestExport>("", functionId == 1 ? 0 : functionId);
        exp->SetProductIdentity(exp->ProductCode(), reportId);
        exp->CompanyName = "㈱ゼノワ";
        exp->PeriodStart = TDate::FromYmd(2024, 4, 1);
        exp->PeriodEnd = TDate::FromYmd(2025, 3, 31);
        return exp;
    }
};

TEST_F(ReportNodesTest, SystemNodeCarriesReportAndVersions) {
    // Product and Version come back as PROGRAMNAME and PROGRAMVER, while CONNECTEDPROGRAMVER is
    // 12.0.0 and not the 12.3.4 given here.
    WriteRegistry("[\\SOFTWARE\\ZORMEK\\VORLINZAIMU12]\r\nProduct=ヴォルリン財務\r\nVersion=12.3.4\r\n");
    const struct {
        int launch;
        const char* functionId;
    } cases[] = {{0, "1"}, {5, "5"}};
    for (const auto& c : cases) {
        TTestExport exp("", c.launch);
        TXmlSaveDoc doc("1.0", "Shift_JIS");
        exp.SetSystemNode(doc);
        ASSERT_NE(doc.Root(), nullptr);
        EXPECT_EQ(Describe(*doc.Root()),
                  std::string("REPORT(SYSTEM(GYOUMUPREFIX=RC25,VERSION=1,FUNCTIONID=") + c.functionId +
                      ",CONNECTEDPROGRAMVER=12.0.0,PROGRAMNAME=ヴォルリン財務,PROGRAMVER=12.3.4))");
    }
}

TEST_F(ReportNodesTest, BasicNodeByReportId) {
    auto set = [](auto fn) { return std::function<void(TComDataExport&)>(fn); };
    const std::string corporate = "BASIC(KOMONSAKINAME=㈱ゼノワ," + kPeriod + ")";
    const std::string withPattern = "BASIC(KOMONSAKINAME=㈱ゼノワ," + kPeriod + "," + kPattern + ")";
    // ST14 is the one id here whose layout depends on the function: 1 and 3 give AOSIROKUBUN and
    // SYOTOKUSYURUI, 2 and 4 give HASUU_SYOUKYAKU. That last value maps from FractionRule: 1
    // becomes 3, 2 stays 2, and both the untouched default and the out-of-range 7 become 1.
    const BasicCase cases[] = {
        {"RC25", 1, nullptr, withPattern},
        {"HJ21", 1, nullptr, withPattern},
        {"HJ16", 1, nullptr, corporate},
        {"HJ13", 1, nullptr, corporate},
        {"UG16", 1, nullptr, corporate},
        {"UG13", 1, nullptr, corporate},
        {"HJ18", 1, nullptr, corporate},
        {"HJ19", 1, nullptr, corporate},
        {"RC25", 1, set([](TComDataExport& e) { e.CompanyName.clear(); }),
         "BASIC(KOMONSAKINAME=," + kPeriod + "," + kPattern + ")"},
        {"RC25", 1, set([](TComDataExport& e) {
             // A default TDate is not left out or written empty: it appears as 18991230.
             e.PeriodStart = TDate();
             e.PeriodEnd = TDate();
         }),
         "BASIC(KOMONSAKINAME=㈱ゼノワ,JIGYOUNENDOFROM=18991230,JIGYOUNENDOTO=18991230," + kPattern + ")"},
        {"SY13", 1, set([](TComDataExport& e) {
             // With these three set, the first four codes come out as 2, and SHIIREZEIGAKUKEISAN
             // is present but empty.
             e.SimplifiedTax = 1;
             e.PileUpMethod = 1;
             e.CorpPersonKind = 2;
         }),
         "BASIC(KOMONSAKINAME=㈱ゼノワ," + kPeriod +
             ",HOUJINKOJINKUBUN=2,KAZEIKUBUN=2,KEIKASHOCHIKAZEISHISAN=2,URIAGEZEIGAKUKEISAN=2,"
             "SHIIREZEIGAKUKEISAN=)"},
        {"SY26", 1, set([](TComDataExport& e) { e.CorpPersonKind = 1; }),
         "BASIC(KOMONSAKINAME=㈱ゼノワ," + kPeriod +
             ",HOUJINKOJINKUBUN=1,KAZEIKUBUN=1,KEIKASHOCHIKAZEISHISAN=1,URIAGEZEIGAKUKEISAN=1,"
             "SHIIREZEIGAKUKEISAN=1)"},
        {"SY31", 1, set([](TComDataExport& e) {
             // Values out of range still give valid codes: kind 3 falls back to 1, and method 7
             // yields 2 in both calculation fields, where SY26 with the method untouched yields 1.
             e.PileUpMethod = 7;
             e.CorpPersonKind = 3;
         }),
         "BASIC(KOMONSAKINAME=㈱ゼノワ," + kPeriod +
             ",HOUJINKOJINKUBUN=1,KAZEIKUBUN=1,KEIKASHOCHIKAZEISHISAN=1,URIAGEZEIGAKUKEISAN=2,"
             "SHIIREZEIGAKUKEISAN=2)"},
        {"ST14", 1, set([](TComDataExport& e) { e.IncomeKind = 3; }),
         "BASIC(KOMONSAKINAME=㈱ゼノワ,AOSIROKUBUN=1," + kPeriod + ",SYOTOKUSYURUI=3)"},
        {"ST14", 3, nullptr, "BASIC(KOMONSAKINAME=㈱ゼノワ,AOSIROKUBUN=1," + kPeriod + ",SYOTOKUSYURUI=0)"},
        {"ST14", 2, nullptr, "BASIC(KOMONSAKINAME=㈱ゼノワ," + kPeriod + ",HASUU_SYOUKYAKU=1)"},
        {"ST14", 4, set([](TComDataExport& e) { e.FractionRule = 1; }),
         "BASIC(KOMONSAKINAME=㈱ゼノワ," + kPeriod + ",HASUU_SYOUKYAKU=3)"},
        {"ST14", 2, set([](TComDataExport& e) { e.FractionRule = 2; }),
         "BASIC(KOMONSAKINAME=㈱ゼノワ," + kPeriod + ",HASUU_SYOUKYAKU=2)"},
        {"ST14", 2, set([](TComDataExport& e) { e.FractionRule = 7; }),
         "BASIC(KOMONSAKINAME=㈱ゼノワ," + kPeriod + ",HASUU_SYOUKYAKU=1)"},
    };
    for (const auto& c : cases) {
        auto exp = MakeExport(c.reportId, c.functionId);
        if (c.setup) c.setup(*exp);
        TXmlSaveDoc doc("1.0", "Shift_JIS");
        exp->SetSystemNode(doc);
        exp->SetBasicNode(doc);
        // Stops the test here if BASIC is missing, since the next statement indexes child 1.
        ASSERT_EQ(doc.Root()->Children().size(), 2u) << c.reportId;
        EXPECT_EQ(Describe(*doc.Root()->Children()[1]), c.expected)
            << c.reportId << " function " << c.functionId;
    }
}

// The id is matched with its case, so rc25 fails where RC25 works, and ST14 fails for function 5
// although the id itself is known. BASIC and the company name are already in the tree when the
// error is raised and are not taken back.
TEST_F(ReportNodesTest, UnsupportedReportIdRaisesAfterBasicAndCompanyName) {
    const struct {
        const char* reportId;
        int functionId;
    } cases[] = {{"ST14", 5}, {"XX99", 1}, {"rc25", 1}, {"", 1}};
    for (const auto& c : cases) {
        auto exp = MakeExport(c.reportId, c.functionId);
        TXmlSaveDoc doc("1.0", "Shift_JIS");
        exp->SetSystemNode(doc);
        try {
            exp->SetBasicNode(doc);
            // Records the failure without leaving the test, so the remaining ids are still tried.
            ADD_FAILURE() << c.reportId << ": no error";
        } catch (const EDataExportError& e) {
            EXPECT_STREQ(e.what(), "業務Prefixが条件に加えられていません。");
            EXPECT_EQ(e.Detail, "SetBasicNode(BASICﾉｰﾄﾞを作成)");
            EXPECT_EQ(e.Code, 256);
        }
        ASSERT_EQ(doc.Root()->Children().size(), 2u);
        EXPECT_EQ(Describe(*doc.Root()->Children()[1]), "BASIC(KOMONSAKINAME=㈱ゼノワ)") << c.reportId;
    }
}

TEST_F(ReportNodesTest, CompanyNameWithAmpersandIsEscapedInTheFile) {
    auto exp = MakeExport("RC25", 1);
    exp->CompanyName = "A&B";
    TXmlSaveDoc doc("1.0", "Shift_JIS");
    exp->SetSystemNode(doc);
    exp->SetBasicNode(doc);
    // The searched text is plain ASCII, so it can be found in the encoded bytes without decoding
    // them.
    EXPECT_NE(doc.ToBytes().find("<KOMONSAKINAME>A&amp;B</KOMONSAKINAME>"), std::string::npos);
}
