// The run's state has one owner: a context made later hides the one before it until it goes, and what
// it held goes with it.
#include "util/RunContext.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/SystemDef.h"
#include "app/UserInterface.h"
#include "util/Gengo.h"

namespace {

struct TCounted {
    static inline int alive = 0;
    int value = 0;
    TCounted() { ++alive; }
    ~TCounted() { --alive; }
};

TEST(RunContext, ANewContextStartsFreshAndTheOneBeforeComesBack) {
    SystemDef().OpName = "outer";
    SetEraDisplay(true);
    {
        const TRunContext inner;
        EXPECT_EQ(&TRunContext::Current(), &inner);
        EXPECT_EQ(SystemDef().OpName, "");
        EXPECT_FALSE(EraDisplay());
        EXPECT_EQ(GengoList().size(), DefaultGengoList().size());
        SystemDef().OpName = "inner";
    }
    EXPECT_EQ(SystemDef().OpName, "outer");
    EXPECT_TRUE(EraDisplay());
}

TEST(RunContext, PartsAreMadeOnceAndFreedWithTheirContext) {
    {
        const TRunContext context;
        TRunContext::Current().Part<TCounted>().value = 7;
        EXPECT_EQ(TRunContext::Current().Part<TCounted>().value, 7);
        EXPECT_EQ(TCounted::alive, 1);
    }
    EXPECT_EQ(TCounted::alive, 0);
}

// Worker threads (the export's writer) reach the same state; the first use from several threads at
// once makes one object.
TEST(RunContext, ThreadsShareOnePart) {
    const TRunContext context;
    std::vector<TCounted*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &TRunContext::Current().Part<TCounted>(); });
    for (auto& t : threads) t.join();
    for (TCounted* p : seen) EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(TCounted::alive, 1);
}

}  // namespace
