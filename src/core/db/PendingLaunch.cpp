/*
 * Parks one launch request until Fire, which empties the slot before calling the hook so a nested
 * Set survives.
 */
#include "db/PendingLaunch.h"

void TPendingLaunch::Set(const std::string& name, int mode, const std::string& params) {
    pending_ = TPendingProcessing{name, mode, params};
    if (OnPending) OnPending();
}

int TPendingLaunch::Fire() {
    if (pending_.Empty()) return -1;
    const TPendingProcessing request = pending_;
    pending_ = {};
    return CallLaunchProcessingHook(request.Name, request.Mode, request.Params);
}
