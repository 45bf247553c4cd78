#pragma once
// The selection window's shared-data buttons without the window: 共有取得 takes a data set kept in
// the shared area into its local working folder, 共有保管 stores it back. Several operators share that
// area: a take refused because someone else holds the data set leaves their hold alone, only this
// operator's own failed take is undone, and no store overwrites a copy another operator took. The
// progress window closes before any message; an engine error is reported and leaves the entry as
// it was.
#include <string>

#include "selection/DataListRec.h"

class TDataSentakuListCtl;
class TDataInfomation;

// 共有取得 on a row kept in the shared area, once the person has said yes: 1 taken, -1 refused (in use
// or damaged, told by the take), 0 failed.
int TakeSharedRow(TDataSentakuListCtl& ctl, TDataSentakuRec& entry);

// What the shared data chooser answered for a free slot.
struct TSharedChoice {
    std::string Folder;    // the shared folder
    std::string Name;      // its data list name
    std::string Location;  // remembered for the operator's next choice
};
// 共有取得 on a free slot: the location remembered, the slot pointed at the chosen folder and taken,
// the entry read again from its working folder. Result as TakeSharedRow.
int TakeIntoFreeSlot(TDataSentakuListCtl& ctl, TDataSentakuRec& entry, const TSharedChoice& choice);

// The members' damage check before a store: a member already marked damaged counts, each member's
// working folder is verified (quietly) and marked damaged when it fails. allFolders verifies every
// member even after a failure (the automatic store); otherwise the walk ends at the first damage.
bool MembersDamaged(TDataSentakuRec& entry, bool allFolders);

enum class TStoreCheck {
    Sound,
    FolderDamaged,   // the working folder failed its verification (told by it): the entry is marked
    MembersDamaged,  // a consolidated entry, or one of its members, is damaged
};
// 共有保管's checks before its question: the working folder verified, then a consolidated entry's
// members walked.
TStoreCheck CheckBeforeStore(TDataSentakuRec& entry);

// 共有保管 once the checks passed and the person has said yes: 1 stored, 0 not stored.
int StoreSharedRow(TDataSentakuListCtl& ctl, TDataSentakuRec& entry);

// The data list name, the update lock and the read-only flag written into a folder's information
// file (a file that cannot be written is left as it is).
void WriteListNameKeys(TDataInfomation& info, const std::string& folder, const TDataListRec& entry);
