// The wizard's start on the demo installation, offscreen: from the process start to the logon window
// on the screen, and from the logon's OK to page1 ready for the person (logon checked, operator's
// settings and era table read, the window painted). Each round is a fresh process (this program
// again, running the wizard as its main does); the parent prints every round and the medians.
// Target: at most 0.3 s each. Run by bench/wizard_start.sh.
//
//   wizard_start_bench [ROUNDS]
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DemoInstallation.h"
#include "Installation.h"
#include "LogonBox.h"
#include "WizardProgram.h"

namespace {

double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// Notes when the logon window is shown, then presses its OK for operator 99 (no password).
class TLogonWatch final : public QObject {
  public:
    double shown = 0, okPressed = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || shown != 0) return false;
        auto* box = qobject_cast<TLogonBox*>(watched);
        if (!box) return false;
        shown = NowMs();
        QTimer::singleShot(0, box, [this, box] {
            box->OpCodeEdit()->setText(QStringLiteral("99"));
            okPressed = NowMs();
            box->RunOk();
        });
        return false;
    }
};

// One start, measured. Prints "<start to logon> <logon OK to page1>" in milliseconds.
int Child(int argc, char** argv, double started) {
    QApplication app(argc, argv);
    TLogonWatch watch;
    app.installEventFilter(&watch);
    RegisterProgramProcessings();
    TWizardProgram program({});
    if (!program.Form()) return 1;
    program.Form()->show();
    while (!program.Form()->LoggedOn() && !program.Form()->ApplicationEnded()) QApplication::processEvents();
    // The events that follow the logon (the page's focus, the repaint) are through.
    QApplication::processEvents();
    program.Form()->repaint();
    const double ready = NowMs();
    if (watch.shown == 0 || !program.Form()->LoggedOn()) return 1;
    std::printf("%.1f %.1f\n", watch.shown - started, ready - watch.okPressed);
    std::fflush(stdout);
    return 0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* started = std::getenv("WIZARD_BENCH_STARTED"))
        return Child(argc, argv, std::atof(started));
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir dir;
    const fixture::TInstallation inst = fixture::BuildInstallation(
        dir.filePath(QStringLiteral("demo")).toStdString(), fixture::DemoInstallationOptions());
    fixture::TScopedInstallationEnv env(inst);
    std::vector<double> toLogon, toPage;
    for (int i = 0; i < rounds; ++i) {
        int out[2];
        if (pipe(out) != 0) return 2;
        const std::string started = std::to_string(NowMs());
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            setenv("WIZARD_BENCH_STARTED", started.c_str(), 1);
            execl("/proc/self/exe", argv[0], static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        char buf[128] = {};
        const ssize_t n = read(out[0], buf, sizeof buf - 1);
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        double a = 0, b = 0;
        if (n <= 0 || std::sscanf(buf, "%lf %lf", &a, &b) != 2) {
            std::fprintf(stderr, "round %d failed (status %d)\n", i + 1, status);
            return 1;
        }
        toLogon.push_back(a);
        toPage.push_back(b);
        std::printf("round %d: start to logon %6.1f ms, logon OK to page1 %6.1f ms\n", i + 1, a, b);
    }
    std::printf("median of %d: start to logon %.1f ms, logon OK to page1 %.1f ms (target 300 ms each)\n",
                rounds, Median(toLogon), Median(toPage));
    return 0;
}
