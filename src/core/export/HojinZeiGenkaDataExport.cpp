/*
 * Produces the depreciation body of the link file by running a builder over a database
 * transaction. SetDataNode and ReadDataLines differ in the builder method they hand to RunBuilder,
 * which supplies settings, progress and transaction and turns a failure number into an
 * EDataExportError. SetDataConnection has to come first with a connection.
 */
#include "export/HojinZeiGenkaDataExport.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include "db/fb/FbTransaction.h"
#include "export/depreciation/GenkaMath.h"
#include "export/depreciation/HojinZeiGenka19DataMake.h"
#include "util/Gengo.h"

void THojinZeiGenkaDataExport::SetDataConnection(TFbConnection* connection, TFbTransaction* transaction) {
    FConnection = connection;
    FTransaction = transaction;
}

TGenkaSettings THojinZeiGenkaDataExport::GenkaSettings() const {
    TGenkaSettings s;
    s.PeriodStart = PeriodStart;
    s.PeriodEnd = PeriodEnd;
    s.PeriodMonths =
        PeriodMonths(PeriodEnd, DataStartDate.IsZero() ? PeriodStart : DataStartDate, ClosingDay);
    s.FractionRule = FractionRule;
    s.Eras = GengoList();
    return s;
}

// Builder results and error codes are separate numberings: result 3 becomes code 16, which
// RunExport shows as information, while result 16 becomes code 7, an error. Other results return
// null and leave code untouched.
const char* THojinZeiGenkaDataExport::ResultMessage(int result, int* code) {
    switch (result) {
        case 3:
            *code = 16;
            return kMsgGenkaNoAsset;
        case 5:
            *code = 1;
            return kMsgGenkaTotalFailed;
        case 6:
            *code = 2;
            return kMsgGenkaEmptyPrintName;
        case 16:
            *code = 7;
            return kMsgGenkaReadFailed;
        default:
            return nullptr;
    }
}

void THojinZeiGenkaDataExport::SetDataNode(TXmlSaveDoc& doc) {
    RunBuilder(
        [&](THojinZeiGenka19DataMake& builder, TFbTransaction& tr) { return builder.Execute(doc, tr); });
}

bool THojinZeiGenkaDataExport::ReadDataLines(TGenkaLineSink& sink) {
    RunBuilder([&](THojinZeiGenka19DataMake& builder, TFbTransaction& tr) {
        return builder.ExecuteLines(tr, sink);
    });
    return true;
}

void THojinZeiGenkaDataExport::RunBuilder(
    const std::function<int(THojinZeiGenka19DataMake&, TFbTransaction&)>& run) {
    if (!FConnection) throw std::logic_error("SetDataNode: no data set connection");
    std::optional<TFbTransaction> own;
    TFbTransaction* tr = FTransaction;
    // Used when the caller gave no transaction. It lives until this method ends, and its
    // destructor rolls back whatever is still active, also when the builder throws.
    if (!tr) tr = &own.emplace(*FConnection);

    int result;
    {
        // Freed before anything is raised: rows it handed to the document live on there.
        auto builder = std::make_unique<THojinZeiGenka19DataMake>(GenkaSettings());
        builder->SetProgress(Progress());
        result = run(*builder, *tr);
    }
    int code = 0;
    if (const char* message = ResultMessage(result, &code)) throw EDataExportError(message, "", code);
}
