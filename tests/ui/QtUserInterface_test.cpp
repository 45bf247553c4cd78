#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "ModalAnswer.h"
#include "QtUserInterface.h"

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
            {TMsgKind::Information, TMsgButtons::Ok, QMessageBox::Ok, QMessageBox::Information, TMsgResult::Ok},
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
