#pragma once
// The link settings of the corporate-tax products (the account and reason assignments of the
// statement of changes in equity) live with the data set and reach the export through a file in the
// temporary folder: taken there when a data set is opened, stored back after a finished export.
#include <string>

class TFbTransaction;

inline constexpr const char* kLinkSettingsGroup = "ゼノワ連動";
inline constexpr const char* kLinkSettingsKey = "設定情報";
// Older versions kept the settings in the facility master; text holding this mark is moved.
inline constexpr const char* kLinkSettingsMark = "HJ_株主資本等変動計算書";

// ZnRendo.ini in the TEMP folder, or in the system's temporary folder when there is no TEMP folder.
std::string LinkSettingsFile();

// Moves settings still kept in the facility master into the settings store (one transaction: both or
// neither), then writes the stored memo to the file. A data set without settings leaves no file, so
// another data set's settings are never carried over. The data set's transaction tx is used as the
// settings store uses it. False after the failure was shown.
bool TakeLinkSettings(TFbTransaction& tx);

// Stores the file's text as the memo. Nothing happens without a file, and a file that is not a plain
// file of this user (a shared temporary folder) is left alone. False after the failure was shown.
bool StoreLinkSettings(TFbTransaction& tx);
