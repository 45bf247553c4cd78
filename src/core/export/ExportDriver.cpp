#include "export/ExportDriver.h"

#include "app/UserInterface.h"
#include "export/ComDataExport.h"
#include "export/common/XmlSaveDoc.h"

void WriteLinkFile(TComDataExport& exporter) {
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    exporter.SetSystemNode(doc);
    exporter.SetBasicNode(doc);
    // The body goes to the new file while it is read; the file replaces the old one only when the
    // run succeeds, and a failed run drops it with the document.
    doc.StreamTo(MakeFileOutput(exporter.OutputFile));
    exporter.SetDataNode(doc);
    doc.FinishStream();
}

bool IsInformationalExportCode(int code) {
    return code == 16 || code == 6;
}

std::string ExportErrorText(const EDataExportError& error) {
    return std::string(error.what()) + "\r" + error.Detail + "\r";
}

TExportOutcome RunExport(TComDataExport& exporter) {
    try {
        WriteLinkFile(exporter);
        return TExportOutcome::Written;
    } catch (const EDataExportError& e) {
        // The box must not sit over a window that still pretends to work.
        UI().ProgressStopAnimation();
        if (IsInformationalExportCode(e.Code)) {
            UI().ShowMessage(TMsgKind::Information, TMsgButtons::Ok, ExportErrorText(e));
            return TExportOutcome::Stopped;
        }
        UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok, ExportErrorText(e));
        return TExportOutcome::Failed;
    }
}
