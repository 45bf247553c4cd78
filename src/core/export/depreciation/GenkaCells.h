#pragma once
// The element codes of each section's line, in the order of the line. One list per section gives both
// the element names written to the file and an enumeration of the cells for the builder and its tests:
// v[teiritu::k2900] is TEIRITU_MEISAI_19_2900 wherever the line has it, and a code that the line does
// not have does not compile.
#include <cstddef>

// clang-format off

// TEIGAKU_MEISAI_19_...: straight-line line, 61 cells.
#define GENKA_TEIGAKU_CELLS(X) X(ZOKUSEI) X(0100) X(0200) X(0300) X(0410) X(0420) X(0430) X(0440) X(0510) \
    X(0520) X(0530) X(0540) X(0550) X(0600) X(0700) X(0800) X(0900) X(1000) X(1100) X(1200) X(1300) X(1400) \
    X(1500) X(1600) X(1700) X(1800) X(1900) X(2000) X(2100) X(2210) X(2220) X(2310) X(2320) X(2400) X(2500) \
    X(2600) X(2700) X(2810) X(2820) X(2900) X(3000) X(3110) X(3120) X(3130) X(3210) X(3220) X(3300) X(3400) \
    X(3500) X(3600) X(3700) X(3800) X(3900) X(4000) X(4100) X(4200) X(4300) X(4400) X(4500) X(4600) X(4700)

// TEIRITU_MEISAI_19_...: declining-balance line (2510 before 2500, 2610 before 2600), 69 cells.
#define GENKA_TEIRITU_CELLS(X) X(ZOKUSEI) X(0100) X(0200) X(0300) X(0410) X(0420) X(0430) X(0440) X(0450) \
    X(0510) X(0520) X(0530) X(0540) X(0550) X(0600) X(0700) X(0800) X(0900) X(0910) X(1000) X(1100) X(1200) \
    X(1300) X(1400) X(1500) X(1600) X(1700) X(1800) X(1900) X(2000) X(2100) X(2210) X(2220) X(2310) X(2320) \
    X(2400) X(2510) X(2500) X(2610) X(2600) X(2700) X(2800) X(2900) X(3000) X(3100) X(3210) X(3220) X(3300) \
    X(3400) X(3510) X(3520) X(3530) X(3610) X(3620) X(3700) X(3800) X(3900) X(4000) X(4100) X(4200) X(4300) \
    X(4400) X(4500) X(4600) X(4700) X(4800) X(4900) X(5000) X(5100)

// LEASE_MEISAI_...: lease line, 60 cells.
#define GENKA_LEASE_CELLS(X) X(ZOKUSEI) X(0100) X(0200) X(0300) X(0410) X(0420) X(0430) X(0440) X(0510) \
    X(0520) X(0530) X(0600) X(0700) X(0800) X(0900) X(1000) X(1110) X(1120) X(1130) X(1140) X(1150) X(1160) \
    X(1170) X(1180) X(1200) X(1300) X(1400) X(1500) X(1600) X(1700) X(1800) X(1900) X(2000) X(2100) X(2200) \
    X(2300) X(2410) X(2420) X(2500) X(2600) X(2710) X(2720) X(2730) X(2810) X(2820) X(2900) X(3000) X(3100) \
    X(3200) X(3300) X(3400) X(3500) X(3600) X(3700) X(3800) X(3900) X(4000) X(4100) X(4200) X(4300)

// KINTOUSHOUKYAKU_MEISAI_...: equal-amortisation line, 17 cells.
#define GENKA_KINTOU_CELLS(X) X(ZOKUSEI) X(0110) X(0120) X(0130) X(0210) X(0220) X(0230) X(0300) X(0400) \
    X(0500) X(0600) X(0700) X(0800) X(0900) X(1000) X(1100) X(1200)

// SHOUGAKU_MEISAI_...: small-amount line, 15 cells.
#define GENKA_SHOUGAKU_CELLS(X) X(0110) X(0120) X(0130) X(0210) X(0220) X(0230) X(0310) X(0320) X(0330) \
    X(0410) X(0420) X(0430) X(0500) X(0600) X(0700)

// IKKATU_MEISAI_...: lump-sum line, 15 cells.
#define GENKA_IKKATU_CELLS(X) X(0110) X(0120) X(0130) X(0140) X(0150) X(0160) X(0200) X(0300) X(0400) \
    X(0500) X(0600) X(0700) X(0800) X(0900) X(1000)
// clang-format on

inline constexpr const char* kGenkaTeigakuPrefix = "TEIGAKU_MEISAI_19_";
inline constexpr const char* kGenkaTeirituPrefix = "TEIRITU_MEISAI_19_";
inline constexpr const char* kGenkaLeasePrefix = "LEASE_MEISAI_";
inline constexpr const char* kGenkaKintouPrefix = "KINTOUSHOUKYAKU_MEISAI_";
inline constexpr const char* kGenkaShougakuPrefix = "SHOUGAKU_MEISAI_";
inline constexpr const char* kGenkaIkkatuPrefix = "IKKATU_MEISAI_";

#define GENKA_CELL_ENUM(code) k##code,
#define GENKA_CELL_TEXT(code) #code,

namespace genka_cell {
namespace teigaku {
enum TCell : std::size_t { GENKA_TEIGAKU_CELLS(GENKA_CELL_ENUM) kCellCount };
}  // namespace teigaku
namespace teiritu {
enum TCell : std::size_t { GENKA_TEIRITU_CELLS(GENKA_CELL_ENUM) kCellCount };
}  // namespace teiritu
namespace lease {
enum TCell : std::size_t { GENKA_LEASE_CELLS(GENKA_CELL_ENUM) kCellCount };
}  // namespace lease
namespace kintou {
enum TCell : std::size_t { GENKA_KINTOU_CELLS(GENKA_CELL_ENUM) kCellCount };
}  // namespace kintou
namespace shougaku {
enum TCell : std::size_t { GENKA_SHOUGAKU_CELLS(GENKA_CELL_ENUM) kCellCount };
}  // namespace shougaku
namespace ikkatu {
enum TCell : std::size_t { GENKA_IKKATU_CELLS(GENKA_CELL_ENUM) kCellCount };
}  // namespace ikkatu
}  // namespace genka_cell
