/*
 * Turns decimal text into a signed count of ten-thousandths and back with integer arithmetic.
 * Parse strips outer blanks and one sign, gathers the whole part and up to four decimals, rounds
 * on the digits left over and applies the sign last, so rounding works on the magnitude. ToString
 * splits the count by kScale again.
 */
#include "util/Currency.h"

#include <stdexcept>

TCurrency TCurrency::Parse(std::string_view text) {
    std::string_view s = text;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) throw std::invalid_argument("not an amount: " + std::string(text));
    std::int64_t whole = 0;
    std::size_t i = 0;
    bool digits = false;
    for (; i < s.size() && s[i] != '.'; ++i) {
        if (s[i] < '0' || s[i] > '9') throw std::invalid_argument("not an amount: " + std::string(text));
        // Tested before multiplying: whole is at most 92233720368546 here, so the new value is at
        // most 922337203685469 and still fits 64 bits after scaling, with decimals and a rounding
        // carry added.
        if (whole > (INT64_MAX / kScale - 9) / 10)
            throw std::invalid_argument("amount too large: " + std::string(text));
        whole = whole * 10 + (s[i] - '0');
        digits = true;
    }
    std::int64_t frac = 0;
    int places = 0;
    bool roundUp = false;
    if (i < s.size()) {
        ++i;
        std::string rest;
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9') throw std::invalid_argument("not an amount: " + std::string(text));
            digits = true;
            if (places < 4) {
                frac = frac * 10 + (s[i] - '0');
                ++places;
            } else {
                rest += s[i];
            }
        }
        if (!rest.empty()) {
            // Half to even at the fourth decimal.
            bool above =
                rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
            bool half = rest[0] == '5' && !above;
            // An exact half goes to the even neighbour: "1.00005" has frac 0 and stays 1,
            // "1.00015" has frac 1 and becomes 1.0002.
            roundUp = above || (half && (frac % 2 == 1));
        }
    }
    if (!digits) throw std::invalid_argument("not an amount: " + std::string(text));
    while (places < 4) {
        frac *= 10;
        ++places;
    }
    // A carry out of the decimals needs no extra step: "0.99999" gives 9999 + 1 = 10000, one whole
    // yen.
    std::int64_t raw = whole * kScale + frac + (roundUp ? 1 : 0);
    return FromRaw(negative ? -raw : raw);
}

std::string TCurrency::ToString() const {
    // Adding one before negating keeps the smallest 64-bit value from overflowing.
    std::uint64_t mag =
        raw_ < 0 ? static_cast<std::uint64_t>(-(raw_ + 1)) + 1 : static_cast<std::uint64_t>(raw_);
    std::string out = std::to_string(mag / kScale);
    std::uint64_t frac = mag % kScale;
    if (frac != 0) {
        std::string f = std::to_string(frac);
        // Leading zeros are lost in the number and must return: 50 becomes "0050", then ".005".
        f.insert(0, 4 - f.size(), '0');
        while (!f.empty() && f.back() == '0') f.pop_back();
        out += "." + f;
    }
    return raw_ < 0 ? "-" + out : out;
}
