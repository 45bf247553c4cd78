/*
 * Deletes, copies and moves files and folders through std::filesystem. Both public operations
 * first check the operation number, then refuse the paths that IsSafeDirectory rejects, and only
 * then touch the disk. ExpandSource turns the source into a complete list before the first item is
 * changed, and each item then goes to remove_all, CopyItem or MoveItem. The helpers signal failure
 * by exception, which the public operations turn into false; items handled before the failure stay
 * changed.
 */
#include "db/ShellOps.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/UserInterface.h"
#include "db/DbError.h"
#include "platform/Platform.h"

namespace fs = std::filesystem;

namespace {

// Only ASCII letters change; the bytes of multi-byte characters pass through untouched.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// An empty text counts as blank, because all_of is true for an empty range. The cast keeps bytes
// from 0x80 up from turning negative and passing as control characters.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

bool HasWildcard(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

// "*" any run of characters, "?" one character; everything else literally.
bool WildMatch(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last star takes one more character and matching resumes behind it.
            // For "*.txt" against "a.b.txt" the first dot matches, "b" does not fit "t", so the
            // star grows until it covers "a.b".
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Pattern left over means the name ended too early: "a?" does not match "a".
    return p == pattern.size();
}

[[noreturn]] void Fail(const char* what, const fs::path& path, std::errc code) {
    throw fs::filesystem_error(what, path, std::make_error_code(code));
}

// The items a shell source names: the path itself, or the matches of a wildcard last component.
std::vector<fs::path> ExpandSource(const std::string& source) {
    const fs::path path(source);
    const std::string pattern = path.filename().string();
    std::vector<fs::path> items;
    if (HasWildcard(pattern)) {
        // A bare pattern such as "*.txt" has no parent path and searches the current folder.
        const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
        for (const auto& entry : fs::directory_iterator(folder))
            if (WildMatch(pattern, entry.path().filename().string())) items.push_back(entry.path());
        // Directory iteration has no defined order; sorting makes the order of work repeatable.
        std::sort(items.begin(), items.end());
    } else if (fs::exists(fs::symlink_status(path))) {
        items.push_back(path);
    }
    // An empty list is an error, so a wildcard without matches fails just like a missing file.
    if (items.empty()) Fail("nothing to do", path, std::errc::no_such_file_or_directory);
    return items;
}

// Compares whole path components, so "/a/bc" is not inside "/a/b", while a folder does count as
// inside itself. weakly_canonical is used because the target need not exist yet.
bool IsInside(const fs::path& inner, const fs::path& outer) {
    const fs::path a = fs::weakly_canonical(inner);
    const fs::path b = fs::weakly_canonical(outer);
    auto mismatch = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return mismatch.first == b.end();
}

void CopyItem(const fs::path& from, const fs::path& to) {
    if (fs::is_directory(from)) {
        // Copying a folder into itself would never end.
        if (IsInside(to, from)) Fail("target lies inside the source folder", to, std::errc::invalid_argument);
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    } else {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    }
}

void MoveItem(const fs::path& from, const fs::path& to) {
    if (fs::is_directory(from) && IsInside(to, from))
        Fail("target lies inside the source folder", to, std::errc::invalid_argument);
    // The error code form keeps a failed rename from throwing, so that the copy below gets its
    // turn.
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return;
    // Another file system, or a folder merged into an existing one.
    CopyItem(from, to);
    // Reached only when the copy threw nothing; after a failed copy the source is still there.
    fs::remove_all(from);
}

void ShowFailure(const std::exception& e) {
    UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok, e.what());
}

}  // namespace

bool IsSafeDirectory(const std::string& path) {
    if (IsBlank(path)) return false;
    if (path == "/") return false;
    const std::string upper = Upper(path);
    const std::string system = platform::SystemFolder();
    if (!system.empty() && upper == Upper(system)) return false;
    // "C:" and "C:\" are refused here, while "C:\DATA" is too long for this test and passes.
    if ((upper.size() == 2 || upper.size() == 3) && upper[0] >= 'A' && upper[0] <= 'Z' && upper[1] == ':') {
        if (upper.size() == 2 || upper[2] == '\\' || upper[2] == '/') return false;
    }
    return true;
}

bool ShellDeleteOrRename(const std::string& path, int operation, bool /*allowUndo*/, bool showErrors) {
    if (operation != kShellDelete && operation != kShellRename) return false;
    if (!IsSafeDirectory(path)) {
        ShowCommaLines(
            std::string(operation == kShellDelete ? "ルート・システムディレクトリは、削除できません。<"
                                                  : "ルート・システムディレクトリは、変更できません。<") +
                path + "> ",
            TMsgKind::Error);
        return false;
    }
    try {
        // Thrown inside the try so that showErrors decides whether this failure is displayed, as
        // with any other.
        if (operation == kShellRename) Fail("rename without a new name", path, std::errc::invalid_argument);
        for (const fs::path& item : ExpandSource(path)) fs::remove_all(item);
        return true;
    } catch (const std::exception& e) {
        // Unshown when the caller asks: it tidies up leftovers and carries on with what stays.
        if (showErrors) ShowFailure(e);
        return false;
    }
}

bool ShellCopyOrMove(const std::string& source, const std::string& target, int operation) {
    if (operation != kShellMove && operation != kShellCopy) return false;
    if (!IsSafeDirectory(source) || !IsSafeDirectory(target)) {
        ShowCommaLines("指定ディレクトリ[" + source + "->" + target + "]の複写・移動はできません。 ",
                       TMsgKind::Error);
        return false;
    }
    try {
        const std::vector<fs::path> items = ExpandSource(source);
        const fs::path to(target);
        // A wildcard source makes the target a folder even when it does not exist yet or only one
        // item matches. Copying "a.txt" to "out" gives "out/a.txt" if "out" is a folder, otherwise
        // a file named "out".
        const bool intoFolder = HasWildcard(fs::path(source).filename().string()) || fs::is_directory(to);
        if (intoFolder) {
            fs::create_directories(to);
        } else if (to.has_parent_path()) {
            fs::create_directories(to.parent_path());
        }
        for (const fs::path& item : items) {
            const fs::path dest = intoFolder ? to / item.filename() : to;
            if (operation == kShellCopy) {
                CopyItem(item, dest);
            } else {
                MoveItem(item, dest);
            }
        }
        return true;
    } catch (const std::exception& e) {
        ShowFailure(e);
        return false;
    }
}
