/*
 * Fills the record of product names, folders, file names and menu texts that the program works
 * with, either from built-in values or from AppInfo.ini beside the executable. AppInfo() hands out
 * the record of the current run context, which starts with the built-in values; LoadAppInfo then
 * overwrites whichever record it is given and tells by its return code how far it got. Numbers are
 * read as text first and converted by ToIntDef, so a malformed number falls back to its default
 * instead of failing the load.
 */
#include "app/AppInfo.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/IniFile.h"
#include "util/RunContext.h"

namespace fs = std::filesystem;

namespace {

// Whole-number text as the profile values hold it; def for anything else (also out of range).
int ToIntDef(std::string_view text, int def) {
    // Leading blanks and one sign are accepted, but nothing may follow the digits: " +12" gives
    // 12, while "12 " and "1x" give def.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Catches empty text, blanks alone and a lone sign, which would otherwise pass the loop below
    // and come out as 0.
    if (i == text.size()) return def;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return def;
        value = value * 10 + (c - '0');
        // Stopping here keeps the 64-bit value from overflowing on long digit strings: at most
        // 2147483648 enters the next round, which makes 21474836489 at the highest. The limit is
        // one above the largest int because the sign is applied only after the loop, and
        // "-2147483648" must still get through.
        if (value > 2147483648LL) return def;
    }
    if (negative) value = -value;
    // Refuses the one value the loop let through for the negative case: "2147483648" without a
    // minus gives def.
    if (value > 2147483647LL || value < -2147483648LL) return def;
    return static_cast<int>(value);
}

}  // namespace

// Assigns the whole set of fields that LoadAppInfo reads, so nothing from an earlier load
// survives. A field added to one of the two functions belongs in the other as well.
void SetAppInfoDefaults(TAppInfoRec& rec) {
    rec.ApplicationOEM = "-";
    rec.ApplicationSince = "2009-2019";
    rec.ApplicationRegKey = "\\SOFTWARE\\ZORMEK";
    rec.ApplicationUnX = "ＵｎＸキーステーション";
    rec.ApplicationUnXAlias = "ＵｎＸ";
    rec.ApplicationVerMajorDiff = 0;
    rec.ApplicationVerMinorDiff = 0;
    rec.ApplicationVerRevDiff = 0;
    rec.ApplicationVerTest.clear();
    rec.ApplicationOptionBlind = 0;
    // The maker's own addresses and contact data are installation data, not program defaults: the
    // defaults only leave the record defined, and a running wizard never sees them.
    rec.ApplicationOptionURL.clear();
    rec.ApplicationSuitochoBlind = 0;
    rec.CompanyName.clear();
    rec.CompanyZipCode.clear();
    rec.CompanyAddr.clear();
    rec.CompanyTEL.clear();
    rec.CompanyFAX.clear();
    rec.CompanyMail.clear();
    rec.CompanyURL.clear();
    rec.ZaimuAppName = "vlzaimu";
    rec.ZaimuAppTitle = "ヴォルリン財務";
    rec.ZaimuAppTitle_CL = "顧問先版";
    rec.ZaimuRegKey = "VORLINZAIMU";
    rec.ZaimuHomeDir = "zormek\\vorlinzaimu";
    rec.ZaimuShareDir = "vorlinzaimu";
    rec.ZaimuServerDir = "\\vorlinzaimu\\data";
    rec.ZaimuServerTempDir = "\\vorlinzaimu\\temp";
    rec.ZaimuDataDefFile = "vlaccdef.fdb";
    rec.ZaimuDataFile = "vlacc.fdb";
    rec.ZaimuDataBackupFile = "vlacc.fbk";
    rec.ZaimuDataInitFile = "acc%d.gbk";
    rec.ZaimuDataIniFile = "vlacc.ini";
    // The same 120 is the fallback for DataListCnt in LoadAppInfo; change both together.
    rec.ZaimuDataListCnt = 120;
    rec.EChoboAppTitle = "電子帳簿";
    rec.EChoboDataDir = "vlzview";
    // Stored as a pattern and not filled in here; under printf rules 5 would become "vlz05cd".
    rec.EChoboWriteDirFmt = "vlz%.2dcd";
    rec.MiretokaAppTitle = "経営ミレトカ";
    rec.MiretokaRegKey = "MIRETOKA";
    rec.MiretokaHomeDir = "zormek\\vorlinzaimu";
    rec.SuitochoAppTitle = "ヴォルリン現金出納帳";
    rec.SuitochoRegKey = "SUITOCHO";
    rec.SuitochoDataDir = "cb_data";
    rec.SuitochoDataBackupFile = "vlcashbook.fbk";
    rec.MenuDataCon = "データ通信";
    rec.MenuDataCon01 = "データ送信";
    rec.MenuDataCon02 = "データ受信";
    rec.MenuDataCon03 = "通信設定";
    rec.MenuDataConUnX01 = "ＵｎＸ保存";
    rec.MenuDataConUnX02 = "ＵｎＸ復元";
    rec.ApplicationWebMiretokaServer.clear();
    rec.ApplicationYojitsuServer.clear();
}

