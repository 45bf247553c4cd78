// rendo-cli: the wizard's road without windows, for batch use and machines without a display.
// Logs the operator on, opens each named data set with the wizard's checks, writes its link file and
// releases it again, then logs off. Messages go to standard error; one line per data set to standard
// output.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CliUserInterface.h"
#include "app/Startup.h"
#include "app/SystemDef.h"
#include "db/ConnectionSettings.h"
#include "db/DM.h"
#include "db/DataInfomation.h"
#include "db/Logon.h"
#include "export/ExportDriver.h"
#include "export/HojinZeiGenkaDataExport.h"
#include "wizard/DataSetOpening.h"

namespace fs = std::filesystem;

namespace {

// Result codes handed back to a caller, as the wizard hands them: 0 written, 1 stopped, 2 failed.
constexpr int kWritten = 0;
constexpr int kStopped = 1;
constexpr int kFailed = 2;
constexpr int kUsage = 64;

const char* const kUsageText =
    "使い方: rendo-cli [オプション] データフォルダ...\n"
    "\n"
    "会計データの固定資産台帳から減価償却の連動データ(中間ファイル)を作成します。\n"
    "ウィザードと同じインストール(AppInfo.ini、ローカル設定、システムデータベース)を使い、\n"
    "オペレータのログイン、データの接続と権限・データバージョンの確認、作成、データの解放、\n"
    "ログアウトを画面なしで行います。\n"
    "\n"
    "  -o, --output パス        中間ファイル。データフォルダが複数のときは出力フォルダで、\n"
    "                           データフォルダ名.xml を一つずつ作成します。\n"
    "  -u, --operator コード    オペレータコード (環境変数 RENDO_OPERATOR でも指定可)\n"
    "      --password-stdin     パスワードを標準入力の1行目から読みます。\n"
    "                           ほかに環境変数 RENDO_OPERATOR_PASSWORD、なければ端末で入力\n"
    "                           (表示されません)。\n"
    "      --server             クライアント/サーバーで接続します (ローカル設定の SERVER)。\n"
    "  -h, --help               この説明を表示します。\n"
    "\n"
    "標準出力: データフォルダごとに1行 (結果<TAB>データフォルダ<TAB>中間ファイル)。\n"
    "  結果は written (作成済み), stopped (作成中止: 対象データなし等), failed (失敗)。\n"
    "終了コード: すべて作成できたとき 0、それ以外は 1 (中止) または 2 (失敗) のうち大きい方、\n"
    "  引数の誤りは 64。\n";

struct TOptions {
    std::string output;
    std::string operatorCode;
    bool passwordStdin = false;
    bool server = false;
    std::vector<std::string> folders;
};

bool ParseOptions(int argc, char** argv, TOptions& o, std::string& error) {
    if (const char* code = std::getenv("RENDO_OPERATOR")) o.operatorCode = code;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = a + " には値が必要です。";
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (a == "-h" || a == "--help") {
            std::cout << kUsageText;
            std::exit(0);
        } else if (a == "-o" || a == "--output") {
            if (!value(o.output)) return false;
        } else if (a.rfind("--output=", 0) == 0) {
            o.output = a.substr(9);
        } else if (a == "-u" || a == "--operator") {
            if (!value(o.operatorCode)) return false;
        } else if (a.rfind("--operator=", 0) == 0) {
            o.operatorCode = a.substr(11);
        } else if (a == "--password-stdin") {
            o.passwordStdin = true;
        } else if (a == "--server") {
            o.server = true;
        } else if (a == "--") {
            for (++i; i < argc; ++i) o.folders.push_back(argv[i]);
        } else if (!a.empty() && a[0] == '-') {
            error = "不明なオプションです: " + a;
            return false;
        } else {
            o.folders.push_back(a);
        }
    }
    if (o.folders.empty()) {
        error = "データフォルダが指定されていません。";
        return false;
    }
    if (o.output.empty()) {
        error = "中間ファイル (--output) が指定されていません。";
        return false;
    }
    if (o.operatorCode.empty()) {
        error = "オペレータコード (--operator) が指定されていません。";
        return false;
    }
    return true;
}

bool ReadPassword(const TOptions& o, std::string& password) {
    if (o.passwordStdin) {
        if (!std::getline(std::cin, password)) return false;
        if (!password.empty() && password.back() == '\r') password.pop_back();
        return true;
    }
    if (const char* env = std::getenv("RENDO_OPERATOR_PASSWORD")) {
        password = env;
        return true;
    }
    return ReadSecretFromTerminal("パスワード", password);
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    return (ec ? fs::path(path) : p).lexically_normal().string();
}

