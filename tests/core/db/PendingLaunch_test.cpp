// The deferred processing launch on its own.
#include "db/PendingLaunch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ProcessingHooks.h"

namespace {

// A second request before the timer fires replaces the first: only the last is launched, once.
TEST(PendingLaunch, LastRequestWinsAndEachRequestStartsTheTimer) {
    std::vector<std::string> launched;
    HostHooks().LaunchProcessing = [&](const std::string& name, int mode, const std::string& params) {
        launched.push_back(name + "|" + std::to_string(mode) + "|" + params);
        return 1;
    };
    TPendingLaunch pending;
    int timers = 0;
    pending.OnPending = [&] { ++timers; };
    pending.Set("QvDataTusin", 1, "SyoriType=1");
    pending.Set("QvDataSenkaku", 2, "SyoriType=9");
    EXPECT_EQ(timers, 2);
    EXPECT_EQ(pending.Fire(), 1);
    EXPECT_EQ(pending.Fire(), -1);
    EXPECT_EQ(launched, std::vector<std::string>{"QvDataSenkaku|2|SyoriType=9"});
}

}  // namespace
