#include "db/fb/FbConnection.h"

#include <stdexcept>

#include "app/UserInterface.h"
#include "db/fb/FbApi.h"
#include "db/fb/FbError.h"
#include "db/fb/FbSqlText.h"
#include "db/fb/FbState.h"
#include "util/Cp932.h"

using fbapi::Guard;
using fbapi::Status;

namespace {

const char* const kWaitCaption = "接続中";
const char* const kWaitText = "データベースの応答を待っています…";

}  // namespace

namespace fbdetail {

std::string ConnState::ToDb(const std::string& utf8) const {
    return cp932 ? cp932::Encode(utf8) : utf8;
}

std::string ConnState::FromDb(const std::string& bytes) const {
    return cp932 ? cp932::Decode(bytes) : bytes;
}

Firebird::IAttachment* ConnState::Attachment() const {
    if (!att) throw std::logic_error("database not connected: " + name);
    return att;
}

}  // namespace fbdetail

namespace {

bool IsUnicodeCharset(std::string cs) {
    for (char& c : cs) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return cs == "UTF8" || cs == "UNICODE_FSS";
}

// Rolls back and forgets every open transaction, then lets go of the attachment.
void CloseState(fbdetail::ConnState& state, bool drop) {
    for (fbdetail::TxState* tx : state.transactions) {
        if (!tx->tra) continue;
        try {
            Status st;
            tx->tra->rollback(&st);
        } catch (const Firebird::FbException&) {
            tx->tra->release();
        }
        tx->tra = nullptr;
    }
    if (!state.att) return;
    Firebird::IAttachment* att = state.att;
    state.att = nullptr;
    try {
        Status st;
        if (drop)
            att->dropDatabase(&st);
        else
            att->detach(&st);
    } catch (const Firebird::FbException& e) {
        // A lost server leaves nothing to detach from; the handle is released either way.
        att->release();
        if (drop) fbapi::Raise(e.getStatus());
    }
}

// The character set the engine settled on for the attachment (an id of RDB$CHARACTER_SETS).
unsigned AttachmentCharset(Firebird::IAttachment* att, unsigned fallback) {
    const unsigned char items[] = {frb_info_att_charset, isc_info_end};
    unsigned char answer[32] = {};
    try {
        Status st;
        att->getInfo(&st, sizeof items, items, sizeof answer, answer);
    } catch (const Firebird::FbException&) {
        // An older server does not answer the item: the caller's character set holds.
        return fallback;
    }
    if (answer[0] != frb_info_att_charset) return fallback;
    const unsigned length = static_cast<unsigned>(answer[1]) | (static_cast<unsigned>(answer[2]) << 8);
    if (length == 0 || length > 4) return fallback;
    unsigned id = 0;
    for (unsigned i = 0; i < length; ++i) id |= static_cast<unsigned>(answer[3 + i]) << (8 * i);
    return id;
}

}  // namespace

TFbConnection::TFbConnection(const TFbConnectParams& params, bool create, int pageSize)
    : state_(std::make_shared<fbdetail::ConnState>()) {
    state_->name = fbapi::DatabaseName(params.Host, params.Path);
    state_->cp932 = !IsUnicodeCharset(params.Charset);

    fbapi::Xpb dpb(Firebird::IXpbBuilder::DPB);
    if (!params.User.empty()) dpb.Str(isc_dpb_user_name, params.User);
    if (!params.Password.empty()) dpb.Str(isc_dpb_password, params.Password);
    if (!params.Role.empty()) dpb.Str(isc_dpb_sql_role_name, params.Role);
    // Our strings are UTF-8; without this the engine reads the file name in the connection's
    // character set and refuses a Japanese folder.
    dpb.Tag(isc_dpb_utf8_filename);
    dpb.Str(isc_dpb_lc_ctype, params.Charset);
    dpb.Int(isc_dpb_sql_dialect, 3);
    // Without this a failed local open is retried through a server on this machine, which
    // hides the engine's own answer (a file in use, a damaged file).
    if (params.Host.empty()) dpb.Str(isc_dpb_config, "Providers=Engine12");
    if (create) {
        dpb.Int(isc_dpb_page_size, pageSize);
        dpb.Str(isc_dpb_set_db_charset, "SJIS_0208");
    }

    Firebird::IProvider* provider = fbapi::Master()->getDispatcher();
    try {
        // An attach can hang for good on the engine's shared files or an unanswering server.
        RunWaiting(kWaitCaption, kWaitText, [&] {
            Status st;
            if (create)
                state_->att = provider->createDatabase(&st, state_->name.c_str(), dpb.Length(), dpb.Buffer());
            else
                state_->att = provider->attachDatabase(&st, state_->name.c_str(), dpb.Length(), dpb.Buffer());
        });
    } catch (const Firebird::FbException& e) {
        provider->release();
        fbapi::Raise(e.getStatus());
    } catch (...) {
        provider->release();
        throw;
    }
    provider->release();
    state_->charsetId = AttachmentCharset(state_->att, state_->charsetId);
}

std::unique_ptr<TFbConnection> TFbConnection::Attach(const TFbConnectParams& params) {
    return std::unique_ptr<TFbConnection>(new TFbConnection(params, false, 0));
}

std::unique_ptr<TFbConnection> TFbConnection::Create(const TFbConnectParams& params, int pageSize) {
    return std::unique_ptr<TFbConnection>(new TFbConnection(params, true, pageSize));
}

TFbConnection::~TFbConnection() {
    CloseState(*state_, false);
}

void TFbConnection::ExecuteScript(const std::string& ddlUtf8) {
    Firebird::IAttachment* att = state_->Attachment();
    for (const std::string& stmt : fbsql::SplitScript(ddlUtf8)) {
        std::string sql = state_->ToDb(stmt);
        Firebird::ITransaction* tra = nullptr;
        try {
            Status st;
            tra = att->startTransaction(&st, 0, nullptr);
            att->execute(&st, tra, 0, sql.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
            tra->commit(&st);
        } catch (const Firebird::FbException& e) {
            Firebird::IStatus* failed = e.getStatus();
            if (tra) {
                try {
                    Status st;
                    tra->rollback(&st);
                } catch (const Firebird::FbException&) {
                    tra->release();
                }
            }
            fbapi::Raise(failed, stmt);
        }
    }
}

bool TFbConnection::Connected() const {
    return state_->att != nullptr;
}

void TFbConnection::Detach() {
    CloseState(*state_, false);
}

void TFbConnection::Drop() {
    state_->Attachment();
    CloseState(*state_, true);
}

std::string TFbConnection::ConnectionString() const {
    return state_->name;
}

void FbShutdownEngine() {
    fbapi::ShutdownEngine();
}
