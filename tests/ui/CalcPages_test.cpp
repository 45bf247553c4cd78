/*
 * Drives the calculation pages with simulated mouse and key events and checks the period, layout
 * and values they hand on. Page3 puts a page on a window and applies the settings of one product
 * code; a test then calls Prepare with a DataSet, acts on the period panel and reads Choice,
 * Values or LeavePage. Messages go to the ScriptedUI inside Page3, so no box waits for a person.
 * Period choices are cell numbers counted from 0, not month numbers. The equity page is built
 * directly, without Page3.
 */
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "CalcPage3.h"
#include "CalcPage9.h"
#include "ScriptedUI.h"
#include "TestEnv.h"
#include "app/UserInterface.h"
#include "controls/KikanPanel16.h"
#include "db/AccInfo.h"
#include "export/ComDataExport.h"

namespace {

TDate D(int y, int m, int d) {
    return TDate::FromYmd(y, m, d);
}

// The export object of a sibling product: only its identity and the fields the page fills matter.
class TStandInExport : public TComDataExport {
  public:
    TStandInExport(const std::string& code, const std::string& reportId) : TComDataExport("", 0) {
        SetProductIdentity(code, reportId);
    }
    void SetDataNode(TXmlSaveDoc&) override {}
};

// kaisino counts the months of the term from 1. With a term from 2024-04-01, kaisino 1 makes KAISI
// the same day and kaisino 5 makes it 2024-08-01.
TACCINF DataSet(TDate kishu, TDate kimatu, int kaisino, int taxdefuh = 0) {
    TACCINF a;
    a.KISHU = kishu;
    a.KIMATU = kimatu;
    a.KAISINO = kaisino;
    a.KAISI = kishu.AddMonths(kaisino - 1);
    a.SIME = 99;
    a.TAXDEFUH = taxdefuh;
    return a;
}

// One page as the window holds it, with the product's creation settings made.
struct Page3 {
    // Declared before window, so it is destroyed after the page. That matters because the income
    // tax test changes ex.IncomeKind after ApplyProductSettings and expects the next Prepare to
    // see the change.
    TStandInExport ex;
    QWidget window;
    // Owned by window through Qt's parent link, so it must not be deleted here.
    TCalcPage3* page;
    ScriptedUI ui;

    Page3(const char* code, const char* reportId = "X") : ex(code, reportId) {
        window.resize(677, 390);
        page = new TCalcPage3(&window);
        page->setGeometry(0, 0, 677, 390);
        page->ApplyProductSettings(ex);
    }
    // Needed before mouse or key events. A failing QVERIFY returns from this helper only; the test
    // that called it runs on.
    void Show() {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    TxKikanPanel16* Panel() const { return page->xKikanPanel3a(); }
    void Click(int cell) { QTest::mouseClick(Panel(), Qt::LeftButton, {}, Panel()->CellRect(cell).center()); }
    std::pair<int, int> Choice() const { return {Panel()->Stno(), Panel()->Edno()}; }
    // What the page told the person; every box of these pages is an information with OK.
    std::vector<std::string> Told() const {
        // A box of another kind is kept with a prefix instead of being dropped, so the comparison
        // fails and shows its text.
        std::vector<std::string> told;
        for (const auto& m : ui.messages)
            told.push_back(m.kind == TMsgKind::Information && m.buttons == TMsgButtons::Ok
                               ? m.text
                               : "unexpected box: " + m.text);
        return told;
    }
};

const std::string kMidYear = "期中開始のため、計算対象期間は「通期」を設定します。\r";

}  // namespace

// The calculation page must hand on exactly the period the product's rules allow, and show each
// product code's own layout.
class CalcPagesTest : public QObject {
    Q_OBJECT

  private:
    // The program's folders, for as long as the test object lives.
    const ScopedPlatformRoot root_;

  private slots:

