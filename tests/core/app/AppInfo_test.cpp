/*
 * Checks how LoadAppInfo fills a TAppInfoRec from the AppInfo.ini beside an executable. Its three
 * results run through the tests: 1 when the file was read, -1 when the OEM value is empty or
 * missing and the built-in defaults replace the record, 0 when there is no file and the record
 * stays as it was. The fixture gives each test a folder of its own and writes the file either from
 * UTF-8 text or as raw bytes. A test that expects 1 must therefore write a non-empty OEM, whatever
 * else it is about.
 */
#include "app/AppInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "TestEnv.h"
#include "util/Cp932.h"

namespace {

// One key of AppInfo.ini and the field it fills.
struct KeyField {
    const char* section;
    const char* key;
    // Pointers to members, so one table can serve both the text and the number fields; the
    // alternative held tells the test which kind of value to write and expect.
    std::variant<std::string TAppInfoRec::*, int TAppInfoRec::*> field;
};

// The entries of one section must stand together. The test below writes a header whenever the
// section changes, so a section taken up again later would appear twice in the file, and of
// duplicates the first wins.
const std::vector<KeyField>& AllKeys() {
    static const std::vector<KeyField> keys = {
        {"Application", "OEM", &TAppInfoRec::ApplicationOEM},
        {"Application", "Since", &TAppInfoRec::ApplicationSince},
        {"Application", "RegKey", &TAppInfoRec::ApplicationRegKey},
        {"Application", "UnX", &TAppInfoRec::ApplicationUnX},
        {"Application", "UnXAlias", &TAppInfoRec::ApplicationUnXAlias},
        {"Application", "VerMajorDiff", &TAppInfoRec::ApplicationVerMajorDiff},
        {"Application", "VerMinorDiff", &TAppInfoRec::ApplicationVerMinorDiff},
        {"Application", "VerRevDiff", &TAppInfoRec::ApplicationVerRevDiff},
        {"Application", "VerTest", &TAppInfoRec::ApplicationVerTest},
        {"Application", "OptionBlind", &TAppInfoRec::ApplicationOptionBlind},
        {"Application", "OptionURL", &TAppInfoRec::ApplicationOptionURL},
        {"Application", "SuitochoBlind", &TAppInfoRec::ApplicationSuitochoBlind},
        {"Application", "WebMiretokaServer", &TAppInfoRec::ApplicationWebMiretokaServer},
        {"Application", "YojitsuServer", &TAppInfoRec::ApplicationYojitsuServer},
        {"Company", "Name", &TAppInfoRec::CompanyName},
        {"Company", "ZipCode", &TAppInfoRec::CompanyZipCode},
        {"Company", "Addr", &TAppInfoRec::CompanyAddr},
        {"Company", "TEL", &TAppInfoRec::CompanyTEL},
        {"Company", "FAX", &TAppInfoRec::CompanyFAX},
        {"Company", "Mail", &TAppInfoRec::CompanyMail},
        {"Company", "URL", &TAppInfoRec::CompanyURL},
        {"Zaimu", "AppName", &TAppInfoRec::ZaimuAppName},
        {"Zaimu", "AppTitle", &TAppInfoRec::ZaimuAppTitle},
        {"Zaimu", "AppTitle_CL", &TAppInfoRec::ZaimuAppTitle_CL},
        {"Zaimu", "RegKey", &TAppInfoRec::ZaimuRegKey},
        {"Zaimu", "HomeDir", &TAppInfoRec::ZaimuHomeDir},
        {"Zaimu", "ShareDir", &TAppInfoRec::ZaimuShareDir},
        {"Zaimu", "ServerDir", &TAppInfoRec::ZaimuServerDir},
        {"Zaimu", "ServerTempDir", &TAppInfoRec::ZaimuServerTempDir},
        {"Zaimu", "DataDefFile", &TAppInfoRec::ZaimuDataDefFile},
        {"Zaimu", "DataFile", &TAppInfoRec::ZaimuDataFile},
        {"Zaimu", "DataBackupFile", &TAppInfoRec::ZaimuDataBackupFile},
        {"Zaimu", "DataInitFile", &TAppInfoRec::ZaimuDataInitFile},
        {"Zaimu", "DataIniFile", &TAppInfoRec::ZaimuDataIniFile},
        {"Zaimu", "DataListCnt", &TAppInfoRec::ZaimuDataListCnt},
        {"EChobo", "AppTitle", &TAppInfoRec::EChoboAppTitle},
        {"EChobo", "DataDir", &TAppInfoRec::EChoboDataDir},
        {"EChobo", "WriteDirFmt", &TAppInfoRec::EChoboWriteDirFmt},
        {"Miretoka", "AppTitle", &TAppInfoRec::MiretokaAppTitle},
        {"Miretoka", "RegKey", &TAppInfoRec::MiretokaRegKey},
        {"Miretoka", "HomeDir", &TAppInfoRec::MiretokaHomeDir},
        {"Suitocho", "AppTitle", &TAppInfoRec::SuitochoAppTitle},
        {"Suitocho", "RegKey", &TAppInfoRec::SuitochoRegKey},
        {"Suitocho", "DataDir", &TAppInfoRec::SuitochoDataDir},
        {"Suitocho", "DataBackupFile", &TAppInfoRec::SuitochoDataBackupFile},
        {"Menu", "DataCon", &TAppInfoRec::MenuDataCon},
        {"Menu", "DataCon01", &TAppInfoRec::MenuDataCon01},
        {"Menu", "DataCon02", &TAppInfoRec::MenuDataCon02},
        {"Menu", "DataCon03", &TAppInfoRec::MenuDataCon03},
        {"Menu", "DataConUnX01", &TAppInfoRec::MenuDataConUnX01},
        {"Menu", "DataConUnX02", &TAppInfoRec::MenuDataConUnX02},
    };
    return keys;
}

TAppInfoRec Defaults() {
    TAppInfoRec rec;
    SetAppInfoDefaults(rec);
    return rec;
}

// An installation folder with an executable path and an AppInfo.ini written from UTF-8 text
// (code page 932, CR LF unless the text brings its own line ends).
class AppInfoFile : public ::testing::Test {
  protected:
    std::string ExePath() const { return dir_ / "rendo"; }
    std::string IniPath() const { return dir_ / "AppInfo.ini"; }
    void WriteUtf8(const std::string& text) { WriteFileBytes(IniPath(), cp932::Encode(text)); }
    // Writes the bytes unconverted, for content that could not be expressed as valid UTF-8.
    void WriteBytes(const std::string& bytes) { WriteFileBytes(IniPath(), bytes); }

