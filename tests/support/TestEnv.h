#pragma once
// Temporary folders and environment overrides for tests.
#include <filesystem>
#include <optional>
#include <set>
#include <string>

// A fresh folder below the system's temporary folder, removed with everything in it.
class ScopedTempDir {
  public:
    ScopedTempDir();
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // Path of a child, as text.
    std::string operator/(const std::string& child) const { return (path_ / child).string(); }

  private:
    std::filesystem::path path_;
};

// Sets (or, with nullopt, unsets) one environment variable and restores it.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// Points every platform folder (program, common application data, Documents, system, runtime,
// registry file) into one temporary folder. The folders are created.
class ScopedPlatformRoot {
  public:
    ScopedPlatformRoot();
    const ScopedTempDir& root() const { return dir_; }
    std::string ProgramDir() const { return dir_ / "program"; }
    std::string CommonAppData() const { return dir_ / "common"; }
    std::string Documents() const { return dir_ / "documents"; }
    std::string RuntimeDir() const { return dir_ / "run"; }
    std::string RegistryFile() const { return dir_ / "registry.ini"; }

  private:
    ScopedTempDir dir_;
    ScopedEnv program_, common_, appdata_, documents_, desktop_, system_, runtime_, registry_, temp_;
};

// Whole file as bytes; empty when missing.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Names of the entries of a folder.
std::set<std::string> FileNames(const std::string& folder);
