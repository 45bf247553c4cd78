#pragma once
// The selection window's rules without its window: which keys and buttons the row under the cursor
// allows, the choice of a row, what the details window allows for a data set, and the details applied
// to the entry, its data set and its information files. The window shows the messages these answers
// call for; the messages of the folder check and the data list's own reports stay where they are.
#include <array>
#include <string>

#include "selection/DataListRec.h"

class TDataInfomation;
class TDataSentakuListCtl;

// ---------------------------------------------------------------- function keys

struct TSentakuKeyInput {
    int SyoriType = 0;
    int ConnectionMode = 0;
    bool AutoShare = false;     // 共有データの取得と保管を自動化する
    bool AutoBoxShown = false;  // the check box is on the window (local operation)
    bool Enabled = true;        // the grid and the key bar accept input
    bool ConditionsInForce = false;
    const TDataListRec* Entry = nullptr;  // the row under the cursor, if any
};

struct TSentakuKeys {
    std::array<std::string, 10> Captions;  // ESC, F1 to F8, F12
    bool Choose = false;                   // F12 chooses the row
    bool Take = false;                     // 共有取得
    bool Store = false;                    // 共有保管
    bool Search = false, SearchCancel = false;
};

TSentakuKeys SentakuKeyState(const TSentakuKeyInput& in);

// ---------------------------------------------------------------- choosing

enum class TChoiceResult {
    SharedNotTaken,  // kept in the shared area and not taken while the automatic take is off
    Refused,         // the folder check refused it (its message shown); the row wants a refresh
    Damaged,         // refused, and the verification found damage: the entry is marked damaged
    UpdateBarred,    // data present, but barred from the data update processing that it needs
    NoData,          // the folder is usable and holds no data set
    Chosen,
};

struct TChoice {
    TChoiceResult Result = TChoiceResult::Refused;
    std::string Path;   // the folder to open (the working folder of a shared entry); empty when refused
    std::string Path2;  // its registered folder
};

// The choice of an entry by a window of processing type syoriType. updateColumn is the row's
// "データ更新" column as the grey-row rule left it. Clears DataCorruptFound; an error during the
// folder check is answered by the data verification.
TChoice ChooseEntry(TDataInfomation& info, TDataListRec& entry, int syoriType, bool autoShare,
                    int updateColumn);

// ---------------------------------------------------------------- details

struct TDetailsInput {
    const TDataListRec* Entry = nullptr;
    bool Editable = true;  // as handed in: false for a shared entry not taken
    int CallerKind = 0;    // 0 the selection window
    int Status = 0;        // from the folder's information; 0 when it has no data file
    int StatusOpCode = 0;
    int ShareStatus = 1;
    int ConnectionMode = 0;
    int OpCode = 0;
    int GroupId = 0;
    bool AllFacilitiesUser = false;  // the operator may use every facility
    int AllFacilitiesSwitch = 0;     // the system-wide switch: no operator's data selection restricted
};

struct TDetailsState {
    bool Editable = false;  // the name and the two prohibitions may be changed
    bool RebuildAllowed = false;
    bool RecoveryAllowed = false;
    bool OkShown = false;
    bool RecoveryBoxShown = false;
    bool SelectionUnrestricted = false;  // "現在、オペレータ毎のデータ選択は制限されていません。"
};

TDetailsState DetailsState(const TDetailsInput& in);

// "法人", "個人(農業)", ... for a data and code type; "設定なし" for a pair not known.
std::string DataKindText(int dataType, int codeType);

// What the details window handed back after OK.
struct TDetailsAnswer {
    std::string Name;
    int UpdateLock = 0;
    int ReadOnly = 0;
    bool Recovery = false;
};

enum class TDetailsWrite {
    Written,  // data set, entry, information files and the shared server list brought in step
    NoData,  // the folder holds no data file ("このフォルダには財務データがありません。")
    NotUsable,  // its status is outside the usable set, or the server could not answer: nothing written
};

// The name, update lock and read-only flag written into the data set's basic settings, the entry
// (memberIndex -1: the entry itself, else that member), its information file and, for a shared entry,
// the shared server list. The members' display names are numbered again.
TDetailsWrite WriteDetails(TDataSentakuListCtl& ctl, TDataSentakuRec& entry, int memberIndex,
                           const TDetailsAnswer& answer);

// The recovery (status 1, lock cleared) and the entry saved in the data list. False, with nothing saved,
// for an entry without a registered folder ("データフォルダパスが不正です。\r処理を中止します。").
bool SaveDetails(TDataSentakuListCtl& ctl, TDataListRec& entry, bool recovery);

// The members' display names: "01 " and the member's name, in list order.
void NumberMembers(TDataSentakuRec& entry);
