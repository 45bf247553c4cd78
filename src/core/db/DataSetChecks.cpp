/*
 * Answers questions about a data set before or while it is used: may the operator open it, which
 * data version it has, does the password match, is its file damaged, where does it stand in the
 * data list, and does anyone have it open. SQL reads borrow a transaction from conns_ and wrap it
 * in a TOwnedTransaction that is committed explicitly once the statement is gone. Database
 * failures mostly end as a plain answer such as false, 0 or "0.0.0", so callers cannot tell them
 * from a real one. Two of the checks close a connection held in conns_ for a while, so no
 * statement may be open on it when they are called.
 */
#include "db/DataSetChecks.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "app/ProcessingHooks.h"
#include "app/SystemDef.h"
#include "app/UserInterface.h"
#include "db/AccInfo.h"
#include "db/DMText.h"
#include "db/DbConnections.h"
#include "db/DbError.h"
#include "db/Logon.h"
#include "db/OperatorSettings.h"
#include "db/OwnedTransaction.h"
#include "db/fb/FbError.h"
#include "db/fb/FbServices.h"
#include "db/fb/FbSqlText.h"
#include "db/fb/FbStatement.h"

namespace {

// Only A to Z change, so the bytes of UTF-8 characters pass through untouched.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The whole text must be one number that fits an int: "12" gives 12, while "", "12a" and an
// overflowing value give 0.
int DecimalOrZero(const std::string& s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() ? v : 0;
}

}  // namespace

bool TDataSetChecks::IsAllSisetuUser() const {
    return shared_.AllSisetu == 1 || LogonInfo().JobLevel == 9;
}

// Operators with access to everything pass without a query. For the others one matching row is
// enough, and a failed read counts as having none.
bool TDataSetChecks::HasOwnFacility() {
    if (IsAllSisetuUser()) return true;
    int rows = 0;
    const bool read = RunReported(
        "TDM.fnGetExistsOpeDefSisetu", "通常使用するデータ（本・支店）の取得に失敗しました。", [&] {
            TFbTransaction& tx = conns_.DatTransaction();
            TOwnedTransaction own(tx, TTxOnFailure::Rollback);
            {
                TFbStatement st(tx,
                                "SELECT OD.OPCODE,OD.SCODE FROM OPDEFSISETU OD INNER JOIN OPLICENSE OL ON "
                                "(OD.OPCODE=OL.OPCODE) WHERE OD.OPCODE=:OPCODE");
                st.SetInt("OPCODE", SystemDef().OpCode);
                st.Execute();
                while (st.Fetch()) ++rows;
            }
            own.Commit();
        });
    // Rows may already have been counted when the commit fails, so the count is used only if the
    // whole read succeeded.
    return read && rows > 0;
}

std::string TDataSetChecks::DataVersion() {
    std::string result = "0.0.0";
    const bool read =
        RunReported("TDM.fnGetDataBaseVer", "データベースのバージョンの取得に失敗しました。", [&] {
            TFbTransaction& tx = conns_.DatTransaction();
            // Read in a transaction of its own: one left running is ended first.
            if (tx.Active()) tx.Commit();
            TOwnedTransaction own(tx, TTxOnFailure::Rollback);
            {
                TFbStatement st(tx, "SELECT MAJOR,MINOR1,MINOR2 FROM ACCVERSION WHERE REC=1");
                st.Execute();
                if (st.Fetch()) {
                    // Three ints of at most 11 characters, two dots and the terminator need 36
                    // bytes.
                    char buf[48];
                    std::snprintf(buf, sizeof buf, "%d.%d.%d", st.AsInt("MAJOR"), st.AsInt("MINOR1"),
                                  st.AsInt("MINOR2"));
                    result = buf;
                }
            }
            own.Commit();
        });
    // The text may be filled before a failing commit; it is then dropped for "0.0.0", the same
    // answer as for a missing row.
    return read ? result : "0.0.0";
}

