#pragma once
// The finish step's export without any window: builds the link file of one run and saves it to the
// export object's OutputFile.
#include <string>

#include "export/common/DataExportError.h"

class TComDataExport;

// Outcome of one export, as the finish step maps it to its result code.
enum class TExportOutcome { Written = 1, Stopped = 3, Failed = 4 };

// Texts of the finish step.
inline constexpr const char* kMsgExportProgressCaption = "連動データの作成中";
inline constexpr const char* kMsgExportProgressInfo = "連動データの作成中です…";
inline constexpr const char* kMsgExportWritten = "中間ファイルが作成されました。\r";
inline constexpr const char* kMsgExportFailed = "中間ファイルの作成に失敗しました。\r";

// Creates the document (version "1.0", encoding "Shift_JIS"), writes the header, the basic node and
// the body, streaming it into a new file that replaces the output file crash-safe at the end. Raises
// EDataExportError for an expected stop and any other exception for an unexpected failure; in both cases no
// file is written and an existing one stays.
void WriteLinkFile(TComDataExport& exporter);

// Codes 16 and 6 stop the run with information; the wizard stays open.
bool IsInformationalExportCode(int code);
// The box text of an export error: message, "\r", detail, "\r".
std::string ExportErrorText(const EDataExportError& error);

// WriteLinkFile with the export error already reported through the user interface (information for
// codes 16 and 6, giving Stopped; an error box otherwise, giving Failed). Other exceptions pass
// through. The caller shows kMsgExportFailed after Failed.
TExportOutcome RunExport(TComDataExport& exporter);
