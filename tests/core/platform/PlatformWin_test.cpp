// The Windows side of the platform layer against the system itself (runs under wine in CI).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <set>

#include "TestEnv.h"
#include "platform/FileWriter.h"
#include "platform/Platform.h"
#include "platform/ScratchFile.h"
#include "platform/WinText.h"

namespace {

using platform::win::Wide;

TEST(PlatformWin, NamedMutexIsHeldOnceAndSeenByItsName) {
    // Mutex names are shared between processes, so the process number keeps two test runs at the
    // same time from blocking each other.
    const std::string name = "ZENOWAN_RENDO_TEST_" + std::to_string(GetCurrentProcessId());
    EXPECT_FALSE(platform::NamedLockExists(name));
    {
        auto held = platform::NamedLock::Acquire(name);
        ASSERT_TRUE(held);
        EXPECT_TRUE(platform::NamedLockExists(name));
        // Windows lets the thread that owns a mutex take it again, so waiting on it would succeed
        // here. The refusal has to rest on the name being in use already.
        EXPECT_FALSE(platform::NamedLock::Acquire(name)) << "a second holder must be refused";
        // As the other programs of the product see it.
        HANDLE probe = OpenMutexW(SYNCHRONIZE, FALSE, Wide(name).c_str());
        // Success shows that the mutex carries exactly this name, with nothing added to it.
        EXPECT_NE(probe, nullptr);
        // An open handle keeps the mutex alive. Without this close the name would still exist
        // after the lock is released, and the check after the block would fail.
        if (probe) CloseHandle(probe);
    }
    EXPECT_FALSE(platform::NamedLockExists(name));
    // This lock is a temporary object and is released again at the end of the statement.
    EXPECT_TRUE(platform::NamedLock::Acquire(name)) << "free again once released";
}

// A window of the test's own stands for the calling program's.
class OwnWindow {
  public:
    OwnWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"RendoCallerTest";
        RegisterClassW(&wc);
        // HWND_MESSAGE makes a window that is never shown and only receives messages. They arrive
        // in the queue of the thread that created it, which is the test's own.
        hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"caller", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                wc.hInstance, nullptr);
    }
    ~OwnWindow() {
        // A window can be destroyed only by the thread that created it, so the object must end on
        // the same thread.
        if (hwnd_) DestroyWindow(hwnd_);
    }
    HWND hwnd() const { return hwnd_; }
    // The cast goes through an integer as wide as a pointer before it is widened to 64 bits, so it
    // works in 32-bit and 64-bit builds.
    std::int64_t handle() const { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(hwnd_)); }

  private:
    HWND hwnd_ = nullptr;
};

TEST(PlatformWin, EndNotificationIsPostedToTheCallersWindow) {
    OwnWindow caller;
    ASSERT_NE(caller.hwnd(), nullptr);
    // Numbers from WM_APP up are left to applications, so no message of the system can be mistaken
    // for this one.
    const std::uint32_t message = WM_APP + 17;
    platform::PostWindowMessage(caller.handle(), message, 1234, 2);
    MSG got{};
    // PeekMessageW does not wait. It need not, because a posted message is in the queue by the
    // time the posting call returns.
    ASSERT_TRUE(PeekMessageW(&got, caller.hwnd(), 0, 0, PM_REMOVE)) << "no message reached the window";
    EXPECT_EQ(got.message, message);
    EXPECT_EQ(got.wParam, 1234u);
    EXPECT_EQ(got.lParam, 2);
    // A negative value travels as the caller sent it.
    platform::PostWindowMessage(caller.handle(), message, -5, 0);
    ASSERT_TRUE(PeekMessageW(&got, caller.hwnd(), 0, 0, PM_REMOVE));
    // wParam is unsigned, so -5 arrives as a very large number; its low 32 bits, 0xFFFFFFFB, read
    // as a signed value give -5 again.
    EXPECT_EQ(static_cast<std::int32_t>(got.wParam), -5);
    // No window given: nothing is posted, nothing fails.
    platform::PostWindowMessage(0, message, 1, 1);
    // A handle of 0 must be ignored by the other window calls as well.
    platform::EnableWindow(0, true);
    platform::BringWindowToFront(0);
}

