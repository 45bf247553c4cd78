#pragma once
// Page2's choice of the accounting data set: the selection window launched by its registered name,
// the opening of the chosen data set with its checks (connection, basic settings, rights, data
// version) under the "接続中" progress window, every "choose again" confirmation, and the summary
// lines of the opened data set.
#include <functional>
#include <string>
#include <utility>
#include <vector>

class TComDataExport;

inline constexpr const char* kDataSelectionName = "QvDataSenkaku";
inline constexpr const char* kMsgNoDataChosen =
    "会計データの選択が行われていません。\r「データ選択を開く」ボタンを押して選択して下さい。";
inline constexpr const char* kMsgNotPersonalData =
    "指定された会計データは個人データではありません。\rもう一度、選びなおしてください。\r";

// One line of the page's information list: key and value.
using TDataInfoLine = std::pair<std::string, std::string>;

class TDataSelection {
  public:
    explicit TDataSelection(const TComDataExport& exporter);

    // The connection opened by this page is open.
    bool DataOpened = false;
    // The data folder in use before the current selection.
    std::string PrevDataPath;
    // A take of shared data succeeded in this run; the hand-back is due.
    bool SharedDataTaken = false;

    // The shared-data steps around an opening; each gives 1 on success. Until they are wired the
    // steps only close the data set's connection, as the real ones leave it.
    std::function<int()> SharedTakeStep;
    std::function<int()> SharedHandBackStep;

    // The selection window's parameter text for processing type syoriType, lines joined by CR.
    std::string SelectionParams(int syoriType) const;

    // The choose-and-open loop; true when a data set is open and passed every check.
    bool OpenDataSelection(int syoriType, bool askFirst);

    // The button: chooses and opens, then fills lines with the summary of the opened data set. After
    // a cancelled or failed choice the lines are cleared and the data set is released.
    void ChooseFromButton(std::vector<TDataInfoLine>& lines);

    // The information list of the opened data set (basic settings of AccInf()).
    static std::vector<TDataInfoLine> DataInfoLines();

  private:
    int TakeStep();
    int HandBackStep();
    void CloseFree();

    const TComDataExport& exporter_;
};

// Leaving page2 with Next: a data set must be chosen and shown (listRows counts the list's title
// row). False after the warning.
bool CheckDataChosen(std::size_t listRows);
// The product's data type rule when page2 is left ("ST", "ST_G": personal data only). False after
// the warning.
bool CheckDataTypeForProduct(const TComDataExport& exporter);
