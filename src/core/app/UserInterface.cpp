/*
 * Routes the core's messages, prompts and progress calls to the interface installed in the current
 * run context, or to a standard-error fallback when there is none. A work progress object installs
 * itself over the interface it finds, forwards to it and puts it back when destroyed, so nested
 * ones must end in reverse order of creation. Work that may hang runs on a second thread while the
 * calling thread waits; the two share one record guarded by a mutex.
 */
#include "app/UserInterface.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Signals.h"
#include "util/RunContext.h"

namespace {

// Changes its own copy. Each "\r" becomes one "\n", so "a\r\nb" prints with an empty line in
// between.
std::string Printable(std::string text) {
    for (char& c : text)
        if (c == '\r') c = '\n';
    return text;
}

class StderrUserInterface final : public IUserInterface {
  public:
    TMsgResult ShowMessage(TMsgKind, TMsgButtons buttons, const std::string& text,
                           const std::string&) override {
        std::cerr << Printable(text) << '\n';
        // The answer has to be a button of the set: Ok for the two OK sets, Yes for Yes, YesNo and
        // YesNoCancel.
        return buttons == TMsgButtons::Ok || buttons == TMsgButtons::OkCancel ? TMsgResult::Ok
                                                                              : TMsgResult::Yes;
    }
    int ShowMessage2(TMessage2InfoRec& rec) override {
        for (const auto& line : rec.Lines)
            if (!line.Text.empty()) std::cerr << Printable(line.Text) << '\n';
        return 1;
    }
    int ShowListMessage(int, const std::string&, const std::string& heading,
                        const std::vector<std::string>& lines) override {
        std::cerr << Printable(heading) << '\n';
        for (const auto& line : lines) std::cerr << "  " << Printable(line) << '\n';
        return 1;
    }
    // Nobody can type here, so the prompt counts as cancelled and password stays as passed in.
    bool PromptPassword(const TPasswordPrompt&, std::string&) override { return false; }
    using IUserInterface::ProgressShow;
    void ProgressShow(const std::string&, const std::string&) override {}
    void ProgressHide() override {}
    int LaunchProcessing(const std::string&, int, std::string&) override { return -1; }
    void RequestTerminate() override {}
};

// Its address also tells the TWorkProgress destructor that nothing had been installed.
StderrUserInterface gDefault;

struct TInstalledUI {
    IUserInterface* UI = nullptr;
};

}  // namespace

IUserInterface& UI() {
    IUserInterface* ui = TRunContext::Current().Part<TInstalledUI>().UI;
    return ui ? *ui : gDefault;
}

// Writes through a reference into the context's slot. The pointer is not owned: the interface must
// live until it is replaced.
IUserInterface* SetUI(IUserInterface* ui) {
    IUserInterface*& installed = TRunContext::Current().Part<TInstalledUI>().UI;
    IUserInterface* previous = installed;
    installed = ui;
    return previous;
}

void ReportUnexpectedError(const std::exception& error) {
    UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok, error.what());
}

namespace {

// Shared with the worker, which may outlive the wait when the person gave up.
struct TWaitingCall {
    // Guards done and failure while the worker may still be running.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr failure;
};

}  // namespace

void RunWaiting(const std::string& caption, const std::string& text, const std::function<void()>& work) {
    IUserInterface& ui = UI();
    if (!ui.ShowsWaitingWindow()) {
        work();
        return;
    }
    auto call = std::make_shared<TWaitingCall>();
    std::thread worker([call, work] {
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            // An exception leaving a thread function would terminate the process, so it is carried
            // over to the calling thread.
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(call->mutex);
        call->failure = failure;
        call->done = true;
        call->finished.notify_all();
    });
    bool done = false;
    {
        // The window's events wait meanwhile: nothing else may run on the half-made connection.
        std::unique_lock<std::mutex> lock(call->mutex);
        // The predicate covers a call that finished before the wait began as well as spurious
        // wake-ups. Work that ends within the delay never brings up the window.
        done = call->finished.wait_for(lock, std::chrono::milliseconds(kWaitingWindowDelayMs),
                                       [&] { return call->done; });
    }
    if (!done) {
        const platform::TWaitScope waiting;
        const bool waited = ui.WaitWithCancel(caption, text, [call] {
            std::lock_guard<std::mutex> lock(call->mutex);
            return call->done;
        });
        if (!waited) {
            // Destroying a std::thread that is still joinable terminates the program, hence the
            // detach.
            worker.detach();
            platform::EndProcessAtOnce(1);
        }
    }
    // Blocks until work has really ended, even if WaitWithCancel returned true early; after it,
    // failure can be read without the lock.
    worker.join();
    if (call->failure) std::rethrow_exception(call->failure);
}

TWorkProgress::TWorkProgress(const std::string& caption, const std::string& text) : inner_(UI()) {
    inner_.ProgressShow(caption, text);
    close_ = [this] { inner_.ProgressHide(); };
    SetUI(this);
}

// open runs before the object installs itself, so if it throws, the earlier interface is still in
// force. Both functions may be empty.
TWorkProgress::TWorkProgress(const std::function<void()>& open, std::function<void()> close)
    : inner_(UI()), close_(std::move(close)) {
    if (open) open();
    SetUI(this);
}

TWorkProgress::~TWorkProgress() {
    // The fallback goes back as nullptr, the slot's "none set" state. Restoring comes before
    // Close, so the close function already sees the earlier interface.
    SetUI(&inner_ == &gDefault ? nullptr : &inner_);
    Close();
}

void TWorkProgress::Close() {
    if (!open_) return;
    // Cleared before the callback, so a repeated or re-entrant Close does nothing.
    open_ = false;
    if (close_) close_();
}

TMsgResult TWorkProgress::ShowMessage(TMsgKind kind, TMsgButtons buttons, const std::string& text,
                                      const std::string& caption) {
    Close();
    return inner_.ShowMessage(kind, buttons, text, caption);
}

int TWorkProgress::ShowMessage2(TMessage2InfoRec& rec) {
    Close();
    return inner_.ShowMessage2(rec);
}

int TWorkProgress::ShowListMessage(int kind, const std::string& caption, const std::string& heading,
                                   const std::vector<std::string>& lines) {
    Close();
    return inner_.ShowListMessage(kind, caption, heading, lines);
}

bool TWorkProgress::PromptPassword(const TPasswordPrompt& request, std::string& password) {
    Close();
    return inner_.PromptPassword(request, password);
}

// Leaves open_ alone: a Show/Hide pair made during the work belongs to the interface beneath.
void TWorkProgress::ProgressShow(const std::string& caption, const std::string& text) {
    inner_.ProgressShow(caption, text);
}

void TWorkProgress::ProgressShow(const std::string& text) {
    inner_.ProgressShow(text);
}

void TWorkProgress::ProgressHide() {
    inner_.ProgressHide();
}

void TWorkProgress::ProgressDetail(const std::string& text) {
    inner_.ProgressDetail(text);
}

void TWorkProgress::ProgressStopAnimation() {
    inner_.ProgressStopAnimation();
}

int TWorkProgress::LaunchProcessing(const std::string& name, int mode, std::string& paramText) {
    return inner_.LaunchProcessing(name, mode, paramText);
}

void TWorkProgress::RequestTerminate() {
    inner_.RequestTerminate();
}
