/*
 * A strip of sixteen cells on which one month cell or a run of them is chosen by mouse or
 * keyboard. SetCalendar derives the labels and the selectable range first_ to lastSelectable_ from
 * the period. Input moves anchor_, the fixed end, and moving_, the free end; the ordered result
 * goes into stno_ and edno_. OnMouseUp reports a finished choice, for the keyboard as well as the
 * mouse. RepaintCells colours whatever run it is given, so a drag can be shown before it is
 * committed.
 */
#include "controls/KikanPanel16.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <algorithm>

#include "wizard/KikanRules.h"

namespace {

// Read anew on each call, so a changed application palette takes effect at the next repaint.
QColor FaceColor() {
    return QApplication::palette().color(QPalette::Active, QPalette::Window);
}
QColor WindowTextColor() {
    return QApplication::palette().color(QPalette::Active, QPalette::WindowText);
}
const QColor kGrayText(128, 128, 128);
const QColor kSilver(192, 192, 192);
const QColor kFocusGray(128, 128, 128);

// One colour for every colour group: a disabled cell keeps the colours the panel gives it.
void PaintLabel(QLabel* label, const QColor& background, const QColor& text) {
    QPalette p = label->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, background);
        p.setColor(group, QPalette::WindowText, text);
    }
    label->setPalette(p);
}

}  // namespace

TxKikanPanel16::TxKikanPanel16(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    SetPanelColor(FaceColor());
    for (int i = 0; i < kCells; ++i) {
        auto* cell = new QLabel(this);
        cell->setObjectName(QStringLiteral("No%1").arg(i + 1));
        cell->setProperty("Tag", i);
        cell->setAlignment(Qt::AlignCenter);
        cell->setAutoFillBackground(true);
        // The panel tracks the pointer itself, so a drag runs across the cells.
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        cells_[i] = cell;
    }
    resize(242, 22);
    // The current calendar year stands in until the owner sets a real period. The cells must exist
    // by now, because SetCalendar writes to them.
    const int year = QDate::currentDate().year();
    TxKikanPanel16::SetCalendar(99, TDate::FromYmd(year, 1, 1), TDate::FromYmd(year, 12, 31),
                                TDate::FromYmd(year, 1, 1));
}

// Moves the start only: edno_ stays, and the value is not limited here. The anchor follows, so the
// next key step begins at the new start.
void TxKikanPanel16::SetStno(int value) {
    stno_ = value;
    anchor_ = stno_;
    RepaintSelection();
}

void TxKikanPanel16::SetEdno(int value) {
    // The end can go no further than the year-end cell; SetCalendar must have set lastNo_ for the
    // right period first.
    edno_ = std::min(value, lastNo_);
    moving_ = edno_;
    RepaintSelection();
}

void TxKikanPanel16::SetBackColor(const QColor& color) {
    backColor_ = color;
    RepaintSelection();
}

void TxKikanPanel16::SetFontColor(const QColor& color) {
    fontColor_ = color;
    RepaintSelection();
}

void TxKikanPanel16::SetKikanMove(bool value) {
    kikanMove_ = value;
    // A run is no longer allowed, so the selection shrinks to its first cell.
    if (!value) SetEdno(stno_);
}

void TxKikanPanel16::SetKakuteiMode(bool value) {
    kakuteiMode_ = value;
    RepaintSelection();
}

void TxKikanPanel16::SetKakuteiMNo(int value) {
    kakuteiMNo_ = value;
    RepaintSelection();
}

void TxKikanPanel16::SetKakuteiBackColor(const QColor& color) {
    kakuteiBackColor_ = color;
    RepaintSelection();
}

void TxKikanPanel16::SetKakuteiFontColor(const QColor& color) {
    kakuteiFontColor_ = color;
    RepaintSelection();
}

// Gives the cell's own index for a cell before the year end, kKikanYearEndCell for the year end
// and -1 for a blank cell after it. An index outside the strip comes back unchanged.
int TxKikanPanel16::MonthSlot(int cell) const {
    return cell >= 0 && cell < kCells ? monthSlot_[cell] : cell;
}

