// rendo-cli: the wizard's road without windows, for batch use and machines without a display.
// Logs the operator on, opens each named data set with the wizard's checks, writes its link file and
// releases it again, then logs off. Messages go to standard error; one line per data set to standard
// output.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CliUserInterface.h"
#include "PhaseClock.h"
#include "ProgressLine.h"
#include "app/Startup.h"
#include "app/SystemDef.h"
#include "db/ConnectionSettings.h"
#include "db/DM.h"
#include "db/DataInfomation.h"
#include "db/DataVerify.h"
#include "db/Logon.h"
#include "db/fb/FbConnection.h"
#include "export/ExportDriver.h"
#include "export/ExportProductCheck.h"
#include "export/HojinZeiGenkaDataExport.h"
#include "platform/Console.h"
#include "platform/Signals.h"
#include "util/RunContext.h"
#include "wizard/DataSetOpening.h"
#include "wizard/WizardSteps.h"

namespace fs = std::filesystem;

namespace {

// Result codes handed back to a caller, as the wizard hands them: 0 written, 1 stopped, 2 failed.
constexpr int kWritten = kResultWritten;
constexpr int kStopped = kResultCancelled;
constexpr int kFailed = kResultFailed;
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
    "                           データフォルダ名.xml を一つずつ作成します (同じ名前のデータ\n"
    "                           フォルダが複数あるときは何も作成せずに終了します)。\n"
    "  -u, --operator コード    オペレータコード (環境変数 RENDO_OPERATOR でも指定可)\n"
    "      --password-stdin     パスワードを標準入力の1行目から読みます。\n"
    "                           ほかに環境変数 RENDO_OPERATOR_PASSWORD、なければ端末で入力\n"
    "                           (表示されません)。\n"
    "      --server             クライアント/サーバーで接続します (ローカル設定の SERVER)。\n"
    "  -h, --help               この説明を表示します。\n"
    "\n"
    "標準出力: データフォルダごとに1行 (結果<TAB>データフォルダ<TAB>中間ファイル)。\n"
    "  結果は written (作成済み), stopped (作成中止: 対象データなし、中断等), failed (失敗)。\n"
    "  パスの中の \\ 、タブ、改行は \\\\ 、\\t 、\\n (復帰は \\r) と書きます。\n"
    "終了コード: すべて作成できたとき 0、それ以外は 1 (中止) または 2 (失敗) のうち大きい方。\n"
    "  作成後の処理 (データの解放、データリストの更新、ログアウト等) に失敗したときも 2\n"
    "  (その行は written のまま、標準エラーに警告)。引数の誤り (ログイン前に分かるもの) は 64。\n"
    "  Ctrl+C (SIGINT) または SIGTERM を受けると、作成中の中間ファイルを破棄し、データを解放して\n"
    "  ログアウトしてから 130 (SIGINT) または 143 (SIGTERM) で終了します。\n"
    "  プログラムが異常終了したとき (データベースの破損等) は、その旨を表示して 2 で終了します。\n";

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

// ---- Fault handling -------------------------------------------------------------------------

// Said on a fatal signal (a crash inside the database engine on a damaged file); the folder of the
// data set in hand is added when there is one.
std::string FatalMessage(const std::string& folder) {
    std::string text = "\nrendo-cli: 異常終了しました。データベースが破損している可能性があります。\n";
    if (!folder.empty()) text += "  データ: " + folder + "\n";
    text +=
        "  ウィザードでデータを選択し直すと、データベースの検証が行われます。ファイルを直接確認するには\n"
        "  gfix -v -full (Firebird の検証) を使ってください。使用中のままになったデータは次回の接続時に\n"
        "  確認されます。\n";
    return text;
}

std::string StopText(int signal) {
    return signal == SIGINT ? "Ctrl+C (SIGINT)" : "SIGTERM";
}

// Ctrl+C and SIGTERM stop the run at its next safe point; fatal signals end it with a message.
// Before anything is held a stop ends the program at once (the password prompt included).
void InstallFaultHandling() {
    platform::WatchStopSignals();
    platform::StopEndsAtOnce(true, [](int signal, platform::TStopEnd) {
        RestoreTerminal();
        const std::string text = "rendo-cli: " + StopText(signal) + " により中断しました。\n";
        platform::WriteStandardError(text);
    });
    platform::InstallFatalSignalMessage(FatalMessage({}), kFailed);
    platform::IgnoreBrokenPipe();
}

// From here on a stop is answered at the safe points: the program holds something.
void StopAtSafePoints() {
    platform::StopEndsAtOnce(false, [](int signal, platform::TStopEnd why) {
        // A hanging call (the database engine waiting on a lock) would otherwise keep the run forever.
        const std::string text =
            "rendo-cli: " + StopText(signal) +
            (why == platform::TStopEnd::NoSafePoint ? " を受けましたが、処理が応答しないため直ちに終了します "
                                                      "(使用中のままのデータは次回の接続時に確認されます)。\n"
                                                    : " を再び受けたため、直ちに終了します。\n");
        platform::WriteStandardError(text);
    });
}

int StopStatus(int signal) {
    return 128 + signal;
}

void ReportStop(int signal) {
    std::cerr << "rendo-cli: " << StopText(signal)
              << " により処理を中止しました "
                 "(作成途中の中間ファイルは残していません。データを解放し、ログアウトしました)。"
              << std::endl;
}

// ---- Arguments ------------------------------------------------------------------------------

// One line of standard output per data set: tabs and line breaks inside a path would break it.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool IsDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Output file of one data set: the given file for a single data set, else <output>/<folder name>.xml.
std::string OutputFor(const TOptions& o, const std::string& folder) {
    if (o.folders.size() == 1 && !IsDirectory(o.output)) return Absolute(o.output);
    std::string name = fs::path(folder).filename().string();
    if (name.empty()) name = fs::path(folder).parent_path().filename().string();
    return Absolute((fs::path(o.output) / (name + ".xml")).string());
}

// Why an output file cannot be written, found before anything runs; empty when it can be tried.
std::string OutputProblem(const std::string& output) {
    return platform::OutputPathProblem(output);
}

// The output files of all data sets, checked before the logon: a bad name, a folder that cannot be
// written, and two data folders of the same name that would overwrite each other's file.
bool PlanOutputs(const TOptions& o, std::vector<std::string>& outputs, std::string& error) {
    if (o.folders.size() > 1) {
        std::error_code ec;
        fs::create_directories(o.output, ec);
        if (!IsDirectory(o.output)) {
            error = "出力フォルダを作成できません: " + o.output +
                    (ec ? " (" + ec.message() + ")" : std::string());
            return false;
        }
    }
    outputs.clear();
    for (const auto& folder : o.folders) {
        const std::string output = OutputFor(o, folder);
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            if (outputs[i] == output) {
                error = "同じ中間ファイルになるデータフォルダが複数あります: " + o.folders[i] + ", " +
                        folder + " → " + output +
                        "\n何も作成していません。データフォルダを分けて実行してください。";
                return false;
            }
        }
        const std::string problem = OutputProblem(output);
        if (!problem.empty()) {
            error = "中間ファイルを作成できません: " + output + "\n" + problem;
            return false;
        }
        outputs.push_back(output);
    }
    return true;
}

