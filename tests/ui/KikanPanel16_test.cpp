/*
 * Checks a row of sixteen cells, month cells in groups of three with a mark between them and a
 * year-end cell after the last month, for its layout, chosen range, input handling and colours.
 * Some tests set up a bare panel and read its state back; those that need focus or input place it
 * in a Form, show the window, send events and compare Stno, Edno and the recorded hand-overs. A
 * month n places after the first of the year sits in cell n + n / 3, so August in a year from
 * April (n = 4) is cell 5.
 */
#include "controls/KikanPanel16.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>
#include <vector>

namespace {

TDate D(int y, int m, int d) {
    return TDate::FromYmd(y, m, d);
}

QStringList Texts(const TxKikanPanel16& panel) {
    QStringList texts;
    for (int i = 0; i < TxKikanPanel16::kCells; ++i) texts << panel.Cell(i)->text();
    return texts;
}

QString EnabledCells(const TxKikanPanel16& panel) {
    QString out;
    for (int i = 0; i < TxKikanPanel16::kCells; ++i) out += panel.Cell(i)->isEnabled() ? 'o' : '-';
    // One character per cell, so an expected state can be written as a string: "--oo" at the front
    // means that the choice starts at cell 2. isEnabled also takes the parents into account, so a
    // disabled panel would give sixteen dashes.
    return out;
}

QPoint Centre(const TxKikanPanel16& panel, int cell) {
    // CellRect is in the panel's own coordinates, which suits the mouse events here: they are sent
    // to the panel and not to the label inside the cell.
    return panel.CellRect(cell).center();
}

// The colour the panel shows in the middle of a cell, away from its text.
QColor Shown(TxKikanPanel16& panel, int cell) {
    // grab renders the panel together with its child labels at the moment of the call, so no
    // repaint has to be awaited. Using CellRect as image coordinates relies on a device pixel
    // ratio of 1.
    const QImage image = panel.grab().toImage();
    const QRect r = panel.CellRect(cell);
    // One pixel in from the top left corner, where the background shows and the centred text does
    // not reach.
    return image.pixelColor(r.left() + 1, r.top() + 1);
}

// A panel between two edit fields, so focus has somewhere to go.
struct Form {
    // Parent of the three widgets below, which it deletes with itself; the plain pointers own
    // nothing.
    QWidget window;
    QLineEdit* before;
    TxKikanPanel16* panel;
    QLineEdit* after;
    std::vector<std::pair<int, int>> mouseUps;  // Stno and Edno the owner saw

    Form() {
        window.setFixedSize(320, 120);
        before = new QLineEdit(&window);
        before->setGeometry(10, 10, 100, 22);
        panel = new TxKikanPanel16(&window);
        panel->move(10, 40);
        after = new QLineEdit(&window);
        after->setGeometry(10, 80, 100, 22);
        // A full year with every cell open, so the choice starts as 0 to 15. Tests that need a
        // shorter year or a later bookkeeping start call SetCalendar again.
        panel->SetCalendar(99, D(2024, 4, 1), D(2025, 3, 31), D(2024, 4, 1));
        // Stores both ends as they are at the moment of the call, so a test can check how often
        // the choice was handed over as well as which range it was. The lambda holds this, so a
        // Form must stay where it was built.
        panel->OnMouseUp = [this](TxKikanPanel16* p, Qt::MouseButton button) {
            QCOMPARE(button, Qt::LeftButton);
            mouseUps.emplace_back(p->Stno(), p->Edno());
        };
    }
    void Show() {
        window.show();
        window.activateWindow();
        // Widgets report and receive focus only in an active window, so the focus and key tests
        // depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    void Click(int cell) { QTest::mouseClick(panel, Qt::LeftButton, {}, Centre(*panel, cell)); }
    // Sends a move for each cell on the way, both ends included, in either direction. From 12 to 3
    // the step is -1 and the loop stops when c reaches 2, after the move to cell 3.
    void Drag(int from, int to) {
        QTest::mousePress(panel, Qt::LeftButton, {}, Centre(*panel, from));
        const int step = from <= to ? 1 : -1;
        for (int c = from; c != to + step; c += step) QTest::mouseMove(panel, Centre(*panel, c));
        QTest::mouseRelease(panel, Qt::LeftButton, {}, Centre(*panel, to));
    }
};

// An arrow key with Shift held down throughout (QTest's own clicks let Shift go after every key).
void ShiftArrow(TxKikanPanel16* panel, Qt::Key key, int times) {
    for (int i = 0; i < times; ++i) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::ShiftModifier);
        QApplication::sendEvent(panel, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::ShiftModifier);
        QApplication::sendEvent(panel, &release);
    }
}

