#pragma once
// The export class of this build: the depreciation schedules for the consolidated-tax application.
#include <functional>

#include "export/ComDataExport.h"
#include "export/depreciation/AssetRecord.h"

class TFbConnection;
class TFbTransaction;
class TGenkaLineSink;
class THojinZeiGenka19DataMake;

// Messages of the builder's results.
inline constexpr const char* kMsgGenkaNoAsset = "対象の減価償却資産が登録されていません。";
inline constexpr const char* kMsgGenkaTotalFailed = "科目の集計処理に失敗しました。";
inline constexpr const char* kMsgGenkaEmptyPrintName = "決算書項目で空の印刷名称が存在します。";
inline constexpr const char* kMsgGenkaReadFailed = "減価償却資産の取得に失敗しました。";

class THojinZeiGenkaDataExport : public TComDataExport {
  public:
    using TComDataExport::TComDataExport;

    // The open data set the schedules are read from, not owned; it must outlive the export runs.
    // transaction is the data set's own transaction (the data module's); null: each run uses one of
    // its own on the connection. Either way a run starts it only when it is not active and commits
    // only what it started. The data set is only read.
    void SetDataConnection(TFbConnection* connection, TFbTransaction* transaction = nullptr) override;
    TFbConnection* DataConnection() const { return FConnection; }

    // The builder's settings from the calculation conditions: period, months of the period,
    // fraction rule and the era list in force.
    TGenkaSettings GenkaSettings() const;

    // Runs the depreciation builder and writes DATA. Raises EDataExportError 16 when no asset was
    // found, 7 when reading failed (already shown to the person by the builder), 1 and 2 for the
    // results of the summing builders. Without a data connection: std::logic_error.
    void SetDataNode(TXmlSaveDoc& doc) override;

    // The body's lines handed to sink instead of a document, as a streamed SetDataNode builds them:
    // the same builder, order, results and errors. Nothing is kept.
    bool ReadDataLines(TGenkaLineSink& sink) override;

    // The export error of a builder result; no error (nullptr) for 1 and unknown results.
    static const char* ResultMessage(int result, int* code);

  private:
    void RunBuilder(const std::function<int(THojinZeiGenka19DataMake&, TFbTransaction&)>& run);

    TFbConnection* FConnection = nullptr;
    TFbTransaction* FTransaction = nullptr;
};
