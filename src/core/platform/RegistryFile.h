#pragma once
// The registry standing in a file: one INI section per key path ("[\SOFTWARE\ZORMEK\...]"), compared
// without regard to letter case. The POSIX side reads the local machine's registry from it; on Windows
// it serves where RENDO_REGISTRY_FILE points at one (tests).
#include <optional>
#include <string>
#include <vector>

namespace platform::registry_file {

bool KeyExists(const std::string& file, const std::string& keyPath);
std::vector<std::string> Subkeys(const std::string& file, const std::string& keyPath);
std::optional<std::string> ReadString(const std::string& file, const std::string& keyPath,
                                      const std::string& valueName);

}  // namespace platform::registry_file
