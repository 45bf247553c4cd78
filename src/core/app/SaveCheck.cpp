/*
 * Checks a folder or file before saving and, at a protected place, asks whether to use Documents
 * instead. CheckSaveFile splits off the folder, lets CheckSaveFolder judge or replace it, and puts
 * the name back on.
 */
#include "app/SaveCheck.h"

#include "app/UserInterface.h"
#include "platform/Folders.h"
#include "platform/Platform.h"

const char* const kNoSavePermissionQuestion =
    "この場所に保存するアクセス許可がありません。\r管理者に連絡してアクセス許可を取得してください。\r\r"
    "代わりに［ドキュメント］フォルダに保存しますか？\r";

bool CheckSaveFolder(std::string& folder) {
    const std::string path = IncludeTrailingSeparator(folder);
    if (IsProtectedSaveFolder(path)) {
        if (UI().ShowMessage(TMsgKind::Warning, TMsgButtons::YesNo, kNoSavePermissionQuestion) ==
            TMsgResult::Yes) {
            folder = GetDocumentsFolder();
            return true;
        }
        folder = path;
        return false;
    }
    folder = path;
    return true;
}

bool CheckSaveFile(std::string& file) {
    const std::size_t sep = file.find_last_of(platform::kSeparator);
    if (sep == std::string::npos) return true;
    std::string folder = file.substr(0, sep + 1);
    const std::string name = file.substr(sep + 1);
    if (!CheckSaveFolder(folder)) return false;
    // The Documents folder is handed back as it came, so the separator is ensured again here.
    file = IncludeTrailingSeparator(folder) + name;
    return true;
}
