#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "CalcPage3.h"
#include "CalcPage9.h"
#include "FamilyExport.h"
#include "Form1.h"
#include "Installation.h"
#include "InstallationTest.h"
#include "LogonBox.h"
#include "ModalAnswer.h"
#include "TestEnv.h"
#include "WizardProgram.h"
#include "WizardRoad.h"
#include "app/AppInfo.h"
#include "app/SystemDef.h"
#include "controls/KikanPanel16.h"
#include "controls/Wizard.h"
#include "db/DbError.h"
#include "db/Logon.h"
#include "db/SettingsStore.h"
#include "db/fb/FbConnection.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"
#include "export/HojinZeiGenkaDataExport.h"
#include "selection/ProcessingRegistry.h"
#include "util/Cp932.h"
#include "wizard/LinkSettingsCarry.h"

namespace {

// The Japanese literals are decoded as UTF-8, so that they can equal the text of a widget.
QString Q(const char* text) {
    return QString::fromUtf8(text);
}

// The selection window's stand-in: confirms the folder it is told.
std::string gFolder;

class TStandInSelection final : public IProcessingUnit {
  public:
    int Execute(bool) override {
        // The chosen folder travels through the global DataPath; the return value 1 only says that
        // the choice was confirmed.
        SystemDef().DataPath = gFolder;
        return 1;
    }
    void SetParams(const TParamText&) override {}
};

// Opens a connection of the test's own beside the program's. The caller owns it and must keep it
// alive longer than a TFbTransaction built on it, which declaring it first ensures.
std::unique_ptr<TFbConnection> Attach(const std::string& database) {
    return TFbConnection::Attach({"", database, "SYSDBA", "", "", "SJIS_0208"});
}

// UTF-8 in memory, cp932 in the file. The amount 1100 becomes 1110 later in the test, which tells
// the stored settings from those brought back.
const std::string kSettings = "[HJ_株主資本等変動計算書]\r\n資本金=1100\r\n";

}  // namespace

// The calculation pages inside the wizard window, for the products of the family that show them.
class Form1CalcPagesTest : public TInstallationTest {
    Q_OBJECT

  private:
    // An empty list is allowed: the window can be created and its pages looked at without a data
    // set.
    void Build(std::vector<fixture::TDataSetOptions> dataSets) {
        fixture::TInstallationOptions o;
        o.DataSets = std::move(dataSets);
        MakeInstallation(o);
    }

    // Gives null for a product without page3, which is how the tests recognise its absence.
    static TCalcPage3* Page3(TForm1* form) { return form->findChild<TCalcPage3*>(QStringLiteral("page3")); }

  private slots:
    void init() {
        Begin();
        // The factory hands out the address of one static unit, so the receiver must not delete it
        // and the same object serves all the tests.
        ProcessingRegistry().Register<TStandInSelection>("QvDataSenkaku", [] {
            static TStandInSelection unit;
            return &unit;
        });
    }

    void cleanup() { End(); }

    void productsWithThePageShowItTheirWay() {
        Build({});
        struct Case {
            const char* code;
            // equityPage stands for page9, taxShown for GroupBox3b and linkItemsShown for
            // GroupSyotokuRendo. SY is the one row with a moving period and no tax group, ST the
            // one row with the link items.
            bool equityPage, kikanMove, taxShown, linkItemsShown;
        } cases[] = {
            {"HJ", true, false, true, false},  {"RC", true, false, true, false},
            {"SY", false, true, false, false}, {"UG_G", false, false, true, false},
            {"UG", false, false, true, false}, {"ST", false, false, true, true},
        };
        for (const auto& c : cases) {
            TForm1 form({}, FamilyFactory(c.code));
            QVERIFY(form.Created());
            TCalcPage3* page = Page3(&form);
            QVERIFY2(page, c.code);
            QCOMPARE(page->xKikanPanel3a()->KikanMove(), c.kikanMove);
            // The form is not shown here, so isVisible() would be false for its children whatever
            // the product. isHidden() tells whether the group itself was hidden.
            QCOMPARE(!page->GroupBox3b()->isHidden(), c.taxShown);
            QCOMPARE(!page->GroupSyotokuRendo()->isHidden(), c.linkItemsShown);
            auto* page9 = form.findChild<TCalcPage9*>(QStringLiteral("page9"));
            QCOMPARE(page9 != nullptr, c.equityPage);
            if (page9) QVERIFY(page9->SakuseiCheck9()->isChecked());
        }
        // UG_G is not in this list although its code ends the same way: it does have page3, as the
        // table above expects.
        for (const char* code : {"HJ_G", "ST_G", "RC_G"}) {
            TForm1 form({}, FamilyFactory(code));
            QVERIFY(!Page3(&form));
            QVERIFY(!form.findChild<TCalcPage9*>());
        }
    }

