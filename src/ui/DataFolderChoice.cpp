/*
 * Asks for a folder, starting at SystemDef().SysDir, and stores the chosen path in
 * SystemDef().DataPath. RegisterProgramProcessings enters this choice in the processing registry
 * as the data selection, unless that name is already taken.
 */
#include "DataFolderChoice.h"

#include <QApplication>
#include <QFileDialog>
#include <memory>

#include "WizardProgram.h"
#include "app/SystemDef.h"
#include "wizard/DataSelection.h"

int TDataFolderChoice::ShowModal() {
    QFileDialog dialog(QApplication::activeWindow(), QString::fromUtf8("データ選択"),
                       QString::fromStdString(SystemDef().SysDir));
    dialog.setObjectName(QStringLiteral("DataFolderChoice"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The result is 1 for a chosen folder and 2 otherwise, in which case DataPath keeps its old
    // value.
    const int result = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? 1 : 2;
    if (result == 1) SystemDef().DataPath = dialog.selectedFiles().first().toStdString();
    return result;
}

// Names are compared without regard to case, so a second call adds nothing.
void RegisterProgramProcessings() {
    for (const auto& name : ProcessingRegistry().Names())
        if (QString::fromStdString(name).compare(QLatin1String(kDataSelectionName), Qt::CaseInsensitive) == 0)
            return;
    // The registry does not own what it creates; the last choice window lives until the next one.
    ProcessingRegistry().Register<TDataFolderChoice>(kDataSelectionName, [] {
        static std::unique_ptr<TDataFolderChoice> unit;
        // Deletes the previous unit, so a pointer from an earlier call must not be used
        // afterwards.
        unit = std::make_unique<TDataFolderChoice>();
        return unit.get();
    });
}
