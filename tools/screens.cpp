// rendo-screens <folder>: pictures of every page and dialog of the wizard's road, rendered with the
// demo installation under the offscreen platform (QWidget::grab), one PNG each into <folder>.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "../tests/ui/ModalAnswer.h"
#include "DemoInstallation.h"
#include "ExportPreviewBox.h"
#include "Form1.h"
#include "Installation.h"
#include "LogonBox.h"
#include "WizardProgram.h"
#include "app/AppInfo.h"
#include "app/SystemDef.h"
#include "app/UserInterface.h"
#include "controls/ProgressDialogForm.h"
#include "controls/Wizard.h"
#include "db/Logon.h"
#include "export/HojinZeiGenkaDataExport.h"
#include "selection/ProcessingRegistry.h"
#include "util/RunContext.h"

namespace {

// Shared by the whole run: main sets the output folder before the first Save. It carries no
// trailing slash of its own, because Save adds the separator.
QString gOut;
std::string gChosen;
// Failures are counted instead of ending the run, so one missing picture does not cost the others;
// main turns a count above zero into exit code 1.
int gFailures = 0;

void Save(QWidget* w, const char* name) {
    // Pending layout and paint events run first, so the grab shows the window's current state.
    QApplication::processEvents();
    const QString file = gOut + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png");
    if (!w->grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        ++gFailures;
    } else {
        std::printf("%s\n", qPrintable(file));
    }
}

// The selection window's place: the demo's first company is chosen.
class TChooseFirst final : public IProcessingUnit {
  public:
    int Execute(bool) override {
        SystemDef().DataPath = gChosen;
        return 1;
    }
    void SetParams(const TParamText&) override {}
};

void RegisterChooseFirst() {
    // The unit is a function-local static, so the pointer handed out stays valid until the process
    // ends, and a second registration hands out the same object.
    ProcessingRegistry().Register<TChooseFirst>("QvDataSenkaku", [] {
        static TChooseFirst unit;
        return &unit;
    });
}

// Runs act on the next modal window of type W, waiting in a local loop until it was handled.
template <class W>
void WithModal(std::function<void()> open, std::function<void(W*)> act) {
    bool found = false;
    // Armed before open, because a modal window keeps open from returning until it is closed. For
    // the same reason act has to close the window itself.
    OnNextModal<W>(&found, act);
    open();
    if (!found) {
        std::fprintf(stderr, "a window did not appear\n");
        ++gFailures;
    }
}

// Runs the event loop until done holds, testing it before each round. After 500 rounds, at least
// 2.5 seconds of sleeping, it gives up and returns just as it does on success.
void Wait(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// The calculation page of the corporate-tax product, which this build's own product does not show: a
// twelve-month year, a bookkeeping start in the fifth month and a six-month first year.
class TCorporateTaxExport final : public THojinZeiGenkaDataExport {
  public:
    TCorporateTaxExport(const std::string& output, std::int32_t launchValue)
        : THojinZeiGenkaDataExport(output, launchValue) {
        // Set in the constructor, so the wizard program receives an export that already carries
        // the other product's identity.
        SetProductIdentity("HJ", "RC25");
    }
};

void CalcPageShots(const QString& folder) {
    struct Year {
        const char* picture;
        TDate start, end;
        // Month of the year in which bookkeeping starts, counted from 1.
        int kaisino;
    } years[] = {
        {"11-page3-twelve-months", TDate::FromYmd(2024, 4, 1), TDate::FromYmd(2025, 3, 31), 1},
        {"12-page3-mid-year-start", TDate::FromYmd(2024, 4, 1), TDate::FromYmd(2025, 3, 31), 5},
        {"13-page3-short-first-year", TDate::FromYmd(2024, 10, 1), TDate::FromYmd(2025, 3, 31), 1},
    };
    fixture::TInstallationOptions o;
    // One data set per case, in the same order as years, so that one index later finds both the
    // folder and the picture name.
    for (const auto& y : years) {
        fixture::TDataSetOptions d;
        d.KISHU = y.start;
        d.KIMATU = y.end;
        d.KAISINO = y.kaisino;
        // Month 1 is the start itself, hence the minus one: a start of 2024-04-01 with kaisino 5
        // gives 2024-08-01.
        d.KAISI = y.start.AddMonths(y.kaisino - 1);
        o.DataSets.push_back(d);
    }
    fixture::TInstallation inst = fixture::BuildInstallation(folder.toStdString(), o);
    // Declared before the program, so the environment is in place when the program is built and is
    // restored only after the program is destroyed.
    fixture::TScopedInstallationEnv env(inst);
    TWizardProgram program({}, [](const std::string& output, std::int32_t launchValue) {
        return std::unique_ptr<TComDataExport>(new TCorporateTaxExport(output, launchValue));
    });
    TForm1* form = program.Form();
    if (!form) {
        ++gFailures;
        return;
    }
    bool loggedOn = false;
    // Armed before the form is shown; the box is then answered while Wait runs the event loop.
    OnNextModal<TLogonBox>(&loggedOn, [](TLogonBox* box) {
        box->OpCodeEdit()->setText(QStringLiteral("99"));
        box->RunOk();
    });
    form->show();
    Wait([&] { return form->LoggedOn(); });
    auto* next = form->findChild<QPushButton*>(QStringLiteral("Button2"));
    auto* back = form->findChild<QPushButton*>(QStringLiteral("Button1"));
    next->click();
    // Each round starts and ends on page 2: choose the folder, go forward to the calculation page,
    // take the picture, go back.
    for (std::size_t i = 0; i < std::size(years); ++i) {
        gChosen = inst.DataSets.at(i).Folder;
        form->btnDataSentakuClick();
        next->click();
        Save(form, years[i].picture);
        back->click();
    }
    // The last round ended on page 2 with the short first year still chosen; two steps lead
    // through the calculation page to page 9.
    next->click();
    next->click();
    Save(form, "14-page9");
    program.End();
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Checked after QApplication is built, which removes the options it recognises from argc.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    gOut = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(gOut);
    QTemporaryDir dir;
    fixture::TInstallation inst = fixture::BuildInstallation(
        dir.filePath(QStringLiteral("demo")).toStdString(), fixture::DemoInstallationOptions());
    fixture::TScopedInstallationEnv env(inst);
    {
        // The corporate-tax run's settings and logon go with its own context.
        const TRunContext context;
        RegisterChooseFirst();
        QTemporaryDir calcDir;
        CalcPageShots(calcDir.filePath(QStringLiteral("calc")));
    }
    gChosen = inst.DataSets.at(0).Folder;
    RegisterChooseFirst();

    TWizardProgram program({});
    TForm1* form = program.Form();
    if (!form) return 1;
    bool loggedOn = false;
    OnNextModal<TLogonBox>(&loggedOn, [](TLogonBox* box) {
        box->OpCodeEdit()->setText(QStringLiteral("99"));
        Save(box, "01-logon");
        box->RunOk();
    });
    form->show();
    Wait([&] { return form->LoggedOn(); });
    auto* next = form->findChild<QPushButton*>(QStringLiteral("Button2"));
    Save(form, "02-page1");
    next->click();
    Save(form, "03-page2");
    form->btnDataSentakuClick();
    Save(form, "04-page2-chosen");
    // This product skips the calculation page, so page 2 leads straight to page 4.
    next->click();
    Save(form, "05-page4");
    WithModal<QFileDialog>([&] { form->BitBtn4aClick(); },
                           [](QFileDialog* d) {
                               d->resize(640, 420);
                               Save(d, "06-save-dialog");
                               d->reject();
                           });
    // The save dialog was rejected and supplied no name, so the output file is entered directly
    // before moving on.
    form->findChild<QLineEdit*>(QStringLiteral("Edit4a"))->setText(QStringLiteral("zormek.xml"));
    next->click();
    Save(form, "07-page5");
    WithModal<TExportPreviewBox>(
        [&] { form->findChild<QPushButton*>(QStringLiteral("btnPreview"))->click(); },
        [](TExportPreviewBox* box) {
            Save(box, "19-preview");
            box->accept();
        });
    UI().ProgressShow("連動データの作成中", "連動データの作成中です…");
    // Sample text only; no export is running while this window is pictured.
    UI().ProgressDetail("1/6 定額法 (HJK160119)  1,024 件");
    for (auto* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TxProgressForm*>(w); p && p->isVisible()) Save(p, "08-progress");
    UI().ProgressHide();
    WithModal<QMessageBox>([&] { form->btnCancelClick(); },
                           [](QMessageBox* box) {
                               Save(box, "09-cancel-question");
                               // Answering No keeps the wizard open for the last step.
                               box->button(QMessageBox::No)->click();
                           });
    WithModal<QMessageBox>([&] { next->click(); },
                           [](QMessageBox* box) {
                               Save(box, "10-finished");
                               box->buttons().at(0)->click();
                           });
    return gFailures == 0 ? 0 : 1;
}
