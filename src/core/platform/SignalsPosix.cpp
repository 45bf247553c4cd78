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

namespace platform {
namespace {

std::atomic<bool> g_watching{false};
std::atomic<int> g_stopSignal{0};
std::atomic<bool> g_atOnce{true};
std::mutex g_beforeExitMutex;
std::function<void(int)> g_beforeExit;

// Written by the fatal-signal handler, which may only use what is ready before the crash.
char g_fatalMessage[1024];
std::size_t g_fatalLength = 0;
int g_fatalStatus = 2;
alignas(16) char g_fatalStack[64 * 1024];

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

[[noreturn]] void EndNow(int signal) {
    std::function<void(int)> beforeExit;
    {
        std::lock_guard<std::mutex> lock(g_beforeExitMutex);
        beforeExit = g_beforeExit;
    }
    if (beforeExit) beforeExit(signal);
    _exit(128 + signal);
}

// Takes a pending stop request off the process; 0 when there is none.
int TakePending() {
    const sigset_t set = StopSet();
    const timespec now{0, 0};
    const int signal = sigtimedwait(&set, nullptr, &now);
    return signal > 0 ? signal : 0;
}

// Leaves a request to the program's safe points, unless it has to end the process at once (nothing
// held yet, or a second request). Polled rather than waited for: a request is then taken by the
// program itself at its next safe point, never half-way on another thread.
void Watch() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sigset_t pending;
        if (sigpending(&pending) != 0) continue;
        const bool requested = sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1;
        if (!requested || !(g_atOnce || g_stopSignal.load() != 0)) continue;
        if (const int signal = TakePending()) {
            int none = 0;
            g_stopSignal.compare_exchange_strong(none, signal);
            EndNow(signal);
        }
    }
}

void OnFatalSignal(int) {
    // Only async-signal-safe calls from here on.
    std::size_t done = 0;
    while (done < g_fatalLength) {
        const ssize_t n = write(STDERR_FILENO, g_fatalMessage + done, g_fatalLength - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    _exit(g_fatalStatus);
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
        if (g_atOnce) EndNow(signal);
    }
    return g_stopSignal.load();
}

void ThrowIfStopRequested() {
    if (const int signal = StopSignal()) throw EStopRequested(signal);
}

void StopEndsAtOnce(bool atOnce, std::function<void(int)> beforeExit) {
    {
        std::lock_guard<std::mutex> lock(g_beforeExitMutex);
        g_beforeExit = std::move(beforeExit);
    }
    g_atOnce = atOnce;
    // A request that came while the flag was being changed is answered now.
    if (atOnce && g_stopSignal.load() != 0) EndNow(g_stopSignal.load());
}

void RequestStop(int signal) {
    int none = 0;
    g_stopSignal.compare_exchange_strong(none, signal);
}

void InstallFatalSignalMessage(const std::string& message, int status) {
    g_fatalLength = std::min(message.size(), sizeof g_fatalMessage);
    std::memcpy(g_fatalMessage, message.data(), g_fatalLength);
    g_fatalStatus = status;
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
