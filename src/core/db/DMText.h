#pragma once
// Text helpers of the data module and the data information.
#include <cstddef>
#include <string>

#include "util/DateTime.h"

namespace dmtext {
// folder + separator + file (no doubled separator).
std::string JoinPath(const std::string& folder, const std::string& file);
// ASCII letters upper-cased (Japanese text untouched), as the engine's UPPER of a folder name.
std::string Upper(const std::string& text);
// At most maxBytes bytes of the code page 932 form, never cutting a character.
std::string CutBytes(const std::string& utf8, std::size_t maxBytes);
// Half-width and full-width spaces removed at both ends.
std::string TrimSpaces(const std::string& text);
// "yyyy/mm/dd" (also with one-digit month and day); false when not a date.
bool ParseSlashDate(const std::string& text, TDate& date);
// A dotted version text into three numbers; missing or non-numeric parts are 0.
void SplitVersion(const std::string& text, int& major, int& minor1, int& minor2);
}  // namespace dmtext
