/*
 * Prepares the identity, folders and remembered inputs of an export run and writes the head of its
 * XML. The constructor works in a fixed order: paths, registry values, product code, then the
 * settings, whose ini section is found through that code. SetSystemNode creates the root element
 * and therefore goes before SetBasicNode, which picks its children by report id and, for one id,
 * by function id. SaveSettings writes back what LoadSettings filled, and the destructor tries it
 * once more.
 */
#include "export/ComDataExport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "app/AppInfo.h"
#include "export/common/XmlSaveDoc.h"
#include "platform/IniFile.h"
#include "platform/Platform.h"

namespace fs = std::filesystem;

namespace {

constexpr int kProductVersionNo = 12;
constexpr int kProductSuffixNo = 0;
constexpr int kDataVersionMajor = 12;
constexpr int kDataVersionMinor = 0;

const char* const kProductCode = "RC_G";
const char* const kReportId = "RC25";
const char* const kTargetName = "連結納税のゼノワ（減価償却）";
const char* const kWindowTitleHead = "連結納税のゼノワ（平成25年度版 以降） from ";
const char* const kWindowTitleTail = "（減価償却）";
// Goes into the SYSTEM node of the link file, while kRequiredVersion is what the start-up check
// compares with the installed version. The two are equal here but serve different ends.
const char* const kConnectedProgramVer = "12.0.0";
const char* const kRequiredVersion = "12.0.0";
const char* const kSettingsFileName = "Zenowan.ini";

const char* const kMsgUnknownReportId = "業務Prefixが条件に加えられていません。";
const char* const kDetailBasicNode = "SetBasicNode(BASICﾉｰﾄﾞを作成)";
constexpr std::int32_t kCodeUnknownReportId = 256;

// Changes A to Z and nothing else; bytes from 0x80 upwards pass through whatever the locale is.
std::string LowerAscii(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return s;
}

std::string UpperAscii(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
    return s;
}

// The precision pads with zeros and does not cut: 5 gives "05", 12 gives "12", 120 gives "120".
std::string TwoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2d", n);
    return buf;
}

bool IsDelimiter(char c) {
    return c == '\\' || c == '/';
}

// A path that is one lone delimiter is kept, so the root "/" does not become empty; "dir//"
// becomes "dir".
std::string WithoutTrailingDelimiter(std::string path) {
    while (path.size() > 1 && IsDelimiter(path.back())) path.pop_back();
    return path;
}

// Folder names of the application information file are written with "\".
std::string NativeSeparators(std::string path) {
    std::replace(path.begin(), path.end(), '\\', platform::kSeparator);
    return path;
}

}  // namespace

std::string ReadInstalledProductValue(int versionNo, int suffixNo, const std::string& valueName) {
    std::string value;
    try {
        const std::string key = AppInfo().ApplicationRegKey;
        const std::string word = LowerAscii(AppInfo().ZaimuRegKey);
        if (platform::RegistryKeyExists(key)) {
            // For version 12 the pattern is the registry word followed by "12". It may stand
            // anywhere in the subkey's name.
            const std::string pattern = word + TwoDigits(versionNo);
            const std::vector<std::string> subkeys = platform::RegistrySubkeys(key);
            // The last listed match wins.
            for (auto it = subkeys.rbegin(); it != subkeys.rend(); ++it) {
                if (LowerAscii(*it).find(pattern) == std::string::npos) continue;
                const std::string subkeyPath = (key.empty() || key.back() == '\\' ? key : key + "\\") + *it;
                // The search ends at this subkey even if it lacks the value: the result is then
                // empty and earlier matches are not tried.
                value = platform::RegistryReadString(subkeyPath, valueName).value_or(std::string());
                break;
            }
        }
        if (LowerAscii(valueName) == "rootdir") {
            // The folder number runs eight ahead of the version number, so version 12 leads to the
            // word followed by "20".
            value = WithoutTrailingDelimiter(value) + platform::kSeparator + word + TwoDigits(versionNo + 8);
            // Suffix 1 adds 'b' and 2 adds 'c'; 0 adds nothing, so 'a' does not occur.
            if (suffixNo > 0) value += static_cast<char>(suffixNo + 97);
        }
    } catch (const std::exception&) {
        // An unreadable registry counts as an absent product; the form rejects its empty version.
        return {};
    }
    return value;
}

