/*
 * Turns message boxes into text on standard error and returns a fixed answer for each button set,
 * so code written for a window runs on without waiting. The message methods keep one order: clear
 * the progress line, write the text through Lines, return the answer. ShowMessage and ShowMessage2
 * raise errorsShown for errors, and the logoff and release guards in main.cpp compare that count
 * before and after their work.
 */
#include "CliUserInterface.h"

#include <cstring>
#include <iostream>

#include "ProgressLine.h"
#include "platform/Console.h"

namespace {

// Callers such as main.cpp break lines with a carriage return, so "A\rB\r" comes out as "A\nB".
// Trailing breaks go because the writers below end the line themselves.
std::string Lines(std::string text) {
    for (char& c : text)
        if (c == '\r') c = '\n';
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// A question nobody can answer here; the box's refusal stands alone.
bool IsQuestion(const std::string& line) {
    const std::string t = Lines(line);
    for (const char* end : {"か？", "か?"}) {
        const std::size_t n = std::strlen(end);
        // The size test comes first because t.size() - n is unsigned and would wrap for a line
        // shorter than the ending.
        if (t.size() >= n && t.compare(t.size() - n, n, end) == 0) return true;
    }
    return false;
}

const char* KindLabel(TMsgKind kind) {
    switch (kind) {
        case TMsgKind::Information:
            return "情報";
        case TMsgKind::Warning:
            return "警告";
        case TMsgKind::Error:
            return "エラー";
        case TMsgKind::Confirmation:
            return "確認";
    }
    return "";
}

}  // namespace

TMsgResult TCliUserInterface::ShowMessage(TMsgKind kind, TMsgButtons buttons, const std::string& text,
                                          const std::string&) {
    ClearProgressLine();
    if (kind == TMsgKind::Error) ++errorsShown;
    std::cerr << "[" << KindLabel(kind) << "] " << Lines(text) << std::endl;
    switch (buttons) {
        case TMsgButtons::Ok:
            return TMsgResult::Ok;
        case TMsgButtons::Yes:
            return TMsgResult::Yes;
        case TMsgButtons::OkCancel:
        case TMsgButtons::YesNoCancel:
            return TMsgResult::Cancel;
        case TMsgButtons::YesNo:
            return TMsgResult::No;
    }
    return TMsgResult::Cancel;
}

// Bit 2 of Buttons stands for OK: 4 leaves nothing after the mask and returns 1, while 12 leaves 8
// and returns 2. An empty set also counts as OK alone.
int TCliUserInterface::ShowMessage2(TMessage2InfoRec& rec) {
    // Only a box that offers nothing but OK is answered with OK.
    const bool onlyOk = (rec.Buttons & ~(1u << 2)) == 0;
    // A declined confirmation that asks a question is a refusal: shown as an error, without the
    // question nobody can answer.
    bool refusal = false;
    if (!onlyOk && rec.Kind == 3)
        for (const auto& line : rec.Lines) refusal = refusal || IsQuestion(line.Text);
    std::string text;
    for (const auto& line : rec.Lines)
        if (!line.Text.empty() && !(refusal && IsQuestion(line.Text)))
            text += (text.empty() ? "" : "\n") + Lines(line.Text);
    std::string label = rec.Caption.empty() ? "情報" : rec.Caption;
    // A refusal loses its caption and counts as an error like kind 1, so a caller watching
    // errorsShown notices it.
    if (refusal || rec.Kind == 1) {
        label = "エラー";
        ++errorsShown;
    }
    ClearProgressLine();
    std::cerr << "[" << label << "] " << text << std::endl;
    return onlyOk ? 1 : 2;
}

int TCliUserInterface::ShowListMessage(int kind, const std::string&, const std::string& heading,
                                       const std::vector<std::string>& lines) {
    ClearProgressLine();
    std::cerr << Lines(heading) << std::endl;
    for (const auto& line : lines) std::cerr << "  " << Lines(line) << std::endl;
    return kind == 1 ? 1 : 2;
}

bool TCliUserInterface::PromptPassword(const TPasswordPrompt& request, std::string& password) {
    return ReadSecretFromTerminal(request.Prompt, password);
}

bool ReadSecretFromTerminal(const std::string& prompt, std::string& secret) {
    return platform::ReadSecretFromTerminal(prompt, secret);
}

void RestoreTerminal() {
    platform::RestoreTerminal();
}
