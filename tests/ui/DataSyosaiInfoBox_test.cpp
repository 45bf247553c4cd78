/*
 * Checks the data set details window in two ways: some tests fill a TDataSyosaiInfoBox directly
 * through Open, others launch the selection window and work its buttons. Each test starts from a
 * new installation with two data sets, made in init and taken down in cleanup. Messages go to the
 * scripted ui_, whose replies must be set before the step that asks. Modal windows are worked by
 * OnNextModal handlers, which must be registered before the call that opens the window. Stored
 * results are read back from the databases and the info file.
 */
#include "DataSyosaiInfoBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <deque>
#include <filesystem>
#include <memory>

#include "DataListKensakuBox.h"
#include "DataSentakuBox.h"
#include "Installation.h"
#include "InstallationTest.h"
#include "ModalAnswer.h"
#include "ScriptedUI.h"
#include "app/AppInfo.h"
#include "app/ProductSettings.h"
#include "app/SystemDef.h"
#include "db/DM.h"
#include "db/DbError.h"
#include "db/Logon.h"
#include "db/fb/FbConnection.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"
#include "platform/IniFile.h"

namespace {

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace

// The details window and the buttons of the selection window that maintain the list.
class DataSyosaiInfoBoxTest : public TInstallationTest {
    Q_OBJECT

  private:
    std::unique_ptr<ScriptedUI> ui_;

    // The tests rely on the order of the two entries: DataSets[0] is Alpha, REC 1 in DATALIST, and
    // DataSets[1] is Bravo, REC 2. Alpha keeps the fixture's default kind.
    void Build() {
        fixture::TInstallationOptions o;
        fixture::TDataSetOptions a;
        a.ENTTEXT = "Alpha";
        a.SHOUGOU = "アルファ商事";
        a.SCODE1 = "A01";
        o.DataSets.push_back(a);
        fixture::TDataSetOptions b;
        b.ENTTEXT = "Bravo";
        b.SHOUGOU = "ブラボー農園";
        b.DATATYPE = fixture::kIndividual;
        b.CODETYPE = 4;
        b.SCODE1 = "B01";
        o.DataSets.push_back(b);
        o.Operators[0].SysDefRow = true;
        MakeInstallation(o);
        LogOn();
        SystemDef().TempDir = dir_->filePath("tmp").toStdString();
        std::filesystem::create_directories(SystemDef().TempDir);
    }

    // Takes a zero-based index, puts that data set's REC into the record and lets
    // GetDataListRecord fill in the rest. at() throws for an index outside the list.
    TDataListRec Entry(int i) {
        TDataSentakuListCtl ctl;
        TDataListRec e;
        e.REC = inst_.DataSets.at(static_cast<std::size_t>(i)).Rec;
        ctl.GetDataListRecord(0, e);
        return e;
    }

    // Reads the record anew on each call, so a changed state is picked up and one window can be
    // opened repeatedly. SetValues hands over the record before Fill displays it. The window is
    // not shown here, so tests that leave it hidden ask isVisibleTo(&box), which tells whether a
    // child would appear with its window.
    void Open(TDataSyosaiInfoBox& box, int i) {
        const TDataListRec e = Entry(i);
        box.SetValues(e, dmtext::Upper(e.LocalPath), e.UPDATE_LOCK, e.READ_ONLY, e.ENTTEXT, true);
        box.Fill();
    }

    // Returns the first column of the first row as text, or an empty string when the query gives
    // no row. The connection is its own, so it sees what the program has committed, not work still
    // open in another transaction.
    std::string Column(const std::string& db, const std::string& sql) {
        auto conn = TFbConnection::Attach([&] {
            TFbConnectParams p;
            p.Path = db;
            p.User = DefaultDbUserName();
            p.Password = DefaultDbPassword();
            return p;
        }());
        TFbTransaction tx(*conn);
        tx.Start();
        std::string out;
        {
            // The inner block destroys the statement before Commit ends the transaction it was
            // made on.
            TFbStatement st(tx, sql, false);
            st.Execute();
            if (st.Fetch()) out = st.AsString(st.ColumnNames().at(0));
        }
        tx.Commit();
        return out;
    }

