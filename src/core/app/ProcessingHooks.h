#pragma once
// The host's hooks of the named processing registry. The main window installs them when it is
// created and clears them when it is destroyed; outside that lifetime they are empty.
#include <functional>
#include <string>

// Launches a named processing window: (name, mode 1 modal / other modeless, parameter text) -> result.
using TLaunchProcessingHook =
    std::function<int(const std::string& name, int mode, const std::string& params)>;
// A request to the host: (request code, text) -> answer.
using THostRequestHook = std::function<int(int code, const std::string& text)>;
// Verifies a data set: (host name, data path, quiet flag, out result; non-zero means sound).
using TDataVerifyHook =
    std::function<void(const std::string& host, const std::string& dataPath, int quiet, int& result)>;

struct THostHooks {
    TLaunchProcessingHook LaunchProcessing;
    THostRequestHook HostRequest;
    TDataVerifyHook DataVerify;
};
// The hooks of the current run.
THostHooks& HostHooks();

// The launcher hook, or -1 when none is installed.
int CallLaunchProcessingHook(const std::string& name, int mode, const std::string& params);
// The host request hook, or 0 when none is installed.
int CallHostRequestHook(int code, const std::string& text);

// A processing request kept for later (name, mode, parameter text); empty name: none.
struct TPendingProcessing {
    std::string Name;
    int Mode = 0;
    std::string Params;
    bool Empty() const { return Name.empty(); }
};
