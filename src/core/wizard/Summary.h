#pragma once
// The confirmation page's summary: what will be linked (company and period of the data set, the
// data kind and calculation conditions where the product has them, the output file, the product's
// restrictions). Building it also completes the export object for the finish.
#include <string>
#include <vector>

#include "util/DateTime.h"

class TComDataExport;

// The values of the calculation-condition page for the products that show it.
struct TCalcConditions {
    int StartNo = 0;
    int EndNo = 0;
    int TaxMode = 0;
    TDate StartDate;     // first day of the chosen start period
    TDate EndDate;       // last day of the chosen end period
    int IncomeKind = 0;  // re-read from the page when the data set's kind is 1 or 2
    bool IncludeBreakdown = false;
};

// The summary lines. startedAlone: the output file is taken from outputFileText (the output-file
// page's field) into the export object and shown, a bare name inside documentsDir. calc: the
// calculation-condition page's values, null for the products without that page.
std::vector<std::string> BuildSummary(TComDataExport& exporter, bool startedAlone,
                                      const std::string& outputFileText, const std::string& documentsDir,
                                      const TCalcConditions* calc);
