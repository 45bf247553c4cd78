#pragma once
// One entry of the data list of the system database, as the data selection shows and filters it.
#include <cstdint>
#include <string>
#include <vector>

#include "util/DateTime.h"

// The codes of the list's columns; the columns stay integers as stored.
inline constexpr int kNetDriveLocal = 0;
inline constexpr int kNetDriveShared = 1;  // PASNAME is the shared folder, worked on in a local copy
inline constexpr std::uint8_t kGassanOrdinary = 0;
inline constexpr std::uint8_t kGassanMember = 10;  // a member of a consolidated entry (CHILD_DATALIST)
inline constexpr std::uint8_t kDataStatusSound = 0;
inline constexpr std::uint8_t kDataStatusDamaged = 1;

// A consolidated entry (GASSAN 1 or 2) owns members.
inline bool IsConsolidated(int gassan) {
    return gassan == 1 || gassan == 2;
}
// An entry of the list itself (GASSAN 0, 1 or 2), not a member nor an unknown kind.
inline bool IsTopLevelKind(int gassan) {
    return gassan >= 0 && gassan <= 2;
}

struct TDataListRec {
    std::int32_t REC = 0;
    std::int32_t ROWNO = 0;  // 0 for a top-level entry
    std::int32_t GROUPID = 0;
    std::string DATACODE;
    std::string ENTTEXT;
    std::string SHOUGOU;
    std::int32_t NENDO = 0;
    std::string KIKAN;  // KISHU and KIMATU as one period text
    TDate KISHU;
    TDate KIMATU;
    std::int32_t NETDRIVE = kNetDriveLocal;  // kNetDriveShared for a data set in the shared area
    std::string PASNAME;                     // native separators
    std::string LocalPath;  // where the data set is opened: PASNAME, or the working copy of a shared one
    std::int32_t DATATYPE = 0;
    std::int32_t CODETYPE = 0;
    std::int32_t DATALOCK = 0;
    std::int32_t KYOYULOCK = 0;
    std::int32_t TANTOU = 0;
    std::int32_t VER_MAJOR = 0, VER_MINOR1 = 0, VER_MINOR2 = 0;
    std::string VER_TEXT;
    std::int32_t UPDATE_LOCK = 0;
    std::uint8_t GASSAN =
        kGassanOrdinary;  // kGassanOrdinary, 1 and 2 consolidated (IsConsolidated), kGassanMember
    std::string DispName;
    std::uint8_t DATA_STATUS = kDataStatusSound;  // kDataStatusDamaged when found damaged
    std::string YOBI1, YOBI2, YOBI3;
    std::int32_t WorkInt = 0;
    std::string WorkText;
    std::uint8_t CLOUD = 0;
    std::int32_t READ_ONLY = 0;
};
using TDataListArray = std::vector<TDataListRec>;

// Kept in the shared area; worked on in a local copy once taken (KYOYULOCK 1).
inline bool IsShared(const TDataListRec& e) {
    return e.NETDRIVE == kNetDriveShared;
}
inline bool IsSharedNotTaken(const TDataListRec& e) {
    return IsShared(e) && e.KYOYULOCK != 1;
}
inline bool IsSharedTaken(const TDataListRec& e) {
    return IsShared(e) && e.KYOYULOCK == 1;
}
inline bool IsMember(const TDataListRec& e) {
    return e.GASSAN == kGassanMember;
}
inline bool IsMarkedDamaged(const TDataListRec& e) {
    return e.DATA_STATUS == kDataStatusDamaged;
}

// A top-level entry with its members.
struct TDataSentakuRec {
    TDataListRec Rec;
    std::int32_t ChildCnt = 0;
    TDataListArray Childs;
};
using TDataSentakuRecArray = std::vector<TDataSentakuRec>;
using TDataSentakuRecDispArray = std::vector<std::int32_t>;
