/*
 * Drives the logon window with clicks and key presses against an installation that is built anew
 * for each test. The setup creates one operator with a known password, fills the global settings
 * and opens the database objects; the tests then construct the window on that logon database and
 * check its widgets, the values it leaves in SystemDef() and the entries in the local ini file.
 * Where a click opens a modal box, the handler that answers it has to be armed first, because the
 * click returns only after the box has closed.
 */
#include "LogonBox.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "AppIniCreateBox.h"
#include "Installation.h"
#include "InstallationTest.h"
#include "ModalAnswer.h"
#include "QtUserInterface.h"
#include "app/AppInfo.h"
#include "app/LocalSettings.h"
#include "app/ProductSettings.h"
#include "app/SystemDef.h"
#include "db/DM.h"
#include "db/DbError.h"
#include "db/Logon.h"
#include "platform/IniFile.h"

namespace {

// Mixed case, so that a refused attempt can differ from it in letter case alone. Plain ASCII,
// which lets the tests convert it with fromLatin1.
const char* const kSecret = "Geheim#42";
// One text serves a wrong code and a wrong password alike, so the message does not tell the
// operator which of the two failed.
const char* const kWrongCode =
    "コードまたはパスワードが違います。\n正しいコードまたはパスワードを入力して下さい。";

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace

// The logon window against a real installation: the operator's code and password go to the system
// database's logon procedure, and the window acts on its answer.
class LogonBoxTest : public TInstallationTest {
    Q_OBJECT

  private:
    // Registered by address in init(), so it is a member that lives as long as the test object
    // rather than a local.
    QtUserInterface ui_;

    // Answers the next message box with its first button; its text goes to text.
    static void AnswerNextBox(bool* found, QString* text) {
        // The handler keeps both pointers, so the caller's variables must live until the box has
        // been answered. The text is read before the click, since the click ends the box.
        OnNextModal<QMessageBox>(found, [text](QMessageBox* box) {
            *text = box->text();
            box->buttons().at(0)->click();
        });
    }

    // Call this before constructing a TLogonBox: the window takes its mode from the entry during
    // construction.
    static void WriteConnect(const std::string& value) {
        TIniFile(SystemDef().LocalIniFile).WriteString("APPLICATION", "CONNECT", value);
    }

    // A failing QVERIFY returns from this helper only; the failure is recorded, but the calling
    // test carries on.
    static void ShowActive(QWidget& w) {
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }

  private slots:
    // Qt Test runs this before each test function. The operator has to be in the options before
    // MakeInstallation is called, and the data module is constructed once the installation and the
    // settings are in place.
    void init() {
        Begin();
        fixture::TInstallationOptions o;
        fixture::TFixtureOperator clerk;
        // The smallest code that the window passes on to the database; 9 is already refused
        // without asking it.
        clerk.Code = 10;
        // Kanji and a circled digit, so comparing the name after logon also shows that non-ASCII
        // text survives the way through the database.
        clerk.Name = "山田①";
        clerk.Password = kSecret;
        clerk.JobLevel = 1;
        o.Operators.push_back(clerk);
        MakeInstallation(o);
        AppInfo() = fixture::DefaultAppInfo();
        CopyProductSettings();
        std::string initError;
        PrepareFoldersAndLocalSettings(initError);
        SystemDef().AppName = "ゼノワ連動コンポーネント";
        dm_ = std::make_unique<TDM>();
        SetUI(&ui_);
    }

    void cleanup() { End(); }

