/*
 * Holds a parameter text as a plain list of lines and searches that list anew on each lookup, so
 * order and duplicates survive. The constructor splits incoming text, the Add methods append
 * checked lines, and Text joins them again for the next reader. Lookups go through Find, which
 * hands back the whole matching line for the caller to cut at its first "=".
 */
#include "selection/ParamText.h"

#include <charconv>
#include <stdexcept>

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// keyLen is the position of "=" in the line, so the key is compared in place; the length test
// keeps "Form" from matching "FormStyle=2".
bool SameKey(const std::string& line, std::size_t keyLen, const std::string& key) {
    if (keyLen != key.size()) return false;
    for (std::size_t i = 0; i < keyLen; ++i)
        if (LowerAscii(line[i]) != LowerAscii(key[i])) return false;
    return true;
}

bool HasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

TParamText::TParamText(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t stop = text.find_first_of("\r\n", start);
        if (stop == std::string::npos) {
            lines_.push_back(text.substr(start));
            break;
        }
        lines_.push_back(text.substr(start, stop - start));
        start = stop + 1;
        // CR LF counts as one break, while two equal breaks keep an empty line: "a\r\rb" gives
        // "a", "" and "b".
        if (text[stop] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
}

std::string TParamText::Text() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) out += '\r';
        out += lines_[i];
    }
    return out;
}

TParamText& TParamText::Add(const std::string& key, const std::string& value) {
    if (key.empty() || key.find('=') != std::string::npos || HasLineBreak(key))
        throw std::invalid_argument("invalid parameter key: " + key);
    if (HasLineBreak(value)) throw std::invalid_argument("line break in the value of parameter " + key);
    lines_.push_back(key + "=" + value);
    return *this;
}

TParamText& TParamText::Add(const std::string& key, long long value) {
    return Add(key, std::to_string(value));
}

TParamText& TParamText::AddLine(const std::string& line) {
    if (HasLineBreak(line)) throw std::invalid_argument("line break inside a parameter line");
    lines_.push_back(line);
    return *this;
}

// The pointer refers into lines_, so it must not be kept across an Add.
const std::string* TParamText::Find(const std::string& key) const {
    for (const auto& line : lines_) {
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos && SameKey(line, eq, key)) return &line;
    }
    return nullptr;
}

bool TParamText::Has(const std::string& key) const {
    return Find(key) != nullptr;
}

std::string TParamText::Value(const std::string& key, const std::string& fallback) const {
    const std::string* line = Find(key);
    // A key with nothing after "=" yields an empty string, not the fallback.
    return line ? line->substr(line->find('=') + 1) : fallback;
}

long long TParamText::IntValue(const std::string& key, long long fallback) const {
    const std::string* line = Find(key);
    if (!line) return fallback;
    const char* first = line->data() + line->find('=') + 1;
    const char* last = line->data() + line->size();
    // from_chars takes no leading plus sign, so it is skipped here; the second test stops "+-5"
    // from being read as -5.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') return fallback;
    }
    long long value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // Trailing characters, as in "12x", and values outside long long also give the fallback.
    if (ec != std::errc() || end != last || first == last) return fallback;
    return value;
}

std::string BuildParamText(const std::vector<std::pair<std::string, std::string>>& pairs) {
    TParamText text;
    for (const auto& [key, value] : pairs) text.Add(key, value);
    return text.Text();
}
