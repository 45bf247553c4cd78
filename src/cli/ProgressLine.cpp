#include "ProgressLine.h"

#include <unistd.h>

#include <cstdio>

namespace {

bool showing = false;

// What the six sections hold, as a person calls them.
const char* SectionTitle(int section) {
    static const char* const kTitles[] = {"定額法",   "定率法",           "リース期間定額法",
                                          "均等償却", "少額減価償却資産", "一括償却資産"};
    return section >= 1 && section <= 6 ? kTitles[section - 1] : "";
}

std::string Grouped(std::size_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

std::unique_ptr<TProgressLine> TProgressLine::ForStandardError(const std::string& label) {
    if (!isatty(STDERR_FILENO)) return nullptr;
    return std::unique_ptr<TProgressLine>(new TProgressLine(label));
}

TProgressLine::~TProgressLine() {
    ClearProgressLine();
}

std::string TProgressLine::Text(const std::string& label, const TExportProgressInfo& info) {
    return label + "  " + std::to_string(info.Section) + "/" + std::to_string(info.Sections) + " " +
           SectionTitle(info.Section) + " (" + info.Name + ")  " + Grouped(info.AssetsDone) + " 件";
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
