// Pictures of the data selection windows as the wizard shows them on the demo installation, for
// docs/screens:
//   selection_screens OUTDIR
// The wizard program is started, operator 99 logs on and page2's button opens the selection window
// (the clinic's data set marked damaged in the data list, so its row is red). Writes
// 15-data-selection.png, 16-data-details.png, 17-search-conditions.png, 18-shared-data-chooser.png and
// 20-data-details-unrestricted.png.
// Runs under the offscreen platform; the installation is built in a temporary folder and removed
// afterwards.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "DataListKensakuBox.h"
#include "DataSentakuBox.h"
#include "DataSyosaiInfoBox.h"
#include "DemoInstallation.h"
#include "Form1.h"
#include "Installation.h"
#include "LogonBox.h"
#include "ServerSentakuBox.h"
#include "WizardProgram.h"
#include "db/DM.h"
#include "db/fb/FbConnection.h"

namespace {

QString outDir;
int failures = 0;

void Save(QWidget* w, const char* name) {
    QApplication::processEvents();
    const QString file = QDir(outDir).filePath(name);
    if (!w->grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        ++failures;
    } else {
        std::printf("%s\n", qPrintable(file));
    }
}

// Runs act on the next modal window of type W once it is shown.
template <class W>
void OnModal(std::function<void(W*)> act) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [=] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start(20);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: selection_screens OUTDIR\n");
        return 64;
    }
    outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);

    // A short folder: the shared data set's path is shown in the windows.
    QTemporaryDir dir(QDir::tempPath() + "/sel-XXXXXX");
    const fixture::TInstallation inst =
        fixture::BuildInstallation(dir.filePath("demo").toStdString(), fixture::DemoInstallationOptions());
    fixture::TScopedInstallationEnv env(inst);
    {
        // The clinic's data set was found damaged: its row is red.
        auto conn = TFbConnection::Attach({"", inst.SystemDatabase, "SYSDBA", "", "", "SJIS_0208"});
        conn->ExecuteScript(
            "UPDATE DATALIST SET DATA_STATUS=1 WHERE REC=" + std::to_string(inst.DataSets.at(2).Rec) + ";");
    }
    RegisterProgramProcessings();

    TWizardProgram program({});
    TForm1* form = program.Form();
    if (!form) return 1;
    OnModal<TLogonBox>([](TLogonBox* box) {
        box->OpCodeEdit()->setText(QStringLiteral("99"));
        box->RunOk();
    });
    form->show();
    for (int i = 0; i < 500 && !form->LoggedOn(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    if (!form->LoggedOn()) return 1;
    DM().SysDef.ZenkaiDrive = inst.ShareRoot;
    form->findChild<QPushButton*>(QStringLiteral("Button2"))->click();

    bool shown = false;
    OnModal<TDataSentakuBox>([&](TDataSentakuBox* box) {
        shown = true;
        Save(box, "15-data-selection.png");
        box->SetCurrentRow(0);
        OnModal<TDataSyosaiInfoBox>([](TDataSyosaiInfoBox* d) {
            Save(d, "16-data-details.png");
            d->CancelButton()->click();
        });
        box->DataInfoClick();
        {
            // The system-wide switch that restricts no operator's data selection, with its notice.
            const std::int32_t allSisetu = DM().Shared.AllSisetu;
            DM().Shared.AllSisetu = 1;
            OnModal<TDataSyosaiInfoBox>([](TDataSyosaiInfoBox* d) {
                Save(d, "20-data-details-unrestricted.png");
                d->CancelButton()->click();
            });
            box->DataInfoClick();
            DM().Shared.AllSisetu = allSisetu;
        }
        OnModal<TDataListKensakuBox>([](TDataListKensakuBox* s) {
            Save(s, "17-search-conditions.png");
            s->reject();
        });
        box->SearchBox()->SetConditions(box->SavedConditions());
        box->SearchBox()->exec();
        OnModal<TServerSentakuBox>([](TServerSentakuBox* c) {
            Save(c, "18-shared-data-chooser.png");
            c->reject();
        });
        box->ShareChooser()->SetLocation(dmtext::TrimSpaces(DM().SysDef.ZenkaiDrive));
        box->ShareChooser()->exec();
        box->EscapeKey();
    });
    // The button is clicked in the active main window, which owns the selection window.
    form->activateWindow();
    QApplication::processEvents();
    form->btnDataSentakuClick();
    if (!shown) ++failures;
    program.End();
    return failures == 0 ? 0 : 1;
}
