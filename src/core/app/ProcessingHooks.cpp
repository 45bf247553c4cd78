/*
 * Keeps the host's callbacks with the current run and calls the launch and request hooks, giving a
 * fixed answer when one is empty.
 */
#include "app/ProcessingHooks.h"

#include "util/RunContext.h"

THostHooks& HostHooks() {
    return TRunContext::Current().Part<THostHooks>();
}

int CallLaunchProcessingHook(const std::string& name, int mode, const std::string& params) {
    const TLaunchProcessingHook& hook = HostHooks().LaunchProcessing;
    return hook ? hook(name, mode, params) : -1;
}

int CallHostRequestHook(int code, const std::string& text) {
    const THostRequestHook& hook = HostHooks().HostRequest;
    return hook ? hook(code, text) : 0;
}
