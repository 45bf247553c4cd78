// The data module against the Firebird server on 127.0.0.1:3050 (client/server mode). Runs only with
// RENDO_TEST_SERVER=1 (scripts/test starts the server and sets it).
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "DMTestEnv.h"
#include "db/DataInfomation.h"

namespace fs = std::filesystem;

namespace {

bool ServerTestsWanted() {
    const char* v = std::getenv("RENDO_TEST_SERVER");
    return v && std::string(v) == "1";
}

// The server runs as user "firebird": it must reach and write every database file of the tree.
void HandToServer(const fs::path& root) {
    const passwd* pw = getpwnam("firebird");
    ASSERT_NE(pw, nullptr);
    for (fs::path p = root; p.has_relative_path() && p != p.root_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        ASSERT_EQ(chown(e.path().c_str(), pw->pw_uid, pw->pw_gid), 0) << e.path();
    }
    ASSERT_EQ(chown(root.c_str(), pw->pw_uid, pw->pw_gid), 0);
}

class DMServerTest : public DMTestBase {
  protected:
    void SetUp() override {
        if (!ServerTestsWanted()) GTEST_SKIP() << "RENDO_TEST_SERVER is not 1";
        DMTestBase::SetUp();
    }
};

TEST_F(DMServerTest, ConnectsOverTcpAndReadsTheLockOfTheDataList) {
    auto o = OneDataSet();
    o.DataSets[0].SHOUGOU = "サーバー商事";
    // Built and opened once locally; then the server takes the files over.
    Build(o);
    dm->AccDefDisConnect();
    HandToServer(dir_.path());
    TSystemDef& def = SystemDef();
    def.ConnectionMode = 1;
    def.HostName = "localhost";  // not "127.0.0.1": the server form of the names
    ASSERT_TRUE(dm->fnAccDefConnected({}, true)) << (ui().messages.empty() ? "" : ui().messages[0].text);
    EXPECT_EQ(dm->IBDatabaseDEF().ConnectionString().rfind("localhost:", 0), 0u);
    ASSERT_TRUE(dm->fnGetSysDef());

    const auto& ds = Data();
    fs::remove(ds.InfoFile);
    ASSERT_TRUE(dm->fnAccDatConnected({}, ds.Folder, true))
        << (ui().messages.empty() ? "" : ui().messages[0].text);
    EXPECT_FALSE(fs::exists(ds.InfoFile));  // client/server: no information file
    ASSERT_TRUE(dm->fnGetAccInfo());
    EXPECT_EQ(AccInf().SHOUGOU, "サーバー商事");
    EXPECT_EQ(dm->fnGetDataBaseVer(), "12.0.0");
    int rec = 0, row = -1;
    dm->GetDataListRec(ds.Folder, rec, row);
    EXPECT_EQ(rec, ds.Rec);
    dm->AccDatDisConnect(ds.Folder, true, false);

    // A data list row locked by an operator is reported as locked without opening the data set.
    {
        TFbTransaction& tx = dm->IBTransactionDEF();
        tx.Start();
        TFbStatement st(tx, "UPDATE DATALIST SET DATALOCK=99 WHERE REC=:REC");
        st.SetInt("REC", ds.Rec);
        st.Execute();
        tx.Commit();
    }
    TDataInfomation info;
    info.ServerMode = 1;
    TDataInfomationRec r;
    ASSERT_TRUE(info.ReadIniFile({}, ds.Folder, r));
    EXPECT_EQ(r.Status, 3);
    EXPECT_EQ(r.OpCode, def.GroupId * 10000 + 99);
    EXPECT_EQ(r.Operator, "管理者");
    EXPECT_TRUE(ui().messages.empty());
}

}  // namespace
