/*
 * Checks the folder lookups and path helpers against a temporary platform root, with environment
 * variables overridden for the length of a scope. Lookups give folders without a trailing
 * separator, and the temporary folder gives way to the caller's fallback if it does not exist. The
 * helpers for separators and network paths are plain text functions here and need no real folder.
 */
#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

TEST(Folders, StandardFoldersFromThePlatform) {
    ScopedPlatformRoot root;
    ScopedEnv desktop("RENDO_DESKTOP", root.root() / "desktop/");
    EXPECT_EQ(GetSystemFolder(), root.root() / "system");
    EXPECT_EQ(GetDocumentsFolder(), root.Documents());
    EXPECT_EQ(GetAppDataFolder(true), root.CommonAppData());
    EXPECT_EQ(GetAppDataFolder(false), root.root() / "appdata");
    // Names are matched without regard to case, and the slash at the end of the variable's value
    // is gone from the result.
    EXPECT_EQ(GetSpecialFolderByName("DeskTop"), root.root() / "desktop");
    EXPECT_EQ(GetSpecialFolderByName("mydocument"), root.Documents());
    EXPECT_EQ(GetSpecialFolderByName("MyDocument"), root.Documents());
    // This name leads to the program folder instead of an error or an empty path.
    EXPECT_EQ(GetSpecialFolderByName("favorites"), root.ProgramDir());
}

TEST(Folders, TempFolderOnlyWhenItExists) {
    ScopedPlatformRoot root;
    EXPECT_EQ(GetTempFolder("/fallback"), root.root() / "tmp");
    {
        ScopedEnv temp("TEMP", root.root() / "tmp/");
        EXPECT_EQ(GetTempFolder("/fallback"), root.root() / "tmp");
    }
    {
        ScopedEnv temp("TEMP", root.root() / "missing");
        // The fallback comes back exactly as passed, slash included, and is not itself tested for
        // existence.
        EXPECT_EQ(GetTempFolder("/fallback/"), "/fallback/");
    }
    {
        ScopedEnv temp("TEMP", std::nullopt), tmpdir("TMPDIR", std::nullopt);
        EXPECT_EQ(GetTempFolder("x"), "x");
    }
}

TEST(Folders, EnsureFolder) {
    ScopedTempDir dir;
    EXPECT_TRUE(EnsureFolder(dir.str()));
    EXPECT_TRUE(EnsureFolder(dir / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    // False means there is no such folder afterwards: an empty name, or a file standing at the
    // path or in the middle of it.
    EXPECT_FALSE(EnsureFolder(""));
    WriteFileBytes(dir / "file", "x");
    EXPECT_FALSE(EnsureFolder(dir / "file"));
    EXPECT_FALSE(EnsureFolder(dir / "file/sub"));
}

TEST(Folders, TrailingSeparators) {
    // Repeated separators at the end count as one. An empty path turns into the root when a
    // separator is included, but stays empty when one is excluded.
    const std::string cases[][3] = {
        // path, with, without
        {"/a/b", "/a/b/", "/a/b"},
        {"/a/b/", "/a/b/", "/a/b"},
        {"/a/b//", "/a/b/", "/a/b"},
        {"a", "a/", "a"},
        {"", "/", ""},
        {"/", "/", "/"},  // the root keeps its separator
        {"//", "/", "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IncludeTrailingSeparator(c[0]), c[1]) << c[0];
        EXPECT_EQ(ExcludeTrailingSeparator(c[0]), c[2]) << c[0];
    }
}

TEST(Folders, UniversalPathUnchangedWithoutDrives) {
    EXPECT_EQ(GetUniversalPath("/srv/share/x.xml"), "/srv/share/x.xml");
    EXPECT_EQ(GetUniversalPath(""), "");
}

TEST(Folders, UserNameAndVersion) {
    EXPECT_FALSE(GetWindowsUserName().empty());
    EXPECT_GT(GetOsMajorVersion(), 0);
}

}  // namespace
