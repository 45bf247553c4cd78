#pragma once
// Connections of a test's own to the databases of a built installation.
#include <memory>
#include <string>

#include "Installation.h"
#include "db/fb/FbConnection.h"

// A connection of its own to a database file, with the account the program uses by default.
std::unique_ptr<TFbConnection> AttachDatabase(const std::string& path);

// Operators the installation's system database counts as logged on.
int LogonRecords(const fixture::TInstallation& inst);
