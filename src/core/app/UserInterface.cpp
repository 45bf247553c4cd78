#include "app/UserInterface.h"

#include <iostream>

namespace {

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
    bool PromptPassword(const TPasswordPrompt&, std::string&) override { return false; }
    using IUserInterface::ProgressShow;
    void ProgressShow(const std::string&, const std::string&) override {}
    void ProgressHide() override {}
    int LaunchProcessing(const std::string&, int, std::string&) override { return -1; }
    void RequestTerminate() override {}
};

StderrUserInterface gDefault;
IUserInterface* gCurrent = nullptr;

}  // namespace

IUserInterface& UI() {
    return gCurrent ? *gCurrent : gDefault;
}

IUserInterface* SetUI(IUserInterface* ui) {
    IUserInterface* previous = gCurrent;
    gCurrent = ui;
    return previous;
}

void ReportUnexpectedError(const std::exception& error) {
    UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok, error.what());
}
