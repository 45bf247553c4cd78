#pragma once
// The data places of client/server operation: the system database's list DATAPLACEMAN, from which the
// selection window lets the user choose where the listed data sets live (place 0 the data list,
// any other place its own part of DATALIST_EX).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TDataPlace {
    std::int32_t Rec = 0;
    std::int32_t OrderKbn = 0;
    std::string Name;
    std::string Path;
};

// The name of the standard place when the system folder is too long for the NAME column.
inline constexpr const char* kStandardPlaceName = "標準の場所";

// The named places in their order (ORDERKBN, REC); with all, the unnamed ones too. An empty list is
// first seeded with the standard place 0 (named after the system folder) and the unnamed places 1 to
// 99 below it. Database errors are reported and give an empty list.
std::vector<TDataPlace> ReadDataPlaces(bool all = false);

// Writes the names of places (by REC); false after the reported database error, nothing changed.
bool WriteDataPlaceNames(const std::vector<TDataPlace>& places);

// Characters a place's name holds.
inline constexpr std::size_t kDataPlaceNameLength = 20;

// The place numbered rec among places, else place 0 (the first of the list when 0 is missing too).
// Null for an empty list.
const TDataPlace* FindDataPlace(const std::vector<TDataPlace>& places, std::int32_t rec);
