/*
 * Checks the list message box in two ways: through QtUserInterface::ShowListMessage, where only
 * the answer comes back, and on a TMessageBox built in the test, whose fields can be set and read
 * directly. ShowListMessage and Execute block until the box closes, so a test first schedules its
 * answer with OnNextBox, then makes the blocking call, and afterwards compares what the answer
 * noted while the box was up. The found flag tells a box that was answered from one that never
 * came. The layout tests need no answer: they use Apply and show, which do not block.
 */
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "ModalAnswer.h"
#include "QtUserInterface.h"
#include "ScriptedUI.h"
#include "controls/MessageBox.h"
#include "selection/ProcessingRegistry.h"

namespace {

void OnNextBox(bool* found, std::function<void(TMessageBox*)> act) {
    OnNextModal<TMessageBox>(found, std::move(act));
}

// Copies of what the box showed. They have to be taken before the answer closes it, because
// isVisible turns false for the controls of a hidden window.
struct Seen {
    QString caption, heading, lines;
    bool areaShown = false, agreeShown = false, okShown = false, okEnabled = false;
    QString cancelText;
};

// The values must stand in the order of Seen's members: the four flags in a row are all bool, so a
// swap would compile and mix up the checks.
Seen Record(TMessageBox* box) {
    return {box->windowTitle(),
            box->HeadingLabel()->text(),
            box->MessageArea()->toPlainText(),
            box->MessageArea()->isVisible(),
            box->AgreeBox()->isVisible(),
            box->OkButton()->isVisible(),
            box->OkButton()->isEnabled(),
            box->CancelButton()->text()};
}

}  // namespace

class MessageBoxListTest : public QObject {
    Q_OBJECT

  private slots:
    // The person's answer through the user interface: which buttons, what they return.
    void listMessageShowsLinesAndAnswers() {
        QtUserInterface ui;
        enum Press { Ok, Cancel, Escape };
        // Kind 0 offers both buttons: OK gives 1, cancel and Esc give 2. Kind 1 hides OK and
        // labels the cancel button "OK", so that same button now gives 1.
        struct Case {
            int kind;
            std::vector<std::string> lines;
            Press press;
            bool okShown;
            const char* cancelText;
            int expected;
        } cases[] = {
            {0, {"2024/04/01 会社A", "2024/05/01 会社B"}, Ok, true, "キャンセル", 1},
            {0, {"2024/04/01 会社A"}, Cancel, true, "キャンセル", 2},
            {0, {"2024/04/01 会社A"}, Escape, true, "キャンセル", 2},
            {1, {"2024/04/01 会社A"}, Cancel, false, "OK", 1},
            {1, {}, Cancel, false, "OK", 1},
        };
        for (const auto& c : cases) {
            Seen seen;
            bool found = false;
            OnNextBox(&found, [&](TMessageBox* box) {
                seen = Record(box);
                if (c.press == Ok) box->OkButton()->click();
                if (c.press == Cancel) box->CancelButton()->click();
                if (c.press == Escape) QTest::keyClick(box, Qt::Key_Escape);
            });
            int result =
                ui.ShowListMessage(c.kind, "選択データの状態", "次のデータは選択できません。", c.lines);
            QVERIFY(found);
            QCOMPARE(result, c.expected);
            QCOMPARE(seen.caption, QStringLiteral("選択データの状態"));
            QCOMPARE(seen.heading, QStringLiteral("次のデータは選択できません。"));
            // The lines are expected with a line feed between them and none at the end; an empty
            // list gives an empty text, and the area is then hidden.
            QString joined;
            for (const auto& line : c.lines)
                joined += (joined.isEmpty() ? "" : "\n") + QString::fromStdString(line);
            QCOMPARE(seen.lines, joined);
            QCOMPARE(seen.areaShown, !c.lines.empty());
            QVERIFY(!seen.agreeShown);
            QCOMPARE(seen.okShown, c.okShown);
            QCOMPARE(seen.cancelText, QString::fromUtf8(c.cancelText));
        }
    }

    void withoutLinesTheWindowIsShorter() {
        TMessageBox box;
        box.Kind = 1;
        box.Heading = QStringLiteral("見出し");
        box.Lines = {QStringLiteral("一行")};
        box.Apply();
        box.show();
        const int withLines = box.height();
        // Clearing the field is followed by a second Apply, which must shrink the box even though
        // it is already shown.
        box.Lines.clear();
        box.Apply();
        QVERIFY(box.height() < withLines);
        QVERIFY(!box.MessageArea()->isVisible());
    }

