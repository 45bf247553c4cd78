#pragma once
// Reading the opened data set's basic settings (TACCINF): the ACCDEF1 row by its column table, then
// the total names, the system accounts, the data version, the settings store and the departments in
// one transaction, then the coded values and the derived periods.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "db/AccInfo.h"

class TDbConnections;
class TFbStatement;
class TFbTransaction;

// An element of an array field of TACCINF.
template <typename T, std::size_t N>
struct TAccElement {
    T (TACCINF::*Array)[N];
    std::size_t Index;
};

// The field of TACCINF a column fills; its type is the column's kind (text, integer, date, amount).
using TAccField = std::variant<std::string TACCINF::*, std::int32_t TACCINF::*, TDate TACCINF::*,
                               TAccElement<std::string, 6>, TAccElement<TDate, 5>, TAccElement<TCurrency, 5>>;

// One column of ACCDEF1.
struct TAccColumn {
    std::string Name;
    TAccField Field;
    // Optional columns are missing in older data sets; the field then keeps its default, or takes the
    // value of MissingFrom when set.
    bool Optional = false;
    std::int32_t TACCINF::*MissingFrom = nullptr;
    // Read only when this column exists as well.
    const char* Needs = nullptr;
    // Decodes the value right after it is read (into the field itself or the names derived from it);
    // may throw for a value this program cannot handle.
    void (*Decode)(TACCINF&) = nullptr;
};

// The columns in reading order: a value that cannot be decoded stops the reading at its column.
const std::vector<TAccColumn>& AccDef1Columns();

class TAccInfoReader {
  public:
    explicit TAccInfoReader(TDbConnections& connections) : conns_(connections) {}

    // The basic settings of the connected data set; reserve4 is the operator's SYSDEF Reserve4 (its
    // bit 4: the facility selection). Passes errors on; the data set's transaction is ended (committed
    // after a failure too: the settings store keeps the defaults it created).
    TACCINF Read(std::int32_t reserve4);
    // Read into AccInf() with the era display; a failure is reported ("TDM.fnGetAccInfo") and leaves
    // AccInf() as it was.
    bool Load(std::int32_t reserve4);

    // PLUSNAME or MINUSNAME of ACCTOTALNAME for a KGROUP; empty when none or for another column. A
    // failure is reported ("TDM.fnGetAccTotalName") and gives empty.
    std::string TotalName(const std::string& kgroup, const std::string& column);

    // The steps of Read.
    static TACCINF ReadRow(TFbTransaction& tx);
    static void ReadSystemCodes(TFbTransaction& tx, TACCINF& a);
    static void ReadVersion(TFbTransaction& tx, TACCINF& a);
    // Returns the stored second-form password (read for data version 7 and later), still coded.
    static std::string ReadSettingsStore(TFbTransaction& tx, TACCINF& a);
    static void ReadDepartmentCount(TFbTransaction& tx, TACCINF& a);
    static void DecodeSecrets(TACCINF& a, const std::string& passwordV2);
    static void DerivePeriods(TACCINF& a, std::int32_t reserve4);

    static std::string DataTypeName(int dataType);
    static std::string CodeTypeName(int dataType, int codeType, bool withPrefix);

  private:
    TDbConnections& conns_;
};
