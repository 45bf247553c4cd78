/*
 * Opens a data set through a chain of checks that stops at the first failure, and copies its
 * settings into the export object. The two halves share state instead of arguments: the opening
 * leaves the folder in SystemDef(), and the basic settings are read through AccInf(), so
 * HandDataSetToExport belongs after a successful opening. A refusal still leaves DataPath on the
 * refused folder.
 */
#include "wizard/DataSetOpening.h"

#include "app/SystemDef.h"
#include "app/UserInterface.h"
#include "app/VersionCheck.h"
#include "db/DM.h"
#include "db/DataInfomation.h"
#include "db/FiscalPeriods.h"
#include "export/ComDataExport.h"

const char* const kChooseAgain = "データ選択画面を開き、別のデータを選択しますか？";

bool ConfirmChooseAgain(std::initializer_list<std::string> lines) {
    TMessage2InfoRec rec;
    rec.Kind = 3;
    rec.Caption = "確認";
    rec.Buttons = (1u << 2) | (1u << 3);
    for (const auto& line : lines) rec.Lines.push_back({line, 0, {}});
    return UI().ShowMessage2(rec) == 1;
}

namespace {

// A failed connect comes through here too, so nothing is released when the data module has no
// connection.
void Release(const std::string& folder) {
    if (DM().DatConnected()) ReleaseDataSet(folder, true, true);
}

}  // namespace

TOpenDataOutcome OpenDataSetForExport(const std::string& host, const std::string& folder,
                                      const std::string& requiredVersion) {
    TOpenDataOutcome out;
    SystemDef().DataPath = folder;
    // Cleared before connecting, so a refusal ahead of the version read does not leave the
    // previous data set's version behind.
    SystemDef().DataVersion.clear();
    const bool connected = ConnectDataSetInUse(host, folder);
    // The settings are read only once connected. Both failures show the same text; only Result
    // tells them apart.
    if (!connected || !DM().fnGetAccInfo()) {
        out.Result = connected ? TOpenDataResult::NoBasicSettings : TOpenDataResult::ConnectFailed;
        out.ChooseAgain = ConfirmChooseAgain({"データの接続に失敗しました。", kChooseAgain});
        Release(folder);
        return out;
    }
    if (!DM().fnGetExistsOpeDefSisetu()) {
        out.Result = TOpenDataResult::NoRights;
        out.ChooseAgain = ConfirmChooseAgain({"このデータを扱う権限がありません。", kChooseAgain});
        Release(folder);
        return out;
    }
    SystemDef().DataVersion = DM().fnGetDataBaseVer();
    const std::string& required = requiredVersion;
    if (!VersionAtLeast(SystemDef().DataVersion, required)) {
        out.Result = TOpenDataResult::OldVersion;
        out.ChooseAgain = ConfirmChooseAgain(
            {"このプログラムで処理できるデータバージョンに達していません。",
             "データバージョン:" + required + "以降のデータを選択して下さい。", kChooseAgain});
        Release(folder);
        return out;
    }
    out.Result = TOpenDataResult::Opened;
    return out;
}

void HandDataSetToExport(TComDataExport& exporter) {
    const TACCINF& a = AccInf();
    exporter.DataSetPath = SystemDef().DataPath;
    exporter.CompanyName = a.SHOUGOU;
    exporter.FiscalTermNo = a.NENDO;
    exporter.PeriodStart = a.KISHU;
    exporter.PeriodEnd = a.KIMATU;
    exporter.ClosingDay = a.SIME;
    exporter.StartNo = StartPeriodNo(a.KAISINO);
    // EndNo starts out equal to LastNo, the period computed from the fiscal year's dates and
    // closing day.
    exporter.EndNo = exporter.LastNo = EndPeriodNo(a.KISHU, a.KIMATU, a.SIME);
    exporter.TaxMode = a.TAXDEFUH;
    exporter.SimplifiedTax = a.TAXKANNI;
    exporter.TaxBusinessKind = a.TAXJIGYOU;
    exporter.PileUpMethod = 0;
    exporter.CorpPersonKind = a.DATATYPE;
    exporter.CodeKind = a.CODETYPE;
    // Stays 0 unless DATATYPE is 2; then CODETYPE 2 gives 3, 4 gives 4 and any other value, such
    // as 3, gives 1.
    int income = 0;
    if (a.DATATYPE == 2) {
        income = 1;
        if (a.CODETYPE == 2) income = 3;
        if (a.CODETYPE == 4) income = 4;
    }
    exporter.IncomeKind = income;
    // The schedules round lump-sum shares by the data set's own rule and count months from its
    // bookkeeping start.
    exporter.FractionRule = a.SDAI_HASUU1;
    exporter.DataStartDate = a.KAISI;
}
