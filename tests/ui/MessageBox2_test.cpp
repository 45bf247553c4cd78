/*
 * Checks the multi-line message box in two ways. Some tests apply a record to a box, show it
 * without waiting and inspect its widgets; others run it modally through ShowMessage2 and act on
 * it from a handler that is queued beforehand. Most records start from PrepareMessage2, which
 * resets them to the defaults of a kind, and the tests then override buttons, lines or agreement
 * fields. The order matters, because preparing a record later would wipe those changes.
 */
#include "controls/MessageBox2.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "ModalAnswer.h"
#include "QtUserInterface.h"
#include "app/ProductSettings.h"
#include "controls/MessageBox.h"
#include "util/RunContext.h"

namespace {

// Call this before the modal call: the handler runs inside the box's own event loop, and the
// caller gets control back only once the box has closed.
void OnNextBox(bool* found, std::function<void(TMessageBox2*)> act) {
    OnNextModal<TMessageBox2>(found, std::move(act));
}

// A child widget counts as visible only while its window is shown, so the box must be open before
// this is called; on a hidden box the list would be empty.
QStringList ShownCaptions(TMessageBox2& box) {
    QStringList captions;
    for (int i = 0; i < TMessageBox2::kButtonCount; ++i) {
        if (box.Button(i)->isVisible()) captions << box.Button(i)->text();
    }
    return captions;
}

// PrepareMessage2 gives the record ten lines, and the loop indexes them without a check, so pass
// ten texts at most. Lines that are not passed stay empty.
TMessage2InfoRec Prepared(int kind, std::initializer_list<const char*> lines = {}) {
    TMessage2InfoRec rec;
    PrepareMessage2(kind, rec);
    size_t i = 0;
    for (const char* line : lines) rec.Lines[i++].Text = line;
    return rec;
}

}  // namespace

class MessageBox2Test : public QObject {
    Q_OBJECT

