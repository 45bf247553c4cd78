// The wizard through its real entry (RunWizard, as main runs it), in this process and as a process of
// its own that is signalled or killed: every way out ends the program, frees the single-instance
// guard and the data set, and tells the calling window.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include "Databases.h"
#include "FixtureAsset.h"
#include "Installation.h"
#include "InstallationTest.h"
#include "ModalAnswer.h"
#include "ProcessHold.h"
#include "ScriptedPerson.h"
#include "TestEnv.h"
#include "WizardProgram.h"
#include "app/AppInfo.h"
#include "app/SystemDef.h"
#include "db/Logon.h"
#include "db/fb/FbConnection.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"
#include "platform/IniFile.h"
#include "platform/Platform.h"
#include "platform/Signals.h"

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The status of the data set's information file (1 free, 2 in use).
int InfoStatus(const std::string& folder) {
    return TIniFile(folder + "/vlacc.ini").ReadInteger("DATASTS", "STATUS", 0);
}

// What the calling window saw of a child run that ended with result.
QString CallerLines(int result) {
    return QStringLiteral("ENABLE 0\nFOREGROUND\nENABLE 1\nPOST 1025 77 %1\n").arg(result);
}

// A data set large enough that its file is written over several progress reports.
fixture::TDataSetOptions LargeDataSet() {
    fixture::TDataSetOptions d;
    d.SHOUGOU = "大量資産";
    d.NENDO = 15;
    d.KISHU = TDate::FromYmd(2019, 4, 1);
    d.KIMATU = TDate::FromYmd(2020, 3, 31);
    for (int i = 0; i < 3000; ++i) {
        fixture::TFixtureAsset a;
        a.MEISYOU = "資産 " + std::to_string(i);
        d.Assets.push_back(a);
    }
    return d;
}

// The wizard driver (the real entry with a scripted person) as a child process.
struct Driver {
    pid_t pid = -1;
    std::string mark;

