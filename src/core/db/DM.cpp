/*
 * Builds the data module from its parts, publishes it in the current run context for DM() and
 * DMExists(), and lends its reconnection object to the error reporter until the destructor
 * withdraws both.
 */
#include "db/DM.h"

#include <stdexcept>

#include "db/DbError.h"
#include "util/RunContext.h"

namespace {

struct TInstalledDM {
    TDM* DM = nullptr;
};

TDM*& CurrentDM() {
    return TRunContext::Current().Part<TInstalledDM>().DM;
}

}  // namespace

TDM::TDM()
    : connections_([this](const std::string& host, const std::string& folder) {
          // checks_ is constructed after connections_, so this callback must not run while the
          // parts are still being built.
          checks_.CheckDataBroken(host, folder, false, true);
      }),
      settings_(connections_),
      accInfo_(connections_),
      checks_(connections_, settings_.Shared),
      SysDef(settings_.SysDef),
      Shared(settings_.Shared),
      OnPendingProcessing(pending_.OnPending) {
    CurrentDM() = this;
    SetDbReconnect(&connections_.Reconnection());
}

TDM::~TDM() {
    SetDbReconnect(nullptr);
    // A later instance may hold the slot by now; only this object's own entry is cleared.
    if (CurrentDM() == this) CurrentDM() = nullptr;
}

TDM& DM() {
    TDM* dm = CurrentDM();
    if (!dm) throw std::logic_error("the data module does not exist");
    return *dm;
}

bool DMExists() {
    return CurrentDM() != nullptr;
}