  private slots:
    // Both boxes open in the middle of the screen, not over a window in its corner.
    void boxesAreCentredOnTheScreen() {
        // The owner sits in the top left corner. A box centred over it would have its middle near
        // 100,60, well away from the middle of the screen.
        QWidget owner;
        owner.setGeometry(0, 0, 200, 120);
        owner.show();
        QtUserInterface ui(&owner);
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        struct Case {
            const char* what;
            std::function<void()> show;
        } cases[] = {
            {"multi-line box",
             [&] {
                 // ShowMessage2 takes the record by reference and may write to it, so it has to be
                 // a named variable, not a temporary.
                 TMessage2InfoRec rec = Prepared(3, {"一行目"});
                 ui.ShowMessage2(rec);
             }},
            {"list box", [&] { ui.ShowListMessage(1, "選択データの状態", "見出し", {"行"}); }},
        };
        for (const auto& c : cases) {
            QRect shown;
            bool found = false;
            // The two boxes are of different classes, so the handler waits for their common base
            // QDialog. The geometry is taken while the box is open, and done(2) closes it without
            // relying on a particular button.
            OnNextModal<QDialog>(&found, [&](QDialog* box) {
                shown = box->geometry();
                box->done(2);
            });
            c.show();
            QVERIFY2(found, c.what);
            // Horizontal and vertical distance are added up: 6 and 4 off the centre still pass, 6
            // and 5 do not. The slack allows for rounding and window frames.
            QVERIFY2((shown.center() - screenCentre).manhattanLength() <= 10,
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5, screen centre %6,%7")
                                    .arg(c.what)
                                    .arg(shown.x())
                                    .arg(shown.y())
                                    .arg(shown.width())
                                    .arg(shown.height())
                                    .arg(screenCentre.x())
                                    .arg(screenCentre.y())));
        }
    }

    // A kind outside the known range, such as 7, becomes 4: no caption, no icon and a single OK
    // button.
    void kindsGiveCaptionIconAndButtons() {
        struct Case {
            int kind;
            int expectedKind;
            const char* caption;
            QMessageBox::Icon icon;
            QStringList buttons;
        } cases[] = {
            {0, 0, "警告", QMessageBox::Warning, {"OK(&O)"}},
            {1, 1, "エラー", QMessageBox::Critical, {"OK(&O)"}},
            {2, 2, "情報", QMessageBox::Information, {"OK(&O)"}},
            {3, 3, "確認", QMessageBox::Question, {"OK(&O)", "ｷｬﾝｾﾙ(&C)"}},
            {7, 4, "", QMessageBox::NoIcon, {"OK(&O)"}},
        };
        for (const auto& c : cases) {
            TMessage2InfoRec rec;
            // The record is filled with leftovers first, so the checks show that PrepareMessage2
            // clears a used record completely, and that it brings a list of one line to ten.
            rec.MessageNo = 99;
            rec.AgreeMode = 1;
            rec.AgreeText = "x";
            rec.Agreed = true;
            rec.Lines = {{"old", 255, "https://old.example/"}};
            PrepareMessage2(c.kind, rec);
            QCOMPARE(rec.Kind, c.expectedKind);
            QCOMPARE(rec.MessageNo, 0);
            QCOMPARE(rec.AgreeMode, 0);
            QVERIFY(rec.AgreeText.empty());
            QVERIFY(!rec.Agreed);
            QCOMPARE(rec.Lines.size(), size_t{10});
            QVERIFY(rec.Lines[0].Text.empty() && rec.Lines[0].Color == 0 && rec.Lines[0].Link.empty());

            TMessageBox2 box;
            // Caption, icon and buttons come from the prepared kind alone, as nothing is
            // overridden between PrepareMessage2 and Apply.
            box.Apply(rec);
            box.show();
            QCOMPARE(box.windowTitle(), QString::fromUtf8(c.caption));
            QCOMPARE(box.IconKind(), c.icon);
            QCOMPARE(ShownCaptions(box), c.buttons);
        }
    }

    void confirmationPlacesItsTwoButtonsEitherSideOfTheCentre() {
        TMessage2InfoRec rec = Prepared(3, {"よろしいですか？"});
        TMessageBox2 box;
        box.Apply(rec);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const int centre = box.width() / 2;
        QVERIFY(box.Button(0)->geometry().right() < centre);
        QVERIFY(box.Button(1)->geometry().left() > centre);
        // QRect::right() is the last pixel inside the button, hence the tolerance of 1. In a
        // window 530 wide the centre is 265; the first button covers 180 to 254, which gives 265 -
        // 254 - 10 = 1, and the second starts at 275, which gives 0.
        QVERIFY(qAbs(centre - box.Button(0)->geometry().right() - 10) <= 1);
        QVERIFY(qAbs(box.Button(1)->geometry().left() - centre - 10) <= 1);
    }

    // Bit 0 stands for the first entry of the button table, and the lowest set bits win. With
    // 0b1111 the first three buttons appear and the fourth, cancel, is left out.
    void buttonBitsShowAtMostThreeButtonsInTableOrder() {
        struct Case {
            unsigned bits;
            QStringList captions;
            QList<int> results;
        } cases[] = {
            {1u << 2, {"OK(&O)"}, {1}},
            {0b1111, {"はい(&Y)", "いいえ(&N)", "OK(&O)"}, {6, 7, 1}},
            {0b0011, {"はい(&Y)", "いいえ(&N)"}, {6, 7}},
            {0b1110000, {"中断(&A)", "再試行(&R)", "無視(&I)"}, {3, 4, 5}},
            {0b1110000000, {"すべて(&A)", "すべていいえ", "すべてはい"}, {8, 9, 10}},
            {(1u << 3) | (1u << 10), {"ｷｬﾝｾﾙ(&C)", "ヘルプ(&H)"}, {2, 0}},
            {0, {}, {}},
        };
        for (const auto& c : cases) {
            // Every button of a case gets a box of its own, since a click normally closes it.
            for (int i = 0; i < c.captions.size(); ++i) {
                TMessage2InfoRec rec = Prepared(2, {"本文"});
                rec.Buttons = c.bits;
                QStringList seen;
                bool found = false;
                bool stillOpen = false;
                // The other variables are captured by reference, which is sound because the
                // handler runs before ShowMessage2 returns.
                OnNextBox(&found, [&, i](TMessageBox2* box) {
                    seen = ShownCaptions(*box);
                    // The index is the position among the shown buttons, not the bit number: with
                    // only bit 2 set, OK is Button(0).
                    box->Button(i)->click();
                    stillOpen = box->isVisible();
                    // A box that is still open has to be closed here, or ShowMessage2 would never
                    // return.
                    if (stillOpen) box->reject();
                });
                int result = ShowMessage2(rec);
                QVERIFY(found);
                QCOMPARE(seen, c.captions);
                // A button without a result (help) leaves the window open.
                QCOMPARE(stillOpen, c.results[i] == 0);
                // A 0 in the table marks the button without a result. The handler then rejects the
                // box, and that comes back as 2.
                QCOMPARE(result, c.results[i] == 0 ? 2 : c.results[i]);
            }
            // Without buttons the loop above does not run at all, so this case is checked on a box
            // that is shown without waiting.
            if (c.captions.isEmpty()) {
                TMessage2InfoRec rec = Prepared(2);
                rec.Buttons = c.bits;
                TMessageBox2 box;
                box.Apply(rec);
                box.show();
                QCOMPARE(ShownCaptions(box), QStringList{});
            }
        }
    }

    void escapeGivesCancelEvenWithoutCancelButton() {
        // OK alone, yes and no, and no button at all: none of them offers cancel, yet Escape
        // returns its result, 2.
        for (unsigned bits : {1u << 2, 0b11u, 0u}) {
            TMessage2InfoRec rec = Prepared(2, {"本文"});
            rec.Buttons = bits;
            bool found = false;
            OnNextBox(&found, [](TMessageBox2* box) {
                // A box without buttons may have no focused child; the key then goes to the box
                // itself.
                QWidget* target = box->focusWidget() ? box->focusWidget() : box;
                QTest::keyPress(target, Qt::Key_Escape);
                QVERIFY(box->isVisible());  // closes on release, not on press
                QTest::keyRelease(target, Qt::Key_Escape);
            });
            QCOMPARE(ShowMessage2(rec), 2);
            QVERIFY(found);
        }
    }

    // In mode 1 the first button is enabled only while the agreement is checked. Mode 2 shows the
    // check box without tying the button to it, and mode 0 hides it even when a text is given.
    void agreementModeOneCouplesTheFirstButton() {
        struct Case {
            int mode;
            const char* text;
            bool agreed;
            bool boxShown;
            bool firstEnabled;
        } cases[] = {
            {1, "内容に同意する", false, true, false},
            {1, "内容に同意する", true, true, true},
            {1, "   ", false, false, true},  // a blank text switches the box and the coupling off
            {2, "内容に同意する", false, true, true},
            {0, "内容に同意する", false, false, true},
        };
        for (const auto& c : cases) {
            TMessage2InfoRec rec = Prepared(3, {"規約"});
            rec.AgreeMode = c.mode;
            rec.AgreeText = c.text;
            rec.Agreed = c.agreed;
            TMessageBox2 box;
            box.Apply(rec);
            box.show();
            QCOMPARE(box.AgreeBox()->isVisible(), c.boxShown);
            QCOMPARE(box.Button(0)->isEnabled(), c.firstEnabled);
            // The second button stays usable in each case, so the message can be declined without
            // agreeing.
            QVERIFY(box.Button(1)->isEnabled());
            if (c.boxShown) QCOMPARE(box.AgreeBox()->text(), QString::fromUtf8(c.text));
        }

        // Checking and unchecking follows through, and the final state comes back in the record.
        TMessage2InfoRec rec = Prepared(3, {"規約"});
        rec.AgreeMode = 1;
        rec.AgreeText = "同意する";
        bool found = false;
        QList<bool> enabled;
        // The check box starts off and is clicked three times: on, off, on. The last click is
        // needed because click() does nothing on a disabled button, and the box would stay open.
        OnNextBox(&found, [&](TMessageBox2* box) {
            enabled << box->Button(0)->isEnabled();
            box->AgreeBox()->click();
            enabled << box->Button(0)->isEnabled();
            box->AgreeBox()->click();
            enabled << box->Button(0)->isEnabled();
            box->AgreeBox()->click();
            box->Button(0)->click();
        });
        QCOMPARE(ShowMessage2(rec), 1);
        QVERIFY(found);
        QCOMPARE(enabled, (QList<bool>{false, true, false}));
        // ShowMessage2 writes the state of the check box back into the caller's record.
        QVERIFY(rec.Agreed);
    }

    void linesShowTextColourLinksAndSetTheHeight() {
        const TRunContext context;  // the product setting is this test's alone
        ProductSettings().OptionUrl = "https://example.jp/option/";
        TMessage2InfoRec rec = Prepared(2);
        // An empty link makes this a plain line, so it keeps its own colour and is not underlined.
        rec.Lines[0] = {"赤い行", RgbColor(255, 0, 0), {}};
        rec.Lines[1] = {"詳しくは", 0, "https://example.jp/help/"};
        // The link is a placeholder that resolves to OptionUrl from the product settings, and the
        // address also replaces the text of the line.
        rec.Lines[2] = {"ここは置き換わる", 0, "[_URL_Opt_]"};
        TMessageBox2 box;
        box.Apply(rec);
        box.show();
        QCOMPARE(box.Label(0)->text(), QString::fromUtf8("赤い行"));
        QCOMPARE(box.Label(0)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(!box.Label(0)->font().underline());
        QVERIFY(box.Label(1)->font().underline());
        // A link is drawn in blue even though the record asks for colour 0.
        QCOMPARE(box.Label(1)->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QCOMPARE(box.Label(2)->text(), QStringLiteral("https://example.jp/option/"));
        QVERIFY(box.Label(2)->font().underline());

        // Rows shown: two for one line, one empty row below the last otherwise, ten at most.
        struct Case {
            // The row count is the number of lines plus one, but at least 2 and at most 10: 0
            // lines give 2 rows, 5 give 6, and both 9 and 10 give 10.
            int lines;
            int rows;
        } cases[] = {{0, 2}, {1, 2}, {2, 3}, {5, 6}, {9, 10}, {10, 10}};
        int previousHeight = 0;
        for (const auto& c : cases) {
            TMessage2InfoRec r = Prepared(2);
            for (int i = 0; i < c.lines; ++i) r.Lines[static_cast<size_t>(i)].Text = "行";
            TMessageBox2 b;
            b.Apply(r);
            b.show();
            int rows = 0;
            for (int i = 0; i < TMessageBox2::kLineCount; ++i) rows += b.Label(i)->isVisible() ? 1 : 0;
            QCOMPARE(rows, c.rows);
            // Compares with the case before, so the cases have to stay in ascending order of
            // lines.
            QVERIFY(b.height() >= previousHeight);
            previousHeight = b.height();
        }
    }

    void presetMessageFillsTheRecord() {
        TMessage2InfoRec rec;
        // A message number is enough: Apply looks up the preset and fills in caption, icon,
        // buttons and lines, without PrepareMessage2 having been called.
        rec.MessageNo = 4113;
        TMessageBox2 box;
        box.Apply(rec);
        box.show();
        QCOMPARE(box.windowTitle(), QStringLiteral("情報"));
        QCOMPARE(box.IconKind(), QMessageBox::Information);
        QCOMPARE(ShownCaptions(box), QStringList{"OK(&O)"});
        QCOMPARE(box.Label(0)->text(),
                 QStringLiteral("このデータは「データの更新」処理を行うことが禁止されています。"));
        QCOMPARE(box.Label(3)->text(),
                 QStringLiteral("または、過去バージョンのプログラムを起動し選択してください。"));
        // The preset ends with its fourth line, and the labels after it must not keep any text.
        QVERIFY(box.Label(4)->text().isEmpty());
    }

    // Client sizes as designed: two label steps of room for one line, one empty step below more lines,
    // the whole client panel for ten; the agreement panel adds its 32.
    void clientSizeFollowsTheLinesAndTheAgreementPanel() {
        // From two lines on each line adds 24: 134 for two, 134 + 3 * 24 = 206 for five, 302 for
        // nine. The tenth adds only 1, because the panel is used up at 303. With the agreement
        // panel, 110 becomes 142 and 303 becomes 335.
        struct Case {
            int lines;
            bool agree;
            int height;
        } cases[] = {{0, false, 110}, {1, false, 110}, {1, true, 142},   {2, false, 134},
                     {5, false, 206}, {9, false, 302}, {10, false, 303}, {10, true, 335}};
        for (const auto& c : cases) {
            TMessage2InfoRec rec = Prepared(3);
            for (int i = 0; i < c.lines; ++i) rec.Lines[static_cast<size_t>(i)].Text = "行";
            if (c.agree) {
                rec.AgreeMode = 2;
                rec.AgreeText = "同意する";
            }
            TMessageBox2 box;
            box.Apply(rec);
            box.show();
            QCOMPARE(box.height(), c.height);
            QCOMPARE(box.width(), 530);
            QCOMPARE(box.Button(0)->size(), QSize(75, 25));
            QCOMPARE(box.Button(1)->size(), QSize(75, 25));
            // The buttons sit 3 below the top of a panel 38 high at the bottom of the window. At a
            // height of 110 that puts them at 110 - 38 + 3 = 75.
            QCOMPARE(box.Button(0)->mapTo(&box, QPoint(0, 0)).y(), c.height - 38 + 3);
            if (c.agree) {
                // geometry() is relative to the agreement panel, while mapTo gives the position in
                // the window. That panel lies directly above the button panel, so both heights are
                // subtracted.
                QCOMPARE(box.AgreeBox()->geometry(), QRect(82, 3, 375, 17));
                QCOMPARE(box.AgreeBox()->mapTo(&box, QPoint(0, 0)).y(), c.height - 38 - 32 + 3);
            }
        }
    }

    // Buttons are 75 wide. One is centred by starting 75 / 2 = 37 to the left. Three with gaps of
    // 10 take 245, so they start at -122 and go on in steps of 85. Two keep 10 on either side of
    // the centre, which leaves 20 between them.
    void buttonsStandTenApartAroundTheCentre() {
        struct Case {
            unsigned bits;
            QList<int> lefts;  // relative to the centre of the window
        } cases[] = {{1u << 2, {-37}}, {0b11, {-85, 10}}, {0b111, {-122, -37, 48}}};
        for (const auto& c : cases) {
            TMessage2InfoRec rec = Prepared(2, {"本文"});
            rec.Buttons = c.bits;
            TMessageBox2 box;
            box.Apply(rec);
            box.show();
            const int centre = box.width() / 2;
            for (int i = 0; i < c.lefts.size(); ++i) QCOMPARE(box.Button(i)->x() - centre, c.lefts[i]);
        }

        // A line wider than the design widens the window to its end plus the margin.
        TMessage2InfoRec rec = Prepared(2, {"長い行"});
        // The long text is in the second line, below a short one, so the width has to follow the
        // widest line and not just the first.
        rec.Lines[1].Text = std::string(120, 'W');
        TMessageBox2 box;
        box.Apply(rec);
        // 500 is the furthest a line can reach in the 530 wide window with its margin of 30; this
        // makes sure the text really goes beyond it. A line ending at 700 would then need a width
        // of 730. The box is not shown, so Apply alone has to settle the size.
        QVERIFY(box.Label(1)->geometry().right() + 1 > 500);
        QCOMPARE(box.width(), box.Label(1)->geometry().right() + 1 + 30);
    }

    // An unknown number still counts as a preset: the caller's kind, buttons and lines are all
    // dropped, and what remains is an information box with OK and no text. The kind is changed in
    // the caller's record as well.
    void unknownPresetLeavesAnEmptyInformationMessage() {
        TMessage2InfoRec rec = Prepared(0, {"呼び出し側の行"});
        rec.Buttons = 0b11;
        rec.MessageNo = 12345;
        TMessageBox2 box;
        box.Apply(rec);
        box.show();
        QCOMPARE(rec.Kind, 2);
        QCOMPARE(box.windowTitle(), QStringLiteral("情報"));
        QCOMPARE(box.IconKind(), QMessageBox::Information);
        QCOMPARE(ShownCaptions(box), QStringList{"OK(&O)"});
        QVERIFY(box.Label(0)->text().isEmpty());
    }

    void ctrlCCopiesCaptionAndTenLines() {
        TMessage2InfoRec rec = Prepared(3, {"一行目", "二行目"});
        QString expected = QStringLiteral(
            "---------------------------\r\n確認\r\n---------------------------\r\n一行目\r\n二行目\r\n");
        // The two texts above are followed by eight empty lines, because all ten lines are copied
        // whether they are used or not.
        for (int i = 0; i < 8; ++i) expected += QStringLiteral("\r\n");
        // Emptied first, so that a match cannot come from earlier clipboard content.
        QApplication::clipboard()->clear();
        bool found = false;
        OnNextBox(&found, [](TMessageBox2* box) {
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_C, Qt::ControlModifier);
            // Copying leaves the box open, so the handler has to close it.
            box->reject();
        });
        ShowMessage2(rec);
        QVERIFY(found);
        QCOMPARE(QApplication::clipboard()->text(), expected);
    }

    // Goes through the user interface object instead of the free function. The second button of
    // the pair yes and no is clicked, and its result 7 has to come back unchanged.
    void userInterfaceShowsTheMultiLineBox() {
        QtUserInterface ui;
        TMessage2InfoRec rec = Prepared(0, {"警告の本文"});
        rec.Buttons = 0b11;
        QString seen;
        bool found = false;
        OnNextBox(&found, [&](TMessageBox2* box) {
            seen = box->Label(0)->text();
            box->Button(1)->click();
        });
        QCOMPARE(ui.ShowMessage2(rec), 7);
        QVERIFY(found);
        QCOMPARE(seen, QStringLiteral("警告の本文"));
    }
};

// Supplies main() with a QApplication, which the widgets and the clipboard need.
QTEST_MAIN(MessageBox2Test)
#include "MessageBox2_test.moc"