    // The expected numbers show that cells are not plain months. In a term from April, June is
    // cell 2, August is cell 5 and October is cell 8: an extra cell lies between June and August,
    // and cell 7 follows September. A full year therefore ends at 15 and a six-month term at 7.
    void preparedFromTheDataSet() {
        Page3 p("HJ");
        QVERIFY(p.page->lblKikanComment()->isHidden());
        // The last argument is the tax setting: 1 is expected to check RadioButton3b, and 0 in the
        // next call RadioButton3a.
        p.page->Prepare(DataSet(D(2024, 4, 1), D(2025, 3, 31), 1, 1));
        QCOMPARE(p.Choice(), std::make_pair(0, 15));
        QCOMPARE(p.Panel()->LastNo(), 15);
        QCOMPARE(p.Panel()->Cell(0)->text(), QStringLiteral("4"));
        QVERIFY(!p.Panel()->KikanMove());
        QVERIFY(p.page->RadioButton3b()->isChecked());
        QVERIFY(!p.page->lblKikanComment()->isHidden());

        // A short first year, tax-inclusive; an unknown tax setting leaves the buttons alone.
        p.page->Prepare(DataSet(D(2024, 4, 1), D(2024, 9, 30), 1, 0));
        QCOMPARE(p.Choice(), std::make_pair(0, 7));
        QVERIFY(p.page->RadioButton3a()->isChecked());
        // The previous Prepare left 3a checked. Moving to 3b by hand shows that setting 2 keeps
        // the person's choice and does not fall back to a default.
        p.page->RadioButton3b()->setChecked(true);
        p.page->Prepare(DataSet(D(2024, 4, 1), D(2025, 3, 31), 3, 2));
        QVERIFY(p.page->RadioButton3b()->isChecked());
        QCOMPARE(p.Choice(), std::make_pair(2, 15));
        QCOMPARE(p.Panel()->FirstSelectable(), 2);
    }

    void halfOrFullYearByMouse() {
        Page3 p("HJ");
        p.page->Prepare(DataSet(D(2024, 4, 1), D(2025, 3, 31), 1));
        p.Show();
        // Under this product's rule, cells 4 and 1 widen to the half year, 0 to 7, and cell 10 to
        // the full year, 0 to 15.
        p.Click(4);
        QCOMPARE(p.Choice(), std::make_pair(0, 7));
        p.Click(10);
        QCOMPARE(p.Choice(), std::make_pair(0, 15));
        p.Click(1);
        QCOMPARE(p.Choice(), std::make_pair(0, 7));
        QVERIFY(p.Told().empty());
        auto v = p.page->Values();
        // StartDate is the end of the first cell's period, so cell 0 gives 30 April and not 1
        // April.
        QCOMPARE(v.StartDate, D(2024, 4, 30));
        QCOMPARE(v.EndDate, D(2024, 9, 30));
    }

    void midYearStartTakesTheFullYearWithOneBox() {
        Page3 p("RC");
        p.page->Prepare(DataSet(D(2024, 4, 1), D(2025, 3, 31), 5));
        p.Show();
        QCOMPARE(p.Choice(), std::make_pair(5, 15));
        // The end asked for is cell 9, but the choice stays at 5 to 15 and the page says why,
        // once.
        p.Click(9);
        QCOMPARE(p.Choice(), std::make_pair(5, 15));
        QCOMPARE(p.Told(), std::vector<std::string>{kMidYear});
        // The full year again: nothing to say.
        p.Click(15);
        QCOMPARE(p.Told().size(), std::size_t(1));
        QVERIFY(p.page->LeavePage());
        QCOMPARE(p.Told().size(), std::size_t(1));
        // SetEdno changes the panel without a click, so the rule for clicks has not run. LeavePage
        // has to correct the end from 7 back to 15 itself, and it still lets the person go on.
        p.Panel()->SetEdno(7);
        QVERIFY(p.page->LeavePage());
        QCOMPARE(p.Choice(), std::make_pair(5, 15));
        // The text on leaving is worded differently from kMidYear, the one for a click, so the
        // constant cannot be used here.
        QCOMPARE(p.Told().back(), "期中開始のため、計算対象期間は通期に設定します。\r");
    }

    void keysHandTheChoiceToTheRulesToo() {
        Page3 p("HJ");
        p.page->Prepare(DataSet(D(2024, 4, 1), D(2025, 3, 31), 1));
        p.Show();
        p.Panel()->setFocus();
        QTest::keyClick(p.Panel(), Qt::Key_Right);  // single cells: cell 1
        QTest::keyClick(p.Panel(), Qt::Key_Return);
        // The keys chose cell 1 alone; the half-year rule widens it to 0 to 7, just as a click on
        // cell 1 does.
        QCOMPARE(p.Choice(), std::make_pair(0, 7));
    }

