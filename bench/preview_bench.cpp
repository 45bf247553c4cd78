// The look at the lines before writing (明細の確認) at full size, against the export it previews. Run
// by bench/preview.sh on the data sets of bench/export.sh (export_bench make):
//   preview_bench export DATAFILE OUT   the finish step's export into OUT
//   preview_bench preview DATAFILE      the preview: its lines built, its window shown, then every tab
//                                       scrolled to its last line and that line chosen
// Both start the offscreen window system first, so that their peak memory differs only by what the
// run holds. Each prints its phases.
#include <QAbstractItemModel>
#include <QApplication>
#include <QTabWidget>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "ExportPreviewBox.h"
#include "app/AppInfo.h"
#include "app/SystemDef.h"
#include "db/fb/FbConnection.h"
#include "export/ExportDriver.h"
#include "export/HojinZeiGenkaDataExport.h"
#include "wizard/ExportPreview.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The data set of export_bench make: its period and company.
struct TRun {
    std::unique_ptr<TFbConnection> conn;
    std::unique_ptr<THojinZeiGenkaDataExport> exp;

    explicit TRun(const std::string& dataFile) {
        SetAppInfoDefaults(AppInfo());
        TFbConnectParams p;
        p.Path = dataFile;
        p.User = DefaultDbUserName();
        p.Password = DefaultDbPassword();
        conn = TFbConnection::Attach(p);
        exp = std::make_unique<THojinZeiGenkaDataExport>("", 0);
        exp->CompanyName = "株式会社ゾルメク商事";
        exp->PeriodStart = TDate::FromYmd(2023, 4, 1);
        exp->PeriodEnd = TDate::FromYmd(2024, 3, 31);
        exp->SetDataConnection(conn.get());
    }
};

int Export(const std::string& dataFile, const std::string& out) {
    const auto t0 = Clock::now();
    TRun run(dataFile);
    run.exp->OutputFile = out;
    const TExportOutcome outcome = RunExport(*run.exp);
    const auto t1 = Clock::now();
    std::printf("export %.3f s, outcome %d\n", Seconds(t0, t1), static_cast<int>(outcome));
    return outcome == TExportOutcome::Written ? 0 : 1;
}

int Preview(const std::string& dataFile) {
    const auto t0 = Clock::now();
    TRun run(dataFile);
    TExportPreview preview = BuildExportPreview(*run.exp);
    const std::size_t lines = preview.LineCount();
    const auto t1 = Clock::now();
    TExportPreviewBox box(std::move(preview));
    box.show();
    QCoreApplication::processEvents();
    const auto t2 = Clock::now();
    // Down to the last line of every section and back to the first: blocks read back on demand.
    std::size_t checked = 0;
    for (int tab = 0; tab < box.Tabs()->count(); ++tab) {
        box.Tabs()->setCurrentIndex(tab);
        auto* view = box.Tabs()->widget(tab)->findChild<QTableView*>(QStringLiteral("tblLines"));
        QAbstractItemModel* model = view->model();
        const int last = model->rowCount() - 1;
        for (int row : {last, last / 2, 0}) {
            view->scrollTo(model->index(row, 0));
            view->setCurrentIndex(model->index(row, 0));
            QCoreApplication::processEvents();
            checked += model->index(row, 1).data().toString().isEmpty() ? 0 : 1;
        }
    }
    const auto t3 = Clock::now();
    std::printf(
        "preview %zu lines: built %.3f s, window shown %.3f s (opened after %.3f s), scrolled %.3f s, %zu "
        "rows read\n",
        lines, Seconds(t0, t1), Seconds(t1, t2), Seconds(t0, t2), Seconds(t2, t3), checked);
    return lines > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 3 && args[0] == "export") return Export(args[1], args[2]);
        if (args.size() == 2 && args[0] == "preview") return Preview(args[1]);
        std::cerr << "usage: preview_bench export DATAFILE OUT | preview_bench preview DATAFILE\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "preview_bench: " << e.what() << "\n";
        return 1;
    }
}
