#pragma once
// Typed name-value settings kept in the databases themselves, so that every workstation sees the
// same values: the data set's store (ACCREG, with ACCREG_BLOB_BINARY for pictures and memo texts)
// and the system common variables (SYSREG, keyed by operator or by group).
//
// Values are stored as text beside the name of their type; every read names the type it wants and
// creates a missing entry with the caller's default text. Each operation starts the transaction it
// is given when that is not active, and then commits it itself; a transaction the caller already
// has running is left to the caller.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "util/Currency.h"
#include "util/DateTime.h"

class TFbTransaction;

// Type names as the accounting product stores them.
namespace regtype {
inline constexpr const char* kText = "文字";
inline constexpr const char* kBool = "論理";
inline constexpr const char* kDate = "日付";
inline constexpr const char* kInt = "整数";
inline constexpr const char* kCurrency = "金額";
inline constexpr const char* kFloat = "実数";     // data-set store only
inline constexpr const char* kDateTime = "日時";  // data-set store only
// Large-object store.
inline constexpr const char* kPicture = "画像";  // "BMP" and "JPG" count as pictures too
inline constexpr const char* kMemo = "メモ";
}  // namespace regtype

// What a read of an unknown type name gives.
inline constexpr const char* kRegDataTypeError = "Data Type Error";

struct TRegDateTime {
    TDate Date;
    int MsecOfDay = 0;
    friend bool operator==(const TRegDateTime&, const TRegDateTime&) = default;
};

// A setting's value: "文字" string, "論理" bool, "整数" int32, "金額" TCurrency, "実数" double,
// "日付" TDate, "日時" TRegDateTime.
using TRegValue = std::variant<std::string, bool, std::int32_t, TCurrency, double, TDate, TRegDateTime>;

enum class TRegStore {
    AccReg,  // data set: every type; "論理" is true for "TRUE" in any letter case
    SysReg   // system: no "実数" and "日時"; "論理" is true only for exactly "TRUE"
};

// The text stored for a value of the given type; nullopt for a type name the store does not know
// (no value text is stored then). "文字" takes any value in its own text form; the other types take
// their own kind (an integer also serves for "論理", "金額" and "実数", a date for "日時" and a
// date-time for "日付"). Anything else throws std::invalid_argument.
std::optional<std::string> RegValueToText(TRegStore store, const std::string& type, const TRegValue& value);

// The stored text read as the given type; unparsable texts give 0 (the zero date, false), an unknown
// type name the text "Data Type Error".
TRegValue RegTextToValue(TRegStore store, const std::string& type, const std::string& text);

// ---- Data-set store (ACCREG, ACCREG_BLOB_BINARY); errors pass to the caller. ----

// Reads a value; a missing one is created with type and default text first. An empty stored text
// reads as a single space.
void AccRegGet(TFbTransaction& tx, const std::string& group, const std::string& name, const std::string& type,
               TRegValue& value, const std::string& defaultText);
// Creates or updates a value. An existing row keeps its type name.
void AccRegPut(TFbTransaction& tx, const std::string& group, const std::string& name, const std::string& type,
               const TRegValue& value);
void AccRegDelete(TFbTransaction& tx, const std::string& group, const std::string& name);

// Reads a large object. A picture ("画像", "BMP", "JPG"; type then "画像") is written to a new file
// "accreg-<yyyymmddhhnnss>.bmp|.jpg" in the temporary folder (SystemDef().WinTempDir, or the
// system's temporary folder when that is empty) and value is its full path; the caller removes the
// file. A memo ("メモ") is its text, every line ended with CR LF. Other types leave value as it was;
// a missing row leaves both unchanged.
void AccRegBlobGet(TFbTransaction& tx, const std::string& group, const std::string& name, std::string& type,
                   std::string& value);
// Stores a picture (value is the path of the file to take the bytes from) or a memo text (value is
// the text; stored with CR LF after every line). Other types store no value. The type is stored as
// given. An unreadable picture file throws std::system_error.
void AccRegBlobPut(TFbTransaction& tx, const std::string& group, const std::string& name,
                   const std::string& type, const std::string& value);

// ---- System common variables (SYSREG); errors are reported here. ----

// Group-wide entries are keyed GroupId * 10000 + 9999.
std::int32_t SysRegGroupKey(std::int32_t groupId);

// As AccRegGet, keyed by key. On failure the error is reported ("システム共通変数の取得に失敗しました。"),
// value is left as it was and the result is false.
bool funcGetSysReg(TFbTransaction& tx, const std::string& name, const std::string& type, TRegValue& value,
                   std::int32_t key, const std::string& defaultText);
// As AccRegPut. On failure the error is reported ("システム共通変数の保存に失敗しました。") and the
// result is false.
bool funcPutSysReg(TFbTransaction& tx, const std::string& name, const std::string& type, std::int32_t key,
                   const TRegValue& value);

// The logged-on operator's entries (key SystemDef().OpCode).
bool funcGetSysReg(TFbTransaction& tx, const std::string& name, const std::string& type, TRegValue& value,
                   const std::string& defaultText);
bool funcPutSysReg(TFbTransaction& tx, const std::string& name, const std::string& type,
                   const TRegValue& value);
