#pragma once
// Program-wide product values read by the maker's shared windows, the data module and the data
// selection, taken from the application information once at start-up.
#include <cstdint>
#include <map>
#include <string>

// A colour as the windows store it: 0x00BBGGRR.
constexpr std::uint32_t RgbColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
           (static_cast<std::uint32_t>(b) << 16);
}

struct TProductSettings {
    std::string CompanyName;
    std::string CompanyUrl;
    std::string OptionUrl;
    std::string Since;     // product years
    std::string FileStem;  // stem of the local settings file name
    std::string HomeDir;
    std::string ShareDir;
    std::string ServerDir;
    std::string ServerTempDir;
    std::string SystemDbFile;  // system database file name
    std::string DataDbFile;    // data set database file name
    std::string DataBackupFile;
    std::string DataListIniFile;  // data list settings file
    // Initial-data file per data kind (11, 21, 22, 23, 24, 31).
    std::map<int, std::string> InitDataFiles{{24, "acc24.gbk"}};
    std::string EChoboDir;  // electronic-books folder name
    std::string MiretokaHomeDir;
    std::string CashBookDataDir;
    std::string CashBookBackupFile;
    bool OptionBlind = false;  // hide the option pages
    int DataListLimit = 120;   // size limit of the data list
    // Three colours of the data selection grid (light, middle, strong).
    std::uint32_t DataGridColor1 = RgbColor(255, 240, 225);
    std::uint32_t DataGridColor2 = RgbColor(255, 199, 142);
    std::uint32_t DataGridColor3 = RgbColor(255, 107, 36);

    // The initial-data file of a data kind; empty when none is known.
    std::string InitDataFile(int kind) const;
};

TProductSettings& ProductSettings();

// Copies the global application information into the product settings; in the partner edition
// (SystemDef().OemEdition 1) it also sets the partner's grid colours.
void CopyProductSettings();

// Fills a one-number file name pattern ("acc%d.gbk" with 11 gives "acc11.gbk"). The pattern comes
// from an installation file, so only "%%" and one integer directive ("%[-][width][.precision]d", or u;
// width and precision up to 64) are accepted; any other pattern gives an empty name. A pattern without
// a directive is returned as it stands.
std::string FormatKindFileName(const std::string& pattern, int kind);