TComDataExport::TComDataExport(std::string outputFile, std::int32_t launchValue) {
    const fs::path exe(platform::ExecutablePath());
    FExeFileName = UpperAscii(exe.filename().string());
    FExeDir = WithoutTrailingDelimiter(exe.parent_path().string());
    FExeDrive = platform::DrivePart(FExeDir);

    std::string common = WithoutTrailingDelimiter(platform::CommonAppDataFolder());
    // Without a common data folder the data root moves to the directory of the executable.
    if (common.empty()) common = FExeDir;
    FDataRoot = common + platform::kSeparator + NativeSeparators(AppInfo().ZaimuHomeDir);
    FIniDir = FDataRoot + platform::kSeparator + "ini";
    if (!FIniDir.empty()) {
        // A folder that cannot be made shows up later as the settings file's write failure.
        std::error_code ec;
        fs::create_directories(FIniDir, ec);
    }

    FProductName = ReadInstalledProductValue(kProductVersionNo, kProductSuffixNo, "Product");
    FProductVersion = ReadInstalledProductValue(kProductVersionNo, kProductSuffixNo, "Version");
    FRequiredVersion = kRequiredVersion;

    FWindowTitle = std::string(kWindowTitleHead) + FProductName + kWindowTitleTail;
    FConnectedProgramVer = kConnectedProgramVer;
    FTargetName = kTargetName;
    FLaunchValue = launchValue;
    FFormatVersion = 1;
    // Running alone (0) counts as function 1; a launch value of 3 stays 3. SetBasicNode branches
    // on this number for ST14.
    FFunctionId = launchValue != 0 ? launchValue : 1;
    SetProductIdentity(kProductCode, kReportId);

    FDataVersionText = std::to_string(kDataVersionMajor) + "." + std::to_string(kDataVersionMinor);
    FDataVerMajor = std::to_string(kDataVersionMajor);

    OutputFile = std::move(outputFile);
    // Has to follow the assignment of OutputFile: when the tool runs alone, the remembered path
    // replaces the argument, even with an empty string.
    LoadSettings();
}

TComDataExport::~TComDataExport() {
    try {
        SaveSettings();
    } catch (...) {
        // The owner has had its chance to see the failure through SaveSettings.
    }
}

// Looks for the letters anywhere in the code, so "ST" and "ST_G" both give 2, "SY" gives 0 and
// "RC_G" gives 1.
void TComDataExport::SetProductIdentity(const std::string& productCode, const std::string& reportId) {
    FProductCode = productCode;
    FReportId = reportId;
    if (productCode.find("ST") != std::string::npos)
        FSelectionKind = 2;
    else if (productCode.find("SY") != std::string::npos)
        FSelectionKind = 0;
    else
        FSelectionKind = 1;
}

// Compares the whole code, so "RC" and "RC_G" have separate sections. The empty result for an
// unknown code makes LoadSettings and SaveSettings return without touching the file or the fields.
std::string TComDataExport::SettingsSection(const std::string& productCode) {
    static const std::pair<const char*, const char*> kSections[] = {
        {"HJ", "HOJINZEI"},       {"HJ_G", "HOJINZEI_G"},  {"SY", "SYOUHIZEI"},
        {"UG", "UTIWAKESYO"},     {"UG_G", "GAIKYOUSYO"},  {"ST", "SYOTOKUZEI"},
        {"ST_G", "SYOTOKUZEI_G"}, {"RC", "RENKETUNOUZEI"}, {"RC_G", "RENKETUNOUZEI_G"},
    };
    for (const auto& [code, section] : kSections)
        if (productCode == code) return section;
    return {};
}

std::string TComDataExport::SettingsFile() const {
    return FIniDir + platform::kSeparator + kSettingsFileName;
}

void TComDataExport::LoadSettings() {
    const std::string section = SettingsSection(FProductCode);
    if (section.empty()) return;
    std::string data, company, exportFile;
    try {
        const TIniFile ini(SettingsFile());
        data = ini.ReadString(section, "DATA");
        company = ini.ReadString(section, "KOMONSAKI");
        exportFile = ini.ReadString(section, "EXPORTFILE");
    } catch (const std::exception&) {
        // An unreadable file reads like a missing one.
    }
    // Also reached after a failed read. Values not read by then are empty and still overwrite the
    // fields.
    LastDataSet = data;
    CompanyName = company;
    // Started by another application, the output file comes from its command line.
    if (FLaunchValue == 0) OutputFile = exportFile;
}

void TComDataExport::SaveSettings() {
    const std::string section = SettingsSection(FProductCode);
    if (section.empty()) return;
    const std::string file = SettingsFile();
    try {
        TIniFile ini(file);
        ini.BeginUpdate();
        ini.WriteString(section, "DATA", LastDataSet);
        ini.WriteString(section, "KOMONSAKI", CompanyName);
        // Mirrors the condition in LoadSettings: a path handed over by a calling application is
        // not stored, so the one remembered from running alone survives.
        if (FLaunchValue == 0) ini.WriteString(section, "EXPORTFILE", OutputFile);
        ini.UpdateFile();
    } catch (const std::exception&) {
        // Replaces the original exception, whose text is lost; the caller learns the file's path
        // but not the cause.
        throw std::runtime_error(file + " に書き込めません");
    }
}

void TComDataExport::SetSystemNode(TXmlSaveDoc& doc) {
    doc.CreateRoot("REPORT", "");
    TXmlNode* system = doc.AddNode(nullptr, "SYSTEM");
    doc.AddTextNode(system, "GYOUMUPREFIX", FReportId);
    doc.AddTextNode(system, "VERSION", std::to_string(FFormatVersion));
    doc.AddTextNode(system, "FUNCTIONID", std::to_string(FFunctionId));
    doc.AddTextNode(system, "CONNECTEDPROGRAMVER", FConnectedProgramVer);
    doc.AddTextNode(system, "PROGRAMNAME", FProductName);
    doc.AddTextNode(system, "PROGRAMVER", FProductVersion);
}

