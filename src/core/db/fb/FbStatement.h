#pragma once
// One SQL statement with named parameters, run in a transaction; columns are read by name.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/fb/FbHandles.h"
#include "util/Currency.h"
#include "util/DateTime.h"

class TFbTransaction;
namespace fbdetail {
struct TxState;
}

// A column of a prepared statement, found once by name (TFbStatement::Column): rows read millions
// of times read through it without looking the name up.
struct TFbColumn {
    std::size_t Index = 0;
};

class TFbRow;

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

    // Hands the text to the engine and learns its columns; a text the engine refuses raises
    // EFbError with the text in Sql(). Execute, HasColumn and ColumnNames prepare a statement
    // that is not prepared yet; a transaction is needed only to run it.
    void Prepare();
    // Runs the statement; a SELECT opens its cursor. The transaction must be active.
    void Execute();
    // Moves to the next row; false at the end. Statements that return one row without a cursor
    // (EXECUTE PROCEDURE, RETURNING) give that row once.
    bool Fetch();
    void Close();

    // Columns by name or alias, without regard to case; an unknown column throws
    // std::invalid_argument. NULL reads as "", 0, the zero date or an empty blob. A name given to
    // more than one column names the first.
    bool HasColumn(std::string_view column);
    TFbColumn Column(std::string_view column);
    std::vector<std::string> ColumnNames();  // upper case, in the statement's order

    bool IsNull(const std::string& column) const;
    bool IsNull(TFbColumn column) const;
    // UTF-8. CHAR columns lose their trailing blanks (the padding the engine adds); VARCHAR
    // comes exactly as stored. Numbers, dates and times as text.
    std::string AsString(const std::string& column) const;
    std::string AsString(TFbColumn column) const;
    // A text column as the connection sends it, unconverted: code page 932 bytes when
    // TextIsCp932(), UTF-8 otherwise; CHAR without its padding. Valid until the next Fetch.
    std::string_view AsTextBytes(TFbColumn column) const;
    bool TextIsCp932() const;
    // Scaled and floating columns are rounded half to even; out of range throws.
    std::int32_t AsInt(const std::string& column) const;
    std::int32_t AsInt(TFbColumn column) const;
    std::int64_t AsInt64(const std::string& column) const;
    std::int64_t AsInt64(TFbColumn column) const;
    TDate AsDate(const std::string& column) const;  // the date part of a timestamp
    TDate AsDate(TFbColumn column) const;
    int AsMsecOfDay(const std::string& column) const;
    int AsMsecOfDay(TFbColumn column) const;
    // Exact: scaled integers are rescaled to four decimals without floating point.
    TCurrency AsCurrency(const std::string& column) const;
    TCurrency AsCurrency(TFbColumn column) const;
    double AsDouble(const std::string& column) const;
    double AsDouble(TFbColumn column) const;
    std::string AsBlobBytes(const std::string& column) const;
    std::string AsBlobBytes(TFbColumn column) const;
    std::string AsBlobText(const std::string& column) const;
    std::string AsBlobText(TFbColumn column) const;

    // Copies the current row, to be read while this statement goes on fetching (TFbRow).
    void CopyRow(TFbRow& into) const;

    int RowsAffected() const;

  private:
    friend class TFbRow;
    struct Param;
    struct ColumnInfo;
    struct Input;
    // Column names compare without regard to (ASCII) case, so a lookup needs no upper-cased copy.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept;
    };
    struct NameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    std::vector<Param*> ParamsNamed(const std::string& name);
    Input BindInput();
    const ColumnInfo& Col(std::string_view name) const;
    const ColumnInfo& At(TFbColumn column) const;
    std::string StringAt(const ColumnInfo& c, const unsigned char* row) const;
    std::int32_t IntAt(const ColumnInfo& c, const unsigned char* row) const;
    std::int64_t Int64At(const ColumnInfo& c, const unsigned char* row) const;
    TDate DateAt(const ColumnInfo& c, const unsigned char* row) const;
    int MsecOfDayAt(const ColumnInfo& c, const unsigned char* row) const;
    TCurrency CurrencyAt(const ColumnInfo& c, const unsigned char* row) const;
    double DoubleAt(const ColumnInfo& c, const unsigned char* row) const;
    std::string BlobBytesAt(const ColumnInfo& c, const unsigned char* row) const;
    std::string BlobTextAt(const ColumnInfo& c, const unsigned char* row) const;
    std::string_view TextBytesAt(const ColumnInfo& c, const unsigned char* row) const;
    // The current row's message, null between rows.
    const unsigned char* Row() const;
    const unsigned char* Field(const ColumnInfo& c, const unsigned char* row) const;
    bool NullAt(const ColumnInfo& c, const unsigned char* row) const;
    std::string ReadBlob(const ColumnInfo& c, const unsigned char* row) const;

    std::shared_ptr<fbdetail::TxState> tx_;
    std::string sqlText_;  // as the caller wrote it (UTF-8), for errors
    std::string sql_;      // as sent to the engine (code page 932 for an SJIS connection)
    std::vector<std::string> names_;
    std::vector<std::unique_ptr<Param>> params_;
    std::vector<ColumnInfo> columns_;
    // First column of each name, resolved when the statement is prepared.
    std::unordered_map<std::string, std::size_t, NameHash, NameEqual> columnIndex_;
    fbapi::StatementRef stmt_;  // declared before the cursor, which must end first
    fbapi::Ref<Firebird::IMessageMetadata> outMeta_;
    fbapi::CursorRef cursor_;
    std::vector<std::int64_t> outBuf_;  // 8-byte aligned message buffer
    bool pendingRow_ = false;
    bool onRow_ = false;
    unsigned type_ = 0;
};

// A row copied out of its statement (TFbStatement::CopyRow), read as the statement reads its current
// row, also on another thread while the statement fetches the next ones. Only the readings that need
// nothing of the engine: no blobs, no text converted to UTF-8. The statement must outlive the row and
// not be prepared again; a row never copied into throws like a statement without a current row.
class TFbRow {
  public:
    bool IsNull(TFbColumn column) const;
    std::string_view TextBytes(TFbColumn column) const;  // as TFbStatement::AsTextBytes
    bool TextIsCp932() const;
    std::int32_t Int(TFbColumn column) const;
    std::int64_t Int64(TFbColumn column) const;
    TDate Date(TFbColumn column) const;
    TCurrency Currency(TFbColumn column) const;
    double Double(TFbColumn column) const;

  private:
    friend class TFbStatement;
    const TFbStatement& Statement() const;
    const unsigned char* Bytes() const;

    const TFbStatement* statement_ = nullptr;
    std::vector<std::int64_t> buffer_;  // the message, 8-byte aligned as the statement's
};
