#pragma once
// Signals that end the program.
//
// Interrupt and termination requests (SIGINT, SIGTERM) are not answered where they land: that may be
// inside the embedded database engine, which then shuts its connections down under the running
// program. Once WatchStopSignals has run they are blocked in every thread and stay pending until the
// program takes them at its next safe point (StopSignal, ThrowIfStopRequested), then stops and
// releases what it holds on the way out. While nothing is held yet (StopEndsAtOnce), and on a second
// request, a watching thread ends the process at once with status 128 + signal.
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
    int Signal() const { return signal_; }

  private:
    int signal_;
};

// Blocks SIGINT and SIGTERM and starts the watching thread. Call first thing in main, before any
// library starts a thread of its own (threads inherit the blocked set). Once per process.
void WatchStopSignals();
// The signal of the first stop request; 0 when none came.
int StopSignal();
// Throws EStopRequested when a stop has been requested.
void ThrowIfStopRequested();
// While true (the start), a request ends the process at once: beforeExit runs on the watching thread
// (restore the terminal, say why), then _exit(128 + signal). Set false once the program holds
// something that has to be released.
void StopEndsAtOnce(bool atOnce, std::function<void(int signal)> beforeExit = {});
// Records a stop request as the signal would (tests; a caller's own reasons).
void RequestStop(int signal);

// From now on SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT write message to standard error and end the
// process with status (its own stack, so a stack overflow is reported too).
void InstallFatalSignalMessage(const std::string& message, int status);

}  // namespace platform
