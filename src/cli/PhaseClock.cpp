#include "PhaseClock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

TPhaseClock& TPhaseClock::Instance() {
    static TPhaseClock clock;
    return clock;
}

TPhaseClock::TPhaseClock() : last_(std::chrono::steady_clock::now()) {
    const char* setting = std::getenv("RENDO_CLI_PHASES");
    on_ = setting && std::strcmp(setting, "1") == 0;
}

void TPhaseClock::Step(const char* name) {
    if (!on_) return;
    const auto now = std::chrono::steady_clock::now();
    std::fprintf(stderr, "phase %s %.4f\n", name, std::chrono::duration<double>(now - last_).count());
    last_ = now;
}