bool TDataSetChecks::AskDataPassword() {
    const TSystemDef& sd = SystemDef();
    const std::string& password = AccInf().DataPassword;
    // Settings sources 1 and 3, and a data set without a password, are let through with no prompt.
    if (sd.SettingsSource == 1 || sd.SettingsSource == 3 || password.empty()) return true;
    TPasswordPrompt request;
    request.Caption = "パスワードの確認";
    request.Hint =
        "パスワード(英数字8文字以内)を入力し、[OK]"
        "ボタンを押して下さい。3回続けて失敗すると「データ選択」画面に戻ります。";
    request.MaxLength = 8;
    for (int attempt = 0; attempt < 3; ++attempt) {
        request.Prompt = attempt == 0 ? "パスワードを入力して下さい。" : "正しいパスワードを入力して下さい。";
        request.PromptInRed = attempt > 0;
        std::string entry;
        // Cancelling ends the check at once, whatever attempts are left.
        if (!UI().PromptPassword(request, entry)) return false;
        // The entry box holds at most eight characters.
        std::size_t i = 0, n = 0;
        // Counts characters, not bytes: the lead byte tells the length of each UTF-8 sequence, so
        // three kana advance i by 9 but n by 3. A sequence cut short can push i past the end,
        // which substr tolerates.
        while (i < entry.size() && n < 8) {
            const auto c = static_cast<unsigned char>(entry[i]);
            i += c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
            ++n;
        }
        // The cut comes before the trim, so typed leading spaces use up some of the eight
        // characters. The comparison is case-sensitive.
        if (dmtext::TrimSpaces(entry.substr(0, i)) == password) return true;
    }
    return false;
}

bool TDataSetChecks::ValidateDatabase(int protocol, const std::string& host,
                                      const std::string& databaseFile) {
    const TSystemDef& sd = SystemDef();
    const bool wasConnected = conns_.DatConnected();
    // The validation works on the file through the engine's service, so this process gives up its
    // own data connection first.
    if (wasConnected) conns_.Close(1);
    const std::string& user = sd.DbUserName;
    const std::string& password = sd.DbPassword;
    try {
        // The leading :: is needed, since the method of the same name hides the free function.
        // Protocol 3 passes an empty host.
        const auto problems =
            ::ValidateDatabase(protocol == 3 ? std::string() : host, databaseFile, user, password);
        // Lines of nothing but white space are not problems; a single line with other text makes
        // the database unsound.
        const bool sound = std::none_of(problems.begin(), problems.end(), [](const std::string& line) {
            return line.find_first_not_of(" \t\r\n") != std::string::npos;
        });
        if (wasConnected) conns_.ReconnectDat();
        return sound;
    } catch (const EFbError& e) {
        // A file that cannot be reached is not called damaged.
        return e.EngineCode() == fbcode::kBadDpb || e.EngineCode() == fbcode::kIoError;
    } catch (const std::exception&) {
        return false;  // a validation that could not run vouches for nothing
    }
}

// True means that no damage was found or that no check was made: it is switched off and not
// forced, or no hook is installed.
bool TDataSetChecks::CheckDataBroken(const std::string& host, const std::string& folder, bool force,
                                     bool quiet) {
    if (!force && shared_.DataBrokenCheck != 1) return true;
    if (!HostHooks().DataVerify) return true;
    // Starts as intact, so a hook that leaves the result alone reports no damage.
    int result = 1;
    HostHooks().DataVerify(host, folder, quiet ? 1 : 0, result);
    return result != 0;
}

// Takes the two parts after the first folder named DATA or CB_DATA, in upper or lower case:
// "C:\x\Data\12\3" gives "12" and "3". Parts that do not exist stay empty.
void TDataSetChecks::SplitDataPath(const std::string& folder, std::string& first, std::string& second) {
    first.clear();
    second.clear();
    std::vector<std::string> parts;
    std::string part;
    for (char c : folder) {
        if (c == '/' || c == '\\') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);  // a trailing separator makes no extra part
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string up = dmtext::Upper(parts[i]);
        if (up == "DATA" || up == "CB_DATA") {
            if (i + 1 < parts.size()) first = parts[i + 1];
            if (i + 2 < parts.size()) second = parts[i + 2];
            return;
        }
    }
}

// In local mode both numbers come from the path, so ".../DATA/12/3" gives rec 12 and rowNo 3.
// Otherwise rec is looked up in DATALIST within the operator's group and rowNo stays 0.
void TDataSetChecks::GetDataListRec(const std::string& folder, int& rec, int& rowNo) {
    rec = rowNo = 0;
    if (dmtext::TrimSpaces(folder).empty()) return;
    const TSystemDef& sd = SystemDef();
    if (IsLocalConnection(sd.ConnectionMode)) {
        std::string a, b;
        SplitDataPath(folder, a, b);
        rec = DecimalOrZero(a);
        rowNo = DecimalOrZero(b);
        return;
    }
    if (sd.ConnectionMode > kConnectionGroupServer || !conns_.DefConnected()) return;
    TOwnedTransaction own(conns_.DefTransaction(), TTxOnFailure::Commit);
    try {
        {
            TFbStatement st(conns_.DefTransaction(),
                            "SELECT REC FROM DATALIST WHERE (GROUPID=:GROUPID) AND " +
                                fbsql::UpperBytesEqual("PASNAME", "PASNAME"));
            st.SetInt("GROUPID", sd.GroupId);
            st.SetString("PASNAME", dmtext::Upper(folder));
            st.Execute();
            while (st.Fetch()) rec = st.AsInt("REC");
        }
        own.Commit();
    } catch (const std::exception&) {
        // An unreadable list leaves the entry unknown (0).
    }
}

