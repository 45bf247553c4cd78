/*
 * Takes an operator from a typed code and password to a confirmed logon, and takes over the
 * data-server settings that the connection uses. TryLogon reads the settings of the chosen mode,
 * turns away unusable input before it touches the server, connects through ConnectSystemDatabase,
 * runs the logon procedure and then reads the operator's details. The results go into two shared
 * places, SystemDef() and LogonInfo(), which describe a logged-on operator once TryLogon has
 * returned LoggedOn. ApplyServerSettings changes the same SystemDef() and saves the section of the
 * current mode.
 */
#include "db/Logon.h"

#include <charconv>
#include <optional>
#include <vector>

#include "app/ProductSettings.h"
#include "app/SystemDef.h"
#include "app/UserInterface.h"
#include "db/ConnectionSettings.h"
#include "db/DbError.h"
#include "db/OwnedTransaction.h"
#include "db/fb/FbError.h"
#include "db/fb/FbStatement.h"
#include "platform/Platform.h"
#include "util/RunContext.h"
#include "util/TextUtil.h"

namespace {

constexpr int kAppVersion = 2;  // the version number this program gives the logon procedure

constexpr const char* kWrongCode =
    "コードまたはパスワードが違います。\r正しいコードまたはパスワードを入力して下さい。";
constexpr const char* kAlreadyLoggedOn =
    "指定したユーザーは既にシステムへログインしているため、ログインできませんでした。";
constexpr const char* kPressServerSettings = "[サーバー設定]ボタンを押して正しい情報を入力して下さい。";
constexpr const char* kConnectFailed = "財務システムデータベースの接続処理に失敗しました。";

// The number the code field holds; 0 when it is not one.
std::int32_t CodeNumber(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    // A second "+" makes the text no number. A minus sign is left to from_chars, so "-5" gives -5,
    // which TryLogon refuses together with the other codes below 10.
    if (s.empty() || s.front() == '+') return 0;
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The digits must reach the end of the text: "0012" gives 12, while "12a", "12 " with its
    // trailing blank and a number too large for 32 bits give 0.
    return ec == std::errc() && end == s.data() + s.size() ? v : 0;
}

void Error(const std::string& text) {
    UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok, text);
}

void ShowConnectFailure(const std::vector<std::string>& lines) {
    TMessage2InfoRec rec;
    rec.Kind = 2;     // information
    rec.Buttons = 4;  // OK
    rec.Caption = "情報";
    for (const auto& line : lines) rec.Lines.push_back(TMessageLine{line, 0, {}});
    UI().ShowMessage2(rec);
}

std::string FailedText() {
    std::string text = "ログイン処理に失敗しました。\r%sを終了します。";
    // The literal must keep its "%s": without it find returns npos and replace throws.
    text.replace(text.find("%s"), 2, SystemDef().AppName);
    return text;
}

// Name, office flag and favourites of the operator; a failure leaves them as they were.
void ReadOperatorName(TFbTransaction& tx, std::int32_t groupId, std::int32_t loginCode) {
    try {
        TOwnedTransaction own(tx, TTxOnFailure::Rollback);
        std::string name;
        {
            // The block ends the statement before the transaction is committed; ReadOperatorFlags
            // and TryLogon keep the same order.
            TFbStatement q(tx,
                           "SELECT OPNAME,JIMUSHO,OKINIIRI FROM OPERATOR\n"
                           "WHERE GROUPID=:GROUPID\n"
                           "AND OPCODE=:OPCODE");
            q.SetInt("GROUPID", groupId);
            q.SetInt("OPCODE", loginCode);
            q.Execute();
            while (q.Fetch()) {
                name = q.AsString("OPNAME");
                LogonInfo().OfficeOperator = q.AsInt("JIMUSHO") == 1;
                LogonInfo().Favourites = q.AsInt("OKINIIRI");
            }
        }
        own.Commit();
        // Set after the commit, so a failed read does not touch the name. When no row matches, the
        // name becomes empty.
        SystemDef().OpName = name;
    } catch (const std::exception&) {
        // The name is only shown; the logon stands without it.
    }
}

