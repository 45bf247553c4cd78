// The information file of a data set under a process killed while it marks the data set in use or
// free: the file is always whole (both sections with every key, all of one writing), and no
// temporary file outlives the next write in that folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "TestEnv.h"
#include "db/DataInfomation.h"
#include "platform/FileWriter.h"
#include "platform/IniFile.h"

namespace fs = std::filesystem;

namespace {

// Two markings that differ in every key; a mix of them is a torn file.
TDataInfomationRec Marking(bool inUse) {
    TDataInfomationRec r;
    r.Status = inUse ? 2 : 1;
    r.OpCode = inUse ? 100000099 : 0;
    r.Operator = inUse ? "管理者" : "";
    r.DataListName = inUse ? "株式会社ゾルメク商事" : "ゾルメク";
    r.Code = inUse ? "0001" : "9999";
    r.Shougou = r.DataListName;
    r.Kana = inUse ? "ｿﾞﾙﾒｸｼｮｳｼﾞ" : "ｿﾞﾙﾒｸ";
    r.Nendo = inUse ? 25 : 24;
    r.Kishu = inUse ? "2024/04/01" : "2023/04/01";
    r.Kimatu = inUse ? "2025/03/31" : "2024/03/31";
    r.Siwake = inUse ? 1234 : 0;
    r.VerMajor = 12;
    return r;
}

void ExpectOneWholeMarking(const std::string& folder) {
    const TIniFile ini(DataInfoFilePath(folder));
    ASSERT_TRUE(ini.SectionExists("DATASTS"));
    ASSERT_TRUE(ini.SectionExists("DATAINFO"));
    const bool inUse = ini.ReadInteger("DATASTS", "STATUS", 0) == 2;
    const TDataInfomationRec r = Marking(inUse);
    EXPECT_EQ(ini.ReadString("DATASTS", "OPERATOR"), r.Operator);
    EXPECT_EQ(ini.ReadString("DATAINFO", "CODE"), r.Code);
    EXPECT_EQ(ini.ReadString("DATAINFO", "KIMATU"), r.Kimatu);
    EXPECT_EQ(ini.ReadInteger("DATAINFO", "SIWAKE", -1), r.Siwake);
    EXPECT_TRUE(ini.ValueExists("DATAINFO", "CLOUD_SHARE"));
}

// Unnamed temporary files, and the named ones of file systems that refuse those.
class InformationFileKill : public ::testing::TestWithParam<bool> {};

TEST_P(InformationFileKill, AKilledMarkingLeavesAWholeFileAndNoTemporary) {
    const bool named = GetParam();
    ScopedTempDir dir;
    const std::string folder = dir.str();
    TDataInfomation().WriteIniFile(folder, {}, Marking(false));
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::TFileWriter::ForceNamedTemporary(named);
            TDataInfomation info;
            for (bool inUse = true;; inUse = !inUse) info.WriteIniFile(folder, {}, Marking(inUse));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 5000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ExpectOneWholeMarking(folder);
        // At most a recognisable temporary file (a kill between the link and the rename of an unnamed
        // one, or a named one), which the next write removes.
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "vlacc.ini" || name.rfind(platform::kTemporaryPrefix, 0) == 0) << name;
        }
    }
    // The next write in the folder removes what killed writers left.
    TDataInfomation().WriteIniFile(folder, {}, Marking(false));
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"vlacc.ini"});
    ExpectOneWholeMarking(folder);
}

std::string TemporaryKind(const ::testing::TestParamInfo<bool>& param) {
    return param.param ? "Named" : "Unnamed";
}

INSTANTIATE_TEST_SUITE_P(Temporary, InformationFileKill, ::testing::Values(false, true), TemporaryKind);

}  // namespace
