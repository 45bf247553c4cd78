#pragma once
// The export object: identity of this link tool (product code, report id, versions), its folders, the
// calculation conditions the wizard fills in, the link file's path, and the values remembered per
// product code in Zenowan.ini. Derived classes write the body of the link file.
#include <cstdint>
#include <string>

#include "export/common/DataExportError.h"
#include "util/DateTime.h"

class TXmlSaveDoc;
class TExportProgress;
class TFbConnection;
class TFbTransaction;
class TGenkaLineSink;

// Reads a value of the installed accounting product from the local machine's registry: below the
// maker's key, the last listed subkey whose name holds the product's registry word and the version
// number (both without regard to case). Empty when anything is missing. "RootDir" is extended by the
// product's data folder name.
std::string ReadInstalledProductValue(int versionNo, int suffixNo, const std::string& valueName);

class TComDataExport {
  public:
    // Takes the running executable's path, the folders and the installed product's values, then
    // the remembered values of Zenowan.ini. launchValue is the caller's value of the command line,
    // 0 when the tool runs alone.
    TComDataExport(std::string outputFile, std::int32_t launchValue);
    // Makes a last best-effort save of the remembered values; it never throws, so the owner calls
    // SaveSettings before destruction to learn about a failure.
    virtual ~TComDataExport();
    TComDataExport(const TComDataExport&) = delete;
    TComDataExport& operator=(const TComDataExport&) = delete;

    // Zenowan.ini: missing values read as empty and replace the fields. A failed write throws
    // std::runtime_error "<file> に書き込めません".
    void LoadSettings();
    void SaveSettings();
    // Section of Zenowan.ini for a product code; empty for a code it does not know.
    static std::string SettingsSection(const std::string& productCode);
    std::string SettingsFile() const;

    // The report header (REPORT, SYSTEM and its children) and the basic-information node. The basic
    // node raises EDataExportError code 256 for a report id it has no layout for.
    void SetSystemNode(TXmlSaveDoc& doc);
    void SetBasicNode(TXmlSaveDoc& doc);
    // The body of the link file.
    virtual void SetDataNode(TXmlSaveDoc& doc) = 0;

    // The open data set a body that reads one is read from, not owned; null ends the use. A body
    // that reads none ignores it.
    virtual void SetDataConnection(TFbConnection* connection, TFbTransaction* transaction = nullptr);
    // A body that streams its lines hands them to sink as SetDataNode would write them and answers
    // true; false: it has no such lines, and its DATA node is what it writes.
    virtual bool ReadDataLines(TGenkaLineSink& sink);

    // Where the body reports its progress; not owned, null for none.
    void SetProgress(TExportProgress* progress) { FProgress = progress; }
    TExportProgress* Progress() const { return FProgress; }

    const std::string& ExeFileName() const { return FExeFileName; }
    const std::string& ExeDir() const { return FExeDir; }
    const std::string& ExeDrive() const { return FExeDrive; }
    const std::string& DataRoot() const { return FDataRoot; }
    const std::string& IniDir() const { return FIniDir; }
    const std::string& WindowTitle() const { return FWindowTitle; }
    const std::string& TargetName() const { return FTargetName; }
    const std::string& ProductCode() const { return FProductCode; }
    std::int32_t LaunchValue() const { return FLaunchValue; }
    const std::string& ReportId() const { return FReportId; }
    std::int32_t FormatVersion() const { return FFormatVersion; }
    std::int32_t FunctionId() const { return FFunctionId; }
    const std::string& ConnectedProgramVer() const { return FConnectedProgramVer; }
    const std::string& ProductName() const { return FProductName; }
    const std::string& ProductVersion() const { return FProductVersion; }
    const std::string& RequiredVersion() const { return FRequiredVersion; }
    std::int32_t SelectionKind() const { return FSelectionKind; }
    const std::string& DataVersionText() const { return FDataVersionText; }
    const std::string& DataVerMajor() const { return FDataVerMajor; }

    // Filled from Zenowan.ini and by the wizard.
    std::string CompanyName;
    std::int32_t FiscalTermNo = 0;
    TDate PeriodStart;
    TDate PeriodEnd;
    std::int32_t ClosingDay = 99;  // 99: month end
    std::int32_t IncomeKind = 0;
    std::int32_t FractionRule = 0;  // 0 truncate, 1 half away from zero, 2 away from zero
    TDate DataStartDate;            // first day of the data set's bookkeeping; zero: the period start
    bool IncludeBreakdown = false;
    std::string DataSetPath;
    std::string LastDataSet;
    std::int32_t StartNo = 0;
    std::int32_t EndNo = 0;
    std::int32_t LastNo = 0;
    std::int32_t TaxMode = 0;
    std::int32_t SimplifiedTax = 0;
    std::int32_t TaxBusinessKind = 0;
    std::int32_t PileUpMethod = 0;
    std::int32_t CorpPersonKind = 0;
    std::int32_t CodeKind = 0;
    std::string OutputFile;

  protected:
    // This build carries one product; tests of the sibling layouts set another code and report id.
    void SetProductIdentity(const std::string& productCode, const std::string& reportId);

  private:
    std::string FExeFileName;
    std::string FExeDir;
    std::string FExeDrive;
    std::string FDataRoot;
    std::string FIniDir;
    std::string FWindowTitle;
    std::string FTargetName;
    std::string FProductCode;
    std::int32_t FLaunchValue = 0;
    std::string FReportId;
    std::int32_t FFormatVersion = 1;
    std::int32_t FFunctionId = 1;
    std::string FConnectedProgramVer;
    std::string FProductName;
    std::string FProductVersion;
    std::string FRequiredVersion;
    std::int32_t FSelectionKind = 1;
    std::string FDataVersionText;
    std::string FDataVerMajor;
    TExportProgress* FProgress = nullptr;
};
