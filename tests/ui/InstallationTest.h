#pragma once
// What the window tests on a built installation share: a run context and a temporary folder per test
// function, the installation with the program pointed at it, and, once the administrator is logged on,
// the data module. A test class derives from it and calls Begin from init and End from cleanup; what it
// puts into the run context (registered processings, an installed user interface) it puts there in
// init, after Begin, and takes away in cleanup, before End.
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "Installation.h"
#include "Session.h"
#include "app/AppInfo.h"
#include "app/SystemDef.h"
#include "db/DM.h"
#include "util/RunContext.h"

class TInstallationTest : public QObject {
  protected:
    std::unique_ptr<TRunContext> context_;
    std::unique_ptr<QTemporaryDir> dir_;
    fixture::TInstallation inst_;
    std::unique_ptr<fixture::TScopedInstallationEnv> env_;
    std::unique_ptr<TDM> dm_;

    // The program's state as at its start, in a run context of the test's own, and a fresh folder.
    void Begin() {
        context_ = std::make_unique<TRunContext>();
        dir_ = std::make_unique<QTemporaryDir>();
    }

    // Everything the test set goes with its run context.
    void End() {
        dm_.reset();
        env_.reset();
        dir_.reset();
        context_.reset();
    }

    // Builds the installation in the folder named name below the test's folder, in place of the one
    // before, and points the program at it.
    void MakeInstallation(const fixture::TInstallationOptions& options,
                          const QString& name = QStringLiteral("inst")) {
        dm_.reset();
        env_.reset();
        inst_ = fixture::BuildInstallation(dir_->filePath(name).toStdString(), options);
        env_ = std::make_unique<fixture::TScopedInstallationEnv>(inst_);
    }

    // The administrator logged on, and the data module started with the system database connected.
    void LogOn() {
        FillLoggedOnSession(inst_);
        dm_ = std::make_unique<TDM>();
        QVERIFY(dm_->fnAccDefConnected({}, true));
        dm_->Shared.SysVerMajor = 12;
    }
};
