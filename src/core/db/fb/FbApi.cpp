#include "db/fb/FbApi.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "db/fb/FbError.h"
#include "util/Cp932.h"
#include "util/TextUtil.h"

namespace fbapi {
namespace {

#ifdef _WIN32
using MasterEntry = Firebird::IMaster*(ISC_EXPORT*)();

std::wstring ProgramFolderW() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// The client library beside the program wins, so that an installation carries the version it was
// tested with; otherwise the one the system finds (an installed client puts it there).
HMODULE LoadClient() {
    static HMODULE client = nullptr;
    if (client) return client;
    const std::wstring beside = ProgramFolderW() + L"\\fbclient.dll";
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

// The embedded engine keeps its lock files in /tmp/firebird. A user that may not write there
// (the folder made by another account) would fail every local open, so such a user gets a
// folder of its own unless FIREBIRD_LOCK already says where.
void PrepareLockFolder() {
    if (std::getenv("FIREBIRD_LOCK")) return;
    const char* standard = "/tmp/firebird";
    std::error_code ec;
    if (!std::filesystem::exists(standard, ec) || access(standard, W_OK | X_OK) == 0) return;
    std::filesystem::path own = std::filesystem::temp_directory_path(ec);
    if (ec) own = "/tmp";
    own /= "firebird-" + std::to_string(getuid());
    std::filesystem::create_directories(own, ec);
    setenv("FIREBIRD_LOCK", own.c_str(), 0);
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

Firebird::IMaster* Master() {
#ifdef _WIN32
    static Firebird::IMaster* master = LoadMaster();
#else
    static Firebird::IMaster* master = [] {
        PrepareLockFolder();
        PrepareFileNameCodeset();
        return Firebird::fb_get_master_interface();
    }();
#endif
    return master;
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