  private slots:
    // Qt Test calls this before each test. Register has to precede the tests' launches of the
    // selection window by name.
    void init() {
        Begin();
        TDataSentakuBox::Register();
        ui_ = std::make_unique<ScriptedUI>();
        Build();
    }

    void cleanup() {
        ui_.reset();
        End();
    }

    void showsTheDataSetAndItsKinds() {
        TDataSyosaiInfoBox box;
        Open(box, 1);
        QCOMPARE(box.windowTitle(), Q("データの詳細情報"));
        QCOMPARE(box.size(), QSize(932, 457));
        QCOMPARE(box.Label("lblDataKbn")->text(), Q("個人(農業)"));
        QCOMPARE(box.Label("lblCode")->text(), Q("B01"));
        QCOMPARE(box.Label("lblNendo")->text(), Q("10期"));
        QCOMPARE(box.Label("lblKikan")->text(), Q("2023/04/01 ～ 2024/03/31"));
        QCOMPARE(box.Label("lblTanto")->text(), Q("設定なし"));
        QCOMPARE(box.Label("lblStatus")->text(), Q("－"));
        QVERIFY(box.PathMemo()->toPlainText().startsWith("["));
        QCOMPARE(box.NameEdit()->text(), Q("Bravo"));
        QVERIFY(box.Editable());
        QVERIFY(!box.StatusClearBox()->isVisibleTo(&box));
        QCOMPARE(box.FunctionKey(7)->text(), Q("F7:再構築"));
        QCOMPARE(box.FunctionKey(1)->text(), Q("F1:"));
        // Both numbers count: 3 with 1 gives 医療法人, while 3 with 2 falls back to 設定なし. No window is
        // needed for the call.
        QCOMPARE(TDataSyosaiInfoBox::DataKindText(1, 1), Q("法人"));
        QCOMPARE(TDataSyosaiInfoBox::DataKindText(3, 1), Q("医療法人"));
        QCOMPARE(TDataSyosaiInfoBox::DataKindText(3, 2), Q("設定なし"));
    }

    // The state is written straight into the info file before Open. STATUS 10 hides the OK button;
    // STATUS 2 keeps it and also shows the recovery box. OPCODE is the logged-on operator's in
    // both cases.
    void damagedAndInUseDataSets() {
        // Damaged: no OK, no recovery, but the rebuild is offered.
        TIniFile(inst_.DataSets[0].InfoFile).WriteInteger("DATASTS", "STATUS", 10);
        TIniFile(inst_.DataSets[0].InfoFile).WriteInteger("DATASTS", "OPCODE", SystemDef().OpCode);
        TDataSyosaiInfoBox box;
        Open(box, 0);
        QVERIFY(!box.OkButton()->isVisibleTo(&box));
        QVERIFY(!box.StatusClearBox()->isVisibleTo(&box));
        QCOMPARE(box.FunctionKey(7)->text(), Q("F7:再構築"));
        // Recovery is allowed for it (the box stays hidden), so its name is not editable.
        QVERIFY(box.RecoveryAllowed());
        QVERIFY(!box.NameEdit()->isEnabled());

        // Left in use by this operator after a crash: recovery offered, the name not editable.
        TIniFile ini(inst_.DataSets[0].InfoFile);
        ini.WriteInteger("DATASTS", "STATUS", 2);
        ini.WriteInteger("DATASTS", "OPCODE", SystemDef().OpCode);
        // The window is reused, so the OK button hidden for STATUS 10 must come back here.
        Open(box, 0);
        QVERIFY(box.RecoveryAllowed());
        QVERIFY(box.StatusClearBox()->isVisibleTo(&box));
        QVERIFY(!box.NameEdit()->isEnabled());
        QVERIFY(box.OkButton()->isVisibleTo(&box));
        box.StatusClearBox()->setChecked(true);
        box.OkClick();
        QVERIFY(box.RecoveryRequested());
    }

