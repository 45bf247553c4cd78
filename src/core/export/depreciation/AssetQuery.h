#pragma once
// The fixed-asset register queries, one per depreciation method (GSHOUHOU), and the reading of their
// records into asset records.
#include <memory>
#include <string>

#include "export/depreciation/AssetRecord.h"

class TFbRow;
class TFbTransaction;

namespace genka_sql {

inline constexpr const char* kSelect =
    "SELECT KS.*,K.KNAME FROM KS_SISAN KS\n"
    "INNER JOIN KAMOKUMST K ON (KS.KCODE=K.KCODE)\n";
inline constexpr const char* kOrder = "ORDER BY KS.KANRI,KS.REC";

// Straight-line.
inline const std::string kGshouhou1 = std::string(kSelect) + "WHERE KS.GSHOUHOU=1\n" + kOrder;
// Declining-balance.
inline const std::string kGshouhou2 = std::string(kSelect) + "WHERE KS.GSHOUHOU=2\n" + kOrder;
// Equal amortisation.
inline const std::string kGshouhou3 = std::string(kSelect) + "WHERE KS.GSHOUHOU=3\n" + kOrder;
// Lump-sum.
inline const std::string kGshouhou4 = std::string(kSelect) + "WHERE KS.GSHOUHOU=4\n" + kOrder;
// Small-amount assets, only those acquired within the period (KIKAN1 start, KIKAN2 end).
inline const std::string kGshouhou5 = std::string(kSelect) +
                                      "WHERE (KS.GSHOUHOU=5)\n"
                                      "AND (KS.SYUTODATE>=:KIKAN1 AND KS.SYUTODATE<=:KIKAN2)\n" +
                                      kOrder;
// Lease-period straight-line.
inline const std::string kGshouhou6 = std::string(kSelect) + "WHERE KS.GSHOUHOU=6\n" + kOrder;

// The query of a method 1 to 6; std::out_of_range otherwise.
const std::string& ForGshouhou(int gshouhou);

}  // namespace genka_sql

// One method's records, read forward once. The query runs on construction (KIKAN1 and KIKAN2 from
// the settings' period when it has them). Engine errors propagate as EFbError; so does a required
// column that the table lacks, raised when the first record is read.
class TAssetQuery {
  public:
    TAssetQuery(TFbTransaction& tr, int gshouhou, const TGenkaSettings& settings);
    ~TAssetQuery();
    TAssetQuery(const TAssetQuery&) = delete;
    TAssetQuery& operator=(const TAssetQuery&) = delete;

    // The next record, false after the last.
    bool Next(TAssetRecord& asset);
    // The same in two steps, for records fetched on one thread and turned into assets on another:
    // NextRow fetches the next record's row; Read turns a row of this query into its asset, on one
    // thread at a time (it remembers the last account name it decoded). A name that is no code page
    // 932 text, or a number out of range, fails in Read.
    bool NextRow(TFbRow& row);
    void Read(const TFbRow& row, TAssetRecord& asset);
    // Off: the names are read only as their code page 932 bytes and KName and Meisyou stay empty; a
    // name that is no code page 932 text fails all the same. For a file that takes the bytes.
    void SetUtf8Names(bool on);

  private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};
