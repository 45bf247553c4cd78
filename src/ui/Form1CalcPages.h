#pragma once
// The calculation-condition pages of the products that show them ("page3": period and tax mode;
// "page9": the statement of changes in equity). The window calls these at fixed points; their
// contents and rules live here alone.
#include <QWidget>

struct TCalcConditions;
class TForm1;

QWidget* BuildPage3(TForm1& form);
QWidget* BuildPage9(TForm1& form);
// The product's settings of these pages, made at creation right after the page removal.
void ApplyCalcPageSettings(TForm1& form);
// page2 was left with a data set: the page takes the data set's calendar and settings.
void PreparePage3(TForm1& form);
// page3 is left with Next; false keeps the page.
bool LeavePage3(TForm1& form);
// The values the summary and the export take from page3; false when the window has no page3.
bool Page3Conditions(TForm1& form, TCalcConditions& out);
// After a finished export: the product's own step (nothing for the depreciation products).
void AfterExportStep(TForm1& form);