// Unlike ReadOperatorName this lets errors out. They reach the handlers in TryLogon and the result
// is Failed, so no logon is completed with rights that could not be read.
void ReadOperatorFlags(TFbTransaction& tx, std::int32_t groupId, std::int32_t loginCode) {
    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    {
        TFbStatement q(tx,
                       "SELECT MYNUMBER_ADM,SHONIN FROM OPERATOR\n"
                       "WHERE (GROUPID=:GROUPID) AND (OPCODE=:OPCODE)");
        q.SetInt("GROUPID", groupId);
        q.SetInt("OPCODE", loginCode);
        q.Execute();
        while (q.Fetch()) {
            LogonInfo().MyNumberAdmin = q.AsInt("MYNUMBER_ADM") == 1;
            LogonInfo().Approver = q.AsInt("SHONIN") == 1;
        }
    }
    own.Commit();
}

// NUM of LOGONUSERTEST.
constexpr std::int32_t kLogonAlreadyOn = -3;  // the operator is logged on elsewhere
constexpr std::int32_t kLogonRefused = -1;    // no such code, or the wrong password
// TryLogon tests the two named refusals first; another number, such as 2 or -2, fails here and
// keeps the window open without a message.
bool LogonAccepted(std::int32_t num) {
    return num == 0 || num == 1;
}

}  // namespace

TLogonInfo& LogonInfo() {
    return TRunContext::Current().Part<TLogonInfo>();
}

bool ConnectSystemDatabase(ILogonDatabase& db) {
    try {
        // Closing first makes the new connection use the host now in SystemDef(). It stands inside
        // the try so that an error while closing is explained in the same box.
        db.SysDisconnect();
        return db.SysConnect(SystemDef().HostName);
    } catch (const EFbError& e) {
        const long code = e.EngineCode();
        // These two codes get a list of likely causes that depends on the mode; other codes are
        // shown as a number with the text of DbErrorText.
        if (code == fbcode::kIoError || code == 335544721) {
            if (IsLocalConnection(SystemDef().ConnectionMode))
                ShowConnectFailure({"ログイン処理に失敗しました。以下の理由が考えられます。",
                                    "１）データファイルが見つからない。",
                                    "２）別のプロセスがデータファイルを使用中。"});
            else
                ShowConnectFailure(
                    {"ログイン処理に失敗しました。以下の理由が考えられます。",
                     "１）サーバー上でFireBirdサービスが起動しているか確認して下さい。",
                     "２）ログイン画面の[サーバー設定]"
                     "ボタンを押して正しい情報が設定されているか確認して下さい。",
                     "３）Windowsファイヤーウォール(市販のセキュリティソフト含む)が有効の場合は、"
                     "このアプリケーションがサーバーと通信できる状態か確認して下さい。"});
        } else {
            ShowConnectFailure(
                {kConnectFailed, "[例外内容]",
                 "(IBXエラーコード:" + std::to_string(code) + ") " + DbErrorText(code, e.SqlCode())});
        }
    } catch (const std::exception& e) {
        ShowConnectFailure({kConnectFailed, "[例外内容]", e.what()});
    }
    return false;
}

