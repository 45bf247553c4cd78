/*
 * Builds the folder paths in SystemDef() from the platform's folders and the names in AppInfo(),
 * creates the working folders and brings the database settings in line with the local settings
 * file. PrepareFoldersAndLocalSettings first puts defaults into the record, because
 * WriteDefaultLocalSettings writes the file out of that same record, and then reads the "LOCAL"
 * section back over them. A local connection overrides the host and the group last. The path
 * helpers drop trailing separators so that joining and taking a parent work on one form.
 */
#include "app/LocalSettings.h"

#include <algorithm>
#include <filesystem>

#include "app/AppInfo.h"
#include "app/SystemDef.h"
#include "platform/IniFile.h"
#include "platform/Platform.h"

namespace fs = std::filesystem;

namespace {

constexpr char kAppTitle[] = "連動ﾃﾞｰﾀの作成";
constexpr char kNoDataRootText[] =
    "アプリケーションの初期化に失敗しました。\r%sを終了します。\rデータフォルダの取得に失敗しました。";
constexpr char kNotInitialisedText[] = "アプリケーションの初期設定がおこなわれていないため\r%sを終了します。";
constexpr std::size_t kPcNameLimit = 200;

// Replaces the first "%s" only, as plain text, so a percent sign inside the name is not read as a
// format. Text without "%s" comes back unchanged.
std::string FillName(std::string text, const std::string& name) {
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, name);
    return text;
}

// The message is stored before the throw because StartupPrepare catches everything and shows
// initErrorText without looking at the exception.
[[noreturn]] void Fail(std::string& initErrorText, const char* text) {
    initErrorText = FillName(text, StartupAppName());
    throw EAppInitError(initErrorText);
}

// Stops at one character so that the root "/" survives; "/data//" becomes "/data".
std::string WithoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == platform::kSeparator) path.pop_back();
    return path;
}

// folder + separator + name; a name from the application information may carry Windows separators.
std::string Join(const std::string& folder, const std::string& name) {
    const std::string native = ToNativeSeparators(name);
    if (native.empty()) return folder;
    // The root still ends in its separator after trimming, so "/" and "data" give "/data", not
    // "//data".
    if (!folder.empty() && folder.back() == platform::kSeparator) return folder + native;
    return folder + platform::kSeparator + native;
}

// Needs a folder without a trailing separator: parent_path of "/opt/app/" is "/opt/app", while
// "/opt/app" gives "/opt".
std::string ParentFolder(const std::string& folder) {
    return WithoutTrailingSeparator(fs::path(folder).parent_path().string());
}

// Shifts only the bytes a to z, so the result does not depend on the locale and bytes above 127
// stay as they are.
std::string UpperAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
    return text;
}

std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// all_of is true for an empty list, so a section that yields no lines counts as blank too.
bool SectionIsBlank(const TIniFile& ini, const std::string& section) {
    const auto lines = ini.ReadSectionLines(section);
    return std::all_of(lines.begin(), lines.end(), IsBlank);
}

// The computer name as the database's logon records keep it.
std::string ComputerNameForLogon() {
    std::string name = platform::ComputerName();
    if (name.empty()) return "PCNAME-ERROR";
    if (name.size() > kPcNameLimit) name.resize(kPcNameLimit);
    return name;
}

}  // namespace

std::string ToNativeSeparators(std::string path) {
    std::replace(path.begin(), path.end(), '\\', platform::kSeparator);
    std::replace(path.begin(), path.end(), '/', platform::kSeparator);
    return path;
}

std::string StartupAppName() {
    const std::string& name = SystemDef().AppName;
    return name.empty() ? std::string(kAppTitle) : name;
}

