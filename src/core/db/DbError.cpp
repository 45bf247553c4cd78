#include "db/DbError.h"

#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <string_view>

#include "app/SystemDef.h"
#include "db/fb/FbError.h"
#include "platform/Platform.h"
#include "util/Cp932.h"
#include "util/RunContext.h"
#include "util/TextUtil.h"

namespace {

constexpr long kInternalConsistency = 335544333;
constexpr long kNetworkError = 335544721;

constexpr int kForceCloseTries = 5;

const char* const kRestartText =
    "\r\r[OK]ボタンを押すとアプリケーションの終了処理に入ります。（[OK]"
    "後、何回かメッセージが表示される場合があり"
    "ます）\rアプリケーションが終了しましたら再起動して下さい。\r";
const char* const kNetworkLostText =
    "何らかの原因でネットワークが物理的に切断されている か Firebirdサービス(RDBMS)との通信が切断されました。";
const char* const kSharedServerNote = "\r※注意 共有サーバーのデータ利用時は自動保管されません。\r";

struct TConnectionState {
    bool Lost = false;
    IDbReconnect* Reconnect = nullptr;
};

TConnectionState& Connection() {
    return TRunContext::Current().Part<TConnectionState>();
}

std::string NowText() {
    const std::time_t now = std::time(nullptr);
    const std::tm local = platform::LocalTime(now);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &local);
    return buf;
}

// A log entry is two lines whatever the engine put into its message.
std::string OnOneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

// Code page 932 form of a log text. A character the code page cannot hold becomes "?": the report
// must not fail over one character of an engine message or a path.
std::string EncodeForLog(const std::string& utf8) {
    try {
        return cp932::Encode(utf8);
    } catch (const cp932::CodecError&) {
        // Falls through to the character-wise form below.
    }
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t n = Utf8SequenceLength(utf8, i);
        if (n == 0) {
            out += '?';
            ++i;
            continue;
        }
        try {
            out += cp932::Encode(std::string_view(utf8).substr(i, n));
        } catch (const cp932::CodecError&) {
            out += '?';
        }
        i += n;
    }
    return out;
}

std::string DatDatabaseName() {
    if (!Connection().Reconnect) return {};
    try {
        return Connection().Reconnect->DatDatabaseName();
    } catch (...) {
        // The report goes on without the data set's name.
        return {};
    }
}

// Writes the entry to the error log and the last-error file. False when either could not be written.
bool WriteLogFiles(const std::string& header, const std::string& error) {
    const std::string& dir = SystemDef().LogDir;
    // An unset log folder must not turn into the file system's root.
    if (dir.empty()) return false;
    const std::string bytes = EncodeForLog(header) + "\r\n" + EncodeForLog(error) + "\r\n";
    const std::string base = dir + platform::kSeparator + kErrorLogStem;
    bool ok = true;
    {
        std::ofstream log(base + ".log", std::ios::binary | std::ios::app);
        log << bytes;
        log.flush();
        ok = ok && log.good();
    }
    {
        std::ofstream last(base + ".txt", std::ios::binary | std::ios::trunc);
        last << bytes;
        last.flush();
        ok = ok && last.good();
    }
    return ok;
}

void LogReport(const EFbError& error, const std::string& context, const std::string& explanation) {
    const TSystemDef& def = SystemDef();
    // The serial number and the shared data version are never filled by this program; the log
    // keeps their fields for the readers of the accounting product's logs.
    const std::string header = NowText() + "," + def.PcName + "," + std::to_string(def.OpCode) +
                               ",Serial=" + ",AppVer=" + kAppVersionText + ",DBName=" + def.HostName + ":" +
                               DatDatabaseName() + ",DataVer=";
    const std::string line = "Error=" + context + " [" + std::to_string(error.EngineCode()) + "] (" +
                             std::to_string(error.SqlCode()) + ") " + explanation + "," +
                             error.EngineMessage();
    const std::string headerLine = OnOneLine(header);
    const std::string errorLine = OnOneLine(line);
    bool written = false;
    try {
        written = WriteLogFiles(headerLine, errorLine);
    } catch (...) {
        written = false;
    }
    // The person still gets the message; the entry goes where an operator can still find it.
    if (!written) std::cerr << "ErrFbAccess: " << headerLine << "\n" << errorLine << std::endl;
}

std::string ConnectionLostMessage() {
    std::string text = std::string(kNetworkLostText) + kRestartText;
    if (IsLocalConnection(SystemDef().ConnectionMode)) text += kSharedServerNote;
    return text;
}

