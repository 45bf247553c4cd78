/*
 * Runs the start-up steps that come before any window, each showing its own message and reporting
 * failure through its return value. LoadApplicationInformation has to succeed before
 * StartupPrepare, which builds folder and file names from AppInfo(). The caller must keep the lock
 * from AcquireSingleInstance for as long as other copies are to be kept out.
 */
#include "app/Startup.h"

#include <exception>

#include "app/AppInfo.h"
#include "app/LocalSettings.h"
#include "app/ProductSettings.h"
#include "app/SystemDef.h"
#include "app/UserInterface.h"

std::unique_ptr<platform::NamedLock> AcquireSingleInstance() {
    struct Probe {
        const char* name;
        const char* message;
    } probes[] = {
        {kMutexProduct, "ヴォルリン財務が起動しています。同時に起動することは出来ません。"},
        {kMutexTools, "ヴォルリン財務ツールが起動しています。同時に起動することは出来ません。"},
        {kMutexSelf, "アプリケーションは既に起動しています。"},
    };
    for (const auto& p : probes) {
        if (platform::NamedLockExists(p.name)) {
            UI().ShowMessage(TMsgKind::Information, TMsgButtons::Ok, p.message);
            return nullptr;
        }
    }
    auto lock = platform::NamedLock::Acquire(kMutexSelf);
    // Lost the race to a second copy started at the same moment.
    if (!lock)
        UI().ShowMessage(TMsgKind::Information, TMsgButtons::Ok, "アプリケーションは既に起動しています。");
    return lock;
}

bool LoadApplicationInformation() {
    int result = LoadAppInfo(platform::ExecutablePath(), AppInfo());
    const char* message = nullptr;
    if (result == 0)
        message =
            "アプリケーションの設定ファイル(AppInfo.ini)"
            "が見つかりませんでした。\rアプリケーションを強制終了します。";
    else if (result == -1)
        message =
            "アプリケーションの設定ファイル(AppInfo.ini)"
            "の値を参照できませんでした。\rアプリケーションを強制終了します。";
    else if (result != 1)
        message =
            "アプリケーションの設定ファイル(AppInfo.ini)"
            "を参照できませんでした。\rアプリケーションを強制終了します。";
    if (message) {
        UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok, message);
        return false;
    }
    // Must come before CopyProductSettings, which chooses the grid colours by OemEdition.
    if (AppInfo().ApplicationOEM == "KestralData") SystemDef().OemEdition = 1;
    CopyProductSettings();
    return true;
}

bool StartupPrepare(std::string& initErrorText, const std::function<void()>& furtherSteps) {
    // Set beforehand so that a failure without a text of its own, such as an error from
    // furtherSteps, still has a message; Fail replaces it with a more exact one.
    initErrorText = "アプリケーションの初期化に失敗しました。\r" + StartupAppName() + "を終了します。";
    try {
        PrepareFoldersAndLocalSettings(initErrorText);
        // Tested first because calling an empty std::function throws.
        if (furtherSteps) furtherSteps();
        return true;
    } catch (...) {
        UI().ShowMessage(TMsgKind::Error, TMsgButtons::Yes, initErrorText);
        return false;
    }
}
