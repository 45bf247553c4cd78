#pragma once
// Comparison of dotted version texts ("12.0.0").
#include <cstdint>
#include <string>

// The number of a version text: up to three numeric parts p[.q[.r]] give p*10000 + q*100 + r;
// with three parts each is printed with at least two digits and the digits concatenated, so a part
// of 100 or more shifts the others. A part that is not a whole number counts 0; no parts or more
// than three give 0. The parts are cut as TMojiBunkatu::SplitDelimited cuts them at "." (blanks
// around a part are skipped, and a blank also separates parts).
std::int64_t VersionNumber(const std::string& version);

// True when installed gives a number above 0 that is at least that of required.
bool VersionAtLeast(const std::string& installed, const std::string& required);
