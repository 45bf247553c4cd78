/*
 * Builds the period, tax and income-kind page once with fixed coordinates, then adapts it in two
 * stages. ApplyProductSettings has to come first, because it stores the export object that
 * Prepare, Context and Values consult; without it the product code is empty and no product branch
 * applies. Prepare loads a data set's calendar and tax default, and for "ST" rearranges the groups
 * by income kind. Panel choices go through the period rules after a mouse release and again in
 * LeavePage, with the numbers the rules return written back to the panel. Values finally reads the
 * choices straight from the widgets.
 */
#include "CalcPage3.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "app/UserInterface.h"
#include "controls/FitCaptions.h"
#include "controls/KikanPanel16.h"
#include "db/AccInfo.h"
#include "db/FiscalPeriods.h"
#include "export/ComDataExport.h"
#include "wizard/DataSetOpening.h"

namespace {

// The captions are Japanese literals taken as UTF-8; decoding them as Latin-1 would garble them,
// whereas the object names in Named are plain ASCII.
QString Q(const char* text) {
    return QString::fromUtf8(text);
}

// The designed places; the income-tax layouts move the groups from here.
const QRect kGroup3a(24, 48, 629, 112);
const QRect kGroup3b(24, 172, 300, 56);
const QRect kGroup3c(341, 172, 312, 56);
const QRect kGroupSyotokuRendo(24, 240, 629, 56);

const char* const kLabel3a = "計算条件を指定してください。";
const char* const kLabel3b = "計算条件が正しく指定されているか確認し、[次へ]をクリックしてください。";
const char* const kLabel3aIncome = "連動情報を指定してください。";
const char* const kLabel3bIncome = "正しく指定されているか確認し、[次へ]をｸﾘｯｸしてください。";
const char* const kWageBreakdown = "「給料賃金の内訳」を始めとした情報を含める";
const char* const kIncomeBreakdown = "「収入金額の内訳」を始めとした情報を含める";

// Hands back the concrete widget type, so a new widget can be named and stored in its typed member
// in one expression. Ownership stays with the Qt parent passed to the constructor.
template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* NewLabel(QWidget* parent, const char* name, const char* text, QPoint at) {
    auto* label = Named(new QLabel(Q(text), parent), name);
    label->move(at);
    label->adjustSize();
    return label;
}

// The labels lie in no layout, so a longer text would be cut off at the old size without
// adjustSize.
void SetLabelText(QLabel* label, const char* text) {
    label->setText(Q(text));
    label->adjustSize();
}

}  // namespace

TCalcPage3::TCalcPage3(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("page3"));
    label3a_ = NewLabel(this, "Label3a", kLabel3a, {24, 20});

    group3a_ = Named(new QGroupBox(Q("計算対象期間"), this), "GroupBox3a");
    group3a_->setGeometry(kGroup3a);
    panel_ = Named(new TxKikanPanel16(group3a_), "xKikanPanel3a");
    panel_->setGeometry(24, 32, 392, 30);
    panel_->SetBackColor(QColor(0, 0, 128));
    panel_->SetKikanMove(false);
    panel_->SetKBDMOUSE(true);
    // The panel belongs to this page through group3a_, so the captured pointer stays good for as
    // long as the panel can report a click.
    panel_->OnMouseUp = [this](TxKikanPanel16*, Qt::MouseButton) { xKikanPanel3aMouseUp(); };
    lblKikanComment_ =
        NewLabel(group3a_, "lblKikanComment",
                 "期首月～６ヶ月目までを選ぶと上期、７ヶ月目以降を選ぶと通期として処理します。", {24, 76});
    lblKikanComment_->hide();

    // Radio buttons exclude each other within one parent, so the tax pair here and the income pair
    // in group3c_ are chosen independently.
    group3b_ = Named(new QGroupBox(Q("消費税計算区分"), this), "GroupBox3b");
    group3b_->setGeometry(kGroup3b);
    radio3a_ = Named(new QRadioButton(Q("税込み"), group3b_), "RadioButton3a");
    radio3a_->move(24, 24);
    radio3b_ = Named(new QRadioButton(Q("税抜き"), group3b_), "RadioButton3b");
    radio3b_->move(144, 24);
    radio3a_->setChecked(true);

    group3c_ = Named(new QGroupBox(Q("所得種類（一般）"), this), "GroupBox3c");
    group3c_->setGeometry(kGroup3c);
    radio3c_ = Named(new QRadioButton(Q("営業所得用"), group3c_), "RadioButton3c");
    radio3c_->move(24, 24);
    radio3d_ = Named(new QRadioButton(Q("その他所得用"), group3c_), "RadioButton3d");
    radio3d_->move(164, 24);
    radio3c_->setChecked(true);
    // An explicit hide keeps the group out of sight when the page itself is shown, and Values
    // later tests this same state.
    group3c_->hide();

    groupSyotokuRendo_ = Named(new QGroupBox(Q("連動対象項目"), this), "GroupSyotokuRendo");
    groupSyotokuRendo_->setGeometry(kGroupSyotokuRendo);
    checkSinkokuUtiwake_ = Named(new QCheckBox(Q(kWageBreakdown), groupSyotokuRendo_), "checkSinkokuUtiwake");
    checkSinkokuUtiwake_->move(24, 24);
    checkSinkokuUtiwake_->adjustSize();
    groupSyotokuRendo_->hide();

    label3b_ = NewLabel(this, "Label3b", kLabel3b, {24, 330});
    for (QWidget* w : std::initializer_list<QWidget*>{radio3a_, radio3b_, radio3c_, radio3d_})
        w->adjustSize();
}

