/*
 * Tests one data-list entry against a set of optional conditions. Passes checks type, name, person
 * in charge, version and code in turn and returns false at the first mismatch, so an entry must
 * meet every condition that is set. A condition left at its default is skipped, and a default
 * filter accepts every entry. The helpers above it keep no state and turn text and numbers into
 * comparable forms.
 */
#include "selection/DataListFilter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "util/FullWidth.h"

namespace {

// Digits must run to the end of the text: "-5" gives -5, but "12a" gives 0 rather than 12.
int LeadingNumber(const std::string& text) {
    if (text.empty()) return 0;
    std::size_t i = 0;
    if (text[0] == '-' || text[0] == '+') i = 1;
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
    for (std::size_t j = i; j < text.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(text[j]))) return 0;  // not a number at all
    try {
        return std::stoi(text);
    } catch (const std::exception&) {
        // Out of the range of int: no usable number.
        return 0;
    }
}

std::string TrimBlanks(const std::string& s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

std::string UpperAscii(std::string s) {
    // The cast to unsigned char matters because toupper is undefined for negative values other
    // than EOF, which bytes above 127 become where char is signed.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string TwoNumbers(int a, int b) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d%d", a, b);
    return buf;
}

}  // namespace

bool TDataListFilter::Passes(const TDataListRec& e) const {
    if (DataType > 0) {
        // Joined as text, as the callers have always compared them.
        if (CodeType != 0) {
            if (TwoNumbers(DataType, CodeType) != TwoNumbers(e.DATATYPE, e.CODETYPE)) return false;
        } else if (e.DATATYPE != DataType) {
            return false;
        }
    } else if (DataType == kDataTypeCorporateKinds) {
        if (e.DATATYPE != 1 && e.DATATYPE != 3) return false;
    }
    if (!DataName.empty() &&
        ToFullWidthUpper(e.ENTTEXT).find(ToFullWidthUpper(DataName)) == std::string::npos)
        return false;
    if (Tanto != 0 && e.TANTOU != Tanto) return false;
    if (!DataVer.empty()) {
        const std::size_t dot = DataVer.find('.');
        const int major = LeadingNumber(DataVer.substr(0, dot));
        int minor1 = 0;
        if (dot != std::string::npos) {
            const std::size_t next = DataVer.find('.', dot + 1);
            // For "4.12.3", dot is 1 and next is 4, so two characters, "12", are read.
            minor1 =
                LeadingNumber(DataVer.substr(dot + 1, next == std::string::npos ? next : next - dot - 1));
        }
        if (VerMode == 1) {
            if (e.VER_MAJOR != major) return false;
        } else if (VerMode == 2) {
            // The minor number counts only when the majors are equal: against "2.5", 3.0 passes
            // and 2.4 fails.
            if (e.VER_MAJOR < major || (e.VER_MAJOR == major && e.VER_MINOR1 < minor1)) return false;
        } else {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%d.%d", e.VER_MAJOR, e.VER_MINOR1);
            if (DataVer != buf) return false;
        }
    }
    const std::string code = TrimBlanks(DataCode);
    if (!code.empty()) {
        std::string head = e.DATACODE.substr(0, std::min(code.size(), e.DATACODE.size()));
        // A shorter entry code always fails, since its padding ends in a blank and the trimmed
        // filter code does not.
        head.resize(code.size(), ' ');
        if (UpperAscii(head) != UpperAscii(code)) return false;
    }
    return true;
}
