/*
 * Gives access to the current run's system record and supplies the default database credentials,
 * looking at the environment afresh on each call.
 */
#include "app/SystemDef.h"

#include <cstdlib>

#include "util/RunContext.h"

TSystemDef& SystemDef() {
    return TRunContext::Current().Part<TSystemDef>();
}

namespace {

std::string SettingOr(const char* name, const char* def) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string(def);
}

}  // namespace

std::string DefaultDbUserName() {
    return SettingOr("RENDO_DEFAULT_DB_USER", "VORLIN");
}

std::string DefaultDbPassword() {
    return SettingOr("RENDO_DEFAULT_DB_PASSWORD", "brudex");
}
