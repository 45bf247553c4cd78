// Page2's choose-and-open loop with the selection window and the shared-data steps scripted: which
// data set ends open after a second choice that was cancelled, refused or could not be taken.
#include "wizard/DataSelection.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "../db/DMTestEnv.h"
#include "export/HojinZeiGenkaDataExport.h"
#include "platform/IniFile.h"

namespace {

// Data sets of the installation, by index.
enum : std::size_t { kGood, kOther, kBroken, kOldVersion, kNoBasics, kNoTake };

class DataSelectionTest : public DMTestBase {
  protected:
    void SetUp() override {
        DMTestBase::SetUp();
        fixture::TInstallationOptions o;
        for (int i = 0; i < 6; ++i) o.DataSets.push_back({});
        o.DataSets[kOldVersion].Version = "11.9.9";
        o.DataSets[kNoBasics].AccDef1Row = false;
        Build(o);
        exporter_ = std::make_unique<THojinZeiGenkaDataExport>("", 0);
        Prepare();
    }

    // A new page with nothing chosen; every data set free and whole again.
    void Prepare() {
        if (dm->DatConnected()) dm->AccDatDisConnect();
        const std::string gone = Data(kBroken).DataFile + ".gone";
        if (std::filesystem::exists(gone)) std::filesystem::rename(gone, Data(kBroken).DataFile);
        for (std::size_t i = 0; i < inst.DataSets.size(); ++i)
            TIniFile(Data(i).InfoFile).WriteInteger("DATASTS", "STATUS", 1);
        SystemDef().DataPath.clear();
        SystemDef().DataVersion.clear();
        ui().messages2.clear();
        ui().message2Answers.clear();
        choices_.clear();
        taken_.clear();
        handedBack_.clear();
        launches_ = 0;
        selection_ = std::make_unique<TDataSelection>(*exporter_);
        // The selection window: each launch takes the next folder of the script; "" cancels.
        HostHooks().LaunchProcessing = [this](const std::string&, int, const std::string&) {
            ++launches_;
            // More questions than the script has: a loop that would ask for ever.
            if (choices_.empty()) throw std::runtime_error("the selection window opened once too often");
            const std::string folder = choices_.front();
            choices_.pop_front();
            if (folder.empty()) return 2;
            SystemDef().DataPath = folder;
            return 1;
        };
        // The shared-data steps close the data set as the real ones do. Taking the broken data set
        // takes its database away: it was connected when chosen, but cannot be opened for the work.
        selection_->SharedTakeStep = [this] {
            const std::string folder = SystemDef().DataPath;
            taken_.push_back(Name(folder));
            CloseLikeTheSteps();
            if (folder == Data(kNoTake).Folder) return -912;
            if (folder == Data(kBroken).Folder)
                std::filesystem::rename(Data(kBroken).DataFile, Data(kBroken).DataFile + ".gone");
            return 1;
        };
        selection_->SharedHandBackStep = [this] {
            handedBack_.push_back(Name(SystemDef().DataPath));
            CloseLikeTheSteps();
            return 1;
        };
    }

    void CloseLikeTheSteps() {
        if (dm->DatConnected()) dm->AccDatDisConnect();
        selection_->DataOpened = false;
    }

    std::string Name(const std::string& folder) const {
        for (std::size_t i = 0; i < inst.DataSets.size(); ++i)
            if (Data(i).Folder == folder) return kNames[i];
        return folder.empty() ? "(none)" : folder;
    }

    int InfoStatus(std::size_t i) const {
        return TIniFile(Data(i).InfoFile).ReadInteger("DATASTS", "STATUS", -1);
    }

    static constexpr const char* kNames[] = {"good", "other", "broken", "old", "nobasics", "notake"};

