/*
 * Assigns fresh records before filling them, so fields set by an earlier test are gone when the
 * next one starts.
 */
#include "Session.h"

#include "app/AppInfo.h"
#include "app/ProductSettings.h"
#include "app/SystemDef.h"
#include "db/Logon.h"

void FillLoggedOnSession(const fixture::TInstallation& inst) {
    TSystemDef& def = SystemDef();
    def = TSystemDef{};
    def.GroupId = inst.GroupId;
    def.SysDir = inst.SysDir;
    def.DataRoot = inst.DataRoot;
    def.LocalIniFile = inst.LocalIniFile;
    def.DbUserName = DefaultDbUserName();
    def.DbPassword = DefaultDbPassword();
    // Group 3 gives operator code 30099.
    def.OpCode = inst.GroupId * 10000 + kAdministrator;
    def.OpName = "管理者";
    AppInfo() = fixture::DefaultAppInfo();
    ProductSettings() = TProductSettings{};
    LogonInfo() = TLogonInfo{};
}
