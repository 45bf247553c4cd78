// The data verification behind the hook, on sound and really damaged data-set files.
#include "db/DataVerify.h"

#include <filesystem>

#include "DMTestEnv.h"
#include "platform/IniFile.h"

namespace fs = std::filesystem;

namespace {

// A text unlikely to occur by chance; Damage searches the raw file for it to find the right page.
const char kMarker[] = "QZXDAMAGEMARKXZQ";

// Fixture that damages data-set files on disk and reads back how the check marked them in the
// system database.
class DataVerifyTest : public DMTestBase {
  protected:
    // The base has to set up the environment first; the hook then puts the verification behind the
    // data module's CheckDataBroken.
    void SetUp() override {
        DMTestBase::SetUp();
        InstallDataVerifyHook();
    }

    // Overwrites the row directory of the data page that holds ACCDEF1's row.
    static void Damage(const std::string& file) {
        std::string bytes = ReadFileBytes(file);
        // The page size is a little-endian 16-bit value at offset 16 of the file: the bytes 00 20
        // give 8192. The casts keep bytes above 127 from turning negative.
        const std::size_t pageSize = static_cast<unsigned char>(bytes[16]) |
                                     (static_cast<std::size_t>(static_cast<unsigned char>(bytes[17])) << 8);
        const std::size_t at = bytes.find(kMarker);
        // A failed assertion leaves just this function, so the calling test would go on with an
        // undamaged file.
        ASSERT_NE(at, std::string::npos);
        // Integer division rounds down to the start of the page: with 8192-byte pages, offset
        // 20000 lies in the page that starts at 16384.
        const std::size_t page = at / pageSize * pageSize;
        // The first 24 bytes of the page, its header, stay intact, and the file keeps its length,
        // so the damage is found when the page is examined and not from the file size.
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(page + 24), 200, '\xAB');
        WriteFileBytes(file, bytes);
    }

    // Puts the marker into a column of ACCDEF1, which makes the row's page findable; Damage fails
    // on a data set built without it.
    static fixture::TDataSetOptions Marked() {
        fixture::TDataSetOptions ds;
        ds.ADD2 = kMarker;
        return ds;
    }

    // Returns none when no row matches, so a missing row cannot be mistaken for status 0.
    std::string DataStatus(const std::string& table, const std::string& where) {
        const auto v = Column(inst.SystemDatabase, "SELECT DATA_STATUS FROM " + table + " WHERE " + where);
        return v.empty() ? "none" : v[0];
    }
};

TEST_F(DataVerifyTest, SoundDataSetIsLeftAlone) {
    auto o = OneDataSet();
    o.DataSets[0] = Marked();
    Build(o);
    // Set beforehand to show that a sound result clears the flag and does not just leave it alone.
    SystemDef().DataCorruptFound = true;
    // Runs once without a host and once over the loopback address, as the database can be reached
    // either way.
    for (const std::string host : {"", "127.0.0.1"}) {
        EXPECT_TRUE(dm->CheckDataBroken(host, Data().Folder, true, false)) << host;
        EXPECT_FALSE(SystemDef().DataCorruptFound);
    }
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(DataStatus("DATALIST", "REC=1"), "0");
    EXPECT_EQ(TIniFile(Data().InfoFile).ReadInteger("DATASTS", "STATUS", 0), 1);
}

