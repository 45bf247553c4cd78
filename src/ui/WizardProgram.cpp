#include "WizardProgram.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QThread>
#include <QTimer>
#include <csignal>

#include "DataSentakuBox.h"
#include "JapaneseQtTexts.h"
#include "app/Startup.h"
#include "app/UserInterface.h"
#include "db/fb/FbConnection.h"
#include "platform/Signals.h"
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
    if (!form_) return platform::StopSignal() ? 128 + platform::StopSignal() : 0;
    // From here on a stop request ends the program through its window; when the window cannot take it
    // (a hanging call) the caller is still told before the process ends.
    const TLaunchArgs args = form_->LaunchArgs();
    platform::StopEndsAtOnce(false, [args](int, platform::TStopEnd why) {
        NotifyCaller(args, why == platform::TStopEnd::GaveUp ? kResultCancelled : kResultFailed);
    });
    stopTimer_ = new QTimer(form_.get());
    stopTimer_->setInterval(100);
    QObject::connect(stopTimer_, &QTimer::timeout, [this] { PollStop(false); });
    stopTimer_->start();
    // Emitted only by a loop that is about to wait, never inside a step that processes events.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, stopTimer_,
                         [this] { PollStop(true); });
    loopLevel_ = QThread::currentThread()->loopLevel() + 1;
    form_->show();
    // The logon runs here when the window's first show comes before the loop: a logon that ends the
    // program has then asked a loop to quit that does not run yet.
    QApplication::processEvents();
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    if (!form_->ApplicationEnded() && form_->isVisible()) QApplication::exec();
    End();
    // Nothing is held any more: a request from here on ends the process at once.
    const int signal = platform::StopSignal();
    if (!signal) platform::StopEndsAtOnce(true);
    return signal ? 128 + signal : 0;
}

void TWizardProgram::PollStop(bool idle) {
    if (!form_) return;
    if (!stopping_) {
        // While the file is written the writer takes the request (a box of the finish is answered
        // here); while a call that cannot be interrupted runs, the watching thread's deadline applies.
        if (platform::InsideWait()) return;
        if (form_->Finishing() && !QApplication::activeModalWidget()) return;
        if (!platform::StopSignal()) return;
        stopping_ = true;
    }
    // Every open box and window is answered with Cancel; once the window's own loop runs again the
    // window closes as its Cancel would.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    if (!idle || QThread::currentThread()->loopLevel() > loopLevel_ || form_->Finishing()) return;
    if (form_->ApplicationEnded()) {
        QApplication::quit();
        return;
    }
    form_->CloseOnStopRequest();
}

void TWizardProgram::End() {
    if (!form_) return;
    if (stopTimer_) stopTimer_->stop();
    // Boxes of the end steps have no window to sit on any more.
    ui_.SetOwner(nullptr);
    form_.reset();
}

void PrepareWizardProcess() {
    platform::WatchStopSignals();
}

int RunWizard(const std::vector<std::string>& args) {
    RegisterProgramProcessings();
    TWizardProgram program(args);
    return program.Exec();
}

void EndWizardProcess() {
    FbShutdownEngine();
}

void RegisterProgramProcessings(TProcessingRegistry& registry) {
    TDataSentakuBox::Register(registry);
}
