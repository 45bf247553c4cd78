#pragma once
// The data list control: reads the data list of the operator's group from the system database
// (DATALIST, or DATALIST_EX for a data place of server operation, with the members of CHILD_DATALIST)
// into memory, sorted as the selection asks, and brings entries up to date from their data folders'
// information. Runs on the system database's connection and transaction of the data module.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/SystemDef.h"
#include "db/fb/FbError.h"
#include "selection/DataListFilter.h"
#include "selection/DataListRec.h"

struct TDataInfomationRec;
class TDataInfomation;
class TFbStatement;
class TFbTransaction;

// A refusal raised by the shared-data transfer, carrying the message the caller shows (warning, OK).
class EDataListError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An engine error of a single-entry operation, with the source and message its report shows.
class EDataListDbError : public EFbError {
  public:
    EDataListDbError(const EFbError& cause, std::string source, std::string message)
        : EFbError(cause), source_(std::move(source)), message_(std::move(message)) {}
    const std::string& Source() const { return source_; }
    const std::string& Message() const { return message_; }

  private:
    std::string source_;
    std::string message_;
};

// The reporting boundary of the single-entry operations: an EDataListDbError that escapes op is
// reported with its source and message (reconnection allowed) and answers false.
bool ReportListErrors(const std::function<bool()>& op);

// Names that mark a free slot of a shared area, beside the empty name.
bool IsSharedFreeName(const std::string& name);

// Results of the shared-data transfers (take, store and their copies).
inline constexpr int kTransferDone = 1;
inline constexpr int kTransferFailed = 0;
inline constexpr int kTransferRefused = -1;  // in use by another operator, or damaged

class TDataSentakuListCtl {
  public:
    // Copy of the connection mode (kConnection...).
    std::uint8_t ConnectionMode = kConnectionLocal;
    // When true every operation returns at once with its neutral result.
    bool Disabled = false;
    // 0 every entry, 1 only named entries, 2 only free slots.
    std::uint8_t ListKind = 0;
    // Optional conditions of the reading; 0 or empty: none.
    std::int32_t NendoFilter = 0;
    std::string ShougouFilter;
    std::int32_t DataPlace = 0;

    // Fills the entries. shareFilter 1 leaves out shared data sets taken into local use; sortKind
    // 0 uses customOrder as the ORDER BY text, 1 the slot number, 2 name, 3 term, 4 period start,
    // 5 folder, 6 version, 7 code. Errors are reported and leave the entries read so far.
    void Execute(int shareFilter, int sortKind, const std::string& customOrder, bool descending);

    // "DATALIST", or "DATALIST_EX" in server operation with a data place.
    std::string TableName() const;

    int DataListCnt() const { return static_cast<int>(list_.size()); }
    const TDataSentakuRecArray& List() const { return list_; }
    TDataSentakuRecArray& List() { return list_; }
    int ChildCnt() const { return static_cast<int>(childs_.size()); }
    const TDataListArray& Childs() const { return childs_; }

    // Indexes of the entries that pass the filter, in list order.
    TDataSentakuRecDispArray Filtered(const TDataListFilter& filter) const;

    // The folder a data set is opened in: PASNAME without a trailing separator; for a shared entry
    // the local working folder below the system folder.
    static std::string LocalFolder(const TDataListRec& entry);
    // Text of a data status code of the information file.
    static std::string StatusText(int status);
    // Every field reset; PASNAME the folder.
    static void EmptyRec(TDataListRec& entry, const std::string& folder);
    // Takes the fields a data folder's information holds: name, code, company, term, period, types,
    // versions, update lock, cloud and read-only flags; a member is marked GASSAN 10; the lock holder
    // when the data set is locked and the local take when the current operator took it; a shared entry
    // without a real name is named after the company. Used when shared data is taken.
    static void FromDataInfomation(const TDataInfomationRec& info, TDataListRec& entry);
    // The selection's row refresh: as FromDataInfomation, but the entry keeps its name (an empty one
    // takes the company name), takes the person in charge and the consolidation kind, and the lock
    // holder is cleared unless the data set is locked.
    static void FromFolderInfomation(const TDataInfomationRec& info, TDataListRec& entry);

    // Reads the entry's folder information and brings the entry up to date from it. Answers the
    // status code of the information; 0 when the folder has neither data nor information.
    int ReadEntryStatus(TDataInfomation& info, TDataListRec& entry, TDataInfomationRec& out) const;

