#pragma once
// The deferred processing launch: a request kept until the window layer's one-shot timer hands it to
// the launcher, so that the launch runs after the handler that asked for it has returned.
#include <functional>
#include <string>

#include "app/ProcessingHooks.h"

class TPendingLaunch {
  public:
    // Keeps the request (replacing one still waiting) and calls OnPending.
    void Set(const std::string& name, int mode, const std::string& params);
    bool Has() const { return !pending_.Empty(); }
    // Hands the request to the launch hook once: its answer, -1 when nothing waits.
    int Fire();

    // Called when a request is kept: the window layer starts its one-shot timer.
    std::function<void()> OnPending;

  private:
    TPendingProcessing pending_;
};