void TerminateAfterLoss(const std::string& text) {
    Connection().Lost = true;
    UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok, text);
    UI().RequestTerminate();
}

// Closes a connection that still reports itself open; errors of the close are of no interest.
template <typename Connected, typename Close>
void ForceClose(Connected connected, Close close) {
    for (int i = 0; i < kForceCloseTries; ++i) {
        bool open = true;
        try {
            open = connected();
        } catch (...) {
            // A lost connection answers with errors; it is closed all the same.
        }
        if (!open) return;
        try {
            close();
        } catch (...) {
            // The next round asks again whether it is still open.
        }
    }
}

bool Safely(const std::function<bool()>& call) {
    try {
        return call();
    } catch (...) {
        // Called while the connection is being given up: any error means no.
        return false;
    }
}

void Reconnect() {
    IDbReconnect* db = Connection().Reconnect;
    if (!db) {
        TerminateAfterLoss(ConnectionLostMessage());
        return;
    }
    ForceClose([db] { return db->SysConnected(); }, [db] { db->ForceCloseSys(); });
    bool failed = Safely([db] { return db->SysConnected(); });
    if (!failed) failed = !Safely([db] { return db->ConnectSys(); });
    if (failed) TerminateAfterLoss(ConnectionLostMessage());

    ForceClose([db] { return db->DatConnected(); }, [db] { db->ForceCloseDat(); });
    bool datFailed = false;
    if (Safely([db] { return db->DatHasParams(); })) {
        datFailed = Safely([db] { return db->DatConnected(); });
        if (!datFailed) datFailed = !Safely([db] { return db->ConnectDat(); });
    }
    // A lost system database is told twice: once above and once here.
    if (failed || datFailed) TerminateAfterLoss(ConnectionLostMessage());
}

}  // namespace

void SetDbReconnect(IDbReconnect* reconnect) {
    Connection().Reconnect = reconnect;
}

bool ConnectionLost() {
    return Connection().Lost;
}

void ResetConnectionLost() {
    Connection().Lost = false;
}

// The client names a lost connection by the socket call that noticed: a server that went away closes
// the socket, so the next call usually fails reading or writing rather than with the general network
// error, and every one of them needs the same reconnection.
bool IsNetworkError(long code) {
    return code == kNetworkError || code == 335544726 /* read */ || code == 335544727 /* write */ ||
           code == 335544741 /* connection lost to database */;
}

void ReportDbError(const EFbError& error, const std::string& context, const std::string& message,
                   bool allowReconnect) {
    if (Connection().Lost) return;
    const long code = error.EngineCode();
    const std::string explanation = DbErrorText(code, error.SqlCode());
    LogReport(error, context, explanation);

    if (code == kInternalConsistency) {
        std::string text = explanation + kRestartText;
        if (IsLocalConnection(SystemDef().ConnectionMode)) text += kSharedServerNote;
        TerminateAfterLoss(text);
        return;
    }
    if (!IsNetworkError(code) && !message.empty()) {
        ShowErrorDetail(
            message,
            "IBXエラーコード:" + std::to_string(code) + "\r" + error.EngineMessage() + "\r" + explanation,
            TMsgKind::Error);
    }
    if (allowReconnect && IsNetworkError(code)) Reconnect();
}

void ShowErrorDetail(const std::string& message, const std::string& detail, TMsgKind kind) {
    if (message.empty() && detail.empty()) return;
    std::string text = message;
    if (!detail.empty()) text += "\r\r[詳細情報]\r" + detail;
    UI().ShowMessage(kind, TMsgButtons::Ok, text);
}

bool RunReported(const std::string& context, const std::string& message, const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const EFbError& e) {
        ReportDbError(e, context, message, true);
    } catch (const std::exception& e) {
        ShowErrorDetail(message, e.what(), TMsgKind::Error);
    }
    return false;
}

void ShowCommaLines(const std::string& text, TMsgKind kind) {
    std::string_view rest(text);
    if (const auto cut = rest.find("//"); cut != std::string_view::npos) rest = rest.substr(0, cut);
    std::string shown;
    for (;;) {
        const auto comma = rest.find(',');
        shown.append(rest.substr(0, comma));
        shown += '\r';
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    UI().ShowMessage(kind, TMsgButtons::Ok, shown);
}

std::string GetPcName() {
    const TSystemDef& def = SystemDef();
    if (def.ConnectionMode == kConnectionGroupServer)
        return def.WindowsUser.empty() ? "ANONYMOUS" : def.WindowsUser;
    std::string name = platform::ComputerName();
    if (name.empty()) return "PCNAME-ERROR";
    if (name.size() > 200) name.resize(200);
    return name;
}