// Fills cells 3, 7 and 11 of a full year. When a short year ends with a complete group of three,
// the year-end mark takes that place instead, as in cell 7 after six months.
const QString kDot = QString::fromUtf8("・");
const QString kKetsu = QString::fromUtf8("決");

}  // namespace

// The panel is the calculation page's only way to choose a period: its cells must show the data set's
// months, refuse the cells outside the year, and hand over exactly the range the person chose.
class KikanPanel16Test : public QObject {
    Q_OBJECT

  private slots:
    void createdForTheCurrentCalendarYear() {
        TxKikanPanel16 panel;
        // The width is a margin of 8 plus sixteen equal cells: (242 - 8) / 16 is 14.6, rounded to
        // 15, and 8 + 16 * 15 = 248.
        QCOMPARE(panel.size(), QSize(248, 22));  // 242 asked, rounded to sixteen whole cells
        QCOMPARE(panel.Stno(), 0);
        QCOMPARE(panel.Edno(), 15);
        QCOMPARE(panel.LastNo(), 15);
        QVERIFY(panel.KikanMove());
        QVERIFY(panel.KESSAN());
        QCOMPARE(panel.BackColor(), QColor(0, 0, 128));
        QCOMPARE(panel.FontColor(), QColor(Qt::white));
        QCOMPARE(panel.DisabelColor(), QColor(192, 192, 192));
        QCOMPARE(panel.KakuteiBackColor(), QColor(255, 128, 64));
        QCOMPARE(panel.focusPolicy(), Qt::StrongFocus);
        QCOMPARE(Texts(panel), (QStringList{"1", "2", "3", kDot, "4", "5", "6", kDot, "7", "8", "9", kDot,
                                            "10", "11", "12", kKetsu}));
        // Object names count from 1 while Tag, Cell and CellRect count from 0, so "No1" must be
        // the same label as Cell(0). The last cell starts at 4 + 15 * 15 = 229 and leaves 4 pixels
        // on the right.
        for (int i = 0; i < 16; ++i) {
            QLabel* cell = panel.findChild<QLabel*>(QStringLiteral("No%1").arg(i + 1));
            QCOMPARE(cell, panel.Cell(i));
            QCOMPARE(cell->property("Tag").toInt(), i);
            QCOMPARE(panel.CellRect(i), QRect(4 + 15 * i, 3, 15, 16));
        }
    }

