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
#include "platform/SignalsState.h"

namespace platform {
namespace {

constexpr int kInterrupt = 2;   // SIGINT
constexpr int kTerminate = 15;  // SIGTERM

using signals::EndNow;

std::atomic<bool> g_watching{false};
std::atomic<bool> g_taken{false};  // the program took the request at a safe point
std::atomic<int>& g_stopSignal = signals::stopSignal;
std::atomic<bool>& g_atOnce = signals::atOnce;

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
        WriteFile(err, signals::fatal.message, static_cast<DWORD>(signals::fatal.length), &written, nullptr);
}

LONG WINAPI OnUnhandled(EXCEPTION_POINTERS*) {
    WriteFatal();
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(signals::fatal.status));
    return EXCEPTION_EXECUTE_HANDLER;
}

void OnAbort(int) {
    WriteFatal();
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(signals::fatal.status));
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

void InstallFatalSignalMessage(const std::string& message, int status) {
    signals::SetFatal(message, status);
    SetUnhandledExceptionFilter(OnUnhandled);
    std::signal(SIGABRT, OnAbort);
}

}  // namespace platform
