#pragma once
// Signals that end the program.
//
// Interrupt and termination requests (SIGINT, SIGTERM) are not answered where they land: that may be
// inside the embedded database engine, which then shuts its connections down under the running
// program. Once WatchStopSignals has run they are blocked in every thread and stay pending until the
// program takes them at its next safe point (StopSignal, ThrowIfStopRequested), then stops and
// releases what it holds on the way out. While nothing is held yet (StopEndsAtOnce), on a second
// request, and when no safe point takes a request within kSafePointWait (a call that hangs in the
// engine), a watching thread ends the process at once with status 128 + signal.
//
// Fatal signals (a crash inside a library on a damaged file) write a prepared message with
// async-signal-safe calls and end the process with a given status instead of a silent death.
#include <functional>
#include <string>

namespace platform {

// Thrown at a safe point after a stop request. Deliberately no std::exception: the handlers that turn
// every error of a step into a message must not swallow it.
class EStopRequested {
  public:
    explicit EStopRequested(int signal) : signal_(signal) {}
    // 0 when the program itself asked (RequestStopWithoutSignal).
    int Signal() const { return signal_; }

  private:
    int signal_;
};

// How long a request may wait for a safe point before the process ends at once.
inline constexpr int kSafePointWaitMs = 5000;

// Why the watching thread ends the process at once.
enum class TStopEnd { NothingHeld, Again, NoSafePoint, GaveUp };

// Blocks SIGINT and SIGTERM and starts the watching thread. Call first thing in main, before any
// library starts a thread of its own (threads inherit the blocked set). Once per process.
void WatchStopSignals();
// The signal of the first stop request; 0 when none came.
int StopSignal();
// Throws EStopRequested when a stop has been requested.
void ThrowIfStopRequested();
// While true (the start), a request ends the process at once. Whenever the watching thread ends the
// process, beforeExit runs on it first (restore the terminal, say why, tell a caller), then
// _exit(128 + signal). Set false once the program holds something that has to be released.
void StopEndsAtOnce(bool atOnce, std::function<void(int signal, TStopEnd why)> beforeExit = {});
// Ends the process now with status, after the beforeExit of StopEndsAtOnce (signal 0, GaveUp): the
// person gave up waiting on a call that cannot be interrupted.
[[noreturn]] void EndProcessAtOnce(int status);
// While one lives, the program waits on a call that cannot be interrupted: a stop request is left
// pending (the watching thread's deadline applies) rather than taken at a safe point.
class TWaitScope {
  public:
    TWaitScope();
    ~TWaitScope();
    TWaitScope(const TWaitScope&) = delete;
    TWaitScope& operator=(const TWaitScope&) = delete;
};
bool InsideWait();
// Records a stop request as the signal would (tests; a caller's own reasons).
void RequestStop(int signal);
// A stop the program asks for itself (a window closed during a long write): ThrowIfStopRequested
// throws EStopRequested(0) until it is cleared. No signal, no exit status of its own.
void RequestStopWithoutSignal();
void ClearStopWithoutSignal();

// From now on SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT write message to standard error and end the
// process with status (its own stack, so a stack overflow is reported too).
void InstallFatalSignalMessage(const std::string& message, int status);

}  // namespace platform