TEST(PlatformWin, LocalMachineRegistryIsReadAsTheProductWroteIt) {
    // With this variable cleared, the calls below have to find what the test writes to the real
    // registry.
    ScopedEnv noFile("RENDO_REGISTRY_FILE", std::nullopt);
    const std::wstring base = L"SOFTWARE\\RendoPlatformTest" + std::to_wstring(GetCurrentProcessId());
    HKEY key = nullptr;
    // The flag picks the 64-bit view, since Windows would redirect a 32-bit program to a separate
    // branch. Writing under the local machine usually takes administrator rights, so a refusal
    // skips the test instead of failing it.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, (base + L"\\VORLINZAIMU12").c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr) != ERROR_SUCCESS)
        GTEST_SKIP() << "the local machine's registry may not be written here";
    const std::wstring text = L"会計12";
    // The size is in bytes and includes the final zero: four characters plus one, at two bytes
    // each, make 10.
    RegSetValueExW(key, L"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    const DWORD one = 1;
    RegSetValueExW(key, L"EnableLUA", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);

    // The platform's paths begin with a backslash and do not name the root key.
    const std::string path = "\\SOFTWARE\\RendoPlatformTest" + std::to_string(GetCurrentProcessId());
    EXPECT_TRUE(platform::RegistryKeyExists(path));
    EXPECT_TRUE(platform::RegistryKeyExists(path + "\\vorlinzaimu12")) << "key names are case-blind";
    EXPECT_FALSE(platform::RegistryKeyExists(path + "\\MISSING"));
    // The lookup ignores case, but the listing returns the name as it was created.
    EXPECT_EQ(platform::RegistrySubkeys(path), std::vector<std::string>{"VORLINZAIMU12"});
    EXPECT_EQ(platform::RegistryReadString(path + "\\VORLINZAIMU12", "Name"),
              std::optional<std::string>("会計12"));
    // A number in the registry is handed over as decimal text.
    EXPECT_EQ(platform::RegistryReadString(path + "\\VORLINZAIMU12", "EnableLUA"),
              std::optional<std::string>("1"));
    // A missing value is told apart from an empty one by nullopt.
    EXPECT_EQ(platform::RegistryReadString(path + "\\VORLINZAIMU12", "Missing"), std::nullopt);

    // The inner key goes first, because this call refuses a key that still has subkeys. The flag
    // must be the one used for creating, or the keys would be sought in the other view.
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (base + L"\\VORLINZAIMU12").c_str(), KEY_WOW64_64KEY, 0);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, base.c_str(), KEY_WOW64_64KEY, 0);
}

TEST(PlatformWin, SystemFoldersAndNames) {
    // The overrides are removed so that the answers have to come from Windows.
    ScopedEnv a("RENDO_COMMON_APPDATA", std::nullopt), b("RENDO_DOCUMENTS", std::nullopt),
        c("RENDO_SYSTEM_DIR", std::nullopt);
    for (const std::string& folder :
         {platform::CommonAppDataFolder(), platform::DocumentsFolder(), platform::SystemFolder()}) {
        // Two characters are a drive letter and its colon, which shows that the path is a full one
        // on a local drive.
        EXPECT_EQ(platform::DrivePart(folder).size(), 2u) << folder;
        // Callers can add a separator and a name without doubling the backslash.
        EXPECT_NE(folder.back(), '\\') << folder;
    }
    EXPECT_TRUE(platform::HasDrives());
    EXPECT_EQ(platform::kSeparator, '\\');
    EXPECT_FALSE(platform::ComputerName().empty());
    EXPECT_FALSE(platform::UserName().empty());
    EXPECT_GE(platform::OsMajorVersion(), 6);
    // A local path is no network name.
    EXPECT_EQ(platform::UniversalPath("C:\\work\\data"), "C:\\work\\data");
}

TEST(PlatformWin, OwnFilesAreReadAndFoldersAreNot) {
    ScopedTempDir dir;
    const std::string file = dir / "ZnRendo.ini";
    // The zero byte in the middle checks that the file is read by its length and not as text that
    // ends there.
    WriteFileBytes(file, std::string("a\0b", 3));
    std::string bytes;
    EXPECT_TRUE(platform::ReadOwnFile(file, bytes));
    EXPECT_EQ(bytes, std::string("a\0b", 3));
    std::string none;
    EXPECT_FALSE(platform::ReadOwnFile(dir / "missing.ini", none));
    // A folder exists but has no content to read, so it must give false just like a missing file.
    EXPECT_FALSE(platform::ReadOwnFile(dir.str(), none));
}

}  // namespace

