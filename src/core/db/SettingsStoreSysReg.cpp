// The system common variables: SYSREG in the system database, keyed by operator or group.
#include "app/SystemDef.h"
#include "db/DbError.h"
#include "db/OwnedTransaction.h"
#include "db/SettingsStore.h"
#include "db/SettingsStoreRows.h"
#include "db/fb/FbError.h"
#include "db/fb/FbStatement.h"

namespace {

constexpr const char* kGetFailed = "システム共通変数の取得に失敗しました。";
constexpr const char* kPutFailed = "システム共通変数の保存に失敗しました。";

// The SELECT, UPDATE and INSERT statements below all name these two parameters, so a renamed
// placeholder in one of them must be changed here and in the others too.
void BindKey(TFbStatement& q, std::int32_t key, const std::string& name) {
    q.SetInt("OPCODE", key);
    q.SetString("SCODE", name);
}

// Runs one operation in the module's transaction and reports its failure. The transaction is rolled
// back before the report, because a reconnection by the reporter may replace it.
template <typename Body>
bool Guarded(TFbTransaction& tx, const char* context, const char* message, Body body) {
    TOwnedTransaction own(tx, TTxOnFailure::Rollback);
    try {
        body();
        // The commit stands inside the try, so a commit that fails is reported like a failure of
        // the body and the caller gets false.
        own.Commit();
        return true;
    } catch (const EFbError& e) {
        own.EndAfterFailure();
        ReportDbError(e, context, message, true);
    } catch (const std::exception& e) {
        own.EndAfterFailure();
        // Errors other than EFbError land here, such as a standard exception thrown while a value
        // is converted; its own text is shown as the detail.
        ShowErrorDetail(message, e.what(), TMsgKind::Error);
    }
    return false;
}

}  // namespace

bool funcGetSysReg(TFbTransaction& tx, const std::string& name, const std::string& type, TRegValue& value,
                   std::int32_t key, const std::string& defaultText) {
    // The result is collected in a local, so the caller's value keeps its former content when the
    // read or the commit fails.
    TRegValue read;
    const bool ok = Guarded(tx, "TDM.funcGetSysReg", kGetFailed, [&] {
        const std::string text = RegGetOrInsert(
            tx, "SELECT STEXT FROM SYSREG WHERE OPCODE=:OPCODE AND SCODE=:SCODE ",
            "INSERT INTO SYSREG(OPCODE,SCODE,STYPE,STEXT) VALUES(:OPCODE,:SCODE,:STYPE,:STEXT )",
            [&](TFbStatement& q) { BindKey(q, key, name); }, "STYPE", "STEXT", type, defaultText);
        read = RegTextToValue(TRegStore::SysReg, type, text);
    });
    if (ok) value = std::move(read);
    return ok;
}

bool funcPutSysReg(TFbTransaction& tx, const std::string& name, const std::string& type, std::int32_t key,
                   const TRegValue& value) {
    return Guarded(tx, "TDM.funcPutSysReg", kPutFailed, [&] {
        // The conversion runs inside the guarded body, so an exception from it is reported and not
        // passed to the caller.
        const std::optional<std::string> text = RegValueToText(TRegStore::SysReg, type, value);
        RegUpdateOrInsert(
            tx, "SELECT COUNT(OPCODE) AS RECCNT FROM SYSREG WHERE OPCODE=:OPCODE AND SCODE=:SCODE",
            "UPDATE SYSREG SET STEXT=:STEXT WHERE OPCODE=:OPCODE AND SCODE=:SCODE ",
            "INSERT INTO SYSREG(OPCODE,SCODE,STYPE,STEXT) VALUES(:OPCODE,:SCODE,:STYPE,:STEXT )",
            [&](TFbStatement& q) { BindKey(q, key, name); },
            [&](TFbStatement& put, bool insert) {
                // Only the INSERT has an STYPE parameter. An update leaves the type stored in the
                // row as it is, even when the caller passes another one.
                if (insert) put.SetString("STYPE", type);
                // A value without text is stored as SQL NULL, which stays distinct from an empty
                // string here.
                if (text)
                    put.SetString("STEXT", *text);
                else
                    put.SetNull("STEXT");
            });
    });
}

bool funcGetSysReg(TFbTransaction& tx, const std::string& name, const std::string& type, TRegValue& value,
                   const std::string& defaultText) {
    // The operator code is read at each call, so a change of operator takes effect with the next
    // access.
    return funcGetSysReg(tx, name, type, value, SystemDef().OpCode, defaultText);
}

bool funcPutSysReg(TFbTransaction& tx, const std::string& name, const std::string& type,
                   const TRegValue& value) {
    return funcPutSysReg(tx, name, type, SystemDef().OpCode, value);
}
