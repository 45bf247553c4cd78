/*
 * Runs the wizard window and the program around it against installations built on disk, from the
 * logon to the result posted to a calling window. Modal windows are answered in advance: a helper
 * arms OnNextModal first, and then comes the step that opens the window, because that step returns
 * only once the window is closed. The choice of a data set goes through the global gStandIn, which
 * either leaves a folder in SystemDef().DataPath or opens the program's own window; init resets it
 * before each test. Outcomes are also checked from outside the window, through information files,
 * separate database connections, the output file and the message file of child runs.
 */
#include "Form1.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "DataSentakuBox.h"
#include "ExportPreviewBox.h"
#include "FamilyExport.h"
#include "Installation.h"
#include "InstallationTest.h"
#include "LogonBox.h"
#include "ModalAnswer.h"
#include "TestEnv.h"
#include "WizardProgram.h"
#include "WizardRoad.h"
#include "app/AppInfo.h"
#include "app/SystemDef.h"
#include "controls/MessageBox2.h"
#include "controls/Wizard.h"
#include "db/DM.h"
#include "db/DataInfomation.h"
#include "db/DbError.h"
#include "db/Logon.h"
#include "db/fb/FbConnection.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"
#include "export/HojinZeiGenkaDataExport.h"
#include "platform/IniFile.h"
#include "platform/Platform.h"
#include "selection/DataSentaku.h"
#include "selection/ProcessingRegistry.h"
#include "util/Cp932.h"

namespace {

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

// fromStdString reads UTF-8 as well, so paths and literals with the same bytes compare equal
// through either overload.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The selection window's stand-in: it records what it was given and leaves the folder it was told,
// or, for the tests that drive it as a user does, opens the program's own selection window.
struct StandInState {
    std::string folder;  // left in DataPath on confirmation
    int result = 1;      // 1 confirmed, 2 cancelled
    bool real = false;   // the program's own window instead
    // The lines of the last SetParams, each in the form key=value. A test clears them to see
    // whether the unit is started again.
    std::vector<std::string> params;
};
// Global because the registry's factory takes no arguments, which leaves the tests no other way to
// reach the unit it returns.
StandInState gStandIn;

// The processing windows as rendo-wizard registers them.
TProcessingRegistry& ProgramRegistry() {
    static TProcessingRegistry registry;
    // The comma expression performs the registration during the initialisation of a static, so it
    // happens once, on first use.
    static const bool registered = (RegisterProgramProcessings(registry), true);
    (void)registered;
    return registry;
}

class TStandInSelection final : public IProcessingUnit {
  public:
    int Execute(bool modal) override {
        if (gStandIn.real) {
            IProcessingUnit* unit = ProgramRegistry().Create("QvDataSenkaku");
            if (!unit) return -1;
            unit->SetParams(params_);
            return unit->Execute(modal);
        }
        // A cancelled choice leaves DataPath as it was.
        if (gStandIn.result == 1) SystemDef().DataPath = gStandIn.folder;
        return gStandIn.result;
    }
    // Keeps the parameters twice: whole, to be handed on to the real window, and as lines for the
    // tests to compare. It has to come before Execute, which passes params_ on.
    void SetParams(const TParamText& params) override {
        params_ = params;
        gStandIn.params = params.Lines();
    }

