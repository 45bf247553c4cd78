#pragma once
// A database operation's own use of the module's transaction: started only when it is not running,
// and then committed or rolled back by the operation; a transaction the caller has running is left
// alone.
#include "db/fb/FbTransaction.h"

class TOwnedTransaction {
  public:
    explicit TOwnedTransaction(TFbTransaction& tx) : tx_(tx), own_(!tx.Active()) {
        if (own_) tx_.Start();
    }
    ~TOwnedTransaction() { RollbackQuietly(); }
    TOwnedTransaction(const TOwnedTransaction&) = delete;
    TOwnedTransaction& operator=(const TOwnedTransaction&) = delete;

    bool Own() const { return own_; }
    void Commit() {
        if (own_ && tx_.Active()) tx_.Commit();
        own_ = false;
    }
    // After a failure: the rollback must not hide the error that caused it.
    void RollbackQuietly() noexcept {
        if (!own_) return;
        own_ = false;
        try {
            if (tx_.Active()) tx_.Rollback();
        } catch (...) {
        }
    }

  private:
    TFbTransaction& tx_;
    bool own_;
};
