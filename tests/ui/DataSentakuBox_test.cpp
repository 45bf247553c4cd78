/*
 * Opens the selection window through LaunchProcessing on a database built for each test, and
 * checks what it lists, how its keys and buttons act and what it leaves in SystemDef and the
 * database. init installs a group and logs on; Launch arms a callback, opens the modal window and
 * returns its result, expected to be 1 for a choice and 2 for Escape or close. The callback has to
 * close the window, or the launch does not return. Boxes are collected in ui_, and the chosen
 * folder is read from SystemDef().DataPath.
 */
#include "DataSentakuBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>

#include "DataPlaceBox.h"
#include "Installation.h"
#include "InstallationTest.h"
#include "ModalAnswer.h"
#include "ScriptedUI.h"
#include "ServerSentakuBox.h"
#include "app/AppInfo.h"
#include "app/ProductSettings.h"
#include "app/SystemDef.h"
#include "db/DM.h"
#include "db/DbError.h"
#include "db/Logon.h"
#include "db/fb/FbConnection.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"
#include "selection/ProcessingRegistry.h"

namespace {

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

// The company name is derived from the data set's name: "Bravo" becomes "Bravo商事". The code is
// what the typed search looks for.
fixture::TDataSetOptions Set(const std::string& name, int type, const std::string& version, int nendo,
                             const std::string& code) {
    fixture::TDataSetOptions o;
    o.ENTTEXT = name;
    o.SHOUGOU = name + "商事";
    o.DATATYPE = type;
    o.Version = version;
    o.NENDO = nendo;
    o.SCODE1 = code;
    return o;
}

// Conditions are key=value pairs separated by "\r". On the standard group they are expected to
// leave three rows, in this order: Bravo, Charlie and Echo. Row numbers in the tests that use
// these parameters rest on that.
const char* const kWizardParams = "SyoriType=3\rJyokenSet=1\rDataType=-13\rCodeType=0\rDataVerMajor=12";

}  // namespace

// The selection window on a built installation, launched through the registry as the wizard does.
class DataSentakuBoxTest : public TInstallationTest {
    Q_OBJECT

  private:
    // Held by pointer so that init makes a new one: messages and answers of one test do not reach
    // the next.
    std::unique_ptr<ScriptedUI> ui_;
    // Counts on through the tests, so a test that installs again after init gets a folder of its
    // own.
    int installs_ = 0;

    // Slots: 1 Bravo (corporation 12.0, code BX1), 2 Alpha (individual), 3 Charlie (medical 12.1, AB2),
    // 4 Delta (corporation 11.9), 5 Echo (corporation 12.0, AB1), 6 free.
    void BuildGroup() {
        // The order of these calls gives the slot numbers, and inst_.DataSets counts from 0: Echo
        // is slot 5 and DataSets.at(4). The sort test depends on the terms 10, 5, 7, 3, 8 and the
        // search test on the codes, so change them together.
        fixture::TInstallationOptions o;
        o.DataSets.push_back(Set("Bravo", fixture::kCorporation, "12.0.0", 10, "BX1"));
        o.DataSets.push_back(Set("Alpha", fixture::kIndividual, "12.0.0", 5, "AA1"));
        o.DataSets.push_back(Set("Charlie", fixture::kMedical, "12.1.0", 7, "AB2"));
        o.DataSets.push_back(Set("Delta", fixture::kCorporation, "11.9.0", 3, "DD1"));
        o.DataSets.push_back(Set("Echo", fixture::kCorporation, "12.0.0", 8, "AB1"));
        o.FreeSlots = 1;
        Install(o);
    }

    // Replaces the installation and logs on again. Tests that need another connection mode set it
    // after this call. The options must hold at least one operator, as the first is changed
    // unchecked.
    void Install(fixture::TInstallationOptions o) {
        o.Operators[0].SysDefRow = true;
        MakeInstallation(o, QStringLiteral("inst%1").arg(++installs_));
        LogOn();
    }

    void Exec(const std::vector<std::string>& sql) {
        TFbTransaction& tx = dm_->IBTransactionDEF();
        // Joins a transaction that is already active and leaves its commit to the caller;
        // otherwise it starts and commits its own, so that the window opened next can read the
        // changes.
        const bool own = !tx.Active();
        if (own) tx.Start();
        for (const auto& s : sql) {
            TFbStatement st(tx, s, false);
            st.Execute();
        }
        if (own) tx.Commit();
    }

