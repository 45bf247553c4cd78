/*
 * Keeps one Firebird transaction behind an object that can be started and ended repeatedly. The
 * handle sits in a shared TxState, and whether its tra is null is the record of activity that each
 * method tests. That state is listed with its connection from construction to destruction. An end
 * call needs a Start before it.
 */
#include "db/fb/FbTransaction.h"

#include <stdexcept>

#include "db/fb/FbApi.h"
#include "db/fb/FbConnection.h"
#include "db/fb/FbState.h"
#include "db/fb/FbStatement.h"

using fbapi::Guard;
using fbapi::Status;

TFbTransaction::TFbTransaction(TFbConnection& connection, TFbTxKind kind)
    : kind_(kind), state_(std::make_shared<fbdetail::TxState>()) {
    state_->conn = connection.State();
    // The set holds a plain pointer that owns nothing, so the destructor has to take it out again
    // before the state can go.
    state_->conn->transactions.insert(state_.get());
}

TFbTransaction::~TFbTransaction() {
    if (state_->tra) {
        try {
            Status st;
            state_->tra->rollback(&st);
        } catch (const Firebird::FbException&) {
            // A successful rollback gives up the interface itself; after a failed one the
            // reference is still held and is released here.
            state_->tra->release();
        }
        state_->tra = nullptr;
    }
    state_->conn->transactions.erase(state_.get());
}

void TFbTransaction::Start() {
    if (state_->tra) throw std::logic_error("transaction already active");
    Firebird::IAttachment* att = state_->conn->Attachment();
    fbapi::Xpb tpb(Firebird::IXpbBuilder::TPB);
    switch (kind_) {
        case TFbTxKind::ReadCommitted:
            tpb.Tag(isc_tpb_read_committed).Tag(isc_tpb_rec_version).Tag(isc_tpb_nowait);
            break;
        case TFbTxKind::Concurrency:
            tpb.Tag(isc_tpb_concurrency).Tag(isc_tpb_nowait);
            break;
        case TFbTxKind::WriteConsistency:
            tpb.Tag(isc_tpb_write).Tag(isc_tpb_consistency);
            break;
    }
    Status st;
    // Assigned after the call has returned, so a start that throws leaves the object inactive.
    state_->tra = Guard([&] { return att->startTransaction(&st, tpb.Length(), tpb.Buffer()); });
}

void TFbTransaction::Commit() {
    if (!state_->tra) throw std::logic_error("transaction not active");
    Status st;
    Guard([&] { state_->tra->commit(&st); });
    // Not reached when the commit throws: the transaction then still counts as active and can be
    // rolled back.
    state_->tra = nullptr;
}

void TFbTransaction::CommitRetaining() {
    if (!state_->tra) throw std::logic_error("transaction not active");
    Status st;
    Guard([&] { state_->tra->commitRetaining(&st); });
}

void TFbTransaction::Rollback() {
    if (!state_->tra) throw std::logic_error("transaction not active");
    Firebird::ITransaction* tra = state_->tra;
    // Cleared before the call, unlike in Commit, so the object is inactive even when the rollback
    // fails.
    state_->tra = nullptr;
    try {
        Status st;
        tra->rollback(&st);
    } catch (const Firebird::FbException& e) {
        // The engine keeps nothing of a transaction whose rollback failed on a lost connection.
        tra->release();
        fbapi::Raise(e.getStatus());
    }
}

bool TFbTransaction::Active() const {
    return state_->tra != nullptr;
}

bool ColumnExists(TFbTransaction& transaction, const std::string& table, const std::string& column) {
    // The catalogue pads its names with blanks, hence the TRIM.
    TFbStatement q(transaction,
                   "SELECT 1 FROM RDB$RELATION_FIELDS "
                   "WHERE UPPER(TRIM(RDB$RELATION_NAME)) = UPPER(:TABLE_NAME) "
                   "AND UPPER(TRIM(RDB$FIELD_NAME)) = UPPER(:COLUMN_NAME)");
    q.SetString("TABLE_NAME", table);
    q.SetString("COLUMN_NAME", column);
    q.Execute();
    return q.Fetch();
}
