#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/Signals.h"

namespace platform {
namespace {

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

void Watch() {
    const sigset_t set = StopSet();
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0) continue;
        int none = 0;
        const bool first = g_stopSignal.compare_exchange_strong(none, signal);
        if (g_atOnce || !first) EndNow(signal);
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
    std::thread(Watch).detach();
}

int StopSignal() { return g_stopSignal.load(); }

void ThrowIfStopRequested() {
    if (const int signal = g_stopSignal.load()) throw EStopRequested(signal);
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