// Returns 1 when the file was read, 0 when there is none, -1 when it names no OEM and the built-in
// values were set, and -10 when reading threw. With 0 the record is left untouched; with -10 the
// fields assigned before the exception keep their new values.
int LoadAppInfo(const std::string& exePath, TAppInfoRec& rec) {
    // The folder comes from exePath, so a bare program name without a folder makes this a path
    // relative to the current directory.
    const std::string fileName = (fs::path(exePath).parent_path() / "AppInfo.ini").string();
    std::error_code ec;
    // With the error code argument a failed lookup does not throw, and counts as no file just as a
    // directory of that name does.
    if (!fs::is_regular_file(fileName, ec)) return 0;

    try {
        const TIniFile ini(fileName);
        // Every key is read as text with an empty default; a missing key leaves its field empty.
        auto text = [&ini](const char* section, const char* key) { return ini.ReadString(section, key, ""); };
        // A missing key arrives as empty text, which ToIntDef turns into def, so numbers have a
        // fallback where text fields do not.
        auto number = [&text](const char* section, const char* key, int def) {
            return ToIntDef(text(section, key), def);
        };

        rec.ApplicationOEM = text("Application", "OEM");
        // OEM decides whether the file counts at all: when it is empty the other keys are not
        // read, even if they are present.
        if (rec.ApplicationOEM.empty()) {
            SetAppInfoDefaults(rec);
            return -1;
        }
        // From here on the built-in values are not mixed in: a file with an OEM but no AppName
        // leaves ZaimuAppName empty, not "vlzaimu".
        rec.ApplicationSince = text("Application", "Since");
        rec.ApplicationRegKey = text("Application", "RegKey");
        rec.ApplicationUnX = text("Application", "UnX");
        rec.ApplicationUnXAlias = text("Application", "UnXAlias");
        rec.ApplicationVerMajorDiff = number("Application", "VerMajorDiff", 0);
        rec.ApplicationVerMinorDiff = number("Application", "VerMinorDiff", 0);
        rec.ApplicationVerRevDiff = number("Application", "VerRevDiff", 0);
        rec.ApplicationVerTest = text("Application", "VerTest");
        rec.ApplicationOptionBlind = number("Application", "OptionBlind", 0);
        rec.ApplicationOptionURL = text("Application", "OptionURL");
        rec.ApplicationSuitochoBlind = number("Application", "SuitochoBlind", 0);
        rec.ApplicationWebMiretokaServer = text("Application", "WebMiretokaServer");
        rec.ApplicationYojitsuServer = text("Application", "YojitsuServer");

        rec.CompanyName = text("Company", "Name");
        rec.CompanyZipCode = text("Company", "ZipCode");
        rec.CompanyAddr = text("Company", "Addr");
        rec.CompanyTEL = text("Company", "TEL");
        rec.CompanyFAX = text("Company", "FAX");
        rec.CompanyMail = text("Company", "Mail");
        rec.CompanyURL = text("Company", "URL");

        rec.ZaimuAppName = text("Zaimu", "AppName");
        rec.ZaimuAppTitle = text("Zaimu", "AppTitle");
        rec.ZaimuAppTitle_CL = text("Zaimu", "AppTitle_CL");
        rec.ZaimuRegKey = text("Zaimu", "RegKey");
        rec.ZaimuHomeDir = text("Zaimu", "HomeDir");
        rec.ZaimuShareDir = text("Zaimu", "ShareDir");
        rec.ZaimuServerDir = text("Zaimu", "ServerDir");
        rec.ZaimuServerTempDir = text("Zaimu", "ServerTempDir");
        rec.ZaimuDataDefFile = text("Zaimu", "DataDefFile");
        rec.ZaimuDataFile = text("Zaimu", "DataFile");
        rec.ZaimuDataBackupFile = text("Zaimu", "DataBackupFile");
        rec.ZaimuDataInitFile = text("Zaimu", "DataInitFile");
        rec.ZaimuDataIniFile = text("Zaimu", "DataIniFile");
        rec.ZaimuDataListCnt = number("Zaimu", "DataListCnt", 120);

        rec.EChoboAppTitle = text("EChobo", "AppTitle");
        rec.EChoboDataDir = text("EChobo", "DataDir");
        rec.EChoboWriteDirFmt = text("EChobo", "WriteDirFmt");

        rec.MiretokaAppTitle = text("Miretoka", "AppTitle");
        rec.MiretokaRegKey = text("Miretoka", "RegKey");
        rec.MiretokaHomeDir = text("Miretoka", "HomeDir");

        rec.SuitochoAppTitle = text("Suitocho", "AppTitle");
        rec.SuitochoRegKey = text("Suitocho", "RegKey");
        rec.SuitochoDataDir = text("Suitocho", "DataDir");
        rec.SuitochoDataBackupFile = text("Suitocho", "DataBackupFile");

        rec.MenuDataCon = text("Menu", "DataCon");
        rec.MenuDataCon01 = text("Menu", "DataCon01");
        rec.MenuDataCon02 = text("Menu", "DataCon02");
        rec.MenuDataCon03 = text("Menu", "DataCon03");
        rec.MenuDataConUnX01 = text("Menu", "DataConUnX01");
        rec.MenuDataConUnX02 = text("Menu", "DataConUnX02");
        return 1;
    } catch (...) {
        // Any value that cannot be read makes the whole file unusable.
        return -10;
    }
}

namespace {

// The constructor sets the built-in values, so the record is usable before LoadAppInfo runs and
// stays so when that finds no file.
struct TAppInfoState {
    TAppInfoRec Rec;
    TAppInfoState() { SetAppInfoDefaults(Rec); }
};

}  // namespace

TAppInfoRec& AppInfo() {
    // The record is looked up through the current run context on each call, not kept in a static
    // here, so its lifetime is tied to that context.
    return TRunContext::Current().Part<TAppInfoState>().Rec;
}
