#pragma once
// Engine objects held by a scope (internal to db/fb). Most are only released; those the engine
// keeps state for are ended with the call that tells it (close, free, rollback), and only released
// when that call fails, as it does on a lost connection. Ending one by hand: make the call, then
// let go of the handle (a successful close/free/commit/rollback releases the object).
#include <memory>

namespace Firebird {
class IResultSet;
class IStatement;
class ITransaction;
class IMessageMetadata;
class IBlob;
}  // namespace Firebird

namespace fbapi {

struct Releaser {
    template <class T>
    void operator()(T* p) const noexcept {
        p->release();
    }
};
struct CursorCloser {
    void operator()(Firebird::IResultSet* p) const noexcept;
};
struct StatementFreer {
    void operator()(Firebird::IStatement* p) const noexcept;
};
struct TransactionRollback {
    void operator()(Firebird::ITransaction* p) const noexcept;
};

template <class T>
using Ref = std::unique_ptr<T, Releaser>;
using CursorRef = std::unique_ptr<Firebird::IResultSet, CursorCloser>;
using StatementRef = std::unique_ptr<Firebird::IStatement, StatementFreer>;
using TransactionRef = std::unique_ptr<Firebird::ITransaction, TransactionRollback>;

}  // namespace fbapi
