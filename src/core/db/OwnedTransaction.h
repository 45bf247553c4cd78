#pragma once
// An operation's own use of a module transaction: started only when it is not running, and then
// ended by the operation; a transaction the caller has running is left alone. What a failure does
// with an own transaction is stated where the guard is made: some operations keep what they did
// before the failure (commit), most undo it (roll back).
#include "db/fb/FbTransaction.h"

enum class TTxOnFailure { Rollback, Commit };

class TOwnedTransaction {
  public:
    TOwnedTransaction(TFbTransaction& tx, TTxOnFailure onFailure)
        : tx_(tx), onFailure_(onFailure), own_(!tx.Active()) {
        if (own_) tx_.Start();
    }
    ~TOwnedTransaction() { EndAfterFailure(); }
    TOwnedTransaction(const TOwnedTransaction&) = delete;
    TOwnedTransaction& operator=(const TOwnedTransaction&) = delete;

    // True while the transaction is this operation's to end.
    bool Own() const { return own_; }

    // The operation succeeded.
    void Commit() {
        if (own_ && tx_.Active()) tx_.Commit();
        own_ = false;
    }

    // The operation failed: the failure policy ends an own transaction. Quietly, so that the error
    // which caused it is the one reported; a commit that fails as well is rolled back.
    void EndAfterFailure() noexcept {
        if (!own_) return;
        own_ = false;
        if (onFailure_ == TTxOnFailure::Commit) {
            try {
                if (tx_.Active()) tx_.Commit();
                return;
            } catch (...) {
                // The commit failed too: rolled back below.
            }
        }
        try {
            if (tx_.Active()) tx_.Rollback();
        } catch (...) {
            // Ending after a failure: the first error is the one the caller handles.
        }
    }

  private:
    TFbTransaction& tx_;
    TTxOnFailure onFailure_;
    bool own_;
};
