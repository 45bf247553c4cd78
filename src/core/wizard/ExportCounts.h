#pragma once
// The export's counts in the progress window: the section in hand and the lines written so far, as
// a second line under the progress window's text.
#include <chrono>
#include <string>

#include "export/common/ExportProgress.h"

class TComDataExport;

// "1/6 定額法 (HJK160119)  1,024 件"
std::string ExportCountsText(const TExportProgressInfo& info);

// Hands the counts to the user interface's progress window: a new section and a section's end at
// once, the counts in between a few times a second, which is all a person can read.
class TExportCountsDisplay final : public TExportProgress {
  public:
    void Report(const TExportProgressInfo& info) noexcept override;

  private:
    std::chrono::steady_clock::time_point last_{};
    int section_ = 0;
};

// Lets the counts of one export run go to the progress window, unless the export object reports to
// somebody else already; the earlier state comes back at the end of the scope.
class TExportCountsScope {
  public:
    explicit TExportCountsScope(TComDataExport& exporter);
    ~TExportCountsScope();
    TExportCountsScope(const TExportCountsScope&) = delete;
    TExportCountsScope& operator=(const TExportCountsScope&) = delete;

  private:
    TComDataExport& exporter_;
    TExportProgress* previous_;
    TExportCountsDisplay display_;
};
