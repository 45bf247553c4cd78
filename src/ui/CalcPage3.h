#pragma once
// The calculation-condition page ("page3") of the products that let the person choose the period and
// the consumption-tax mode: the period panel, the tax buttons, and for the income-tax product the
// income kind and the breakdown switch. The rules on the chosen cells are those of each product code.
#include <QWidget>
#include <string>

#include "util/DateTime.h"
#include "wizard/KikanRules.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class TComDataExport;
class TxKikanPanel16;
struct TACCINF;

class TCalcPage3 : public QWidget {
    Q_OBJECT

  public:
    explicit TCalcPage3(QWidget* parent = nullptr);

    // The product's settings made once when the window is created. The export object decides the
    // product code and report id from then on; it must outlive the page.
    void ApplyProductSettings(TComDataExport& exporter);
    // The data page was left with a data set: its calendar, period numbers and tax mode, and the
    // product's layout of the page.
    void Prepare(const TACCINF& acc);
    // The rules after a choice on the panel (the panel's OnMouseUp).
    void xKikanPanel3aMouseUp();
    // The rules when the page is left with Next; false keeps the page.
    bool LeavePage();

    // What the page hands on: the period numbers, their dates, the tax mode and, for the income-tax
    // product, the income kind and the breakdown switch.
    struct TValues {
        int StartNo = 0;
        int EndNo = 0;
        int LastNo = 0;
        int TaxMode = 0;
        TDate StartDate;
        TDate EndDate;
        int IncomeKind = 0;
        bool IncludeBreakdown = false;
    };
    TValues Values() const;

    TxKikanPanel16* xKikanPanel3a() const { return panel_; }
    QLabel* Label3a() const { return label3a_; }
    QLabel* Label3b() const { return label3b_; }
    QLabel* lblKikanComment() const { return lblKikanComment_; }
    QGroupBox* GroupBox3a() const { return group3a_; }
    QGroupBox* GroupBox3b() const { return group3b_; }
    QGroupBox* GroupBox3c() const { return group3c_; }
    QGroupBox* GroupSyotokuRendo() const { return groupSyotokuRendo_; }
    QRadioButton* RadioButton3a() const { return radio3a_; }
    QRadioButton* RadioButton3b() const { return radio3b_; }
    QRadioButton* RadioButton3c() const { return radio3c_; }
    QRadioButton* RadioButton3d() const { return radio3d_; }
    QCheckBox* checkSinkokuUtiwake() const { return checkSinkokuUtiwake_; }

  protected:
    // Texts are sized in the font the window gives the page, which it gets only after creation.
    void showEvent(QShowEvent* event) override;

  private:
    TKikanContext Context() const;
    void ShowRuleMessage(const TKikanRuleResult& result);
    void ApplyIncomeTaxLayout(int incomeKind);

    std::string ProductCode() const;

    TComDataExport* ex_ = nullptr;
    int kaisino_ = 1;
    int startPeriodNo_ = 0;
    TDate kishu_;
    int closingDay_ = 99;
    int incomeKindBefore_ = 0;

    QLabel* label3a_;
    QGroupBox* group3a_;
    TxKikanPanel16* panel_;
    QLabel* lblKikanComment_;
    QGroupBox* group3b_;
    QRadioButton* radio3a_;
    QRadioButton* radio3b_;
    QGroupBox* group3c_;
    QRadioButton* radio3c_;
    QRadioButton* radio3d_;
    QGroupBox* groupSyotokuRendo_;
    QCheckBox* checkSinkokuUtiwake_;
    QLabel* label3b_;
};
