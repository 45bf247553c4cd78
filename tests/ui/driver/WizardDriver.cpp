// rendo-wizard's own entry with a scripted person in front of it, for tests that signal or kill the
// program while it runs. Child mode: the argument is handed on. Environment:
//   RENDO_DRIVER_DATA    the data folder the person chooses
//   RENDO_DRIVER_MARK    a file that always holds where the road stands (see TScriptedPerson)
//   RENDO_DRIVER_FINISH  "1": press Finish on the summary page
//   RENDO_DRIVER_CANCEL_WAITING  "1": answer a waiting window with キャンセル
#include <QApplication>
#include <cstdlib>
#include <fstream>

#include "ScriptedPerson.h"
#include "WizardProgram.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

int Drive(int argc, char** argv) {
    QApplication app(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    RegisterChooser(Env("RENDO_DRIVER_DATA"));
    TScriptedPerson person;
    person.finish = Env("RENDO_DRIVER_FINISH") == "1";
    person.cancelWaiting = Env("RENDO_DRIVER_CANCEL_WAITING") == "1";
    const std::string markFile = Env("RENDO_DRIVER_MARK");
    person.mark = [markFile](const QString& where) {
        if (!markFile.empty()) std::ofstream(markFile, std::ios::trunc) << where.toStdString();
    };
    PlayPerson(person);
    return RunWizard(args);
}

}  // namespace

int main(int argc, char** argv) {
    PrepareWizardProcess();
    const int code = Drive(argc, argv);
    EndWizardProcess();
    return code;
}
