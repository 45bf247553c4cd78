#pragma once
// The shared-data steps of a run: a data set kept in the shared area is taken into its local working
// folder before the wizard works on it and handed back afterwards; a cloud-shared data set is brought
// down from and put back to its cloud-share area around the same steps.
#include <functional>
#include <memory>
#include <string>

class TDataSentakuListCtl;
class TDataInfomation;

// Step results.
inline constexpr int kSharedStepOk = 1;
inline constexpr int kSharedReceiveFailed = -912;
inline constexpr int kCloudReceiveFailed = -922;
inline constexpr int kCloudSendFailed = -921;
inline constexpr int kSharedSendFailed = -911;

// The data communication window's cloud-share transfer ("データ通信"). The cloud-share area is a
// folder: RENDO_CLOUD_SHARE_DIR, else "cloud" below the data root; each data set has a subfolder named
// after its data folder. Both operations show their own messages and answer 0 when done, 1 to 9 when
// they failed or refused.
class TfmDataTusin {
  public:
    static std::string CloudShareArea();
    int CloudShareReceive(const std::string& dataFolder);
    int CloudShareSend(const std::string& dataFolder);
};

class TSharedDataSteps {
  public:
    // dataOpened is the main window's flag: the data set's connection opened by page2 is open.
    explicit TSharedDataSteps(bool& dataOpened);
    ~TSharedDataSteps();
    TSharedDataSteps(const TSharedDataSteps&) = delete;
    TSharedDataSteps& operator=(const TSharedDataSteps&) = delete;

    int SharedTakeStep();
    int SharedHandBackStep();
    // kTransferDone when done or nothing to do; kTransferFailed or kTransferRefused otherwise.
    int ReceiveSharedData(bool automatic);
    int SendSharedData();
    // direction 0 receive, 1 send; 1 or -1.
    int CloudShareStep(int direction);
    bool MarkCloudLock(bool lock);

    TDataSentakuListCtl& ListCtl();
    TDataInfomation& Info();
    TfmDataTusin& DataTusin();

    // Lets pending window messages run at the end of each step (the window layer sets it).
    std::function<void()> ProcessMessages;

  private:
    void CloseDataSet();
    // Runs a step with the data set closed around it, and closes it again however the step ends.
    template <class Body>
    int AroundClosedDataSet(Body&& body);
    void InfoBox(std::initializer_list<std::string> lines);

    bool& dataOpened_;
    std::unique_ptr<TDataSentakuListCtl> ctl_;
    std::unique_ptr<TDataInfomation> info_;
    std::unique_ptr<TfmDataTusin> tusin_;
};
