#include "ProgressLine.h"

#include <cstdio>

#include "platform/Console.h"
#include "wizard/ExportCounts.h"

namespace {

bool showing = false;

}  // namespace

std::unique_ptr<TProgressLine> TProgressLine::ForStandardError(const std::string& label) {
    if (!platform::StandardErrorIsTerminal()) return nullptr;
    return std::unique_ptr<TProgressLine>(new TProgressLine(label));
}

TProgressLine::~TProgressLine() {
    ClearProgressLine();
}

std::string TProgressLine::Text(const std::string& label, const TExportProgressInfo& info) {
    // The same counts as the wizard's progress window.
    return label + "  " + ExportCountsText(info);
}

void TProgressLine::Report(const TExportProgressInfo& info) noexcept {
    // A terminal needs no more than a few updates a second; a new section is always shown.
    const auto now = std::chrono::steady_clock::now();
    if (info.Section == section_ && !info.SectionDone && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    section_ = info.Section;
    try {
        const std::string line = "\r\033[K" + Text(label_, info);
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        showing = true;
    } catch (...) {
        // A progress line that cannot be shown is no reason to stop the export.
    }
}

void ClearProgressLine() {
    if (!showing) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    showing = false;
}
