#include "Form1CalcPages.h"

#include "CalcPage3.h"
#include "CalcPage9.h"
#include "Form1.h"
#include "db/AccInfo.h"
#include "db/DM.h"
#include "export/ComDataExport.h"
#include "wizard/LinkSettingsCarry.h"
#include "wizard/Summary.h"

namespace {

bool HasEquityPage(const TForm1& form) {
    const std::string& code = form.Export().ProductCode();
    return code == "HJ" || code == "RC";
}

// Null once the product's page removal has taken the page away.
TCalcPage3* Page3Of(const TForm1& form) {
    return qobject_cast<TCalcPage3*>(form.Page3());
}
TCalcPage9* Page9Of(const TForm1& form) {
    return qobject_cast<TCalcPage9*>(form.Page9());
}

}  // namespace

QWidget* BuildPage3(TForm1&) {
    return new TCalcPage3;
}

QWidget* BuildPage9(TForm1&) {
    return new TCalcPage9;
}

void ApplyCalcPageSettings(TForm1& form) {
    if (TCalcPage3* page = Page3Of(form)) page->ApplyProductSettings(form.Export());
    if (TCalcPage9* page = Page9Of(form); page && HasEquityPage(form)) page->ApplyProductSettings();
}

void PreparePage3(TForm1& form) {
    const TACCINF& acc = AccInf();
    if (TCalcPage3* page = Page3Of(form)) page->Prepare(acc);
    if (!HasEquityPage(form)) return;
    if (TCalcPage9* page = Page9Of(form)) page->Prepare(acc.DATATYPE);
    // A failure has been shown; the link goes on with the settings the export finds.
    TakeLinkSettings(DM().IBTransactionDAT());
}

bool LeavePage3(TForm1& form) {
    TCalcPage3* page = Page3Of(form);
    return !page || page->LeavePage();
}

bool Page3Conditions(TForm1& form, TCalcConditions& out) {
    TCalcPage3* page = Page3Of(form);
    if (!page) return false;
    const TCalcPage3::TValues v = page->Values();
    out.StartNo = v.StartNo;
    out.EndNo = v.EndNo;
    out.TaxMode = v.TaxMode;
    out.StartDate = v.StartDate;
    out.EndDate = v.EndDate;
    out.IncomeKind = v.IncomeKind;
    out.IncludeBreakdown = v.IncludeBreakdown;
    form.Export().LastNo = v.LastNo;
    return true;
}

void AfterExportStep(TForm1& form) {
    if (HasEquityPage(form)) StoreLinkSettings(DM().IBTransactionDAT());
}
