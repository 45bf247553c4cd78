#pragma once
// The conditions a caller of the data selection passes ("DataType", "CodeType", "DataVer...") and
// the test of one entry against them.
#include <cstdint>
#include <string>

#include "selection/DataListRec.h"

struct TDataListFilter {
    // Above 0: this data type (with CodeType not 0: this data and code type); -13: corporations and
    // medical corporations; any other value: every type.
    std::int32_t DataType = 0;
    std::int32_t CodeType = 0;
    // Empty: every version. "major" or "major.minor1" (split at "."; further parts are ignored and a
    // missing or non-numeric part counts 0), compared by VerMode:
    // 0 the same "major.minor1", 1 the same major, 2 at least major.minor1.
    std::string DataVer;
    std::int32_t VerMode = 0;
    std::int32_t Tanto = 0;  // not 0: this person in charge
    std::string DataCode;    // not blank: the code starts with it (letter case ignored)
    // Not empty: the name contains it, compared in full-width forms with Latin letters as capitals.
    std::string DataName;

    bool Passes(const TDataListRec& entry) const;
};

// Data type -13 of the callers: corporation (1) or medical corporation (3).
inline constexpr std::int32_t kDataTypeCorporateKinds = -13;
