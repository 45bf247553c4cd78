// Stop requests on Windows come as console control events (Ctrl+C, Ctrl+Break, the console window
// closed, log-off, shutdown); they are answered with the POSIX side's rules and statuses: Ctrl+C as
// SIGINT, the others as SIGTERM.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/Signals.h"

namespace platform {
namespace {

constexpr int kInterrupt = 2;   // SIGINT
constexpr int kTerminate = 15;  // SIGTERM

std::atomic<bool> g_watching{false};
std::atomic<int> g_stopSignal{0};
std::atomic<bool> g_atOnce{true};
std::atomic<bool> g_taken{false};  // the program took the request at a safe point
std::atomic<bool> g_programStop{false};
std::atomic<int> g_waits{0};
std::mutex g_beforeExitMutex;
std::function<void(int, TStopEnd)> g_beforeExit;

char g_fatalMessage[1024];
std::size_t g_fatalLength = 0;
int g_fatalStatus = 2;

[[noreturn]] void EndWith(int signal, TStopEnd why, int status) {
    std::function<void(int, TStopEnd)> beforeExit;
    {
        std::lock_guard<std::mutex> lock(g_beforeExitMutex);
        beforeExit = g_beforeExit;
    }
    if (beforeExit) beforeExit(signal, why);
    ExitProcess(static_cast<UINT>(status));
}

[[noreturn]] void EndNow(int signal, TStopEnd why) {
    EndWith(signal, why, 128 + signal);
}

// Runs on a thread the system starts for the event.
BOOL WINAPI OnControl(DWORD event) {
    const int signal = event == CTRL_C_EVENT ? kInterrupt : kTerminate;
    int none = 0;
    if (!g_stopSignal.compare_exchange_strong(none, signal)) EndNow(signal, TStopEnd::Again);
    if (g_atOnce) EndNow(signal, TStopEnd::NothingHeld);
    // A program hanging in a call that never returns would otherwise keep running.
    for (int waited = 0; !g_taken && waited < kSafePointWaitMs; waited += 20) Sleep(20);
    if (!g_taken) EndNow(signal, TStopEnd::NoSafePoint);
    // Closing the console, log-off and shutdown end the process as soon as this returns: the program
    // ends on its own meanwhile, within the time the system allows.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(INFINITE);
    return TRUE;
}

void WriteFatal() {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (err && err != INVALID_HANDLE_VALUE)
        WriteFile(err, g_fatalMessage, static_cast<DWORD>(g_fatalLength), &written, nullptr);
}

LONG WINAPI OnUnhandled(EXCEPTION_POINTERS*) {
    WriteFatal();
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(g_fatalStatus));
    return EXCEPTION_EXECUTE_HANDLER;
}

void OnAbort(int) {
    WriteFatal();
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(g_fatalStatus));
}

}  // namespace

void WatchStopSignals() {
    g_watching = true;
    SetConsoleCtrlHandler(OnControl, TRUE);
}

int StopSignal() {
    const int signal = g_stopSignal.load();
    if (signal != 0) g_taken = true;
    return signal;
}

void ThrowIfStopRequested() {
    if (const int signal = StopSignal()) throw EStopRequested(signal);
    if (g_programStop) throw EStopRequested(0);
}

void EndProcessAtOnce(int status) {
    EndWith(0, TStopEnd::GaveUp, status);
}

TWaitScope::TWaitScope() {
    ++g_waits;
}

TWaitScope::~TWaitScope() {
    --g_waits;
}

bool InsideWait() {
    return g_waits.load() > 0;
}

void RequestStopWithoutSignal() {
    g_programStop = true;
}

void ClearStopWithoutSignal() {
    g_programStop = false;
}

void StopEndsAtOnce(bool atOnce, std::function<void(int, TStopEnd)> beforeExit) {
    {
        std::lock_guard<std::mutex> lock(g_beforeExitMutex);
        g_beforeExit = std::move(beforeExit);
    }
    g_atOnce = atOnce;
    if (atOnce && g_stopSignal.load() != 0) EndNow(g_stopSignal.load(), TStopEnd::NothingHeld);
}

void RequestStop(int signal) {
    int none = 0;
    g_stopSignal.compare_exchange_strong(none, signal);
}

void InstallFatalSignalMessage(const std::string& message, int status) {
    g_fatalLength = std::min(message.size(), sizeof g_fatalMessage);
    std::memcpy(g_fatalMessage, message.data(), g_fatalLength);
    g_fatalStatus = status;
    SetUnhandledExceptionFilter(OnUnhandled);
    std::signal(SIGABRT, OnAbort);
}

}  // namespace platform