TLogonResult TryLogon(ILogonDatabase& db, int mode, const std::string& opCodeText,
                      const std::string& password) {
    TSystemDef& def = SystemDef();
    // Any value but 1 counts as stand-alone, so the mode stored and read below is 0 or 1.
    mode = mode == 1 ? 1 : 0;
    def.ConnectionMode = static_cast<std::uint8_t>(mode);
    // Must come before the checks of HostName and SysDir, which test the settings of the mode just
    // chosen.
    ReadConnectionSection(mode);

    const std::int32_t code = CodeNumber(opCodeText);
    // The lowest code let through is 10. This also catches the 0 that CodeNumber gives for text
    // that is not a number, before a connection is tried.
    if (code <= 9) {
        Error(kWrongCode);
        return TLogonResult::StayFocusCode;
    }
    if (mode == 1) {
        if (def.HostName.empty()) {
            Error(std::string("データサーバーのコンピュータ名が設定されていません。\r") +
                  kPressServerSettings);
            return TLogonResult::Stay;
        }
        if (def.SysDir.empty()) {
            Error(std::string("データサーバー上のデータパスが設定されていません。\r") + kPressServerSettings);
            return TLogonResult::Stay;
        }
    }
    if (!ConnectSystemDatabase(db)) return TLogonResult::Stay;

    TFbTransaction& tx = db.SysTransaction();
    // Declared outside the try so that the handlers can end it, and optional because starting it
    // can itself throw; they then find it empty.
    std::optional<TOwnedTransaction> own;
    try {
        own.emplace(tx, TTxOnFailure::Rollback);
        // Cleared before the procedure runs, so a refused logon leaves no earlier operator code
        // behind.
        def.OpCode = 0;
        std::optional<std::int32_t> num;
        std::int32_t loginCode = 0, jobLevel = 0;
        {
            TFbStatement q(tx,
                           "SELECT NUM,LOGINCODE,JOBLEVEL FROM "
                           "LOGONUSERTEST(:PCNAME,:GROUPID,:OPCODE,:APPVERSION,:PASWORD)");
            q.SetString("PCNAME", def.PcName);
            q.SetInt("GROUPID", def.GroupId);
            q.SetInt("OPCODE", code);
            q.SetInt("APPVERSION", kAppVersion);
            q.SetString("PASWORD", password);
            q.Execute();
            if (q.Fetch()) {
                num = q.AsInt("NUM");
                loginCode = q.AsInt("LOGINCODE");
                jobLevel = q.AsInt("JOBLEVEL");
            }
        }
        // Committed before the answer is judged, so what the procedure did is kept for a refusal
        // too, and the transaction is free for the two operator reads, which each take it again.
        own->Commit();

        // When the procedure returned no row, num is empty and compares unequal to both refusal
        // codes; the test for an empty num below then ends the attempt.
        if (num == kLogonAlreadyOn) {
            Error(kAlreadyLoggedOn);
            return TLogonResult::Stay;
        }
        if (num == kLogonRefused) {
            Error(kWrongCode);
            return TLogonResult::StayFocusCode;
        }
        if (!num || !LogonAccepted(*num)) return TLogonResult::Stay;

        TLogonInfo& info = LogonInfo();
        // Reset before the reads below, because ReadOperatorName and ReadOperatorFlags write
        // straight into this record and leave its fields alone when no row matches.
        info = TLogonInfo{};
        // The group and the operator's code share one number: group 3 with code 25 gives 30025.
        // The OPERATOR table is still searched with the two parts separately.
        def.OpCode = def.GroupId * 10000 + loginCode;
        def.OpName.clear();
        ReadOperatorName(tx, def.GroupId, loginCode);
        info.JobLevel = jobLevel;
        info.OwnCode = loginCode;
        ReadOperatorFlags(tx, def.GroupId, loginCode);
        info.ServerTempDir =
            mode == 1 ? platform::DrivePart(def.SysDir) + ProductSettings().ServerTempDir : "";
        // Last step, so a refused or failed logon does not change the stored mode.
        WriteConnectMode(mode);
        return TLogonResult::LoggedOn;
    } catch (const EFbError& e) {
        // The transaction ends before the report, because the report may close and reopen both
        // databases.
        if (own) own->EndAfterFailure();
        ReportDbError(e, "TLogonBox.OKBtnClick", "", true);
        Error(FailedText());
    } catch (const std::exception& e) {
        if (own) own->EndAfterFailure();
        ShowErrorDetail(FailedText(), e.what(), TMsgKind::Error);
    }
    return TLogonResult::Failed;
}

bool ApplyServerSettings(const std::string& hostText, const std::string& drive, const std::string& dataFolder,
                         const std::string& user, const std::string& password) {
    auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    TSystemDef& def = SystemDef();
    // The values enter SystemDef() before they are checked. A false result therefore means that
    // nothing was written to the settings file, not that SystemDef() is unchanged.
    def.HostName = lower(hostText);
    // Lower-casing a folder name names another folder where letter case counts.
    def.SysDir = platform::HasDrives() ? lower(drive + dataFolder) : drive + dataFolder;
    def.DbUserName = AsciiUpper(user);
    def.DbPassword = lower(password);
    def.GoGlobal = false;
    def.GroupMode = false;
    if (IsLocalConnection(def.ConnectionMode)) {
        def.HostName.clear();
    } else if (TrimBlanks(hostText).empty()) {
        UI().ShowMessage(TMsgKind::Error, TMsgButtons::Yes,
                         "コンピュータ名が指定されていません。\r入力してください。");
        return false;
    }
    if (TrimBlanks(user).empty()) {
        Error("データベースのユーザーが指定されていません。\r入力してください。");
        return false;
    }
    if (TrimBlanks(password).empty()) {
        Error("データベースのパスワードが指定されていません。\r入力してください。");
        return false;
    }
    // Reached after all checks have passed, so a section with a blank user or password is not
    // saved from here.
    WriteConnectionSection();
    return true;
}
