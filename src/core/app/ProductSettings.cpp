/*
 * Copies product values from AppInfo() into the settings record of the current run and turns one
 * file name pattern into a name for each of several data kinds. CopyProductSettings has to run
 * after AppInfo() is loaded and OemEdition is set, because later changes to either do not reach
 * the copy. The pattern is parsed by hand instead of being passed to printf, so a malformed one
 * gives an empty name rather than undefined behaviour.
 */
#include "app/ProductSettings.h"

#include <cstdlib>

#include "app/AppInfo.h"
#include "app/SystemDef.h"
#include "util/RunContext.h"

namespace {

constexpr int kFieldLimit = 64;

// Digits at pos, at most kFieldLimit as a value; -1 when the number is too large.
int ReadCount(const std::string& text, std::size_t& pos) {
    int value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos++] - '0');
        // Checked after each digit, so value is at most 64 before the next step and 649 after it
        // and cannot overflow. No digits at all give 0.
        if (value > kFieldLimit) return -1;
    }
    return value;
}

}  // namespace

std::string FormatKindFileName(const std::string& pattern, int kind) {
    std::string out;
    bool used = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        if (++i >= pattern.size()) return {};
        if (pattern[i] == '%') {
            out += '%';
            continue;
        }
        if (used) return {};  // a second number is not there to give
        bool left = false;
        if (pattern[i] == '-') {
            left = true;
            ++i;
        }
        const int width = ReadCount(pattern, i);
        int precision = 0;
        if (i < pattern.size() && pattern[i] == '.') {
            ++i;
            precision = ReadCount(pattern, i);
        }
        if (width < 0 || precision < 0 || i >= pattern.size()) return {};
        if (pattern[i] != 'd' && pattern[i] != 'u') return {};
        used = true;
        // Widened first, because the absolute value of the smallest int does not fit in an int.
        std::string digits = std::to_string(std::abs(static_cast<long long>(kind)));
        // Zeros go in before the sign and the blanks, as printf does it: with "%5.3d", 7 gives "
        // 007" and -7 gives " -007".
        if (static_cast<int>(digits.size()) < precision)
            digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
        if (kind < 0) digits.insert(0, 1, '-');
        if (static_cast<int>(digits.size()) < width) {
            const std::string pad(static_cast<std::size_t>(width) - digits.size(), ' ');
            digits = left ? digits + pad : pad + digits;
        }
        out += digits;
    }
    return out;
}

std::string TProductSettings::InitDataFile(int kind) const {
    const auto it = InitDataFiles.find(kind);
    return it == InitDataFiles.end() ? std::string() : it->second;
}

TProductSettings& ProductSettings() {
    return TRunContext::Current().Part<TProductSettings>();
}

void CopyProductSettings() {
    const TAppInfoRec& info = AppInfo();
    TProductSettings& s = ProductSettings();
    s.CompanyName = info.CompanyName;
    s.CompanyUrl = info.CompanyURL;
    s.OptionUrl = info.ApplicationOptionURL;
    s.Since = info.ApplicationSince;
    s.FileStem = info.ZaimuAppName;
    s.HomeDir = info.ZaimuHomeDir;
    s.ShareDir = info.ZaimuShareDir;
    s.ServerDir = info.ZaimuServerDir;
    s.ServerTempDir = info.ZaimuServerTempDir;
    s.SystemDbFile = info.ZaimuDataDefFile;
    s.DataDbFile = info.ZaimuDataFile;
    s.DataBackupFile = info.ZaimuDataBackupFile;
    s.DataListIniFile = info.ZaimuDataIniFile;
    for (int kind : {11, 21, 22, 23, 31})
        s.InitDataFiles[kind] = FormatKindFileName(info.ZaimuDataInitFile, kind);
    // Kind 24 keeps this name whatever the pattern says.
    s.InitDataFiles[24] = "acc24.gbk";
    s.EChoboDir = info.EChoboDataDir;
    s.MiretokaHomeDir = info.MiretokaHomeDir;
    s.CashBookDataDir = info.SuitochoDataDir;
    s.CashBookBackupFile = info.SuitochoDataBackupFile;
    s.OptionBlind = info.ApplicationOptionBlind == 1;
    s.DataListLimit = info.ZaimuDataListCnt;
    // In other editions the colours already in the record stay.
    if (SystemDef().OemEdition == 1) {
        s.DataGridColor1 = RgbColor(238, 255, 242);
        s.DataGridColor2 = RgbColor(200, 255, 214);
        s.DataGridColor3 = RgbColor(0, 128, 0);
    }
}
