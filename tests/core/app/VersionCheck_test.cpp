#include "app/VersionCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionNumber, PartsAndDigitShift) {
    struct Case {
        const char* version;
        std::int64_t number;
    };
    const Case cases[] = {
        {"12.0.0", 120000},
        {"11.5.3", 110503},
        {"11.99", 119900},
        {"12", 120000},
        {"12.1", 120100},
        {"1.2.3", 10203},
        {"", 0},
        {"1.2.3.4", 0},
        {"a.b.c", 0},
        {"12.x.0", 120000},
        {"12..", 120000},
        {"12.0.0 ", 120000},
        // Cut like every delimited text: blanks around the parts are skipped, quotes removed.
        {" 12.0.0", 120000},
        {"12.0.1 ", 120001},
        {" 12 . 0 . 1 ", 120001},
        {"\"12\".0.0", 120000},
        {"12 0 1", 120001},
        // A part of 100 or more shifts the digits of the parts after it.
        {"12.100.0", 1210000},
        {"2.100.0", 210000},
        {"12.0.100", 1200100},
        // One and two parts are plain arithmetic.
        {"12.100", 130000},
        {"-1", -10000},
        {"1.-1.0", 0},
        {"99999999999.0.0", 0},
        {"2147483647.2147483647.2147483647", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(VersionNumber(c.version), c.number);
    }
}

TEST(VersionAtLeast, InstalledAgainstRequired) {
    struct Case {
        const char* installed;
        const char* required;
        bool ok;
    };
    const Case cases[] = {
        {"12.0.0", "12.0.0", true},
        {"12.0.1", "12.0.0", true},
        {"11.99", "12.0.0", false},
        {"11.9.9", "12.0.0", false},
        {"", "12.0.0", false},
        {" 12.0.0", "12.0.0", true},
        {"12.0.0", "11.99", true},
        {"0.0.0", "", false},  // nothing installed is never enough
        {"1", "", true},
        {"12.0.0", "12.0.0.0", true},
        {"1.2.3.4", "", false},
        {"2.100.0", "3.0.0", true},  // the digit shift makes 2.100.0 the larger
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " >= " + c.required);
        EXPECT_EQ(VersionAtLeast(c.installed, c.required), c.ok);
    }
}

}  // namespace