    // The system-wide switch that no operator's data selection is restricted shows its notice.
    void selectionRestrictionNoticeFollowsTheSwitch() {
        TDataSyosaiInfoBox box;
        // A child of a hidden window reports isVisible() as false, so the window must be shown
        // first.
        box.show();
        // The second 0 checks that a notice already on screen is hidden again.
        for (int sw : {0, 1, 0}) {
            dm_->Shared.AllSisetu = sw;
            Open(box, 0);
            QCOMPARE(box.Label("lblDataSeigenMessage")->isVisible(), sw == 1);
            QCOMPARE(box.findChild<QLabel*>("Image1")->isVisible(), sw == 1);
        }
        QCOMPARE(box.Label("lblDataSeigenMessage")->text(),
                 Q("現在、オペレータ毎のデータ選択は制限されていません。"));
    }

    // No reply is scripted, so ScriptedUI's default applies, and it leads to the name being filled
    // from SHOUGOU.
    void blankNameAsksForTheCompanyNameAndStays() {
        TDataSyosaiInfoBox box;
        Open(box, 0);
        box.show();
        box.NameEdit()->clear();
        box.OkClick();
        QCOMPARE(ui_->texts,
                 std::vector<std::string>{"データリスト名が入力されていません。会社名を設定しますか？"});
        QCOMPARE(box.NameEdit()->text(), Q("アルファ商事"));
        QVERIFY(box.isVisible());
        // An unfinished dialog and a rejected one both give 0, so the visibility check above is
        // needed as well.
        QCOMPARE(box.result(), 0);
    }

    void rebuildKeepsTheDataAndReportsIt() {
        TDataSyosaiInfoBox box;
        Open(box, 0);
        box.show();
        QTest::keyClick(&box, Qt::Key_F7);
        QVERIFY(box.RebuildDone());
        QCOMPARE(ui_->texts.back(), std::string("データの再構築は適正に行われました。"));
        QCOMPARE(Column(inst_.DataSets[0].DataFile, "SELECT SHOUGOU FROM ACCDEF1"),
                 std::string("アルファ商事"));

        // Answered with Cancel: nothing happens.
        ui_->texts.clear();
        ui_->message2Answers = {2};
        Open(box, 0);
        QTest::keyClick(&box, Qt::Key_F7);
        QCOMPARE(ui_->texts.size(), std::size_t(1));
        // The first rebuild left this flag true; it must not carry over to a reopened window whose
        // rebuild is cancelled.
        QVERIFY(!box.RebuildDone());
    }

    // The handlers nest: the outer one runs while LaunchProcessing waits on the selection window,
    // the inner one while the button click waits on the details window. The flags prove that both
    // ran, since checks inside a handler that is never called cannot fail.
    void infoButtonRenamesTheDataSetEverywhere() {
        bool details = false;
        bool selection = false;
        bool sameFont = false;  // the details window takes the selection window's font
        OnNextModal<TDataSentakuBox>(&selection, [&](TDataSentakuBox* box) {
            box->SetCurrentRow(0);
            OnNextModal<TDataSyosaiInfoBox>(&details, [&](TDataSyosaiInfoBox* d) {
                sameFont = d->font() == box->font();
                d->NameEdit()->setText("新しい名前");
                d->UpdateLockBox()->setChecked(true);
                d->OkButton()->click();
            });
            box->Button("btnDataInfo")->click();
            QCOMPARE(box->Model()->Text(0, 3), Q("新しい名前"));
            QCOMPARE(box->Model()->Text(0, 13), Q("0"));
            box->EscapeKey();
        });
        LaunchProcessing(kDataSenkakuName, 1, "SyoriType=3");
        QVERIFY(selection);
        QVERIFY(details);
        QVERIFY(sameFont);
        // The name is kept in three places that must agree: the DATALIST row, ACCDEF1 in the data
        // file and DATALISTNAME in the info file.
        QCOMPARE(Column(inst_.SystemDatabase, "SELECT ENTTEXT FROM DATALIST WHERE REC=1"),
                 std::string("新しい名前"));
        QCOMPARE(Column(inst_.SystemDatabase, "SELECT UPDATE_LOCK FROM DATALIST WHERE REC=1"),
                 std::string("1"));
        QCOMPARE(Column(inst_.DataSets[0].DataFile, "SELECT ENTTEXT FROM ACCDEF1"),
                 std::string("新しい名前"));
        QCOMPARE(TIniFile(inst_.DataSets[0].InfoFile).ReadString("DATAINFO", "DATALISTNAME"),
                 std::string("新しい名前"));
    }

