#pragma once
// One data set's information block: free, in use or locked and by whom, its names, kinds, period,
// counts and data version. Collected from the data set's database, kept in the information file
// beside the database file (code page 932 INI, sections "DATASTS" and "DATAINFO"; local mode only)
// and read back for the data list. Also the checks of whether the operator may use a data set and
// knows its password.
//
// The reads work on the transaction they are handed. The operations on a folder connect it through
// the data module, which itself knows nothing of this information.
#include <cstdint>
#include <string>
#include <vector>

#include "app/SystemDef.h"
#include "app/UserInterface.h"

class TFbTransaction;

// Status of a data set's information ("STATUS"; TDataSentakuListCtl::StatusText names every value).
inline constexpr std::uint8_t kInfoStatusMissing = 0;  // missing or not openable
inline constexpr std::uint8_t kInfoStatusFree = 1;
inline constexpr std::uint8_t kInfoStatusInUse = 2;
inline constexpr std::uint8_t kInfoStatusLocked = 3;   // "データロック中"
inline constexpr std::uint8_t kInfoStatusPasting = 7;  // a shared copy on its way
inline constexpr std::uint8_t kInfoStatusDamaged = 10;
// Share status ("SHARE_STATUS"): whether a shared data set was taken into a working copy.
inline constexpr std::uint8_t kShareStatusFree = 1;
inline constexpr std::uint8_t kShareStatusTaken = 2;

// A data set that may be opened: free, or in use in a server mode (many work on one data set there).
inline bool IsUsableStatus(int status, int connectionMode) {
    return status == kInfoStatusFree || (!IsLocalConnection(connectionMode) && status == kInfoStatusInUse);
}

struct TDataInfomationRec {
    std::uint8_t Status = kInfoStatusFree;  // kInfoStatus...
    std::int32_t OpCode = 0;
    std::string Operator;
    std::uint8_t ShareStatus = kShareStatusFree;  // kShareStatusFree or kShareStatusTaken
    std::int32_t ShareOpCode = 0;
    std::string ShareOperator;
    std::int32_t UpdateLock = 0;
    std::int32_t ReadOnly = 0;
    std::string DataListName;
    std::string Code;
    std::int32_t DataKbn = 0;
    std::int32_t CodeKbn = 0;
    std::string Shougou;
    std::string Kana;
    std::int32_t Nendo = 0;
    std::string Kishu;   // "yyyy/mm/dd"
    std::string Kimatu;  // "yyyy/mm/dd"
    std::int32_t Tanto = 0;
    std::int32_t Siten = 0;
    std::int32_t SitenCnt = 0;
    std::int32_t Bumon = 0;
    std::int32_t BumonCnt = 0;
    std::int32_t Siwake = 0;
    std::int32_t TotalSiwake = 0;
    std::int32_t VerMajor = 0, VerMinor1 = 0, VerMinor2 = 0;
    std::string Version2;
    std::uint8_t GassanKbn = 0;
    std::int32_t UseMyNumber = 0;
    std::uint8_t CloudShare = 0;

    bool operator==(const TDataInfomationRec&) const = default;
};

// A product generation's name of a data version ("20版" for 12.0).
struct TSeihinVersion {
    std::int32_t Major = 0, Minor1 = 0, Minor2 = 0;
    std::string Name;
};
using TSeihinVersionList = std::vector<TSeihinVersion>;

// A dotted version text read into four numbers; missing or non-numeric parts are 0.
struct TVersionRec {
    std::int32_t Major = 0, Minor1 = 0, Minor2 = 0, Minor3 = 0;
    std::string Text;

    static TVersionRec Parse(const std::string& text);
    // major * 65536 + minor1 * 256 + minor2, unsigned; minor3 plays no part.
    std::uint32_t Key() const;
};
std::uint32_t VersionKey(int major, int minor1, int minor2);

// The major data version of this product generation: the version list names generations up to it.
inline constexpr int kProductMajorVersion = 12;

// Name of the information file beside the data set database ("vlacc.ini").
std::string DataInfoFileName();
std::string DataInfoFilePath(const std::string& folder);

// Results of TDataInfomation::GetDataInfoRecOfFolder.
inline constexpr int kFolderInfoRead = 1;
inline constexpr int kFolderInfoNoFile = 0;
inline constexpr int kFolderInfoUnreadable = -1;

class TDataInfomation {
  public:
    TDataInfomation();

    static void ClearDataInfoRec(TDataInfomationRec& rec);

    // From the data set database of the transaction (started here when not running). Engine errors
    // are reported and answer false, except a statement error, which passes on.
    bool GetDataInfoRec(TFbTransaction& tx, TDataInfomationRec& rec);
    // Connects the folder's data set, fills, disconnects: kFolderInfoRead, kFolderInfoNoFile when the
    // database file does not exist, kFolderInfoUnreadable.
    int GetDataInfoRecOfFolder(const std::string& folder, TDataInfomationRec& rec);

    // The information file (written only when ServerMode is 0 or above 2).
    void WriteIniFile(const std::string& folder, const std::string& section, const TDataInfomationRec& rec);
    void WriteIniValue(const std::string& folder, const std::string& section, bool remove,
                       const std::string& value, const std::string& key);
    void SetDataStatus(const std::string& folder, int status);
    void SetShareStatus(const std::string& folder, int status);
    bool ChangeShareStatus(const std::string& folder, int status);
    bool ReadIniFile(const std::string& host, const std::string& folder, TDataInfomationRec& rec);
    void RefreshIniFile(const std::string& folder, const std::string& section);
    bool UpdateDataInfomation(const std::string& host, const std::string& folder,
                              const TDataInfomationRec& rec);

    // Checks used when a data set is chosen.
    bool IsDataSiyouKengen(const std::string& folder);
    bool IsDataPasswordAuth(const std::string& folder);
    bool InputDataPassword();

    // "%d.%d" of major and minor1, or the name the product version list gives it.
    std::string VersionName(int major, int minor1) const;

    const TSeihinVersionList& VersionList() const { return versions_; }

    std::uint8_t ServerMode = 0;  // 0 local; a creator in the server modes sets ConnectionMode
    TDataInfomationRec Rec;
    TMessage2InfoRec Message;

  private:
    void BuildVersionList();
    bool ReadServerLock(TFbTransaction& sys, const std::string& folder, TDataInfomationRec& rec);
    void ShowInfo(const std::string& line1, const std::string& line2);

    TSeihinVersionList versions_;
};

// Taking a data set into use: connected through the data module, then marked in use (status 2 with
// the operator) in its information file in local mode. A failure of the mark is reported as one of
// the connection. False when not connected.
bool ConnectDataSetInUse(const std::string& host, const std::string& folder);
// Releasing it: with markFree the information file says free again (local mode), with refreshList
// the data list's entry is refreshed from the data set; both from the folder's own data set, which is
// connected for it when another one (or none) is. Then disconnected, whatever failed.
void ReleaseDataSet(const std::string& folder, bool markFree, bool refreshList);

// Counts of journal entries of a data set (each reports its own engine errors only when it started
// the transaction itself, and passes them on).
std::int32_t GetYukouSiwakeCount(TFbTransaction& tx);
std::int32_t GetUpDelSiwakeCount(TFbTransaction& tx);
std::int32_t GetSiwakeCount(TFbTransaction& tx);
