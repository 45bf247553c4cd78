#pragma once
// One fixed asset as the schedule builder reads it from KS_SISAN joined with KAMOKUMST. Null columns
// read as an empty text, the zero date, 0 or a zero amount; the schedule treats a null exactly like
// that value (a null acquisition date is a missing one), so no null flags are kept.
#include <cstdint>
#include <string>

#include "util/Currency.h"
#include "util/DateTime.h"
#include "util/Gengo.h"

struct TAssetRecord {
    // UTF-8; both empty when the names are read as bytes only (streamed into the file).
    std::string KName;    // account name (KAMOKUMST.KNAME)
    std::string Meisyou;  // asset name
    // The two names as code page 932 bytes when the reader has them already (the register's query
    // does); empty otherwise, and then taken from the UTF-8 forms.
    std::string KNameCp932;
    std::string MeisyouCp932;
    TDate SyutoDate;            // acquisition date; the zero date when missing
    std::int32_t TaiyouYY = 0;  // useful life in years; the lease period for leases
    std::int32_t SyouKikanStr = 0;
    std::int32_t SyouKikanEnd = 0;
    TCurrency Syutokin;           // acquisition cost
    TCurrency MatumiSyoukin;      // book value at the period end
    TCurrency SyoukinKei;         // depreciation of the period, total
    TCurrency FutuSyoukin;        // ordinary depreciation
    TCurrency WariSyoukin;        // special depreciation
    TCurrency Kisokin;            // depreciation base
    double Syouritu = 0;          // depreciation rate
    std::int32_t Teiritu250 = 0;  // optional columns: 0 when the table lacks them
    std::int32_t Teiritu200 = 0;
    TCurrency SyutokuKagakuChosei;
    TCurrency KaiteiSyutokuKagaku;
    TCurrency KaiteiSyutokuKagakuInput;
    std::int32_t IsInpKaiteiSyutokuKagaku = 0;
    TCurrency ZankaHosyougaku;  // guaranteed residual value (leases)
};

// The data set's basic settings the schedule needs.
struct TGenkaSettings {
    TDate PeriodStart;  // KISHU
    TDate PeriodEnd;    // KIMATU
    int PeriodMonths = 12;
    int FractionRule = 0;            // SDAI_HASUU1
    TGengoArray Eras = GengoList();  // the era list in force
};