void TxKikanPanel16::SetCalendar(int closingDay, TDate periodStart, TDate periodEnd, TDate bookkeepingStart) {
    closingDay_ = closingDay;
    periodStart_ = periodStart;
    periodEnd_ = periodEnd;
    bookkeepingStart_ = bookkeepingStart;
    bool valid = true;
    // Called only for its valid flag. A false result sounds a beep, and the setup continues all
    // the same.
    KikanMonthDate(0, closingDay, periodStart, &valid);
    if (!valid) QApplication::beep();

    // Sixteen cells hold one year: a longer period shows its first twelve months, and an end or a
    // bookkeeping start outside the period is taken as the nearest month inside it.
    const int months = std::clamp(KikanMonthsBetween(closingDay, periodStart, periodEnd), 0, 11);
    const int lastMonthCell = KikanCellOfMonthOffset(months);
    // The year-end cell follows directly after the last month. It always has its place in lastNo_,
    // but can be chosen only with kessan_ on.
    lastSelectable_ = lastMonthCell + (kessan_ ? 1 : 0);
    lastNo_ = lastMonthCell + 1;
    first_ = KikanCellOfMonthOffset(
        std::clamp(KikanMonthsBetween(closingDay, periodStart, bookkeepingStart), 0, months));
    stno_ = first_;
    // The starting selection is the whole selectable range when runs are allowed, otherwise just
    // the first cell.
    edno_ = std::min(kikanMove_ ? lastSelectable_ : first_, lastNo_);

    for (int j = 0; j < kCells; ++j) {
        QLabel* cell = cells_[j];
        monthSlot_[j] = -1;
        cell->setVisible(true);
        // Months before the bookkeeping start are disabled but keep their number.
        cell->setEnabled(j >= first_ && j <= lastSelectable_);
        cell->clear();
        if (j > lastNo_) continue;
        monthSlot_[j] = j;
        // Tested before the closing cells, so the year-end text wins where a cell would qualify as
        // both.
        if (j == lastNo_) {
            cell->setText(QString::fromUtf8("決"));
            monthSlot_[j] = kKikanYearEndCell;
        } else if (IsKikanClosingCell(j)) {
            cell->setText(QString::fromUtf8("・"));
        } else {
            // j - j / 4 skips one cell in each group of four: cell 2 gives month offset 2, cell 4
            // gives 3 and cell 14 gives 11.
            const TDate month = KikanMonthDate(j - j / 4, closingDay, periodStart);
            cell->setText(QString::number(month.Month()));
        }
    }
    // With kessan_ off this also removes the year-end text written above, though the cell's
    // monthSlot_ entry stays.
    for (int j = lastSelectable_ + 1; j < kCells; ++j) cells_[j]->clear();

    anchor_ = stno_;
    moving_ = edno_;
    LayoutCells();
    RepaintSelection();
}

void TxKikanPanel16::LayoutCells() {
    // The resize below can come back here through resizeEvent; the flag stops that recursion.
    if (layingOut_) return;
    layingOut_ = true;
    // Eight pixels go to the side margins. Width 242 leaves 234, and 234 / 16 = 14.6 rounds to 15,
    // so the panel asks for 15 * 16 + 8 = 248.
    cellWidth_ = std::max(1, qRound((width() - 8) / 16.0));
    const int wanted = cellWidth_ * kCells + 8;
    if (width() != wanted) resize(wanted, height());
    // A parent's layout may refuse the width: then the cells share what there is.
    if (width() != wanted) cellWidth_ = std::max(1, (width() - 8) / kCells);
    // Only a refused width leaves pixels over. At 242 the cells are 14 wide and 10 pixels remain,
    // so the first ten cells get one more each and the strip has no gap at its end.
    const int spare = std::max(0, width() - 8 - cellWidth_ * kCells);
    cellHeight_ = std::max(1, height() - 6);
    int x = 4;
    for (int i = 0; i < kCells; ++i) {
        const int w = cellWidth_ + (i < spare ? 1 : 0);
        rects_[i] = QRect(x, 3, w, cellHeight_);
        cells_[i]->setGeometry(rects_[i]);
        x += w;
    }
    layingOut_ = false;
}

// Accepts the ends in either order and changes no selection state. The first match decides the
// colours: disabled panel, chosen run, the first kakuteiMNo_ cells in kakuteiMode_, then plain.
void TxKikanPanel16::RepaintCells(int from, int to) {
    const int lo = std::min(from, to), hi = std::max(from, to);
    const bool enabled = isEnabled();
    for (int i = 0; i < kCells; ++i) {
        const bool chosen = i >= lo && i <= hi;
        if (!enabled) {
            PaintLabel(cells_[i], chosen ? kSilver : FaceColor(), kGrayText);
        } else if (chosen) {
            PaintLabel(cells_[i], backColor_, fontColor_);
        } else if (kakuteiMode_ && i < kakuteiMNo_) {
            PaintLabel(cells_[i], kakuteiBackColor_, kakuteiFontColor_);
        } else {
            PaintLabel(cells_[i], FaceColor(), WindowTextColor());
        }
    }
}

// Colours the panel around the cells. The cells keep their own colours, because PaintLabel sets
// those palette roles on each label.
void TxKikanPanel16::SetPanelColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void TxKikanPanel16::RaiseMouseUp(Qt::MouseButton button) {
    if (OnMouseUp) OnMouseUp(this, button);
}

int TxKikanPanel16::CellAt(const QPoint& pos) const {
    for (int i = 0; i < kCells; ++i) {
        if (rects_[i].contains(pos)) return i;
    }
    // The point lies on the frame or margin, outside all cells.
    return -1;
}

void TxKikanPanel16::CellDblClick(int) {
    if (OnDblClick) OnDblClick(this);
}

