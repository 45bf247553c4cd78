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
std::mutex g_beforeExitMutex;
std::function<void(int)> g_beforeExit;

char g_fatalMessage[1024];
std::size_t g_fatalLength = 0;
int g_fatalStatus = 2;

[[noreturn]] void EndNow(int signal) {
    std::function<void(int)> beforeExit;
    {
        std::lock_guard<std::mutex> lock(g_beforeExitMutex);
        beforeExit = g_beforeExit;
    }
    if (beforeExit) beforeExit(signal);
    ExitProcess(static_cast<UINT>(128 + signal));
}

// Runs on a thread the system starts for the event.
BOOL WINAPI OnControl(DWORD event) {
    const int signal = event == CTRL_C_EVENT ? kInterrupt : kTerminate;
    int none = 0;
    const bool first = g_stopSignal.compare_exchange_strong(none, signal);
    if (!first || g_atOnce) EndNow(signal);
    // Closing the console, log-off and shutdown end the process as soon as this returns: give the
    // program the time the system allows to reach its next safe point and end on its own.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        Sleep(4500);
        EndNow(signal);
    }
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
    SetUnhandledExceptionFilter(OnUnhandled);
    std::signal(SIGABRT, OnAbort);
}

}  // namespace platform
