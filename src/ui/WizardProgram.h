#pragma once
// The wizard program from its start to its end: the single-instance guard, the application title,
// the main window's creation and preparation, the message loop, and the end (the window's
// destruction with the caller's notification, then the guard released).
#include <memory>
#include <string>
#include <vector>

#include "Form1.h"
#include "QtUserInterface.h"
#include "platform/Platform.h"
#include "selection/ProcessingRegistry.h"

class QTimer;

class TWizardProgram {
  public:
    // Runs the start up to the prepared, not yet shown main window. Form() is null when the program
    // ends before (its message was shown).
    explicit TWizardProgram(const std::vector<std::string>& args, TForm1::TExportFactory exportFactory = {});
    ~TWizardProgram();
    TWizardProgram(const TWizardProgram&) = delete;
    TWizardProgram& operator=(const TWizardProgram&) = delete;

    TForm1* Form() const { return form_.get(); }
    // Shows the window and runs the message loop until the application ends. Returns the process's
    // status: 0, or 128 + signal after a stop request (SIGINT, SIGTERM).
    int Exec();
    // Destroys the window now (the end steps run).
    void End();

  private:
    // Takes a stop request and unwinds: open boxes are cancelled; idle at the window's own loop (not
    // inside a step), the window closes.
    void PollStop(bool idle);

    QtUserInterface ui_;
    QTimer* stopTimer_ = nullptr;
    bool stopping_ = false;
    int loopLevel_ = 0;
    IUserInterface* previousUI_ = nullptr;
    std::unique_ptr<platform::NamedLock> lock_;
    std::unique_ptr<TForm1> form_;
};

// Prepares the process before anything starts a thread: SIGINT and SIGTERM are taken by the program
// (not by the database engine), and a fatal signal is reported. First thing in main.
void PrepareWizardProcess();
// The program as main runs it once the application object exists: returns the process's status.
int RunWizard(const std::vector<std::string>& args);
// Last thing in main, once the application object and the run's context are gone: the database
// engine ends before the process does.
void EndWizardProcess();

// The processing windows this program launches by name (the data selection "QvDataSenkaku"), put into
// registry, the program's by default.
void RegisterProgramProcessings(TProcessingRegistry& registry = ProcessingRegistry());
