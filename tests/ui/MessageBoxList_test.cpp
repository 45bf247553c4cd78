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
#include "controls/MessageBox.h"

namespace {

void OnNextBox(bool* found, std::function<void(TMessageBox*)> act) {
    OnNextModal<TMessageBox>(found, std::move(act));
}

struct Seen {
    QString caption, heading, lines;
    bool areaShown = false, agreeShown = false, okShown = false, okEnabled = false;
    QString cancelText;
};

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
        box.Lines.clear();
        box.Apply();
        QVERIFY(box.height() < withLines);
        QVERIFY(!box.MessageArea()->isVisible());
    }

    void agreementBoxForKindsTwoAndThree() {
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
                QVERIFY(box.Agreed);
            }
        }
    }
};

QTEST_MAIN(MessageBoxListTest)
#include "MessageBoxList_test.moc"
