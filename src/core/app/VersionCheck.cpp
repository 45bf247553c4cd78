#include "app/VersionCheck.h"

#include <string_view>
#include <vector>

#include "util/MojiBunkatu.h"

namespace {

// A version part: a whole number in the 32-bit range, else 0.
std::int64_t PartValue(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return 0;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
        if (value > 2147483648LL) return 0;
    }
    if (negative) value = -value;
    return value > 2147483647LL ? 0 : value;
}

// A part printed with at least two digits, as the concatenated form of three parts needs it.
std::string TwoDigits(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

}  // namespace

std::int64_t VersionNumber(const std::string& version) {
    // Split as the other delimited texts are: blanks around and between the parts do not spoil a
    // version text read from the registry or the database.
    TMojiBunkatu splitter;
    splitter.Delimiter = '.';
    splitter.SplitDelimited(version);
    std::vector<std::int64_t> parts;
    for (const std::string& item : splitter.Items()) parts.push_back(PartValue(item));
    switch (parts.size()) {
        case 1:
            return parts[0] * 10000;
        case 2:
            return parts[0] * 10000 + parts[1] * 100;
        case 3: {
            // Concatenated digits: "12.100.0" is 1210000, not 130000. A negative part leaves no
            // readable number, and 30 digits would not fit: both count 0.
            const std::string text = TwoDigits(parts[0]) + TwoDigits(parts[1]) + TwoDigits(parts[2]);
            if (text.find('-') != std::string::npos || text.size() > 18) return 0;
            return std::stoll(text);
        }
        default:
            return 0;
    }
}

bool VersionAtLeast(const std::string& installed, const std::string& required) {
    const std::int64_t have = VersionNumber(installed);
    return have > 0 && have >= VersionNumber(required);
}
