#pragma once
// Counts of a running export for a progress display (the window's progress dialog, the command
// line's terminal line). The core reports them; how and how often they are shown is the display's
// business.
#include <cstddef>
#include <string>

struct TExportProgressInfo {
    int Section = 0;             // 1 to Sections, in the order of the link file
    int Sections = 0;            // how many sections a run goes through
    std::string Name;            // the section's form element (HJK160119 ...)
    std::size_t AssetsDone = 0;  // lines of this section written so far
    bool SectionDone = false;    // the section's last report
};

class TExportProgress {
  public:
    virtual ~TExportProgress() = default;
    // Called on the exporting thread when a section starts, every few hundred assets and when it
    // ends. Must not throw.
    virtual void Report(const TExportProgressInfo& info) noexcept = 0;
};
