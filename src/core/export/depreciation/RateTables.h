#pragma once
// Declining-balance rate tables of the ordinance on useful lives, indexed by the useful life.
#include <array>
#include <cstdint>

struct TGenkaRateRow {
    std::int32_t Life;
    double StraightRate;
    double DecliningRate;
    double RevisedRate;
    double GuaranteeRate;
    double OldStraightRate;
    double OldDecliningRate;
};

inline constexpr int kRateTableSize = 101;

// Assets acquired from 2007-04-01 to 2012-03-31 (250 % method).
extern const std::array<TGenkaRateRow, kRateTableSize> kRateTable250;
// Assets acquired on or after 2012-04-01 (200 % method).
extern const std::array<TGenkaRateRow, kRateTableSize> kRateTable200;

// The row of a life. Lives outside the tables get the all-zero row, as lives 0 and 1 do: a register
// with an odd life still yields its schedule line, just without a guarantee amount.
const TGenkaRateRow& RateRow(const std::array<TGenkaRateRow, kRateTableSize>& table, std::int64_t life);
