#pragma once
// One entry of the data list of the system database, as the data selection shows and filters it.
#include <cstdint>
#include <string>
#include <vector>

#include "util/DateTime.h"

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
    std::int32_t NETDRIVE = 0;
    std::string PASNAME;    // native separators
    std::string LocalPath;  // where the data set is opened: PASNAME, or the working copy of a shared one
    std::int32_t DATATYPE = 0;
    std::int32_t CODETYPE = 0;
    std::int32_t DATALOCK = 0;
    std::int32_t KYOYULOCK = 0;
    std::int32_t TANTOU = 0;
    std::int32_t VER_MAJOR = 0, VER_MINOR1 = 0, VER_MINOR2 = 0;
    std::string VER_TEXT;
    std::int32_t UPDATE_LOCK = 0;
    std::uint8_t GASSAN = 0;  // 0 ordinary, 1 and 2 consolidated, 10 member
    std::string DispName;
    std::uint8_t DATA_STATUS = 0;  // 1 found damaged
    std::string YOBI1, YOBI2, YOBI3;
    std::int32_t WorkInt = 0;
    std::string WorkText;
    std::uint8_t CLOUD = 0;
    std::int32_t READ_ONLY = 0;
};
using TDataListArray = std::vector<TDataListRec>;

// A top-level entry with its members.
struct TDataSentakuRec {
    TDataListRec Rec;
    std::int32_t ChildCnt = 0;
    TDataListArray Childs;
};
using TDataSentakuRecArray = std::vector<TDataSentakuRec>;
using TDataSentakuRecDispArray = std::vector<std::int32_t>;
