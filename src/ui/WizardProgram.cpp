#include "WizardProgram.h"

#include <QApplication>
#include <QCursor>

#include "DataSentakuBox.h"
#include "JapaneseQtTexts.h"
#include "app/Startup.h"
#include "app/UserInterface.h"
#include "wizard/WizardSteps.h"

TWizardProgram::TWizardProgram(const std::vector<std::string>& args, TForm1::TExportFactory exportFactory)
    : previousUI_(SetUI(&ui_)) {
    InstallJapaneseQtTexts();
    lock_ = AcquireSingleInstance();
    if (!lock_) return;
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    form_ = std::make_unique<TForm1>(args, std::move(exportFactory));
    ui_.SetOwner(form_.get());
    if (!form_->Created() || !form_->StartupPrepare()) End();
}

TWizardProgram::~TWizardProgram() {
    End();
    lock_.reset();
    SetUI(previousUI_);
}

int TWizardProgram::Exec() {
    if (!form_) return 0;
    form_->show();
    QApplication::processEvents();
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    QApplication::exec();
    End();
    return 0;
}

void TWizardProgram::End() {
    if (!form_) return;
    // Boxes of the end steps have no window to sit on any more.
    ui_.SetOwner(nullptr);
    form_.reset();
}

void RegisterProgramProcessings(TProcessingRegistry& registry) {
    TDataSentakuBox::Register(registry);
}
