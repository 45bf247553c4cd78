// Pictures of the data selection windows on the demo installation, for docs/screens:
//   selection_screens OUTDIR
// writes data-selection.png (the demo's six data sets, the old one marked damaged and shown red),
// data-details.png, search-conditions.png and shared-data-chooser.png. Runs under the offscreen
// platform; the installation is built in a temporary folder and removed afterwards.
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "DataListKensakuBox.h"
#include "DataSentakuBox.h"
#include "DataSyosaiInfoBox.h"
#include "DemoInstallation.h"
#include "Installation.h"
#include "ServerSentakuBox.h"
#include "app/AppInfo.h"
#include "app/SystemDef.h"
#include "db/DM.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"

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
    QFont font = QApplication::font();
    font.setFamilies({"ＭＳ Ｐゴシック", "VL PGothic", "VL Gothic"});
    font.setPointSize(9);
    QApplication::setFont(font);

    QTemporaryDir dir;
    const fixture::TInstallation inst =
        fixture::BuildInstallation(dir.filePath("demo").toStdString(), fixture::DemoInstallationOptions());
    fixture::TScopedInstallationEnv env(inst);
    TSystemDef& def = SystemDef();
    def.GroupId = inst.GroupId;
    def.SysDir = inst.SysDir;
    def.DataRoot = inst.DataRoot;
    def.LocalIniFile = inst.LocalIniFile;
    def.DbUserName = DefaultDbUserName();
    def.DbPassword = DefaultDbPassword();
    def.OpCode = inst.GroupId * 10000 + 99;
    def.OpName = "管理者";
    def.DataPath = inst.DataSets.at(0).Folder;
    AppInfo() = fixture::DefaultAppInfo();
    TDM dm;
    if (!dm.fnAccDefConnected({}, true)) return 2;
    dm.Shared.SysVerMajor = 12;
    dm.SysDef.ZenkaiDrive = inst.ShareRoot;
    {
        // The old data set found damaged: its row is red.
        TFbTransaction& tx = dm.IBTransactionDEF();
        tx.Start();
        TFbStatement st(tx, "UPDATE DATALIST SET DATA_STATUS=1 WHERE REC=:REC");
        st.SetInt("REC", inst.DataSets.at(3).Rec);
        st.Execute();
        tx.Commit();
    }
    TDataSentakuBox::Register();

    OnModal<TDataSentakuBox>([](TDataSentakuBox* box) {
        Save(box, "data-selection.png");
        box->SetCurrentRow(0);
        OnModal<TDataSyosaiInfoBox>([](TDataSyosaiInfoBox* d) {
            Save(d, "data-details.png");
            d->CancelButton()->click();
        });
        box->DataInfoClick();
        OnModal<TDataListKensakuBox>([](TDataListKensakuBox* s) {
            Save(s, "search-conditions.png");
            s->reject();
        });
        box->SearchBox()->SetConditions(box->SavedConditions());
        box->SearchBox()->exec();
        OnModal<TServerSentakuBox>([](TServerSentakuBox* c) {
            Save(c, "shared-data-chooser.png");
            c->reject();
        });
        box->ShareChooser()->SetLocation(dmtext::TrimSpaces(DM().SysDef.ZenkaiDrive));
        box->ShareChooser()->exec();
        box->EscapeKey();
    });
    LaunchProcessing(kDataSenkakuName, 1, "SyoriType=3");
    return failures == 0 ? 0 : 1;
}