    static Driver Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
                        const std::string& markFile) {
        std::remove(markFile.c_str());
        Driver d;
        d.mark = markFile;
        d.pid = fork();
        if (d.pid == 0) {
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
            setsid();
            for (const auto& kv : env) putenv(const_cast<char*>(kv.c_str()));
            setenv("RENDO_DRIVER_MARK", markFile.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(WIZARD_DRIVER_PATH)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(WIZARD_DRIVER_PATH, argv.data());
            _exit(127);
        }
        return d;
    }

    std::string Mark() const { return ReadFileBytes(mark); }

    // Waits until the road stands at where; false when the process ended or a minute went by.
    bool WaitFor(const std::string& where) const {
        for (int i = 0; i < 6000; ++i) {
            if (Mark() == where) return true;
            siginfo_t info{};
            if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == pid)
                return false;
            usleep(10000);
        }
        return false;
    }

    // Exit status (1000 + signal when killed by one); -1 when it did not end within seconds (it is
    // then killed).
    int Wait(int seconds = 60) const {
        for (int i = 0; i < seconds * 100; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return ExitStatus(status);
            usleep(10000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
};

}  // namespace

class WizardEntryTest : public TInstallationTest {
    Q_OBJECT

  private:
    int window_ = 5000;

    // In a new folder each time: a test may build several in turn.
    void Build(std::vector<fixture::TDataSetOptions> dataSets) {
        env_.reset();
        dir_ = std::make_unique<QTemporaryDir>();
        fixture::TInstallationOptions o;
        o.DataSets = std::move(dataSets);
        MakeInstallation(o);
    }

    std::string Dir(const std::string& name) const {
        const std::string path = dir_->filePath(Q(name)).toStdString();
        fs::create_directories(path);
        return path;
    }

    // The child argument for the next run: a window of its own, message 1025, value 77, output.
    std::string ChildArg(const std::string& output) {
        return std::to_string(++window_) + ",1025,77," + output;
    }
    QString WindowLines() const { return Q(ReadFileBytes(platform::WindowMessageFile(window_))); }

    // The driver's environment: the engine's lock folder of its own, the data set it chooses.
    std::vector<std::string> DriverEnv(const std::string& lockFolder, const std::string& data, bool finish) {
        return {"FIREBIRD_LOCK=" + lockFolder, "RENDO_DRIVER_DATA=" + data,
                std::string("RENDO_DRIVER_FINISH=") + (finish ? "1" : "0")};
    }

  private slots:
    void init() {
        Begin();
        // Before the program's own selection window: the person's choice is made without it.
        RegisterChooser({});
    }

    void cleanup() { End(); }

    // Esc or キャンセル at the logon, and an operator whose settings cannot be read, end the program:
    // the entry returns, the guard is free, the caller is enabled and told "not finished".
    void theLogonsWaysOutReturnFromTheEntry() {
        enum How { Escape, CancelButton, SettingsUnreadable };
        for (How how : {Escape, CancelButton, SettingsUnreadable}) {
            Build({});
            if (how == SettingsUnreadable) {
                auto conn = TFbConnection::Attach({"", inst_.SystemDatabase, "SYSDBA", "", "", "SJIS_0208"});
                conn->ExecuteScript("DROP TABLE SYSDEF;");
            }
            bool found = false;
            OnNextModal<TLogonBox>(&found, [how](TLogonBox* box) {
                if (how == Escape) {
                    QTest::keyClick(box, Qt::Key_Escape);
                } else if (how == CancelButton) {
                    box->CancelButton()->click();
                } else {
                    box->OpCodeEdit()->setText(QStringLiteral("99"));
                    static bool boxFound = false;
                    OnNextModal<QMessageBox>(&boxFound, [](QMessageBox* b) { b->buttons().at(0)->click(); });
                    box->RunOk();
                }
            });
            // A loop that never ends is ended here, so that the case fails instead of hanging.
            QTimer watchdog;
            watchdog.setSingleShot(true);
            QObject::connect(&watchdog, &QTimer::timeout, qApp, &QCoreApplication::quit);
            watchdog.start(20000);
            QElapsedTimer elapsed;
            elapsed.start();
            const int status = RunWizard({ChildArg(Dir("out") + "/link.xml")});
            QVERIFY2(watchdog.isActive(), "the program did not end by itself");
            watchdog.stop();
            QVERIFY(found);
            QCOMPARE(status, 0);
            QVERIFY(!platform::NamedLockExists("ZENOWAN_RENDO"));
            QCOMPARE(WindowLines(), CallerLines(2));
            QCOMPARE(LogonRecords(inst_), 0);
        }
    }

    // The window manager's close while the link file is written: the writing stops, the earlier file
    // stays as it was, no temporary file is left, the data set is released and the caller told
    // "cancelled".
    void closingTheWindowWhileTheFileIsWrittenKeepsTheOldFile() {
        Build({LargeDataSet()});
        const std::string out = Dir("out");
        const std::string file = out + "/link.xml";
        const std::string old = "the link file of an earlier run";
        WriteFileBytes(file, old);
        RegisterChooser(inst_.DataSets[0].Folder);
        QStringList marks;
        TScriptedPerson person;
        person.mark = [&](const QString& where) {
            if (marks.isEmpty() || marks.last() != where) marks << where;
        };
        QTimer* played = PlayPerson(person);
        bool closed = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (closed || !WritesInto(getpid(), out)) return;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* form = qobject_cast<TForm1*>(w); form && form->isVisible()) {
                    // As the window system delivers it: to the window, not through the widget's close().
                    QCoreApplication::postEvent(form->windowHandle(), new QCloseEvent);
                    closed = true;
                }
            }
        });
        closer.start(1);
        const int status = RunWizard({ChildArg(file)});
        closer.stop();
        delete played;
        QVERIFY2(closed, qPrintable(marks.join(QLatin1Char('|'))));
        QCOMPARE(status, 0);
        QVERIFY(marks.contains(QStringLiteral("finishing")));
        QCOMPARE(ReadFileBytes(file), old);
        QCOMPARE(FileNames(out), std::set<std::string>{"link.xml"});
        QCOMPARE(WindowLines(), CallerLines(1));
        QCOMPARE(InfoStatus(inst_.DataSets[0].Folder), 1);
        QCOMPARE(LogonRecords(inst_), 0);
        QVERIFY(!platform::NamedLockExists("ZENOWAN_RENDO"));
    }

    // SIGTERM and SIGINT end the wizard as its Cancel would: with the data set open on the summary
    // page, and while the link file is written (the new file dropped). Status 128 + signal.
    void stopSignalsEndTheWizardAsItsCancel() {
        Build({LargeDataSet()});
        const std::string out = Dir("out");
        const std::string file = out + "/link.xml";
        const std::string old = "the link file of an earlier run";
        const std::string lock = Dir("fblock");
        struct Case {
            int signal;
            bool writing;
        } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGTERM, true}};
        for (const auto& c : cases) {
            const QByteArray name = QByteArray(strsignal(c.signal)) + (c.writing ? " writing" : " idle");
            WriteFileBytes(file, old);
            Driver d = Driver::Start({ChildArg(file)}, DriverEnv(lock, inst_.DataSets[0].Folder, c.writing),
                                     Dir("marks") + "/mark");
            bool held = false;
            if (c.writing) {
                held = SignalAt(d.pid, c.signal, [&] { return WritesInto(d.pid, out); });
            } else {
                held = d.WaitFor("page5");
                QCOMPARE(InfoStatus(inst_.DataSets[0].Folder), 2);
                if (held) kill(d.pid, c.signal);
            }
            const int status = d.Wait();
            QVERIFY2(held, name.constData());
            QCOMPARE(status, 128 + c.signal);
            QCOMPARE(ReadFileBytes(file), old);
            QCOMPARE(FileNames(out), std::set<std::string>{"link.xml"});
            QCOMPARE(WindowLines(), CallerLines(1));
            QCOMPARE(InfoStatus(inst_.DataSets[0].Folder), 1);
            QCOMPARE(LogonRecords(inst_), 0);
        }
    }

    // kill -9 while the link file is written: the old file stays, no temporary file; the data set's
    // in-use mark is left, and the next start goes past it and writes the file.
    void killedWhileWritingLeavesTheOldFileAndTheNextStartGoesOn() {
        Build({LargeDataSet()});
        const std::string out = Dir("out");
        const std::string file = out + "/link.xml";
        const std::string old = "the link file of an earlier run";
        const std::string lock = Dir("fblock");
        WriteFileBytes(file, old);
        Driver d = Driver::Start({ChildArg(file)}, DriverEnv(lock, inst_.DataSets[0].Folder, true),
                                 Dir("marks") + "/mark");
        const bool held = SignalAt(d.pid, SIGKILL, [&] { return WritesInto(d.pid, out); });
        QCOMPARE(d.Wait(), 1000 + SIGKILL);
        QVERIFY(held);
        QCOMPARE(ReadFileBytes(file), old);
        QCOMPARE(FileNames(out), std::set<std::string>{"link.xml"});
        QCOMPARE(InfoStatus(inst_.DataSets[0].Folder), 2);

        Driver next = Driver::Start({ChildArg(file)}, DriverEnv(lock, inst_.DataSets[0].Folder, true),
                                    Dir("marks") + "/mark");
        QCOMPARE(next.Wait(), 0);
        QCOMPARE(WindowLines(), CallerLines(0));
        QVERIFY(ReadFileBytes(file).rfind("<?xml", 0) == 0);
        QCOMPARE(FileNames(out), std::set<std::string>{"link.xml"});
        QCOMPARE(InfoStatus(inst_.DataSets[0].Folder), 1);
        QCOMPARE(LogonRecords(inst_), 0);
    }

    // The engine's shared files left locked (here held by this test): the logon's attach waits for good.
    // After a few seconds a waiting window with キャンセル comes up; キャンセル ends the program, and so
    // does SIGTERM once no safe point came within its wait. The caller is told either way.
    void aHangingAttachShowsAWaitingWindowThatEnds() {
        Build({});
        struct Case {
            bool cancel;  // else SIGTERM
            int status;
            int result;
        } cases[] = {{true, 1, 1}, {false, 128 + SIGTERM, 2}};
        for (const auto& c : cases) {
            const std::string lock = Dir(c.cancel ? "fblock-cancel" : "fblock-term");
            const int held = open((lock + "/fb_init").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            QVERIFY(held >= 0);
            QCOMPARE(flock(held, LOCK_EX), 0);
            auto env = DriverEnv(lock, "", false);
            if (c.cancel) env.push_back("RENDO_DRIVER_CANCEL_WAITING=1");
            Driver d = Driver::Start({ChildArg(Dir("out") + "/link.xml")}, env, Dir("marks") + "/mark");
            const bool waiting = d.WaitFor("waiting");
            QElapsedTimer elapsed;
            elapsed.start();
            if (!c.cancel) kill(d.pid, SIGTERM);
            const int status = d.Wait(30);
            const qint64 ms = elapsed.elapsed();
            close(held);
            QVERIFY2(waiting, d.Mark().c_str());
            QCOMPARE(status, c.status);
            if (!c.cancel) QVERIFY2(ms >= platform::kSafePointWaitMs - 500, qPrintable(QString::number(ms)));
            QCOMPARE(WindowLines(), CallerLines(c.result));
            QVERIFY(!platform::NamedLockExists("ZENOWAN_RENDO"));
        }
    }
};

QTEST_MAIN(WizardEntryTest)
#include "WizardEntry_test.moc"
