#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/Signals.h"
#include "platform/SignalsState.h"

namespace platform {
namespace {

using signals::EndNow;

std::atomic<bool> g_watching{false};
std::atomic<int>& g_stopSignal = signals::stopSignal;
std::atomic<bool>& g_atOnce = signals::atOnce;
alignas(16) char g_fatalStack[64 * 1024];

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

bool Pending(const sigset_t& pending) {
    return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1;
}

// Takes a pending stop request off the process; 0 when there is none.
int TakePending() {
    const sigset_t set = StopSet();
    const timespec now{0, 0};
    const int signal = sigtimedwait(&set, nullptr, &now);
    return signal > 0 ? signal : 0;
}

// Leaves a request to the program's safe points, unless it has to end the process at once (nothing
// held yet, a second request, or no safe point within kSafePointWaitMs: the program hangs in a call
// that never returns, such as an attach waiting on a lock another process left behind). Polled
// rather than waited for: a request is then taken by the program itself at its next safe point,
// never half-way on another thread.
void Watch() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point firstSeen{};
    bool seen = false;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sigset_t pending;
        if (sigpending(&pending) != 0) continue;
        if (!Pending(pending)) {
            seen = false;
            continue;
        }
        TStopEnd why = TStopEnd::NothingHeld;
        if (g_stopSignal.load() != 0) {
            why = TStopEnd::Again;
        } else if (!g_atOnce) {
            if (!seen) {
                seen = true;
                firstSeen = Clock::now();
                continue;
            }
            if (Clock::now() - firstSeen < std::chrono::milliseconds(kSafePointWaitMs)) continue;
            why = TStopEnd::NoSafePoint;
        }
        if (const int signal = TakePending()) {
            int none = 0;
            g_stopSignal.compare_exchange_strong(none, signal);
            EndNow(signal, why);
        }
    }
}

void OnFatalSignal(int) {
    // Only async-signal-safe calls from here on.
    std::size_t done = 0;
    while (done < signals::fatal.length) {
        const ssize_t n = write(STDERR_FILENO, signals::fatal.message + done, signals::fatal.length - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    _exit(signals::fatal.status);
}

}  // namespace

void WatchStopSignals() {
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    g_watching = true;
    std::thread(Watch).detach();
}

int StopSignal() {
    if (const int signal = g_stopSignal.load()) return signal;
    if (!g_watching) return 0;
    if (const int signal = TakePending()) {
        int none = 0;
        g_stopSignal.compare_exchange_strong(none, signal);
        if (g_atOnce) EndNow(signal, TStopEnd::NothingHeld);
    }
    return g_stopSignal.load();
}

void InstallFatalSignalMessage(const std::string& message, int status) {
    signals::SetFatal(message, status);
    stack_t stack{};
    stack.ss_sp = g_fatalStack;
    stack.ss_size = sizeof g_fatalStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigfillset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(signal, &action, nullptr);
}

}  // namespace platform
