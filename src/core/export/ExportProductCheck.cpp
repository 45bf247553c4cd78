/*
 * Decides at start-up whether the program may go on, and shows an error box before each refusal.
 */
#include "export/ExportProductCheck.h"

#include "app/AppInfo.h"
#include "app/UserInterface.h"
#include "app/VersionCheck.h"
#include "export/ComDataExport.h"

bool CheckExportProduct(const TComDataExport& exporter) {
    if (exporter.TargetName().empty()) {
        UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok,
                         "起動情報の初期化に失敗しました。アプリケーションを強制終了します。");
        return false;
    }
    // ReadInstalledProductValue gives an empty string when the registry cannot be read, so a
    // missing product arrives here as an empty version.
    if (!VersionAtLeast(exporter.ProductVersion(), exporter.RequiredVersion())) {
        UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok,
                         "このアプリケーションはインストールされている「" + AppInfo().ZaimuAppTitle +
                             "」のバージョンに対応していません。\rバージョン:" + exporter.RequiredVersion() +
                             "以降をインストールしてください。\r\rアプリケーションを強制終了します。");
        return false;
    }
    return true;
}