void TxKikanPanel16::CellMouseDown(int cell, Qt::MouseButton button) {
    if (button != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    // Set before the cell is checked: the release after a press outside the range must still reach
    // OnMouseUp, with the old selection.
    pressed_ = true;
    if (!Selectable(cell)) {
        // A press outside the year's cells keeps what was chosen.
        anchor_ = stno_;
        moving_ = edno_;
        return;
    }
    anchor_ = moving_ = cell;
    dragging_ = true;
    RepaintCells(cell, cell);
}

void TxKikanPanel16::CellMouseMove(int cell) {
    // Over a cell that cannot be chosen, the run stays at the last one that could.
    if (!dragging_ || !kikanMove_ || !Selectable(cell)) return;
    moving_ = cell;
    RepaintCells(anchor_, moving_);
}

void TxKikanPanel16::CellMouseUp(int, Qt::MouseButton button) {
    if (button != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    dragging_ = false;
    // This choice is reported below, so focusOutEvent must not report earlier arrow keys again.
    keyChanged_ = false;
    // A drag from cell 6 back to cell 2 is stored as 2 to 6. The members are final before
    // RaiseMouseUp, so the handler can read them.
    stno_ = std::min(anchor_, moving_);
    edno_ = std::min(std::max(anchor_, moving_), lastNo_);
    anchor_ = stno_;
    moving_ = edno_;
    RepaintSelection();
    RaiseMouseUp(Qt::LeftButton);
}

void TxKikanPanel16::mousePressEvent(QMouseEvent* event) {
    CellMouseDown(CellAt(event->position().toPoint()), event->button());
    event->accept();
}

void TxKikanPanel16::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) CellMouseMove(CellAt(event->position().toPoint()));
    event->accept();
}

void TxKikanPanel16::mouseReleaseEvent(QMouseEvent* event) {
    CellMouseUp(CellAt(event->position().toPoint()), event->button());
    event->accept();
}

void TxKikanPanel16::mouseDoubleClickEvent(QMouseEvent* event) {
    const int cell = CellAt(event->position().toPoint());
    // Qt sends this event in place of the second press, so the press is replayed after the
    // callback; otherwise the release that follows would find pressed_ false and report nothing.
    if (cell >= 0) CellDblClick(cell);
    // The second press of a double click chooses like the first.
    CellMouseDown(cell, event->button());
    event->accept();
}

void TxKikanPanel16::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int step = event->key() == Qt::Key_Left ? -1 : 1;
            // Shift stretches the run from the anchor. Without Shift, or where runs are not
            // allowed, the anchor itself moves and the run becomes one cell.
            if (shift && kikanMove_) {
                moving_ = std::clamp(moving_ + step, first_, lastSelectable_);
            } else {
                anchor_ = std::clamp(anchor_ + step, first_, lastSelectable_);
                moving_ = anchor_;
            }
            // Not ordered yet: from cell 5, Shift+Left twice gives stno_ 5 and edno_ 3. Releasing
            // Shift, Enter or leaving the panel turns that into 3 and 5.
            stno_ = anchor_;
            edno_ = std::min(moving_, lastNo_);
            // Arrow steps are not reported one by one; Enter or the loss of focus reports the
            // result once.
            keyChanged_ = true;
            RepaintCells(anchor_, moving_);
            event->accept();
            return;
        }
        case Qt::Key_Up:
            // Leaving this way runs focusOutEvent, which reports a pending key change.
            focusNextPrevChild(false);
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Cleared before the focus moves on, or focusOutEvent would report the same choice a
            // second time.
            keyChanged_ = false;
            stno_ = std::min(anchor_, moving_);
            edno_ = std::min(std::max(anchor_, moving_), lastNo_);
            RaiseMouseUp(Qt::LeftButton);
            focusNextPrevChild(true);
            event->accept();
            return;
        default:
            QFrame::keyPressEvent(event);
    }
}

void TxKikanPanel16::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Shift) {
        // The anchor stays where it is: the next Shift+arrow stretches from it again.
        stno_ = std::min(anchor_, moving_);
        edno_ = std::min(std::max(anchor_, moving_), lastNo_);
        RepaintSelection();
        event->accept();
        return;
    }
    QFrame::keyReleaseEvent(event);
}

void TxKikanPanel16::focusInEvent(QFocusEvent* event) {
    SetPanelColor(kFocusGray);
    QFrame::focusInEvent(event);
}

void TxKikanPanel16::focusOutEvent(QFocusEvent* event) {
    SetPanelColor(FaceColor());
    QFrame::focusOutEvent(event);
    // Reports only what the arrow keys left pending, with the ends put in order first.
    if (keyChanged_) {
        keyChanged_ = false;
        stno_ = std::min(anchor_, moving_);
        edno_ = std::min(std::max(anchor_, moving_), lastNo_);
        RaiseMouseUp(Qt::LeftButton);
    }
}

void TxKikanPanel16::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    LayoutCells();
}

void TxKikanPanel16::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // Disabled colours are set by RepaintCells and not by Qt's own palette groups, so a change of
    // the enabled state needs a repaint.
    if (event->type() == QEvent::EnabledChange) RepaintSelection();
    if (event->type() == QEvent::FontChange) LayoutCells();
}
