/*
 * Checks a platform layer that answers for Windows services on a POSIX host: folders come from
 * environment variables, locks are known by name across processes, registry keys are read from a
 * text file, and window calls end up as lines in a file. Each test begins with a
 * ScopedPlatformRoot and compares the answers with the paths that object hands out, so it has to
 * live as long as the test. The effects are then seen from outside, through a forked process or
 * the files themselves.
 */
#include "platform/Platform.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestEnv.h"

namespace {

TEST(Platform, FoldersFollowTheirEnvironmentVariables) {
    ScopedPlatformRoot root;
    EXPECT_EQ(platform::ProgramFolder(), root.ProgramDir());
    EXPECT_EQ(platform::CommonAppDataFolder(), root.CommonAppData());
    EXPECT_EQ(platform::DocumentsFolder(), root.Documents());
    EXPECT_EQ(platform::RuntimeFolder(), root.RuntimeDir());
    // rfind with start position 0 can match only at the beginning, so a result of 0 means "starts
    // with the program folder".
    EXPECT_EQ(platform::ExecutablePath().rfind(root.ProgramDir() + "/", 0), 0u);
    ScopedEnv trailing("RENDO_DOCUMENTS", root.Documents() + "//");
    EXPECT_EQ(platform::DocumentsFolder(), root.Documents());
}

TEST(Platform, NamedLocksAreHeldUntilReleasedOrTheProcessEnds) {
    ScopedPlatformRoot root;
    EXPECT_FALSE(platform::NamedLockExists("ZENOWAN_RENDO"));
    {
        auto held = platform::NamedLock::Acquire("ZENOWAN_RENDO");
        ASSERT_TRUE(held);
        EXPECT_TRUE(platform::NamedLockExists("ZENOWAN_RENDO"));
        // The holder itself is refused a second time: the lock is not re-entrant, even within one
        // process.
        EXPECT_FALSE(platform::NamedLock::Acquire("ZENOWAN_RENDO"));
        EXPECT_FALSE(platform::NamedLockExists("LUMORAN000"));
    }
    EXPECT_FALSE(platform::NamedLockExists("ZENOWAN_RENDO"));

    // A lock taken by another process dies with it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The pipe orders the two processes: the parent's read blocks until the child has tried for
    // the lock and reported y or n.
    pid_t child = fork();
    if (child == 0) {
        auto lock = platform::NamedLock::Acquire("LUMORAN000");
        char c = lock ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        // The child must stay alive holding the lock until SIGKILL, which gives it no chance to
        // release anything itself.
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    EXPECT_TRUE(platform::NamedLockExists("LUMORAN000"));
    kill(child, SIGKILL);
    // Waiting for the child makes sure it has ended before the lock is looked for again.
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(platform::NamedLockExists("LUMORAN000"));
    close(ready[0]);
    close(ready[1]);
}

TEST(Platform, RegistryFileAnswersLikeTheMachineRegistry) {
    ScopedPlatformRoot root;
    WriteFileBytes(root.RegistryFile(),
                   "[\\SOFTWARE\\ZORMEK\\VorlinZaimu11]\r\nProduct=old\r\n"
                   "[\\SOFTWARE\\ZORMEK\\VORLINZAIMU12]\r\nProduct=new\r\nVersion=12.0.3\r\n"
                   "[\\SOFTWARE\\ZORMEK\\Deep\\Child]\r\nx=1\r\n"
                   "[\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System]\r\nEnableLUA=1\r\n");
    EXPECT_TRUE(platform::RegistryKeyExists("\\software\\zormek"));
    EXPECT_TRUE(platform::RegistryKeyExists("\\SOFTWARE\\ZORMEK\\Deep"));  // implied by its child
    EXPECT_FALSE(platform::RegistryKeyExists("\\SOFTWARE\\ZORMEKX"));
    // Subkeys keep the spelling and order of the file, and Deep is listed although only its child
    // has a section.
    EXPECT_EQ(platform::RegistrySubkeys("\\SOFTWARE\\ZORMEK"),
              (std::vector<std::string>{"VorlinZaimu11", "VORLINZAIMU12", "Deep"}));
    EXPECT_EQ(platform::RegistryReadString("\\SOFTWARE\\ZORMEK\\vorlinzaimu12", "version"), "12.0.3");
    EXPECT_EQ(platform::RegistryReadString("\\SOFTWARE\\ZORMEK\\VORLINZAIMU12", "Missing"), std::nullopt);
    EXPECT_EQ(platform::RegistryReadString("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System",
                                           "EnableLUA"),
              "1");
}

TEST(Platform, WindowServicesLeaveObservableLines) {
    ScopedPlatformRoot root;
    platform::EnableWindow(4242, false);
    platform::PostWindowMessage(4242, 0x8001, 5, 2);
    platform::BringWindowToFront(4242);
    platform::EnableWindow(4242, true);
    platform::PostWindowMessage(0, 1, 1, 1);  // no calling window: nothing
    // The message number is written in decimal: 0x8001 becomes 32769.
    EXPECT_EQ(ReadFileBytes(platform::WindowMessageFile(4242)),
              "ENABLE 0\nPOST 32769 5 2\nFOREGROUND\nENABLE 1\n");
    EXPECT_EQ(ReadFileBytes(platform::WindowMessageFile(0)), "");
}

}  // namespace
