#include "QtUserInterface.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "ModalAnswer.h"

// The core's messages reach the person through these boxes: the text with its line breaks, the icon
// and the answer must come through unchanged.
class QtUserInterfaceTest : public QObject {
    Q_OBJECT

  private:
    struct Seen {
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool found = false;
    };

    // Answers the next modal message box with the given button; records what it showed.
    static void AnswerNextBox(Seen* seen, QMessageBox::StandardButton button) {
        OnNextModal<QMessageBox>(&seen->found, [=](QMessageBox* box) {
            seen->text = box->text();
            seen->icon = box->icon();
            box->button(button)->click();
        });
    }

  private slots:
    void messageBoxShowsTextKindAndAnswers() {
        QtUserInterface ui;
        struct Case {
            TMsgKind kind;
            TMsgButtons buttons;
            QMessageBox::StandardButton press;
            QMessageBox::Icon icon;
            TMsgResult expected;
        } cases[] = {
            {TMsgKind::Information, TMsgButtons::Ok, QMessageBox::Ok, QMessageBox::Information,
             TMsgResult::Ok},
            {TMsgKind::Warning, TMsgButtons::YesNo, QMessageBox::No, QMessageBox::Warning, TMsgResult::No},
            {TMsgKind::Error, TMsgButtons::Yes, QMessageBox::Yes, QMessageBox::Critical, TMsgResult::Yes},
            {TMsgKind::Confirmation, TMsgButtons::OkCancel, QMessageBox::Cancel, QMessageBox::Question,
             TMsgResult::Cancel},
        };
        for (const auto& c : cases) {
            Seen seen;
            AnswerNextBox(&seen, c.press);
            TMsgResult result = ui.ShowMessage(c.kind, c.buttons, "中間ファイルが作成されました。\r㈱①", {});
            QVERIFY(seen.found);
            QCOMPARE(seen.text, QString::fromUtf8("中間ファイルが作成されました。\n㈱①"));
            QCOMPARE(seen.icon, c.icon);
            QCOMPARE(result, c.expected);
        }
    }

    // The password prompt: the prompt line in the window's text colour, red when asked again; the
    // hint on the entry; the entry's limit; OK hands back what was typed, Cancel nothing.
    void passwordPromptShowsHintColourAndLimit() {
        QtUserInterface ui;
        struct Case {
            bool red;
            bool ok;
        } cases[] = {{false, true}, {true, true}, {true, false}};
        for (const auto& c : cases) {
            TPasswordPrompt request;
            request.Caption = "パスワードの確認";
            request.Prompt = c.red ? "正しいパスワードを入力して下さい。" : "パスワードを入力して下さい。";
            request.PromptInRed = c.red;
            request.Hint = "パスワード(英数字8文字以内)を入力し、[OK]ボタンを押して下さい。";
            request.MaxLength = 8;
            bool found = false;
            QString title, prompt, hint;
            QColor colour, windowText;
            int maxLength = 0;
            OnNextModal<QDialog>(&found, [&](QDialog* box) {
                title = box->windowTitle();
                auto* label = box->findChild<QLabel*>(QStringLiteral("lblPrompt"));
                auto* entry = box->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
                prompt = label->text();
                colour = label->palette().color(QPalette::WindowText);
                windowText = box->palette().color(QPalette::WindowText);
                hint = entry->toolTip();
                maxLength = entry->maxLength();
                QCOMPARE(entry->echoMode(), QLineEdit::Password);
                QTest::keyClicks(entry, QStringLiteral("Pw12345678"));
                c.ok ? box->accept() : box->reject();
            });
            std::string password = "unchanged";
            QCOMPARE(ui.PromptPassword(request, password), c.ok);
            QVERIFY(found);
            QCOMPARE(title, QStringLiteral("パスワードの確認"));
            QCOMPARE(prompt, QString::fromStdString(request.Prompt));
            QCOMPARE(colour, c.red ? QColor(Qt::red) : windowText);
            QCOMPARE(hint, QString::fromStdString(request.Hint));
            QCOMPARE(maxLength, 8);
            QCOMPARE(password, std::string(c.ok ? "Pw123456" : "unchanged"));
        }
    }

    void installedInterfaceIsTheOneInForce() {
        QtUserInterface ui;
        IUserInterface* previous = SetUI(&ui);
        QCOMPARE(&UI(), static_cast<IUserInterface*>(&ui));
        SetUI(previous);
        QVERIFY(&UI() != static_cast<IUserInterface*>(&ui));
    }
};

QTEST_MAIN(QtUserInterfaceTest)
#include "QtUserInterface_test.moc"
