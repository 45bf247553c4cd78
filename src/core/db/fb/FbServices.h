#pragma once
// The engine's service manager: validation, backup and restore, attached databases.
// An empty host means the embedded engine of this process. Engine errors throw EFbError.
#include <string>
#include <vector>

// Full validation ignoring checksum errors. Returns the problems reported: empty for a sound
// file. Damage found by the engine (its answer 335740952) comes back as the engine's summary
// lines, not as an exception; other engine errors (the file missing or held elsewhere: codes
// 335544344, 335544325) throw, so the caller can tell "unreachable" from "damaged".
// The file should not be attached while it is validated.
std::vector<std::string> ValidateDatabase(const std::string& host, const std::string& path,
                                          const std::string& user, const std::string& password);

void Backup(const std::string& host, const std::string& dbPath, const std::string& backupFile,
            const std::string& user, const std::string& password);
// replace false refuses to overwrite an existing database file.
void Restore(const std::string& host, const std::string& backupFile, const std::string& dbPath,
             const std::string& user, const std::string& password, bool replace = false);

// The database files the server (or this process's engine) has attached, as it names them.
std::vector<std::string> AttachedDatabases(const std::string& host, const std::string& user,
                                           const std::string& password);