    ScopedTempDir dir_;
};

TEST_F(AppInfoFile, EveryKeyFillsItsOwnField) {
    std::string text;
    std::string section;
    for (std::size_t i = 0; i < AllKeys().size(); ++i) {
        const KeyField& k = AllKeys()[i];
        if (section != k.section) {
            section = k.section;
            text += "[" + section + "]\r\n";
        }
        // Distinct values, so that a key read into the wrong field shows.
        const bool isInt = std::holds_alternative<int TAppInfoRec::*>(k.field);
        // The table index makes the value: OEM at index 0 gets 値0, VerMajorDiff at index 5 gets
        // 1005. The Japanese character also takes each text through the code page 932 conversion
        // and back.
        text +=
            std::string(k.key) + "=" + (isInt ? std::to_string(1000 + i) : "値" + std::to_string(i)) + "\r\n";
    }
    WriteUtf8(text);

    TAppInfoRec rec;
    ASSERT_EQ(LoadAppInfo(ExePath(), rec), 1);
    for (std::size_t i = 0; i < AllKeys().size(); ++i) {
        const KeyField& k = AllKeys()[i];
        SCOPED_TRACE(std::string(k.section) + "/" + k.key);
        // rec.**s reads as rec.*(*s): s points into the variant, *s is the pointer to member, and
        // .* applies it to rec.
        if (auto s = std::get_if<std::string TAppInfoRec::*>(&k.field))
            EXPECT_EQ(rec.**s, "値" + std::to_string(i));
        else
            EXPECT_EQ(rec.*std::get<int TAppInfoRec::*>(k.field), static_cast<int>(1000 + i));
    }
}

TEST_F(AppInfoFile, MissingKeysAreEmptyNotDefaults) {
    WriteUtf8("[Application]\r\nOEM=-\r\n");
    // Starts from the defaults on purpose: a missing key that merely left its field alone would
    // keep a default text and fail the comparison.
    TAppInfoRec rec = Defaults();
    ASSERT_EQ(LoadAppInfo(ExePath(), rec), 1);

    TAppInfoRec expected;  // every text empty, every number 0, the data list size 120
    expected.ApplicationOEM = "-";
    EXPECT_EQ(rec, expected);
    // The comparison above would follow a changed initial value in the record type; this line pins
    // the number itself.
    EXPECT_EQ(rec.ZaimuDataListCnt, 120);
}

// The same text goes into two fields with different fallbacks, which shows that the fallback
// belongs to the key: abc gives 120 for the list size but 0 for the version difference.
TEST_F(AppInfoFile, IntegerTexts) {
    struct Case {
        const char* value;
        int listCount;  // Zaimu DataListCnt
        int majorDiff;  // Application VerMajorDiff
    };
    // The whole text has to be a number: blanks around it, a sign and enclosing quotes are
    // accepted, trailing letters, a fraction and a full-width digit are not. 2147483647 is the
    // largest int and is kept, while 2147483648 falls back instead of wrapping or stopping at the
    // limit. The smallest int is written as a subtraction because 2147483648 is no int literal.
    const Case cases[] = {
        {"abc", 120, 0},
        {"", 120, 0},
        {"  42  ", 42, 42},
        {"-3", -3, -3},
        {"+7", 7, 7},
        {"12abc", 120, 0},
        {"1.5", 120, 0},
        {"2147483647", 2147483647, 2147483647},
        {"2147483648", 120, 0},
        {"-2147483648", -2147483647 - 1, -2147483647 - 1},
        {"99999999999", 120, 0},
        {"０", 120, 0},
        {"\"15\"", 15, 15},
        {"-", 120, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // OEM=x keeps the load from returning -1 and replacing both fields with defaults.
        WriteUtf8(std::string("[Application]\r\nOEM=x\r\nVerMajorDiff=") + c.value +
                  "\r\n[Zaimu]\r\nDataListCnt=" + c.value + "\r\n");
        TAppInfoRec rec;
        ASSERT_EQ(LoadAppInfo(ExePath(), rec), 1);
        EXPECT_EQ(rec.ZaimuDataListCnt, c.listCount);
        EXPECT_EQ(rec.ApplicationVerMajorDiff, c.majorDiff);
    }
}

// Without an OEM value the rest of the file is ignored, even where it is readable: Since=1999 and
// AppName=other do not survive. A value of blanks only counts as empty.
TEST_F(AppInfoFile, EmptyOemBringsTheBuiltInDefaults) {
    const char* files[] = {
        "[Application]\r\nOEM=\r\nSince=1999\r\n[Zaimu]\r\nAppName=other\r\n",
        "[Application]\r\nOEM=   \r\n",
        "[Application]\r\nSince=1999\r\n",  // OEM missing
        "[Zaimu]\r\nAppName=other\r\n",     // section missing
        "",
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        WriteUtf8(text);
        TAppInfoRec rec;
        // An old value that must be gone afterwards, as the defaults replace the whole record and
        // are not merged into it.
        rec.CompanyName = "stale";
        EXPECT_EQ(LoadAppInfo(ExePath(), rec), -1);
        EXPECT_EQ(rec, Defaults());
    }
    // The loop compares with what SetAppInfoDefaults produces, so it can't notice a changed
    // default; these lines pin a few of the values. The %d in the file name has to come through
    // unformatted.
    EXPECT_EQ(Defaults().ApplicationOEM, "-");
    EXPECT_EQ(Defaults().ZaimuHomeDir, "zormek\\vorlinzaimu");
    EXPECT_EQ(Defaults().ZaimuDataInitFile, "acc%d.gbk");
    EXPECT_EQ(Defaults().ZaimuDataListCnt, 120);
}

TEST_F(AppInfoFile, NoFileLeavesTheRecordUntouched) {
    TAppInfoRec rec;
    rec.ApplicationOEM = "sentinel";
    rec.ZaimuDataListCnt = 7;
    // A copy of the whole record, so a change to a field other than the two set above is noticed
    // too.
    const TAppInfoRec before = rec;
    EXPECT_EQ(LoadAppInfo(ExePath(), rec), 0);
    EXPECT_EQ(rec, before);

    // A folder of that name is no file either.
    std::filesystem::create_directory(IniPath());
    EXPECT_EQ(LoadAppInfo(ExePath(), rec), 0);
    EXPECT_EQ(rec, before);
}

// The folder comes from the path passed in, not from the running test program or the current
// directory.
TEST_F(AppInfoFile, FileIsTakenFromTheExecutablesFolder) {
    ScopedTempDir other;
    WriteFileBytes(other / "AppInfo.ini", "[Application]\r\nOEM=elsewhere\r\n");
    WriteUtf8("[Application]\r\nOEM=here\r\n");
    TAppInfoRec rec;
    ASSERT_EQ(LoadAppInfo(ExePath(), rec), 1);
    EXPECT_EQ(rec.ApplicationOEM, "here");
    // The record is reused, so the second load also has to replace the value left by the first.
    ASSERT_EQ(LoadAppInfo(other / "rendo", rec), 1);
    EXPECT_EQ(rec.ApplicationOEM, "elsewhere");
}

TEST_F(AppInfoFile, DamagedFilesStillReadWhatIsReadable) {
    const std::string japanese = cp932::Encode("ヴォルリン財務");
    struct Case {
        const char* name;
        std::string bytes;
        std::string oem, title;
        // True for the case with the broken Addr value; the others have no Addr key at all.
        bool badAddr;
        std::string appName;
    };
    // AppName stands after the damage where there is some, so finding it shows that reading went
    // on. In the first case 0x81 opens a two-byte character that 0x20 can't complete, and 0xFF is
    // no character in code page 932. Section and key names match in any letter case, which makes
    // [application] a duplicate of [Application], and its OEM=third loses to first.
    const Case cases[] = {
        {"bytes that are not code page 932 in another value",
         "[Application]\r\nOEM=-\r\n[Company]\r\nAddr=\x81\x20\xFF\r\n[Zaimu]\r\nAppTitle=" + japanese +
             "\r\nAppName=vlzaimu\r\n",
         "-", "ヴォルリン財務", true, "vlzaimu"},
        {"no final line break",
         "[Application]\r\nOEM=-\r\n[Zaimu]\r\nAppTitle=" + japanese + "\r\nAppName=vlzaimu", "-",
         "ヴォルリン財務", false, "vlzaimu"},
        {"line feeds only", "[Application]\nOEM=-\n[Zaimu]\nAppName=vlzaimu\n", "-", "", false, "vlzaimu"},
        {"duplicate keys and sections: the first wins",
         "[Application]\r\nOEM=first\r\nOEM=second\r\n[Zaimu]\r\nAppName=one\r\n[application]\r\nOEM="
         "third\r\n"
         "[ZAIMU]\r\nAppName=two\r\nAppTitle=only-in-duplicate\r\n",
         "first", "", false, "one"},
        {"blanks, quotes and letter case around keys and values",
         "  [ application ]  \r\n  oem  =  \"-\"  \r\n[zaimu]\r\nappname = 'vlzaimu' \r\n", "-", "", false,
         "vlzaimu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Raw bytes, because the first case is not valid text; the Japanese titles were encoded
        // beforehand.
        WriteBytes(c.bytes);
        TAppInfoRec rec;
        ASSERT_EQ(LoadAppInfo(ExePath(), rec), 1);
        EXPECT_EQ(rec.ApplicationOEM, c.oem);
        EXPECT_EQ(rec.ZaimuAppTitle, c.title);
        if (c.badAddr) {
            // The damaged value is replaced, never handed on as raw bytes inside the UTF-8 text.
            EXPECT_FALSE(rec.CompanyAddr.empty());
            // 0xFF never occurs in UTF-8, but 0x81 can as a continuation byte, so this also
            // requires a replacement text without it.
            EXPECT_EQ(rec.CompanyAddr.find('\x81'), std::string::npos);
            EXPECT_EQ(rec.CompanyAddr.find('\xFF'), std::string::npos);
        } else {
            EXPECT_EQ(rec.CompanyAddr, "");
        }
        EXPECT_EQ(rec.ZaimuAppName, c.appName);
    }
}

TEST_F(AppInfoFile, OneMegabyteLineDoesNotHideTheRest) {
    // 1 << 20 is 1048576 characters. One such run is the value of a key, the other a line without
    // an equals sign; URL follows the first and AppName the second, so each shows that its long
    // line was passed.
    const std::string longValue(1 << 20, 'x');
    WriteBytes("[Application]\r\nOEM=-\r\n[Company]\r\nAddr=" + longValue + "\r\nURL=after\r\n" +
               std::string(1 << 20, 'y') + "\r\n[Zaimu]\r\nAppName=vlzaimu\r\n");
    TAppInfoRec rec;
    ASSERT_EQ(LoadAppInfo(ExePath(), rec), 1);
    EXPECT_EQ(rec.CompanyURL, "after");
    EXPECT_EQ(rec.ZaimuAppName, "vlzaimu");
    EXPECT_FALSE(rec.CompanyAddr.empty());
    // The length is left open: a shortened value passes, but one mixed with text from a
    // neighbouring line does not.
    EXPECT_EQ(rec.CompanyAddr.find_first_not_of('x'), std::string::npos);
}

}  // namespace
