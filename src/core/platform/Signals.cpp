// The stop rules both platforms share; how a request arrives is each platform's own half.
#include "platform/Signals.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>

#include "platform/SignalsState.h"

namespace platform {
namespace signals {

std::atomic<int> stopSignal{0};
// Starts true, so a request ends the process at once until StopEndsAtOnce(false) is called.
std::atomic<bool> atOnce{true};
TFatal fatal;

namespace {

// Kept apart from stopSignal so that it can be cleared without losing a real signal.
std::atomic<bool> programStop{false};
std::atomic<int> waits{0};
std::mutex beforeExitMutex;
std::function<void(int, TStopEnd)> beforeExit;

}  // namespace

void EndWith(int signal, TStopEnd why, int status) {
    std::function<void(int, TStopEnd)> last;
    {
        std::lock_guard<std::mutex> lock(beforeExitMutex);
        // Copied under the lock but called outside it, so the callback may itself call
        // StopEndsAtOnce without a deadlock.
        last = beforeExit;
    }
    if (last) last(signal, why);
    // Skips destructors and atexit handlers, which could block on whatever the other threads hold.
    std::_Exit(status);
}

void EndNow(int signal, TStopEnd why) {
    // Signal 2 gives status 130.
    EndWith(signal, why, 128 + signal);
}

void SetFatal(const std::string& message, int status) {
    // Longer messages are cut to 1024 bytes; length, not a terminating zero, marks the end.
    fatal.length = std::min(message.size(), sizeof fatal.message);
    std::memcpy(fatal.message, message.data(), fatal.length);
    fatal.status = status;
}

}  // namespace signals

void ThrowIfStopRequested() {
    // A signal takes precedence over the program's own request.
    if (const int signal = StopSignal()) throw EStopRequested(signal);
    if (signals::programStop) throw EStopRequested(0);
}

void EndProcessAtOnce(int status) {
    signals::EndWith(0, TStopEnd::GaveUp, status);
}

TWaitScope::TWaitScope() {
    // A counter rather than a flag, so scopes may nest or overlap across threads.
    ++signals::waits;
}

TWaitScope::~TWaitScope() {
    --signals::waits;
}

bool InsideWait() {
    return signals::waits.load() > 0;
}

void RequestStopWithoutSignal() {
    signals::programStop = true;
}

void ClearStopWithoutSignal() {
    signals::programStop = false;
}

void StopEndsAtOnce(bool atOnce, std::function<void(int, TStopEnd)> beforeExit) {
    {
        // The callback is replaced before the flag changes, so an immediate end finds the new one.
        std::lock_guard<std::mutex> lock(signals::beforeExitMutex);
        signals::beforeExit = std::move(beforeExit);
    }
    signals::atOnce = atOnce;
    // A request that came while the flag was being changed is answered now.
    if (atOnce && signals::stopSignal.load() != 0)
        signals::EndNow(signals::stopSignal.load(), TStopEnd::NothingHeld);
}

void RequestStop(int signal) {
    // The exchange stores only while the value is 0, so the first request's signal is kept.
    int none = 0;
    signals::stopSignal.compare_exchange_strong(none, signal);
}

}  // namespace platform