namespace {

// The comparison is between a std::string and a C string, so it tests the characters and not the
// pointers.
bool OneOf(const std::string& id, std::initializer_list<const char*> ids) {
    return std::any_of(ids.begin(), ids.end(), [&](const char* candidate) { return id == candidate; });
}

// Fixed codes of the receiving application for the layout of the balance sheet and income statement.
void AddPattern(TXmlSaveDoc& doc, TXmlNode* basic) {
    TXmlNode* pattern = doc.AddNode(basic, "PATTERN");
    TXmlNode* bs = doc.AddNode(pattern, "BS");
    doc.AddTextNode(doc.AddNode(bs, "CA"), "Doubtful", "A2");
    doc.AddTextNode(doc.AddNode(bs, "PPE"), "DepImp", "B6");
    // Doubtful and DepImp appear here a second time with other codes: directly below IOA they are
    // C2 and D6, below CA and PPE they are A2 and B6.
    TXmlNode* ioa = doc.AddNode(bs, "IOA");
    doc.AddTextNode(ioa, "Doubtful", "C2");
    doc.AddTextNode(ioa, "DepImp", "D6");
    TXmlNode* pl = doc.AddNode(pattern, "PL");
    doc.AddTextNode(pl, "Sales", "E3");
    doc.AddTextNode(pl, "Cos", "F1");
    doc.AddTextNode(pl, "Sga", "G1");
}

}  // namespace

// BASIC and the company name are added before the report id is checked, so an unknown id leaves
// them in the document when it throws. WriteLinkFile calls this before it opens the output, so
// nothing of that reaches the disk.
void TComDataExport::SetBasicNode(TXmlSaveDoc& doc) {
    TXmlNode* basic = doc.AddNode(nullptr, "BASIC");
    doc.AddTextNode(basic, "KOMONSAKINAME", CompanyName);
    // Shared by the layouts because the period does not sit at the same place in each: ST14 with
    // function 1 or 3 writes AOSIROKUBUN ahead of it.
    auto addPeriod = [&] {
        doc.AddTextNode(basic, "JIGYOUNENDOFROM", PeriodStart.Compact());
        doc.AddTextNode(basic, "JIGYOUNENDOTO", PeriodEnd.Compact());
    };
    const std::string& id = FReportId;

    if (OneOf(id, {"HJ16", "HJ13", "UG16", "UG13", "HJ18", "HJ19", "HJ21", "RC25"})) {
        addPeriod();
        // The constructor's own report id, RC25, takes this path and gets the period followed by
        // PATTERN.
        if (id == "HJ21" || id == "RC25") AddPattern(doc, basic);
    } else if (OneOf(id, {"SY13", "SY26", "SY31"})) {
        addPeriod();
        // Just the value 2 gives "2"; the default 0 and other values fall to "1".
        doc.AddTextNode(basic, "HOUJINKOJINKUBUN", CorpPersonKind == 2 ? "2" : "1");
        doc.AddTextNode(basic, "KAZEIKUBUN", SimplifiedTax != 0 ? "2" : "1");
        doc.AddTextNode(basic, "KEIKASHOCHIKAZEISHISAN", id == "SY13" ? "2" : "1");
        doc.AddTextNode(basic, "URIAGEZEIGAKUKEISAN", PileUpMethod != 0 ? "2" : "1");
        // SimplifiedTax is tested first. With SimplifiedTax 1 and PileUpMethod 1 this element is
        // empty although URIAGEZEIGAKUKEISAN is "2"; with SimplifiedTax 0 and PileUpMethod 1 both
        // are "2".
        doc.AddTextNode(basic, "SHIIREZEIGAKUKEISAN",
                        SimplifiedTax != 0  ? ""
                        : PileUpMethod != 0 ? "2"
                                            : "1");
    } else if (id == "ST14" && (FFunctionId == 1 || FFunctionId == 3)) {
        doc.AddTextNode(basic, "AOSIROKUBUN", "1");
        addPeriod();
        doc.AddTextNode(basic, "SYOTOKUSYURUI", std::to_string(IncomeKind));
    } else if (id == "ST14" && (FFunctionId == 2 || FFunctionId == 4)) {
        addPeriod();
        // The written codes do not follow the field's numbering: 0 (truncate) becomes "1", 1 (half
        // away from zero) becomes "3" and 2 (away from zero) becomes "2". A value outside that
        // range is written as "1".
        const char* hasuu = FractionRule == 1 ? "3" : FractionRule == 2 ? "2" : "1";
        doc.AddTextNode(basic, "HASUU_SYOUKYAKU", hasuu);
    } else {
        // ST14 ends here too when its function id is outside 1 to 4, for example after a launch
        // value of 5.
        throw EDataExportError(kMsgUnknownReportId, kDetailBasicNode, kCodeUnknownReportId);
    }
}

void TComDataExport::SetDataConnection(TFbConnection*, TFbTransaction*) {}

bool TComDataExport::ReadDataLines(TGenkaLineSink&) {
    return false;
}
