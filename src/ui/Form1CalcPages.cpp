/*
 * Fits two calculation-condition widgets into the wizard by forwarding its calls to the widget
 * held in page_. Build must come first, since the later calls go through page_ without a null
 * check. TakeConditions copies the period values out for the summary, and the equity page moves
 * link settings in and out around the export.
 */
#include "Form1CalcPages.h"

#include "CalcPage3.h"
#include "CalcPage9.h"
#include "db/AccInfo.h"
#include "db/DM.h"
#include "export/ComDataExport.h"
#include "wizard/LinkSettingsCarry.h"
#include "wizard/Summary.h"

QWidget* TPeriodPage::Build(QWidget*) {
    page_ = new TCalcPage3;
    return Keep(page_);
}

void TPeriodPage::ApplyProduct() {
    page_->ApplyProductSettings(Host().Export());
}

void TPeriodPage::DataSetOpened() {
    page_->Prepare(AccInf());
}

bool TPeriodPage::Leave() {
    if (!page_->LeavePage()) return false;
    // In child mode the output file page does not build the summary, so it is built here, once the
    // widget has agreed to be left.
    if (Host().Child()) Host().BuildSummaryText();
    return true;
}

TCalcConditions TPeriodPage::TakeConditions() {
    const TCalcPage3::TValues v = page_->Values();
    TCalcConditions out;
    out.StartNo = v.StartNo;
    out.EndNo = v.EndNo;
    out.TaxMode = v.TaxMode;
    out.StartDate = v.StartDate;
    out.EndDate = v.EndDate;
    out.IncomeKind = v.IncomeKind;
    out.IncludeBreakdown = v.IncludeBreakdown;
    Host().Export().LastNo = v.LastNo;
    return out;
}

QWidget* TEquityPage::Build(QWidget*) {
    page_ = new TCalcPage9;
    return Keep(page_);
}

void TEquityPage::ApplyProduct() {
    page_->ApplyProductSettings();
}

void TEquityPage::DataSetOpened() {
    page_->Prepare(AccInf().DATATYPE);
    // A failure has been shown; the link goes on with the settings the export finds.
    TakeLinkSettings(DM().IBTransactionDAT());
}

void TEquityPage::AfterExport() {
    StoreLinkSettings(DM().IBTransactionDAT());
}