    // --- Single entries and their upkeep ---
    // The server lists' entries of one shared drive, read like Execute (names "空き領域" and
    // "新しい領域" count as free slots).
    void ServerExecute(const std::string& drive, int sortKind, const std::string& customOrder,
                       bool descending);
    // The single-entry reads and writes below raise EDataListDbError on an engine error (the
    // transaction rolled back); their callers report it at their boundary (ReportListErrors).
    // mode 0 by number (REC, with ROWNO for a member of GASSAN 10), 1 by folder (a registered folder
    // or a working folder). False when not found.
    bool GetDataListRecord(int mode, TDataListRec& entry);
    // The members of a consolidated entry (local operation), by folder name.
    bool GetDataListChildRecord(TDataSentakuRec& parent);
    bool InsertDataListRecord(const TDataListRec& entry);
    bool UpdateDataListRecord(const TDataListRec& entry);
    bool DeleteDataListRecord(const TDataListRec& entry);
    bool UpdateDataListChildRecord(const TDataListRec& member);
    bool DeleteDataListChildRecord(const TDataListRec& member);
    // Every member row of a slot.
    bool DeleteDataListChildRecords(int rec);
    // The highest slot number of the group (and place) plus increment; -1 on an error.
    int GetDataFolderName(int increment);
    // An entry of the group (and place) names this folder (letter case ignored).
    bool IsDataPathToroku(const std::string& folder);
    // Server operation: slots above the fixed ones closed up behind them.
    bool RenumberDataList();
    // The registered folder of a local folder: itself, or for a shared data set's working folder the
    // shared folder with its NETDRIVE and KYOYULOCK. False for an empty folder or an error.
    bool ConvLocalPathToSharePath(const std::string& localFolder, std::string& sharedFolder, int& netDrive,
                                  int& kyoyuLock);
    // The registered folder (PASNAME) and the working folder of a working folder below SysDir.
    bool GetLocalPathToData(const std::string& localFolder, TDataListRec& entry);
    // The server lists of a shared drive ("" where the platform has no drive letters); raise
    // EDataListDbError as the single-entry writes above.
    bool UpdateServerDataListRecord(const TDataListRec& entry, const std::string& drive);
    bool UpdateServerDataListChildRecord(const TDataListRec& member, const std::string& drive);
    // Reports its own engine error, as the operations above the single-entry ones do.
    bool DeleteServerDataListChildRecord(const TDataListRec& member, const std::string& drive);
    // Drive letter of a folder ("C" for "C:\..."), empty without one.
    static std::string DriveOf(const std::string& folder);

    // --- Shared data transfer (local operation) ---
    // quiet is the wizard's automatic transfer: a refusal answers kTransferRefused or kTransferFailed
    // and the take goes on to show the state list or give up its hold, where the selection window's
    // transfer (not quiet) stops at the refusal with EDataListError. It chooses the flow, not only
    // where a message goes.
    // The entry and members of a working folder; false when it names no slot. Engine errors of the
    // list pass on (EDataListDbError).
    bool ReadSharedEntry(const std::string& localFolder, TDataSentakuRec& entry);
    // kTransferDone, kTransferFailed or kTransferRefused. Refusals raise EDataListError unless quiet.
    int CopyShareToLocal(const std::string& sharedFolder, const std::string& localFolder, bool quiet);
    // kTransferDone or kTransferFailed. The shared folder's files are replaced only after every file
    // arrived.
    int CopyLocalToShare(const std::string& sharedFolder, const std::string& localFolder, bool quiet);
    // kTransferDone, kTransferRefused or kTransferFailed.
    int TakeSharedData(TDataSentakuRec& entry, bool quiet);
    // kTransferDone or kTransferFailed; refused when another operator holds the shared folder.
    int StoreSharedData(TDataSentakuRec& entry, bool quiet);
    // A take that failed undone: the folder's share status back to 1, unless another operator holds
    // it (a refusal because someone else works on it touches nothing of theirs).
    void ReleaseShareHold(const std::string& folder);

    // The data information object of the transfers (its ServerMode follows ConnectionMode).
    TDataInfomation& Info();

  private:
    std::string Columns() const;
    void ReadVersionFlags();
    std::string PlaceCondition() const;
    void BindPlace(TFbStatement& st) const;
    bool ReadOne(const std::string& sql, TDataListRec& entry, bool member, int rec, int rowNo,
                 const std::string& pasName);
    void WriteColumns(TFbStatement& st, const TDataListRec& e) const;
    void DeleteMembers(TFbTransaction& tx, int rec) const;
    void BindServerRow(TFbStatement& st, const std::string& drive, int rec, int rowNo) const;
    void ShowStateList(const std::string& heading, const std::string& folder, int shareOpCode,
                       const std::string& shareOperator) const;
    bool CopyDataFiles(const std::string& from, const std::string& to) const;
    bool StagedCopyDataFiles(const std::string& from, const std::string& to) const;

    TDataListRec ReadRow(const class TFbStatement& st, bool member) const;

    TDataSentakuRecArray list_;
    TDataListArray childs_;
    bool hasCloud_ = false;
    bool hasReadOnly_ = false;
    std::unique_ptr<TDataInfomation> info_;

  public:
    TDataSentakuListCtl();
    ~TDataSentakuListCtl();
    TDataSentakuListCtl(const TDataSentakuListCtl&) = delete;
    TDataSentakuListCtl& operator=(const TDataSentakuListCtl&) = delete;
};