    void searchAndItsCancellation() {
        bool selection = false;
        OnNextModal<TDataSentakuBox>(&selection, [&](TDataSentakuBox* box) {
            QVERIFY(box->Button("btnSearch")->isEnabled());
            QVERIFY(!box->Button("btnSearchCancel")->isEnabled());
            bool search = false;
            OnNextModal<TDataListKensakuBox>(&search, [&](TDataListKensakuBox* s) {
                QCOMPARE(s->windowTitle(), Q("検索条件の設定"));
                // Full-width lower-case ｂｒ must find Bravo, so the search ignores width and case.
                // The list goes from 2 rows to 1, and back to 2 on cancelling.
                s->NameEdit()->setText("ｂｒ");
                s->UseBox()->setChecked(true);
                s->OkButton()->click();
            });
            box->Button("btnSearch")->click();
            QVERIFY(search);
            QCOMPARE(box->Model()->rowCount(), 1);
            QCOMPARE(box->Model()->Text(0, 3), Q("Bravo"));
            QVERIFY(box->Button("btnSearchCancel")->isEnabled());
            box->Button("btnSearchCancel")->click();
            QCOMPARE(box->Model()->rowCount(), 2);
            QVERIFY(!box->Button("btnSearchCancel")->isEnabled());
            box->EscapeKey();
        });
        LaunchProcessing(kDataSenkakuName, 1, "SyoriType=0");
        QVERIFY(selection);
        // The closed window and its search window delete themselves once the program's loop runs,
        // as it does before a person can open the window again; the next one must not be made
        // inside them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The stored conditions stay and are in force on the next opening.
        QCOMPARE(Column(inst_.SystemDatabase, "SELECT DATANAME FROM KENSAKUJYOKEN"), std::string("ｂｒ"));
        // Still true from the first opening; without the reset the last check would pass even if
        // no window opened.
        selection = false;
        OnNextModal<TDataSentakuBox>(&selection, [&](TDataSentakuBox* box) {
            QCOMPARE(box->Model()->rowCount(), 1);
            box->EscapeKey();
        });
        LaunchProcessing(kDataSenkakuName, 1, "SyoriType=0");
        QVERIFY(selection);
    }

    // The data file is gone before the window opens, yet the entry stays until the update is
    // confirmed. After Yes, row 1 remains as a blank line whose period is just ～, and Alpha is
    // untouched.
    void listUpdateTurnsALostDataSetIntoAFreeSlot() {
        std::filesystem::remove(inst_.DataSets[1].DataFile);
        bool selection = false;
        OnNextModal<TDataSentakuBox>(&selection, [&](TDataSentakuBox* box) {
            // Set before the click, because the question is asked and answered while click() runs.
            ui_->answer = TMsgResult::No;
            box->Button("btnListUpdate")->click();
            QCOMPARE(box->Model()->Text(1, 3), Q("Bravo"));
            ui_->answer = TMsgResult::Yes;
            box->Button("btnListUpdate")->click();
            QCOMPARE(box->Model()->Text(1, 3), QString());
            QCOMPARE(box->Model()->Text(1, 5), Q("～"));
            QCOMPARE(box->Model()->Text(0, 3), Q("Alpha"));
            box->EscapeKey();
        });
        LaunchProcessing(kDataSenkakuName, 1, "SyoriType=3");
        QVERIFY(selection);
        QCOMPARE(Column(inst_.SystemDatabase, "SELECT ENTTEXT FROM DATALIST WHERE REC=2"), std::string());
        QVERIFY(!std::filesystem::exists(inst_.DataSets[1].InfoFile));
    }
};

QTEST_MAIN(DataSyosaiInfoBoxTest)
#include "DataSyosaiInfoBox_test.moc"