    void calendarsLayTheCellsOut() {
        // Edno and EdMonthNo are listed apart because they can differ: Edno is cut to the last
        // cell of the year, while EdMonthNo keeps the end as it was set. The six-month year
        // therefore has 7 for the one and 15 for the other. LastNo stays on the year-end cell even
        // when that cell cannot be selected.
        struct Case {
            const char* name;
            int closingDay;
            TDate start, end, bookkeeping;
            bool kikanMove, kessan;
            QStringList texts;
            QString enabled;
            int stno, edno, lastNo, stMonth, edMonth;
        } cases[] = {
            {"twelve months from April",
             99,
             D(2024, 4, 1),
             D(2025, 3, 31),
             D(2024, 4, 1),
             true,
             true,
             {"4", "5", "6", kDot, "7", "8", "9", kDot, "10", "11", "12", kDot, "1", "2", "3", kKetsu},
             "oooooooooooooooo",
             0,
             15,
             15,
             0,
             15},
            {"bookkeeping from the fifth month",
             99,
             D(2024, 4, 1),
             D(2025, 3, 31),
             D(2024, 8, 1),
             true,
             true,
             {"4", "5", "6", kDot, "7", "8", "9", kDot, "10", "11", "12", kDot, "1", "2", "3", kKetsu},
             "-----ooooooooooo",
             5,
             15,
             15,
             5,
             15},
            {"six-month first year",
             99,
             D(2024, 4, 1),
             D(2024, 9, 30),
             D(2024, 4, 1),
             true,
             true,
             {"4", "5", "6", kDot, "7", "8", "9", kKetsu, "", "", "", "", "", "", "", ""},
             "oooooooo--------",
             0,
             7,
             7,
             0,
             15},
            {"five-month first year",
             99,
             D(2024, 4, 1),
             D(2024, 8, 31),
             D(2024, 4, 1),
             true,
             true,
             {"4", "5", "6", kDot, "7", "8", kKetsu, "", "", "", "", "", "", "", "", ""},
             "ooooooo---------",
             0,
             6,
             6,
             0,
             15},
            {"closing on the 20th, year from the 21st",
             20,
             D(2024, 3, 21),
             D(2025, 3, 20),
             D(2024, 3, 21),
             true,
             true,
             {"4", "5", "6", kDot, "7", "8", "9", kDot, "10", "11", "12", kDot, "1", "2", "3", kKetsu},
             "oooooooooooooooo",
             0,
             15,
             15,
             0,
             15},
            {"single cells",
             99,
             D(2024, 1, 1),
             D(2024, 12, 31),
             D(2024, 3, 1),
             false,
             true,
             {"1", "2", "3", kDot, "4", "5", "6", kDot, "7", "8", "9", kDot, "10", "11", "12", kKetsu},
             "--oooooooooooooo",
             2,
             2,
             15,
             2,
             2},
            {"year end not selectable",
             99,
             D(2024, 4, 1),
             D(2025, 3, 31),
             D(2024, 4, 1),
             true,
             false,
             {"4", "5", "6", kDot, "7", "8", "9", kDot, "10", "11", "12", kDot, "1", "2", "3", ""},
             "ooooooooooooooo-",
             0,
             14,
             15,
             0,
             14},
            // Beyond the sixteen cells: a longer period shows its first twelve months, a bookkeeping
            // start before the period the whole year.
            {"fifteen-month period",
             99,
             D(2024, 1, 1),
             D(2025, 3, 31),
             D(2023, 6, 1),
             true,
             true,
             {"1", "2", "3", kDot, "4", "5", "6", kDot, "7", "8", "9", kDot, "10", "11", "12", kKetsu},
             "oooooooooooooooo",
             0,
             15,
             15,
             0,
             15},
        };
        // A new panel for each row, so no range or mode carries over from the row before. The two
        // modes shape the starting range: single cells give 2 to 2 instead of 2 to 15, and without
        // the year-end cell the range ends at 14.
        for (const auto& c : cases) {
            TxKikanPanel16 panel;
            panel.SetKikanMove(c.kikanMove);
            panel.SetKESSAN(c.kessan);
            panel.SetCalendar(c.closingDay, c.start, c.end, c.bookkeeping);
            QVERIFY2(Texts(panel) == c.texts,
                     qPrintable(QString::fromUtf8(c.name) + ": " + Texts(panel).join('|')));
            QVERIFY2(EnabledCells(panel) == c.enabled, c.name);
            QVERIFY2(panel.Stno() == c.stno && panel.Edno() == c.edno && panel.LastNo() == c.lastNo, c.name);
            QVERIFY2(panel.StMonthNo() == c.stMonth && panel.EdMonthNo() == c.edMonth, c.name);
        }
    }