    // Launches the window as the wizard does; act runs on it once it is up.
    int Launch(const std::string& params, std::function<void(TDataSentakuBox*)> act) {
        bool found = false;
        // Armed before the launch because LaunchProcessing returns only once the window has
        // closed. found stays false if no such window came up, which fails the test instead of
        // letting unrun checks pass.
        OnNextModal<TDataSentakuBox>(&found, std::move(act));
        const int r = LaunchProcessing(kDataSenkakuName, 1, params);
        if (!found) QTest::qFail("the selection window did not open", __FILE__, __LINE__);
        return r;
    }

    static QStringList Column(TDataSentakuBox* box, int column) {
        QStringList out;
        for (int r = 0; r < box->Model()->rowCount(); ++r) out << box->Model()->Text(r, column);
        return out;
    }

    // Gives -1 for a name that is not listed. An empty name finds the free slot, or the first
    // unnamed row if there are several.
    static int RowOf(TDataSentakuBox* box, const QString& name) { return Column(box, 3).indexOf(name); }

  private slots:
    void init() {
        Begin();
        TDataSentakuBox::Register();
        // Installed before BuildGroup, so that a box shown during the installation or the logon is
        // recorded too.
        ui_ = std::make_unique<ScriptedUI>();
        BuildGroup();
    }

    void cleanup() {
        // Goes before End, so the previous interface is back before the installation is taken
        // down.
        ui_.reset();
        End();
    }

    // A closed selection window and its search window wait for their deletion; the next selection
    // window must belong to neither, or it would be deleted with them.
    void aNewSelectionWindowIsNotOwnedByTheLastOneOrItsWindows() {
        // main owns last and last owns search, so a parent taken from the active window would be
        // one of the two that are about to go. Both are made active in turn, and the new window is
        // expected to climb to main.
        QWidget main;
        auto* last = new TDataSentakuBox(&main);
        auto* search = new QDialog(last);
        for (QWidget* active : {static_cast<QWidget*>(search), static_cast<QWidget*>(last)}) {
            QApplication::setActiveWindow(active);
            // unit owns the new window and deletes it at the end of the pass; box is a second
            // pointer to the same object and must not be deleted.
            std::unique_ptr<IProcessingUnit> unit(CreateProcessing(kDataSenkakuName));
            auto* box = dynamic_cast<TDataSentakuBox*>(unit.get());
            QVERIFY(box);
            QCOMPARE(box->parentWidget(), &main);
        }
    }

