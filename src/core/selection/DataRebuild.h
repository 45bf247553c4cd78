#pragma once
// The rebuild of a data set's database: a safety copy beside it, a backup through the engine's service
// and a restore over the file on a worker thread, the safety copy put back when anything fails.
#include <functional>
#include <string>

enum class TRebuildResult { Done, CopyFailed, Failed };

// folder: the data folder; wait is called about every 300 ms while the worker runs (the window lets
// its messages run there). The messages are left to the caller. After Done the folder's status is 1.
TRebuildResult RebuildDataSet(const std::string& folder, const std::function<void()>& wait);

// The messages of the three outcomes.
const char* RebuildMessage(TRebuildResult result);

// Client/server operation: the data list entry rec locked for the operator while its data set is
// rebuilt, so that nobody opens it meanwhile. True when this call locked it; an entry locked before
// is left as it is (and is not unlocked afterwards). Engine errors are reported; false then.
bool LockEntryForRebuild(int rec);
void UnlockEntryAfterRebuild(int rec);
