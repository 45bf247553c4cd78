#pragma once
// What the data selection window decides without its window: the caller's parameters, the
// operator's stored search conditions (KENSAKUJYOKEN), the conditions an entry must pass, the sort
// kind of a grid column, the check of a chosen folder, and an entry brought up to date from its
// data folder.
#include <cstdint>
#include <string>

#include "selection/DataListRec.h"
#include "selection/ParamText.h"

class TDataInfomation;
class TDataSentakuListCtl;
struct TDataInfomationRec;

// One set of search conditions, named after the columns of KENSAKUJYOKEN.
struct TDataKensakuRec {
    std::int32_t OPCODE = 0;
    std::int32_t LISTTYPE = 0;
    std::int32_t JYOKENUSE = 0;  // 1: in force
    std::int32_t DATATYPE = 0;   // above 0 this type; -13 corporations and medical corporations
    std::int32_t CODETYPE = 0;
    std::string DATACODE;  // code prefix
    std::string DATANAME;  // part of the name
    std::int32_t TANTO = 0;
    std::string DATAVER;  // "major" or "major.minor1"
    std::string DATAVER2;
    std::int32_t VerMode = 0;  // 0 same major.minor1, 1 same major, 2 at least
    std::string SEIHINNAME;
    std::int32_t SORTCOL = 0;   // grid column
    std::int32_t SORTTYPE = 0;  // 1 descending
    std::string YOBI1, YOBI2;

    // The conditions cleared, the sort settings kept.
    void ClearConditions();
};

// LISTTYPE of the selection window's conditions.
inline constexpr std::int32_t kDataSentakuListType = 1;

// Processing types of the selection window.
inline constexpr int kSyoriSelectOnly = 3;

// The keys the window reads from its caller.
struct TDataSentakuParams {
    int SyoriType = 0;  // kept when the key is missing, not a number or negative
    int FormStyle = 0;
    bool JyokenSet = false;
    bool ManualFree = false;
    TDataKensakuRec Preset;  // in force (JYOKENUSE 1) only with JyokenSet
    bool Restore = false;    // processing type 5
    std::string BackupPath;
};
// Reads params over io (io.SyoriType is the value before the call).
void ReadDataSentakuParams(const TParamText& params, TDataSentakuParams& io);

// The operator's stored conditions; a missing row is inserted with the values given. False (after the
// message "検索条件レコードの参照に失敗しました。") on a database error.
bool LoadSearchConditions(TDataKensakuRec& conditions);
// Every column ("検索条件レコードの更新に失敗しました。" on an error).
bool StoreSearchConditions(const TDataKensakuRec& conditions);
// The sort column and direction only.
bool StoreSortSettings(const TDataKensakuRec& conditions);

// Does the entry pass every condition set (conditions not in force are cleared beforehand)?
bool PassesConditions(const TDataKensakuRec& conditions, const TDataListRec& entry);

// The data list's sort kind for a grid column (column 1: 7, 3: 2, 4: 3, 5: 4, 6: 5, 7: 6, else 1).
int SortKindOfColumn(int column);

// "共有データの取得と保管を自動化する": a switch of the operator's settings (bit 1 of Reserve2), written
// back with them.
bool AutoShareData();
void SetAutoShareData(bool on);

// Version below 12.0.0, the newest step of the data update processing.
bool NeedsDataUpdate(const TDataListRec& entry);

// Results of the folder check of a choice. kFolderDamaged is the choice's own: a refusal whose check
// found the data set damaged.
inline constexpr int kFolderHasData = 1;
inline constexpr int kFolderNoData = 0;  // folder usable without data (quietMissing only)
inline constexpr int kFolderRefused = -1;
inline constexpr int kFolderDamaged = -3;
// The folder check of a choice: kFolderHasData, kFolderNoData or kFolderRefused. The messages are
// shown here; quietMissing answers kFolderNoData without the missing-data warning.
int CheckSelectFolder(TDataInfomation& info, const std::string& folder, int syoriType,
                      TDataInfomationRec& rec, bool quietMissing = false);

// An entry reset to a free slot (REC, PASNAME and NETDRIVE kept).
void ResetToFreeSlot(TDataListRec& entry);

// Brings one top-level entry (with its members) up to date from its data folder, saving it in the
// data list; member is -1 for the entry itself or the index of a member. Answers false when nothing
// was changed (another consolidation kind).
bool RefreshSentakuEntry(TDataSentakuListCtl& ctl, TDataSentakuRec& entry);