    void wizardConditionsListCorporateVersion12AndF12Chooses() {
        const int r = Launch(kWizardParams, [&](TDataSentakuBox* box) {
            QCOMPARE(box->windowTitle(), Q("データ選択"));
            QCOMPARE(box->size(), QSize(992, 564));
            // Not the individual, not version 11.9, not the free slot.
            QCOMPARE(Column(box, 3), QStringList({"Bravo", "Charlie", "Echo"}));
            QCOMPARE(Column(box, 4), QStringList({"10 期", "7 期", "8 期"}));
            QCOMPARE(Column(box, 5).at(0), Q("2023/04/01 ～ 2024/03/31"));
            // The period fits its designed column in the window's face.
            QVERIFY(box->Grid()->fontMetrics().horizontalAdvance(Column(box, 5).at(0)) + 8 <=
                    box->Grid()->columnWidth(5));
            QVERIFY(Column(box, 6).at(0).startsWith("~"));
            for (int c : {2, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})
                QVERIFY(box->Grid()->isColumnHidden(c));
            QCOMPARE(box->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), Q("No▲"));
            QCOMPARE(box->FunctionKey("ESC")->text(), Q("ESC:ｷｬﾝｾﾙ"));
            QCOMPARE(box->FunctionKey("F3")->text(), Q("F3:"));
            QCOMPARE(box->FunctionKey("F12")->text(), Q("F12:選択"));
            // The list follows the caller's conditions here, and both search buttons are expected
            // to be off.
            QVERIFY(!box->Button("btnSearch")->isEnabled());
            QVERIFY(!box->Button("btnSearchCancel")->isEnabled());
            QVERIFY(!box->Button("btnCloudShare")->isVisible());
            QVERIFY(box->AutoShareBox()->isVisible());
            // Row 2 of the filtered list is Echo, which is slot 5. The folder expected after F12
            // is therefore DataSets.at(4), not at(2).
            box->SetCurrentRow(2);
            QTest::keyClick(box->Grid(), Qt::Key_F12);
        });
        QCOMPARE(r, 1);
        QCOMPARE(SystemDef().DataPath, inst_.DataSets.at(4).Folder);
        QVERIFY(ui_->texts.empty());
    }

    void enterChoosesAndTheCursorStartsOnTheDataSetInUse() {
        // DataSets.at(2) is Charlie, row 1 of the three listed, so the cursor must start there.
        // One step down reaches Echo, at(4).
        SystemDef().DataPath = inst_.DataSets.at(2).Folder;
        int startRow = -1;
        const int r = Launch(kWizardParams, [&](TDataSentakuBox* box) {
            startRow = box->CurrentRow();
            QTest::keyClick(box->Grid(), Qt::Key_Down);
            QTest::keyClick(box->Grid(), Qt::Key_Return);
        });
        QCOMPARE(startRow, 1);
        QCOMPARE(r, 1);
        QCOMPARE(SystemDef().DataPath, inst_.DataSets.at(4).Folder);
    }

    void damagedRowIsRedAndRefusesF12() {
        // REC is the slot number, so 3 is Charlie. The change is made before the launch, as the
        // window reads the list when it opens.
        Exec({"UPDATE DATALIST SET DATA_STATUS=1 WHERE REC=3"});
        const int r = Launch(kWizardParams, [&](TDataSentakuBox* box) {
            const int row = RowOf(box, "Charlie");
            const QModelIndex i = box->Model()->index(row, 3);
            QCOMPARE(box->Model()->data(i, Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
            QVERIFY(box->Model()->data(box->Model()->index(0, 3), Qt::BackgroundRole).value<QColor>() !=
                    QColor(255, 0, 0));
            box->SetCurrentRow(row);
            QCOMPARE(box->FunctionKey("F12")->text(), Q("F12:"));
            // F12 and Return both choose a healthy row, so both are tried here. The window must
            // survive the two, and Escape then ends it with DataPath still empty.
            QTest::keyClick(box->Grid(), Qt::Key_F12);
            QTest::keyClick(box->Grid(), Qt::Key_Return);
            QVERIFY(box->isVisible());
            QTest::keyClick(box->Grid(), Qt::Key_Escape);
        });
        QCOMPARE(r, 2);
        QCOMPARE(SystemDef().DataPath, std::string());
    }

    // Every other row and the cursor's row in the product's grid colours, the partner edition's own.
    void gridRowsInTheProductsColours() {
        struct Case {
            int oem;
            QColor light, middle, strong;
        } cases[] = {{0, QColor(255, 240, 225), QColor(255, 199, 142), QColor(255, 107, 36)},
                     {1, QColor(238, 255, 242), QColor(200, 255, 214), QColor(0, 128, 0)}};
        for (const auto& c : cases) {
            // The edition has to be in place before CopyProductSettings, and both before the
            // launch, for the second pass to open with the other colours.
            SystemDef().OemEdition = static_cast<std::uint8_t>(c.oem);
            CopyProductSettings();
            Launch(kWizardParams, [&](TDataSentakuBox* box) {
                auto background = [&](int row) {
                    return box->Model()
                        ->data(box->Model()->index(row, 3), Qt::BackgroundRole)
                        .value<QColor>();
                };
                // Three rows are listed: 0 and 2 stay white and 1 takes the light colour. The
                // cursor's row is checked through the palette, strong while the grid has the focus
                // and middle while it has not.
                QCOMPARE(background(0), QColor(255, 255, 255));
                QCOMPARE(background(1), c.light);
                QCOMPARE(background(2), QColor(255, 255, 255));
                const QPalette& p = box->Grid()->palette();
                QCOMPARE(p.color(QPalette::Active, QPalette::Highlight), c.strong);
                QCOMPARE(p.color(QPalette::Inactive, QPalette::Highlight), c.middle);
                box->EscapeKey();
            });
        }
    }

    // Client/server operation: the data places of DATAPLACEMAN in the box, the remembered one first;
    // choosing another shows its own data sets and is remembered on close.
    void dataPlacesOfClientServerOperation() {
        fixture::TInstallationOptions o;
        o.DataSets.push_back(Set("Alpha", fixture::kCorporation, "12.0.0", 5, "AA1"));
        auto placed = Set("Kilo", fixture::kCorporation, "12.0.0", 6, "KK1");
        // Kilo belongs to place 1 and Alpha, with no place given, to the standard one. Each list
        // must show one of them and not the other.
        placed.DataPlace = 1;
        o.DataSets.push_back(placed);
        o.DataPlaces.push_back({1, "東京事務所", ""});
        o.DataPlaces.push_back({2, "", ""});  // unnamed: not offered
        Install(o);
        SystemDef().ConnectionMode = 1;
        QStringList places, first, second;
        bool panel = false, autoShare = true, gridFocus = false;
        std::string path;
        // Everything is looked at after the window closed: a failed check inside would leave it open.
        const int r = Launch("SyoriType=3", [&](TDataSentakuBox* box) {
            panel = box->findChild<QWidget*>("pnlDataMan")->isVisible();
            autoShare = box->AutoShareBox()->isVisible();
            for (int i = 0; i < box->DataPlaceBox()->count(); ++i) places << box->DataPlaceBox()->itemText(i);
            first = Column(box, 3);
            // Down in the box moves from the standard place to the next one. The rows are read
            // straight afterwards, so the list must have changed without a further key.
            box->DataPlaceBox()->setFocus();
            QTest::keyClick(box->DataPlaceBox(), Qt::Key_Down);
            second = Column(box, 3);
            path = box->DataPlacePath();
            gridFocus = box->focusWidget() == box->Grid();
            QTest::keyClick(box->Grid(), Qt::Key_Escape);
        });
        QCOMPARE(r, 2);
        QVERIFY(panel);
        QVERIFY(!autoShare);
        // The folder of a place is the system folder with the place's number in two digits: place
        // 1 ends in "01".
        QCOMPARE(path, inst_.SysDir + "01");
        // After a choice the focus is back on the grid, so the next key acts on the rows and not
        // on the box.
        QVERIFY(gridFocus);
        QCOMPARE(places, QStringList({Q("標準の場所"), Q("東京事務所")}));
        QVERIFY(first.contains("Alpha") && !first.contains("Kilo"));
        QCOMPARE(second, QStringList{"Kilo"});
        QCOMPARE(dm_->Shared.ServerDataPlace, 1);

        // Opened again: the remembered place.
        QString shown;
        QStringList rows;
        Launch("SyoriType=3", [&](TDataSentakuBox* box) {
            shown = box->DataPlaceBox()->currentText();
            rows = Column(box, 3);
            QTest::keyClick(box->Grid(), Qt::Key_Escape);
        });
        QCOMPARE(shown, Q("東京事務所"));
        QCOMPARE(rows, QStringList{"Kilo"});
    }

    // "設定": the place list edited; a new name is offered at once, the place in use that lost its name
    // gives way to the standard place and its list.
    void dataPlaceListIsEditedFromTheSelectionWindow() {
        fixture::TInstallationOptions o;
        o.DataSets.push_back(Set("Alpha", fixture::kCorporation, "12.0.0", 5, "AA1"));
        auto placed = Set("Kilo", fixture::kCorporation, "12.0.0", 6, "KK1");
        placed.DataPlace = 1;
        o.DataSets.push_back(placed);
        o.DataPlaces.push_back({1, "東京事務所", ""});
        o.DataPlaces.push_back({2, "", ""});
        Install(o);
        SystemDef().ConnectionMode = 1;
        // Place 1 is made the one in use, because the edit below takes its name away.
        dm_->Shared.ServerDataPlace = 1;
        QStringList before, after, rows, tooLong;
        bool editor = false, refused = false;
        Launch("SyoriType=3", [&](TDataSentakuBox* box) {
            for (int i = 0; i < box->DataPlaceBox()->count(); ++i) before << box->DataPlaceBox()->itemText(i);
            // Armed before the click on btnDataMan, which does not return until the editor has
            // closed. The rows of the table are the places: 0 the standard one, 1 the named one, 2
            // the unnamed one.
            OnNextModal<TDataPlaceBox>(&editor, [&](TDataPlaceBox* d) {
                QTableWidget* t = d->Table();
                // The standard place and the folders are not edited.
                refused = !(t->item(0, 0)->flags() & Qt::ItemIsEditable) &&
                          !(t->item(1, 1)->flags() & Qt::ItemIsEditable);
                t->item(1, 0)->setText("");
                // 21 characters is one more than the limit of 20. The first OK must leave the
                // editor open, since the same callback then corrects the name and presses OK
                // again.
                t->item(2, 0)->setText(QString(21, QChar(u'長')));
                d->OkButton()->click();  // refused: the name is too long
                tooLong << QString::fromStdString(ui_->texts.empty() ? std::string() : ui_->texts.back());
                t->item(2, 0)->setText(Q("大阪事務所"));
                d->OkButton()->click();
            });
            box->findChild<QPushButton*>("btnDataMan")->click();
            for (int i = 0; i < box->DataPlaceBox()->count(); ++i) after << box->DataPlaceBox()->itemText(i);
            rows = Column(box, 3);
            QTest::keyClick(box->Grid(), Qt::Key_Escape);
        });
        QVERIFY(editor);
        QVERIFY(refused);
        QCOMPARE(tooLong, QStringList{Q("データの場所の名前は20文字以内で入力して下さい。")});
        QCOMPARE(before, QStringList({Q("標準の場所"), Q("東京事務所")}));
        QCOMPARE(after, QStringList({Q("標準の場所"), Q("大阪事務所")}));
        QVERIFY(rows.contains("Alpha") && !rows.contains("Kilo"));
        // 0 is the standard place. The stored number has to change as well, or the next opening
        // would look for a place without a name.
        QCOMPARE(dm_->Shared.ServerDataPlace, 0);
    }

    // An empty list of places is seeded: the standard place and 99 unnamed ones.
    void emptyDataPlaceListIsSeeded() {
        SystemDef().ConnectionMode = 1;
        QStringList places;
        Launch("SyoriType=3", [&](TDataSentakuBox* box) {
            for (int i = 0; i < box->DataPlaceBox()->count(); ++i) places << box->DataPlaceBox()->itemText(i);
            QTest::keyClick(box->Grid(), Qt::Key_Escape);
        });
        // The standard place shows its folder when the path has at most 20 characters and the
        // fixed name when it is longer. Which one applies depends on where the test's folder lies,
        // so the expected text is worked out here.
        const QString standard =
            inst_.SysDir.size() > 20 ? Q("標準の場所") : QString::fromStdString(inst_.SysDir);
        QCOMPARE(places, QStringList{standard});
        TFbTransaction& tx = dm_->IBTransactionDEF();
        tx.Start();
        TFbStatement st(tx, "SELECT COUNT(*) AS N, MAX(ORDERKBN) AS M FROM DATAPLACEMAN");
        st.Execute();
        QVERIFY(st.Fetch());
        // The standard place and 99 unnamed ones make 100 rows, with 100 as the highest ORDERKBN.
        QCOMPARE(st.AsInt("N"), 100);
        QCOMPARE(st.AsInt("M"), 100);
        tx.Commit();
    }

    void missingDataFileIsRefusedAndTheRowBecomesFree() {
        // Only the file on disk goes; the row in the database still names Bravo. The window
        // therefore lists it and finds the loss when F12 tries to open it.
        std::filesystem::remove(inst_.DataSets.at(0).DataFile);
        const int r = Launch("SyoriType=3", [&](TDataSentakuBox* box) {
            box->SetCurrentRow(RowOf(box, "Bravo"));
            QTest::keyClick(box->Grid(), Qt::Key_F12);
            QVERIFY(box->isVisible());
            // Bravo was row 0, and the row stays in its place as an empty slot: no name, and a
            // period with no dates on either side of the mark.
            QCOMPARE(box->Model()->Text(0, 3), QString());
            QCOMPARE(box->Model()->Text(0, 5), Q("～"));
            QTest::keyClick(box->Grid(), Qt::Key_Escape);
        });
        QCOMPARE(r, 2);
        QCOMPARE(ui_->texts, std::vector<std::string>{"このフォルダには財務データがありません。\r"});
        QCOMPARE(SystemDef().DataPath, std::string());
        QVERIFY(!std::filesystem::exists(inst_.DataSets.at(0).InfoFile));
    }

    void escapeReturnsToThePreviousDataSet() {
        const std::string a = inst_.DataSets.at(0).Folder;
        SystemDef().DataPath = a;
        int r = Launch(kWizardParams, [&](TDataSentakuBox* box) {
            box->SetCurrentRow(2);
            // Clearing the path while the window is up shows that Escape gives back the folder
            // noted at the opening, not what SystemDef holds at that moment.
            SystemDef().DataPath.clear();  // the caller dropped it meanwhile
            box->FunctionKey("ESC")->click();
        });
        QCOMPARE(r, 2);
        QCOMPARE(SystemDef().DataPath, a);

        // The earlier data set is gone: said so, and nothing is returned.
        std::filesystem::remove(inst_.DataSets.at(0).DataFile);
        SystemDef().DataPath = a;
        r = Launch(kWizardParams, [&](TDataSentakuBox* box) {
            // A marker value: if the close wrote the lost folder, or cleared the path, the
            // comparison below would show it. close() is used instead of the key, so both ways out
            // are covered.
            SystemDef().DataPath = "unchanged";
            box->close();
        });
        QCOMPARE(r, 2);
        QCOMPARE(SystemDef().DataPath, std::string("unchanged"));
        // The texts of both launches are in this list, so the single entry also proves that the
        // first return was silent.
        QCOMPARE(ui_->texts, std::vector<std::string>{"前回、選択したデータは削除されています。\r"});
    }

    void headerClicksSortAndTheSortIsStoredForTheOperator() {
        Launch("SyoriType=3", [&](TDataSentakuBox* box) {
            // Emits the header's signal directly, so no mouse position is needed. The terms by
            // slot are 10, 5, 7, 3 and 8, which gives 4, 2, 3, 5, 1. Sorting them as text would
            // put 10 before 3.
            box->Grid()->horizontalHeader()->sectionClicked(4);
            QCOMPARE(Column(box, 0), QStringList({"4", "2", "3", "5", "1", "6"}));
            box->Grid()->horizontalHeader()->sectionClicked(4);
            // Term descending, the free slot last.
            QCOMPARE(Column(box, 0), QStringList({"1", "5", "3", "2", "4", "6"}));
            QCOMPARE(box->Model()->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), Q("会計年度▼"));
            QCOMPARE(box->CurrentRow(), 0);
            box->EscapeKey();
        });
        // The next opening starts with it.
        Launch("SyoriType=3", [&](TDataSentakuBox* box) {
            // Nothing was clicked in this window, so column and direction must come from what the
            // last close stored.
            QCOMPARE(box->SortColumn(), 4);
            QVERIFY(box->SortDescending());
            QCOMPARE(Column(box, 0).first(), Q("1"));
            box->EscapeKey();
        });
    }

    void typedLettersFindTheNextCode() {
        Launch("SyoriType=3", [&](TDataSentakuBox* box) {
            box->SetCurrentRow(0);
            // The codes by row are BX1, AA1, AB2, DD1, AB1. From row 0 the next code starting with
            // AB is Charlie's AB2: the search goes down the rows and does not look for the
            // smallest code. Small letters match as well.
            QTest::keyClicks(box->Grid(), "ab");
            QVERIFY(box->IncSearchEdit()->isVisible());
            QCOMPARE(box->IncSearchEdit()->text(), Q("ab"));
            QCOMPARE(box->IncSearchTimer()->interval(), 1000);
            // The box hides when its 1000 ms timer has run out, and the cursor is compared after
            // that. 3000 ms leaves room for a slow machine.
            QTRY_VERIFY_WITH_TIMEOUT(!box->IncSearchEdit()->isVisible(), 3000);
            QCOMPARE(box->Model()->Text(box->CurrentRow(), 3), Q("Charlie"));  // AB2 is the next after Bravo
            // The same letters again start from Charlie's row, so they must move on to Echo's AB1
            // and not stay on the match already found.
            QTest::keyClicks(box->Grid(), "AB");
            QTRY_VERIFY_WITH_TIMEOUT(!box->IncSearchEdit()->isVisible(), 3000);
            QCOMPARE(box->Model()->Text(box->CurrentRow(), 3), Q("Echo"));
            QCOMPARE(box->IncSearchTimer()->interval(), 1000);
            box->EscapeKey();
        });
    }

    void rowsBarredFromTheUpdateAreGreyOnlyBelowVersion12() {
        // Locks Bravo, version 12.0, and Delta, version 11.9. Delta alone may turn grey, and
        // column 13 shows "0" for Bravo although its flag in the database is 1.
        Exec({"UPDATE DATALIST SET UPDATE_LOCK=1 WHERE REC IN (1,4)"});
        Launch("SyoriType=3", [&](TDataSentakuBox* box) {
            const int delta = RowOf(box, "Delta");
            const int bravo = RowOf(box, "Bravo");
            QCOMPARE(box->Model()->data(box->Model()->index(delta, 3), Qt::ForegroundRole).value<QColor>(),
                     QColor(128, 128, 128));
            QCOMPARE(box->Model()->Text(delta, 13), Q("1"));
            QVERIFY(!box->Model()->data(box->Model()->index(bravo, 3), Qt::ForegroundRole).isValid());
            QCOMPARE(box->Model()->Text(bravo, 13), Q("0"));
            box->EscapeKey();
        });
    }

    void storedConditionsOfTheOperatorFilterTheList() {
        // The condition is stored under the operator's code, so it is written after the logon that
        // sets OpCode. The full-width letters must still find "har" inside "Charlie", so the match
        // ignores character width and position.
        Exec({"INSERT INTO KENSAKUJYOKEN (OPCODE,LISTTYPE,JYOKENUSE,DATANAME) VALUES (" +
              std::to_string(SystemDef().OpCode) + ",1,1,'ｈａｒ')"});
        Launch("SyoriType=3", [&](TDataSentakuBox* box) {
            QCOMPARE(Column(box, 3), QStringList({"Charlie"}));
            QCOMPARE(box->SavedConditions().JYOKENUSE, 1);
            box->EscapeKey();
        });
        // The caller's conditions take their place.
        Launch(kWizardParams, [&](TDataSentakuBox* box) {
            QCOMPARE(Column(box, 3), QStringList({"Bravo", "Charlie", "Echo"}));
            box->EscapeKey();
        });
    }

    void sharedRowNotTakenNeedsTheAutomaticShare() {
        // A corporation of version 12.0, so that the wizard's conditions let the row through.
        fixture::TDataSetOptions shared = Set("Shared", fixture::kCorporation, "12.0.0", 9, "SH1");
        shared.Shared = true;
        inst_.AddDataSet(shared);
        Launch(kWizardParams, [&](TDataSentakuBox* box) {
            const int row = RowOf(box, "Shared");
            QVERIFY(row >= 0);
            box->SetCurrentRow(row);
            QCOMPARE(box->FunctionKey("F12")->text(), Q("F12:"));
            QVERIFY(box->Button("btnKyoyuDataDown")->isEnabled());
            QVERIFY(!box->Model()->data(box->Model()->index(row, 9), Qt::DecorationRole).isNull());
            // The click turns the automatic share on. F12 can then take the row by itself, and the
            // separate button for taking it goes off.
            box->AutoShareBox()->click();
            QCOMPARE(box->FunctionKey("F12")->text(), Q("F12:選択"));
            QVERIFY(!box->Button("btnKyoyuDataDown")->isEnabled());
            box->EscapeKey();
        });
    }

    // 共有取得 on a free slot: the chooser answers, and the selection window is still up and modal
    // afterwards; its close then stores the sort and the operator's settings as any close does.
    void takeIntoAFreeSlotKeepsTheWindowModal() {
        const std::string location =
            std::filesystem::path(inst_.DataSets.at(0).Folder).parent_path().string();
        bool enabled = false, chooser = false, visibleAfter = false, stillModal = false;
        QString taken;
        // Looked at after the window closed: a failed check inside would leave it open.
        const int r = Launch("SyoriType=3", [&](TDataSentakuBox* box) {
            box->SetCurrentRow(RowOf(box, ""));
            enabled = box->Button("btnKyoyuDataDown")->isEnabled();
            if (enabled) {
                // Armed only if the button is enabled, because a click on a disabled button opens
                // no chooser for the callback to meet.
                OnNextModal<TServerSentakuBox>(&chooser, [&](TServerSentakuBox* c) {
                    c->SetLocation(location);
                    c->List()->setCurrentRow(0);
                    c->OkButton()->click();
                });
                box->Button("btnKyoyuDataDown")->click();
            }
            // Opacity is checked too: a window made transparent during the work would still count
            // as visible.
            visibleAfter = box->isVisible() && box->windowOpacity() == 1.0;
            stillModal = QApplication::activeModalWidget() == box;
            taken = box->Model()->Text(box->CurrentRow(), 3);
            // Changes the sort so that the close has something new to store. The later launch
            // finds column 4 only if this close went through its normal steps.
            box->Grid()->horizontalHeader()->sectionClicked(4);
            QTest::keyClick(box->Grid(), Qt::Key_Escape);
        });
        QVERIFY(enabled);
        QVERIFY(chooser);
        QVERIFY(visibleAfter);
        QVERIFY(stillModal);
        QCOMPARE(r, 2);
        QVERIFY(!taken.isEmpty());
        // The location picked in the chooser is remembered in the operator's settings; the stored
        // text is trimmed before the comparison.
        QCOMPARE(dmtext::TrimSpaces(dm_->SysDef.ZenkaiDrive), location);
        // The close ran: the sort column is stored for the operator.
        int sortColumn = -1;
        Launch("SyoriType=3", [&](TDataSentakuBox* box) {
            sortColumn = box->SortColumn();
            box->EscapeKey();
        });
        QCOMPARE(sortColumn, 4);
    }

    // 更新 in client/server operation reads the list again: the cursor stays with its entry.
    void refreshOfClientServerOperationKeepsTheEntryUnderTheCursor() {
        SystemDef().ConnectionMode = 1;
        QString before, after;
        Launch("SyoriType=3", [&](TDataSentakuBox* box) {
            // Echo is away from the top of the list, so a cursor thrown back to row 0 by the new
            // reading would be noticed.
            box->SetCurrentRow(RowOf(box, "Echo"));
            before = box->Model()->Text(box->CurrentRow(), 3);
            box->Button("btnListUpdate")->click();
            after = box->Model()->Text(box->CurrentRow(), 3);
            box->EscapeKey();
        });
        QCOMPARE(before, Q("Echo"));
        QCOMPARE(after, Q("Echo"));
    }

    // An engine error in a button's work (the data list refuses every change) is reported; the window
    // stays and the next key still works.
    void engineErrorInAButtonIsReportedAndTheWindowStays() {
        fixture::TDataSetOptions shared = Set("Shared", fixture::kCorporation, "12.0.0", 9, "SH1");
        shared.Shared = true;
        inst_.AddDataSet(shared);
        // The exception comes first because the trigger names it. The trigger fires on updates
        // alone, so the window can still read and show the list.
        Exec({"CREATE EXCEPTION E_REFUSED 'refused'",
              "CREATE TRIGGER DATALIST_REFUSE FOR DATALIST BEFORE UPDATE AS BEGIN EXCEPTION E_REFUSED; END"});
        // The new connection is opened after both statements, so the window works on one that
        // began with the trigger in place.
        dm_->AccDefDisConnect();
        QVERIFY(dm_->fnAccDefConnected({}, true));
        bool stayed = false;
        const int r = Launch("SyoriType=3", [&](TDataSentakuBox* box) {
            box->SetCurrentRow(RowOf(box, "Shared"));
            box->Button("btnKyoyuDataDown")->click();
            // Read inside the callback and checked after the launch: a failed check here would
            // skip the Escape and leave the window open.
            stayed = box->isVisible();
            QTest::keyClick(box->Grid(), Qt::Key_Escape);
        });
        QVERIFY(stayed);
        QCOMPARE(r, 2);
        // Searched for as a part of the text, so further details in the same box do not break the
        // test.
        bool reported = false;
        for (const auto& t : ui_->texts)
            if (t.find("データリストの更新に失敗しました。") != std::string::npos) reported = true;
        QVERIFY(reported);
        // AddDataSet put the shared set last, so back() is its entry. The refused update must
        // leave no database file in the work folder.
        QVERIFY(!std::filesystem::exists(inst_.DataSets.back().WorkFolder + "/vlacc.fdb"));
    }
};

// The private slots run as tests in the order of their declaration, with init before and cleanup
// after each.
QTEST_MAIN(DataSentakuBoxTest)
#include "DataSentakuBox_test.moc"
