#include <QApplication>

#include "WizardProgram.h"

int main(int argc, char** argv) {
    PrepareWizardProcess();
    QApplication app(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return RunWizard(args);
}