    void sizesAsDesigned() {
        // Dropping the memo takes its 156 pixels out of the window: 293 - 156 = 137 for the height
        // and 234 - 156 = 78 for the top of the agreement box.
        struct Case {
            int kind;
            bool lines;
            int height;
            int agreeTop;
        } cases[] = {{0, true, 293, 234}, {1, false, 137, 78}, {2, true, 293, 234}, {2, false, 137, 78}};
        for (const auto& c : cases) {
            TMessageBox box;
            box.Kind = c.kind;
            box.Heading = QStringLiteral("見出し");
            if (c.lines) box.Lines = {QStringLiteral("一行")};
            box.Apply();
            box.show();
            QCOMPARE(box.size(), QSize(504, c.height));
            QCOMPARE(box.HeadingLabel()->geometry(), QRect(24, 16, 445, 49));
            QCOMPARE(box.MessageArea()->geometry(), QRect(24, 72, 465, 156));
            // The agreement box stays inside the window, also when the memo is gone.
            QCOMPARE(box.AgreeBox()->geometry(), QRect(24, c.agreeTop, 441, 17));
            // The buttons have the bottom 41 pixels. The agreement box ends at 234 + 17 = 251
            // where 252 is allowed, or at 95 where 96 is allowed.
            QVERIFY(box.AgreeBox()->mapTo(&box, QPoint(0, 17)).y() <= c.height - 41);
            QCOMPARE(box.CancelButton()->size(), QSize(90, 26));
            QCOMPARE(box.CancelButton()->mapTo(&box, QPoint(0, 0)), QPoint(399, c.height - 41 + 6));
            if (c.kind != 1)
                QCOMPARE(box.OkButton()->mapTo(&box, QPoint(0, 0)), QPoint(295, c.height - 41 + 6));
        }
    }

    // A waiting step's hourglass does not stay over a question put to the person.
    void showingRestoresTheNormalCursor() {
        // Qt keeps override cursors on a stack, so two are pushed: a box that popped just one
        // would still leave the wait cursor up.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        SetHourglass(true);
        TMessageBox box;
        box.Kind = 1;
        bool found = false;
        bool normal = false;
        OnNextBox(&found, [&](TMessageBox* b) {
            // Looked at while the box is up; a check after Execute could not tell whether the
            // person saw the hourglass.
            normal = QApplication::overrideCursor() == nullptr && !HourglassShown();
            b->CancelButton()->click();
        });
        QCOMPARE(box.Execute(), 1);
        QVERIFY(found);
        QVERIFY(normal);
        QApplication::restoreOverrideCursor();  // an unmatched restore is harmless
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void aWindowWhoseCreationFailedSaysSoAndCloses() {
        struct FailingBox : TMessageBox {
            FailingBox() { MarkCreationFailed(); }
        };
        ScriptedUI ui;
        FailingBox box;
        box.Caption = QStringLiteral("選択データの状態");
        QElapsedTimer timer;
        timer.start();
        // No answer is scheduled, so Execute has to return by itself, with the 2 that cancelling
        // gives for kind 0.
        const int result = box.Execute();
        QCOMPARE(result, 2);
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(
            ui.MessagesOf(TMsgKind::Error),
            std::vector<std::string>{"選択データの状態画面の初期化に失敗しました。\r処理を終了します。"});
    }

    void theDataListsHeadingIsRed() {
        QtUserInterface ui;
        QColor colour;
        bool found = false;
        OnNextBox(&found, [&](TMessageBox* box) {
            colour = box->HeadingLabel()->palette().color(QPalette::WindowText);
            box->CancelButton()->click();
        });
        QCOMPARE(ui.ShowListMessage(1, "選択データの状態", "見出し", {"一行"}), 1);
        QVERIFY(found);
        QCOMPARE(colour, QColor(Qt::red));
    }

    void agreementBoxForKindsTwoAndThree() {
        // Kind 2 keeps OK disabled until the agreement is ticked; kind 3 shows the tick box too,
        // but with OK enabled from the start.
        struct Case {
            int kind;
            bool agreeShown;
            bool okEnabledAtStart;
        } cases[] = {{0, false, true}, {1, false, true}, {2, true, false}, {3, true, true}};
        for (const auto& c : cases) {
            TMessageBox box;
            box.Kind = c.kind;
            box.Lines = {QStringLiteral("一行")};
            bool found = false;
            Seen seen;
            bool okAfterCheck = false;
            OnNextBox(&found, [&](TMessageBox* b) {
                seen = Record(b);
                if (c.agreeShown) b->AgreeBox()->click();
                okAfterCheck = b->OkButton()->isEnabled();
                (c.kind == 1 ? b->CancelButton() : b->OkButton())->click();
            });
            QCOMPARE(box.Execute(), 1);
            QVERIFY(found);
            QCOMPARE(seen.agreeShown, c.agreeShown);
            QCOMPARE(seen.okEnabled, c.okEnabledAtStart);
            QCOMPARE(box.AgreeBox()->text(), QStringLiteral("同意する"));
            if (c.agreeShown) {
                QVERIFY(okAfterCheck);
                // Agreed is still readable after Execute because the test owns the box.
                QVERIFY(box.Agreed);
            }
        }
    }
};

QTEST_MAIN(MessageBoxListTest)
#include "MessageBoxList_test.moc"
