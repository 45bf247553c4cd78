/*
 * Opens the boxes that QtUserInterface builds, reads the button texts while a box is up and
 * compares them with the expected ones. The texts are installed once before the tests; each test
 * then registers a callback for the next modal box, makes the blocking call and checks afterwards
 * what the callback copied out. The callback must also close the box, or the call would not come
 * back.
 */
#include "JapaneseQtTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "ModalAnswer.h"
#include "QtUserInterface.h"

// Qt's own button texts are shown in Japanese in every box the core asks for.
class JapaneseQtTextsTest : public QObject {
    Q_OBJECT

  private:
    // Sorted because the order of buttons in a box depends on the platform's style, and a
    // comparison needs one fixed order.
    static QStringList Texts(const QList<QAbstractButton*>& buttons) {
        QStringList out;
        for (QAbstractButton* b : buttons) out << b->text();
        out.sort();
        return out;
    }

  private slots:
    void initTestCase() {
        InstallJapaneseQtTexts();
        InstallJapaneseQtTexts();  // once only
    }

    void messageBoxButtons() {
        QtUserInterface ui;
        const struct {
            TMsgButtons buttons;
            QStringList texts;
        } cases[] = {
            {TMsgButtons::Ok, {"OK"}},
            {TMsgButtons::OkCancel, {"OK", QString::fromUtf8("キャンセル")}},
            {TMsgButtons::Yes, {QString::fromUtf8("はい(&Y)")}},
            {TMsgButtons::YesNo, {QString::fromUtf8("いいえ(&N)"), QString::fromUtf8("はい(&Y)")}},
            {TMsgButtons::YesNoCancel,
             {QString::fromUtf8("いいえ(&N)"), QString::fromUtf8("はい(&Y)"),
              QString::fromUtf8("キャンセル")}},
        };
        for (const auto& c : cases) {
            QStringList texts;
            QStringList expected = c.texts;
            expected.sort();
            bool found = false;
            // Registered before ShowMessage, which is still waiting on the box when the callback
            // runs; clicking the first button ends that wait.
            OnNextModal<QMessageBox>(&found, [&](QMessageBox* box) {
                texts = Texts(box->buttons());
                box->buttons().at(0)->click();
            });
            ui.ShowMessage(TMsgKind::Information, c.buttons, "確認", {});
            QVERIFY(found);
            QCOMPARE(texts, expected);
        }
    }

    void passwordPromptButtons() {
        QtUserInterface ui;
        QStringList texts;
        bool found = false;
        OnNextModal<QDialog>(&found, [&](QDialog* box) {
            texts = Texts(box->findChild<QDialogButtonBox*>()->buttons());
            box->reject();
        });
        std::string password;
        TPasswordPrompt request;
        request.Caption = "パスワード";
        ui.PromptPassword(request, password);
        QVERIFY(found);
        // Written in sorted order, as Texts returns it: Latin letters come before katakana.
        QCOMPARE(texts, (QStringList{"OK", QString::fromUtf8("キャンセル")}));
    }
};

QTEST_MAIN(JapaneseQtTextsTest)
#include "JapaneseQtTexts_test.moc"