    void consumptionTaxPeriodsAndTheReportsLimit() {
        Page3 p("SY", "SY31");
        // Both states are set before Prepare, by ApplyProductSettings in Page3's constructor. For
        // HJ the panel's KikanMove is false; here it is true, which the drag below relies on.
        QVERIFY(p.page->GroupBox3b()->isHidden());
        QVERIFY(p.Panel()->KikanMove());
        p.page->Prepare(DataSet(D(2019, 4, 1), D(2020, 3, 31), 1));
        p.Show();
        // The press lands on cell 3, yet the expected start is 2, the June cell. The moves pass
        // through the cells in between, as a hand would drag.
        QTest::mousePress(p.Panel(), Qt::LeftButton, {}, p.Panel()->CellRect(3).center());
        for (int c = 4; c <= 6; ++c) QTest::mouseMove(p.Panel(), p.Panel()->CellRect(c).center());
        QTest::mouseRelease(p.Panel(), Qt::LeftButton, {}, p.Panel()->CellRect(6).center());
        QCOMPARE(p.Choice(), std::make_pair(2, 6));

        QVERIFY(!p.page->LeavePage());  // ends 2019-09-30
        QCOMPARE(p.ui.messages2.size(), std::size_t(1));
        QCOMPARE(p.ui.messages2[0].Caption, std::string("情報"));
        QCOMPARE(p.ui.messages2[0].Lines.size(), std::size_t(2));
        QCOMPARE(p.ui.messages2[0].Lines[1].Color, 0x0000FFu);

        p.Panel()->SetEdno(8);
        QVERIFY(p.page->LeavePage());
        // The count is still 1, so accepting October added no second box.
        QCOMPARE(p.ui.messages2.size(), std::size_t(1));
        auto v = p.page->Values();
        QCOMPARE(v.StartNo, 2);
        QCOMPARE(v.EndNo, 8);
        QCOMPARE(v.EndDate, D(2019, 10, 31));
    }

    void overviewProductTakesTheClosingPeriodAlong() {
        Page3 p("UG_G");
        p.page->Prepare(DataSet(D(2024, 4, 1), D(2025, 3, 31), 1));
        p.Show();
        // A month next to its closing cell takes that cell along: 6 becomes 7 and 14 becomes 15.
        // Cell 5 has no closing cell after it and stays the end.
        p.Click(6);
        QCOMPARE(p.Choice(), std::make_pair(0, 7));
        p.Click(14);
        QCOMPARE(p.Choice(), std::make_pair(0, 15));
        p.Click(5);
        QCOMPARE(p.Choice(), std::make_pair(0, 5));
        p.page->RadioButton3b()->setChecked(true);
        auto v = p.page->Values();
        QCOMPARE(v.TaxMode, 1);
        // LastNo describes the whole term, so it remains 15 although the choice ends at 5.
        QCOMPARE(v.LastNo, 15);
        QCOMPARE(v.EndDate, D(2024, 8, 31));
    }

