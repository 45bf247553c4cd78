#pragma once
// What the stop handling of both platforms shares (Signals.cpp), for their own halves only.
#include <atomic>
#include <cstddef>
#include <string>

#include "platform/Signals.h"

namespace platform::signals {

extern std::atomic<int> stopSignal;  // the first request's signal; 0 while none came
extern std::atomic<bool> atOnce;     // StopEndsAtOnce's flag

// Runs the beforeExit of StopEndsAtOnce, then ends the process with status.
[[noreturn]] void EndWith(int signal, TStopEnd why, int status);
// The same with status 128 + signal.
[[noreturn]] void EndNow(int signal, TStopEnd why);

// The message of a fatal signal, ready before the crash: its handler may not allocate.
struct TFatal {
    char message[1024];
    std::size_t length = 0;
    int status = 2;
};
extern TFatal fatal;
void SetFatal(const std::string& message, int status);

}  // namespace platform::signals
