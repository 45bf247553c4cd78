// The data module and the data information against the Firebird server on 127.0.0.1:3050
// (client/server mode). Runs only with RENDO_TEST_SERVER=1 (scripts/test starts the server and sets it).
#include <filesystem>

#include "ServerTestEnv.h"
#include "db/DataInfomation.h"

namespace fs = std::filesystem;

namespace {

class DMServerTest : public DMServerTestBase {
  protected:
    // The data list's view of a data set, read through the server.
    TDataInfomationRec ReadListEntry(const std::string& host, const std::string& folder) {
        TDataInfomation info;
        info.ServerMode = 1;
        TDataInfomationRec r;
        EXPECT_TRUE(info.ReadIniFile(host, folder, r));
        return r;
    }
};

TEST_F(DMServerTest, ConnectsOverTcpAndReadsTheLockOfTheDataList) {
    auto o = OneDataSet();
    o.DataSets[0].SHOUGOU = "サーバー商事";
    BuildOnServer(o);
    TSystemDef& def = SystemDef();
    EXPECT_EQ(dm->IBDatabaseDEF().ConnectionString().rfind("localhost:", 0), 0u);

    const auto& ds = Data();
    fs::remove(ds.InfoFile);
    ASSERT_TRUE(ConnectDataSetInUse({}, ds.Folder)) << FirstMessage();
    EXPECT_EQ(dm->IBDatabaseDAT().ConnectionString(), "localhost:" + ds.DataFile);
    EXPECT_FALSE(fs::exists(ds.InfoFile));  // client/server: no information file
    ASSERT_TRUE(dm->fnGetAccInfo());
    EXPECT_EQ(AccInf().SHOUGOU, "サーバー商事");
    EXPECT_EQ(dm->fnGetDataBaseVer(), "12.0.0");
    int rec = 0, row = -1;
    dm->GetDataListRec(ds.Folder, rec, row);
    EXPECT_EQ(rec, ds.Rec);
    EXPECT_EQ(row, 0);
    dm->GetDataListRec(ds.Folder + "x", rec, row);
    EXPECT_EQ(rec, 0);
    ReleaseDataSet(ds.Folder, true, false);

    // A data list row locked by an operator is reported as locked without opening the data set.
    {
        TFbTransaction& tx = dm->IBTransactionDEF();
        tx.Start();
        TFbStatement st(tx, "UPDATE DATALIST SET DATALOCK=99 WHERE REC=:REC");
        st.SetInt("REC", ds.Rec);
        st.Execute();
        tx.Commit();
    }
    const TDataInfomationRec r = ReadListEntry({}, ds.Folder);
    EXPECT_EQ(r.Status, 3);
    EXPECT_EQ(r.OpCode, def.GroupId * 10000 + 99);
    EXPECT_EQ(r.Operator, "管理者");
    EXPECT_EQ(r.DataListName, ds.ListName);
    EXPECT_TRUE(ui().messages.empty());
}

// Without a lock the entry is read from the data set itself through the server, and whether someone
// works on it is the server's answer: a data set another client has open is "in use".
TEST_F(DMServerTest, DataListEntryIsFreeOrInUseAsTheServerSeesIt) {
    auto o = OneDataSet();
    o.DataSets[0].SHOUGOU = "株式会社サーバー";
    o.DataSets[0].ENTTEXT = "サーバー一覧名";
    o.DataSets.push_back({});
    o.DataSets[1].SHOUGOU = "第二商事";
    BuildOnServer(o);

    for (const std::string host : {"", "localhost"}) {
        SCOPED_TRACE("host '" + host + "'");
        const TDataInfomationRec free = ReadListEntry(host, Data(0).Folder);
        EXPECT_EQ(free.Status, 1);
        EXPECT_EQ(free.OpCode, 0);
        EXPECT_EQ(free.DataListName, "サーバー一覧名");
        EXPECT_EQ(free.Shougou, "株式会社サーバー");
        EXPECT_EQ(free.Kishu, "2023/04/01");
        EXPECT_EQ(free.Kimatu, "2024/03/31");
        EXPECT_EQ(free.VerMajor, 12);
        EXPECT_EQ(free.Version2, "20版");

        auto other = OtherClient(Data(0).DataFile);
        EXPECT_EQ(ReadListEntry(host, Data(0).Folder).Status, 2);
        // Only the data set the other client has open.
        EXPECT_EQ(ReadListEntry(host, Data(1).Folder).Status, 1);
        other.reset();
        EXPECT_EQ(ReadListEntry(host, Data(0).Folder).Status, 1);
    }
    // Reading the list leaves the data set closed and the system database as it was.
    EXPECT_FALSE(dm->DatConnected());
    EXPECT_TRUE(dm->DefConnected());
    EXPECT_TRUE(ui().messages.empty()) << FirstMessage();
}

TEST_F(DMServerTest, DataListReadingConnectsTheSystemDatabaseOnlyForItself) {
    BuildOnServer(OneDataSet());
    dm->AccDefDisConnect();
    const TDataInfomationRec r = ReadListEntry("localhost", Data().Folder);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Shougou, "株式会社ゾルメク商事");
    EXPECT_FALSE(dm->DefConnected());
    EXPECT_FALSE(dm->DatConnected());
    EXPECT_TRUE(ui().messages.empty()) << FirstMessage();
}

