#include "app/ProcessingHooks.h"

TLaunchProcessingHook LaunchProcessingHook;
THostRequestHook HostRequestHook;
TDataVerifyHook DataVerifyHook;

int CallLaunchProcessingHook(const std::string& name, int mode, const std::string& params) {
    return LaunchProcessingHook ? LaunchProcessingHook(name, mode, params) : -1;
}

int CallHostRequestHook(int code, const std::string& text) {
    return HostRequestHook ? HostRequestHook(code, text) : 0;
}