std::string TCalcPage3::ProductCode() const {
    return ex_ ? ex_->ProductCode() : std::string();
}

void TCalcPage3::ApplyProductSettings(TComDataExport& exporter) {
    ex_ = &exporter;
    const std::string& code = exporter.ProductCode();
    if (code == "HJ" || code == "RC") {
        panel_->setEnabled(false);
        panel_->setEnabled(true);
        panel_->SetKikanMove(false);
    } else if (code == "SY") {
        // Context reads this flag back from the panel, so it also reaches the period rules.
        panel_->SetKikanMove(true);
        group3b_->hide();
    } else if (code == "ST") {
        groupSyotokuRendo_->show();
        checkSinkokuUtiwake_->setChecked(false);
    }
}

void TCalcPage3::Prepare(const TACCINF& acc) {
    kaisino_ = acc.KAISINO;
    startPeriodNo_ = StartPeriodNo(acc.KAISINO);
    kishu_ = acc.KISHU;
    closingDay_ = acc.SIME;
    incomeKindBefore_ = ex_ ? ex_->IncomeKind : 0;

    panel_->SetCalendar(acc.SIME, acc.KISHU, acc.KIMATU, acc.KAISI);
    panel_->SetStno(startPeriodNo_);
    panel_->SetEdno(EndPeriodNo(acc.KISHU, acc.KIMATU, acc.SIME));
    // A TAXDEFUH other than 0 or 1 leaves the tax buttons as they were.
    if (acc.TAXDEFUH == 0) radio3a_->setChecked(true);
    if (acc.TAXDEFUH == 1) radio3b_->setChecked(true);

    const std::string code = ProductCode();
    if (code == "ST") {
        ApplyIncomeTaxLayout(incomeKindBefore_);
    } else if (code == "HJ" || code == "RC") {
        lblKikanComment_->show();
    }
}