    std::unique_ptr<THojinZeiGenkaDataExport> exporter_;
    std::unique_ptr<TDataSelection> selection_;
    std::deque<std::string> choices_;
    int launches_ = 0;
    std::vector<std::string> taken_;
    std::vector<std::string> handedBack_;
};

TEST_F(DataSelectionTest, SecondChoiceEndsOnTheRightDataSet) {
    struct Case {
        const char* what;
        std::vector<std::size_t> second;  // the second click's choices; kNone cancels
        std::vector<int> answers;         // to the "choose again" questions
        bool result;
        const char* open;  // the chosen data set afterwards; nullptr: not looked at
        std::vector<std::string> taken;
        std::vector<std::string> handedBack;
        int questions;
    };
    constexpr std::size_t kNone = 99;
    const Case cases[] = {
        {"cancelled: the earlier data set is opened again",
         {kNone},
         {},
         true,
         "good",
         {"good", "good"},
         {"good"},
         0},
        {"another one chosen", {kOther}, {}, true, "other", {"good", "other"}, {"good"}, 0},
        {"could not be connected for the work, choose again, cancelled: the earlier one, not the broken one",
         {kBroken, kNone},
         {1},
         true,
         "good",
         {"good", "broken", "good"},
         {"good", "broken"},
         1},
        {"basic settings unreadable when chosen, choose again, cancelled",
         {kNoBasics, kNone},
         {1},
         true,
         "good",
         {"good", "good"},
         {"good"},
         1},
        {"take failed: asked again without a question, another one chosen",
         {kNoTake, kOther},
         {},
         true,
         "other",
         {"good", "notake", "other"},
         {"good"},
         0},
        {"version refused, choose again, cancelled: the refused one is the earlier one now, refused again",
         {kOldVersion, kNone},
         {1, 2},
         false,
         nullptr,
         {"good", "old", "old"},
         {"good", "old", "old"},
         2},
    };
    for (const auto& c : cases) {
        Prepare();
        choices_ = {Data(kGood).Folder};
        ASSERT_TRUE(selection_->OpenDataSelection(3, true)) << c.what;
        ASSERT_EQ(selection_->PrevDataPath, Data(kGood).Folder) << c.what;

        for (std::size_t i : c.second) choices_.push_back(i == kNone ? std::string() : Data(i).Folder);
        ui().message2Answers = {c.answers.begin(), c.answers.end()};
        ui().messages2.clear();
        const bool result = selection_->OpenDataSelection(3, true);

        EXPECT_EQ(result, c.result) << c.what;
        if (c.open) {
            EXPECT_EQ(Name(SystemDef().DataPath), c.open) << c.what;
        }
        EXPECT_EQ(dm->DatConnected(), c.result) << c.what;
        if (c.result) {
            EXPECT_EQ(dm->DatFolder(), SystemDef().DataPath) << c.what;
        }
        EXPECT_EQ(taken_, c.taken) << c.what;
        EXPECT_EQ(handedBack_, c.handedBack) << c.what;
        EXPECT_EQ(static_cast<int>(ui().messages2.size()), c.questions) << c.what;
        EXPECT_TRUE(choices_.empty()) << c.what << ": every choice was asked for";
        // Only the data set left open is marked in use.
        for (std::size_t i : {kGood, kOther, kNoBasics})
            EXPECT_EQ(InfoStatus(i), c.result && c.open && Name(Data(i).Folder) == c.open ? 2 : 1)
                << c.what << " " << kNames[i];
    }
}

TEST_F(DataSelectionTest, FailedTakeOnTheFirstChoiceAsksAgain) {
    choices_ = {Data(kNoTake).Folder, Data(kGood).Folder};
    EXPECT_TRUE(selection_->OpenDataSelection(3, true));
    EXPECT_EQ(launches_, 2);
    EXPECT_TRUE(ui().messages2.empty());
    EXPECT_EQ(SystemDef().DataPath, Data(kGood).Folder);
    EXPECT_EQ(taken_, (std::vector<std::string>{"notake", "good"}));

    // Cancelled after a failed take, with nothing taken before: nothing is chosen.
    Prepare();
    choices_ = {Data(kNoTake).Folder, ""};
    EXPECT_FALSE(selection_->OpenDataSelection(3, true));
    EXPECT_TRUE(SystemDef().DataPath.empty());
    EXPECT_TRUE(selection_->PrevDataPath.empty());
    EXPECT_FALSE(dm->DatConnected());
}

}  // namespace
