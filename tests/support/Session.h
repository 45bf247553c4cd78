#pragma once
// The program's state as after an operator's logon on a built installation.
#include "Installation.h"

// The code typed at the logon by the administrator every built installation has.
inline constexpr int kAdministrator = 99;

// Fills the process-wide state as after the administrator's logon: SystemDef holds the session's
// fields (the installation's folders and group, the database account, the operator) and nothing else,
// the application information is the installation's default, the product settings and the logon
// record are cleared.
void FillLoggedOnSession(const fixture::TInstallation& inst);
