#pragma once
// The core's only way to speak to the person in front of the screen. The Qt windows implement it;
// core tests use a scripted fake that records every message and answers from a script.
#include <exception>
#include <functional>
#include <string>
#include <vector>

enum class TMsgKind { Information, Warning, Error, Confirmation };

// Button sets of the plain message box.
enum class TMsgButtons { Ok, OkCancel, Yes, YesNo, YesNoCancel };

// Modal results, numbered as the windows number them (1 OK, 2 Cancel, 6 Yes, 7 No).
enum class TMsgResult { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// One line of the multi-line message box.
struct TMessageLine {
    std::string Text;
    unsigned Color = 0;  // 0x00BBGGRR
    std::string Link;
};

// The multi-line message box's request (see PrepareMessage2 in the controls).
struct TMessage2InfoRec {
    int MessageNo = 0;
    int Kind = 2;          // 0 warning, 1 error, 2 information, 3 confirmation, 4 no icon
    unsigned Buttons = 4;  // bit n shows button n of the button table; bit 2 is OK
    std::string Caption;
    std::vector<TMessageLine> Lines;  // at most ten
    int AgreeMode = 0;
    std::string AgreeText;
    bool Agreed = false;
};

// The password prompt: a caption, a prompt line above the entry (red when a wrong entry is asked
// again), a hint for the entry and the entry's length limit in characters (0: none).
struct TPasswordPrompt {
    std::string Caption;
    std::string Prompt;
    bool PromptInRed = false;
    std::string Hint;
    int MaxLength = 0;
};

class IUserInterface {
  public:
    virtual ~IUserInterface() = default;

    // A plain message box. "\r" in text is a line break. Caption empty: the application title.
    virtual TMsgResult ShowMessage(TMsgKind kind, TMsgButtons buttons, const std::string& text,
                                   const std::string& caption = {}) = 0;
    // The multi-line message box; returns the modal result, and writes back Agreed.
    virtual int ShowMessage2(TMessage2InfoRec& rec) = 0;
    // The list message box: heading above a read-only list of lines. kind 0 OK and Cancel, 1 OK only.
    virtual int ShowListMessage(int kind, const std::string& caption, const std::string& heading,
                                const std::vector<std::string>& lines) = 0;
    // Asks for a password. False when the person cancelled.
    virtual bool PromptPassword(const TPasswordPrompt& request, std::string& password) = 0;

    // The progress window of long steps, with its caption and one line of text. Nested Show/Hide
    // pairs are allowed; the innermost caption and text are shown. An interface that shows no
    // caption may implement the one-argument form only.
    virtual void ProgressShow(const std::string& /*caption*/, const std::string& text) { ProgressShow(text); }
    virtual void ProgressShow(const std::string& text) { (void)text; }
    virtual void ProgressHide() = 0;
    // A second line under the progress window's text (the counts of a long step); empty clears it.
    // An interface without one ignores it.
    virtual void ProgressDetail(const std::string& text) { (void)text; }
    // Stops the progress window's animation (before a message box over it); the window stays.
    virtual void ProgressStopAnimation() {}

    // Opens a registered processing window by name (mode 1 modal, anything else modeless); returns its
    // result (1 confirmed).
    virtual int LaunchProcessing(const std::string& name, int mode, std::string& paramText) = 0;

    // The application is asked to end (for example after a lost database connection).
    virtual void RequestTerminate() = 0;

    // Waiting on a call that cannot be interrupted (RunWaiting): false when the person is never shown
    // a waiting window, and the call then runs as it is.
    virtual bool ShowsWaitingWindow() const { return false; }
    // Shows the waiting window with キャンセル until done() is true; false when the person cancelled.
    // Called only when ShowsWaitingWindow is true, after the first few seconds.
    virtual bool WaitWithCancel(const std::string& caption, const std::string& text,
                                const std::function<bool()>& done) {
        (void)caption;
        (void)text;
        (void)done;
        return true;
    }
};

// The progress window of one piece of work: open for the scope's lifetime, and closed before the first
// message of that work, so that no message ever stands over it (it stays closed afterwards). While
// alive it is the interface in force and hands everything else to the one it replaced.
class TWorkProgress final : public IUserInterface {
  public:
    // The interface's own progress window.
    TWorkProgress(const std::string& caption, const std::string& text);
    // A window's own: open shows it, close closes it.
    TWorkProgress(const std::function<void()>& open, std::function<void()> close);
    ~TWorkProgress() override;
    TWorkProgress(const TWorkProgress&) = delete;
    TWorkProgress& operator=(const TWorkProgress&) = delete;

    void Close();
    bool IsOpen() const { return open_; }

    TMsgResult ShowMessage(TMsgKind kind, TMsgButtons buttons, const std::string& text,
                           const std::string& caption = {}) override;
    int ShowMessage2(TMessage2InfoRec& rec) override;
    int ShowListMessage(int kind, const std::string& caption, const std::string& heading,
                        const std::vector<std::string>& lines) override;
    bool PromptPassword(const TPasswordPrompt& request, std::string& password) override;
    void ProgressShow(const std::string& caption, const std::string& text) override;
    void ProgressShow(const std::string& text) override;
    void ProgressHide() override;
    void ProgressDetail(const std::string& text) override;
    void ProgressStopAnimation() override;
    int LaunchProcessing(const std::string& name, int mode, std::string& paramText) override;
    void RequestTerminate() override;
    bool ShowsWaitingWindow() const override { return inner_.ShowsWaitingWindow(); }
    bool WaitWithCancel(const std::string& caption, const std::string& text,
                        const std::function<bool()>& done) override {
        return inner_.WaitWithCancel(caption, text, done);
    }

  private:
    IUserInterface& inner_;
    std::function<void()> close_;
    bool open_ = true;
};

// The interface in force. Without one set, messages go to standard error and questions get the
// default answer (OK/Yes); that keeps the command-line program and early start-up safe.
IUserInterface& UI();
// Sets the interface in force; nullptr restores the default. Returns the previous one.
IUserInterface* SetUI(IUserInterface* ui);

// The application's general error report: an error box with the error's own text, for failures no
// step expected.
void ReportUnexpectedError(const std::exception& error);

// How long a call runs before the waiting window comes up.
inline constexpr int kWaitingWindowDelayMs = 3000;

// Runs work, a call into the database engine that may hang (an attach waiting on a lock another
// process left behind). Where the interface shows a waiting window, work runs on a thread of its own
// and the window comes up after kWaitingWindowDelayMs; its キャンセル gives up: the call cannot be
// taken back, so the process ends at once (platform::EndProcessAtOnce), leaving what it holds to the
// next start's recovery as after a crash. Exceptions of work are raised again here.
void RunWaiting(const std::string& caption, const std::string& text, const std::function<void()>& work);
