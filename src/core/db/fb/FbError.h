#pragma once
// An error answered by the Firebird engine: the formatted engine message, the SQL code and the
// first engine (gds) code of the status vector, e.g. 335544344 for an input/output error.
#include <stdexcept>
#include <string>

class EFbError : public std::runtime_error {
  public:
    EFbError(const std::string& engineMessage, int sqlCode, long engineCode, std::string sql = {});

    int SqlCode() const { return sqlCode_; }
    long EngineCode() const { return engineCode_; }
    // Same text as what(), UTF-8.
    const std::string& EngineMessage() const { return message_; }
    // The statement that failed, when known (script runs); never holds parameter values.
    const std::string& Sql() const { return sql_; }

  private:
    std::string message_;
    int sqlCode_;
    long engineCode_;
    std::string sql_;
};

// Engine codes the callers decide on.
namespace fbcode {
inline constexpr long kBadDpb = 335544325;            // wrong connection or creation parameters
inline constexpr long kIoError = 335544344;           // file cannot be opened, or held by another process
inline constexpr long kUpdateConflict = 335544336;    // row changed by a concurrent transaction
inline constexpr long kLockConflict = 335544345;      // nowait transaction met a lock
inline constexpr long kDsqlError = 335544569;         // dynamic SQL error (unknown column, syntax)
inline constexpr long kValidationFailed = 335740952;  // validation found damage
}  // namespace fbcode
