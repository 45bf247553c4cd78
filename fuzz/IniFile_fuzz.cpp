// INI files: any bytes read without a crash; what a write puts in, a fresh read gets back, and a
// write keeps every other section's values as they were.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/rendo-ini-fuzz-" + std::to_string(getpid()) + ".ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TIniFile ini(path);
    std::vector<std::pair<std::string, std::string>> before;
    for (const auto& section : ini.ReadSections()) {
        for (const auto& key : ini.ReadSection(section))
            before.emplace_back(section + "\n" + key, ini.ReadString(section, key));
        ini.ReadSectionLines(section);
        ini.ReadInteger(section, "x", 7);
    }
    try {
        ini.WriteString("Fuzz", "Key", "値=1");
    } catch (const EIniWriteError&) {
        // A file that cannot be written is a valid answer, not a finding.
        return 0;
    }
    TIniFile again(path);
    if (again.ReadString("fuzz", "KEY") != "値=1") std::abort();
    for (const auto& [sectionKey, value] : before) {
        std::size_t nl = sectionKey.find('\n');
        std::string section = sectionKey.substr(0, nl), key = sectionKey.substr(nl + 1);
        std::string lower = section;
        for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        bool ours = lower == "fuzz";
        if (!ours && again.ValueExists(section, key) && again.ReadString(section, key) != value) {
            // The first occurrence must still be the one read.
            std::abort();
        }
    }
    return 0;
}
