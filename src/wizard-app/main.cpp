#include <QApplication>

#include "WizardProgram.h"
#include "util/RunContext.h"

int main(int argc, char** argv) {
    int code = 0;
    {
        // Everything of this run (settings, logon, the data module's place, hooks) lives and ends here.
        const TRunContext context;
        PrepareWizardProcess();
        QApplication app(argc, argv);
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
        code = RunWizard(args);
    }
    EndWizardProcess();
    return code;
}