    // The road of the corporate-tax product: the first half chosen on page3 reaches the export object
    // and the summary, and the link settings go out to ZnRendo.ini and come back after the finish.
    void corporateTaxRoadToTheSummaryAndBack() {
        fixture::TDataSetOptions d;
        d.SHOUGOU = "株式会社ゾルメク商事";
        d.NENDO = 20;
        d.KISHU = TDate::FromYmd(2024, 4, 1);
        d.KIMATU = TDate::FromYmd(2025, 3, 31);
        d.KAISINO = 1;
        // This 1 is expected again as the checked RadioButton3b, the 税抜き line of the summary and
        // TaxMode 1.
        d.TAXDEFUH = 1;
        d.Assets.push_back({});
        d.Facilities.push_back({" ", "全社", 0});
        Build({d});
        {
            // The connection closes with this block, and the commit comes before that, so the
            // wizard finds the settings stored when it opens the same database.
            auto conn = Attach(inst_.DataSets[0].DataFile);
            TFbTransaction tx(*conn);
            tx.Start();
            TFbStatement st(tx, "UPDATE SISETUMST SET XSTR7=:X WHERE SCODE=' '");
            st.SetString("X", kSettings);
            st.Execute();
            tx.Commit();
        }
        const std::string output = inst_.Root + "/hj.xml";
        const std::string znRendo = inst_.TempDir + "/ZnRendo.ini";
        {
            // The program lives only in this block. The output file and the database are looked at
            // after it has gone.
            auto program = StartLoggedOn({}, FamilyFactory("HJ"));
            TForm1* form = program->Form();
            QCOMPARE(form->Wizard1()->Pages().join(QLatin1Char(' ')),
                     QStringLiteral("page1 page2 page3 page9 page4 page5"));
            ClickNext(form);
            gFolder = inst_.DataSets[0].Folder;
            form->btnDataSentakuClick();
            ClickNext(form);
            QCOMPARE(form->Wizard1()->ActivePage(), QStringLiteral("page3"));
            // The settings are already in the file on arrival at page3, before anything is chosen
            // there.
            QCOMPARE(ReadFileBytes(znRendo), cp932::Encode(kSettings));

            TCalcPage3* page = Page3(form);
            TxKikanPanel16* panel = page->xKikanPanel3a();
            QCOMPARE(panel->Cell(0)->text(), QStringLiteral("4"));
            // Stno and Edno are cell indices, and the whole range 0 to 15 is selected at first.
            QCOMPARE(std::make_pair(panel->Stno(), panel->Edno()), std::make_pair(0, 15));
            QVERIFY(page->RadioButton3b()->isChecked());
            QVERIFY(!page->lblKikanComment()->isHidden());
            // A click on cell 4 selects 0 to 7, not a single cell. The indices do not count months
            // from April: 7 would then be November, while the summary below ends in September.
            QTest::mouseClick(panel, Qt::LeftButton, {}, panel->CellRect(4).center());
            QCOMPARE(std::make_pair(panel->Stno(), panel->Edno()), std::make_pair(0, 7));

            ClickNext(form);
            QCOMPARE(form->Wizard1()->ActivePage(), QStringLiteral("page9"));
            ClickNext(form);
            form->findChild<QLineEdit*>(QStringLiteral("Edit4a"))->setText(QString::fromStdString(output));
            ClickNext(form);
            QCOMPARE(form->Wizard1()->ActivePage(), QStringLiteral("page5"));
            const QStringList lines = form->findChild<QPlainTextEdit*>(QStringLiteral("Memo5b"))
                                          ->toPlainText()
                                          .split(QLatin1Char('\n'));
            QVERIFY2(lines.contains(Q(" 計算対象期間  : 2024年 4月 ～ 24年 9月")),
                     qPrintable(lines.join('|')));
            QVERIFY(lines.contains(Q(" 消費税計算区分: 税抜き")));
            QVERIFY(lines.contains(Q("【制限事項】")));
            const TComDataExport& ex = form->Export();
            QCOMPARE(ex.StartNo, 0);
            QCOMPARE(ex.EndNo, 7);
            // LastNo keeps the end of the whole range; only EndNo follows the click.
            QCOMPARE(ex.LastNo, 15);
            QCOMPARE(ex.TaxMode, 1);

            // The settings as the export leaves them come back into the data set.
            const std::string changed = "[HJ_株主資本等変動計算書]\r\n資本金=1110\r\n";
            // The temporary stream is closed at the end of this statement, so the changed bytes
            // are on disk before Finish is clicked.
            std::ofstream(znRendo, std::ios::binary | std::ios::trunc) << cp932::Encode(changed);
            bool found = false;
            OnNextModal<QMessageBox>(&found, [](QMessageBox* box) { box->buttons().at(0)->click(); });
            ClickNext(form);  // Finish
            QVERIFY(found);
            QCOMPARE(form->ResultCode(), 0);
        }
        QVERIFY(std::filesystem::exists(output));
        auto conn = Attach(inst_.DataSets[0].DataFile);
        TFbTransaction tx(*conn);
        tx.Start();
        // type starts as kText, so the kMemo expected below can only come from the read.
        std::string type = regtype::kText, memo;
        AccRegBlobGet(tx, kLinkSettingsGroup, kLinkSettingsKey, type, memo);
        TFbStatement st(tx, "SELECT XSTR7 FROM SISETUMST WHERE SCODE=' '");
        st.Execute();
        QVERIFY(st.Fetch());
        // The settings have moved: the facility's row is emptied, and the registry entry holds
        // them with 1110.
        QCOMPARE(st.AsString("XSTR7"), std::string());
        tx.Commit();
        QCOMPARE(type, std::string(regtype::kMemo));
        QCOMPARE(memo, "[HJ_株主資本等変動計算書]\r\n資本金=1110\r\n");
    }

