#pragma once
// The start-up steps that need no window, shared by the wizard and the command-line program: the
// single-instance guard, the application information and the preparation of folders, local settings
// and the data module. Each shows its own message through the user interface and answers whether the
// program may go on. (The export object's product checks are the export layer's.)
#include <functional>
#include <memory>
#include <string>

#include "platform/Platform.h"

inline constexpr const char* kMutexProduct = "LUMORAN000";
inline constexpr const char* kMutexTools = "LUMORAN_TOOLS";
inline constexpr const char* kMutexSelf = "ZENOWAN_RENDO";
inline constexpr const char* kStartupAppName = "ゼノワ連動コンポーネント";

// Probes the accounting product's two mutexes and our own; when none exists, takes ours and returns
// it (held until it is freed). Otherwise shows the message of the first one found and returns null.
std::unique_ptr<platform::NamedLock> AcquireSingleInstance();

// Reads AppInfo.ini beside the executable into AppInfo(), with the fatal messages of its results;
// sets the partner edition and copies the product settings. False: the program must stop.
bool LoadApplicationInformation();

// Folders and local settings, then the caller's further steps (the title, the data module), all
// under one guard: any failure shows initErrorText in an error box whose only button is Yes and
// gives false.
bool StartupPrepare(std::string& initErrorText, const std::function<void()>& furtherSteps = {});
