#pragma once
// The wizard's first steps in a window test, as a user takes them.
#include <QPushButton>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "Form1.h"
#include "LogonBox.h"
#include "ModalAnswer.h"
#include "WizardProgram.h"

// Starts the program and logs operator 99 on (no password in the fixture installations); returns once
// the operator is logged on, or at once when the program made no window.
inline std::unique_ptr<TWizardProgram> StartLoggedOn(const std::vector<std::string>& args,
                                                     TForm1::TExportFactory factory = {}) {
    auto program = std::make_unique<TWizardProgram>(args, std::move(factory));
    if (!program->Form()) return program;
    bool found = false;
    OnNextModal<TLogonBox>(&found, [](TLogonBox* box) {
        box->OpCodeEdit()->setText(QStringLiteral("99"));
        box->PasswordEdit()->clear();
        box->RunOk();
    });
    program->Form()->show();
    [&] { QTRY_VERIFY(program->Form()->LoggedOn()); }();
    return program;
}

inline void ClickNext(TForm1* form) {
    form->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
}
