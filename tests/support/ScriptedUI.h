#pragma once
// A user interface for core and window tests: records every message and answers from a script. It uses
// neither Qt nor a test framework, so that both kinds of test link it.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/UserInterface.h"

struct RecordedMessage {
    TMsgKind kind;
    TMsgButtons buttons;
    std::string text;
    std::string caption;
};

class ScriptedUI final : public IUserInterface {
  public:
    ScriptedUI();            // installs itself with SetUI
    ~ScriptedUI() override;  // restores the previous interface

    // Answers for the next questions, in order; without one, OK to an OK box and answer to the others.
    std::deque<TMsgResult> answers;
    TMsgResult answer = TMsgResult::Yes;
    std::deque<int> message2Answers;
    std::deque<int> listAnswers;
    // Passwords for the next prompts; an empty deque answers "cancelled".
    std::deque<std::string> passwords;
    std::deque<int> launchResults;  // results of LaunchProcessing; -1 when empty
    // Called with each multi-line message as it is shown, to look at the state the question meets.
    std::function<void(const TMessage2InfoRec&)> onMessage2;

    std::vector<RecordedMessage> messages;
    // Every box in the order shown: a plain box's text, a multi-line box's lines up to the last one
    // with text, joined by "\r", a list box's heading.
    std::vector<std::string> texts;
    std::vector<TMessage2InfoRec> messages2;
    std::vector<std::vector<std::string>> lists;    // heading first, then the lines
    std::vector<std::string> prompts;               // the prompt lines
    std::vector<TPasswordPrompt> passwordRequests;  // the whole requests
    std::vector<std::string> launches;              // "name|mode|param"
    int progressDepth = 0;
    int progressShows = 0;
    std::vector<std::string> progressCaptions;  // caption of every show, in order
    int animationStops = 0;
    std::vector<std::string> progressDetails;  // every second line, in order (empty: cleared)
    // The progress depth when each plain message was shown (0: no progress window over it).
    std::vector<int> progressDepthAtMessage;
    // The same for the multi-line and the list boxes.
    std::vector<int> progressDepthAtMessage2;
    std::vector<int> progressDepthAtList;
    // Animation stops counted when each plain message was shown.
    std::vector<int> animationStopsAtMessage;
    bool terminateRequested = false;

    // All texts shown so far (plain, multi-line and list boxes), one string each.
    std::vector<std::string> AllTexts() const;
    // The text of the only plain message. With none or several, a description of what was shown,
    // which no expected text equals, so that the test's comparison fails and shows it.
    std::string OnlyMessage() const;
    // The texts of the plain messages of one kind, in order.
    std::vector<std::string> MessagesOf(TMsgKind kind) const;

    TMsgResult ShowMessage(TMsgKind kind, TMsgButtons buttons, const std::string& text,
                           const std::string& caption) override;
    int ShowMessage2(TMessage2InfoRec& rec) override;
    int ShowListMessage(int kind, const std::string& caption, const std::string& heading,
                        const std::vector<std::string>& lines) override;
    bool PromptPassword(const TPasswordPrompt& request, std::string& password) override;
    using IUserInterface::ProgressShow;
    void ProgressShow(const std::string& caption, const std::string& text) override;
    void ProgressHide() override;
    void ProgressStopAnimation() override { ++animationStops; }
    void ProgressDetail(const std::string& text) override { progressDetails.push_back(text); }
    int LaunchProcessing(const std::string& name, int mode, std::string& paramText) override;
    void RequestTerminate() override { terminateRequested = true; }

  private:
    IUserInterface* previous_;
};
