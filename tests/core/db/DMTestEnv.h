#pragma once
// A built installation with the data module running against it, for the data module's tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Databases.h"
#include "Installation.h"
#include "ScriptedUI.h"
#include "Session.h"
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
    static TFbConnectParams Params(const std::string& path) { return fixture::DatabaseParams(path); }

  protected:
    static constexpr int kOperator = kAdministrator;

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
        FillLoggedOnSession(inst);
        TSystemDef& def = SystemDef();
        def.PcName = "PC-A";
        def.LogDir = dir_ / "log";
        std::filesystem::create_directories(def.LogDir);
        LogonInfo().JobLevel = jobLevel;
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->fnAccDefConnected({}, true));
    }

    ScriptedUI& ui() { return *ui_; }
    const fixture::TBuiltDataSet& Data(std::size_t i = 0) const { return inst.DataSets.at(i); }

    // Runs statements on a database through a connection of its own.
    static void Exec(const std::string& path, const std::vector<std::string>& sql) {
        auto conn = AttachDatabase(path);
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
        auto conn = AttachDatabase(path);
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