// A data set whose file the server cannot open is listed as not openable, after the connection
// failure has been shown.
TEST_F(DMServerTest, DataListEntryOfAMissingDataFileIsNotOpenable) {
    BuildOnServer(OneDataSet());
    fs::remove(Data().DataFile);
    const TDataInfomationRec r = ReadListEntry({}, Data().Folder);
    EXPECT_EQ(r.Status, 0);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].text.rfind("ユーザーデータベースの接続処理に失敗しました。", 0), 0u)
        << ui().messages[0].text;
    EXPECT_TRUE(dm->DefConnected());
}

// The server lists the databases attached by anyone; the program's own connection counts unless it
// is set aside for the question.
TEST_F(DMServerTest, AttachedDatabasesAsTheServerListsThem) {
    BuildOnServer(OneDataSet());
    const std::string folder = Data().Folder;
    struct Case {
        const char* name;
        bool ownOpen;
        bool other;
        bool keepOwn;
        bool expected;
    };
    const Case cases[] = {
        {"nobody", false, false, false, false},
        {"own kept", true, false, true, true},
        {"own set aside", true, false, false, false},
        {"other client", false, true, false, true},
        {"other client, own set aside", true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ownOpen) {
            ASSERT_TRUE(dm->fnAccDatConnected({}, folder)) << FirstMessage();
        } else {
            dm->AccDatDisConnect();
        }
        std::unique_ptr<TFbConnection> other;
        if (c.other) other = OtherClient(Data().DataFile);
        for (const std::string host : {"", "localhost"})
            EXPECT_EQ(dm->AccDatInConnection(1, host, c.keepOwn, folder), c.expected)
                << "host '" << host << "'";
        // The own connection is back and works.
        EXPECT_EQ(dm->DatConnected(), c.ownOpen);
        if (c.ownOpen) {
            EXPECT_EQ(dm->fnGetDataBaseVer(), "12.0.0");
        }
    }
    dm->AccDatDisConnect();

    // The system database: this program's own connection is the only one.
    EXPECT_TRUE(dm->AccDatInConnection(0, {}, true, SystemDef().SysDir));
    EXPECT_FALSE(dm->AccDatInConnection(0, {}, false, SystemDef().SysDir));
    EXPECT_TRUE(dm->DefConnected());
    EXPECT_FALSE(dm->AccDatInConnection(1, {}, true, ""));
    EXPECT_TRUE(ui().messages.empty()) << FirstMessage();
}

}  // namespace