    // The limit applies when Edno is read and follows the calendar: the same 20 gives 15 in a full
    // year and 7 in one of six months.
    void endNeverPassesTheYearEnd() {
        TxKikanPanel16 panel;
        panel.SetEdno(20);
        QCOMPARE(panel.Edno(), 15);
        panel.SetCalendar(99, D(2024, 4, 1), D(2024, 9, 30), D(2024, 4, 1));
        panel.SetEdno(20);
        QCOMPARE(panel.Edno(), 7);
        panel.SetStno(2);
        // With single cells the end follows the start, so the 20 set before no longer counts and
        // both ends are 2.
        panel.SetKikanMove(false);
        QCOMPARE(panel.Edno(), 2);
        QCOMPARE(panel.StMonthNo(), 2);
        // The start number is not cut to the year: StMonthNo gives back the 30 unchanged.
        panel.SetStno(30);
        QCOMPARE(panel.StMonthNo(), 30);
    }

    // The ends come out in ascending order whichever way the drag went, and each is held inside
    // the open cells: 4 to 12 in a six-month year becomes 4 to 7, and 9 to 1 with bookkeeping from
    // cell 5 becomes 5 to 9.
    void mouseChoosesCellsAndRanges() {
        struct Case {
            const char* name;
            bool kikanMove;
            TDate end, bookkeeping;
            int from, to;  // press and release cells; a drag passes every cell between
            int stno, edno;
        } cases[] = {
            {"one cell", true, D(2025, 3, 31), D(2024, 4, 1), 5, 5, 5, 5},
            {"drag forward", true, D(2025, 3, 31), D(2024, 4, 1), 2, 9, 2, 9},
            {"drag backward", true, D(2025, 3, 31), D(2024, 4, 1), 12, 3, 3, 12},
            {"year-end cell", true, D(2025, 3, 31), D(2024, 4, 1), 15, 15, 15, 15},
            {"drag past a short year's end", true, D(2024, 9, 30), D(2024, 4, 1), 4, 12, 4, 7},
            {"drag before the bookkeeping start", true, D(2025, 3, 31), D(2024, 8, 1), 9, 1, 5, 9},
            {"single cells ignore the drag", false, D(2025, 3, 31), D(2024, 4, 1), 6, 10, 6, 6},
            // A press outside the year keeps what was chosen before.
            {"blank cell of a short year", true, D(2024, 9, 30), D(2024, 4, 1), 11, 11, 0, 7},
            {"cell before the bookkeeping start", true, D(2025, 3, 31), D(2024, 8, 1), 2, 2, 5, 15},
        };
        for (const auto& c : cases) {
            Form f;
            f.panel->SetKikanMove(c.kikanMove);
            f.panel->SetCalendar(99, D(2024, 4, 1), c.end, c.bookkeeping);
            f.Show();
            if (c.from == c.to) {
                f.Click(c.from);
            } else {
                f.Drag(c.from, c.to);
            }
            // Exactly one call for each press and release, however many cells the drag crossed.
            // This holds for a press on a closed cell too, where the owner is handed the unchanged
            // range.
            QVERIFY2(f.mouseUps.size() == 1, c.name);
            QVERIFY2(f.mouseUps[0] == std::make_pair(c.stno, c.edno),
                     qPrintable(QStringLiteral("%1: %2-%3")
                                    .arg(c.name)
                                    .arg(f.mouseUps[0].first)
                                    .arg(f.mouseUps[0].second)));
            QVERIFY2(f.panel->Stno() == c.stno && f.panel->Edno() == c.edno, c.name);
            QVERIFY2(f.panel->hasFocus(), c.name);
        }
    }

