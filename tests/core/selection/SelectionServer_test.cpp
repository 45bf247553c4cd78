// The data list of client/server operation against the test server. Its rows belong to every user
// of the server: they change on the server's own word about a data file, never because this client
// could not see the file or reach the server.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "../db/ServerTestEnv.h"
#include "db/DataInfomation.h"
#include "selection/DataListCtl.h"
#include "selection/DataSentaku.h"

namespace fs = std::filesystem;

namespace {

// Names the child run of the namespace case reads its installation from.
const char kChildSysDir[] = "RENDO_NS_CHILD_SYSDIR";
const char kChildDataRoot[] = "RENDO_NS_CHILD_DATAROOT";
const char kChildGroup[] = "RENDO_NS_CHILD_GROUP";
const char kChildFolder[] = "RENDO_NS_CHILD_FOLDER";

// The data list as the server holds it, one text per row.
std::vector<std::string> Rows(TDM& dm) {
    TFbTransaction& tx = dm.IBTransactionDEF();
    const bool own = !tx.Active();
    if (own) tx.Start();
    std::vector<std::string> out;
    {
        TFbStatement st(
            tx,
            "SELECT REC,ENTTEXT,SHOUGOU,PASNAME,NETDRIVE,KYOYULOCK,DATALOCK,NENDO,KISHU,DATA_STATUS "
            "FROM DATALIST ORDER BY REC",
            false);
        st.Execute();
        while (st.Fetch()) {
            std::string row;
            for (const char* c : {"REC", "ENTTEXT", "SHOUGOU", "PASNAME", "NETDRIVE", "KYOYULOCK", "DATALOCK",
                                  "NENDO", "KISHU", "DATA_STATUS"})
                row += st.AsString(c) + "|";
            out.push_back(row);
        }
    }
    if (own) tx.Commit();
    return out;
}

// Every entry brought up to date as 更新 does it.
void RefreshAll(TDataSentakuListCtl& ctl) {
    ctl.ConnectionMode = SystemDef().ConnectionMode;
    ctl.Execute(0, 1, {}, false);
    for (auto& entry : ctl.List()) RefreshSentakuEntry(ctl, entry);
}

class SelectionServerTest : public DMServerTestBase {
  protected:
    // Two data sets and a free slot, on the server.
    void BuildTwo() {
        auto o = OneDataSet();
        o.DataSets[0].ENTTEXT = "サーバー一覧名";
        o.DataSets.push_back({});
        o.DataSets[1].SHOUGOU = "第二商事";
        o.FreeSlots = 1;
        BuildOnServer(o);
        dm->Shared.SysVerMajor = 12;
    }
};

TEST_F(SelectionServerTest, ServerSaysWhetherADataFileIsThere) {
    BuildTwo();
    EXPECT_EQ(dm->DataFileState({}, Data(0).Folder, true), TDM::TFileState::Present);
    fs::remove(Data(1).DataFile);
    EXPECT_EQ(dm->DataFileState({}, Data(1).Folder, true), TDM::TFileState::Missing);
    EXPECT_TRUE(ui().messages.empty()) << FirstMessage();

    // The server's word that it is gone frees the slot; the data set that is there keeps its row.
    const auto before = Rows(*dm);
    TDataSentakuListCtl ctl;
    RefreshAll(ctl);
    const auto after = Rows(*dm);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1].rfind("2||", 0), 0u) << after[1];
}

// One value of the system database, through the server.
std::string DefValue(TDM& dm, const std::string& sql) {
    TFbTransaction& tx = dm.IBTransactionDEF();
    const bool own = !tx.Active();
    if (own) tx.Start();
    std::string out;
    {
        TFbStatement st(tx, sql, false);
        st.Execute();
        if (sql.rfind("SELECT", 0) == 0 && st.Fetch()) out = st.AsString(st.ColumnNames().at(0));
    }
    if (own) tx.Commit();
    return out;
}

// A data set of a data place is listed in DATALIST_EX: its close brings that row up to date.
TEST_F(SelectionServerTest, CloseRefreshesTheEntryOfADataPlace) {
    auto o = OneDataSet();
    o.DataPlaces.push_back({1, "東京事務所", ""});
    o.DataSets[0].DataPlace = 1;
    BuildOnServer(o);
    dm->Shared.SysVerMajor = 12;
    dm->Shared.ServerDataPlace = 1;
    const std::string where = " FROM DATALIST_EX WHERE DATAPLACEREC=1 AND REC=" + std::to_string(Data(0).Rec);
    ASSERT_EQ(DefValue(*dm, "SELECT COUNT(*)" + where), "1");
    DefValue(*dm, "UPDATE DATALIST_EX SET SHOUGOU='古い商号',NENDO=1 WHERE DATAPLACEREC=1");

    ReleaseDataSet(Data(0).Folder, true, true);
    EXPECT_TRUE(ui().messages.empty()) << FirstMessage();
    EXPECT_EQ(DefValue(*dm, "SELECT SHOUGOU" + where), "株式会社ゾルメク商事");
    EXPECT_EQ(DefValue(*dm, "SELECT NENDO" + where), "10");
}