namespace {

// The platform's own calls take UTF-8 names: a link file with a Japanese name.
TEST(PlatformWin, JapaneseFileNamesThroughThePlatform) {
    ScopedTempDir dir;
    const std::wstring folder = dir.path().wstring();
    const std::string name = "連動データ①.xml";
    platform::WriteFileAtomically(platform::win::Utf8(folder) + "\\" + name, "x");
    WIN32_FIND_DATAW found{};
    // The search uses the wide call directly, so it shows the name as the file system holds it.
    // Checking through the platform's own functions alone would miss a name garbled in the same
    // way on writing and on reading.
    HANDLE search = FindFirstFileW((folder + L"\\*.xml").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // An open search keeps hold of the folder, which has to be removable at the end of the test.
    FindClose(search);
    EXPECT_EQ(std::wstring(found.cFileName), Wide(name));
    std::string bytes;
    EXPECT_TRUE(platform::ReadOwnFile(platform::win::Utf8(folder) + "\\" + name, bytes));
    EXPECT_EQ(bytes, "x");
}

}  // namespace

namespace {

// Hidden entries are included, so a temporary file left behind shows up in the comparison.
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        out.insert(entry.path().filename().string());
    return out;
}

TEST(FileWriterWin, ReplacesOnlyOnCommitAndLeavesNothingElse) {
    ScopedTempDir dir;
    const std::string target = dir / "link.xml";
    WriteFileBytes(target, "old");
    {
        platform::TFileWriter dropped(target);
        dropped.Write("never");
    }
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(Names(dir.str()), std::set<std::string>{"link.xml"});
    // This writer lives until the end of the test, so Commit itself, and not the destructor, has
    // to close the file and clear the temporary one away.
    platform::TFileWriter writer(target);
    writer.Write("new ");
    writer.Write("content");
    EXPECT_EQ(ReadFileBytes(target), "old") << "the target changes only on commit";
    writer.Commit();
    EXPECT_EQ(ReadFileBytes(target), "new content");
    EXPECT_EQ(Names(dir.str()), std::set<std::string>{"link.xml"});
    // Here there is no old file to replace, which must work just as well.
    platform::WriteFileAtomically(dir / "fresh.ini", "x");
    EXPECT_EQ(ReadFileBytes(dir / "fresh.ini"), "x");
}

TEST(FileWriterWin, RefusesWhatCannotBeWritten) {
    ScopedTempDir dir;
    const std::string target = dir / "link.xml";
    WriteFileBytes(target, "old");
    SetFileAttributesW(Wide(target).c_str(), FILE_ATTRIBUTE_READONLY);
    try {
        platform::WriteFileAtomically(target, "new");
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const platform::EFileWriteError& e) {
        // The system's own error code has to arrive translated to the errno value, so callers can
        // handle both platforms alike.
        EXPECT_EQ(e.Error(), EACCES);
    }
    // Windows will not delete a read-only file, so the attribute must be lifted before the folder
    // is cleaned up.
    SetFileAttributesW(Wide(target).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_THROW(platform::WriteFileAtomically(dir / "missing\\link.xml", "x"), platform::EFileWriteError);
    EXPECT_THROW(platform::WriteFileAtomically(dir.str(), "x"), platform::EFileWriteError);
    EXPECT_EQ(Names(dir.str()), std::set<std::string>{"link.xml"});
}

// A killed writer leaves its temporary file; the next writer in the folder removes it, but never
// the file of a writer that is still at work.
TEST(FileWriterWin, LeftoversOfGoneWritersAreRemovedLiveOnesKept) {
    ScopedTempDir dir;
    const std::string target = dir / "link.xml";
    // Only the prefix marks this as a temporary file, and no writer has it open.
    WriteFileBytes(dir / (std::string(platform::kTemporaryPrefix) + "abc123"), "left by a killed run");
    platform::TFileWriter living(dir / "other.xml");
    living.Write("busy");
    // The one entry left is the temporary file of the living writer; other.xml does not appear
    // before its Commit.
    EXPECT_EQ(Names(dir.str()).size(), 1u) << "the leftover is gone, the living writer's file stays";
    // This second writer cleans the same folder while the first is at work. Had it taken the
    // other's file, the Commit below could not deliver its content.
    platform::WriteFileAtomically(target, "mine");
    living.Commit();
    EXPECT_EQ(Names(dir.str()), (std::set<std::string>{"link.xml", "other.xml"}));
    EXPECT_EQ(ReadFileBytes(dir / "other.xml"), "busy");
}

}  // namespace

namespace {

TEST(ScratchFileWin, KeepsWhatWasAppendedAndVanishes) {
    ScopedTempDir dir;
    {
        platform::TScratchFile scratch(dir.str());
        scratch.Append("abc");
        const std::string big(3u << 20, 'x');  // more than the buffer
        scratch.Append(big);
        scratch.Append("end");
        // The 6 stands for the three bytes of abc and the three of end.
        EXPECT_EQ(scratch.Size(), 6u + big.size());
        std::string out;
        scratch.Read(scratch.Size() - 3, 3, out);
        EXPECT_EQ(out, "end");
        // Read takes an offset and a length and replaces what out held before: the result is abcx,
        // with no end in front of it.
        scratch.Read(0, 4, out);
        EXPECT_EQ(out, "abcx");
        scratch.Append("more");  // after a read, still at the end
        // The last seven bytes span the old end and the new text, so a gap or an overwritten byte
        // at the seam would show.
        scratch.Read(scratch.Size() - 7, 7, out);
        EXPECT_EQ(out, "endmore");
    }
    // The folder is looked at after the block, once the destructor has run.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the scratch file outlives its owner";
}

}  // namespace