    // A medical corporation's data set cannot make the statement: page9 says so.
    void medicalCorporationGetsTheNotice() {
        fixture::TDataSetOptions d;
        d.DATATYPE = 3;
        d.Assets.push_back({});
        Build({d});
        auto program = StartLoggedOn({}, FamilyFactory("RC"));
        TForm1* form = program->Form();
        ClickNext(form);
        gFolder = inst_.DataSets[0].Folder;
        form->btnDataSentakuClick();
        ClickNext(form);
        // Two steps are needed after the choice, as page3 comes before page9.
        ClickNext(form);
        QCOMPARE(form->Wizard1()->ActivePage(), QStringLiteral("page9"));
        auto* page9 = form->findChild<TCalcPage9*>(QStringLiteral("page9"));
        QVERIFY(!page9->SakuseiCheck9()->isChecked());
        QVERIFY(!page9->SakuseiCheck9()->isEnabled());
        // This window is on screen, so isVisible() also proves that the page holding the notice is
        // the one shown.
        QVERIFY(page9->NoticePanel()->isVisible());
        QVERIFY(!std::filesystem::exists(inst_.TempDir + "/ZnRendo.ini"));
    }
};

// Supplies a main with a QApplication. The class with Q_OBJECT is defined in this source file, so
// the moc output has to be included below it.
QTEST_MAIN(Form1CalcPagesTest)
#include "Form1CalcPages_test.moc"