    void rightButtonChoosesNothing() {
        Form f;
        f.Show();
        QTest::mouseClick(f.panel, Qt::RightButton, {}, Centre(*f.panel, 6));
        // The handler must not be called at all; the recording lambda would also fail on a button
        // other than the left one.
        QVERIFY(f.mouseUps.empty());
        QCOMPARE(f.panel->Stno(), 0);
        QCOMPARE(f.panel->Edno(), 15);
    }

    void doubleClickIsPassedOn() {
        Form f;
        int doubles = 0;
        f.panel->OnDblClick = [&](TxKikanPanel16*) { ++doubles; };
        f.Show();
        // An ordinary click comes first, as it does on the screen, and already chooses cell 4. The
        // double click and the release after it must leave that choice as it is.
        QTest::mouseClick(f.panel, Qt::LeftButton, {}, Centre(*f.panel, 4));
        QTest::mouseDClick(f.panel, Qt::LeftButton, {}, Centre(*f.panel, 4));
        QTest::mouseRelease(f.panel, Qt::LeftButton, {}, Centre(*f.panel, 4));
        QCOMPARE(doubles, 1);
        QCOMPARE(f.panel->Stno(), 4);
        QCOMPARE(f.panel->Edno(), 4);
    }

    void keysMoveAndStretchTheChoiceWithinTheYear() {
        Form f;
        f.panel->SetCalendar(99, D(2024, 4, 1), D(2024, 9, 30), D(2024, 5, 1));  // cells 1 to 7
        f.Show();
        f.panel->setFocus();
        QCOMPARE(f.panel->Stno(), 1);
        // Narrows the choice from 1 to 7 down to the single cell 1, so that the first arrow key
        // starts from a known place.
        f.panel->SetEdno(1);

        QTest::keyClick(f.panel, Qt::Key_Right);
        QCOMPARE(std::make_pair(f.panel->Stno(), f.panel->Edno()), std::make_pair(2, 2));
        // Start 2 is the anchor and only the end moves. The mark in cell 3 counts as a step of its
        // own, so three presses lead from 2 to 5.
        ShiftArrow(f.panel, Qt::Key_Right, 3);
        QCOMPARE(std::make_pair(f.panel->Stno(), f.panel->Edno()), std::make_pair(2, 5));
        ShiftArrow(f.panel, Qt::Key_Right, 5);
        QCOMPARE(f.panel->Edno(), 7);  // the short year's end
        // Nine steps back from 7 would end at -2, but the moving end stops at 1, the first open
        // cell, which is one below the anchor.
        ShiftArrow(f.panel, Qt::Key_Left, 9);
        // While Shift is held the moving end may pass the anchor; letting it go puts them in order.
        QCOMPARE(std::make_pair(f.panel->Stno(), f.panel->Edno()), std::make_pair(2, 1));
        QTest::keyRelease(f.panel, Qt::Key_Shift);
        QCOMPARE(std::make_pair(f.panel->Stno(), f.panel->Edno()), std::make_pair(1, 2));
        // Without Shift the range shrinks to one cell, and further presses at either edge of the
        // open cells change nothing: four to the left stay at 1, ten to the right stop at 7.
        for (int i = 0; i < 4; ++i) QTest::keyClick(f.panel, Qt::Key_Left);
        QCOMPARE(std::make_pair(f.panel->Stno(), f.panel->Edno()), std::make_pair(1, 1));
        for (int i = 0; i < 10; ++i) QTest::keyClick(f.panel, Qt::Key_Right);
        QCOMPARE(std::make_pair(f.panel->Stno(), f.panel->Edno()), std::make_pair(7, 7));
        QVERIFY(f.mouseUps.empty());

        // Enter hands the choice over once and moves on.
        QTest::keyClick(f.panel, Qt::Key_Return);
        QCOMPARE(f.mouseUps.size(), std::size_t(1));
        QCOMPARE(f.mouseUps[0], std::make_pair(7, 7));
        // Focus may move only after the key event has been handled, hence the wait. Losing focus
        // is itself a moment of hand-over, so the count is checked again to show that Enter has
        // already settled it.
        QTRY_VERIFY(f.after->hasFocus());
        QCOMPARE(f.mouseUps.size(), std::size_t(1));
    }

