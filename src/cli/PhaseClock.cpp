/*
 * Measures wall and processor time between successive Step calls on one shared clock, whose
 * construction by the first Phase call sets the starting point.
 */
#include "PhaseClock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

TPhaseClock& TPhaseClock::Instance() {
    static TPhaseClock clock;
    return clock;
}

namespace {

// Processor time of the whole process (all threads), in seconds.
double ProcessorSeconds() {
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

TPhaseClock::TPhaseClock() : last_(std::chrono::steady_clock::now()) {
    const char* setting = std::getenv("RENDO_CLI_PHASES");
    // Only the exact text "1" switches it on.
    on_ = setting && std::strcmp(setting, "1") == 0;
    lastCpu_ = ProcessorSeconds();
}

void TPhaseClock::Step(const char* name) {
    if (!on_) return;
    const auto now = std::chrono::steady_clock::now();
    const double cpu = ProcessorSeconds();
    std::fprintf(stderr, "phase %s %.4f %.4f\n", name, std::chrono::duration<double>(now - last_).count(),
                 cpu - lastCpu_);
    // Both marks were read before the line was printed, so the cost of printing falls into the
    // next step.
    last_ = now;
    lastCpu_ = cpu;
}
