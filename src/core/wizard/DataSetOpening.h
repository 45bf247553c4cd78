#pragma once
// Opening the chosen data set for an export, without the selection window: connect it (marked in
// use), read its basic settings, check the operator's rights and the data version, and hand the
// basic settings to the export object. The confirmations are those of the wizard's data page; their
// answer ("choose again") is returned so the caller can decide.
#include <initializer_list>
#include <string>

class TComDataExport;

// ConnectFailed: no connection; NoBasicSettings: connected, but its basic settings could not be read.
enum class TOpenDataResult { Opened, ConnectFailed, NoBasicSettings, NoRights, OldVersion };

struct TOpenDataOutcome {
    TOpenDataResult Result = TOpenDataResult::ConnectFailed;
    bool ChooseAgain = false;  // the person answered OK to "データ選択画面を開き、…"
};

// Opens folder on host (SystemDef().DataPath := folder); the data version must be at least
// requiredVersion (the export object's RequiredVersion). On any refusal the person is asked first,
// then the data set is released again (marked free) and its connection closed.
TOpenDataOutcome OpenDataSetForExport(const std::string& host, const std::string& folder,
                                      const std::string& requiredVersion);

// The data page's confirmation: the multi-line box in its confirmation kind; true = OK, choose again.
extern const char* const kChooseAgain;  // "データ選択画面を開き、別のデータを選択しますか？"
bool ConfirmChooseAgain(std::initializer_list<std::string> lines);

// The values the data page hands to the export object when it is left (basic settings of AccInf()).
void HandDataSetToExport(TComDataExport& exporter);
