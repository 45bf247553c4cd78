#pragma once
// INI files as the Windows profile routines treat them: sections and keys without regard to letter
// case, the first occurrence wins, values trimmed (and one pair of enclosing quotes removed), text in
// code page 932 with CR LF line ends on disk. Every write goes to disk at once and keeps the rest of
// the file as it was; the file is replaced atomically, so a failed write leaves the old file intact.
// A write that leaves the file's bytes as they are does not replace it.
// Texts given and returned are UTF-8.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class EIniWriteError : public std::runtime_error {
  public:
    explicit EIniWriteError(const std::string& path, const std::string& why)
        : std::runtime_error(path + ": " + why), path_(path) {}
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

class TIniFile {
  public:
    // Reads the file when it exists; a missing file is an empty INI file. Bytes that are not code
    // page 932 are kept as U+FFFD in what is read (never a crash); they are never written back
    // unless their line is rewritten.
    explicit TIniFile(std::string path);

    const std::string& FileName() const { return path_; }
    bool Exists() const;

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def = {}) const;
    // Whole number text; def when the value is missing or not a whole number.
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    // Key names of a section, in file order, first occurrences only.
    std::vector<std::string> ReadSection(const std::string& section) const;
    // The lines of a section as the profile routine returns them ("key=value", untrimmed value text
    // after the first "=" trimmed as a value), in file order.
    std::vector<std::string> ReadSectionLines(const std::string& section) const;
    // All section names in file order, first occurrences only.
    std::vector<std::string> ReadSections() const;

    // Writes are written through to disk; they throw EIniWriteError when the file cannot be written.
    // Line breaks in a value are written as blanks.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);
    // Re-reads the file from disk (another writer may have changed it).
    void Reload();

    // Holds the writes that follow back until UpdateFile, which writes them in one replacement of the
    // file: a block of keys changes as a whole or not at all. Writes held back are lost when the
    // object goes without UpdateFile (an error halfway through a block writes nothing).
    void BeginUpdate();
    void UpdateFile();
    // The file holds a secret: written for its owner only (an existing file's stricter mode is kept).
    void MarkPrivate();

  private:
    struct Line {
        std::string raw;       // decoded text of the line as it stands in the file
        std::string rawBytes;  // original bytes, written back unchanged when the line is untouched
        bool decodedOk = true;
    };
    void Save() const;
    // Index of the first line of the first section with this name (its header), or npos.
    std::size_t FindSection(const std::string& section) const;
    std::size_t SectionEnd(std::size_t header) const;
    std::size_t FindKey(std::size_t header, const std::string& key) const;

    std::string path_;
    std::vector<Line> lines_;
    bool deferred_ = false;
    mutable bool dirty_ = false;
    bool private_ = false;
};

// Trims as the profile routines trim a value: blanks and tabs around it, then one pair of matching
// enclosing quotes (" or ').
std::string TrimProfileValue(const std::string& value);
