#pragma once
// rendo-cli's progress line: while a data set is exported, one line on standard error shows its
// section and the assets written so far, rewritten in place. Only when standard error is a
// terminal, so that a script's log never sees it.
#include <chrono>
#include <memory>
#include <string>

#include "export/common/ExportProgress.h"

class TProgressLine final : public TExportProgress {
  public:
    // Null when standard error is no terminal. label names the data set.
    static std::unique_ptr<TProgressLine> ForStandardError(const std::string& label);
    ~TProgressLine() override;
    TProgressLine(const TProgressLine&) = delete;
    TProgressLine& operator=(const TProgressLine&) = delete;

    void Report(const TExportProgressInfo& info) noexcept override;

    // The line as it is shown for info (without the terminal's control characters).
    static std::string Text(const std::string& label, const TExportProgressInfo& info);

  private:
    explicit TProgressLine(std::string label) : label_(std::move(label)) {}
    std::string label_;
    std::chrono::steady_clock::time_point last_{};
    int section_ = 0;
};

// Clears a progress line that is showing, so that a message starts on a clean line.
void ClearProgressLine();