// ---- The run --------------------------------------------------------------------------------

// Logs the operator off and closes the system database on every way out; a failure of the logoff is
// reported and makes the run's result a failure.
class TLogonSession {
  public:
    explicit TLogonSession(TDM& dm) : dm_(dm) {}
    ~TLogonSession() {
        try {
            End();
        } catch (...) {
            // A destructor must not throw; End() has reported what failed.
        }
    }
    TLogonSession(const TLogonSession&) = delete;
    TLogonSession& operator=(const TLogonSession&) = delete;

    // False when the logoff failed.
    bool End() {
        if (ended_) return true;
        ended_ = true;
        TCliUserInterface& ui = static_cast<TCliUserInterface&>(UI());
        const int errors = ui.errorsShown;
        try {
            // The window's log-off.
            LogOff();
        } catch (const std::exception& e) {
            UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok,
                             std::string("ログイン情報の削除に失敗しました。\r") + e.what());
            try {
                dm_.AccDefDisConnect();
            } catch (const std::exception&) {
                // The logoff's failure is reported above; the disconnect is only a last try.
            }
        }
        return ui.errorsShown == errors;
    }
    // The logon record is gone already (the operator's settings could not be read).
    void Ended() { ended_ = true; }

  private:
    TDM& dm_;
    bool ended_ = false;
};

