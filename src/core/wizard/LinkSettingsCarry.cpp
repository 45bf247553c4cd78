/*
 * Moves one settings memo between a data set's settings store and a file in the temporary folder.
 * Taking first shifts text still held in SISETUMST into the store, reads the memo back, and
 * touches the file only after the transaction has committed. Storing goes the other way: it reads
 * the file first and opens a transaction only when a file was read. Both directions get the path
 * from LinkSettingsFile and convert between the store's text and the file's CP932 bytes. Database
 * errors and file errors are caught by separate handlers, and either kind ends in false.
 */
#include "wizard/LinkSettingsCarry.h"

#include <filesystem>
#include <stdexcept>

#include "app/SystemDef.h"
#include "app/UserInterface.h"
#include "db/DbError.h"
#include "db/OwnedTransaction.h"
#include "db/SettingsStore.h"
#include "db/fb/FbError.h"
#include "db/fb/FbStatement.h"
#include "platform/FileWriter.h"
#include "platform/Platform.h"
#include "util/Cp932.h"

namespace fs = std::filesystem;

namespace {

const char* const kReadFailed = "連動設定情報の取得に失敗しました。";
const char* const kStoreFailed = "連動設定情報の保存に失敗しました。";

void ShowFileError(const std::string& text, const std::exception& e) {
    UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok, text + "\r" + e.what());
}

}  // namespace

std::string LinkSettingsFile() {
    const std::string& dir = SystemDef().WinTempDir;
    const fs::path folder = dir.empty() ? fs::temp_directory_path() : fs::path(dir);
    return (folder / "ZnRendo.ini").string();
}

bool TakeLinkSettings(TFbTransaction& tx) {
    std::string type = regtype::kText, memo;
    try {
        TOwnedTransaction own(tx, TTxOnFailure::Rollback);
        std::string kept;
        {
            // The inner block ends this statement before the same row is updated below.
            TFbStatement st(tx, "SELECT XSTR7 FROM SISETUMST WHERE SCODE=' '");
            st.Execute();
            if (st.Fetch()) kept = st.AsString("XSTR7");
        }
        // Text without the mark is something else kept in this column and stays where it is.
        if (kept.find(kLinkSettingsMark) != std::string::npos) {
            AccRegBlobPut(tx, kLinkSettingsGroup, kLinkSettingsKey, regtype::kMemo, kept);
            TFbStatement clear(tx, "UPDATE SISETUMST SET XSTR7='' WHERE SCODE=' '");
            clear.Execute();
        }
        // Reads after the move and inside the same transaction, so text put a moment ago is
        // already what goes to the file.
        AccRegBlobGet(tx, kLinkSettingsGroup, kLinkSettingsKey, type, memo);
        own.Commit();
    } catch (const EFbError& e) {
        ReportDbError(e, "TForm1.GetRendoSetting", kReadFailed, true);
        return false;
    }
    const std::string file = LinkSettingsFile();
    try {
        // An entry of any type other than memo counts as no settings, just as an empty memo does.
        if (type != regtype::kMemo || memo.empty()) {
            std::error_code ec;
            fs::remove(file, ec);
            return true;
        }
        // The folder may be shared: the file is put in place whole, replacing whatever had the name.
        platform::WriteFileAtomically(file, cp932::Encode(memo), 0600, platform::TFileModeRule::NoWiderThan);
    } catch (const std::exception& e) {
        ShowFileError(file + " に書き込めません", e);
        return false;
    }
    return true;
}

bool StoreLinkSettings(TFbTransaction& tx) {
    const std::string file = LinkSettingsFile();
    std::string text;
    try {
        std::string bytes;
        if (!platform::ReadOwnFile(file, bytes)) return true;
        text = cp932::Decode(bytes);
    } catch (const std::exception& e) {
        ShowFileError(file + " を読み込めません", e);
        return false;
    }
    try {
        TOwnedTransaction own(tx, TTxOnFailure::Rollback);
        AccRegBlobPut(tx, kLinkSettingsGroup, kLinkSettingsKey, regtype::kMemo, text);
        own.Commit();
    } catch (const EFbError& e) {
        ReportDbError(e, "TForm1.SetRendoSetting", kStoreFailed, false);
        return false;
    }
    return true;
}
