/*
 * Supplies Japanese wording for texts that Qt itself displays, from a table compiled into the
 * program. Once the translator is installed, Qt asks it for each text by context and English
 * source, and translate searches the table for that pair. A pair that is not listed gives a null
 * string, which lets Qt try the next translator and finally show the English. Installation needs
 * an existing application object, and it should come before windows are built, because a text
 * already fetched is not replaced by itself.
 */
#include "JapaneseQtTexts.h"

#include <QCoreApplication>
#include <QPointer>
#include <cstring>

namespace {

// One table row. Context and Source together form the key and Japanese is the answer, held as
// UTF-8.
struct TText {
    // The Qt class that asks for the text. It keeps equal sources apart: "Open" is listed under
    // both QPlatformTheme and QFileDialog, and each row can be changed without touching the other.
    const char* Context;
    // Must equal Qt's English text byte for byte, with its "&" and line breaks. "&Save" and "Save"
    // are different keys, and a text that Qt rewords simply stops matching.
    const char* Source;
    // Placeholders such as %1 must be kept, because Qt fills them in after the lookup. The letter
    // after "&" is the shortcut key, so "保存(&S)" answers to Alt+S.
    const char* Japanese;
};

// The standard buttons follow the message boxes' own button table: "はい(&Y)", "いいえ(&N)"; the
// others are the usual texts of Japanese dialogs.
constexpr TText kTexts[] = {
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "Cancel", "キャンセル"},
    {"QPlatformTheme", "&Yes", "はい(&Y)"},
    {"QPlatformTheme", "&No", "いいえ(&N)"},
    {"QPlatformTheme", "Yes to &All", "すべてはい"},
    {"QPlatformTheme", "N&o to All", "すべていいえ"},
    {"QPlatformTheme", "Save", "保存"},
    {"QPlatformTheme", "Save All", "すべて保存"},
    {"QPlatformTheme", "Open", "開く"},
    {"QPlatformTheme", "Close", "閉じる"},
    {"QPlatformTheme", "Apply", "適用"},
    {"QPlatformTheme", "Reset", "リセット"},
    {"QPlatformTheme", "Restore Defaults", "既定値に戻す"},
    {"QPlatformTheme", "Discard", "破棄"},
    {"QPlatformTheme", "Abort", "中断"},
    {"QPlatformTheme", "Retry", "再試行"},
    {"QPlatformTheme", "Ignore", "無視"},
    {"QPlatformTheme", "Help", "ヘルプ"},
    {"QMessageBox", "Show Details...", "詳細を表示..."},
    {"QMessageBox", "Hide Details...", "詳細を隠す..."},

