/*
 * Stands in for the user interface: it records what the program shows and answers from queues the
 * test fills beforehand. Constructing it installs it through SetUI, destroying it puts the
 * previous interface back, so nested objects must end in reverse order. Each call first records
 * its text and the current progress depth where needed, then takes the next queued answer or a
 * fixed default.
 */
#include "ScriptedUI.h"

ScriptedUI::ScriptedUI() : previous_(SetUI(this)) {}
ScriptedUI::~ScriptedUI() {
    SetUI(previous_);
}

// Grouped by kind of box, not in order of appearance; texts keeps that order.
std::vector<std::string> ScriptedUI::AllTexts() const {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.text);
    for (const auto& m : messages2) {
        std::string joined;
        for (const auto& l : m.Lines) joined += l.Text + "\r";
        out.push_back(joined);
    }
    for (const auto& l : lists) {
        std::string joined;
        for (const auto& s : l) joined += s + "\r";
        out.push_back(joined);
    }
    return out;
}

// Any other number of messages gives a text listing them all, so a failed comparison shows what
// appeared.
std::string ScriptedUI::OnlyMessage() const {
    if (messages.size() == 1) return messages.front().text;
    std::string shown = "<" + std::to_string(messages.size()) + " messages instead of one";
    for (const auto& m : messages) shown += " | " + m.text;
    return shown + ">";
}

std::vector<std::string> ScriptedUI::MessagesOf(TMsgKind kind) const {
    std::vector<std::string> out;
    for (const auto& m : messages)
        if (m.kind == kind) out.push_back(m.text);
    return out;
}

TMsgResult ScriptedUI::ShowMessage(TMsgKind kind, TMsgButtons buttons, const std::string& text,
                                   const std::string& caption) {
    messages.push_back({kind, buttons, text, caption});
    texts.push_back(text);
    progressDepthAtMessage.push_back(progressDepth);
    animationStopsAtMessage.push_back(animationStops);
    if (!answers.empty()) {
        TMsgResult r = answers.front();
        answers.pop_front();
        return r;
    }
    // With no answer queued, boxes with an OK button get Ok and the others the preset answer.
    return buttons == TMsgButtons::Ok || buttons == TMsgButtons::OkCancel ? TMsgResult::Ok : answer;
}

int ScriptedUI::ShowMessage2(TMessage2InfoRec& rec) {
    messages2.push_back(rec);
    // Trailing empty lines are dropped, inner ones kept: "A", "", "B", "" becomes "A\r\rB".
    std::size_t shown = rec.Lines.size();
    while (shown > 0 && rec.Lines[shown - 1].Text.empty()) --shown;
    std::string joined;
    for (std::size_t i = 0; i < shown; ++i) joined += (i ? "\r" : "") + rec.Lines[i].Text;
    texts.push_back(joined);
    progressDepthAtMessage2.push_back(progressDepth);
    // Runs after the copy was recorded, so changes it makes to rec reach the caller but not
    // messages2.
    if (onMessage2) onMessage2(rec);
    if (!message2Answers.empty()) {
        int r = message2Answers.front();
        message2Answers.pop_front();
        return r;
    }
    return 1;
}

int ScriptedUI::ShowListMessage(int, const std::string&, const std::string& heading,
                                const std::vector<std::string>& lines) {
    std::vector<std::string> all{heading};
    all.insert(all.end(), lines.begin(), lines.end());
    lists.push_back(all);
    texts.push_back(heading);
    progressDepthAtList.push_back(progressDepth);
    if (!listAnswers.empty()) {
        int r = listAnswers.front();
        listAnswers.pop_front();
        return r;
    }
    return 1;
}

bool ScriptedUI::PromptPassword(const TPasswordPrompt& request, std::string& password) {
    prompts.push_back(request.Prompt);
    passwordRequests.push_back(request);
    // No password left means the prompt was cancelled; password stays unchanged.
    if (passwords.empty()) return false;
    password = passwords.front();
    passwords.pop_front();
    return true;
}

void ScriptedUI::ProgressShow(const std::string& caption, const std::string&) {
    progressCaptions.push_back(caption);
    ++progressDepth;
    ++progressShows;
}

void ScriptedUI::ProgressHide() {
    // Not stopped at zero, so a hide without a show leaves a negative depth for the test to
    // notice.
    --progressDepth;
}

int ScriptedUI::LaunchProcessing(const std::string& name, int mode, std::string& paramText) {
    // Recorded as name|mode|parameters before the result is chosen; without a queued result the
    // launch returns -1.
    launches.push_back(name + "|" + std::to_string(mode) + "|" + paramText);
    if (launchResults.empty()) return -1;
    int r = launchResults.front();
    launchResults.pop_front();
    return r;
}
