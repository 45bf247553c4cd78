/*
 * Checks an INI file object that is read once into memory and writes its changes through to disk.
 * Text is UTF-8 for the caller and code page 932 in the file; lines that are not touched keep
 * their bytes. A write normally replaces the file at once, while BeginUpdate holds changes back
 * until UpdateFile. Many tests therefore check both sides, the raw bytes on disk and the values a
 * TIniFile returns, often through a second object that has to parse the file anew.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>

#include "TestEnv.h"
#include "platform/FileWriter.h"
#include "util/Cp932.h"

namespace {

// A fresh folder for each test; the file itself does not exist until a test writes it. The path is
// built from dir, so dir has to be declared first.
class IniFileTest : public ::testing::Test {
  protected:
    ScopedTempDir dir;
    std::string path = dir / "test.ini";
};

TEST_F(IniFileTest, ReadsAsTheProfileRoutinesDo) {
    WriteFileBytes(path,
                   "; comment\r\n"
                   "[Zaimu]\r\n"
                   "AppName = vlzaimu \r\n"
                   "Quoted=\"  spaced  \"\r\n"
                   "Single='x'\r\n"
                   "Half=\"open\r\n"
                   "Empty=\r\n"
                   "appname=second\r\n"
                   "[ zaimu ]\r\n"
                   "HomeDir=ignored\r\n"
                   "[Other]\n"
                   "Title=" +
                       cp932::Encode("ヴォルリン財務") +
                       "\r"
                       "Last=no final line break");
    TIniFile ini(path);
    // The input mixes CR LF, a single LF and a single CR as line ends, and its last line has none.
    // Half keeps its quote because no closing one matches it, and Empty gives an empty text rather
    // than the default, since the key is there.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"zaimu", "APPNAME", "vlzaimu"},    // case-insensitive, first wins, trimmed
        {"Zaimu", "Quoted", "  spaced  "},  // one pair of quotes removed
        {"Zaimu", "Single", "x"},
        {"Zaimu", "Half", "\"open"},
        {"Zaimu", "Empty", ""},
        {"Zaimu", "HomeDir", "default"},  // the second [zaimu] is never read
        {"Other", "Title", "ヴォルリン財務"},
        {"Other", "Last", "no final line break"},
        {"Missing", "Key", "default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.expected);
    }
    EXPECT_TRUE(ini.ValueExists("ZAIMU", "empty"));
    EXPECT_FALSE(ini.ValueExists("Zaimu", "HomeDir"));
    // The repeated appname adds no second entry, and keys keep the spelling and order of the file.
    // The repeated section is likewise listed once.
    EXPECT_EQ(ini.ReadSection("Zaimu"),
              (std::vector<std::string>{"AppName", "Quoted", "Single", "Half", "Empty"}));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Zaimu", "Other"}));
}

TEST_F(IniFileTest, ReadsIntegersStrictly) {
    WriteFileBytes(path, "[A]\r\nn=42\r\nneg=-7\r\nabc=abc\r\nmixed=12x\r\nempty=\r\nbig=99999999999\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("A", "n", 0), 42);
    EXPECT_EQ(ini.ReadInteger("A", "neg", 0), -7);
    // Anything but a complete number that fits gives the default: 12x is not read as 12, and
    // 99999999999 needs more than 32 bits.
    for (const char* key : {"abc", "mixed", "empty", "big", "missing"})
        EXPECT_EQ(ini.ReadInteger("A", key, 120), 120);
}

TEST_F(IniFileTest, WritesKeepTheRestOfTheFileByteForByte) {
    std::string broken = "Bad=\x82\x0a";  // not code page 932: kept as it is when untouched
    // Taking off the last byte leaves a lone 0x82, the first half of a two-byte character,
    // directly before the CR LF. The reader must not swallow the CR as its second half.
    broken.pop_back();
    WriteFileBytes(path, "[A]\r\nx=1\r\n" + broken + "\r\n\r\n[B]\r\ny=2\r\n");
    TIniFile ini(path);
    EXPECT_NO_THROW(ini.ReadString("A", "Bad"));
    // A new key goes after the last filled line of its section, here before the blank line that
    // separates it from [B].
    ini.WriteString("A", "z", "㈱テスト");
    // Section and key are found whatever their case; the section header stays as it was, while the
    // key takes the spelling of this call, so y=2 becomes Y=3.
    ini.WriteString("b", "Y", "3");
    ini.WriteString("C", "new", "v");
    EXPECT_EQ(ReadFileBytes(path), "[A]\r\nx=1\r\n" + broken + "\r\nz=" + cp932::Encode("㈱テスト") +
                                       "\r\n\r\n[B]\r\nY=3\r\n[C]\r\nnew=v\r\n");
    TIniFile again(path);
    EXPECT_EQ(again.ReadString("A", "z"), "㈱テスト");

    again.DeleteKey("a", "X");
    // The header goes together with its keys, but the blank line above it belongs to the section
    // before and stays.
    again.EraseSection("B");
    EXPECT_EQ(ReadFileBytes(path),
              "[A]\r\n" + broken + "\r\nz=" + cp932::Encode("㈱テスト") + "\r\n\r\n[C]\r\nnew=v\r\n");
}

TEST_F(IniFileTest, AValueCannotAddLinesOrSections) {
    TIniFile ini(path);
    // CR and LF each become one space, so CR LF leaves two and the single LF one. Written as they
    // are, they would start a real [APPLICATION] section at the next read.
    ini.WriteString("RENKETUNOUZEI_G", "KOMONSAKI", "A社\r\n[APPLICATION]\nCONNECT=1");
    EXPECT_EQ(ReadFileBytes(path),
              "[RENKETUNOUZEI_G]\r\nKOMONSAKI=" + cp932::Encode("A社") + "  [APPLICATION] CONNECT=1\r\n");
    TIniFile again(path);
    EXPECT_FALSE(again.SectionExists("APPLICATION"));
    EXPECT_EQ(again.ReadString("RENKETUNOUZEI_G", "KOMONSAKI"), "A社  [APPLICATION] CONNECT=1");
}

TEST_F(IniFileTest, AFailedWriteLeavesTheFileAndTheObjectAsTheyWere) {
    WriteFileBytes(path, "[A]\r\nx=1\r\n");
    TIniFile ini(path);
    // A character the file cannot hold.
    EXPECT_THROW(ini.WriteString("A", "x", "😀"), EIniWriteError);
    // A read-only file.
    ::chmod(path.c_str(), 0444);
    // For root the file is still writable in spite of its mode, so the refusal is not expected
    // then.
    if (::access(path.c_str(), W_OK) != 0) {
        EXPECT_THROW(ini.WriteString("A", "x", "2"), EIniWriteError);
    }
    ::chmod(path.c_str(), 0644);
    EXPECT_EQ(ReadFileBytes(path), "[A]\r\nx=1\r\n");
    // The failed values must not linger in memory either, or a later successful write would carry
    // them to disk.
    EXPECT_EQ(ini.ReadString("A", "x"), "1");
    // A folder that does not exist.
    TIniFile nowhere(dir / "missing/sub/x.ini");
    EXPECT_THROW(nowhere.WriteString("A", "x", "1"), EIniWriteError);
    // No temporary file is left behind.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    // This one file is test.ini; the file in the missing folder was never made.
    EXPECT_EQ(files, 1);
}

TEST_F(IniFileTest, AnUpdateBlockIsWrittenOnceOrNotAtAll) {
    WriteFileBytes(path, "[S]\r\nSTATUS=1\r\n[I]\r\nCODE=1\r\n");
    {
        TIniFile ini(path);
        ini.BeginUpdate();
        // Erasing and then writing the same section builds it anew at the end of the file, so in
        // the second half of the test [S] ends up behind [I].
        ini.EraseSection("S");
        ini.WriteInteger("S", "STATUS", 2);
        ini.WriteString("S", "OPERATOR", "管理者");
        EXPECT_EQ(ReadFileBytes(path), "[S]\r\nSTATUS=1\r\n[I]\r\nCODE=1\r\n")
            << "held back until UpdateFile";
        // Reads inside the block already see the pending changes, although the disk does not have
        // them yet.
        EXPECT_EQ(ini.ReadString("S", "OPERATOR"), "管理者");
        // A block given up halfway (an error, an exception) writes nothing.
    }
    EXPECT_EQ(ReadFileBytes(path), "[S]\r\nSTATUS=1\r\n[I]\r\nCODE=1\r\n");

    TIniFile ini(path);
    ini.BeginUpdate();
    ini.EraseSection("S");
    ini.WriteInteger("S", "STATUS", 2);
    // A refused value does not end the block: the erasure and STATUS=2 stay pending, and the next
    // call can supply a value that fits.
    EXPECT_THROW(ini.WriteString("S", "OPERATOR", "😀"), EIniWriteError);
    ini.WriteString("S", "OPERATOR", "管理者");
    ini.UpdateFile();
    EXPECT_EQ(ReadFileBytes(path),
              "[I]\r\nCODE=1\r\n[S]\r\nSTATUS=2\r\nOPERATOR=" + cp932::Encode("管理者") + "\r\n");
    // Writes after the block go to disk at once again.
    ini.WriteInteger("I", "CODE", 7);
    EXPECT_EQ(TIniFile(path).ReadInteger("I", "CODE", 0), 7);
}

#ifndef _WIN32
// A write that changes no byte leaves the file itself in place (no replacement, no disk flushes);
// one that changes something, or one the file refuses, behaves as before.
TEST_F(IniFileTest, AWriteThatChangesNothingLeavesTheFileInPlace) {
    WriteFileBytes(path, "[A]\r\nx=1\r\ny=2\r\n");
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    TIniFile ini(path);
    ini.WriteString("A", "x", "1");
    ini.BeginUpdate();
    ini.WriteString("A", "y", "2");
    ini.UpdateFile();
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // Replacing puts a different file under the name, which would show as a new inode number;
    // equal content alone would not prove that nothing was written.
    EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";

    // What a killed writer left beside it goes all the same.
    const std::string stale =
        std::filesystem::path(path).parent_path().string() + "/" + platform::kTemporaryPrefix + "AbCd12";
    // No process holds this file, so it counts as a leftover. The cleaning must happen even though
    // the write below it has nothing to change.
    WriteFileBytes(stale, "half");
    ini.WriteString("A", "x", "1");
    EXPECT_FALSE(std::filesystem::exists(stale));

    // Changed meanwhile by another writer: the same value is written again over theirs.
    WriteFileBytes(path, "[A]\r\nx=5\r\ny=2\r\n");
    // The object still remembers x=1 from its own reading. Comparing with that memory alone would
    // skip the write and leave the other writer's 5, so the comparison has to use the bytes on
    // disk.
    ini.WriteString("A", "x", "1");
    EXPECT_EQ(ReadFileBytes(path), "[A]\r\nx=1\r\ny=2\r\n");

    ::chmod(path.c_str(), 0444);
    if (::access(path.c_str(), W_OK) != 0) {
        EXPECT_THROW(ini.WriteString("A", "x", "1"), EIniWriteError) << "a read-only file still refuses";
    }
    ::chmod(path.c_str(), 0644);
    ini.WriteString("A", "x", "3");
    EXPECT_EQ(ReadFileBytes(path), "[A]\r\nx=3\r\ny=2\r\n");
}

// File modes are the POSIX side's; on Windows a file's access follows its folder's rights.
TEST_F(IniFileTest, APrivateFileIsForItsOwnerOnly) {
    // With this umask an ordinary new file would get 0644, so the 0600 below can come only from
    // MarkPrivate.
    const mode_t old = ::umask(022);
    TIniFile fresh(path);
    // Marked before the first write, so that the password is never in a file others can read.
    fresh.MarkPrivate();
    fresh.WriteString("LOCAL", "PASSWORD", "secret");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::chmod(path.c_str(), 0644);
    fresh.WriteString("LOCAL", "USER", "x");
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a wider mode is narrowed";
    ::chmod(path.c_str(), 0400);
    if (geteuid() == 0) {
        // Root may write a read-only file; the stricter mode stays.
        fresh.WriteString("LOCAL", "USER", "y");
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0400u) << "a stricter mode is kept";
        EXPECT_EQ(TIniFile(path).ReadString("LOCAL", "USER"), "y");
    } else {
        // Anyone else is refused, as for every read-only file, and the file stays as it was.
        EXPECT_THROW(fresh.WriteString("LOCAL", "USER", "y"), EIniWriteError);
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0400u);
        EXPECT_EQ(TIniFile(path).ReadString("LOCAL", "USER"), "x");
    }
    // Other files keep the mode they have.
    TIniFile plain(dir / "plain.ini");
    // A second object that is not marked gets the ordinary mode: 0666 without 022 is 0644.
    plain.WriteString("A", "x", "1");
    ASSERT_EQ(::stat((dir / "plain.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ::umask(old);
}
#endif

TEST_F(IniFileTest, SurvivesHostileInput) {
    std::string big(1 << 20, 'x');
    // After the long value come bytes that are no text, a line with an empty key, an unclosed
    // bracket and a second [A] whose value must not win over the first.
    std::string bytes = "[A]\r\nlong=" + big + "\r\n\xff\xfe[\r\n=novalue\r\n[\r\n[A]\r\nlong=dup\r\n";
    // The length is given because a plain literal would end at its first zero byte.
    bytes += std::string("\0\0", 2);
    WriteFileBytes(path, bytes);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "long").size(), big.size());
    // The key has to land in the first [A]; in the repeated one the next read would not find it.
    ini.WriteString("A", "k", "v");
    EXPECT_EQ(TIniFile(path).ReadString("A", "k"), "v");
    EXPECT_EQ(TIniFile(path).ReadString("A", "long").size(), big.size());
}

}  // namespace