void TCalcPage3::ApplyIncomeTaxLayout(int incomeKind) {
    // A second data set starts from the designed page, not from the first one's layout.
    group3a_->setGeometry(kGroup3a);
    group3b_->setGeometry(kGroup3b);
    group3c_->setGeometry(kGroup3c);
    groupSyotokuRendo_->setGeometry(kGroupSyotokuRendo);
    group3a_->show();
    group3c_->hide();
    // The buttons are enabled one by one because a child disabled explicitly, as for kinds 1 and
    // 2, stays disabled when only its group is enabled again.
    for (QWidget* w : std::initializer_list<QWidget*>{group3b_, radio3a_, radio3b_}) w->setEnabled(true);
    SetLabelText(label3a_, kLabel3a);
    SetLabelText(label3b_, kLabel3b);
    checkSinkokuUtiwake_->setText(Q(kWageBreakdown));

    if (incomeKind == 1 || incomeKind == 2) {
        SetLabelText(label3a_, kLabel3aIncome);
        // Hiding the period group does not clear it: the numbers Prepare set on the panel are
        // still what Values returns.
        group3a_->hide();
        // The income group takes the free place at the top but keeps its own size: 312 by 56 at
        // (24, 48).
        group3c_->setGeometry(QRect(kGroup3a.topLeft(), kGroup3c.size()));
        group3c_->show();
        for (QWidget* w : std::initializer_list<QWidget*>{group3b_, radio3a_, radio3b_}) w->setEnabled(false);
        // Preselected for kind 2 as well, so Values gives 1 until the other button is chosen.
        radio3c_->setChecked(true);
        SetLabelText(label3b_, kLabel3bIncome);
    } else if (incomeKind == 3 || incomeKind == 4) {
        SetLabelText(label3a_, kLabel3aIncome);
        group3a_->hide();
        group3c_->hide();
        // The two remaining groups move up one place: the breakdown switch goes from y 240 to 172,
        // the greyed tax group from 172 to 48.
        groupSyotokuRendo_->move(kGroup3b.topLeft());
        group3b_->move(kGroup3a.topLeft());
        group3b_->setEnabled(false);
        radio3c_->setChecked(true);
        checkSinkokuUtiwake_->setText(Q(incomeKind == 4 ? kIncomeBreakdown : kWageBreakdown));
        SetLabelText(label3b_, kLabel3bIncome);
    }
    checkSinkokuUtiwake_->adjustSize();
}

TKikanContext TCalcPage3::Context() const {
    TKikanContext c;
    c.ProductCode = ProductCode();
    c.ReportId = ex_ ? ex_->ReportId() : std::string();
    c.Kaisino = kaisino_;
    c.StartPeriodNo = startPeriodNo_;
    c.LastNo = panel_->LastNo();
    c.KikanMove = panel_->KikanMove();
    c.Kishu = kishu_;
    c.ClosingDay = closingDay_;
    return c;
}

void TCalcPage3::ShowRuleMessage(const TKikanRuleResult& r) {
    if (!r.Message.empty()) UI().ShowMessage(TMsgKind::Information, TMsgButtons::Ok, r.Message);
}

void TCalcPage3::xKikanPanel3aMouseUp() {
    const TKikanRuleResult r = KikanRulesAfterSelection(Context(), panel_->Stno(), panel_->Edno());
    // The panel shows the corrected choice before any box explains it.
    panel_->SetStno(r.Stno);
    panel_->SetEdno(r.Edno);
    ShowRuleMessage(r);
}

bool TCalcPage3::LeavePage() {
    const TKikanRuleResult r = KikanRulesOnLeave(Context(), panel_->Stno(), panel_->Edno());
    panel_->SetStno(r.Stno);
    panel_->SetEdno(r.Edno);
    ShowRuleMessage(r);
    // A refusal comes after the rules' own message, so two boxes can appear in turn; the panel
    // keeps the numbers written back above.
    if (r.Refused) {
        TMessage2InfoRec box = KikanOutOfRangeMessage();
        UI().ShowMessage2(box);
        return false;
    }
    return true;
}

TCalcPage3::TValues TCalcPage3::Values() const {
    TValues v;
    v.StartNo = panel_->Stno();
    v.EndNo = panel_->Edno();
    v.LastNo = panel_->LastNo();
    // The tax mode is 0 for tax included and 1 for tax excluded, matching TAXDEFUH in Prepare. It
    // is read even where the group is hidden or greyed.
    v.TaxMode = radio3a_->isChecked() ? 0 : 1;
    v.StartDate = KikanStartDate(v.StartNo, kishu_, closingDay_);
    v.EndDate = KikanEndDate(v.EndNo, v.LastNo, kishu_, closingDay_);
    v.IncomeKind = ex_ ? ex_->IncomeKind : 0;
    // The kind noted in Prepare decides, so a later change of the export object's IncomeKind does
    // not switch this branch. isHidden is true only for a group hidden itself; isVisible would
    // also fail once the whole page is out of view, and the choice would be lost. With kind 2
    // noted and the first button checked, the result is 1.
    if ((incomeKindBefore_ == 1 || incomeKindBefore_ == 2) && !group3c_->isHidden()) {
        v.IncomeKind = radio3c_->isChecked() ? 1 : 2;
    }
    v.IncludeBreakdown = checkSinkokuUtiwake_->isChecked();
    return v;
}

void TCalcPage3::showEvent(QShowEvent* event) {
    FitCaptions(this);
    QWidget::showEvent(event);
}
