/*
 * Builds the summary section by section, picking sections by the product code, and writes page
 * values into the export object on the way. The order matters: income kind, period numbers and tax
 * mode are copied from calc before the lines that read them. Optional sections open with an empty
 * line and a bracketed heading. A null calc leaves the export object's own values in place.
 */
#include "wizard/Summary.h"

#include "export/ComDataExport.h"
#include "util/DateFormat.h"
#include "wizard/WizardSteps.h"

namespace {

bool IsOneOf(const std::string& code, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (code == c) return true;
    return false;
}

}  // namespace

std::vector<std::string> BuildSummary(TComDataExport& ex, bool startedAlone,
                                      const std::string& outputFileText, const std::string& documentsDir,
                                      const TCalcConditions* calc) {
    const std::string& code = ex.ProductCode();
    std::vector<std::string> s;
    s.push_back("【連動元情報】");
    s.push_back(" 会社名        : " + ex.CompanyName);
    // A term number of zero or less is shown as a dash.
    s.push_back(ex.FiscalTermNo > 0 ? " 会計年度      : " + std::to_string(ex.FiscalTermNo) + " 期"
                                    : std::string(" 会計年度      : - 期"));
    s.push_back(" 会計期間      : " + FormatJpDate("yyyy年m月d日", 1, ex.PeriodStart) + " ～ " +
                FormatJpDate("yyyy年m月d日", 1, ex.PeriodEnd));

    if (code == "ST") {
        if (calc) {
            // Kinds 3 and 4 stay as the data set has them; only 1 and 2 can be changed by the
            // page.
            if (ex.IncomeKind == 1 || ex.IncomeKind == 2) ex.IncomeKind = calc->IncomeKind;
            ex.IncludeBreakdown = calc->IncludeBreakdown;
        }
        s.push_back("");
        s.push_back("【ﾃﾞｰﾀ区分】");
        static const char* const kIncome[] = {"営業所得用", "その他所得用", "不動産所得用", "農業所得用"};
        // The range check guards the zero-based table: kind 1 reads entry 0 and kind 4 entry 3.
        // Any other kind leaves the heading without a line.
        if (ex.IncomeKind >= 1 && ex.IncomeKind <= 4)
            s.push_back(std::string(" 所得種類      : ") + kIncome[ex.IncomeKind - 1]);
    }
    if (code == "SY") {
        s.push_back("");
        s.push_back("【ﾃﾞｰﾀ区分】");
        s.push_back(std::string(" 法人個人区分  : ") + (ex.CorpPersonKind == 2 ? "個人" : "法人"));
        s.push_back(std::string(" 課税区分      : ") + (ex.SimplifiedTax != 0 ? "簡易" : "原則"));
        // One setting supplies the text for both sales and purchases, but the purchase line
        // appears only when SimplifiedTax is 0.
        const char* pileUp = ex.PileUpMethod != 0 ? "積上方式" : "原則方式";
        s.push_back(std::string(" 売上税額計算  : ") + pileUp);
        if (ex.SimplifiedTax == 0) s.push_back(std::string(" 仕入税額計算  : ") + pileUp);
    }

    // The products without the calculation-condition page keep the data set's own period numbers.
    if (!IsOneOf(code, {"HJ_G", "ST_G", "RC_G"}) && calc) {
        ex.StartNo = calc->StartNo;
        ex.EndNo = calc->EndNo;
        ex.TaxMode = calc->TaxMode;
        s.push_back("");
        s.push_back("【計算条件】");
        std::string period = " 計算対象期間  : " + FormatJpDate("yyyy年m月", 1, calc->StartDate);
        // A single period shows just its start month. With StartNo 4 and EndNo 6 the end month
        // follows, its year in the shorter format.
        if (ex.StartNo != ex.EndNo) period += " ～ " + FormatJpDate("yy年m月", 1, calc->EndDate);
        s.push_back(period);
        // SY gets no tax mode line, although its TaxMode was still copied from the page above.
        if (code != "SY")
            s.push_back(ex.TaxMode != 0 ? " 消費税計算区分: 税抜き" : " 消費税計算区分: 税込み");
    }

    if (startedAlone) {
        // The export object keeps the text as entered; only the displayed line is resolved.
        // RunFinishStep resolves it again with the same function, so both name the same place.
        ex.OutputFile = outputFileText;
        s.push_back("");
        s.push_back("【中間ﾌｧｲﾙ】");
        s.push_back(" " + ResolveOutputFile(ex.OutputFile, documentsDir));
    }

    if (code == "HJ" || code == "RC") {
        s.push_back("");
        s.push_back("【制限事項】");
        s.push_back(" １）法人決算書＞個別注記表タブ＞テンプレートで「ゼノワ連動」選択時に限り、");
        s.push_back(" 　　個別注記表の連動を行います。");
    }
    if (code == "SY") {
        s.push_back("");
        s.push_back("【制限事項】");
        s.push_back(" １）「課税標準額に対する消費税額の計算の特例の適用」には対応しておりません。");
        // Item 2 depends on the report: SY13 has its own text, and the others list the import
        // codes. SY26 gets that list and item 3 as well. With a non-zero SimplifiedTax only item 1
        // remains.
        if (ex.SimplifiedTax == 0) {
            if (ex.ReportId() == "SY13") {
                s.push_back(" ２）付表２の項目⑩、⑪の金額については連動を行いません。");
            } else {
                s.push_back(" ２）以下の輸入消費税区分は連動を行いません。");
                s.push_back("       521～523　課税輸入");
                s.push_back("       571～573　課税輸入返還");
                s.push_back("       721～723　課税輸入");
                s.push_back("       771～773　課税輸入返還");
                if (ex.ReportId() == "SY26")
                    s.push_back(" ３）付表２の項目⑬の金額については連動を行いません。");
            }
        }
    }
    return s;
}
