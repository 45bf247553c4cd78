/*
 * Opens a data set step by step for the export and copies its basic settings into the export
 * object. The opening stops at the first failed check, asks whether to choose again, releases the
 * connection and reports both the reason and the answer. The copying reads the shared records, so
 * it belongs after a successful opening. The number functions at the end turn months into the
 * period numbers handed over there.
 */
#include "wizard/DataSetOpening.h"

#include "app/SystemDef.h"
#include "app/UserInterface.h"
#include "app/VersionCheck.h"
#include "db/DM.h"
#include "db/DataInfomation.h"
#include "export/ComDataExport.h"

const char* const kChooseAgain = "データ選択画面を開き、別のデータを選択しますか？";

bool ConfirmChooseAgain(std::initializer_list<std::string> lines) {
    TMessage2InfoRec rec;
    rec.Kind = 3;
    rec.Caption = "確認";
    rec.Buttons = (1u << 2) | (1u << 3);
    for (const auto& line : lines) rec.Lines.push_back({line, 0, {}});
    // Only answer 1 means choosing again; every other answer counts as no.
    return UI().ShowMessage2(rec) == 1;
}

namespace {

void Release(const std::string& folder) {
    if (DM().DatConnected()) ReleaseDataSet(folder, true, true);
}

// Closing date of x under the closing day: the month's last day for 99, day sime of this or the
// next month for 1 to 28, x itself otherwise.
TDate ClosingDate(TDate x, int sime) {
    int y, m, d;
    x.Decode(y, m, d);
    // With 99, 10 February 2024 gives 29 February 2024.
    if (sime == 99) return TDate::FromYmd(y, m, TDate::DaysInMonth(y, m));
    if (sime < 1 || sime > 28) return x;
    TDate inMonth = TDate::FromYmd(y, m, sime);
    // With closing day 20, 15 April gives 20 April and 21 April gives 20 May. The limit of 28
    // above makes sure the day exists in every month.
    return d <= sime ? inMonth : inMonth.AddMonths(1);
}

}  // namespace

TOpenDataOutcome OpenDataSetForExport(const std::string& host, const std::string& folder,
                                      const std::string& requiredVersion) {
    TOpenDataOutcome out;
    SystemDef().DataPath = folder;
    // Cleared so that a failed opening does not leave the version of an earlier data set behind.
    SystemDef().DataVersion.clear();
    const bool connected = ConnectDataSetInUse(host, folder);
    // The settings are read only over a connection; the flag then tells the two failures apart,
    // though the person sees the same message.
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
    // Compared only after the rights check, and the version read stays in SystemDef() even when it
    // is too old.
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
    exporter.StartNo = StartPeriodNumber(a.KAISINO);
    exporter.EndNo = exporter.LastNo = EndPeriodNumber(a.KISHU, a.KIMATU, a.SIME);
    exporter.TaxMode = a.TAXDEFUH;
    exporter.SimplifiedTax = a.TAXKANNI;
    exporter.TaxBusinessKind = a.TAXJIGYOU;
    exporter.PileUpMethod = 0;
    exporter.CorpPersonKind = a.DATATYPE;
    exporter.CodeKind = a.CODETYPE;
    // 0 unless DATATYPE is 2. For that type CODETYPE 2 gives 3, CODETYPE 4 gives 4 and all others
    // give 1.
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

// Leaves out 3, 7 and 11, one number after each group of three: 3 gives 2, 4 gives 4, 7 gives 8
// and 12 gives 14. Values outside 1 to 12 give 0.
int StartPeriodNumber(int n) {
    if (n >= 1 && n <= 3) return n - 1;
    if (n >= 4 && n <= 6) return n;
    if (n >= 7 && n <= 9) return n + 1;
    if (n >= 10 && n <= 12) return n + 2;
    return 0;
}

// Counts months between the two closing dates and leaves out 4, 8 and 12. With closing day 99, 1
// April 2023 to 31 March 2024 is 11 months apart and gives 15; a period within one closing month
// gives 1. A reversed period or a distance of 12 months or more gives -1.
int EndPeriodNumber(TDate kishu, TDate kimatu, int sime) {
    TDate a = ClosingDate(kishu, sime), b = ClosingDate(kimatu, sime);
    int g = (b.Year() - a.Year()) * 12 + (b.Month() - a.Month());
    if (g >= 0 && g <= 2) return g + 1;
    if (g >= 3 && g <= 5) return g + 2;
    if (g >= 6 && g <= 8) return g + 3;
    if (g >= 9 && g <= 11) return g + 4;
    return -1;
}
