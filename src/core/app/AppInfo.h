#pragma once
// The values of AppInfo.ini beside the executable, read once at start-up.
#include <string>

struct TAppInfoRec {
    std::string ApplicationOEM;
    std::string ApplicationSince;
    std::string ApplicationRegKey;
    std::string ApplicationUnX;
    std::string ApplicationUnXAlias;
    int ApplicationVerMajorDiff = 0;
    int ApplicationVerMinorDiff = 0;
    int ApplicationVerRevDiff = 0;
    std::string ApplicationVerTest;
    int ApplicationOptionBlind = 0;
    std::string ApplicationOptionURL;
    int ApplicationSuitochoBlind = 0;
    std::string CompanyName;
    std::string CompanyZipCode;
    std::string CompanyAddr;
    std::string CompanyTEL;
    std::string CompanyFAX;
    std::string CompanyMail;
    std::string CompanyURL;
    std::string ZaimuAppName;
    std::string ZaimuAppTitle;
    std::string ZaimuAppTitle_CL;
    std::string ZaimuRegKey;
    std::string ZaimuHomeDir;
    std::string ZaimuShareDir;
    std::string ZaimuServerDir;
    std::string ZaimuServerTempDir;
    std::string ZaimuDataDefFile;
    std::string ZaimuDataFile;
    std::string ZaimuDataBackupFile;
    std::string ZaimuDataInitFile;
    std::string ZaimuDataIniFile;
    int ZaimuDataListCnt = 120;
    std::string EChoboAppTitle;
    std::string EChoboDataDir;
    std::string EChoboWriteDirFmt;
    std::string MiretokaAppTitle;
    std::string MiretokaRegKey;
    std::string MiretokaHomeDir;
    std::string SuitochoAppTitle;
    std::string SuitochoRegKey;
    std::string SuitochoDataDir;
    std::string SuitochoDataBackupFile;
    std::string MenuDataCon;
    std::string MenuDataCon01;
    std::string MenuDataCon02;
    std::string MenuDataCon03;
    std::string MenuDataConUnX01;
    std::string MenuDataConUnX02;
    std::string ApplicationWebMiretokaServer;
    std::string ApplicationYojitsuServer;

    bool operator==(const TAppInfoRec&) const = default;
};

// Writes the built-in defaults into every field.
void SetAppInfoDefaults(TAppInfoRec& rec);
// Reads "AppInfo.ini" from the folder of exePath. 1 read, 0 missing, -1 OEM empty (defaults filled),
// -10 an error while reading.
int LoadAppInfo(const std::string& exePath, TAppInfoRec& rec);

// The global record of the running program. Holds the built-in defaults until LoadAppInfo fills it.
TAppInfoRec& AppInfo();
