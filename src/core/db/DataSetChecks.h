#pragma once
// The checks on a data set: the operator's rights on it, its data version, its password, the
// engine's validation and the integrity check, whether its database is attached anywhere, and the
// data list entry of a data folder.
#include <string>

class TDbConnections;
struct TSysShared;

class TDataSetChecks {
  public:
    // Reads through connections; the system switches (all facilities, the integrity check) from shared.
    TDataSetChecks(TDbConnections& connections, const TSysShared& shared)
        : conns_(connections), shared_(shared) {}

    // May the operator use the opened data set: every facility by the system switch or job level 9,
    // else a facility granted to the operator with a licence. A failure is reported and gives false.
    bool IsAllSisetuUser() const;
    bool HasOwnFacility();
    // "major.minor1.minor2" of ACCVERSION row 1; "0.0.0" without it, or after a reported failure.
    std::string DataVersion();
    // The data set's password asked up to three times (not in the group settings runs); false when
    // cancelled or wrong three times.
    bool AskDataPassword();
    // The engine's validation of a database file (protocol 3 local, 0 TCP with host); the data set's
    // connection is closed meanwhile and opened again. A file that cannot be reached is not damaged.
    bool ValidateDatabase(int protocol, const std::string& host, const std::string& databaseFile);
    // The integrity check through HostHooks().DataVerify, when the system switch is on or forced;
    // quiet: damage found is not announced (the data list and the information file are marked all
    // the same). False when damaged.
    bool CheckDataBroken(const std::string& host, const std::string& folder, bool force, bool quiet);
    // The data list entry of a folder (REC, and the row number in the folder names locally); 0 unknown.
    void GetDataListRec(const std::string& folder, int& rec, int& rowNo);
    static void SplitDataPath(const std::string& folder, std::string& first, std::string& second);
    // Has any client of the engine the database (kind 0 system, 1 data set) in folder attached? The
    // module's own connection of that kind is closed while asking unless keepOwn. Failures are
    // reported and give false.
    bool AccDatInConnection(int kind, const std::string& host, bool keepOwn, const std::string& folder);

  private:
    TDbConnections& conns_;
    const TSysShared& shared_;
};
