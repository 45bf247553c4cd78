#pragma once
// The calculation-condition pages of the products that show them ("page3": period and tax mode;
// "page9": the statement of changes in equity), as the wizard's page objects around their widgets.
#include "Form1Pages.h"

class TCalcPage3;
class TCalcPage9;
struct TCalcConditions;

// "page3": every product but the combined ones.
class TPeriodPage final : public TWizardPage {
  public:
    explicit TPeriodPage(IWizardPageHost& host) : TWizardPage(host, "page3") {}
    QWidget* Build(QWidget* wizard) override;
    void ApplyProduct() override;
    // The data set's calendar and settings.
    void DataSetOpened() override;
    bool Leave() override;

    // The values the summary takes from the page; the export object takes the last period number.
    TCalcConditions TakeConditions();

  private:
    TCalcPage3* page_ = nullptr;
};

// "page9": the corporate-tax products ("HJ", "RC"); the others remove it.
class TEquityPage final : public TWizardPage {
  public:
    explicit TEquityPage(IWizardPageHost& host) : TWizardPage(host, "page9") {}
    QWidget* Build(QWidget* wizard) override;
    void ApplyProduct() override;
    // The data set's kind, and the link settings stored in it go out to the linked program.
    void DataSetOpened() override;
    // The link settings as the linked program leaves them come back into the data set.
    void AfterExport() override;

  private:
    TCalcPage9* page_ = nullptr;
};