// Lists the databases attached in the engine and looks for the folder's file among them; kind 0
// means the system database, other kinds the data database. A failed query is reported and also
// answers false, so false does not prove that the file is free.
bool TDataSetChecks::AccDatInConnection(int kind, const std::string& host, bool keepOwn,
                                        const std::string& folder) {
    if (dmtext::TrimSpaces(folder).empty()) return false;
    const TSystemDef& sd = SystemDef();
    const char* message = "データベースの使用情報の取得に失敗しました。";
    const bool server = !IsLocalConnection(sd.ConnectionMode);
    // An empty host is the configured one, as for the connections themselves: asking this process's
    // engine instead would never see what other clients of the server have open.
    const std::string& h = host.empty() ? sd.HostName : host;
    const bool remote = server && !h.empty() && h != "127.0.0.1";

    // The short form of a file name: the server's procedure in the server modes; this platform has no
    // short names, so locally the name is its own canonical path.
    auto shortName = [&](const std::string& name) -> std::string {
        if (!server) {
            std::error_code ec;
            const auto p = std::filesystem::weakly_canonical(name, ec);
            return Lower(ec ? name : p.string());
        }
        // The connection is opened only if it was closed, and is then closed again below. If the
        // conversion fails, the lowercased long name stands in.
        const bool wasConnected = conns_.DefConnected();
        std::string result = Lower(name);
        try {
            if (!wasConnected) conns_.ConnectDef(h);
            TOwnedTransaction own(conns_.DefTransaction(), TTxOnFailure::Rollback);
            {
                TFbStatement st(conns_.DefTransaction(),
                                "SELECT SHORTNAME FROM LONGTOSHORTFILENAME(:LONGNAME)");
                st.SetString("LONGNAME", name);
                st.Execute();
                if (st.Fetch()) result = Lower(st.AsString("SHORTNAME"));
            }
            own.Commit();
        } catch (const EFbError& e) {
            ReportDbError(e, "TDM.ServerLongToShortFileName",
                          "サーバーからのファイル名の変換(LongToShort)に失敗しました。", true);
        } catch (const std::exception& e) {
            ShowErrorDetail("サーバーからのファイル名の変換(LongToShort)に失敗しました。", e.what(),
                            TMsgKind::Error);
        }
        if (!wasConnected) conns_.DisconnectDef();
        return result;
    };

    // Both the target and the listed names go through shortName, because the same file can be
    // spelled in several ways and plain text comparison would miss it.
    const std::string target = shortName(Lower(dmtext::JoinPath(
        folder, kind == 0 ? TDbConnections::SystemDbFileName() : TDbConnections::DataDbFileName())));
    // Our own attachment would show up in the list and look like another user, so it is closed
    // unless the caller wants it counted.
    const bool reopen = !keepOwn && conns_.Connected(kind);
    // Copied before the close, since Attach needs them afterwards to restore the same connection.
    const TFbConnectParams ownParams = conns_.Params(kind);
    bool found = false;
    try {
        if (reopen) conns_.Close(kind);
        // The engine answers this question to its administrator only. This process's own engine
        // trusts the process, so locally the question is asked as the administrator; a server needs
        // a database user with administrator rights.
        std::string user = sd.DbUserName;
        const std::string& password = sd.DbPassword;
        if (!remote) user = "SYSDBA";
        const auto names = AttachedDatabases(remote ? h : std::string(), user, password);
        for (const auto& n : names)
            if (shortName(Lower(n)) == target) found = true;
    } catch (const EFbError& e) {
        ReportDbError(e, "TDM.AccDatInConnection", message, true);
        found = false;
    } catch (const std::exception& e) {
        ShowErrorDetail(message, e.what(), TMsgKind::Error);
        found = false;
    }
    // Placed after the handlers so that the connection comes back even when the listing failed. A
    // failure here is reported but does not change the answer.
    if (reopen) {
        try {
            conns_.Attach(kind, ownParams);
        } catch (const EFbError& e) {
            ReportDbError(e, "TDM.AccDatInConnection", message, true);
        }
    }
    return found;
}
