#pragma once
// The registry of processing windows by name. Each window kind registers a factory under a name at
// start-up; callers launch a processing by name with a mode and a parameter text and get an integer
// result back (exactly 1 means success).
#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "app/ProcessingHooks.h"
#include "selection/ParamText.h"

// Implemented by every processing window. The registry does not own the unit it creates: a window
// belongs to the application and disposes of itself when closed.
class IProcessingUnit {
  public:
    virtual ~IProcessingUnit() = default;
    // Shows the window. Modeless: 1 once shown. Modal: the window's modal result (1 confirmed,
    // usually 2 cancelled). -1 when the window refuses to start.
    virtual int Execute(bool modal) = 0;
    // Hands over the parameter lines; the unit keeps its own copy.
    virtual void SetParams(const TParamText& params) = 0;
};

// Host request codes sent by processing windows.
inline constexpr int kHostRequestMenuShown = 4;
inline constexpr int kHostRequestOpenProcessingCount = 10;
inline constexpr int kHostRequestMenuName = 11;

inline constexpr const char* kProcessingInterfaceMissingMessage =
    "処理を起動するためのインターフェースが実装されていません。\rライブラリのロードに失敗した可能性があります"
    "。";
inline constexpr const char* kOtherProcessingOpenMessage =
    "メニュー以外の処理が開いています。\r全ての処理を閉じてから処理を実行してください。";
inline constexpr const char* kProcessingInitFailedMessage =
    "%s画面の初期化に失敗しました。\r処理を終了します。";

// The common start of a processing window's Execute: puts the default cursor back, refuses a modal
// start while other processing windows are open, then initialises; the window supplies the caption, the
// initialisation and the two ways of showing itself.
class TProcessingUnitBase : public IProcessingUnit {
  public:
    int Execute(bool modal) final;
    void SetParams(const TParamText& params) override { params_ = params; }

  protected:
    const TParamText& Params() const { return params_; }

    virtual std::string Caption() const = 0;
    // False when the window cannot start; the base then reports the failure.
    virtual bool Initialise() { return true; }
    virtual void ShowModeless() = 0;
    virtual int ShowModal() = 0;

  private:
    TParamText params_;
};

// The hourglass cursor doubles as the launcher's re-entry guard; both belong to the run. The hook
// is told of every change (a user interface may show the real cursor).
bool HourglassShown();
void SetHourglass(bool shown);
void SetHourglassHook(std::function<void(bool shown)> hook);

// Creates a new unit, or nullptr when the window cannot offer the processing interface.
using TProcessingFactory = std::function<IProcessingUnit*()>;

class TProcessingRegistry {
  public:
    // Registers a window kind under a name; a kind registered before is ignored, whatever the name.
    void Register(std::type_index kind, const std::string& name, TProcessingFactory factory);
    template <class T>
    void Register(const std::string& name, TProcessingFactory factory) {
        Register(std::type_index(typeid(T)), name, std::move(factory));
    }

    // A new unit for the first name that matches without regard to ASCII case, or nullptr.
    IProcessingUnit* Create(const std::string& name) const;
    // Launches by name; mode 1 is modal, anything else modeless. See the result codes of Execute.
    int Launch(const std::string& name, int mode, const std::string& paramText) const;

    const std::vector<std::string>& Names() const { return names_; }

  private:
    std::vector<std::type_index> kinds_;
    std::vector<std::string> names_;
    std::vector<TProcessingFactory> factories_;
};

// The program's registry, filled while the windows start up.
TProcessingRegistry& ProcessingRegistry();
IProcessingUnit* CreateProcessing(const std::string& name);
int LaunchProcessing(const std::string& name, int mode, const std::string& paramText);

// The main form's hooks: the launcher of the program's registry, a host that answers 0 to every
// request, and the given verification routine. ClearHostHooks empties all three.
void InstallHostHooks(TDataVerifyHook verify);
void ClearHostHooks();