    // Two presses with Shift move the one cell from 0 to 2; a panel with ranges would have kept
    // the start and stretched the end.
    void singleCellPanelIgnoresShift() {
        Form f;
        f.panel->SetKikanMove(false);
        f.Show();
        f.panel->setFocus();
        QTest::keyClick(f.panel, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(f.panel, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(std::make_pair(f.panel->Stno(), f.panel->Edno()), std::make_pair(2, 2));
    }

    // Key changes are not reported one by one. They are kept until the focus leaves, and the
    // hand-over then clears them, so coming back and leaving again without a key reports nothing
    // more.
    void leavingAfterKeysHandsTheChoiceOverOnce() {
        Form f;
        f.Show();
        f.panel->setFocus();
        QVERIFY(f.panel->hasFocus());
        f.after->setFocus();
        QVERIFY(f.mouseUps.empty());  // no change, nothing to hand over

        f.panel->setFocus();
        // Brings the range of 0 to 15 down to cell 0, since at 15 the end could not be stretched
        // any further.
        f.panel->SetEdno(0);
        QTest::keyClick(f.panel, Qt::Key_Right, Qt::ShiftModifier);  // 0 to 1
        QTest::keyRelease(f.panel, Qt::Key_Shift);
        f.after->setFocus();
        QCOMPARE(f.mouseUps.size(), std::size_t(1));
        QCOMPARE(f.mouseUps[0], std::make_pair(0, 1));
        f.panel->setFocus();
        f.after->setFocus();
        QCOMPARE(f.mouseUps.size(), std::size_t(1));

        // Up goes back to the control before.
        f.panel->setFocus();
        QTest::keyClick(f.panel, Qt::Key_Up);
        QTRY_VERIFY(f.before->hasFocus());
    }

    // Works through the order in which the colours win: the chosen range goes before closed
    // months, closed months before the plain window colour, and a disabled panel replaces the
    // first two. The steps build on each other, so the range 4 to 9 and the green set early on
    // still hold further down.
    void paintsChosenClosedAndDisabledCells() {
        Form f;
        f.Show();
        const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Window);
        f.panel->SetStno(4);
        f.panel->SetEdno(9);
        // Cells 3 and 10 lie just outside the range and 4 and 9 are its ends, which shows that
        // both ends are painted as chosen.
        QCOMPARE(Shown(*f.panel, 3), face);
        QCOMPARE(Shown(*f.panel, 4), QColor(0, 0, 128));
        QCOMPARE(Shown(*f.panel, 9), QColor(0, 0, 128));
        QCOMPARE(Shown(*f.panel, 10), face);
        QCOMPARE(f.panel->Cell(4)->palette().color(QPalette::WindowText), QColor(Qt::white));

        f.panel->SetBackColor(QColor(0, 128, 0));
        QCOMPARE(Shown(*f.panel, 5), QColor(0, 128, 0));

        // Closed months are painted as such outside the chosen range only.
        f.panel->SetKakuteiMNo(6);
        QCOMPARE(Shown(*f.panel, 2), face);
        f.panel->SetKakuteiMode(true);
        QCOMPARE(Shown(*f.panel, 2), QColor(255, 128, 64));
        QCOMPARE(Shown(*f.panel, 5), QColor(0, 128, 0));
        QCOMPARE(Shown(*f.panel, 6), QColor(0, 128, 0));
        QCOMPARE(Shown(*f.panel, 12), face);

        // Disabling drops the closed colour altogether and turns the chosen range light grey. The
        // text goes dark grey inside and outside the range, and enabling the panel brings the
        // earlier colours back.
        f.panel->setEnabled(false);
        QCOMPARE(Shown(*f.panel, 2), face);
        QCOMPARE(Shown(*f.panel, 5), QColor(192, 192, 192));
        QCOMPARE(f.panel->Cell(5)->palette().color(QPalette::Disabled, QPalette::WindowText),
                 QColor(128, 128, 128));
        QCOMPARE(f.panel->Cell(12)->palette().color(QPalette::Disabled, QPalette::WindowText),
                 QColor(128, 128, 128));
        f.panel->setEnabled(true);
        QCOMPARE(Shown(*f.panel, 5), QColor(0, 128, 0));

        // During a drag the range between the press and the pointer is shown before it is taken.
        f.panel->SetKakuteiMode(false);
        // Until the button is released, only the painting follows the pointer: Stno is still 4
        // although cell 4 is already shown as not chosen. The release then takes over 10 to 12.
        QTest::mousePress(f.panel, Qt::LeftButton, {}, Centre(*f.panel, 10));
        QTest::mouseMove(f.panel, Centre(*f.panel, 12));
        QCOMPARE(Shown(*f.panel, 4), face);
        QCOMPARE(Shown(*f.panel, 11), QColor(0, 128, 0));
        QCOMPARE(f.panel->Stno(), 4);
        QTest::mouseRelease(f.panel, Qt::LeftButton, {}, Centre(*f.panel, 12));
        QCOMPARE(std::make_pair(f.panel->Stno(), f.panel->Edno()), std::make_pair(10, 12));
    }

    void disabledCellsKeepWindowTextAndFocusTurnsThePanelGrey() {
        Form f;
        // Bookkeeping from August opens the cells from 5 on, so cell 2 is disabled while the panel
        // itself is not. Its text must keep the normal colour, unlike that of a panel disabled as
        // a whole.
        f.panel->SetCalendar(99, D(2024, 4, 1), D(2025, 3, 31), D(2024, 8, 1));
        f.Show();
        QLabel* before = f.panel->Cell(2);
        QVERIFY(!before->isEnabled());
        QCOMPARE(before->palette().color(QPalette::Disabled, QPalette::WindowText),
                 QApplication::palette().color(QPalette::Active, QPalette::WindowText));
        // A point in the left margin: the first cell starts at x = 4, so x = 3 shows the panel's
        // own background, which is where the focus can be seen.
        const QPoint gap(3, f.panel->height() / 2);
        f.before->setFocus();
        QCOMPARE(f.panel->grab().toImage().pixelColor(gap), QApplication::palette().color(QPalette::Window));
        f.panel->setFocus();
        QCOMPARE(f.panel->grab().toImage().pixelColor(gap), QColor(128, 128, 128));
        f.after->setFocus();
        QCOMPARE(f.panel->grab().toImage().pixelColor(gap), QApplication::palette().color(QPalette::Window));
    }

    void layoutFollowsSizeAndFont() {
        TxKikanPanel16 panel;
        panel.show();
        // The width snaps to whole cells, 8 + 16 * 18 = 296, while the height is kept as asked and
        // the cells get it less 3 pixels above and below: 30 - 6 = 24.
        panel.resize(300, 30);
        QCOMPARE(panel.width(), 296);  // round(292 / 16) = 18
        QCOMPARE(panel.CellRect(0), QRect(4, 3, 18, 24));
        QCOMPARE(panel.CellRect(15), QRect(4 + 15 * 18, 3, 18, 24));
        QFont font = panel.font();
        font.setPixelSize(9);
        // The labels take over the panel's font, but the cell width comes from the panel's size
        // alone, so a smaller font must not move the cells.
        panel.setFont(font);
        QCOMPARE(panel.Cell(7)->font().pixelSize(), 9);
        QCOMPARE(panel.CellRect(15), QRect(4 + 15 * 18, 3, 18, 24));
    }
};

// QTEST_MAIN supplies the QApplication that widgets need. The .moc file is included below because
// the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(KikanPanel16Test)
#include "KikanPanel16_test.moc"
