#pragma once
// The wizard's main window: the page notebook with Back, Next/Finish and Cancel, the page objects of
// the product in force (Form1Pages.h), the logon at the first show, and the release, the remembered
// settings and the caller's end notification when it goes.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Form1Pages.h"
#include "wizard/CommandLine.h"
#include "wizard/DataSelection.h"
#include "wizard/Summary.h"

class QPushButton;
class QTimer;
class TComDataExport;
class TDM;
class TSharedDataSteps;
class TxWizard;

class TForm1 : public QWidget, private IWizardPageHost {
    Q_OBJECT

  public:
    // Creates the export object from the output file of the command line and the caller's value.
    using TExportFactory = std::function<std::unique_ptr<TComDataExport>(const std::string& outputFile,
                                                                         std::int32_t launchValue)>;

    // Runs the creation steps: hooks, command line, application information, export object and its
    // checks, the pages of the product. Check Created() afterwards: false means the program stops.
    explicit TForm1(const std::vector<std::string>& args, TExportFactory exportFactory = {},
                    QWidget* parent = nullptr);
    // The destruction steps: remembered settings, hooks cleared, the caller enabled and notified.
    ~TForm1() override;

    bool Created() const { return created_; }
    // Folders, local settings, title and data module; false after the failure message.
    bool StartupPrepare();
    // The program ended without the close steps (preparation, logon or operator settings failed).
    bool ApplicationEnded() const { return ended_; }

    int ResultCode() const { return FResultCode; }
    // The link file is being written (Finish): a close request then stops the writing first.
    bool Finishing() const { return finishing_; }
    // A stop request (SIGINT, SIGTERM) taken at the window's own event loop: the window closes as its
    // confirmed Cancel would.
    void CloseOnStopRequest();
    bool LoggedOn() const { return FLoggedOn; }
    bool Child() const override { return args_.Child; }
    const TLaunchArgs& LaunchArgs() const { return args_; }
    const std::string& DocumentsDir() const override { return FDocumentsDir; }
    const std::string& InitErrorText() const { return FInitErrorText; }
    TComDataExport& Export() const override { return *FExport; }
    TDataSelection& Selection() const override { return *selection_; }
    TxWizard* Wizard1() const override { return wizard_; }

    // Page actions, callable as the buttons call them.
    void btnDataSentakuClick();
    void BitBtn4aClick();
    void btnCancelClick();
    // The confirmation page's look at the lines the finish would write.
    void btnPreviewClick();
    // Rebuilds the summary of the confirmation page.
    void BuildSummaryText() override;

    // The two 100 ms one-shot timers: the pending processing request is launched; a window is closed.
    QTimer* TimerSyoriKidou() const { return timerSyoriKidou_; }
    QTimer* TimerFormClose() const { return timerFormClose_; }
    void CloseWindowLater(QWidget* window);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    bool RunCreationSteps(const std::vector<std::string>& args, const TExportFactory& exportFactory);
    void BuildWindow();
    // The page's widget and its object go together.
    void RemovePage(const char* name);
    void RemovePages();
    void FirstShow();
    void EndApplication();
    void CloseByProgram();
    void Wizard1NextClicking(bool& allow);
    void Wizard1NextClick(bool finalState);
    void Wizard1PageChanged();
    // The object of the page in force; null only while the notebook is empty.
    TWizardPage* CurrentPage() const;
    // The page object of kind P, null when the product or the start mode removed it.
    template <class P>
    P* PageOf() const;
    const std::string& SystemDrive() const override { return FSystemDrive; }
    void DataSetOpened() override;

    // Declared first: the data module outlives everything the window frees.
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<TComDataExport> FExport;
    std::unique_ptr<TDataSelection> selection_;
    // Holds selection_'s DataOpened flag: freed before it.
    std::unique_ptr<TSharedDataSteps> shared_;

    TLaunchArgs args_;
    std::string FSystemDrive;
    int FResultCode = 2;
    bool FLoggedOn = false;
    std::string FInitErrorText;
    std::string FDocumentsDir;
    bool created_ = false;
    bool ended_ = false;
    bool shownOnce_ = false;
    bool ran_ = false;
    bool closingByProgram_ = false;
    bool finishing_ = false;
    bool closeDuringFinish_ = false;

    TxWizard* wizard_ = nullptr;
    // In the designed order, as in the notebook.
    std::vector<std::unique_ptr<TWizardPage>> pages_;
    QPushButton* button1_ = nullptr;  // Back
    QPushButton* button2_ = nullptr;  // Next / Finish
    QPushButton* btnCancel_ = nullptr;
    QTimer* timerSyoriKidou_ = nullptr;
    QTimer* timerFormClose_ = nullptr;
};