void PrepareFoldersAndLocalSettings(std::string& initErrorText) {
    TSystemDef& def = SystemDef();
    const TAppInfoRec& info = AppInfo();

    // From here StartupAppName falls back to the fixed title, which is the name the failure
    // messages below carry.
    def.AppName.clear();
    def.OsMajorVersion = platform::OsMajorVersion();
    def.SettingsSource = 0;

    def.WindowsUser = platform::UserName();
    def.PcName = ComputerNameForLogon();

    def.ProgramDir = WithoutTrailingSeparator(platform::ProgramFolder());
    def.InstallRoot = ParentFolder(def.ProgramDir);
    def.PrintDir = Join(def.InstallRoot, "print");
    def.HelpDir = Join(def.InstallRoot, "help");
    def.SqlDir = Join(def.InstallRoot, "sql");

    std::string dataRoot = WithoutTrailingSeparator(platform::CommonAppDataFolder());
    // The program folder stands in when there is no common data folder; start-up fails only when
    // both are empty.
    if (dataRoot.empty()) dataRoot = def.ProgramDir;
    if (dataRoot.empty()) Fail(initErrorText, kNoDataRootText);
    def.DataRoot = Join(dataRoot, info.ZaimuHomeDir);
    def.IniDir = Join(def.DataRoot, "ini");
    def.LogDir = Join(def.DataRoot, "log");
    def.TempDir = Join(def.DataRoot, "temp");

    const std::string temp = WithoutTrailingSeparator(platform::TempVariable());
    std::error_code ec;
    // The error_code form makes a TEMP folder that cannot be queried count as absent instead of
    // throwing.
    def.WinTempDir = !temp.empty() && fs::is_directory(temp, ec) ? temp : std::string();
    def.SystemDir = WithoutTrailingSeparator(platform::SystemFolder());
    std::string documents = WithoutTrailingSeparator(platform::DocumentsFolder());
    if (documents.empty()) documents = def.ProgramDir;
    def.DocumentsHome = Join(documents, info.ZaimuHomeDir);
    // Without a TEMP folder there is no electronic-books folder either (not one below the root).
    def.EChoboTempDir = def.WinTempDir.empty() ? std::string() : Join(def.WinTempDir, info.EChoboDataDir);

    // These values must be set before the settings file is checked, since a newly written file
    // takes its "LOCAL" values from them.
    def.SysDir = ToNativeSeparators(Join(def.DataRoot, "data"));
    def.DataPath.clear();
    def.HostName = def.PcName;
    def.DbUserName = DefaultDbUserName();
    def.DbPassword = DefaultDbPassword();

    // A folder that cannot be made shows up later, where it is used.
    for (const std::string* folder : {&def.IniDir, &def.LogDir, &def.TempDir, &def.DocumentsHome})
        fs::create_directories(*folder, ec);

    // DataRoot is not in the list above, but create_directories makes it as the parent of ini, log
    // and temp, so the file has a folder to go to.
    def.LocalIniFile = Join(def.DataRoot, info.ZaimuAppName + ".ini");

    // A failed query also gives false, so the file is then written as if it were missing.
    if (!fs::exists(def.LocalIniFile, ec) && !WriteDefaultLocalSettings())
        Fail(initErrorText, kNotInitialisedText);

    if (def.SettingsSource == 0 || def.SettingsSource == 2) {
        TIniFile ini(def.LocalIniFile);
        if (SectionIsBlank(ini, "LOCAL")) {
            if (!WriteDefaultLocalSettings()) Fail(initErrorText, kNotInitialisedText);
            // The defaults were written through another TIniFile, so this one has to reload before
            // the reads below can see them.
            ini.Reload();
        }
        def.HostName = ini.ReadString("LOCAL", "HOSTNAME");
        // Only YES counts, in any letter case: "yes" gives true, "1" or an empty value gives
        // false.
        def.GoGlobal = UpperAscii(ini.ReadString("LOCAL", "GOGLOBAL")) == "YES";
        def.GroupMode = UpperAscii(ini.ReadString("LOCAL", "GROUP")) == "YES";
        def.SysDir = ToNativeSeparators(ini.ReadString("LOCAL", "SYSDIR"));
        def.DbUserName = UpperAscii(ini.ReadString("LOCAL", "USER"));
        def.DbPassword = LowerAscii(ini.ReadString("LOCAL", "PASSWORD"));
    }

    // Comes after the file is read so that its host cannot win over a local connection.
    // ConnectionMode is not set in this function and must hold its value before the call. With
    // GroupId 10000, data code 7 is formed as 10000 * 10000 + 7 = 100000007.
    if (IsLocalConnection(def.ConnectionMode)) {
        def.HostName.clear();
        def.GoGlobal = false;
        def.GroupId = 10000;
    }
}

bool WriteDefaultLocalSettings() {
    TSystemDef& def = SystemDef();
    // Clears the host in the record itself, not just in the file; an empty host means this
    // machine.
    if (IsLocalConnection(def.ConnectionMode)) def.HostName.clear();
    auto yesNo = [](bool value) { return value ? "YES" : "NO"; };

    // The file holds the database password; written for its owner only, in one piece.
    TIniFile ini(def.LocalIniFile);
    ini.MarkPrivate();
    ini.BeginUpdate();
    ini.EraseSection("DATABASE");
    ini.EraseSection("MAINFORM");
    ini.WriteString("APPLICATION", "TOP", "0");
    ini.WriteString("APPLICATION", "LEFT", "0");
    ini.WriteString("APPLICATION", "WIDTH", "1024");
    ini.WriteString("APPLICATION", "HEIGHT", "738");
    ini.WriteString("APPLICATION", "CONNECT", "0");
    ini.WriteString("LOCAL", "HOSTNAME", def.HostName);
    ini.WriteString("LOCAL", "GOGLOBAL", yesNo(def.GoGlobal));
    ini.WriteString("LOCAL", "GROUP", yesNo(def.GroupMode));
    ini.WriteString("LOCAL", "SYSDIR", def.SysDir);
    ini.WriteString("LOCAL", "USER", def.DbUserName);
    // The accounting product reads its database password from this file as it stands.
    ini.WriteString("LOCAL", "PASSWORD", def.DbPassword);
    // "SERVER" gets the same user and password as "LOCAL" but no host or folder.
    // PrepareFoldersAndLocalSettings does not read this section back.
    ini.WriteString("SERVER", "HOSTNAME", "");
    ini.WriteString("SERVER", "GOGLOBAL", "NO");
    ini.WriteString("SERVER", "GROUP", "NO");
    ini.WriteString("SERVER", "SYSDIR", "");
    ini.WriteString("SERVER", "USER", def.DbUserName);
    ini.WriteString("SERVER", "PASSWORD", def.DbPassword);
    ini.UpdateFile();
    return true;
}