// The server cannot be asked (its host answers on no port): "could not check", never "missing".
TEST_F(SelectionServerTest, ServerThatCannotBeAskedChangesNoRow) {
    BuildTwo();
    const auto before = Rows(*dm);
    SystemDef().HostName = "localhost/1";
    EXPECT_EQ(dm->DataFileState({}, Data(0).Folder, false), TDM::TFileState::Unknown);

    TDataSentakuListCtl ctl;
    RefreshAll(ctl);
    EXPECT_EQ(Rows(*dm), before);

    // Choosing is refused with the report of the failed connection, not "no data here".
    TDataInfomationRec rec;
    EXPECT_EQ(CheckSelectFolder(ctl.Info(), Data(0).Folder, kSyoriSelectOnly, rec), -1);
    ASSERT_FALSE(ui().messages.empty());
    EXPECT_EQ(ui().messages[0].text.rfind("ユーザーデータベースの接続処理に失敗しました。", 0), 0u)
        << ui().messages[0].text;
    for (const auto& m : ui().messages) EXPECT_EQ(m.text.find("財務データがありません"), std::string::npos);
    EXPECT_EQ(Rows(*dm), before);
}

// The data share is away for this client only (its own mount namespace has an empty folder over the
// data root) while the server still has every file: the list, a choice and the details go through
// the server, and no row of the server changes.
TEST_F(SelectionServerTest, DataShareTheClientCannotSeeChangesNoRow) {
    if (geteuid() != 0 || std::system("command -v unshare >/dev/null 2>&1") != 0) {
        if (servertest::UnderCi()) FAIL() << "the namespace case needs root and unshare";
        GTEST_SKIP() << "needs root and unshare";
    }
    BuildTwo();
    const auto before = Rows(*dm);
    const fs::path empty = dir_.path() / "empty";
    fs::create_directories(empty);
    ScopedEnv sys(kChildSysDir, inst.SysDir);
    ScopedEnv root(kChildDataRoot, inst.DataRoot);
    ScopedEnv group(kChildGroup, std::to_string(inst.GroupId));
    ScopedEnv folder(kChildFolder, Data(0).Folder);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // The namespace's mounts are made private from its root where "/" is a mount point; in a chroot it
    // is not (unshare's own propagation change fails there), and a bind that leaked out is undone below.
    const std::string command =
        "unshare --mount --propagation unchanged sh -c 'mount --make-rprivate / 2>/dev/null; "
        "mount --bind \"$0\" \"$1\" && exec \"$2\" --gtest_filter=SelectionServerNamespaceChild.*' '" +
        empty.string() + "' '" + inst.DataRoot + "' '" + self + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    if (!fs::exists(Data(0).Folder)) {
        std::system(("umount '" + inst.DataRoot + "'").c_str());
        ADD_FAILURE() << "the client's empty folder leaked into the test's own mounts";
    }
    EXPECT_EQ(Rows(*dm), before);
}

// The client's side of the case above, run in the namespace by it (skipped otherwise).
TEST(SelectionServerNamespaceChild, ListChoiceAndDetailsGoThroughTheServer) {
    const char* sysDir = std::getenv(kChildSysDir);
    if (!sysDir) GTEST_SKIP() << "run by SelectionServerTest.DataShareTheClientCannotSeeChangesNoRow";
    const std::string folder = std::getenv(kChildFolder);
    ASSERT_FALSE(fs::exists(folder)) << "the data root is still visible";
    ScriptedUI ui;
    ScopedTempDir logs;
    fixture::TInstallation seen;  // the installation as far as the client knows it
    seen.GroupId = std::atoi(std::getenv(kChildGroup));
    seen.SysDir = sysDir;
    seen.DataRoot = std::getenv(kChildDataRoot);
    FillLoggedOnSession(seen);
    TSystemDef& def = SystemDef();
    def.LogDir = logs.path();
    def.ConnectionMode = 1;
    def.HostName = "localhost";
    TDM dm;
    ASSERT_TRUE(dm.fnAccDefConnected({}, true));
    dm.Shared.SysVerMajor = 12;

    TDataSentakuListCtl ctl;
    RefreshAll(ctl);
    TDataInfomationRec rec;
    EXPECT_EQ(CheckSelectFolder(ctl.Info(), folder, kSyoriSelectOnly, rec), 1);
    EXPECT_EQ(dm.DataFileState({}, folder, true), TDM::TFileState::Present);
    TDataInfomation info;
    info.ServerMode = 1;
    ASSERT_TRUE(info.ReadIniFile({}, folder, rec));
    EXPECT_EQ(rec.Status, 1);
    EXPECT_EQ(rec.DataListName, "サーバー一覧名");
    EXPECT_TRUE(ui.AllTexts().empty()) << ui.AllTexts().at(0);
}

}  // namespace
