/*
 * Keeps an INI file in memory as a list of lines and answers lookups by scanning that list, so
 * there is no index to maintain. Reload splits the file's bytes into lines and stores both the
 * decoded text and the original bytes. An edit finds its place with FindSection and FindKey,
 * changes the list and calls Save, which rebuilds the whole file from it; if Save throws, the edit
 * puts the old list back. Between BeginUpdate and UpdateFile, Save only notes that something
 * changed, and UpdateFile then does the real write.
 */
#include "platform/IniFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/FileWriter.h"
#include "util/Cp932.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t npos = std::string::npos;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the letters A to Z are folded. Bytes of multi-byte UTF-8 characters lie outside that range,
// so they must match exactly.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// "[name]" -> name; empty optional-like result via ok flag.
bool SectionHeader(const std::string& line, std::string& name) {
    std::string t = Trim(line);
    if (t.empty() || t[0] != '[') return false;
    std::size_t close = t.find(']');
    // A missing "]" does not disqualify the line: "[Main" and "[Main] text" both give "Main",
    // because whatever follows the bracket is ignored.
    name = Trim(close == npos ? t.substr(1) : t.substr(1, close - 1));
    return true;
}

// Key of a line inside a section; false for blank lines.
bool LineKey(const std::string& line, std::string& key) {
    std::string t = Trim(line);
    if (t.empty()) return false;
    std::size_t eq = t.find('=');
    // A line without "=" is a key as a whole. No character marks a comment here, so "; note"
    // counts as a key named "; note" in lookups and in ReadSection.
    key = Trim(eq == npos ? t : t.substr(0, eq));
    return true;
}

std::string LineValue(const std::string& line) {
    std::size_t eq = line.find('=');
    return eq == npos ? std::string() : TrimProfileValue(line.substr(eq + 1));
}

}  // namespace

std::string TrimProfileValue(const std::string& value) {
    std::string t = Trim(value);
    // The size check keeps a lone quote from being taken as both ends of a pair. Blanks inside the
    // quotes survive, since trimming came first, and only the outer pair goes: '"a"' gives "a"
    // with its double quotes.
    if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front())
        return t.substr(1, t.size() - 2);
    return t;
}

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {
    Reload();
}

bool TIniFile::Exists() const {
    // With the error code, a path that cannot be examined counts as not existing instead of
    // throwing.
    std::error_code ec;
    return fs::is_regular_file(path_, ec);
}

// Drops the lines in memory first, so edits still held back by BeginUpdate are replaced by what is
// on disk, and a file that cannot be opened leaves an empty list.
void TIniFile::Reload() {
    lines_.clear();
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    auto add = [this](std::string raw) {
        Line line;
        try {
            line.raw = cp932::Decode(raw);
        } catch (const cp932::CodecError&) {
            line.raw = cp932::DecodeLenient(raw);
            line.decodedOk = false;
        }
        // Moved only after decoding, which still needs the bytes. Keeping them lets Save write the
        // line back exactly, even when decoding had to be lenient.
        line.rawBytes = std::move(raw);
        lines_.push_back(std::move(line));
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            add(bytes.substr(start, i - start));
            // CR LF counts as one break, and a lone CR or LF as one too. In "a=1\r\nb=2" the break
            // is met at index 3; i steps to 4 and the next line starts at 5.
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    // Picks up a last line that has no break. A file that ends in a break gets no extra empty
    // line.
    if (start < bytes.size()) add(bytes.substr(start));
}

std::size_t TIniFile::FindSection(const std::string& section) const {
    std::string wanted = Trim(section);
    std::string name;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (SectionHeader(lines_[i].raw, name) && SameName(name, wanted)) return i;
    return npos;
}

// Gives the index one past the section's last line: the next header of whatever name, or the end
// of the list.
std::size_t TIniFile::SectionEnd(std::size_t header) const {
    std::string name;
    for (std::size_t i = header + 1; i < lines_.size(); ++i)
        if (SectionHeader(lines_[i].raw, name)) return i;
    return lines_.size();
}

std::size_t TIniFile::FindKey(std::size_t header, const std::string& key) const {
    // Passing npos through lets callers hand over FindSection's result unchecked; a missing
    // section then looks like a missing key.
    if (header == npos) return npos;
    std::string wanted = Trim(key);
    std::string k;
    for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
        if (LineKey(lines_[i].raw, k) && SameName(k, wanted)) return i;
    return npos;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
    std::size_t i = FindKey(FindSection(section), key);
    // A key that is present with nothing after "=" gives an empty string, not def. ReadInteger
    // does fall back to def in that case.
    return i == npos ? def : LineValue(lines_[i].raw);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    std::string text = ReadString(section, key);
    if (text.empty()) return def;
    std::size_t pos = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        pos = 1;
    }
    if (pos >= text.size()) return def;
    long long value = 0;
    for (; pos < text.size(); ++pos) {
        if (text[pos] < '0' || text[pos] > '9') return def;
        value = value * 10 + (text[pos] - '0');
        // Checking after each digit keeps value far from overflowing the long long. The limit is
        // one above the largest int so that "-2147483648" gets through; the positive 2147483648 is
        // turned away after the sign is applied.
        if (value > 2147483648LL) return def;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return def;
    return static_cast<int>(value);
}

bool TIniFile::SectionExists(const std::string& section) const {
    return FindSection(section) != npos;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
    return FindKey(FindSection(section), key) != npos;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> keys;
    std::size_t header = FindSection(section);
    if (header == npos) return keys;
    std::string k;
    for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
        if (!LineKey(lines_[i].raw, k)) continue;
        bool seen = false;
        // Names differing only in ASCII letter case count as one, and the first spelling is kept,
        // in line with the occurrence FindKey would return.
        for (const auto& have : keys) seen = seen || SameName(have, k);
        if (!seen) keys.push_back(k);
    }
    return keys;
}

