#include "db/fb/FbApi.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "db/fb/FbError.h"
#ifdef _WIN32
#include "platform/Platform.h"
#include "platform/WinText.h"
#endif
#include "platform/Signals.h"
#include "util/Cp932.h"
#include "util/TextUtil.h"

namespace fbapi {
namespace {

#ifdef _WIN32
using MasterEntry = Firebird::IMaster*(ISC_EXPORT*)();

// The client library beside the program wins, so that an installation carries the version it was
// tested with; otherwise the one the system finds (an installed client puts it there).
HMODULE LoadClient() {
    static HMODULE client = nullptr;
    if (client) return client;
    const std::wstring beside = platform::win::Wide(platform::ProgramFolder() + "\\fbclient.dll");
    client = LoadLibraryExW(beside.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!client) client = LoadLibraryW(L"fbclient.dll");
    return client;
}

ISC_LONG SqlCode(const ISC_STATUS* errors) {
    using SqlCodeEntry = ISC_LONG(ISC_EXPORT*)(const ISC_STATUS*);
    HMODULE client = LoadClient();
    auto entry =
        client
            ? reinterpret_cast<SqlCodeEntry>(reinterpret_cast<void*>(GetProcAddress(client, "isc_sqlcode")))
            : nullptr;
    return entry ? entry(errors) : 0;
}

Firebird::IMaster* LoadMaster() {
    HMODULE client = LoadClient();
    if (!client) throw std::runtime_error("Firebird client library (fbclient.dll) not found");
    auto entry = reinterpret_cast<MasterEntry>(
        reinterpret_cast<void*>(GetProcAddress(client, "fb_get_master_interface")));
    if (!entry) throw std::runtime_error("fbclient.dll has no fb_get_master_interface");
    return entry();
}
#else
ISC_LONG SqlCode(const ISC_STATUS* errors) {
    return isc_sqlcode(errors);
}

bool SameWord(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The engine's configuration file: in the folder FIREBIRD names, else where the packages put it.
std::string EngineConfigFile() {
    const char* root = std::getenv("FIREBIRD");
    return root && *root ? std::string(root) + "/firebird.conf"
                         : std::string("/etc/firebird/3.0/firebird.conf");
}

// Whether the engine opens a database file for one process alone (its standard mode). In the other
// modes processes share a file and meet in the lock folder, which must then be the common one. Read
// from the file itself: the engine fixes its lock folder when the library starts, before it could be
// asked.
bool EngineKeepsFilesToItself() {
    std::ifstream in(EngineConfigFile());
    std::string line, value;
    while (std::getline(in, line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        const std::size_t equals = line.find('=', start);
        if (equals == std::string::npos) continue;
        std::string key = line.substr(start, equals - start);
        key.erase(key.find_last_not_of(" \t") + 1);
        if (!SameWord(key, "ServerMode")) continue;
        value = line.substr(equals + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t\r") + 1);
    }
    // Not set: the engine's default.
    return value.empty() || SameWord(value, "Super") || SameWord(value, "SuperServer") ||
           SameWord(value, "ThreadedShared");
}

// The programs' own lock folder: per user, and lasting as long as the user's session (not the
// runtime folder, which tests point into folders that go away while the engine still uses them).
std::string OwnLockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/rendo-firebird";
    return "/tmp/rendo-firebird-" + std::to_string(getuid());
}

// The embedded engine keeps its shared files (lock tables, the trace and monitoring areas) in its
// lock folder, /tmp/firebird for every program on the machine. One that a process of another program
// left locked when it died makes every later attach wait forever. Unless FIREBIRD_LOCK says where,
// these programs keep a folder of their own, where the engine's mode allows it; otherwise the common
// folder, or one per user where that may not be written. True when FIREBIRD_LOCK was set here.
bool PrepareLockFolder() {
    if (std::getenv("FIREBIRD_LOCK")) return false;
    std::error_code ec;
    if (EngineKeepsFilesToItself()) {
        const std::string own = OwnLockFolder();
        if (std::filesystem::create_directories(own, ec)) chmod(own.c_str(), 0700);
        if (access(own.c_str(), W_OK | X_OK) == 0) {
            setenv("FIREBIRD_LOCK", own.c_str(), 0);
            return true;
        }
    }
    const char* standard = "/tmp/firebird";
    if (!std::filesystem::exists(standard, ec) || access(standard, W_OK | X_OK) == 0) return false;
    std::filesystem::path own = std::filesystem::temp_directory_path(ec);
    if (ec) own = "/tmp";
    own /= "firebird-" + std::to_string(getuid());
    std::filesystem::create_directories(own, ec);
    setenv("FIREBIRD_LOCK", own.c_str(), 0);
    return true;
}

// The client library answers SIGINT and SIGTERM by shutting its engine down under the running
// program, which then neither ends nor works. The programs take those signals themselves
// (platform/Signals.h); should one reach the library anyway, its shutdown is refused and the
// request left to the program's safe points.
int RefuseSignalShutdown(const int reason, const int, void*) {
    if (reason != fb_shutrsn_signal) return 0;
    platform::RequestStop(SIGTERM);
    return 1;
}

void KeepSignalsFromEngine() {
    ISC_STATUS_ARRAY status{};
    fb_shutdown_callback(status, RefuseSignalShutdown, fb_shut_confirmation, nullptr);
}

// The engine turns UTF-8 file names into the locale's character set. A program that never chose
// a locale runs in "C" (ASCII), where a Japanese folder name cannot be opened at all.
void PrepareFileNameCodeset() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (current && (std::strcmp(current, "C") == 0 || std::strcmp(current, "POSIX") == 0))
        std::setlocale(LC_CTYPE, "C.UTF-8");
}
#endif

}  // namespace

namespace {
std::atomic<bool> g_engineStarted{false};
}  // namespace

Firebird::IMaster* Master() {
#ifdef _WIN32
    static Firebird::IMaster* master = [] {
        Firebird::IMaster* m = LoadMaster();
        g_engineStarted = true;
        return m;
    }();
#else
    static Firebird::IMaster* master = [] {
        // Before the library starts: it reads the lock folder once.
        const bool ownLockFolder = PrepareLockFolder();
        PrepareFileNameCodeset();
        Firebird::IMaster* m = Firebird::fb_get_master_interface();
        if (ownLockFolder) {
            // Reading the configuration fixes it; child processes (another user's among them) choose
            // their own again.
            if (Firebird::IConfigManager* config = m->getConfigManager()) {
                if (Firebird::IFirebirdConf* conf = config->getFirebirdConf()) conf->release();
            }
            unsetenv("FIREBIRD_LOCK");
        }
        KeepSignalsFromEngine();
        g_engineStarted = true;
        return m;
    }();
#endif
    return master;
}

void ShutdownEngine() {
    if (!g_engineStarted.exchange(false)) return;
    Firebird::IProvider* dispatcher = Master()->getDispatcher();
    try {
        Status st;
        // An attachment cut at exit cannot be helped; the wait is bounded so that exit never hangs.
        dispatcher->shutdown(&st, 10000, fb_shutrsn_app_stopped);
    } catch (const Firebird::FbException&) {
    }
    dispatcher->release();
}

Firebird::IUtil* Util() {
    return Master()->getUtilInterface();
}

void Raise(Firebird::IStatus* status, const std::string& sql) {
    throw MakeError(status, sql);
}

EFbError MakeError(Firebird::IStatus* status, const std::string& sql) {
    std::vector<char> buffer(4096);
    Util()->formatStatus(buffer.data(), static_cast<unsigned>(buffer.size()) - 1, status);
    std::string text(buffer.data());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    const ISC_STATUS* errors = status->getErrors();
    long code = (errors && errors[0] == isc_arg_gds) ? static_cast<long>(errors[1]) : 0;
    int sqlCode = errors ? static_cast<int>(SqlCode(errors)) : 0;
    return EFbError(MessageToUtf8(text), sqlCode, code, sql);
}

std::string MessageToUtf8(std::string_view bytes) {
    if (IsUtf8(bytes)) return std::string(bytes);
    return cp932::DecodeLenient(bytes);
}

std::string DatabaseName(const std::string& host, const std::string& path) {
    return host.empty() ? path : host + ":" + path;
}

std::string ServiceName(const std::string& host) {
    return host.empty() ? "service_mgr" : host + ":service_mgr";
}

namespace {

template <class T, class End>
void EndOrRelease(T* p, End end) noexcept {
    try {
        Status st;
        end(p, &st);
    } catch (...) {
        p->release();
    }
}

}  // namespace

void CursorCloser::operator()(Firebird::IResultSet* p) const noexcept {
    EndOrRelease(p, [](Firebird::IResultSet* c, Status* st) { c->close(st); });
}

void StatementFreer::operator()(Firebird::IStatement* p) const noexcept {
    EndOrRelease(p, [](Firebird::IStatement* s, Status* st) { s->free(st); });
}

void TransactionRollback::operator()(Firebird::ITransaction* p) const noexcept {
    EndOrRelease(p, [](Firebird::ITransaction* t, Status* st) { t->rollback(st); });
}

Xpb::Xpb(unsigned kind) {
    Status st;
    builder_ = Guard([&] { return Util()->getXpbBuilder(&st, kind, nullptr, 0); });
}

Xpb::~Xpb() {
    builder_->dispose();
}

Xpb& Xpb::Tag(unsigned char tag) {
    Status st;
    Guard([&] { builder_->insertTag(&st, tag); });
    return *this;
}

Xpb& Xpb::Int(unsigned char tag, int value) {
    Status st;
    Guard([&] { builder_->insertInt(&st, tag, value); });
    return *this;
}

Xpb& Xpb::Str(unsigned char tag, const std::string& value) {
    Status st;
    Guard([&] { builder_->insertString(&st, tag, value.c_str()); });
    return *this;
}

unsigned Xpb::Length() {
    Status st;
    return Guard([&] { return builder_->getBufferLength(&st); });
}

const unsigned char* Xpb::Buffer() {
    Status st;
    return Guard([&] { return builder_->getBuffer(&st); });
}

}  // namespace fbapi