struct TDataSetResult {
    int code = kFailed;
    bool releaseFailed = false;  // written, but a step after it failed
};

// Releases the data set (marked free, data list refreshed) on every way out of ExportOne, with the
// window's release step.
class TDataSetHold {
  public:
    TDataSetHold() = default;
    ~TDataSetHold() {
        try {
            Release();
        } catch (...) {
            // A destructor must not throw; Release() has reported what failed.
        }
    }
    TDataSetHold(const TDataSetHold&) = delete;
    TDataSetHold& operator=(const TDataSetHold&) = delete;

    // False when the release reported an error.
    bool Release() {
        if (!opened_) return true;
        TCliUserInterface& ui = static_cast<TCliUserInterface&>(UI());
        const int errors = ui.errorsShown;
        try {
            // The data set opened last is the one in DataPath; the operator stays logged on.
            bool loggedOn = false;
            ReleaseOnClose(opened_, loggedOn);
        } catch (const std::exception& e) {
            opened_ = false;
            UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok,
                             std::string("データの解放に失敗しました。\r") + e.what());
        }
        return ui.errorsShown == errors;
    }

  private:
    bool opened_ = true;
};

// One data set from opening to release.
TDataSetResult ExportOne(THojinZeiGenkaDataExport& exporter, const std::string& folder,
                         const std::string& output) {
    TDataSetResult result;
    platform::InstallFatalSignalMessage(FatalMessage(folder), kFailed);
    TOpenDataOutcome opened = OpenDataSetForExport(SystemDef().HostName, folder, exporter.RequiredVersion());
    Phase("open");
    if (opened.Result != TOpenDataResult::Opened) return result;
    TDataSetHold hold;
    try {
        platform::ThrowIfStopRequested();
        HandDataSetToExport(exporter);
        exporter.OutputFile = output;
        exporter.SetDataConnection(&DM().IBDatabaseDAT(), &DM().IBTransactionDAT());
        const auto progress = TProgressLine::ForStandardError(fs::path(folder).filename().string());
        exporter.SetProgress(progress.get());
        switch (RunExport(exporter)) {
            case TExportOutcome::Written:
                result.code = kWritten;
                break;
            case TExportOutcome::Stopped:
                result.code = kStopped;
                break;
            case TExportOutcome::Failed:
                UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok, kMsgExportFailed);
                result.code = kFailed;
                break;
        }
    } catch (const platform::EStopRequested&) {
        result.code = kStopped;
    } catch (const std::exception& e) {
        // Not an export error: the general error report with the error's own text.
        ReportUnexpectedError(e);
        result.code = kFailed;
    }
    exporter.SetProgress(nullptr);
    exporter.SetDataConnection(nullptr);
    Phase("export");
    const bool released = hold.Release();
    Phase("release");
    if (!released && result.code == kWritten) {
        result.releaseFailed = true;
        std::cerr << "rendo-cli: 警告: 中間ファイルは作成しましたが、その後の処理 "
                     "(データの解放、データリストの更新) でエラーが"
                     "ありました: "
                  << folder << std::endl;
    }
    platform::InstallFatalSignalMessage(FatalMessage({}), kFailed);
    return result;
}

