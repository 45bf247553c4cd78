/*
 * Keeps window factories under their names and starts a window from a name, a mode and a parameter
 * text. Launch turns the hourglass on, creates the unit, hands it its parameters and then runs it;
 * Execute in the base class turns the hourglass off again before anything is shown. The hourglass
 * state and the registry both come from the current run context, so the free functions and host
 * hooks work on whichever run is current when they are called.
 */
#include "selection/ProcessingRegistry.h"

#include "app/UserInterface.h"
#include "util/RunContext.h"

namespace {

// The launcher's cursor state and who is told of its changes, per run.
struct THourglass {
    bool Shown = false;
    std::function<void(bool shown)> Hook;
};

THourglass& Hourglass() {
    return TRunContext::Current().Part<THourglass>();
}

// Shows the hourglass for the launch and puts the default cursor back on every exit.
class THourglassScope {
  public:
    THourglassScope() { SetHourglass(true); }
    ~THourglassScope() { SetHourglass(false); }
    THourglassScope(const THourglassScope&) = delete;
    THourglassScope& operator=(const THourglassScope&) = delete;
};

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Replaces the first "%s" only; a pattern without one comes back unchanged.
std::string FormatCaption(const std::string& pattern, const std::string& caption) {
    std::string out = pattern;
    const std::size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, caption);
    return out;
}

}  // namespace

bool HourglassShown() {
    return Hourglass().Shown;
}

void SetHourglass(bool shown) {
    THourglass& h = Hourglass();
    // Stored before the hook runs, so a hook that asks HourglassShown gets the new state. The hook
    // is also called when the value stays the same: a launch through Execute reports false twice.
    h.Shown = shown;
    if (h.Hook) h.Hook(shown);
}

void SetHourglassHook(std::function<void(bool shown)> hook) {
    Hourglass().Hook = std::move(hook);
}

int TProcessingUnitBase::Execute(bool modal) {
    // The launcher's hourglass only guards the time until a window starts: a window running
    // modally must be able to launch another one.
    SetHourglass(false);
    // The host is asked only for a modal start, and before Initialise, so a refused window has not
    // begun its setup.
    if (modal && CallHostRequestHook(kHostRequestOpenProcessingCount, {}) > 0) {
        UI().ShowMessage(TMsgKind::Warning, TMsgButtons::Yes, kOtherProcessingOpenMessage);
        return -1;
    }
    if (!Initialise()) {
        UI().ShowMessage(TMsgKind::Error, TMsgButtons::Yes,
                         FormatCaption(kProcessingInitFailedMessage, Caption()));
        return -1;
    }
    if (!modal) {
        ShowModeless();
        return 1;
    }
    return ShowModal();
}

void TProcessingRegistry::Register(std::type_index kind, const std::string& name,
                                   TProcessingFactory factory) {
    // The three vectors are parallel: index i must mean the same window in each, so they grow
    // together and only past this check.
    for (const auto& k : kinds_)
        if (k == kind) return;
    kinds_.push_back(kind);
    names_.push_back(name);
    factories_.push_back(std::move(factory));
}

IProcessingUnit* TProcessingRegistry::Create(const std::string& name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (SameName(names_[i], name)) return factories_[i] ? factories_[i]() : nullptr;
    return nullptr;
}

int TProcessingRegistry::Launch(const std::string& name, int mode, const std::string& paramText) const {
    if (name.empty()) return -1;
    // A launch already under way: its window has not started yet.
    if (HourglassShown()) return -1;
    // Placed after the two early returns, so a rejected nested launch leaves the outer launch's
    // hourglass on.
    THourglassScope hourglassScope;

    IProcessingUnit* unit = Create(name);
    if (!unit) {
        UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok, kProcessingInterfaceMissingMessage);
        return -1;
    }
    // The caller's own lines come first, so a caller's FormStyle wins over the appended one.
    TParamText params(paramText);
    // Mode 1 appends "FormStyle=2", any other mode "FormStyle=0".
    params.AddLine("FormStyle=" + std::to_string(mode == 1 ? 2 : 0));
    // Parameters must be set before Execute, because the window's initialisation may read them.
    unit->SetParams(params);
    return unit->Execute(mode == 1);
}

TProcessingRegistry& ProcessingRegistry() {
    return TRunContext::Current().Part<TProcessingRegistry>();
}

IProcessingUnit* CreateProcessing(const std::string& name) {
    return ProcessingRegistry().Create(name);
}

int LaunchProcessing(const std::string& name, int mode, const std::string& paramText) {
    return ProcessingRegistry().Launch(name, mode, paramText);
}

void InstallHostHooks(TDataVerifyHook verify) {
    // The lambda captures no registry but looks it up on each call, so windows registered after
    // the hooks are installed are found too.
    HostHooks().LaunchProcessing = [](const std::string& name, int mode, const std::string& params) {
        return LaunchProcessing(name, mode, params);
    };
    // Answering 0 to the open-window count lets modal starts pass the check in Execute.
    HostHooks().HostRequest = [](int, const std::string&) { return 0; };
    HostHooks().DataVerify = std::move(verify);
}

void ClearHostHooks() {
    HostHooks().LaunchProcessing = {};
    HostHooks().HostRequest = {};
    HostHooks().DataVerify = {};
}
