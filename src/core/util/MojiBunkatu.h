#pragma once
// Cuts a text into byte-width pieces for the link file's fixed-width fields, or splits a delimited
// text (a version number "12.0.0", a comma list) into items. Works on bytes: give it code page 932
// bytes for the width split. The delimited split suits UTF-8 text as well, and code page 932 text
// whenever the delimiter is below 0x40 (no trail byte can equal it).
#include <string>
#include <string_view>
#include <vector>

using TMojiArray = std::vector<std::string>;

class TMojiBunkatu {
  public:
    TMojiBunkatu() { Clear(); }

    // Item separator of SplitDelimited.
    char Delimiter = ',';

    void Clear();
    // Items()[i] when 0 <= i < Count(), otherwise an empty string.
    std::string Item(int i) const;
    const TMojiArray& Items() const { return items_; }
    int Count() const { return static_cast<int>(items_.size()); }

    // Pieces of at most w bytes (w >= 2, std::invalid_argument otherwise); a piece that would end on
    // a lead byte is one byte shorter, so no double-byte character is cut. The pieces joined give the
    // text back. An empty text gives one empty piece.
    void SplitByWidth(std::string_view text, int w);
    // Items separated by the Delimiter or by bytes 0x01..0x20; a double-quoted item may hold both
    // (a doubled quote stands for one). A trailing Delimiter gives a final empty item; no item at all
    // gives one empty item.
    void SplitDelimited(std::string_view text);

  private:
    TMojiArray items_;
};

// SplitByWidth on the code page 932 form of a UTF-8 text; the pieces come back as UTF-8. Throws
// cp932::CodecError for text that code page 932 cannot hold.
std::vector<std::string> SplitByWidthUtf8(std::string_view utf8, int w);
