#pragma once
// A strip of sixteen cells standing for one fiscal year: twelve month cells, a closing period after
// each quarter and the year-end closing cell. The person picks one cell or a range with the mouse or
// the arrow keys; the owner reads Stno and Edno and applies its own rules in OnMouseUp.
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QRect>
#include <array>
#include <functional>

#include "util/DateTime.h"

class TxKikanPanel16 : public QFrame {
    Q_OBJECT

  public:
    static constexpr int kCells = 16;

    explicit TxKikanPanel16(QWidget* parent = nullptr);

    int Stno() const { return stno_; }
    void SetStno(int value);
    // Stored as LastNo when above it.
    int Edno() const { return edno_; }
    void SetEdno(int value);
    QColor BackColor() const { return backColor_; }
    void SetBackColor(const QColor& color);
    QColor FontColor() const { return fontColor_; }
    void SetFontColor(const QColor& color);
    QColor DisabelColor() const { return disabelColor_; }
    void SetDisabelColor(const QColor& color) { disabelColor_ = color; }
    // False: single cells only, and Edno follows Stno at once.
    bool KikanMove() const { return kikanMove_; }
    void SetKikanMove(bool value);
    // Whether the year-end closing cell can be chosen; takes effect with the next SetCalendar.
    bool KESSAN() const { return kessan_; }
    void SetKESSAN(bool value) { kessan_ = value; }
    int StMonthNo() const { return MonthSlot(stno_); }
    int EdMonthNo() const { return MonthSlot(edno_); }
    int LastNo() const { return lastNo_; }
    bool KBDMOUSE() const { return kbdMouse_; }
    void SetKBDMOUSE(bool value) { kbdMouse_ = value; }
    bool KakuteiMode() const { return kakuteiMode_; }
    void SetKakuteiMode(bool value);
    int KakuteiMNo() const { return kakuteiMNo_; }
    void SetKakuteiMNo(int value);
    QColor KakuteiBackColor() const { return kakuteiBackColor_; }
    void SetKakuteiBackColor(const QColor& color);
    QColor KakuteiFontColor() const { return kakuteiFontColor_; }
    void SetKakuteiFontColor(const QColor& color);

    // Lays the cells out for the fiscal year from periodStart to periodEnd under the closing day (99:
    // month end) and selects from the bookkeeping start's cell to the year's end (to that cell alone
    // without KikanMove).
    virtual void SetCalendar(int closingDay, TDate periodStart, TDate periodEnd, TDate bookkeepingStart);

    QLabel* Cell(int index) const { return index >= 0 && index < kCells ? cells_[index] : nullptr; }
    QRect CellRect(int index) const { return index >= 0 && index < kCells ? rects_[index] : QRect(); }
    int FirstSelectable() const { return first_; }
    int LastSelectable() const { return lastSelectable_; }

    // After every mouse choice and, with the left button, after Enter and when the panel loses the
    // focus after a change by the keys.
    std::function<void(TxKikanPanel16* sender, Qt::MouseButton button)> OnMouseUp;
    std::function<void(TxKikanPanel16* sender)> OnDblClick;

  protected:
    virtual void CellDblClick(int cell);
    virtual void CellMouseDown(int cell, Qt::MouseButton button);
    virtual void CellMouseMove(int cell);
    virtual void CellMouseUp(int cell, Qt::MouseButton button);
    // Paints the cells from..to (in either order) as chosen, the others as not.
    virtual void RepaintCells(int from, int to);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    int CellAt(const QPoint& pos) const;
    int MonthSlot(int cell) const;
    bool Selectable(int cell) const { return cell >= first_ && cell <= lastSelectable_; }
    void LayoutCells();
    void RepaintSelection() { RepaintCells(stno_, edno_); }
    void SetPanelColor(const QColor& color);
    void RaiseMouseUp(Qt::MouseButton button);

    // Cells are numbered by int: -1 stands for "no cell" in the panel's interface.
    template <class T>
    struct TCells {
        std::array<T, kCells> items{};
        T& operator[](int cell) { return items[static_cast<std::size_t>(cell)]; }
        const T& operator[](int cell) const { return items[static_cast<std::size_t>(cell)]; }
    };
    TCells<QLabel*> cells_;
    TCells<QRect> rects_;
    TCells<int> monthSlot_;

    int stno_ = 0;
    int edno_ = 15;
    int lastNo_ = 15;
    int first_ = 0;
    int lastSelectable_ = 15;
    int anchor_ = 0;
    int moving_ = 15;
    bool dragging_ = false;
    bool pressed_ = false;
    bool keyChanged_ = false;
    bool layingOut_ = false;
    int cellWidth_ = 0;
    int cellHeight_ = 0;

    QColor backColor_{0, 0, 128};
    QColor fontColor_{255, 255, 255};
    QColor disabelColor_{192, 192, 192};
    bool kikanMove_ = true;
    bool kessan_ = true;
    bool kbdMouse_ = false;
    bool kakuteiMode_ = false;
    int kakuteiMNo_ = 0;
    QColor kakuteiBackColor_{255, 128, 64};
    QColor kakuteiFontColor_{255, 255, 255};

    int closingDay_ = 99;
    TDate periodStart_, periodEnd_, bookkeepingStart_;
};