  private:
    TParamText params_;
};

void RegisterStandIn() {
    // The one static unit outlives the tests, so its params_ stay until the next SetParams; init
    // resets only gStandIn.
    ProcessingRegistry().Register<TStandInSelection>("QvDataSenkaku", [] {
        static TStandInSelection unit;
        return &unit;
    });
}

// Answers the next plain message box with the button of role, or the first; its text goes to text.
void AnswerBox(bool* found, QString* text, QMessageBox::StandardButton button = QMessageBox::NoButton) {
    // Only arms the answer and returns. The box comes later, so found and text must point to
    // variables that are still alive by then.
    OnNextModal<QMessageBox>(found, [text, button](QMessageBox* box) {
        if (text) *text = box->text();
        QAbstractButton* b = button == QMessageBox::NoButton ? box->buttons().at(0) : box->button(button);
        // A box without the wanted button is closed with its first one. The test then fails at a
        // check instead of hanging in the box's event loop.
        if (!b) b = box->buttons().at(0);
        b->click();
    });
}

// Answers the next n plain message boxes in turn with their first button, collecting their texts.
void AnswerBoxes(int n, QStringList* texts) {
    if (n <= 0) return;
    // The flag is on the heap because this call has returned long before the box appears, and a
    // local variable would be gone.
    auto* found = new bool(false);
    OnNextModal<QMessageBox>(found, [n, texts, found](QMessageBox* box) {
        delete found;
        *texts << box->text();
        // The next answer is armed before this box is closed, since the click may lead straight to
        // the next box. With n = 3 the calls run 3, 2, 1, and the one with 0 ends the chain.
        AnswerBoxes(n - 1, texts);
        box->buttons().at(0)->click();
    });
}

// Answers the next multi-line box: its lines go to lines, the answer is OK (choose again) or Cancel.
void AnswerBox2(bool* found, QStringList* lines, bool ok) {
    // Collects only labels that are visible and not empty, so a test sees the lines a user would
    // read. lines may be null when the text does not matter.
    OnNextModal<TMessageBox2>(found, [lines, ok](TMessageBox2* box) {
        if (lines)
            for (QLabel* label : box->findChildren<QLabel*>())
                if (!label->text().isEmpty() && label->isVisible()) *lines << label->text();
        // Ends the box with the result number itself, 1 for OK and 2 for Cancel, without looking
        // for a button.
        box->done(ok ? 1 : 2);
    });
}

// Blank lines stay in the list as empty strings, so the gap between two sections of the summary
// takes part in a comparison.
QStringList Lines(const QPlainTextEdit* memo) {
    return memo->toPlainText().split(QLatin1Char('\n'));
}

// Counts over a connection of its own, so it sees what has been committed and not what the program
// still holds in an open transaction. COUNT(*) gives one row even for an empty table, which is why
// the result of Fetch is not looked at.
int CountRows(const std::string& database, const std::string& table) {
    auto conn = TFbConnection::Attach({"", database, "SYSDBA", "", "", "SJIS_0208"});
    TFbTransaction tx(*conn, TFbTxKind::Concurrency);
    tx.Start();
    TFbStatement st(tx, "SELECT COUNT(*) AS N FROM " + table);
    st.Execute();
    st.Fetch();
    return st.AsInt("N");
}

// The rendo-cli of this build writes the file for folder; its exit code.
int RunCli(const std::string& folder, const std::string& output) {
    // The command line runs as a separate process, so it shares none of the global state that the
    // wizard leaves in this one.
    pid_t pid = fork();
    if (pid == 0) {
        setenv("RENDO_OPERATOR_PASSWORD", "", 1);
        // Output and errors of the child go to /dev/null, which keeps them out of the test log;
        // only the exit code counts.
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execl(RENDO_CLI_PATH, RENDO_CLI_PATH, "--operator", "99", "--output", output.c_str(), folder.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves without running the exit handlers and
        // flushing the buffers that fork copied from the test process, and 127 is the code a shell
        // gives for a command it cannot find.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and gives -1, so it cannot be taken for the
    // success value 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The wizard's window against real installations: its pages for each product and start, the checks
// on Next, the choice of the data set through a stand-in of the selection window, the summary, the
// finish, and the program's start and end.
class Form1Test : public TInstallationTest {
    Q_OBJECT

  private:
    // The built sets stand in inst_.DataSets in the order given here, and the tests index them by
    // it.
    void Build(std::vector<fixture::TDataSetOptions> dataSets) {
        fixture::TInstallationOptions o;
        o.DataSets = std::move(dataSets);
        MakeInstallation(o);
    }

    // One data set with a single default asset. The values return in the window: name as 会社名,
    // NENDO as 15期 and the two dates as 会計期間.
    static fixture::TDataSetOptions WithAsset(const std::string& name) {
        fixture::TDataSetOptions d;
        d.SHOUGOU = name;
        d.NENDO = 15;
        d.KISHU = TDate::FromYmd(2019, 4, 1);
        d.KIMATU = TDate::FromYmd(2020, 3, 31);
        d.Assets.push_back({});
        return d;
    }

    // Button1 leads back; Button2 leads forward and changes its caption on the last page.
    static void Back(TForm1* form) { form->findChild<QPushButton*>(QStringLiteral("Button1"))->click(); }
    static QTreeWidget* DataInfo(TForm1* form) {
        return form->findChild<QTreeWidget*>(QStringLiteral("listDataInfo"));
    }
    static QPlainTextEdit* Summary(TForm1* form) {
        return form->findChild<QPlainTextEdit*>(QStringLiteral("Memo5b"));
    }
    static QLineEdit* Edit4a(TForm1* form) { return form->findChild<QLineEdit*>(QStringLiteral("Edit4a")); }

    // From the data page on: the output file named on page4, then Finish, which writes it and closes the
    // window with result 0.
    static void FinishWith(TForm1* form, const std::string& output) {
        ClickNext(form);
        Edit4a(form)->setText(Q(output));
        ClickNext(form);
        bool found = false;
        QString text;
        AnswerBox(&found, &text);
        ClickNext(form);  // Finish
        // A failed check in a static helper returns only from the helper, so callers ask
        // QTest::currentTestFailed() before they go on.
        QVERIFY(found);
        QCOMPARE(text, Q("中間ファイルが作成されました。\n"));
        QVERIFY(!form->isVisible());
        QCOMPARE(form->ResultCode(), 0);
    }

    // Goes through the window's own handler, so the checks after a choice run as they do for a
    // user. A box they may show has to be armed before this call.
    static void Choose(TForm1* form, const std::string& folder) {
        gStandIn.folder = folder;
        gStandIn.result = 1;
        form->btnDataSentakuClick();
    }

    // Chooses in the program's selection window as a user does: the row of folder clicked, then F12.
    // before runs on the window first.
    static void ChooseInWindow(TForm1* form, const std::string& folder,
                               const std::function<void(TDataSentakuBox*)>& before = {}) {
        gStandIn.real = true;
        bool found = false;
        int row = -1;
        OnNextModal<TDataSentakuBox>(&found, [&](TDataSentakuBox* box) {
            if (before) before(box);
            for (int r = 0; r < box->Model()->rowCount(); ++r)
                if (box->Model()->EntryAt(r)->LocalPath == folder) row = r;
            // Without the wanted row the window is closed by Escape, so the test reaches the check
            // on row below instead of waiting for ever.
            if (row < 0) {
                QTest::keyClick(box->Grid(), Qt::Key_Escape);
                return;
            }
            // visualRect gives coordinates of the viewport, so the click has to be sent to the
            // viewport and not to the grid itself.
            const QRect cell = box->Grid()->visualRect(box->Model()->index(row, 3));
            QTest::mouseClick(box->Grid()->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::keyClick(box->Grid(), Qt::Key_F12);
        });
        form->btnDataSentakuClick();
        // Put back before the checks, which may return early; a later Choose would otherwise open
        // the real window.
        gStandIn.real = false;
        QVERIFY(found);
        QVERIFY2(row >= 0, folder.c_str());
    }

    // The status of the data set's information file (1 free, 2 in use).
    static int InfoStatus(const std::string& folder) {
        // Reads the file anew on each call, so two calls around a step show what the step changed.
        TDataInfomationRec rec;
        TDataInfomation().ReadIniFile("", folder, rec);
        return rec.Status;
    }

    // A column of the data list entry rec.
    int ListValue(const std::string& column, int rec) const {
        // column is put into the SQL as it stands and read under the alias V, so one function
        // serves any integer column. rec must be an existing entry.
        auto conn = TFbConnection::Attach({"", inst_.SystemDatabase, "SYSDBA", "", "", "SJIS_0208"});
        TFbTransaction tx(*conn, TFbTxKind::Concurrency);
        tx.Start();
        TFbStatement st(tx, "SELECT " + column + " AS V FROM DATALIST WHERE REC=" + std::to_string(rec));
        st.Execute();
        st.Fetch();
        return st.AsInt("V");
    }

    // After a run it holds the chosen company under KOMONSAKI and the output file under
    // EXPORTFILE.
    std::string Zenowan() const { return inst_.DataRoot + "/ini/Zenowan.ini"; }

  private slots:
    void init() {
        Begin();
        RegisterStandIn();
        // Reset here and not at the end of a test, since a failed check leaves a test early with
        // its values still set.
        gStandIn = StandInState{};
    }

    void cleanup() { End(); }

    void pageSetsOfEveryProductAloneAndAsChild() {
        Build({});
        struct Case {
            const char* code;
            const char* alone;
        } cases[] = {
            {"HJ", "page1 page2 page3 page9 page4 page5"},
            {"RC", "page1 page2 page3 page9 page4 page5"},
            {"UG_G", "page1 page2 page3 page10 page4 page5"},
            {"UG", "page1 page2 page3 page4 page5"},
            {"SY", "page1 page2 page3 page4 page5"},
            {"ST", "page1 page2 page3 page4 page5"},
            {"HJ_G", "page1 page2 page4 page5"},
            {"ST_G", "page1 page2 page4 page5"},
            {"RC_G", "page1 page2 page4 page5"},
        };
        for (const auto& c : cases) {
            for (bool child : {false, true}) {
                std::vector<std::string> args;
                // The fields are window, message, launch value and output file. All zero with an
                // empty file name is enough to make the start a child run.
                if (child) args.push_back("0,0,0,");
                TForm1 form(args, FamilyFactory(c.code));
                QVERIFY(form.Created());
                QString expected = QString::fromLatin1(c.alone);
                // A child gets its output file from the caller, so page4 drops out. The leading
                // space goes with it: "page1 page2 page4 page5" becomes "page1 page2 page5", with
                // single spaces left between the names.
                if (child) expected.replace(QStringLiteral(" page4"), QString());
                QCOMPARE(form.Wizard1()->Pages().join(QLatin1Char(' ')), expected);
                QCOMPARE(form.Wizard1()->ActivePage(), QStringLiteral("page1"));
            }
        }
    }

    void windowSizeTextsAndFonts() {
        Build({});
        TForm1 form({});
        QVERIFY(form.Created());
        QCOMPARE(form.size(), QSize(677, 439));
        // Equal minimum and maximum mean that the window cannot be resized.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QCOMPARE(form.windowTitle(), Q(form.Export().WindowTitle()));
        auto memo = [&](const char* name) {
            return form.findChild<QPlainTextEdit*>(QString::fromLatin1(name))->toPlainText();
        };
        // The names are taken from the export object, so the expected texts follow the product and
        // are not tied to one.
        const QString source = Q(form.Export().ProductName()), target = Q(form.Export().TargetName());
        QCOMPARE(
            memo("Memo1a"),
            Q("『%1』から『%2』へデータを連動させるための\n中間ファイルを作成します。").arg(source, target));
        QCOMPARE(memo("Memo1b"), Q("『%1』が起動している場合は終了してください。\n\n\n\n\n\n作成を始めるには["
                                   "次へ]をクリックしてください。")
                                     .arg(source));
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label2a"))->text(),
                 Q("連動元となる対象データを「データ選択を開く」ボタンを押して指定します。"));
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label4a"))->text(),
                 Q("連動先となる『%1』で使用する中間ファイルを指定します。").arg(target));
        QCOMPARE(form.findChild<QPushButton*>(QStringLiteral("Button2"))->text(), Q("次へ(&N) >"));
        QCOMPARE(form.findChild<QPushButton*>(QStringLiteral("btnCancel"))->text(), Q("ｷｬﾝｾﾙ"));
        // A Japanese face renders the window where the designed one is missing.
        QVERIFY(QFontInfo(form.font()).family().contains(QStringLiteral("Gothic"), Qt::CaseInsensitive) ||
                QFontInfo(form.font()).family().contains(Q("ゴシック")));
        // QFontInfo reports the font actually in use, while QFont would only repeat what was asked
        // for.
        QCOMPARE(QFontInfo(form.font()).pixelSize(), 13);
        // The summary lines up its colons with spaces, which works only in a fixed-pitch face;
        // PGothic faces are proportional.
        QVERIFY(!QFontInfo(Summary(&form)->font()).family().contains(QStringLiteral("PGothic")));
        QCOMPARE(QFontInfo(Summary(&form)->font()).pixelSize(), 12);
        // Every caption of the pages is as wide as its text in the window's font.
        for (const char* name : {"Label2a", "Label2c", "Label4a", "Label4b"}) {
            auto* label = form.findChild<QLabel*>(QString::fromLatin1(name));
            QVERIFY2(label, name);
            QCOMPARE(label->font(), form.font());
            // A narrower label would cut its text off. The comparison uses the label's own font,
            // which the line above ties to the window's.
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), name);
        }

        // A child start with real values: the third number, 56, must come back as LaunchValue and
        // the rest as OutputFile.
        TForm1 child({"12,34,56,/tmp/x.xml"});
        QCOMPARE(child.findChild<QPlainTextEdit*>(QStringLiteral("Memo1a"))->toPlainText(),
                 Q("『%1』から『%2』へデータの連動を行います。").arg(source, target));
        QCOMPARE(child.Export().OutputFile, std::string("/tmp/x.xml"));
        QCOMPARE(child.Export().LaunchValue(), 56);
    }

    void badCommandLinesStopTheProgram() {
        Build({});
        // The first line has a second argument after a well-formed one; the second has a first
        // field that is not a number.
        for (auto args : std::vector<std::vector<std::string>>{{"1,2,3,a", "b"}, {"x1,2,3,a"}}) {
            bool found = false;
            QString text;
            AnswerBox(&found, &text);
            // The box is shown inside the constructor, so the answer is armed above it. The
            // program then exists without a window.
            TWizardProgram program(args);
            QVERIFY(found);
            QCOMPARE(text, Q("不正な引数が渡されました。\n\nアプリケーションを強制終了します。"));
            QVERIFY(!program.Form());
        }
    }

    void secondInstanceIsRefused() {
        Build({});
        // Takes the lock that a running program holds, so the constructor below meets the
        // situation of a second start.
        auto held = platform::NamedLock::Acquire("ZENOWAN_RENDO");
        QVERIFY(held);
        bool found = false;
        QString text;
        AnswerBox(&found, &text);
        TWizardProgram program({});
        QVERIFY(found);
        QCOMPARE(text, Q("アプリケーションは既に起動しています。"));
        QVERIFY(!program.Form());
        // The refused program must not release a lock that belongs to another; held keeps it until
        // the test ends.
        QVERIFY(platform::NamedLockExists("ZENOWAN_RENDO"));
    }

    void failedPreparationShowsItsTextWithYes() {
        Build({});
        // A common application-data folder below a plain file: the local settings cannot be written.
        std::filesystem::remove(inst_.LocalIniFile);
        // No folder can be created below a regular file, not even by root, whom missing write
        // permission would not stop.
        const std::string blocker = dir_->filePath(QStringLiteral("file")).toStdString();
        std::ofstream(blocker) << "x";
        const ScopedEnv blocked("RENDO_COMMON_APPDATA", blocker + "/common");
        bool found = false;
        QString text;
        QStringList buttons;
        OnNextModal<QMessageBox>(&found, [&](QMessageBox* box) {
            text = box->text();
            // The buttons are noted while the box is open, because they are gone once it has been
            // answered.
            for (auto* b : box->buttons())
                buttons << (box->standardButton(b) == QMessageBox::Yes ? QStringLiteral("Yes")
                                                                       : QStringLiteral("other"));
            box->buttons().at(0)->click();
        });
        TWizardProgram program({});
        QVERIFY(found);
        QVERIFY(text.startsWith(Q("アプリケーションの初期化に失敗しました。\n")) ||
                text.startsWith(Q("アプリケーションの初期設定がおこなわれていないため\n")));
        QCOMPARE(buttons, QStringList{QStringLiteral("Yes")});
        QVERIFY(!program.Form());
    }

    void cancelledLogonEndsTheProgram() {
        Build({});
        TWizardProgram program({});
        QVERIFY(program.Form());
        bool found = false;
        // The logon window comes up only after the form is shown, so this answer is armed before
        // show(). The end of the program then arrives through the event loop, hence the waiting
        // check.
        OnNextModal<TLogonBox>(&found, [](TLogonBox* box) { box->CancelButton()->click(); });
        program.Form()->show();
        QTRY_VERIFY(program.Form()->ApplicationEnded());
        QVERIFY(found);
        QVERIFY(!program.Form()->LoggedOn());
        // A cancelled logon must not leave the system database connected.
        QVERIFY(!DM().DefConnected());
    }

    void unreadableOperatorSettingsDeleteTheLogonAndEnd() {
        Build({});
        {
            // The block closes this connection before the program starts, so the table is already
            // missing when the program first opens the database.
            auto conn = TFbConnection::Attach({"", inst_.SystemDatabase, "SYSDBA", "", "", "SJIS_0208"});
            conn->ExecuteScript("DROP TABLE SYSDEF;");
        }
        TWizardProgram program({});
        bool found = false;
        OnNextModal<TLogonBox>(&found, [](TLogonBox* box) {
            box->OpCodeEdit()->setText(QStringLiteral("99"));
            box->RunOk();
            // The data module's own message follows (the flag outlives this answer).
            static bool boxFound = false;
            AnswerBox(&boxFound, nullptr);
        });
        program.Form()->show();
        QTRY_VERIFY(program.Form()->ApplicationEnded());
        QVERIFY(found);
        // No logon entry may stay behind when the program ends this way.
        QCOMPARE(CountRows(inst_.SystemDatabase, "LOGONUSERLIST"), 0);
    }

    void nextBackAndEveryPageCheck() {
        auto old = WithAsset("旧データ");
        // 11.9.9 lies just below the 12.0.0 that the box asks for, so this tests the border and
        // not merely a very old set.
        old.Version = "11.9.9";
        old.OptionalColumns = false;
        Build({WithAsset("㈱テスト&商事"), old});
        auto program = StartLoggedOn({});
        TForm1* form = program->Form();
        QVERIFY(form);
        ClickNext(form);
        QCOMPARE(form->Wizard1()->ActivePage(), QStringLiteral("page2"));

        // Nothing chosen.
        bool found = false;
        QString text;
        AnswerBox(&found, &text);
        ClickNext(form);
        QVERIFY(found);
        QCOMPARE(
            text,
            Q("会計データの選択が行われていません。\n「データ選択を開く」ボタンを押して選択して下さい。"));
        QCOMPARE(form->Wizard1()->ActivePage(), QStringLiteral("page2"));

        // A data set too old: the version confirmation, answered Cancel, leaves the page empty.
        QStringList lines;
        AnswerBox2(&found, &lines, false);
        Choose(form, inst_.DataSets[1].Folder);
        QVERIFY(lines.contains(Q("このプログラムで処理できるデータバージョンに達していません。")));
        QVERIFY(lines.contains(Q("データバージョン:12.0.0以降のデータを選択して下さい。")));
        QCOMPARE(DataInfo(form)->topLevelItemCount(), 0);
        // The refused data set is free again; a 2 here would mean that it is still marked as in
        // use.
        QCOMPARE(InfoStatus(inst_.DataSets[1].Folder), 1);
        // The order counts in this comparison as well as the values. DataVerMajor=12 matches the
        // version named in the box above.
        QCOMPARE(gStandIn.params, (std::vector<std::string>{"SyoriType=3", "JyokenSet=1", "DataType=-13",
                                                            "CodeType=0", "DataVerMajor=12", "FormStyle=2"}));

        // The good one: its summary lines, the data set in use.
        Choose(form, inst_.DataSets[0].Folder);
        QCOMPARE(DataInfo(form)->topLevelItemCount(), 4);
        QStringList shown;
        for (int i = 0; i < 4; ++i)
            shown << DataInfo(form)->topLevelItem(i)->text(0) + QLatin1Char('=') +
                         DataInfo(form)->topLevelItem(i)->text(1);
        QCOMPARE(shown.at(1), Q("会社名=㈱テスト&商事"));
        QCOMPARE(shown.at(2), Q("会計年度=15期"));
        QCOMPARE(shown.at(3), Q("会計期間=2019/04/01 ～ 2020/03/31"));
        QVERIFY(shown.at(0).startsWith(Q("データ区分=")));
        // From the choice until Finish or Cancel the set is marked as in use.
        QCOMPARE(InfoStatus(inst_.DataSets[0].Folder), 2);

        ClickNext(form);
        QCOMPARE(form->Wizard1()->ActivePage(), QStringLiteral("page4"));
        Back(form);
        QCOMPARE(form->Wizard1()->ActivePage(), QStringLiteral("page2"));
        // Going back must not drop the chosen data set, otherwise the next step forward would stop
        // at the check for a missing choice.
        QCOMPARE(DataInfo(form)->topLevelItemCount(), 4);
        ClickNext(form);

        // Output file checks.
        for (const char* bad : {"", "/tmp/folder/"}) {
            Edit4a(form)->setText(QString::fromUtf8(bad));
            // Cleared for each round, so a box answered earlier cannot satisfy the check below.
            found = false;
            AnswerBox(&found, &text);
            ClickNext(form);
            QVERIFY(found);
            QCOMPARE(text, Q("中間ﾌｧｲﾙが指定されていません。\n指定してから[次へ]をｸﾘｯｸしてください。\n"));
            QCOMPARE(form->Wizard1()->ActivePage(), QStringLiteral("page4"));
            QCOMPARE(form->findChild<QPushButton*>(QStringLiteral("Button2"))->text(), Q("次へ(&N) >"));
        }
        Edit4a(form)->setText(QStringLiteral("link.xml"));
        ClickNext(form);
        QCOMPARE(form->Wizard1()->ActivePage(), QStringLiteral("page5"));
        QCOMPARE(form->findChild<QPushButton*>(QStringLiteral("Button2"))->text(), Q("完了(&F)"));
        QCOMPARE(
            Lines(Summary(form)),
            (QStringList{Q("【連動元情報】"), Q(" 会社名        : ㈱テスト&商事"),
                         Q(" 会計年度      : 15 期"), Q(" 会計期間      : 2019年 4月 1日 ～ 2020年 3月31日"),
                         QString(), Q("【中間ﾌｧｲﾙ】"), Q(" ") + Q(inst_.Documents) + Q("/link.xml")}));
        // The summary shows the bare name below the documents folder, while the export object
        // keeps it as typed. Zenowan.ini gets the typed form too, as the last check shows.
        QCOMPARE(form->Export().OutputFile, std::string("link.xml"));

        // Cancel answered No keeps everything; Yes closes with result 1 and releases.
        AnswerBox(&found, &text, QMessageBox::No);
        form->btnCancelClick();
        QCOMPARE(text, Q("[キャンセル]"
                         "ボタンが押されました。\n連動データの作成ウィザードを終了してもよろしいですか？\n"));
        QVERIFY(form->isVisible());
        QCOMPARE(form->Wizard1()->ActivePage(), QStringLiteral("page5"));
        AnswerBox(&found, &text, QMessageBox::Yes);
        form->btnCancelClick();
        QVERIFY(!form->isVisible());
        QCOMPARE(form->ResultCode(), 1);
        // A cancelled run gives back all it held: the data set's status, the logon entry and both
        // database connections.
        QCOMPARE(InfoStatus(inst_.DataSets[0].Folder), 1);
        QCOMPARE(CountRows(inst_.SystemDatabase, "LOGONUSERLIST"), 0);
        QVERIFY(!DM().DefConnected() && !DM().DatConnected());
        // Ended before the ini file is read, so anything the program still writes on its way out
        // is included.
        program->End();
        const std::string ini = cp932::Decode(ReadFileBytes(Zenowan()));
        QVERIFY2(ini.find("KOMONSAKI=㈱テスト&商事") != std::string::npos, ini.c_str());
        QVERIFY(ini.find("EXPORTFILE=link.xml") != std::string::npos);
    }

    void wholeRoadAloneWritesWhatTheCommandLineWrites() {
        Build({WithAsset("㈱テスト&商事")});
        const std::string output = inst_.Root + "/out/wizard.xml";
        std::filesystem::create_directories(inst_.Root + "/out");
        {
            // The program is gone at the end of this block, before the command line opens the same
            // data set.
            auto program = StartLoggedOn({});
            TForm1* form = program->Form();
            ClickNext(form);
            ChooseInWindow(form, inst_.DataSets[0].Folder);
            QCOMPARE(SystemDef().DataPath, inst_.DataSets[0].Folder);
            QCOMPARE(DataInfo(form)->topLevelItem(1)->text(1), Q("㈱テスト&商事"));
            FinishWith(form, output);
            if (QTest::currentTestFailed()) return;
            QCOMPARE(InfoStatus(inst_.DataSets[0].Folder), 1);
        }
        QVERIFY(std::filesystem::exists(output));
        const std::string cliOutput = inst_.Root + "/out/cli.xml";
        QCOMPARE(RunCli(inst_.DataSets[0].Folder, cliOutput), 0);
        // Byte for byte, so nothing in the file may depend on the time of the run, on the output
        // path or on which program wrote it.
        QVERIFY(ReadFileBytes(output) == ReadFileBytes(cliOutput));
    }

    // A shared data set that an earlier take left in its working folder: chosen in the selection window
    // with the automatic share ticked, it is taken afresh before the run and handed back when the
    // window closes after the finish.
    void sharedDataSetIsTakenBeforeAndHandedBackAfterARun() {
        auto options = WithAsset("共有商事");
        options.Shared = true;
        Build({options});
        const fixture::TBuiltDataSet& d = inst_.DataSets[0];
        namespace fs = std::filesystem;
        // Builds the left-over working copy by hand, from the regular files of the shared folder.
        fs::create_directories(d.WorkFolder);
        for (const auto& f : fs::directory_iterator(d.Folder))
            if (f.is_regular_file())
                fs::copy_file(f.path(), fs::path(d.WorkFolder) / f.path().filename(),
                              fs::copy_options::overwrite_existing);
        {
            // Marks the working copy, so a run that used it as found would carry OLD COPY into the
            // link file.
            auto conn =
                TFbConnection::Attach({"", d.WorkFolder + "/vlacc.fdb", "SYSDBA", "", "", "SJIS_0208"});
            conn->ExecuteScript("UPDATE ACCDEF1 SET SHOUGOU='OLD COPY' WHERE REC=1;");
        }
        // A missing key gives -1, which cannot pass for the states 1 and 2 expected below.
        auto status = [](const std::string& folder, const char* key) {
            return TIniFile(DataInfoFilePath(folder)).ReadInteger("DATASTS", key, -1);
        };
        const std::string output = inst_.Root + "/out/shared.xml";
        fs::create_directories(inst_.Root + "/out");
        {
            auto program = StartLoggedOn({});
            TForm1* form = program->Form();
            ClickNext(form);
            ChooseInWindow(form, d.WorkFolder, [](TDataSentakuBox* box) {
                QVERIFY(!box->AutoShareBox()->isChecked());
                // Clicked near the left edge, at x = 8 and half the height, where the indicator
                // is. In a wide check box the centre can lie beyond the text, where a click does
                // nothing.
                QTest::mouseClick(box->AutoShareBox(), Qt::LeftButton, {},
                                  QPoint(8, box->AutoShareBox()->height() / 2));
                QVERIFY(box->AutoShareBox()->isChecked());
            });
            QCOMPARE(SystemDef().DataPath, d.WorkFolder);
            // The run works on a fresh copy of the shared original, held by this operator.
            QCOMPARE(DataInfo(form)->topLevelItem(1)->text(1), Q("共有商事"));
            // While the run lasts, the list entry is locked and the original's own information
            // file says that it is taken.
            QCOMPARE(ListValue("KYOYULOCK", d.Rec), 1);
            QCOMPARE(status(d.Folder, "SHARE_STATUS"), 2);
            FinishWith(form, output);
            if (QTest::currentTestFailed()) return;
        }
        const std::string link = cp932::Decode(ReadFileBytes(output));
        // The name comes from the shared original, which proves that the marked copy was replaced
        // before the export read it.
        QVERIFY(link.find("共有商事") != std::string::npos);
        QVERIFY(link.find("OLD COPY") == std::string::npos);
        // Handed back: the shared original is the run's copy, free and no longer taken.
        QVERIFY(ReadFileBytes(d.DataFile) == ReadFileBytes(d.WorkFolder + "/vlacc.fdb"));
        QCOMPARE(ListValue("KYOYULOCK", d.Rec), 0);
        // Both folders have to be free, the original and the working copy, or one of them would
        // stay blocked for the next run.
        for (const std::string& folder : {d.Folder, d.WorkFolder}) {
            QCOMPARE(status(folder, "SHARE_STATUS"), 1);
            QCOMPARE(status(folder, "STATUS"), 1);
        }
    }

    // The summary page's look at the lines: read from the open data set, nothing written, the page,
    // the result and the data set as they were; Finish afterwards writes as before.
    void previewOnTheSummaryPageWritesNothing() {
        auto data = WithAsset("㈱テスト&商事");
        // A second asset of another kind, without an acquisition date, so that the preview has to
        // form two groups.
        fixture::TFixtureAsset lump;
        lump.GSHOUHOU = fixture::kLumpSum;
        lump.MEISYOU = "一括";
        lump.SYUTODATE = std::nullopt;
        data.Assets.push_back(lump);
        Build({data});
        const std::string output = inst_.Root + "/out/wizard.xml";
        std::filesystem::create_directories(inst_.Root + "/out");
        auto program = StartLoggedOn({});
        TForm1* form = program->Form();
        ClickNext(form);
        Choose(form, inst_.DataSets[0].Folder);
        ClickNext(form);
        Edit4a(form)->setText(Q(output));
        ClickNext(form);
        QCOMPARE(form->Wizard1()->ActivePage(), QStringLiteral("page5"));

        QStringList tabs, sections;
        bool found = false;
        // The captions are copied out while the preview is open; its close button then lets the
        // click below return.
        OnNextModal<TExportPreviewBox>(&found, [&](TExportPreviewBox* box) {
            for (int i = 0; i < box->Tabs()->count(); ++i) {
                tabs << box->Tabs()->tabText(i);
                sections << box->Tabs()->widget(i)->findChild<QLabel*>(QStringLiteral("lblSection"))->text();
            }
            box->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
        });
        form->findChild<QPushButton*>(QStringLiteral("btnPreview"))->click();
        QVERIFY(found);
        QCOMPARE(tabs, (QStringList{Q("定額法 (1件)"), Q("一括償却資産 (1件)")}));
        QCOMPARE(
            sections.at(0),
            Q("HJK160119　明細 1 件　　合計: 取得価額 1,000,000　期末帳簿価額 200,000　当期償却額 200,000"));
        // This group has no total for 期末帳簿価額, while the one before shows 200,000.
        QCOMPARE(sections.at(1), Q("HJK160819　明細 1 件　　合計: 取得価額 1,000,000　当期償却額 200,000"));
        QVERIFY(!std::filesystem::exists(output));
        QCOMPARE(form->Wizard1()->ActivePage(), QStringLiteral("page5"));
        // 2 is the result while nothing is finished yet; Finish makes it 0 and a confirmed Cancel
        // 1.
        QCOMPARE(form->ResultCode(), 2);
        QVERIFY(form->isVisible());
        QCOMPARE(InfoStatus(inst_.DataSets[0].Folder), 2);  // still open for the finish

        QString text;
        // The same data set is still open, so Finish must work without choosing it again.
        AnswerBox(&found, &text);
        ClickNext(form);  // Finish
        QCOMPARE(text, Q("中間ファイルが作成されました。\n"));
        QCOMPARE(form->ResultCode(), 0);
        QVERIFY(std::filesystem::exists(output));
    }

    // The output file's dialog speaks Japanese throughout, its overwrite question included.
    void saveDialogIsJapanese() {
        Build({WithAsset("A")});
        auto program = StartLoggedOn({});
        TForm1* form = program->Form();
        const std::string existing = form->DocumentsDir() + "/link.xml";
        // The file has to exist beforehand, or the overwrite question would not come.
        std::ofstream(existing) << "old";
        Edit4a(form)->setText(Q(existing));

        QString title, lookIn, fileName, fileType, question;
        QStringList buttons, header, questionButtons;
        bool found = false, asked = false;
        OnNextModal<QFileDialog>(&found, [&](QFileDialog* d) {
            title = d->windowTitle();
            // These object names belong to Qt's own file dialog. A native dialog has no such
            // children, and findChild would give null.
            lookIn = d->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text();
            fileName = d->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text();
            fileType = d->findChild<QLabel*>(QStringLiteral("fileTypeLabel"))->text();
            for (QAbstractButton* b : d->findChild<QDialogButtonBox*>()->buttons()) buttons << b->text();
            auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
            for (int i = 0; i < 4; ++i) header << tree->model()->headerData(i, Qt::Horizontal).toString();
            // Armed inside the first answer because accept() below opens this question and returns
            // only after it has been answered.
            OnNextModal<QMessageBox>(&asked, [&](QMessageBox* box) {
                question = box->text();
                for (QAbstractButton* b : box->buttons()) questionButtons << b->text();
                box->button(QMessageBox::Yes)->click();
            });
            // QFileDialog::accept is protected. Called through QDialog, where it is public, the
            // virtual call still reaches the file dialog's version.
            static_cast<QDialog*>(d)->accept();  // the file dialog's own accept, as its button
        });
        form->BitBtn4aClick();
        QVERIFY(found);
        QCOMPARE(title, Q("中間ﾌｧｲﾙの指定"));
        QCOMPARE(lookIn, Q("場所:"));
        QCOMPARE(fileName, Q("ファイル名(&N):"));
        QCOMPARE(fileType, Q("ファイルの種類:"));
        // Sorted because the order of the buttons depends on the style and the platform.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{Q("キャンセル"), Q("保存(&S)")}));
        QCOMPARE(header, (QStringList{Q("名前"), Q("サイズ"), Q("種類"), Q("更新日時")}));
        QVERIFY(asked);
        QCOMPARE(question, Q("link.xml は既に存在します。\n上書きしますか？"));
        questionButtons.sort();
        QCOMPARE(questionButtons, (QStringList{Q("いいえ(&N)"), Q("はい(&Y)")}));
        QCOMPARE(Edit4a(form)->text(), Q(existing));
    }

    // "すべてのﾌｧｲﾙ(*.*)" lists files without a dot too, and the dates read as Japanese dates under
    // the C locale the tests run in.
    void saveDialogListsEveryFileWithJapaneseDates() {
        Build({WithAsset("A")});
        auto program = StartLoggedOn({});
        TForm1* form = program->Form();
        // A fixed time makes the date column predictable; the day and the month cannot be
        // confused, as there is no month 31.
        const QDateTime stamp(QDate(2024, 3, 31), QTime(10, 20));
        // One file for the xml filter, one without a dot and one with another extension: the first
        // filter must list one of them, the second all three.
        for (const char* name : {"link.xml", "linkfile", "memo.txt"}) {
            QFile file(Q(form->DocumentsDir()) + QLatin1Char('/') + Q(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The time can be set only while the file is open.
            QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
        }

        QStringList types, xmlOnly, everyFile;
        QString date;
        bool found = false;
        OnNextModal<QFileDialog>(&found, [&](QFileDialog* d) {
            auto* combo = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            for (int i = 0; i < combo->count(); ++i) types << combo->itemText(i);
            auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
            const QDir documents(Q(form->DocumentsDir()));
            // Reads the names from the view's current root on each call, so the same lambda serves
            // before and after the change of filter.
            auto listed = [tree, documents] {
                QStringList names;  // the files; folders are always listed
                const QModelIndex root = tree->rootIndex();
                for (int r = 0; r < tree->model()->rowCount(root); ++r) {
                    const QString name = tree->model()->index(r, 0, root).data().toString();
                    if (!QFileInfo(documents.filePath(name)).isDir()) names << name;
                }
                names.sort();
                return names;
            };
            (void)QTest::qWaitFor([&] { return listed().size() == 1; }, 5000);
            // The file model fills in the background, hence the wait of up to five seconds. If it
            // runs out, the comparison at the end shows what was listed instead.
            xmlOnly = listed();
            d->selectNameFilter(d->nameFilters().at(1));
            (void)QTest::qWaitFor([&] { return listed().size() == 3; }, 5000);
            everyFile = listed();
            // Fetched again, since the index from before the change of filter need not be valid
            // any more.
            const QModelIndex root = tree->rootIndex();
            for (int r = 0; r < tree->model()->rowCount(root); ++r)
                if (tree->model()->index(r, 0, root).data().toString() == Q("linkfile"))
                    date = tree->model()->index(r, 3, root).data().toString();
            d->reject();
        });
        form->BitBtn4aClick();
        QVERIFY(found);
        QCOMPARE(types, (QStringList{Q("中間ﾌｧｲﾙ (*.xml)"), Q("すべてのﾌｧｲﾙ(*.*)")}));
        QCOMPARE(xmlOnly, QStringList{Q("link.xml")});
        QCOMPARE(everyFile, (QStringList{Q("link.xml"), Q("linkfile"), Q("memo.txt")}));
        QCOMPARE(date, Q("2024/03/31 10:20"));
    }

    void childRunsPostTheirResult() {
        auto noAssets = WithAsset("資産なし商店");
        noAssets.Assets.clear();
        auto noDate = WithAsset("取得日なし");
        // An empty date is what makes the export of this data set fail.
        noDate.Assets[0].SYUTODATE = TDate();
        Build({WithAsset("㈱テスト&商事"), noAssets, noDate});
        struct Case {
            std::size_t dataSet;
            // Without assets the window stays open after its box, so the run needs a Cancel to
            // end. After the failure with result 2 it closes by itself.
            bool cancelAfter;  // Cancel after the finish
            int expected;
            const char* box;  // text in one of the finish's boxes (empty: none)
            int boxes;
        } cases[] = {
            {0, false, 0, "", 0},
            {1, true, 1, "対象の減価償却資産が登録されていません。", 1},
            // The builder's own report, the export error, the failure.
            {2, false, 2, "取得年月が設定されていません。", 3},
        };
        // The cases run as windows 4243, 4244 and 4245, so each has its own message file and its
        // own output name.
        int window = 4242;
        for (const auto& c : cases) {
            ++window;
            const std::string output = inst_.Root + "/child" + std::to_string(window) + ".xml";
            {
                // 1025 is the message number and 77 the launch value; both must come back in the
                // POST line checked below.
                auto program = StartLoggedOn({std::to_string(window) + ",1025,77," + output});
                TForm1* form = program->Form();
                QCOMPARE(form->Wizard1()->Pages(), (QStringList{"page1", "page2", "page5"}));
                ClickNext(form);
                Choose(form, inst_.DataSets[c.dataSet].Folder);
                ClickNext(form);
                QCOMPARE(form->Wizard1()->ActivePage(), QStringLiteral("page5"));
                QVERIFY(!Summary(form)->toPlainText().contains(Q("【中間ﾌｧｲﾙ】")));
                QVERIFY(Summary(form)->toPlainText().contains(Q(" 会社名        : ")));
                QStringList texts;
                if (*c.box) AnswerBoxes(c.boxes, &texts);
                ClickNext(form);  // Finish
                if (*c.box) {
                    QTRY_COMPARE(texts.size(), c.boxes);
                    QVERIFY2(texts.join(QLatin1Char('|')).contains(Q(c.box)),
                             qPrintable(texts.join(QLatin1Char('|'))));
                    // The failure text comes last, after the more detailed reports.
                    if (c.expected == 2) QCOMPARE(texts.last(), Q("中間ファイルの作成に失敗しました。\n"));
                }
                if (c.cancelAfter) {
                    QVERIFY(form->isVisible());
                    QCOMPARE(form->Wizard1()->ActivePage(), QStringLiteral("page5"));
                    bool found = false;
                    AnswerBox(&found, nullptr, QMessageBox::Yes);
                    form->btnCancelClick();
                }
                // The finish or the Cancel may close the window only after control is back in the
                // event loop, so this waits.
                QTRY_VERIFY(!form->isVisible());
            }
            // Read after the block, when the program has ended and its messages to the caller are
            // complete.
            const std::string lines = ReadFileBytes(platform::WindowMessageFile(window));
            // The order matters: the calling window is disabled, brought to the front, enabled
            // again and only then sent the result. For the case without assets the last line reads
            // POST 1025 77 1.
            QCOMPARE(Q(lines), Q("ENABLE 0\nFOREGROUND\nENABLE 1\nPOST 1025 77 ") +
                                   QString::number(c.expected) + QLatin1Char('\n'));
            // A cancelled or failed run must not leave an output file that the caller could take
            // for a result.
            QCOMPARE(std::filesystem::exists(output), c.expected == 0);
        }
    }

    void timersLaunchThePendingRequestAndCloseAWindow() {
        Build({WithAsset("㈱テスト&商事")});
        auto program = StartLoggedOn({});
        TForm1* form = program->Form();
        gStandIn.result = 2;
        // Emptied so that the first entry to appear proves that the unit was started by the timer.
        gStandIn.params.clear();
        DM().SetPendingProcessing("QvDataSenkaku", 1, "SyoriType=9");
        QVERIFY(form->TimerSyoriKidou()->isActive());
        QTRY_VERIFY(!gStandIn.params.empty());
        QCOMPARE(gStandIn.params.front(), std::string("SyoriType=9"));
        // The request is used up by the launch; left pending, it could start the unit again.
        QVERIFY(!DM().HasPendingProcessing());

        QWidget other;
        other.show();
        form->CloseWindowLater(&other);
        // Still visible straight after the call: the closing is left to the event loop, so a
        // window can ask for it from its own handler.
        QVERIFY(other.isVisible());
        QTRY_VERIFY(!other.isVisible());
        QVERIFY(form->isVisible());
    }
};

QTEST_MAIN(Form1Test)
#include "Form1_test.moc"