    {"QFileDialog", "Look in:", "場所:"},
    {"QFileDialog", "File &name:", "ファイル名(&N):"},
    {"QFileDialog", "Files of type:", "ファイルの種類:"},
    {"QFileDialog", "&Save", "保存(&S)"},
    {"QFileDialog", "&Open", "開く(&O)"},
    {"QFileDialog", "&Choose", "選択(&C)"},
    {"QFileDialog", "Save As", "名前を付けて保存"},
    {"QFileDialog", "Open", "開く"},
    {"QFileDialog", "Find Directory", "フォルダーの参照"},
    {"QFileDialog", "Directory:", "フォルダー:"},
    {"QFileDialog", "Directories", "フォルダー"},
    {"QFileDialog", "Files", "ファイル"},
    {"QFileDialog", "All Files (*)", "すべてのファイル (*)"},
    {"QFileDialog", "All files (*)", "すべてのファイル (*)"},
    {"QFileDialog", "Back", "戻る"},
    {"QFileDialog", "Forward", "進む"},
    {"QFileDialog", "Parent Directory", "1 つ上のフォルダー"},
    {"QFileDialog", "Create New Folder", "新しいフォルダーの作成"},
    {"QFileDialog", "List View", "一覧"},
    {"QFileDialog", "Detail View", "詳細"},
    {"QFileDialog", "Sidebar", "サイドバー"},
    {"QFileDialog", "Go back", "前のフォルダーに戻る"},
    {"QFileDialog", "Go forward", "次のフォルダーに進む"},
    {"QFileDialog", "Go to the parent directory", "1 つ上のフォルダーに移動"},
    {"QFileDialog", "Create a New Folder", "新しいフォルダーを作成"},
    {"QFileDialog", "Change to list view mode", "一覧表示に切り替え"},
    {"QFileDialog", "Change to detail view mode", "詳細表示に切り替え"},
    {"QFileDialog", "List of places and bookmarks", "場所とブックマークの一覧"},
    {"QFileDialog", "&Rename", "名前の変更(&R)"},
    {"QFileDialog", "&Delete", "削除(&D)"},
    {"QFileDialog", "Show &hidden files", "隠しファイルを表示(&H)"},
    {"QFileDialog", "&New Folder", "新しいフォルダー(&N)"},
    {"QFileDialog", "New Folder", "新しいフォルダー"},
    {"QFileDialog", "Recent Places", "最近使った場所"},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?",
     "%1 は既に存在します。\n上書きしますか？"},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     "%1\nファイルが見つかりません。\nファイル名を確認してください。"},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     "%1\nフォルダーが見つかりません。\nフォルダー名を確認してください。"},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
     "'%1' は書き込みが禁止されています。\n削除しますか？"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "'%1' を削除してもよろしいですか？"},
    {"QFileDialog", "Could not delete directory.", "フォルダーを削除できませんでした。"},
    {"QFileSystemModel", "Name", "名前"},
    {"QFileSystemModel", "Size", "サイズ"},
    {"QFileSystemModel", "Type", "種類"},
    {"QFileSystemModel", "Kind", "種類"},
    {"QFileSystemModel", "Date Modified", "更新日時"},
    {"QFileSystemModel", "Computer", "コンピューター"},
    {"QFileSystemModel", "My Computer", "コンピューター"},
    {"QAbstractFileIconProvider", "Drive", "ドライブ"},
    {"QAbstractFileIconProvider", "Folder", "フォルダー"},
    {"QAbstractFileIconProvider", "File", "ファイル"},
    {"QAbstractFileIconProvider", "%1 File", "%1 ファイル"},

    {"QLineEdit", "&Undo", "元に戻す(&U)"},
    {"QLineEdit", "&Redo", "やり直し(&R)"},
    {"QLineEdit", "Cu&t", "切り取り(&T)"},
    {"QLineEdit", "&Copy", "コピー(&C)"},
    {"QLineEdit", "&Paste", "貼り付け(&P)"},
    {"QLineEdit", "Delete", "削除"},
    {"QLineEdit", "Select All", "すべて選択"},
    {"QWidgetTextControl", "&Undo", "元に戻す(&U)"},
    {"QWidgetTextControl", "&Redo", "やり直し(&R)"},
    {"QWidgetTextControl", "Cu&t", "切り取り(&T)"},
    {"QWidgetTextControl", "&Copy", "コピー(&C)"},
    {"QWidgetTextControl", "Copy &Link Location", "リンクの場所をコピー(&L)"},
    {"QWidgetTextControl", "&Paste", "貼り付け(&P)"},
    {"QWidgetTextControl", "Delete", "削除"},
    {"QWidgetTextControl", "Select All", "すべて選択"},
};

}  // namespace

// The disambiguation and the plural count are ignored, so texts that differ only in those get the
// same answer.
QString TJapaneseQtTexts::translate(const char* context, const char* sourceText, const char*, int) const {
    // strcmp must not be given a null pointer, so a missing context or source counts as not found.
    if (!context || !sourceText) return {};
    // The search runs from the top and the first match wins, so a second row with the same key
    // would have no effect. For example, "QLineEdit" with "Cu&t" passes over rows of other
    // contexts and returns "切り取り(&T)".
    for (const TText& t : kTexts)
        if (std::strcmp(context, t.Context) == 0 && std::strcmp(sourceText, t.Source) == 0)
            return QString::fromUtf8(t.Japanese);
    // A null string, not an empty one, tells Qt that there is no translation here. An empty
    // non-null string would be shown as a blank caption.
    return {};
}

void InstallJapaneseQtTexts() {
    // Owned by the application: a later application gets its own.
    static QPointer<TJapaneseQtTexts> texts;
    // QPointer turns null when the application deletes the translator, so this test holds for the
    // running application only. A call made before the application exists changes nothing, and a
    // later call can still install the texts.
    if (texts || !QCoreApplication::instance()) return;
    texts = new TJapaneseQtTexts(QCoreApplication::instance());
    // The class reports isEmpty as false although no file was loaded, so Qt treats the translator
    // as filled and announces a language change to the application.
    QCoreApplication::installTranslator(texts);
}