    void incomeTaxLayoutsByIncomeKind() {
        // A group at the top, period or income, leaves the tax group at 172 and the switch at 240.
        // With neither shown, as for kinds 3 and 4, both move up, to 48 and 172.
        struct Case {
            int incomeKind;
            bool periodShown, incomeShown;
            QPoint taxAt, switchAt;
            bool taxEnabled;
            const char* label3a;
            const char* switchText;
        } cases[] = {
            {0,
             true,
             false,
             {24, 172},
             {24, 240},
             true,
             "計算条件を指定してください。",
             "「給料賃金の内訳」を始めとした情報を含める"},
            {1,
             false,
             true,
             {24, 172},
             {24, 240},
             false,
             "連動情報を指定してください。",
             "「給料賃金の内訳」を始めとした情報を含める"},
            {2,
             false,
             true,
             {24, 172},
             {24, 240},
             false,
             "連動情報を指定してください。",
             "「給料賃金の内訳」を始めとした情報を含める"},
            {3,
             false,
             false,
             {24, 48},
             {24, 172},
             false,
             "連動情報を指定してください。",
             "「給料賃金の内訳」を始めとした情報を含める"},
            {4,
             false,
             false,
             {24, 48},
             {24, 172},
             false,
             "連動情報を指定してください。",
             "「収入金額の内訳」を始めとした情報を含める"},
        };
        // One page for every data set in turn: each layout starts from the designed page.
        Page3 p("ST");
        QVERIFY(!p.page->GroupSyotokuRendo()->isHidden());
        QVERIFY(!p.page->checkSinkokuUtiwake()->isChecked());
        for (const auto& c : cases) {
            // Must be set before Prepare, which lays out the page by this kind.
            p.ex.IncomeKind = c.incomeKind;
            p.page->Prepare(DataSet(D(2024, 1, 1), D(2024, 12, 31), 1));
            const QByteArray name = QByteArray::number(c.incomeKind);
            // isHidden is used because this test does not show the window; isVisible would be
            // false for every group. The kind's number is the failure text and tells which case
            // broke.
            QVERIFY2(p.page->GroupBox3a()->isHidden() != c.periodShown, name);
            QVERIFY2(p.page->GroupBox3c()->isHidden() != c.incomeShown, name);
            if (c.incomeShown) QCOMPARE(p.page->GroupBox3c()->pos(), QPoint(24, 48));
            QCOMPARE(p.page->GroupBox3b()->pos(), c.taxAt);
            QCOMPARE(p.page->GroupSyotokuRendo()->pos(), c.switchAt);
            QVERIFY2(p.page->GroupBox3b()->isEnabled() == c.taxEnabled, name);
            QCOMPARE(p.page->Label3a()->text(), QString::fromUtf8(c.label3a));
            QCOMPARE(p.page->checkSinkokuUtiwake()->text(), QString::fromUtf8(c.switchText));
            QCOMPARE(p.page->Label3b()->text(),
                     QString::fromUtf8(
                         c.incomeKind == 0
                             ? "計算条件が正しく指定されているか確認し、[次へ]をクリックしてください。"
                             : "正しく指定されているか確認し、[次へ]をｸﾘｯｸしてください。"));
            if (c.incomeShown) {
                // Kinds 1 and 2 share a layout that starts on 3c. The first pass leaves 3d
                // checked, so the second also proves that Prepare resets the buttons.
                QVERIFY(p.page->RadioButton3c()->isChecked());
                p.page->RadioButton3d()->setChecked(true);
                QCOMPARE(p.page->Values().IncomeKind, 2);
            } else {
                QCOMPARE(p.page->Values().IncomeKind, c.incomeKind);
            }
        }
        p.page->checkSinkokuUtiwake()->setChecked(true);
        QVERIFY(p.page->Values().IncludeBreakdown);
    }

    void equityStatementPage() {
        QWidget window;
        auto* page = new TCalcPage9(&window);
        page->ApplyProductSettings();
        QVERIFY(page->Sakusei());
        QCOMPARE(page->KamokuList9a()->rowCount(), 8);
        QCOMPARE(page->KamokuList9b()->rowCount(), 7);
        QVERIFY(page->KamokuList9a()->isEnabled());

        page->SakuseiCheck9()->click();
        QVERIFY(!page->Sakusei());
        QVERIFY(!page->KamokuList9a()->isEnabled());
        QVERIFY(!page->Memo9()->isEnabled());
        QCOMPARE(page->KamokuList9b()->palette().color(QPalette::Text), QColor(Qt::gray));
        page->SakuseiCheck9()->click();
        QCOMPARE(page->KamokuList9b()->palette().color(QPalette::Text), QColor(Qt::black));

        // The click above checked the box again, so the false from Sakusei comes from Prepare.
        // Prepare(1) must then undo the lock on the same page.
        page->Prepare(3);  // a medical corporation
        QVERIFY(!page->Sakusei());
        QVERIFY(!page->SakuseiCheck9()->isEnabled());
        QVERIFY(!page->NoticePanel()->isHidden());
        QVERIFY(!page->KamokuList9a()->isEnabled());
        page->Prepare(1);
        QVERIFY(page->SakuseiCheck9()->isEnabled());
        QVERIFY(page->NoticePanel()->isHidden());
    }
};

// QTEST_MAIN creates the QApplication the widgets need. The moc include follows because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(CalcPagesTest)
#include "CalcPages_test.moc"
