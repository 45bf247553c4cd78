/*
 * Sends an export's running counts to the progress window as a detail line. A scope object
 * installs the display as the exporter's progress receiver, unless there is one already, and puts
 * the former receiver back on destruction. The exporter must therefore outlive the scope.
 */
#include "wizard/ExportCounts.h"

#include "app/UserInterface.h"
#include "export/ComDataExport.h"
#include "wizard/ExportPreview.h"

namespace {

std::string Grouped(std::size_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: "1024" has three
        // left at i = 1 and gives "1,024".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

std::string ExportCountsText(const TExportProgressInfo& info) {
    return std::to_string(info.Section) + "/" + std::to_string(info.Sections) + " " +
           PreviewSectionTitle(info.Name) + " (" + info.Name + ")  " + Grouped(info.AssetsDone) + " 件";
}

void TExportCountsDisplay::Report(const TExportProgressInfo& info) noexcept {
    const auto now = std::chrono::steady_clock::now();
    if (info.Section == section_ && !info.SectionDone && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    section_ = info.Section;
    try {
        UI().ProgressDetail(ExportCountsText(info));
    } catch (...) {
        // Counts that cannot be shown are no reason to stop the export.
    }
}

TExportCountsScope::TExportCountsScope(TComDataExport& exporter)
    : exporter_(exporter), previous_(exporter.Progress()) {
    if (!previous_) exporter_.SetProgress(&display_);
}

TExportCountsScope::~TExportCountsScope() {
    exporter_.SetProgress(previous_);
    if (previous_) return;
    try {
        UI().ProgressDetail({});
    } catch (...) {
        // A destructor must not throw; the detail line is only shown.
    }
}
