// A database server that goes away during a session: the read operation's network error, the
// reconnection of both databases, and the end of the application when the server stays away.
// Stops and restarts the server of scripts/fbserver, holding the server alone meanwhile; runs only
// with RENDO_TEST_SERVER=1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "ServerTestEnv.h"

namespace fs = std::filesystem;

namespace {

constexpr long kNetworkError = 335544721;

const std::string kConnectionLost =
    "何らかの原因でネットワークが物理的に切断されている か "
    "Firebirdサービス(RDBMS)との通信が切断されました。\r\r[OK]ボタンを押すとアプリケーションの終了処理に"
    "入ります。（[OK]後、何回かメッセージが表示される場合があります）\rアプリケーションが終了しましたら再起動"
    "して下さい。\r";

bool Listening() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(servertest::Port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

std::string PidFile() {
    const char* v = std::getenv("FB_PID_FILE");
    return v && *v ? std::string(v) : std::string(RENDO_SOURCE_DIR) + "/build/fbserver.pid";
}

// The error lines ("Error=<context> [<code>] ...") of the error log, oldest first.
std::vector<std::string> LoggedErrors(const std::string& logDir) {
    const std::string log = ReadFileBytes(logDir + "/ErrFbAccess.log");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < log.size();) {
        auto end = log.find("\r\n", at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        if (line.rfind("Error=", 0) == 0) lines.push_back(line);
        at = end + 2;
    }
    return lines;
}

// The context and engine code of an error line.
std::pair<std::string, long> ContextAndCode(const std::string& line) {
    const auto open = line.find(" [");
    const auto close = line.find(']', open);
    if (open == std::string::npos || close == std::string::npos) return {line, 0};
    return {line.substr(6, open - 6), std::stol(line.substr(open + 2, close - open - 2))};
}

// The client reports a server that went away by the socket call that noticed it.
bool IsNetworkCode(long code) {
    return code == kNetworkError || code == 335544726 || code == 335544727 || code == 335544741;
}

class ServerRestartTest : public DMServerTestBase {
  protected:
    bool NeedsServerAlone() const override { return true; }

    void SetUp() override {
        DMServerTestBase::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!fs::exists(PidFile()) || !Listening()) {
            if (servertest::UnderCi())
                FAIL() << "no server started by scripts/fbserver (" << PidFile() << ")";
            GTEST_SKIP() << "no server started by scripts/fbserver (" << PidFile() << ")";
        }
    }

    void TearDown() override {
        // The other server tests need the server, whatever happened here.
        if (stopped_ && Server("start") == 0) stopped_ = false;
        EXPECT_FALSE(stopped_) << "the server could not be started again";
        DMServerTestBase::TearDown();
    }

    void StopServer() {
        stopped_ = true;
        ASSERT_EQ(Server("stop"), 0);
        ASSERT_FALSE(Listening()) << "the server is still running";
    }

    void StartServer() {
        ASSERT_EQ(Server("start"), 0);
        stopped_ = false;
        ASSERT_TRUE(Listening());
    }

    // A session in client/server mode with the data set open through the server.
    void OpenSession() {
        BuildOnServer(OneDataSet());
        ASSERT_TRUE(dm->fnAccDatConnected({}, Data().Folder)) << FirstMessage();
        ASSERT_TRUE(dm->fnGetAccInfo()) << FirstMessage();
        ASSERT_EQ(dm->fnGetDataBaseVer(), "12.0.0");
        ASSERT_TRUE(ui().messages.empty()) << FirstMessage();
    }

    std::string LogDir() const { return SystemDef().LogDir; }

    // The server outlives the test: it is started without the variables that point into the
    // test's temporary installation.
    int Server(const std::string& verb) const {
        std::string command = "env";
        for (const auto& [name, value] : inst.Environment()) command += " -u " + name;
        command += " " + fixture::ShellQuote(std::string(RENDO_SOURCE_DIR) + "/scripts/fbserver") + " " +
                   verb + " >/dev/null 2>&1";
        return std::system(command.c_str());
    }

  private:
    bool stopped_ = false;
};

// A read operation of either database, run once while its connection is broken and once after.
struct ReadCase {
    const char* context;             // as the error log names it
    std::function<bool(TDM&)> read;  // true when the read succeeded
};

const ReadCase kReads[] = {
    {"TDM.fnGetDataBaseVer", [](TDM& dm) { return dm.fnGetDataBaseVer() == "12.0.0"; }},
    {"TDM.fnGetAccInfo", [](TDM& dm) { return dm.fnGetAccInfo(); }},
    {"TDM.fnGetExistsOpeDefSisetu", [](TDM& dm) { return dm.fnGetExistsOpeDefSisetu(); }},
    {"TDM.fnGetSysDef", [](TDM& dm) { return dm.fnGetSysDef(); }},  // the system database
};

// The server came back before the read: the read fails once with the network error, both
// databases are reopened without a word to the person, and the next read works.
TEST_F(ServerRestartTest, ReadAfterTheServerCameBackReconnectsBothDatabases) {
    for (const auto& c : kReads) {
        SCOPED_TRACE(c.context);
        OpenSession();
        if (HasFatalFailure()) return;
        const std::string dataName = dm->IBDatabaseDAT().ConnectionString();
        const std::size_t logged = LoggedErrors(LogDir()).size();
        StopServer();
        if (HasFatalFailure()) return;
        StartServer();
        if (HasFatalFailure()) return;

        EXPECT_FALSE(c.read(*dm));
        const auto errors = LoggedErrors(LogDir());
        ASSERT_EQ(errors.size(), logged + 1);
        const auto [context, code] = ContextAndCode(errors.back());
        EXPECT_EQ(context, c.context);
        EXPECT_TRUE(IsNetworkCode(code)) << errors.back();
        EXPECT_TRUE(ui().messages.empty()) << FirstMessage();
        EXPECT_FALSE(ui().terminateRequested);
        EXPECT_FALSE(ConnectionLost());
        ASSERT_TRUE(dm->DefConnected());
        ASSERT_TRUE(dm->DatConnected());
        EXPECT_EQ(dm->IBDatabaseDAT().ConnectionString(), dataName);

        EXPECT_TRUE(c.read(*dm));
        EXPECT_EQ(dm->fnGetDataBaseVer(), "12.0.0");
        EXPECT_TRUE(dm->fnGetSysDef());
        EXPECT_TRUE(ui().messages.empty()) << FirstMessage();
        EXPECT_EQ(LoggedErrors(LogDir()).size(), logged + 1);
    }
}

// The server stays away: neither database can be reopened, the connection-lost message is shown
// once for each, and the application is asked to end.
TEST_F(ServerRestartTest, ReadWhileTheServerIsDownEndsTheApplication) {
    for (const auto& c : kReads) {
        SCOPED_TRACE(c.context);
        OpenSession();
        if (HasFatalFailure()) return;
        const std::size_t logged = LoggedErrors(LogDir()).size();
        StopServer();
        if (HasFatalFailure()) return;

        EXPECT_FALSE(c.read(*dm));
        ASSERT_EQ(ui().messages.size(), 2u);
        for (const auto& m : ui().messages) {
            EXPECT_EQ(m.kind, TMsgKind::Error);
            EXPECT_EQ(m.buttons, TMsgButtons::Ok);
            // Client/server mode: no note about the shared server's data.
            EXPECT_EQ(m.text, kConnectionLost);
        }
        EXPECT_TRUE(ui().terminateRequested);
        EXPECT_TRUE(ConnectionLost());
        EXPECT_FALSE(dm->DefConnected());
        EXPECT_FALSE(dm->DatConnected());
        // The read's error and the failed reopening of the system database; the data set's
        // attempt comes after the loss was declared and is dropped.
        const auto errors = LoggedErrors(LogDir());
        ASSERT_EQ(errors.size(), logged + 2);
        EXPECT_EQ(ContextAndCode(errors[logged]).first, c.context);
        EXPECT_TRUE(IsNetworkCode(ContextAndCode(errors[logged]).second)) << errors[logged];
        EXPECT_EQ(ContextAndCode(errors[logged + 1]),
                  std::make_pair(std::string("TDM.fnAccDefConnected"), kNetworkError));

        StartServer();
        if (HasFatalFailure()) return;
        ResetConnectionLost();
    }
}

// The server came back but the data set's file is gone: the system database is reopened, the data
// set is not; the connection-lost message is shown once, after the data set's own failure.
TEST_F(ServerRestartTest, DataSetThatCannotBeReopenedEndsTheApplication) {
    OpenSession();
    if (HasFatalFailure()) return;
    StopServer();
    if (HasFatalFailure()) return;
    fs::rename(Data().DataFile, Data().DataFile + ".away");
    StartServer();
    if (HasFatalFailure()) return;

    EXPECT_EQ(dm->fnGetDataBaseVer(), "0.0.0");
    ASSERT_EQ(ui().messages.size(), 2u);
    EXPECT_EQ(ui().messages[0].text.rfind("ユーザーデータベースの接続処理に失敗しました。", 0), 0u)
        << ui().messages[0].text;
    EXPECT_EQ(ui().messages[1].text, kConnectionLost);
    EXPECT_TRUE(ui().terminateRequested);
    EXPECT_TRUE(ConnectionLost());
    EXPECT_TRUE(dm->DefConnected());
    EXPECT_FALSE(dm->DatConnected());
}

}  // namespace
