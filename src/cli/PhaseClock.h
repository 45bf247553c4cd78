#pragma once
// Where a run's time goes: with RENDO_CLI_PHASES=1 in the environment, rendo-cli writes one line per
// step to standard error ("phase <step> <seconds> <processor seconds>"), the time since the previous
// step and the processor time of all threads in it, for the benchmark. Silent otherwise.
#include <chrono>
#include <string>

class TPhaseClock {
  public:
    static TPhaseClock& Instance();
    // Ends the step running since the previous call (or since the clock started).
    void Step(const char* name);

  private:
    TPhaseClock();
    bool on_ = false;
    std::chrono::steady_clock::time_point last_;
    double lastCpu_ = 0;
};

inline void Phase(const char* name) {
    TPhaseClock::Instance().Step(name);
}
