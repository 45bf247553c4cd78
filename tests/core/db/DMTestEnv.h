#pragma once
// A built installation with the data module running against it, for the data module's tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Installation.h"
#include "ScriptedUI.h"
#include "TestEnv.h"
#include "app/AppInfo.h"
#include "app/ProcessingHooks.h"
#include "app/ProductSettings.h"
#include "app/SystemDef.h"
#include "db/AccInfo.h"
#include "db/DM.h"
#include "db/DbError.h"
#include "db/Logon.h"
#include "db/fb/FbConnection.h"
#include "db/fb/FbStatement.h"
#include "db/fb/FbTransaction.h"
#include "util/Gengo.h"

class DMTestBase : public testing::Test {
  public:
    static TFbConnectParams Params(const std::string& path) {
        TFbConnectParams p;
        p.Path = path;
        p.User = DefaultDbUserName();
        p.Password = DefaultDbPassword();
        return p;
    }

  protected:
    static constexpr int kOperator = 99;

    void SetUp() override {}

    void TearDown() override {
        dm.reset();
        env_.reset();
        ui_.reset();
    }

    // One corporation data set with the defaults unless told otherwise.
    static fixture::TInstallationOptions OneDataSet() {
        fixture::TInstallationOptions o;
        o.DataSets.push_back({});
        return o;
    }

    // Builds the installation, points the program at it and starts the data module with the system
    // database connected and operator 99 (job level from jobLevel) logged on.
    // A second Build replaces the first installation by a new one.
    void Build(const fixture::TInstallationOptions& options, int jobLevel = 1) {
        dm.reset();
        env_.reset();
        ui_.reset();
        inst = fixture::BuildInstallation(dir_ / (instFolder_ + std::to_string(++builds_)), options);
        env_ = std::make_unique<fixture::TScopedInstallationEnv>(inst);
        ui_ = std::make_unique<ScriptedUI>();
        TSystemDef& def = SystemDef();
        def = TSystemDef{};
        def.GroupId = inst.GroupId;
        def.SysDir = inst.SysDir;
        def.DataRoot = inst.DataRoot;
        def.LocalIniFile = inst.LocalIniFile;
        def.DbUserName = DefaultDbUserName();
        def.DbPassword = DefaultDbPassword();
        def.OpCode = inst.GroupId * 10000 + kOperator;
        def.OpName = "管理者";
        def.PcName = "PC-A";
        def.LogDir = dir_ / "log";
        std::filesystem::create_directories(def.LogDir);
        ProductSettings() = TProductSettings{};
        AppInfo() = fixture::DefaultAppInfo();
        LogonInfo() = TLogonInfo{};
        LogonInfo().JobLevel = jobLevel;
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->fnAccDefConnected({}, true));
    }

    ScriptedUI& ui() { return *ui_; }
    const fixture::TBuiltDataSet& Data(std::size_t i = 0) const { return inst.DataSets.at(i); }

    // Runs statements on a database through a connection of its own.
    static void Exec(const std::string& path, const std::vector<std::string>& sql) {
        auto conn = TFbConnection::Attach(Params(path));
        TFbTransaction tx(*conn);
        tx.Start();
        for (const auto& s : sql) {
            TFbStatement st(tx, s, false);
            st.Execute();
        }
        tx.Commit();
    }

    // The first column of every row, as text.
    static std::vector<std::string> Column(const std::string& path, const std::string& sql) {
        auto conn = TFbConnection::Attach(Params(path));
        TFbTransaction tx(*conn);
        tx.Start();
        std::vector<std::string> out;
        {
            TFbStatement st(tx, sql, false);
            st.Execute();
            while (st.Fetch()) out.push_back(st.AsString(st.ColumnNames().at(0)));
        }
        tx.Commit();
        return out;
    }

    ScopedTempDir dir_;
    std::string instFolder_ = "inst";  // name of the installation's folder below dir_
    fixture::TInstallation inst;
    std::unique_ptr<TDM> dm;

  private:
    std::unique_ptr<fixture::TScopedInstallationEnv> env_;
    std::unique_ptr<ScriptedUI> ui_;
    int builds_ = 0;
};
