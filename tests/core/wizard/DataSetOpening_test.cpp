// Opening the chosen data set for an export: the checks' questions come while the data set is still
// open, and the required data version is the export object's.
#include "wizard/DataSetOpening.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../db/DMTestEnv.h"
#include "platform/IniFile.h"

namespace {

class DataSetOpeningTest : public DMTestBase {
  protected:
    // Reads the status from the info file on disk with a new TIniFile per call, so a value seen
    // during a question and one seen afterwards are separate readings. The default of -1 marks a
    // missing entry and matches neither 1 nor 2, the values expected below.
    int InfoStatus() const { return TIniFile(Data().InfoFile).ReadInteger("DATASTS", "STATUS", -1); }
};

TEST_F(DataSetOpeningTest, AsksBeforeTheDataSetIsLetGo) {
    struct Case {
        const char* what;
        bool emptyBasicSettings;
        std::string required;
        int answer;
        TOpenDataResult result;
        std::vector<std::string> question;  // empty: none
    } cases[] = {
        {"opened", false, "12.0.0", 1, TOpenDataResult::Opened, {}},
        {"basic settings unreadable, choose again",
         true,
         "12.0.0",
         1,
         TOpenDataResult::NoBasicSettings,
         {"データの接続に失敗しました。", "データ選択画面を開き、別のデータを選択しますか？"}},
        {"basic settings unreadable, stop",
         true,
         "12.0.0",
         2,
         TOpenDataResult::NoBasicSettings,
         {"データの接続に失敗しました。", "データ選択画面を開き、別のデータを選択しますか？"}},
        {"version below the export's",
         false,
         "12.5.0",
         2,
         TOpenDataResult::OldVersion,
         {"このプログラムで処理できるデータバージョンに達していません。",
          "データバージョン:12.5.0以降のデータを選択して下さい。",
          "データ選択画面を開き、別のデータを選択しますか？"}},
    };
    for (const auto& c : cases) {
        // The installation is built again for each case, because emptying ACCDEF1 or changing the
        // status would otherwise carry over into the next one.
        Build(OneDataSet());
        if (c.emptyBasicSettings) Exec(Data().DataFile, {"DELETE FROM ACCDEF1"});
        ui().message2Answers = {c.answer};
        std::vector<std::string> asked;
        bool openWhenAsked = false;
        int statusWhenAsked = -1;
        // The handler holds references to this pass's local variables, so it has to be set again
        // for each case before the data set is opened. The start values false and -1 make the
        // later checks fail if the question never came.
        ui().onMessage2 = [&](const TMessage2InfoRec& rec) {
            if (rec.Caption != "確認") return;
            for (const auto& line : rec.Lines)
                if (!line.Text.empty()) asked.push_back(line.Text);
            openWhenAsked = dm->DatConnected();
            statusWhenAsked = InfoStatus();
        };

        const TOpenDataOutcome out = OpenDataSetForExport({}, Data().Folder, c.required);

        EXPECT_EQ(out.Result, c.result) << c.what;
        EXPECT_EQ(asked, c.question) << c.what;
        EXPECT_EQ(SystemDef().DataPath, Data().Folder) << c.what;
        // An opened data set stays connected and in use, so the checks on the question and on the
        // release below do not apply to it.
        if (c.question.empty()) {
            EXPECT_TRUE(dm->DatConnected()) << c.what;
            EXPECT_EQ(InfoStatus(), 2) << c.what;
            continue;
        }
        // Answer 1 asks for another choice and answer 2 stops. Both close the data set, so only
        // this flag tells the caller which it was.
        EXPECT_EQ(out.ChooseAgain, c.answer == 1) << c.what;
        EXPECT_TRUE(openWhenAsked) << c.what;
        EXPECT_EQ(statusWhenAsked, 2) << c.what;  // still in use while the person decides
        EXPECT_FALSE(dm->DatConnected()) << c.what;
        EXPECT_EQ(InfoStatus(), 1) << c.what;  // then released
    }
}

}  // namespace