TEST_F(DataVerifyTest, DamagedCopyIsMarkedInTheListAndTheInformationFile) {
    auto o = OneDataSet();
    o.DataSets[0] = Marked();
    Build(o);
    ASSERT_TRUE(dm->fnAccDatConnected({}, Data().Folder));
    // Damage rewrites the whole file, so the connection has to be gone first.
    dm->AccDatDisConnect();
    Damage(Data().DataFile);

    // Switched off and not forced: nothing is validated.
    dm->Shared.DataBrokenCheck = 0;
    // The file is already damaged here; true means that the check was skipped, not that the data
    // is sound.
    EXPECT_TRUE(dm->CheckDataBroken({}, Data().Folder, false, false));
    EXPECT_EQ(DataStatus("DATALIST", "REC=1"), "0");

    // The third argument forces the check although it is switched off, and the fourth would
    // suppress the message.
    EXPECT_FALSE(dm->CheckDataBroken({}, Data().Folder, true, false));
    EXPECT_TRUE(SystemDef().DataCorruptFound);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].kind, TMsgKind::Error);
    EXPECT_EQ(ui().messages[0].text.rfind("データ検証の結果、このデータは破損している恐れがあります。", 0),
              0u);
    EXPECT_EQ(DataStatus("DATALIST", "REC=1"), "1");
    TIniFile ini(Data().InfoFile);
    EXPECT_EQ(ini.ReadInteger("DATASTS", "STATUS", 0), 10);
    EXPECT_EQ(ini.ReadInteger("DATASTS", "OPCODE", 0), SystemDef().OpCode);

    // Quietly: no second message.
    EXPECT_FALSE(dm->CheckDataBroken("127.0.0.1", Data().Folder, true, true));
    EXPECT_EQ(ui().messages.size(), 1u);
}

// Only the first member carries the marker and is damaged; the second member and the parent row
// serve as controls.
TEST_F(DataVerifyTest, DamagedMemberMarksItsOwnRow) {
    auto o = OneDataSet();
    o.DataSets[0].Members = {Marked(), fixture::TDataSetOptions{}};
    Build(o);
    const auto& member = Data().Members.at(0);
    Damage(member.DataFile);
    EXPECT_FALSE(dm->CheckDataBroken({}, member.Folder, true, true));
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(DataStatus("CHILD_DATALIST", "REC=1 AND ROWNO=" + std::to_string(member.RowNo)), "1");
    EXPECT_EQ(DataStatus("CHILD_DATALIST", "REC=1 AND ROWNO=" + std::to_string(Data().Members.at(1).RowNo)),
              "0");
    EXPECT_EQ(DataStatus("DATALIST", "REC=1"), "0");
    EXPECT_EQ(TIniFile(member.InfoFile).ReadInteger("DATASTS", "STATUS", 0), 10);
}

TEST_F(DataVerifyTest, UnreachableOrUnlistedFilesAreNotMarked) {
    auto o = OneDataSet();
    o.DataSets[0] = Marked();
    Build(o);
    // No database file: the engine cannot open it, which is not damage.
    const std::string empty = dir_ / "data/0001";
    fs::create_directories(empty);
    // A folder without a database file counts as not damaged, so nothing is marked or shown.
    EXPECT_TRUE(dm->CheckDataBroken({}, empty, true, false));
    EXPECT_TRUE(ui().messages.empty());

    // A damaged copy outside the data folders: reported, but there is no list row to mark.
    const std::string copy = dir_ / "copy";
    fs::create_directories(copy);
    fs::copy_file(Data().DataFile, copy + "/vlacc.fdb");
    Damage(copy + "/vlacc.fdb");
    EXPECT_FALSE(dm->CheckDataBroken({}, copy, true, true));
    EXPECT_EQ(DataStatus("DATALIST", "REC=1"), "0");
    // Only the database file was copied, so the check itself must have created this information
    // file.
    EXPECT_EQ(TIniFile(copy + "/vlacc.ini").ReadInteger("DATASTS", "STATUS", 0), 10);
}

TEST_F(DataVerifyTest, OpenDataSetIsReconnectedAfterValidation) {
    auto o = OneDataSet();
    Build(o);
    ASSERT_TRUE(dm->fnAccDatConnected({}, Data().Folder));
    EXPECT_TRUE(dm->ValidateDatabase(3, {}, Data().DataFile));
    EXPECT_TRUE(dm->DatConnected());
    // Asking for the version proves that the reopened connection works and is not merely flagged
    // as open.
    EXPECT_EQ(dm->fnGetDataBaseVer(), "12.0.0");
}

}  // namespace