// Output file of one data set: the given file for a single data set, else <output>/<folder name>.xml.
std::string OutputFor(const TOptions& o, const std::string& folder) {
    if (o.folders.size() == 1 && !fs::is_directory(o.output)) return Absolute(o.output);
    std::string name = fs::path(folder).filename().string();
    if (name.empty()) name = fs::path(folder).parent_path().filename().string();
    return Absolute((fs::path(o.output) / (name + ".xml")).string());
}

// One data set from opening to release. Returns its result code.
int ExportOne(THojinZeiGenkaDataExport& exporter, const std::string& folder, const std::string& output) {
    TOpenDataOutcome opened = OpenDataSetForExport(SystemDef().HostName, folder, exporter.RequiredVersion());
    if (opened.Result != TOpenDataResult::Opened) return kFailed;
    int code = kFailed;
    try {
        HandDataSetToExport(exporter);
        exporter.OutputFile = output;
        exporter.SetDataConnection(&DM().IBDatabaseDAT(), &DM().IBTransactionDAT());
        switch (RunExport(exporter)) {
            case TExportOutcome::Written: code = kWritten; break;
            case TExportOutcome::Stopped: code = kStopped; break;
            case TExportOutcome::Failed:
                UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok, kMsgExportFailed);
                code = kFailed;
                break;
        }
    } catch (const std::exception& e) {
        // Not an export error: the general error report with the error's own text.
        ReportUnexpectedError(e);
        code = kFailed;
    }
    exporter.SetDataConnection(nullptr);
    // Connected for it when closed, so the data set is marked free in every case.
    ReleaseDataSet(folder, true, true);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    TOptions options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::cerr << "rendo-cli: " << error << "\n(rendo-cli --help で使い方を表示します)\n";
        return kUsage;
    }
    for (auto& folder : options.folders) folder = Absolute(folder);
    if (options.folders.size() > 1) {
        std::error_code ec;
        fs::create_directories(options.output, ec);
        if (!fs::is_directory(options.output)) {
            std::cerr << "rendo-cli: 出力フォルダを作成できません: " << options.output << "\n";
            return kUsage;
        }
    }
    std::string password;
    if (!ReadPassword(options, password)) {
        std::cerr << "rendo-cli: パスワードを読み取れません。--password-stdin か RENDO_OPERATOR_PASSWORD で"
                     "指定してください。\n";
        return kUsage;
    }

    TCliUserInterface ui;
    SetUI(&ui);
    auto instance = AcquireSingleInstance();
    if (!instance || !LoadApplicationInformation()) return kFailed;
    auto exporter = std::make_unique<THojinZeiGenkaDataExport>(std::string(), 0);
    if (!CheckExportProduct(*exporter)) return kFailed;
    std::string initError;
    if (!StartupPrepare(initError)) return kFailed;
    TDM dm;
    SystemDef().AppName = kStartupAppName;

    int mode = options.server ? 1 : 0;
    if (TryLogon(dm.LogonDatabase(), mode, options.operatorCode, password) != TLogonResult::LoggedOn) {
        password.assign(password.size(), '\0');
        if (dm.DefConnected()) dm.AccDefDisConnect();
        return kFailed;
    }
    password.assign(password.size(), '\0');
    if (!dm.fnGetSysDef()) {
        dm.DeleteLogonInfo();
        dm.AccDefDisConnect();
        return kFailed;
    }
    dm.LoadGengoList();

    int worst = kWritten;
    for (const auto& folder : options.folders) {
        if (ui.terminateRequested) break;
        std::string output = OutputFor(options, folder);
        int code = ExportOne(*exporter, folder, output);
        const char* word = code == kWritten ? "written" : code == kStopped ? "stopped" : "failed";
        std::cout << word << '\t' << folder << '\t' << (code == kWritten ? output : std::string()) << std::endl;
        worst = std::max(worst, code);
    }
    if (ui.terminateRequested) worst = kFailed;

    if (!dm.DefConnected()) dm.fnAccDefConnected(SystemDef().HostName, true);
    dm.DeleteLogonInfo();
    dm.AccDefDisConnect();
    try {
        exporter->SaveSettings();
    } catch (const std::exception& e) {
        UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok, e.what());
        worst = kFailed;
    }
    SetUI(nullptr);
    return worst;
}
