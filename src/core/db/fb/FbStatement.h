#pragma once
// One SQL statement with named parameters, run in a transaction; columns are read by name.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "util/Currency.h"
#include "util/DateTime.h"

class TFbTransaction;
namespace fbdetail {
struct TxState;
}
namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
}  // namespace Firebird

class TFbStatement {
  public:
    // ":NAME" outside quotes and comments becomes a bound parameter; the same name may appear
    // more than once. With paramCheck false the text goes to the engine untouched (PSQL blocks
    // whose ":variables" are their own).
    TFbStatement(TFbTransaction& transaction, const std::string& sqlUtf8, bool paramCheck = true);
    ~TFbStatement();
    TFbStatement(const TFbStatement&) = delete;
    TFbStatement& operator=(const TFbStatement&) = delete;

    // Parameter names are matched without regard to case; an unknown name throws
    // std::invalid_argument. Values stay set across executions; unset parameters are NULL.
    void SetNull(const std::string& name);
    void SetString(const std::string& name, const std::string& utf8);
    void SetInt(const std::string& name, std::int32_t value);
    void SetInt64(const std::string& name, std::int64_t value);
    void SetDate(const std::string& name, TDate value);
    void SetTimestamp(const std::string& name, TDate date, int msecOfDay = 0);
    void SetCurrency(const std::string& name, TCurrency value);
    void SetDouble(const std::string& name, double value);
    void SetBlob(const std::string& name, const std::string& bytes);
    bool HasParam(const std::string& name) const;

    // Runs the statement; a SELECT opens its cursor. The transaction must be active.
    void Execute();
    // Moves to the next row; false at the end. Statements that return one row without a cursor
    // (EXECUTE PROCEDURE, RETURNING) give that row once.
    bool Fetch();
    void Close();

    // Columns by name or alias, without regard to case; an unknown column throws
    // std::invalid_argument. NULL reads as "", 0, the zero date or an empty blob.
    bool HasColumn(const std::string& column) const;
    bool IsNull(const std::string& column) const;
    // UTF-8. CHAR columns lose their trailing blanks (the padding the engine adds); VARCHAR
    // comes exactly as stored. Numbers, dates and times as text.
    std::string AsString(const std::string& column) const;
    // Scaled and floating columns are rounded half to even; out of range throws.
    std::int32_t AsInt(const std::string& column) const;
    std::int64_t AsInt64(const std::string& column) const;
    TDate AsDate(const std::string& column) const;  // the date part of a timestamp
    int AsMsecOfDay(const std::string& column) const;
    // Exact: scaled integers are rescaled to four decimals without floating point.
    TCurrency AsCurrency(const std::string& column) const;
    double AsDouble(const std::string& column) const;
    std::string AsBlobBytes(const std::string& column) const;
    std::string AsBlobText(const std::string& column) const;
    std::vector<std::string> ColumnNames() const;

    int RowsAffected() const;

  private:
    struct Param;
    struct Column;
    void Prepare();
    std::vector<Param*> ParamsNamed(const std::string& name);
    const Column& Col(const std::string& name) const;
    const unsigned char* Field(const Column& c) const;
    bool NullAt(const Column& c) const;
    std::string ReadBlob(const Column& c) const;

    std::shared_ptr<fbdetail::TxState> tx_;
    std::string sql_;  // as sent to the engine (code page 932 for an SJIS connection)
    std::vector<std::string> names_;
    std::vector<std::unique_ptr<Param>> params_;
    std::vector<Column> columns_;
    // Column index by the caller's spelling: rows are read name by name, millions of times.
    mutable std::unordered_map<std::string, std::size_t> columnsBySpelling_;
    Firebird::IStatement* stmt_ = nullptr;
    Firebird::IResultSet* cursor_ = nullptr;
    Firebird::IMessageMetadata* outMeta_ = nullptr;
    std::vector<std::int64_t> outBuf_;  // 8-byte aligned message buffer
    bool pendingRow_ = false;
    bool onRow_ = false;
    unsigned type_ = 0;
};
