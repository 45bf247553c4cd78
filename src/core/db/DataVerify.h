#pragma once
// The data verification routine behind HostHooks().DataVerify: validates a data set's database file and,
// when damage is found, tells the person (unless quiet), marks the data list entry (DATA_STATUS 1)
// and records status 10 in the data set's information file.
#include <string>

// host empty or "127.0.0.1": the local engine; otherwise the server on host. result: 1 sound, 0 damaged.
void VerifyDataSet(const std::string& host, const std::string& dataPath, int quiet, int& result);

// Puts VerifyDataSet into HostHooks().DataVerify (the main window does this when it is created).
void InstallDataVerifyHook();