std::vector<std::string> TIniFile::ReadSectionLines(const std::string& section) const {
    std::vector<std::string> out;
    std::size_t header = FindSection(section);
    if (header == npos) return out;
    for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
        std::string t = Trim(lines_[i].raw);
        // The line is passed on whole apart from outer blanks: quotes around the value stay, and
        // repeated keys are listed again.
        if (!t.empty()) out.push_back(t);
    }
    return out;
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> out;
    std::string name;
    for (const auto& line : lines_) {
        if (!SectionHeader(line.raw, name)) continue;
        bool seen = false;
        for (const auto& have : out) seen = seen || SameName(have, name);
        if (!seen) out.push_back(name);
    }
    return out;
}

namespace {
// A line break inside a written value would end its line and let the rest of the text stand as keys
// or sections of their own; the value keeps its words on one line instead.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}
}  // namespace

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& rawValue) {
    const std::string value = OneLine(rawValue);
    // Refuse text the file cannot hold before touching anything.
    try {
        // The encoded results are thrown away; the calls matter only for the exception they raise
        // on text outside the code page.
        cp932::Encode(section);
        cp932::Encode(key);
        cp932::Encode(value);
    } catch (const cp932::CodecError& e) {
        throw EIniWriteError(path_, e.what());
    }
    // Copy to return to if Save throws, so that memory does not show a value the file never
    // received.
    std::vector<Line> before = lines_;
    Line line;
    // rawBytes stays empty, which tells Save to encode raw. The value goes in without added
    // quotes, so outer blanks or a matching pair of quotes in it are lost when it is read back.
    line.raw = Trim(key) + "=" + value;
    std::size_t header = FindSection(section);
    if (header == npos) {
        Line head;
        head.raw = "[" + Trim(section) + "]";
        lines_.push_back(head);
        lines_.push_back(line);
    } else {
        std::size_t at = FindKey(header, key);
        if (at != npos) {
            lines_[at] = line;
        } else {
            // After the section's last non-blank line, as the profile routines do.
            std::size_t end = SectionEnd(header);
            while (end > header + 1 && Trim(lines_[end - 1].raw).empty()) --end;
            // Blank lines before the next header stay below the new key. With the header at 0, a
            // key at 1, a blank at 2 and the next header at 3, end moves from 3 to 2 and the line
            // goes in at 2.
            lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), line);
        }
    }
    try {
        Save();
    } catch (...) {
        lines_ = std::move(before);
        throw;
    }
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::EraseSection(const std::string& section) {
    // Only the first section of this name goes. If the file repeats the name later, that section
    // is the one lookups find from now on.
    std::size_t header = FindSection(section);
    if (header == npos) return;
    std::vector<Line> before = lines_;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
    try {
        Save();
    } catch (...) {
        lines_ = std::move(before);
        throw;
    }
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    // Removes the first match only; a repeated key further down the section then becomes the
    // visible one.
    std::size_t at = FindKey(FindSection(section), key);
    if (at == npos) return;
    std::vector<Line> before = lines_;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
    try {
        Save();
    } catch (...) {
        lines_ = std::move(before);
        throw;
    }
}

void TIniFile::Save() const {
    std::string bytes;
    for (const auto& line : lines_) {
        // Empty rawBytes means a line made by WriteString or one that was blank in the file. The
        // latter has empty text too, so encoding it adds nothing.
        if (!line.rawBytes.empty()) {
            // Untouched line: its own bytes, even when they were not valid code page 932.
            bytes += line.rawBytes;
        } else {
            try {
                bytes += cp932::Encode(line.raw);
            } catch (const cp932::CodecError& e) {
                throw EIniWriteError(path_, e.what());
            }
        }
        // Line ends are not kept as read: a file with bare LF breaks, or without a final break,
        // comes out with CR LF after each line.
        bytes += "\r\n";
    }
    // Checked after the encoding loop, so text that cannot be encoded still fails in the edit that
    // caused it. dirty_ is mutable because this method is const.
    if (deferred_) {
        dirty_ = true;
        return;
    }
    try {
        // Files holding a secret are written anyway: the write also narrows their permissions.
        if (private_)
            platform::WriteFileAtomically(path_, bytes, 0600, platform::TFileModeRule::NoWiderThan);
        else
            platform::WriteFileIfChanged(path_, bytes);
    } catch (const platform::EFileWriteError& e) {
        throw EIniWriteError(path_, std::strerror(e.Error()));
    }
}

void TIniFile::BeginUpdate() {
    deferred_ = true;
}

void TIniFile::UpdateFile() {
    // Must be cleared before Save is called, or Save would mark the change as pending again and
    // write nothing.
    deferred_ = false;
    if (!dirty_) return;
    dirty_ = false;
    Save();
}

void TIniFile::MarkPrivate() {
    // Only sets the flag; permissions change at the next real write, so call this before storing
    // the secret.
    private_ = true;
}
