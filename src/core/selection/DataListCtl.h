#pragma once
// The data list control: reads the data list of the operator's group from the system database
// (DATALIST, or DATALIST_EX for a data place of server operation, with the members of CHILD_DATALIST)
// into memory, sorted as the selection asks, and brings entries up to date from their data folders'
// information. Runs on the system database's connection and transaction of the data module.
#include <cstdint>
#include <string>

#include "selection/DataListFilter.h"
#include "selection/DataListRec.h"

struct TDataInfomationRec;
class TDataInfomation;

class TDataSentakuListCtl {
  public:
    // Copy of the connection mode: 0 local, 1 and 2 server.
    std::uint8_t ConnectionMode = 0;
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
    // Takes the fields a data folder's information holds.
    static void FromDataInfomation(const TDataInfomationRec& info, TDataListRec& entry);

    // Reads the entry's folder information and brings the entry up to date from it. Answers the
    // status code of the information; 0 when the folder has neither data nor information.
    int ReadEntryStatus(TDataInfomation& info, TDataListRec& entry, TDataInfomationRec& out) const;

  private:
    std::string Columns() const;
    TDataListRec ReadRow(const class TFbStatement& st, bool member) const;

    TDataSentakuRecArray list_;
    TDataListArray childs_;
    bool hasCloud_ = false;
    bool hasReadOnly_ = false;
};