    // Only a stored "1" selects client/server; an unusable value such as "x" ends in stand-alone
    // mode, just as "0" does.
    void createdWithCaptionsLimitsAndStoredMode() {
        struct Case {
            const char* connect;
            bool clientServer;
        } cases[] = {{"0", false}, {"1", true}, {"x", false}};
        for (const auto& c : cases) {
            WriteConnect(c.connect);
            // 7 is neither of the two modes, so the check further down proves that constructing
            // the window sets the value.
            SystemDef().ConnectionMode = 7;
            TLogonBox box(dm_->LogonDatabase());
            QVERIFY(box.Ready());
            QCOMPARE(box.windowTitle(), Q("ログイン"));
            QCOMPARE(box.Label1()->text(), Q("ゼノワ連動コンポーネント を利用するには、"));
            QCOMPARE(box.ClientServerButton()->isChecked(), c.clientServer);
            QCOMPARE(box.StandAloneButton()->isChecked(), !c.clientServer);
            QCOMPARE(int(SystemDef().ConnectionMode), c.clientServer ? 1 : 0);
            ShowActive(box);
            QCOMPARE(box.ServerSettingsButton()->isEnabled(), c.clientServer);
            QCOMPARE(box.focusWidget(), static_cast<QWidget*>(box.OpCodeEdit()));
            QVERIFY(!box.GroupIdEdit()->isVisible());
            // The settings window exists as soon as the logon window does, hidden until its button
            // is used.
            QVERIFY(box.ServerSettingsBox() && !box.ServerSettingsBox()->isVisible());

            // Switching the mode moves ConnectionMode and the server button with it.
            box.ClientServerButton()->click();
            // In the "1" case this click hits a button that is already checked, and the mode has
            // to stay at 1.
            QCOMPARE(int(SystemDef().ConnectionMode), 1);
            QVERIFY(box.ServerSettingsButton()->isEnabled());
            box.StandAloneButton()->click();
            QCOMPARE(int(SystemDef().ConnectionMode), 0);
            QVERIFY(!box.ServerSettingsButton()->isEnabled());
        }
    }

    void fieldsTakeOnlyWhatTheyMayHold() {
        TLogonBox box(dm_->LogonDatabase());
        ShowActive(box);
        // The letter is refused while typing goes on, and the field is full after nine digits, so
        // the final 0 is dropped.
        QTest::keyClicks(box.OpCodeEdit(), QStringLiteral("12a34567890"));
        QCOMPARE(box.OpCodeEdit()->text(), QStringLiteral("123456789"));
        // Nineteen letters are typed and sixteen kept, a to p.
        QTest::keyClicks(box.PasswordEdit(), QStringLiteral("abcdefghijklmnopqrs"));
        QCOMPARE(box.PasswordEdit()->text(), QStringLiteral("abcdefghijklmnop"));
        QCOMPARE(box.PasswordEdit()->displayText(), QString(16, QLatin1Char('*')));
        // Enter in the password goes to OK instead of logging on at once.
        QTest::keyClick(box.PasswordEdit(), Qt::Key_Return);
        QCOMPARE(box.focusWidget(), static_cast<QWidget*>(box.OkButton()));
        QVERIFY(box.isVisible());
    }

    void correctLogonAcceptsAndFillsTheOperator() {
        TLogonBox box(dm_->LogonDatabase());
        ShowActive(box);
        box.OpCodeEdit()->setText(QStringLiteral("10"));
        box.PasswordEdit()->setText(QString::fromLatin1(kSecret));
        // F12 is sent to the window itself, not to a field, and has the effect of OK.
        QTest::keyClick(&box, Qt::Key_F12);
        QCOMPARE(box.result(), int(QDialog::Accepted));
        QVERIFY(!box.isVisible());
        // The group forms the upper part of the operator code: group 3 with code 10 would give
        // 30010.
        QCOMPARE(SystemDef().OpCode, inst_.GroupId * 10000 + 10);
        QCOMPARE(QString::fromStdString(SystemDef().OpName), Q("山田①"));
    }

