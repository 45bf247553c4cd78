#pragma once
// The command-line program's user interface: every message goes to standard error as UTF-8 text;
// nobody is there to answer, so questions take the answer that stops (No, Cancel), and the
// confirmations that offer to choose another data set are declined: only their refusal is shown.
#include "app/UserInterface.h"

class TCliUserInterface final : public IUserInterface {
  public:
    TMsgResult ShowMessage(TMsgKind kind, TMsgButtons buttons, const std::string& text,
                           const std::string& caption) override;
    int ShowMessage2(TMessage2InfoRec& rec) override;
    int ShowListMessage(int kind, const std::string& caption, const std::string& heading,
                        const std::vector<std::string>& lines) override;
    // Asks on the terminal without echo; false when there is no terminal.
    bool PromptPassword(const TPasswordPrompt& request, std::string& password) override;
    using IUserInterface::ProgressShow;
    void ProgressShow(const std::string&, const std::string&) override {}
    void ProgressHide() override {}
    int LaunchProcessing(const std::string&, int, std::string&) override { return -1; }
    void RequestTerminate() override { terminateRequested = true; }

    bool terminateRequested = false;
    // Error messages shown so far: a step that reports its failure only through a message (the
    // data list refresh on release, the logoff) is seen by the count going up.
    int errorsShown = 0;
};

// Reads one line from the terminal with echo off; false when there is no terminal.
bool ReadSecretFromTerminal(const std::string& prompt, std::string& secret);
// Turns echo back on when a stop request ends the program while ReadSecretFromTerminal waits.
void RestoreTerminal();
