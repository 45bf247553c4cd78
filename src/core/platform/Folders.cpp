/*
 * Resolves the standard folder paths on top of the platform layer and normalises their trailing
 * separators. The documents, application-data and named-folder lookups go through OrProgramFolder,
 * which puts the program's folder in place of an empty answer, while the system and temp folders
 * follow rules of their own. The save check joins three pieces: ReadEnableLua must give 1, and the
 * folder, brought to one trailing separator and upper case, must equal SystemRootFolder, which in
 * turn builds on GetSystemFolder.
 */
#include "platform/Folders.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "platform/Platform.h"
#include "util/TextUtil.h"

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c) {
    return c == platform::kSeparator;
}

std::string OrProgramFolder(const std::string& folder) {
    return ExcludeTrailingSeparator(folder.empty() ? platform::ProgramFolder() : folder);
}

}  // namespace

std::string GetSystemFolder() {
    const std::string folder = platform::SystemFolder();
    return folder.empty() ? std::string() : ExcludeTrailingSeparator(folder);
}

std::string GetDocumentsFolder() {
    return OrProgramFolder(platform::DocumentsFolder());
}

std::string GetAppDataFolder(bool common) {
    return OrProgramFolder(common ? platform::CommonAppDataFolder() : platform::UserAppDataFolder());
}

std::string GetSpecialFolderByName(const std::string& name) {
    const std::string upper = AsciiUpper(name);
    if (upper == "DESKTOP") return OrProgramFolder(platform::DesktopFolder());
    if (upper == "MYDOCUMENT") return OrProgramFolder(platform::DocumentsFolder());
    return OrProgramFolder({});
}

std::string GetTempFolder(const std::string& def) {
    const std::string temp = platform::TempVariable();
    std::error_code ec;
    // The error_code overload turns a failed lookup into false instead of an exception, so def
    // comes back, with its separators untouched.
    if (temp.empty() || !fs::is_directory(temp, ec)) return def;
    return ExcludeTrailingSeparator(temp);
}

bool EnsureFolder(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    // A drive alone cannot be made.
    if (platform::HasDrives() && ExcludeTrailingSeparator(path) == platform::DrivePart(path)) return false;
    fs::create_directories(path, ec);
    // Success is judged by looking again, not by what create_directories returned: that call also
    // returns false when the folder already exists, for instance because another process made it
    // meanwhile.
    return fs::is_directory(path, ec);
}

std::string IncludeTrailingSeparator(const std::string& path) {
    std::string out = path;
    while (!out.empty() && IsSeparator(out.back())) out.pop_back();
    out += platform::kSeparator;
    return out;
}

std::string ExcludeTrailingSeparator(const std::string& path) {
    std::string out = path;
    while (!out.empty() && IsSeparator(out.back())) out.pop_back();
    // Text made only of separators has been stripped to nothing here: "//" on POSIX becomes "/",
    // while an empty path stays empty.
    if (out.empty() && !path.empty()) out = std::string(1, platform::kSeparator);
    return out;
}

std::string GetUniversalPath(const std::string& path) {
    return platform::UniversalPath(path);
}

std::string GetWindowsUserName() {
    return platform::UserName();
}

int GetOsMajorVersion() {
    return platform::OsMajorVersion();
}

int ReadEnableLua() {
#if defined(_WIN32)
    if (platform::OsMajorVersion() < 6) return 0;  // no account control before Vista's kernel
#endif
    const auto value = platform::RegistryReadString(
        "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", "EnableLUA");
    if (!value) return 0;
    const std::string text = TrimBlanks(*value);
    int number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be the number: "1" gives 1, while "1x" or blank text gives 0, the same
    // as a missing value.
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return number;
}

std::string SystemRootFolder() {
    if (!platform::HasDrives()) {
        // Without drives the whole system hangs from "/", the root of the system folder: guarding it
        // keeps the check meaningful here.
        return std::string(1, platform::kSeparator);
    }
    std::string drive = AsciiUpper(platform::DrivePart(GetSystemFolder()));
    // GetSystemFolder may return an empty path, which has no drive part; the check then guards C:.
    if (drive.empty()) drive = "C:";
    return drive + platform::kSeparator;
}

bool IsProtectedSaveFolder(const std::string& folder) {
    return ReadEnableLua() == 1 && AsciiUpper(IncludeTrailingSeparator(folder)) == SystemRootFolder();
}
