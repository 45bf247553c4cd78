#pragma once
// Shared state behind a connection and its transactions (internal to db/fb). Transactions and
// statements keep the connection's state alive, so the order in which the owners free them does
// not matter; a detached connection leaves them holding nothing.
#include <firebird/Interface.h>

#include <memory>
#include <set>
#include <string>

namespace fbdetail {

struct TxState;

struct ConnState {
    Firebird::IAttachment* att = nullptr;
    std::string name;   // "host:path" or path, never credentials
    bool cp932 = true;  // text travels as code page 932 (false for a UTF8 connection)
    // Text parameters are declared in the connection's own character set (SJIS_0208 is 5). The
    // engine's "dynamic" id (127) refuses code page 932's IBM rows (lead bytes FA..FC), so it is
    // not used for values.
    unsigned charsetId = 127;
    std::set<TxState*> transactions;

    std::string ToDb(const std::string& utf8) const;
    std::string FromDb(const std::string& bytes) const;
    Firebird::IAttachment* Attachment() const;  // throws when detached
};

struct TxState {
    std::shared_ptr<ConnState> conn;
    Firebird::ITransaction* tra = nullptr;
};

}  // namespace fbdetail
