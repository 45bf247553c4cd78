/*
 * Answers registry queries from an INI file whose section names are key paths. Each query builds
 * its own TIniFile from the given file name, so no state is shared between calls. Section names
 * and requested paths are brought to one normal form before they are compared, while results keep
 * the spelling of the file. A key needs no section of its own: a deeper section implies its
 * parents.
 */
#include "platform/RegistryFile.h"

#include "platform/IniFile.h"

namespace platform::registry_file {
namespace {

// "/Software//Zormek/" becomes "SOFTWARE\ZORMEK". Only the letters a to z are folded; other bytes
// stay as they are.
std::string NormaliseKey(const std::string& key) {
    std::string out;
    for (char c : key) {
        char u = c == '/' ? '\\' : c;
        if (u == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += (u >= 'a' && u <= 'z') ? static_cast<char>(u - 'a' + 'A') : u;
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

// Key path components as the file spells them.
std::vector<std::string> Components(const std::string& keyPath) {
    std::vector<std::string> out;
    std::string part;
    for (char c : keyPath) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) out.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) out.push_back(part);
    return out;
}

// The sections of the registry file, with their normalised key path.
std::vector<std::pair<std::string, std::string>> RegistrySections(const TIniFile& ini) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& s : ini.ReadSections()) out.emplace_back(NormaliseKey(s), s);
    return out;
}

}  // namespace

// With a section "\A\B\C", the keys "A" and "A\B" exist as well. The backslash added before the
// prefix test keeps "A\B" from matching "A\BC".
bool KeyExists(const std::string& file, const std::string& keyPath) {
    TIniFile ini(file);
    std::string key = NormaliseKey(keyPath);
    for (const auto& [path, section] : RegistrySections(ini))
        if (path == key || path.rfind(key + "\\", 0) == 0) return true;
    return false;
}

std::vector<std::string> Subkeys(const std::string& file, const std::string& keyPath) {
    TIniFile ini(file);
    std::vector<std::string> key = Components(keyPath);
    std::vector<std::string> out;
    for (const auto& section : ini.ReadSections()) {
        std::vector<std::string> path = Components(section);
        // Only a longer path has a component below the key, which also keeps path[key.size()] in
        // range.
        if (path.size() <= key.size()) continue;
        bool under = true;
        for (std::size_t i = 0; i < key.size() && under; ++i)
            under = NormaliseKey(path[i]) == NormaliseKey(key[i]);
        if (!under) continue;
        bool dup = false;
        for (const auto& have : out) dup = dup || NormaliseKey(have) == NormaliseKey(path[key.size()]);
        // For key "A", the sections "\A\B\C" and "\A\b" give one entry, "B", spelled as first met.
        if (!dup) out.push_back(path[key.size()]);
    }
    return out;
}

std::optional<std::string> ReadString(const std::string& file, const std::string& keyPath,
                                      const std::string& valueName) {
    TIniFile ini(file);
    std::string key = NormaliseKey(keyPath);
    // Several sections can share one normal form; the search goes on past those without the value.
    for (const auto& [path, section] : RegistrySections(ini))
        if (path == key && ini.ValueExists(section, valueName)) return ini.ReadString(section, valueName);
    return std::nullopt;
}

}  // namespace platform::registry_file
