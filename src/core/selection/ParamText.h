#pragma once
// Parameter texts handed between processing windows: key=value lines separated by a single CR.
#include <string>
#include <vector>

class TParamText {
  public:
    TParamText() = default;
    // Reads a text whose lines are separated by CR, LF or CR LF; a final line break adds no line.
    explicit TParamText(const std::string& text);

    // The lines joined by a single CR, without a trailing one.
    std::string Text() const;
    const std::vector<std::string>& Lines() const { return lines_; }
    bool Empty() const { return lines_.empty(); }

    // Appends key=value. A key that is empty or holds "=", or a key or value holding a line break,
    // would change what the reader sees, so it throws std::invalid_argument.
    TParamText& Add(const std::string& key, const std::string& value);
    TParamText& Add(const std::string& key, long long value);
    TParamText& AddLine(const std::string& line);

    // Lookups match the key without regard to ASCII case; the first line with the key wins.
    // A line without "=" has no key. The value is everything after the first "=".
    bool Has(const std::string& key) const;
    std::string Value(const std::string& key, const std::string& fallback = {}) const;
    // The value as a decimal integer; fallback when absent or not a whole decimal number.
    long long IntValue(const std::string& key, long long fallback = 0) const;

  private:
    const std::string* Find(const std::string& key) const;

    std::vector<std::string> lines_;
};

// Builds a parameter text from key/value pairs, in order.
std::string BuildParamText(const std::vector<std::pair<std::string, std::string>>& pairs);
