#pragma once
// The settings page ("page9") of the corporate-tax products: whether the statement of changes in
// equity is made, and the lists of its accounts and reasons of change. A medical corporation's data
// set cannot take it: the switch is then off and a notice covers the page.
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QTableWidget;

class TCalcPage9 : public QWidget {
    Q_OBJECT

  public:
    explicit TCalcPage9(QWidget* parent = nullptr);

    // The product's setting at creation: the switch on, with its click handling.
    void ApplyProductSettings();
    // The data page was left with a data set of this DATATYPE (3: medical corporation).
    void Prepare(int dataType);
    // Enables or greys the labels, the memo and the lists after the switch.
    void SakuseiCheck9Click();

    bool Sakusei() const;
    QCheckBox* SakuseiCheck9() const { return check_; }
    QTableWidget* KamokuList9a() const { return list9a_; }
    QTableWidget* KamokuList9b() const { return list9b_; }
    QPlainTextEdit* Memo9() const { return memo_; }
    QFrame* NoticePanel() const { return notice_; }

  protected:
    // Texts are sized in the font the window gives the page, which it gets only after creation.
    void showEvent(QShowEvent* event) override;

  private:
    QCheckBox* check_;
    QLabel* label9a_;
    QLabel* label9b_;
    QLabel* label9c_;
    QTableWidget* list9a_;
    QTableWidget* list9b_;
    QPlainTextEdit* memo_;
    QLabel* label9d_;
    QFrame* notice_;
};
