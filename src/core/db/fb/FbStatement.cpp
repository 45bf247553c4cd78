/*
 * Runs one SQL statement within a transaction and converts values both ways between the program's
 * types and the engine's message buffers. Values set by name are kept until Execute, which
 * prepares the statement once, builds an input message from them and opens a cursor or runs the
 * statement. Fetch then fills a single output buffer, which the readers decode through the column
 * descriptions made at preparation. The decoding methods take the row's address, so rows copied
 * out with CopyRow are read by the same code. Reading needs a current row, and a null column reads
 * as an empty or default value.
 */
#include "db/fb/FbStatement.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "db/fb/FbApi.h"
#include "db/fb/FbSqlText.h"
#include "db/fb/FbState.h"
#include "db/fb/FbTransaction.h"

using fbapi::Guard;
using fbapi::Status;

namespace {

// ISC_DATE counts days from 1858-11-17; TDate from 1899-12-30.
constexpr std::int32_t kIscDateOfZero = 15018;
// Text columns and parameters with this character set carry raw bytes, with no conversion.
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kMaxVarchar = 32765;

std::string Upper(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// n may be at most 18, which DivRound sees to: 10^19 does not fit 64 bits.
std::int64_t Pow10(int n) {
    std::int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// v / 10^n rounded half to even (as decimal amounts with too many places are).
std::int64_t DivRound(std::int64_t v, int n) {
    if (n <= 0) return v;
    if (n > 18) return 0;
    std::int64_t d = Pow10(n);
    std::int64_t q = v / d, r = v % d;
    // The remainder is doubled to compare it with a half: 25 / 10 leaves q 2 and twice 10, a tie
    // with q even, so 2; 35 / 10 leaves q 3, odd, so 4. Division cuts toward zero, so the step
    // away from it follows the sign of v.
    std::int64_t twice = 2 * (r < 0 ? -r : r);
    if (twice > d || (twice == d && (q % 2 != 0))) q += (v < 0 ? -1 : 1);
    return q;
}

// Multiplies one step at a time so that overflow is caught where it happens; n of zero or less
// returns v as it is.
std::int64_t MulPow10(std::int64_t v, int n) {
    std::int64_t out = v;
    for (int i = 0; i < n; ++i)
        if (__builtin_mul_overflow(out, 10, &out)) throw std::overflow_error("numeric value out of range");
    return out;
}

// -5 at scale -2: the digits "5" are padded to "005", split to "0.05" and signed to "-0.05". 1200
// at scale -2 gives "12.00", then "12".
std::string ScaledToText(std::int64_t v, int scale) {
    if (scale >= 0) return std::to_string(MulPow10(v, scale));
    bool neg = v < 0;
    // Negating as unsigned also works for the lowest 64-bit value, which has no positive
    // counterpart.
    std::uint64_t mag = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::string digits = std::to_string(mag);
    std::size_t places = static_cast<std::size_t>(-scale);
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    std::string out = digits.substr(0, digits.size() - places) + "." + digits.substr(digits.size() - places);
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return (neg ? "-" : "") + out;
}

std::string TimeText(ISC_TIME t) {
    // ISC_TIME counts ten-thousandths of a second; the fraction is dropped. 450610000 is 45061
    // seconds, 12:31:01.
    unsigned secs = t / 10000;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", secs / 3600, secs / 60 % 60, secs % 60);
    return buf;
}

// to_chars gives the shortest text that reads back as the same double, with a point whatever the
// locale.
std::string DoubleText(double d) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") + 1 - b);
}

}  // namespace

// A value waiting for Execute. s holds text already in the connection's encoding or raw bytes; i
// holds integers, the raw amount of a currency or a day serial; msec goes with Timestamp. A new
// one is null, so a parameter that was not set is sent as NULL.
struct TFbStatement::Param {
    enum Kind { Null, Text, Bytes, Int32, Int64, Double, Date, Timestamp, Currency } kind = Null;
    std::string s;
    std::int64_t i = 0;
    double d = 0;
    int msec = 0;
};

// One output column as described at preparation. The offsets count bytes from the start of the
// output buffer; scale is a power of ten, so -2 means hundredths; type has its nullable bit
// removed.
struct TFbStatement::ColumnInfo {
    std::string name;  // upper case
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned charset = 0;
    unsigned length = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

struct TFbStatement::Input {
    fbapi::Ref<Firebird::IMessageMetadata> meta;
    std::vector<std::int64_t> buf;  // 8-byte aligned message buffer
};

namespace {
// Folds ASCII letters only, whatever the locale, so bytes of multi-byte names stay as they are.
constexpr unsigned char AsciiUpper(char c) {
    auto b = static_cast<unsigned char>(c);
    return b >= 'a' && b <= 'z' ? static_cast<unsigned char>(b - 32) : b;
}
}  // namespace

// Folds each character as NameEqual does: names that compare equal must hash alike, or a lookup in
// another letter case would miss.
std::size_t TFbStatement::NameHash::operator()(std::string_view s) const noexcept {
    std::size_t h = 14695981039346656037ull;
    for (char c : s) h = (h ^ AsciiUpper(c)) * 1099511628211ull;
    return h;
}

bool TFbStatement::NameEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

// The original text is kept for the error message of Prepare; the rewritten one is encoded for the
// engine. Without paramCheck no names are collected, so colons stay in the text and a statement
// with parameters is turned down in BindInput.
TFbStatement::TFbStatement(TFbTransaction& transaction, const std::string& sqlUtf8, bool paramCheck)
    : tx_(transaction.State()), sqlText_(sqlUtf8) {
    std::string text = sqlUtf8;
    if (paramCheck) {
        fbsql::TNamedSql named = fbsql::RewriteNamedParams(sqlUtf8);
        text = std::move(named.Sql);
        names_ = std::move(named.Names);
    }
    sql_ = tx_->conn->ToDb(text);
    // params_ runs parallel to names_, one entry per question mark; a name used twice has two
    // entries.
    for (std::size_t i = 0; i < names_.size(); ++i) params_.push_back(std::make_unique<Param>());
}

// Param and ColumnInfo are defined in this file, so the destructor that frees them stands here,
// where they are complete.
TFbStatement::~TFbStatement() = default;

// Describes the statement on first use; later calls return at once. The members are filled after
// the engine calls, with stmt_ last, so a failure leaves the statement unprepared and a later call
// starts over.
void TFbStatement::Prepare() {
    if (stmt_) return;
    Firebird::IAttachment* att = tx_->conn->Attachment();
    Status st;
    try {
        // Describing a statement needs a transaction; a short read-only one serves when the
        // owner has not started its own yet.
        fbapi::TransactionRef own;
        if (!tx_->tra) {
            fbapi::Xpb tpb(Firebird::IXpbBuilder::TPB);
            tpb.Tag(isc_tpb_read).Tag(isc_tpb_read_committed).Tag(isc_tpb_rec_version);
            own.reset(att->startTransaction(&st, tpb.Length(), tpb.Buffer()));
        }
        fbapi::StatementRef stmt(att->prepare(&st, own ? own.get() : tx_->tra, 0, sql_.c_str(), 3,
                                              Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        if (own) {
            // A successful commit releases the transaction object, so the handle must let go of it
            // or it would be rolled back afterwards.
            own->commit(&st);
            (void)own.release();
        }
        unsigned type = stmt->getType(&st);
        fbapi::Ref<Firebird::IMessageMetadata> meta(stmt->getOutputMetadata(&st));
        unsigned n = meta->getCount(&st);
        std::vector<ColumnInfo> columns(n);
        for (unsigned i = 0; i < n; ++i) {
            ColumnInfo& c = columns[i];
            const char* alias = meta->getAlias(&st, i);
            c.name = Upper(alias && *alias ? alias : meta->getField(&st, i));
            // The lowest bit only says whether the column may be null; without it a type matches
            // the SQL_ constants in the switches.
            c.type = meta->getType(&st, i) & ~1u;
            c.subType = meta->getSubType(&st, i);
            c.scale = meta->getScale(&st, i);
            c.charset = meta->getCharSet(&st, i);
            c.length = meta->getLength(&st, i);
            c.offset = meta->getOffset(&st, i);
            c.nullOffset = meta->getNullOffset(&st, i);
        }
        outBuf_.assign(meta->getMessageLength(&st) / 8 + 1, 0);
        columns_ = std::move(columns);
        columnIndex_.clear();
        for (std::size_t i = 0; i < columns_.size(); ++i) columnIndex_.emplace(columns_[i].name, i);
        type_ = type;
        outMeta_ = std::move(meta);
        stmt_ = std::move(stmt);
    } catch (const Firebird::FbException& e) {
        fbapi::Raise(e.getStatus(), sqlText_);
    }
}

// Finds every parameter with the name, so one Set call fills all its places. The name is
// upper-cased as RewriteNamedParams did with the stored ones; an unknown name throws rather than
// being ignored.
std::vector<TFbStatement::Param*> TFbStatement::ParamsNamed(const std::string& name) {
    std::string key = Upper(name);
    std::vector<Param*> out;
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == key) out.push_back(params_[i].get());
    if (out.empty()) throw std::invalid_argument("unknown parameter: " + name);
    return out;
}

bool TFbStatement::HasParam(const std::string& name) const {
    return std::find(names_.begin(), names_.end(), Upper(name)) != names_.end();
}

void TFbStatement::SetNull(const std::string& name) {
    for (Param* p : ParamsNamed(name)) *p = Param{};
}

void TFbStatement::SetString(const std::string& name, const std::string& utf8) {
    std::string bytes = tx_->conn->ToDb(utf8);
    for (Param* p : ParamsNamed(name)) *p = Param{Param::Text, bytes};
}

void TFbStatement::SetInt(const std::string& name, std::int32_t value) {
    for (Param* p : ParamsNamed(name)) *p = Param{Param::Int32, {}, value};
}

void TFbStatement::SetInt64(const std::string& name, std::int64_t value) {
    for (Param* p : ParamsNamed(name)) *p = Param{Param::Int64, {}, value};
}

void TFbStatement::SetDate(const std::string& name, TDate value) {
    for (Param* p : ParamsNamed(name)) *p = Param{Param::Date, {}, value.Serial()};
}

void TFbStatement::SetTimestamp(const std::string& name, TDate date, int msecOfDay) {
    // The upper bound also keeps msec * 10 within ISC_TIME: 86399999 gives 863999990.
    if (msecOfDay < 0 || msecOfDay >= 86400000) throw std::out_of_range("time of day out of range");
    for (Param* p : ParamsNamed(name)) *p = Param{Param::Timestamp, {}, date.Serial(), 0, msecOfDay};
}

void TFbStatement::SetCurrency(const std::string& name, TCurrency value) {
    // The raw value is in ten-thousandths, which BindInput declares as scale -4: 12.34 is sent as
    // 123400.
    for (Param* p : ParamsNamed(name)) *p = Param{Param::Currency, {}, value.Raw()};
}

void TFbStatement::SetDouble(const std::string& name, double value) {
    for (Param* p : ParamsNamed(name)) *p = Param{Param::Double, {}, 0, value};
}

void TFbStatement::SetBlob(const std::string& name, const std::string& bytes) {
    for (Param* p : ParamsNamed(name)) *p = Param{Param::Bytes, bytes};
}

// Builds the input message in two passes: the first declares each value's type in a copy of the
// statement's metadata, the second writes the values at the offsets of the finished layout. It
// runs inside the Guard of Execute, with the transaction active and the statement prepared.
TFbStatement::Input TFbStatement::BindInput() {
    Firebird::ITransaction* tra = tx_->tra;
    Firebird::IAttachment* att = tx_->conn->Attachment();
    Status st;
    fbapi::Ref<Firebird::IMessageMetadata> declared(stmt_->getInputMetadata(&st));
    unsigned n = declared->getCount(&st);
    // Parameters match by position, so the counts must agree: a bare question mark in the text has
    // no Param and is turned down here.
    if (n != params_.size()) {
        throw std::logic_error("statement has parameters that are not named");
    }
    // Values travel in their own types; the engine converts them to the declared ones.
    std::vector<bool> isBlob(n);
    fbapi::Ref<Firebird::IMetadataBuilder> builder(declared->getBuilder(&st));
    for (unsigned i = 0; i < n; ++i) {
        const Param& v = *params_[i];
        unsigned declaredType = declared->getType(&st, i) & ~1u;
        isBlob[i] = declaredType == SQL_BLOB;
        // A blob field holds a blob id, not the value, so the other kinds cannot be put in it.
        if (isBlob[i] && v.kind != Param::Null && v.kind != Param::Text && v.kind != Param::Bytes)
            throw std::invalid_argument("parameter " + names_[i] + " takes text or bytes");
        auto setFixed = [&](unsigned type, unsigned length, int scale) {
            builder->setType(&st, i, type);
            builder->setSubType(&st, i, 0);
            builder->setLength(&st, i, length);
            builder->setScale(&st, i, scale);
        };
        switch (v.kind) {
            case Param::Null:
                // A null keeps the declared type, since only its flag matters.
                break;
            case Param::Text:
            case Param::Bytes:
                if (isBlob[i]) break;
                if (v.s.size() > kMaxVarchar) throw std::length_error("text too long for " + names_[i]);
                // Empty text is declared one byte wide; the length written later is still 0.
                setFixed(SQL_VARYING, static_cast<unsigned>(std::max<std::size_t>(v.s.size(), 1)), 0);
                // Raw bytes are labelled octets so that they are not taken for text in the
                // connection's character set.
                builder->setCharSet(&st, i, v.kind == Param::Text ? tx_->conn->charsetId : kCharsetOctets);
                break;
            case Param::Int32:
                setFixed(SQL_LONG, 4, 0);
                break;
            case Param::Int64:
                setFixed(SQL_INT64, 8, 0);
                break;
            case Param::Currency:
                setFixed(SQL_INT64, 8, -4);
                break;
            case Param::Double:
                setFixed(SQL_DOUBLE, 8, 0);
                break;
            case Param::Date:
                setFixed(SQL_TYPE_DATE, 4, 0);
                break;
            case Param::Timestamp:
                setFixed(SQL_TIMESTAMP, 8, 0);
                break;
        }
    }
    Input in;
    in.meta.reset(builder->getMetadata(&st));
    in.buf.assign(in.meta->getMessageLength(&st) / 8 + 1, 0);
    auto* base = reinterpret_cast<unsigned char*>(in.buf.data());
    for (unsigned i = 0; i < n; ++i) {
        const Param& v = *params_[i];
        // Offsets come from the built metadata: changed types and lengths move the fields, so the
        // declared offsets no longer hold.
        unsigned char* f = base + in.meta->getOffset(&st, i);
        short nullFlag = v.kind == Param::Null ? -1 : 0;
        std::memcpy(base + in.meta->getNullOffset(&st, i), &nullFlag, sizeof nullFlag);
        switch (v.kind) {
            case Param::Null:
                break;
            case Param::Text:
            case Param::Bytes:
                if (isBlob[i]) {
                    ISC_QUAD id{};
                    // The blob belongs to the transaction and must exist before the statement
                    // runs, as the message holds only its id.
                    fbapi::Ref<Firebird::IBlob> blob(att->createBlob(&st, tra, &id, 0, nullptr));
                    // Written in pieces of at most 32768 bytes: 70000 bytes make 32768, 32768 and
                    // 4464. An empty value writes no piece and leaves an empty blob.
                    for (std::size_t pos = 0; pos < v.s.size(); pos += 32768) {
                        std::size_t len = std::min<std::size_t>(32768, v.s.size() - pos);
                        blob->putSegment(&st, static_cast<unsigned>(len), v.s.data() + pos);
                    }
                    blob->close(&st);
                    (void)blob.release();
                    std::memcpy(f, &id, sizeof id);
                } else {
                    // SQL_VARYING is a two-byte length followed by the text; the check against
                    // kMaxVarchar makes the cast exact.
                    auto len = static_cast<unsigned short>(v.s.size());
                    std::memcpy(f, &len, sizeof len);
                    std::memcpy(f + sizeof len, v.s.data(), v.s.size());
                }
                break;
            case Param::Int32: {
                auto x = static_cast<std::int32_t>(v.i);
                std::memcpy(f, &x, sizeof x);
                break;
            }
            case Param::Int64:
            case Param::Currency:
                std::memcpy(f, &v.i, sizeof v.i);
                break;
            case Param::Double:
                std::memcpy(f, &v.d, sizeof v.d);
                break;
            case Param::Date: {
                // Day serial 0 becomes 15018, the engine's count for 1899-12-30.
                ISC_DATE d = static_cast<ISC_DATE>(v.i + kIscDateOfZero);
                std::memcpy(f, &d, sizeof d);
                break;
            }
            case Param::Timestamp: {
                // Milliseconds become ten-thousandths of a second: 1500 is stored as 15000.
                ISC_TIMESTAMP ts{static_cast<ISC_DATE>(v.i + kIscDateOfZero),
                                 static_cast<ISC_TIME>(v.msec) * 10u};
                std::memcpy(f, &ts, sizeof ts);
                break;
            }
        }
    }
    return in;
}

void TFbStatement::Execute() {
    // Checked before Prepare, which would otherwise describe the statement in a short transaction
    // of its own.
    if (!tx_->tra) throw std::logic_error("transaction not active");
    Prepare();
    // Ends the last run's cursor and row, so a statement can be executed again with new values.
    Close();
    Guard([&] {
        Input in = BindInput();
        Status st;
        auto* base = reinterpret_cast<unsigned char*>(in.buf.data());
        // A select yields its rows through the cursor; the other kinds give at most the one row
        // that execute writes to outBuf_.
        if (type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd) {
            cursor_.reset(stmt_->openCursor(&st, tx_->tra, in.meta.get(), base, outMeta_.get(), 0));
        } else {
            bool hasOutput = !columns_.empty();
            stmt_->execute(&st, tx_->tra, in.meta.get(), base, hasOutput ? outMeta_.get() : nullptr,
                           hasOutput ? outBuf_.data() : nullptr);
            // Set after the call, so a failed run leaves no row to fetch.
            pendingRow_ = hasOutput;
        }
    });
}

// Moves to the next row. The row left by execute is already in outBuf_, so the first call only
// marks it current; the second finds no cursor and returns false.
bool TFbStatement::Fetch() {
    if (pendingRow_) {
        pendingRow_ = false;
        onRow_ = true;
        return true;
    }
    // Cleared before the engine call: if that throws, whatever is in the buffer cannot be read as
    // a row.
    onRow_ = false;
    if (!cursor_) return false;
    Status st;
    int r = Guard([&] { return cursor_->fetchNext(&st, outBuf_.data()); });
    if (r == Firebird::IStatus::RESULT_OK) {
        onRow_ = true;
        return true;
    }
    Close();
    return false;
}

void TFbStatement::Close() {
    pendingRow_ = false;
    onRow_ = false;
    // A cursor whose transaction has ended is gone on the engine's side already: it is released.
    cursor_.reset();
}

// The lookup ignores ASCII letter case. Before preparation there are no columns at all, hence the
// first message.
const TFbStatement::ColumnInfo& TFbStatement::Col(std::string_view name) const {
    if (auto known = columnIndex_.find(name); known != columnIndex_.end()) return columns_[known->second];
    if (!stmt_) throw std::logic_error("no current row");
    throw std::invalid_argument("unknown column: " + std::string(name));
}

bool TFbStatement::HasColumn(std::string_view column) {
    Prepare();
    return columnIndex_.find(column) != columnIndex_.end();
}

std::vector<std::string> TFbStatement::ColumnNames() {
    Prepare();
    std::vector<std::string> out;
    for (const ColumnInfo& c : columns_) out.push_back(c.name);
    return out;
}

const unsigned char* TFbStatement::Row() const {
    return onRow_ ? reinterpret_cast<const unsigned char*>(outBuf_.data()) : nullptr;
}

// The copy holds bytes only and reads their layout through the statement, so the statement must
// outlive the row. Fetching on does not disturb it.
void TFbStatement::CopyRow(TFbRow& into) const {
    if (!onRow_) throw std::logic_error("no current row");
    into.statement_ = this;
    into.buffer_.assign(outBuf_.begin(), outBuf_.end());
}

const unsigned char* TFbStatement::Field(const ColumnInfo& c, const unsigned char* row) const {
    return row + c.offset;
}

// Every reading of a column asks this first: without a row it throws.
bool TFbStatement::NullAt(const ColumnInfo& c, const unsigned char* row) const {
    if (!row) throw std::logic_error("no current row");
    short flag;
    std::memcpy(&flag, row + c.nullOffset, sizeof flag);
    return flag != 0;
}

namespace {

template <class T>
T Load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The value of an exact numeric column as a scaled integer.
bool ScaledValue(unsigned type, const unsigned char* f, std::int64_t& v) {
    switch (type) {
        case SQL_SHORT:
            v = Load<std::int16_t>(f);
            return true;
        case SQL_LONG:
            v = Load<std::int32_t>(f);
            return true;
        case SQL_INT64:
            v = Load<std::int64_t>(f);
            return true;
        case SQL_BOOLEAN:
            v = Load<unsigned char>(f) ? 1 : 0;
            return true;
        default:
            return false;
    }
}

}  // namespace

// Fetches the blob whose id lies in the row, so both the attachment and the transaction must still
// be open when it is read, not only when the row was fetched.
std::string TFbStatement::ReadBlob(const ColumnInfo& c, const unsigned char* row) const {
    Firebird::IAttachment* att = tx_->conn->Attachment();
    if (!tx_->tra) throw std::logic_error("transaction not active");
    ISC_QUAD id = Load<ISC_QUAD>(Field(c, row));
    std::string out;
    Guard([&] {
        Status st;
        fbapi::Ref<Firebird::IBlob> blob(att->openBlob(&st, tx_->tra, &id, 0, nullptr));
        char buf[32768];
        for (;;) {
            unsigned got = 0;
            int r = blob->getSegment(&st, sizeof buf, buf, &got);
            if (r == Firebird::IStatus::RESULT_NO_DATA) break;
            // A segment longer than the buffer comes in several parts, each appended; only
            // RESULT_NO_DATA ends the loop.
            out.append(buf, got);
        }
        blob->close(&st);
        (void)blob.release();
    });
    return out;
}

std::string TFbStatement::StringAt(const ColumnInfo& c, const unsigned char* row) const {
    if (NullAt(c, row)) return {};
    const unsigned char* f = Field(c, row);
    std::int64_t v;
    switch (c.type) {
        case SQL_TEXT: {
            std::string bytes(reinterpret_cast<const char*>(f), c.length);
            // For raw bytes a trailing blank may be data, so nothing is cut.
            if (c.charset == kCharsetOctets) return bytes;
            // CHAR comes padded to its full width; the padding is not part of the value.
            // (The accounting texts are VARCHAR, which keep their blanks exactly.)
            bytes.erase(bytes.find_last_not_of(' ') + 1);
            return tx_->conn->FromDb(bytes);
        }
        case SQL_VARYING: {
            auto len = Load<unsigned short>(f);
            std::string bytes(reinterpret_cast<const char*>(f) + 2, len);
            return c.charset == kCharsetOctets ? bytes : tx_->conn->FromDb(bytes);
        }
        case SQL_FLOAT:
            return DoubleText(Load<float>(f));
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return DoubleText(Load<double>(f));
        case SQL_TYPE_DATE:
            return TDate::FromSerial(Load<ISC_DATE>(f) - kIscDateOfZero).Slashed();
        case SQL_TYPE_TIME:
            return TimeText(Load<ISC_TIME>(f));
        case SQL_TIMESTAMP: {
            auto ts = Load<ISC_TIMESTAMP>(f);
            return TDate::FromSerial(ts.timestamp_date - kIscDateOfZero).Slashed() + " " +
                   TimeText(ts.timestamp_time);
        }
        case SQL_BLOB:
            // Subtype 1 is text and is decoded; the others come back as bytes.
            return c.subType == 1 ? tx_->conn->FromDb(ReadBlob(c, row)) : ReadBlob(c, row);
        case SQL_BOOLEAN:
            return Load<unsigned char>(f) ? "True" : "False";
        default:
            if (ScaledValue(c.type, f, v)) return ScaledToText(v, c.scale);
            throw std::runtime_error("column " + c.name + " cannot be read as text");
    }
}

std::int64_t TFbStatement::Int64At(const ColumnInfo& c, const unsigned char* row) const {
    if (NullAt(c, row)) return 0;
    const unsigned char* f = Field(c, row);
    std::int64_t v;
    // Decimals are rounded half to even: 250 at scale -2 is 2.50 and gives 2, while 350 gives 4.
    if (ScaledValue(c.type, f, v)) return c.scale < 0 ? DivRound(v, -c.scale) : MulPow10(v, c.scale);
    switch (c.type) {
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double d = c.type == SQL_FLOAT ? Load<float>(f) : Load<double>(f);
            d = std::nearbyint(d);
            // Written as a negation so that NaN fails too; the bounds lie just inside the 64-bit
            // range, where the cast is defined.
            if (!(d >= -9.2e18 && d <= 9.2e18))
                throw std::overflow_error("column " + c.name + " out of range");
            return static_cast<std::int64_t>(d);
        }
        case SQL_TYPE_DATE:
            return Load<ISC_DATE>(f) - kIscDateOfZero;
        case SQL_TEXT:
        case SQL_VARYING: {
            std::string t = Trim(StringAt(c, row));
            std::int64_t out = 0;
            auto r = std::from_chars(t.data(), t.data() + t.size(), out);
            // The whole text must be a number: "12a" leaves r.ptr before the end and throws, as
            // does empty text.
            if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
                throw std::runtime_error("column " + c.name + " is not an integer: " + t);
            return out;
        }
        default:
            throw std::runtime_error("column " + c.name + " cannot be read as an integer");
    }
}

std::int32_t TFbStatement::IntAt(const ColumnInfo& c, const unsigned char* row) const {
    std::int64_t v = Int64At(c, row);
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw std::overflow_error("column " + c.name + " out of the integer range");
    return static_cast<std::int32_t>(v);
}

TDate TFbStatement::DateAt(const ColumnInfo& c, const unsigned char* row) const {
    if (NullAt(c, row)) return TDate();
    const unsigned char* f = Field(c, row);
    switch (c.type) {
        case SQL_TYPE_DATE:
            return TDate::FromSerial(Load<ISC_DATE>(f) - kIscDateOfZero);
        case SQL_TIMESTAMP:
            return TDate::FromSerial(Load<ISC_TIMESTAMP>(f).timestamp_date - kIscDateOfZero);
        case SQL_TEXT:
        case SQL_VARYING: {
            std::string t = Trim(StringAt(c, row));
            int y, m, d;
            char s1, s2;
            // Accepts 2024/1/31 and 2024-1-31; both separators must be the same, and IsValidYmd
            // must agree to the date.
            if (std::sscanf(t.c_str(), "%d%c%d%c%d", &y, &s1, &m, &s2, &d) == 5 && s1 == s2 &&
                (s1 == '/' || s1 == '-') && TDate::IsValidYmd(y, m, d))
                return TDate::FromYmd(y, m, d);
            throw std::runtime_error("column " + c.name + " is not a date: " + t);
        }
        default:
            throw std::runtime_error("column " + c.name + " cannot be read as a date");
    }
}

int TFbStatement::MsecOfDayAt(const ColumnInfo& c, const unsigned char* row) const {
    if (NullAt(c, row)) return 0;
    if (c.type == SQL_TIMESTAMP)
        return static_cast<int>(Load<ISC_TIMESTAMP>(Field(c, row)).timestamp_time / 10);
    if (c.type == SQL_TYPE_TIME) return static_cast<int>(Load<ISC_TIME>(Field(c, row)) / 10);
    // Other types carry no time of day and read as 0, without an error.
    return 0;
}

TCurrency TFbStatement::CurrencyAt(const ColumnInfo& c, const unsigned char* row) const {
    if (NullAt(c, row)) return TCurrency();
    const unsigned char* f = Field(c, row);
    std::int64_t v;
    if (ScaledValue(c.type, f, v)) {
        // Scale -2 gives shift 2, so 1234 (12.34) becomes 123400; scale -6 gives shift -2 and is
        // rounded to four places.
        int shift = 4 + c.scale;  // decimal places to add to reach four
        return TCurrency::FromRaw(shift >= 0 ? MulPow10(v, shift) : DivRound(v, -shift));
    }
    switch (c.type) {
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double d = (c.type == SQL_FLOAT ? Load<float>(f) : Load<double>(f)) * TCurrency::kScale;
            d = std::nearbyint(d);
            if (!(d >= -9.2e18 && d <= 9.2e18))
                throw std::overflow_error("column " + c.name + " out of range");
            return TCurrency::FromRaw(static_cast<std::int64_t>(d));
        }
        case SQL_TEXT:
        case SQL_VARYING:
            try {
                return TCurrency::Parse(Trim(StringAt(c, row)));
            } catch (const std::invalid_argument&) {
                throw std::runtime_error("column " + c.name + " is not an amount");
            }
        default:
            throw std::runtime_error("column " + c.name + " cannot be read as an amount");
    }
}

double TFbStatement::DoubleAt(const ColumnInfo& c, const unsigned char* row) const {
    if (NullAt(c, row)) return 0;
    const unsigned char* f = Field(c, row);
    std::int64_t v;
    if (ScaledValue(c.type, f, v)) {
        // Dividing by the exact power of ten gives the double nearest the stored decimal (0.143, not
        // 0.14300000000000002 as multiplying by the inexact 0.001 would).
        if (c.scale < 0) return static_cast<double>(v) / std::pow(10.0, -c.scale);
        return static_cast<double>(v) * std::pow(10.0, c.scale);
    }
    switch (c.type) {
        case SQL_FLOAT:
            return Load<float>(f);
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return Load<double>(f);
        case SQL_TYPE_DATE:
            return Load<ISC_DATE>(f) - kIscDateOfZero;
        case SQL_TIMESTAMP: {
            auto ts = Load<ISC_TIMESTAMP>(f);
            // The days are the whole part and the time is the fraction: 06:00 is 216000000 /
            // 864000000 = 0.25.
            return (ts.timestamp_date - kIscDateOfZero) + ts.timestamp_time / 864000000.0;
        }
        case SQL_TEXT:
        case SQL_VARYING: {
            std::string t = Trim(StringAt(c, row));
            char* end = nullptr;
            double d = std::strtod(t.c_str(), &end);
            // strtod stops at the first character it cannot use; anything left there means the
            // text is not a number.
            if (t.empty() || *end) throw std::runtime_error("column " + c.name + " is not a number: " + t);
            return d;
        }
        default:
            throw std::runtime_error("column " + c.name + " cannot be read as a number");
    }
}

// Gives the stored bytes without decoding or trimming, so a CHAR keeps its padding.
std::string TFbStatement::BlobBytesAt(const ColumnInfo& c, const unsigned char* row) const {
    if (NullAt(c, row)) return {};
    if (c.type == SQL_BLOB) return ReadBlob(c, row);
    if (c.type == SQL_VARYING)
        return std::string(reinterpret_cast<const char*>(Field(c, row)) + 2,
                           Load<unsigned short>(Field(c, row)));
    if (c.type == SQL_TEXT) return std::string(reinterpret_cast<const char*>(Field(c, row)), c.length);
    throw std::runtime_error("column " + c.name + " cannot be read as bytes");
}

std::string TFbStatement::BlobTextAt(const ColumnInfo& c, const unsigned char* row) const {
    if (NullAt(c, row)) return {};
    // Decodes whatever the blob's subtype, unlike StringAt, which decodes subtype 1 only.
    if (c.type == SQL_BLOB) return tx_->conn->FromDb(ReadBlob(c, row));
    return StringAt(c, row);
}

int TFbStatement::RowsAffected() const {
    if (!stmt_) return 0;
    Status st;
    return static_cast<int>(Guard([&] { return stmt_->getAffectedRecords(&st); }));
}

// at checks the index, so a column number beyond this statement's columns throws out_of_range.
const TFbStatement::ColumnInfo& TFbStatement::At(TFbColumn column) const {
    return columns_.at(column.Index);
}

// From here on each reader comes in two forms: by name, with a lookup on each call, or by a
// TFbColumn from Column, which goes straight to the description.
bool TFbStatement::IsNull(const std::string& column) const {
    return NullAt(Col(column), Row());
}
bool TFbStatement::IsNull(TFbColumn column) const {
    return NullAt(At(column), Row());
}
std::string TFbStatement::AsString(const std::string& column) const {
    return StringAt(Col(column), Row());
}
std::string TFbStatement::AsString(TFbColumn column) const {
    return StringAt(At(column), Row());
}
std::int32_t TFbStatement::AsInt(const std::string& column) const {
    return IntAt(Col(column), Row());
}
std::int32_t TFbStatement::AsInt(TFbColumn column) const {
    return IntAt(At(column), Row());
}
std::int64_t TFbStatement::AsInt64(const std::string& column) const {
    return Int64At(Col(column), Row());
}
std::int64_t TFbStatement::AsInt64(TFbColumn column) const {
    return Int64At(At(column), Row());
}
TDate TFbStatement::AsDate(const std::string& column) const {
    return DateAt(Col(column), Row());
}
TDate TFbStatement::AsDate(TFbColumn column) const {
    return DateAt(At(column), Row());
}
int TFbStatement::AsMsecOfDay(const std::string& column) const {
    return MsecOfDayAt(Col(column), Row());
}
int TFbStatement::AsMsecOfDay(TFbColumn column) const {
    return MsecOfDayAt(At(column), Row());
}
TCurrency TFbStatement::AsCurrency(const std::string& column) const {
    return CurrencyAt(Col(column), Row());
}
TCurrency TFbStatement::AsCurrency(TFbColumn column) const {
    return CurrencyAt(At(column), Row());
}
double TFbStatement::AsDouble(const std::string& column) const {
    return DoubleAt(Col(column), Row());
}
double TFbStatement::AsDouble(TFbColumn column) const {
    return DoubleAt(At(column), Row());
}
std::string TFbStatement::AsBlobBytes(const std::string& column) const {
    return BlobBytesAt(Col(column), Row());
}
std::string TFbStatement::AsBlobBytes(TFbColumn column) const {
    return BlobBytesAt(At(column), Row());
}
std::string TFbStatement::AsBlobText(const std::string& column) const {
    return BlobTextAt(Col(column), Row());
}
std::string TFbStatement::AsBlobText(TFbColumn column) const {
    return BlobTextAt(At(column), Row());
}

// Looks the name up once for a loop over many rows. The index holds as long as the statement does,
// since it is prepared only once.
TFbColumn TFbStatement::Column(std::string_view name) {
    Prepare();
    auto known = columnIndex_.find(name);
    if (known == columnIndex_.end()) throw std::invalid_argument("unknown column: " + std::string(name));
    return TFbColumn{known->second};
}

// The view points into outBuf_: the next Fetch or Execute may overwrite what it shows.
std::string_view TFbStatement::AsTextBytes(TFbColumn column) const {
    return TextBytesAt(At(column), Row());
}

// Cuts padding by the same rules as StringAt, but without decoding or copying, so the caller has
// to know the encoding, which TextIsCp932 tells.
std::string_view TFbStatement::TextBytesAt(const ColumnInfo& c, const unsigned char* row) const {
    if (NullAt(c, row)) return {};
    const unsigned char* f = Field(c, row);
    const char* text = reinterpret_cast<const char*>(f);
    switch (c.type) {
        case SQL_TEXT: {
            std::string_view bytes(text, c.length);
            if (c.charset == kCharsetOctets) return bytes;
            std::size_t end = bytes.find_last_not_of(' ');
            return bytes.substr(0, end == std::string_view::npos ? 0 : end + 1);
        }
        case SQL_VARYING:
            return std::string_view(text + 2, Load<unsigned short>(f));
        default:
            throw std::runtime_error("column " + c.name + " is not text");
    }
}

bool TFbStatement::TextIsCp932() const {
    return tx_->conn->cp932;
}

// A row that CopyRow has not filled has no statement and throws.
const TFbStatement& TFbRow::Statement() const {
    if (!statement_) throw std::logic_error("no current row");
    return *statement_;
}
const unsigned char* TFbRow::Bytes() const {
    if (!statement_) throw std::logic_error("no current row");
    return reinterpret_cast<const unsigned char*>(buffer_.data());
}
bool TFbRow::IsNull(TFbColumn column) const {
    return Statement().NullAt(Statement().At(column), Bytes());
}
// The view points into this row's own buffer and holds until CopyRow fills it again or the row is
// gone.
std::string_view TFbRow::TextBytes(TFbColumn column) const {
    return Statement().TextBytesAt(Statement().At(column), Bytes());
}
bool TFbRow::TextIsCp932() const {
    return statement_ && statement_->TextIsCp932();
}
// The statement's decoders are used with this row's bytes in place of outBuf_; nulls and
// conversions follow the same rules.
std::int32_t TFbRow::Int(TFbColumn column) const {
    return Statement().IntAt(Statement().At(column), Bytes());
}
std::int64_t TFbRow::Int64(TFbColumn column) const {
    return Statement().Int64At(Statement().At(column), Bytes());
}
TDate TFbRow::Date(TFbColumn column) const {
    return Statement().DateAt(Statement().At(column), Bytes());
}
TCurrency TFbRow::Currency(TFbColumn column) const {
    return Statement().CurrencyAt(Statement().At(column), Bytes());
}
double TFbRow::Double(TFbColumn column) const {
    return Statement().DoubleAt(Statement().At(column), Bytes());
}
