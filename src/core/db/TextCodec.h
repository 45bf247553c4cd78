#pragma once
// Text codecs of the accounting data:
//  - the settings codec that encodes the personal-number key and value of the settings store. Its
//    contract is fixed (text in, mode 160 encode or 161 decode, a 256-byte buffer out, 1 on success);
//    the coding behind it is replaceable through ITextCodec;
//  - the 62-letter scrambler of the data set password (second form).
#include <array>
#include <string>

inline constexpr int kTextEncode = 160;
inline constexpr int kTextDecode = 161;
using TTextBuffer = std::array<char, 256>;

class ITextCodec {
  public:
    virtual ~ITextCodec() = default;
    // Writes the result, NUL-terminated, into out. Returns 1 on success; anything else means the
    // text could not be coded and out holds nothing usable.
    virtual int Check1(const std::string& text, int mode, TTextBuffer& out) = 0;
};

// Our coding, so that values written by this program read back. Encoding takes the text's UTF-8
// bytes, adds to byte i the value (0x5A + 7 * i) mod 256, writes each result as two upper-case hex
// digits and puts "#1" in front. Decoding reverses it; anything not of that form, or a result longer
// than 255 bytes or not valid UTF-8, fails.
class THexShiftCodec final : public ITextCodec {
  public:
    int Check1(const std::string& text, int mode, TTextBuffer& out) override;
};

// The codec in force (THexShiftCodec unless replaced). nullptr restores the built-in one.
ITextCodec& TextCodec();
void SetTextCodec(ITextCodec* codec);

// Decodes through the codec in force; false (and value cleared) when the codec fails.
bool DecodeSettingText(const std::string& text, std::string& value);
bool EncodeSettingText(const std::string& text, std::string& value);

// The scrambler of the data set password. The alphabet is the 62 ASCII letters and digits in the
// scrambler's own order; the key is a seven-letter setting: RENDO_PASSWORD_KEY replaces the built-in
// one when it holds exactly seven ASCII letters.
class TEasyEncodeInfo {
  public:
    static const std::string& Alphabet();
    static std::string Key();

    // Unscrambles at most limit characters; a character outside the alphabet ends the text.
    static std::string Decode(const std::string& scrambled, std::size_t limit = 8);
    static std::string Decode(const std::string& scrambled, const std::string& key, std::size_t limit);
    // Scrambles plain text (alphabet characters only; false otherwise), first extended with filler
    // letters up to length.
    static bool Encode(const std::string& plain, std::size_t length, std::string& scrambled);
    static bool Encode(const std::string& plain, const std::string& key, std::size_t length,
                       std::string& scrambled);
};