int Run(int argc, char** argv) {
    TOptions options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::cerr << "rendo-cli: " << error << "\n(rendo-cli --help で使い方を表示します)\n";
        return kUsage;
    }
    for (auto& folder : options.folders) folder = Absolute(folder);
    std::vector<std::string> outputs;
    if (!PlanOutputs(options, outputs, error)) {
        std::cerr << "rendo-cli: " << error << "\n";
        return kUsage;
    }

    TCliUserInterface ui;
    SetUI(&ui);
    struct TResetUI {
        ~TResetUI() { SetUI(nullptr); }
    } resetUI;
    // The installation is checked before anybody is asked for a password.
    auto instance = AcquireSingleInstance();
    if (!instance || !LoadApplicationInformation()) return kFailed;
    auto exporter = std::make_unique<THojinZeiGenkaDataExport>(std::string(), 0);
    if (!CheckExportProduct(*exporter)) return kFailed;
    std::string initError;
    if (!StartupPrepare(initError)) return kFailed;
    Phase("installation");

    std::string password;
    if (!ReadPassword(options, password)) {
        std::cerr << "rendo-cli: パスワードを読み取れません。--password-stdin か RENDO_OPERATOR_PASSWORD で"
                     "指定してください。\n";
        return kUsage;
    }

    StopAtSafePoints();
    TDM dm;
    SystemDef().AppName = kStartupAppName;
    // Damaged data sets are found, reported and marked as the wizard's window does it.
    InstallDataVerifyHook();

    int mode = options.server ? 1 : 0;
    const TLogonResult logon = TryLogon(dm.LogonDatabase(), mode, options.operatorCode, password);
    password.assign(password.size(), '\0');
    Phase("logon");
    if (logon != TLogonResult::LoggedOn) {
        if (dm.DefConnected()) dm.AccDefDisConnect();
        return platform::StopSignal() ? StopStatus(platform::StopSignal()) : kFailed;
    }
    TLogonSession session(dm);
    // The window's step after the logon: on failure the logon record is deleted and the system
    // database closed.
    if (!LoadOperatorSettings()) {
        session.Ended();
        return kFailed;
    }
    Phase("operator_settings");

    int worst = kWritten;
    bool stepFailed = false;
    for (std::size_t i = 0; i < options.folders.size(); ++i) {
        if (ui.terminateRequested || platform::StopSignal()) break;
        const TDataSetResult r = ExportOne(*exporter, options.folders[i], outputs[i]);
        const char* word = r.code == kWritten ? "written" : r.code == kStopped ? "stopped" : "failed";
        std::cout << word << '\t' << Escaped(options.folders[i]) << '\t'
                  << (r.code == kWritten ? Escaped(outputs[i]) : std::string()) << std::endl;
        worst = std::max(worst, r.code);
        stepFailed = stepFailed || r.releaseFailed;
    }
    if (ui.terminateRequested) worst = kFailed;

    if (!session.End()) stepFailed = true;
    Phase("log-off");
    if (!SaveRememberedSettings(*exporter)) stepFailed = true;
    Phase("remembered_settings");
    if (const int signal = platform::StopSignal()) {
        ReportStop(signal);
        return StopStatus(signal);
    }
    if (stepFailed) worst = kFailed;
    return worst;
}

int RunInContext(int argc, char** argv) {
    // Everything of this run (settings, logon, the data module's place) lives and ends here.
    const TRunContext context;
    try {
        const int code = Run(argc, argv);
        Phase("end_of_run");
        return code;
    } catch (const platform::EStopRequested& stop) {
        ReportStop(stop.Signal());
        return StopStatus(stop.Signal());
    } catch (const std::exception& e) {
        std::cerr << "rendo-cli: 予期しないエラーで終了しました: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "rendo-cli: 予期しないエラーで終了しました。" << std::endl;
    }
    return kFailed;
}

}  // namespace

// No exception ever leaves the program: whatever escapes the run is reported, after the logon
// session and the data set in hand have been released by their guards.
int main(int argc, char** argv) {
    Phase("start");
    InstallFaultHandling();
    const int code = RunInContext(argc, argv);
    FbShutdownEngine();
    Phase("engine_end");
    return code;
}
