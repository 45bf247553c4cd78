// Every core test runs in a run context of its own, made before its fixture and gone after it: what
// one test sets (settings, logon, hooks, eras, the installed user interface) is never seen by the next,
// and no test puts anything back by hand.
#include <gtest/gtest.h>

#include <memory>

#include "util/RunContext.h"

namespace {

class TRunContextPerTest final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { context_ = std::make_unique<TRunContext>(); }
    void OnTestEnd(const testing::TestInfo&) override { context_.reset(); }

    std::unique_ptr<TRunContext> context_;
};

[[maybe_unused]] const bool kInstalled = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TRunContextPerTest);
    return true;
}();

}  // namespace
