/*
 * Gives a test its own folder and environment and undoes both in destructors. The platform
 * branches supply SetVariable and the creation of the folder; the rest is shared.
 * ScopedPlatformRoot makes one temporary folder and points a set of variables into it through its
 * ScopedEnv members. Variables belong to the whole process, so overrides of the same name must end
 * in the reverse order of their start.
 */
#include "TestEnv.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/WinText.h"
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

#ifdef _WIN32
namespace {

using platform::win::Wide;

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
    _wputenv_s(Wide(name).c_str(), value ? Wide(*value).c_str() : L"");
}

}  // namespace

ScopedTempDir::ScopedTempDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / ("rendo-test-" + std::to_string(random()));
        // create_directory returns false for a folder that already exists, so a name in use leads
        // to another attempt instead of a shared folder.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}
#else
namespace {

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

}  // namespace

ScopedTempDir::ScopedTempDir() {
    // mkdtemp replaces the six X characters in place, so the buffer must be writable and holds the
    // real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "rendo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}
#endif

ScopedTempDir::~ScopedTempDir() {
    // The error_code overloads keep the destructor from throwing. An entry gets its permissions
    // before the iterator steps into it, and remove_all is tried even if the walk stops early.
    std::error_code ec;
    // Read-only folders made by a test must not stop the clean-up.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    // Copied before SetVariable runs, which may invalidate getenv's pointer. old_ stays empty for
    // an unset variable, so the destructor unsets it again.
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    SetVariable(name_, value);
}

ScopedEnv::~ScopedEnv() {
    SetVariable(name_, old_);
}

// dir_ is declared first, so its path exists when the overrides are built, and the variables are
// restored before the folder is removed.
ScopedPlatformRoot::ScopedPlatformRoot()
    : program_("RENDO_PROGRAM_DIR", dir_ / "program"),
      common_("RENDO_COMMON_APPDATA", dir_ / "common"),
      appdata_("RENDO_APPDATA", dir_ / "appdata"),
      documents_("RENDO_DOCUMENTS", dir_ / "documents"),
      desktop_("RENDO_DESKTOP", dir_ / "desktop"),
      system_("RENDO_SYSTEM_DIR", dir_ / "system"),
      runtime_("RENDO_RUNTIME_DIR", dir_ / "run"),
      registry_("RENDO_REGISTRY_FILE", dir_ / "registry.ini"),
      temp_("TEMP", dir_ / "tmp") {
    // registry.ini is not among these: its path is set, but the file does not exist yet.
    for (const char* sub : {"program", "common", "appdata", "documents", "desktop", "system", "run", "tmp"})
        fs::create_directories(dir_.path() / sub);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::set<std::string> FileNames(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}
