#pragma once
// The data module against the Firebird server of scripts/fbserver on 127.0.0.1 (client/server mode),
// for the server tests. They run only with RENDO_TEST_SERVER=1 (scripts/test starts the server and
// sets it); under CI (CI=true) a server test that cannot run fails instead, unless the run says
// RENDO_TEST_SERVER=0: a later stage whose server tests already ran against the server.
//
// Tests that use the server hold a shared lock on it; a test that stops and restarts the server
// holds it exclusively, so that no other server test (of this run under ctest -j, or of another run)
// loses its connections half-way.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "DMTestEnv.h"

namespace servertest {

inline bool Wanted() {
    const char* v = std::getenv("RENDO_TEST_SERVER");
    return v && std::string(v) == "1";
}

// Under CI a server test that cannot run fails, unless the server tests were left out on purpose.
inline bool UnderCi() {
    const char* v = std::getenv("CI");
    const char* server = std::getenv("RENDO_TEST_SERVER");
    return v && std::string(v) == "true" && !(server && std::string(server) == "0");
}

// The port of the test server (RENDO_TEST_SERVER_PORT, default 3050).
inline int Port() {
    const char* v = std::getenv("RENDO_TEST_SERVER_PORT");
    const int port = v ? std::atoi(v) : 0;
    return port > 0 ? port : 3050;
}

// One lock for the one server of this machine, whatever build folder the tests run from.
inline constexpr const char* kLockFile = "/tmp/rendo-fbserver-tests.lock";

class TServerLock {
  public:
    explicit TServerLock(bool exclusive) {
        fd_ = ::open(kLockFile, O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) return;
        int rc;
        do {
            rc = ::flock(fd_, exclusive ? LOCK_EX : LOCK_SH);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~TServerLock() {
        if (fd_ >= 0) ::close(fd_);  // releases the lock
    }
    TServerLock(const TServerLock&) = delete;
    TServerLock& operator=(const TServerLock&) = delete;
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// The server runs as user "firebird": it must reach and write every database file of the tree.
inline void HandToServer(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    const passwd* pw = getpwnam("firebird");
    ASSERT_NE(pw, nullptr);
    for (fs::path p = root; p.has_relative_path() && p != p.root_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        ASSERT_EQ(chown(e.path().c_str(), pw->pw_uid, pw->pw_gid), 0) << e.path();
    }
    ASSERT_EQ(chown(root.c_str(), pw->pw_uid, pw->pw_gid), 0);
}

}  // namespace servertest

// The data module with an installation handed to the server and opened through it.
class DMServerTestBase : public DMTestBase {
  protected:
    // Exclusive for the tests that stop the server.
    virtual bool NeedsServerAlone() const { return false; }

    void SetUp() override {
        if (!servertest::Wanted()) {
            if (servertest::UnderCi())
                FAIL() << "RENDO_TEST_SERVER is not 1: a server test cannot be skipped under CI";
            GTEST_SKIP() << "RENDO_TEST_SERVER is not 1";
        }
        lock_ = std::make_unique<servertest::TServerLock>(NeedsServerAlone());
        ASSERT_TRUE(lock_->Held()) << servertest::kLockFile;
        DMTestBase::SetUp();
    }

    void TearDown() override {
        DMTestBase::TearDown();
        lock_.reset();
    }

    // Builds the installation once locally, hands it to the server, switches to client/server mode
    // with the host `host` and connects the system database through the server, with the operator's
    // settings read.
    void BuildOnServer(const fixture::TInstallationOptions& options, const std::string& host = "localhost") {
        Build(options);
        dm->AccDefDisConnect();
        servertest::HandToServer(dir_.path());
        TSystemDef& def = SystemDef();
        def.ConnectionMode = 1;
        def.HostName = host;
        ASSERT_TRUE(dm->fnAccDefConnected({}, true)) << FirstMessage();
        ASSERT_TRUE(dm->fnGetSysDef()) << FirstMessage();
    }

    std::string FirstMessage() { return ui().messages.empty() ? std::string() : ui().messages[0].text; }

    // Another client of the server: a connection of its own to a database file, over TCP.
    static std::unique_ptr<TFbConnection> OtherClient(const std::string& file,
                                                      const std::string& host = "localhost") {
        TFbConnectParams p = Params(file);
        p.Host = host;
        return TFbConnection::Attach(p);
    }

  private:
    std::unique_ptr<servertest::TServerLock> lock_;
};