    void refusedCodeOrPasswordStaysWithFocusOnCode() {
        struct Case {
            const char* code;
            const char* password;
        } cases[] = {
            {"10", "geheim#42"},  // letter case counts
            {"9", kSecret},       // codes up to 9 never reach the database
            {"0", kSecret},
            {"", kSecret},
        };
        for (const auto& c : cases) {
            TLogonBox box(dm_->LogonDatabase());
            ShowActive(box);
            box.OpCodeEdit()->setText(QString::fromLatin1(c.code));
            box.PasswordEdit()->setText(QString::fromLatin1(c.password));
            // Focus starts on the password, so finding it on the code field afterwards shows that
            // the refusal moved it.
            box.PasswordEdit()->setFocus();
            bool found = false;
            QString text;
            AnswerNextBox(&found, &text);
            box.OkButton()->click();
            QVERIFY2(found, c.code);
            QCOMPARE(text, Q(kWrongCode));
            QVERIFY(box.isVisible());
            // 0 is also the value of QDialog::Rejected, so it takes the visibility check above to
            // show that the window was not closed.
            QCOMPARE(box.result(), 0);
            QCOMPARE(box.focusWidget(), static_cast<QWidget*>(box.OpCodeEdit()));
            QCOMPARE(box.PasswordEdit()->text(), QString::fromLatin1(c.password));
            QCOMPARE(SystemDef().OpCode, 0);
        }
    }

    void serverSettingsFillFromAndWriteTheServerSection() {
        WriteConnect("1");
        TIniFile(SystemDef().LocalIniFile).WriteString("SERVER", "HOSTNAME", "alt-host");
        TLogonBox box(dm_->LogonDatabase());
        ShowActive(box);

        bool found = false;
        QString shownHost;
        // Runs while the settings window is open inside the click below. The host is read before
        // it is overwritten, to catch what the window had loaded from the ini file.
        OnNextModal<TAppIniCreateBox>(&found, [&shownHost](TAppIniCreateBox* settings) {
            shownHost = settings->HostNameEdit()->text();
            settings->HostNameEdit()->setText(QStringLiteral("DbServer"));
            settings->OkButton()->click();
        });
        box.ServerSettingsButton()->click();
        QVERIFY(found);
        QCOMPARE(shownHost, QStringLiteral("alt-host"));
        QCOMPARE(box.ServerSettingsBox()->result(), int(QDialog::Accepted));
        const TIniFile ini(SystemDef().LocalIniFile);
        // The host name is stored in lower case: "DbServer" was typed, "dbserver" is written.
        QCOMPARE(ini.ReadString("SERVER", "HOSTNAME"), std::string("dbserver"));
        QCOMPARE(QString::fromStdString(ini.ReadString("SERVER", "SYSDIR")),
                 box.ServerSettingsBox()->DriveCombo()->currentText() +
                     box.ServerSettingsBox()->DataPathEdit()->text());
        // Without this, the comparison above would also pass with an empty path on both sides.
        QVERIFY(!box.ServerSettingsBox()->DataPathEdit()->text().isEmpty());
        QVERIFY(box.isVisible());
    }

    // A host of blanks counts as missing. The settings window is shown directly here, not through
    // the logon window's button, so the test can send keys to it without a handler for it.
    void serverSettingsWithoutHostStayOpen() {
        WriteConnect("1");
        TLogonBox box(dm_->LogonDatabase());
        TAppIniCreateBox* settings = box.ServerSettingsBox();
        ShowActive(*settings);
        settings->HostNameEdit()->setText(QStringLiteral("  "));
        bool found = false;
        QString text;
        AnswerNextBox(&found, &text);
        QTest::keyClick(settings, Qt::Key_F12);
        QVERIFY(found);
        QCOMPARE(text, Q("コンピュータ名が指定されていません。\n入力してください。"));
        QVERIFY(settings->isVisible());
        // The refused input must not have reached the file, not even as blanks.
        QCOMPARE(TIniFile(SystemDef().LocalIniFile).ReadString("SERVER", "HOSTNAME"), std::string());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc has to be included
// after it.
QTEST_MAIN(LogonBoxTest)
#include "LogonBox_test.moc"
