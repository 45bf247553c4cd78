#pragma once
// A transaction on one connection, started explicitly; rolled back when still active at the end.
#include <memory>
#include <string>

class TFbConnection;
namespace fbdetail {
struct TxState;
}

enum class TFbTxKind {
    ReadCommitted,    // read_committed rec_version nowait
    Concurrency,      // concurrency nowait
    WriteConsistency  // write consistency (table reservation, waits)
};

class TFbTransaction {
  public:
    explicit TFbTransaction(TFbConnection& connection, TFbTxKind kind = TFbTxKind::ReadCommitted);
    ~TFbTransaction();
    TFbTransaction(const TFbTransaction&) = delete;
    TFbTransaction& operator=(const TFbTransaction&) = delete;

    // Start on an active transaction, and the ends on an inactive one, throw std::logic_error.
    void Start();
    void Commit();
    void CommitRetaining();
    void Rollback();
    bool Active() const;
    TFbTxKind Kind() const { return kind_; }

    const std::shared_ptr<fbdetail::TxState>& State() const { return state_; }

  private:
    TFbTxKind kind_;
    std::shared_ptr<fbdetail::TxState> state_;
};

// True when the table has the column (names compared without regard to case). Runs in the
// caller's transaction, which must be active.
bool ColumnExists(TFbTransaction& transaction, const std::string& table, const std::string& column);
