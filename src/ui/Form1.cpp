/*
 * Runs the wizard window from creation to the caller's notification. The constructor builds every
 * page and removes those that the start mode and product do not use; later calls find a page by
 * its widget or type. The first show starts the logon, and after it the notebook's events go to
 * the current page's Leave and Enter. StartupPrepare creates the data module, so it must run
 * before that logon. FResultCode starts as failure, is changed by cancelling, closing or the
 * finish step, and is handed to the caller at the end of the destructor.
 */
#include "Form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "Form1CalcPages.h"
#include "LogonBox.h"
#include "QtUserInterface.h"
#include "app/AppInfo.h"
#include "app/LocalSettings.h"
#include "app/Startup.h"
#include "app/SystemDef.h"
#include "app/UserInterface.h"
#include "controls/Wizard.h"
#include "db/DM.h"
#include "db/DataVerify.h"
#include "export/ExportProductCheck.h"
#include "export/HojinZeiGenkaDataExport.h"
#include "platform/Folders.h"
#include "platform/Platform.h"
#include "platform/Signals.h"
#include "selection/ProcessingRegistry.h"
#include "wizard/SharedDataSteps.h"
#include "wizard/WizardSteps.h"

namespace {

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

constexpr int kClientWidth = kWizardWidth;
constexpr int kClientHeight = 439;
constexpr int kPageHeight = kWizardPageHeight;

const char* const kCancelQuestion =
    "[キャンセル]ボタンが押されました。\r連動データの作成ウィザードを終了してもよろしいですか？\r";

}  // namespace

TForm1::TForm1(const std::vector<std::string>& args, TExportFactory exportFactory, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form1"));
    // Started by the data module's OnPendingProcessing hook. The request is thus launched from the
    // event loop, not from inside the call that raised it.
    timerSyoriKidou_ = new QTimer(this);
    timerSyoriKidou_->setObjectName(QStringLiteral("TimerSyoriKidou"));
    timerSyoriKidou_->setInterval(100);
    timerSyoriKidou_->setSingleShot(true);
    connect(timerSyoriKidou_, &QTimer::timeout, this, [] {
        if (DMExists()) DM().FirePendingProcessing();
    });
    // Has no fixed target: CloseWindowLater connects the window to close before each start.
    timerFormClose_ = new QTimer(this);
    timerFormClose_->setObjectName(QStringLiteral("TimerFormClose"));
    timerFormClose_->setInterval(100);
    timerFormClose_->setSingleShot(true);
    created_ = RunCreationSteps(args, exportFactory);
}

TForm1::~TForm1() {
    // The page objects go before the notebook that holds their widgets: its last page changes must
    // not reach them.
    if (wizard_) wizard_->OnPageChanged = nullptr;
    timerSyoriKidou_->stop();
    timerFormClose_->stop();
    // Only a run that got past the logon has something to remember.
    if (FExport && ran_) SaveRememberedSettings(*FExport);
    FExport.reset();
    shared_.reset();
    selection_.reset();
    ClearHostHooks();
    // dm_ is the first member and is freed only after this body, so its hook, which starts a timer
    // of this window, has to be cut here.
    if (DMExists()) DM().OnPendingProcessing = nullptr;
    // Comes last, so the caller gets the final code; it also runs after failed creation steps.
    NotifyCaller(args_, FResultCode);
}

// Stops at the first step that fails and leaves created_ false. The window and its pages exist by
// then, but FExport, selection_ and shared_ may still be null.
bool TForm1::RunCreationSteps(const std::vector<std::string>& args, const TExportFactory& exportFactory) {
    // 1. The host's hooks, before anything else runs on the window.
    InstallHostHooks(&VerifyDataSet);
    // 2. Drive of the system folder (empty where the platform has no drives).
    FSystemDrive = platform::DrivePart(GetSystemFolder());
    // 3.
    FResultCode = kResultFailed;
    // Comes before the command line is read, because a child start removes a page at once and
    // needs the notebook for that.
    BuildWindow();
    wizard_->SetActivePage(QStringLiteral("page1"));
    // 4. The command line.
    switch (ParseCommandLine(args, args_)) {
        case TCommandLineResult::Alone:
            break;
        case TCommandLineResult::Child:
            platform::EnableWindow(args_.ParentWnd, false);
            RemovePage("page4");
            break;
        case TCommandLineResult::Invalid:
            UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok, kMsgBadArguments);
            return false;
    }
    // 5.–7. AppInfo.ini, the partner edition, the product settings.
    if (!LoadApplicationInformation()) return false;
    // 8.–9. The export object and the installed product's version.
    if (exportFactory)
        FExport = exportFactory(args_.CmdOutputFile, args_.NotifyParam);
    else
        FExport = std::make_unique<THojinZeiGenkaDataExport>(args_.CmdOutputFile, args_.NotifyParam);
    if (!CheckExportProduct(*FExport)) return false;
    selection_ = std::make_unique<TDataSelection>(*FExport);
    shared_ = std::make_unique<TSharedDataSteps>(selection_->DataOpened);
    // The connection just closed settles while the window's messages run.
    shared_->ProcessMessages = [] { QApplication::processEvents(); };
    // shared_ needs the DataOpened flag of selection_ and is therefore built second; selection_
    // reaches it through these two hooks.
    selection_->SharedTakeStep = [this] { return shared_->SharedTakeStep(); };
    selection_->SharedHandBackStep = [this] { return shared_->SharedHandBackStep(); };
    // 10.
    FDocumentsDir = ExcludeTrailingSeparator(GetDocumentsFolder());
    setWindowTitle(Q(FExport->WindowTitle()));
    // 11.–13.
    RemovePages();
    // Runs after the removal, so only the pages that stay adapt to the product.
    for (const auto& page : pages_) page->ApplyProduct();
    return true;
}

// The :: picks the free function, which this member of the same name hides. The callback reads
// FExport, so the creation steps must have succeeded.
bool TForm1::StartupPrepare() {
    return ::StartupPrepare(FInitErrorText, [this] {
        const QString title = Q(FExport->WindowTitle());
        QApplication::setApplicationName(title);
        setWindowTitle(title);
        dm_ = std::make_unique<TDM>();
        dm_->OnPendingProcessing = [this] { timerSyoriKidou_->start(); };
    });
}

void TForm1::BuildWindow() {
    setFont(MainWindowFont());
    setFixedSize(kClientWidth, kClientHeight);
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    // The screen metrics the shared windows read.
    SystemDef().CaptionHeight = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    SystemDef().FrameHeight = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    SystemDef().MenuHeight = style()->pixelMetric(QStyle::PM_MenuBarItemSpacing) + fontMetrics().height();

    wizard_ = new TxWizard(this);
    wizard_->setObjectName(QStringLiteral("Wizard1"));
    wizard_->setGeometry(0, 0, kClientWidth, kPageHeight);
    // The designed order; the product and the start mode remove some of them.
    IWizardPageHost& host = *this;
    // pages_ and the notebook are filled from this one list, which keeps both in the same order.
    pages_.push_back(std::make_unique<TOpeningPage>(host));
    pages_.push_back(std::make_unique<TDataChoicePage>(host));
    pages_.push_back(std::make_unique<TPeriodPage>(host));
    pages_.push_back(std::make_unique<TOverviewStylePage>(host));
    pages_.push_back(std::make_unique<TEmptyPage>(host, "page6"));
    pages_.push_back(std::make_unique<TEmptyPage>(host, "page7", true));
    pages_.push_back(std::make_unique<TEquityPage>(host));
    pages_.push_back(std::make_unique<TEmptyPage>(host, "page8"));
    pages_.push_back(std::make_unique<TOutputFilePage>(host));
    pages_.push_back(std::make_unique<TSummaryPage>(host));
    for (const auto& page : pages_) wizard_->AddPage(page->Name(), page->Build(wizard_));

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(8, kPageHeight + 4, kClientWidth - 16, 2);

    // 439 - 25 - 14 = 400: the buttons are 25 high and end 14 pixels above the lower edge.
    const int y = kClientHeight - 25 - 14;
    button1_ = new QPushButton(this);
    button1_->setObjectName(QStringLiteral("Button1"));
    // The buttons are placed from the right edge: Cancel ends 16 pixels before it, Next 18 pixels
    // before Cancel, and Back 6 pixels before Next.
    button1_->setGeometry(kClientWidth - 3 * 75 - 40, y, 75, 25);
    button2_ = new QPushButton(this);
    button2_->setObjectName(QStringLiteral("Button2"));
    button2_->setGeometry(kClientWidth - 2 * 75 - 34, y, 75, 25);
    button2_->setDefault(true);
    btnCancel_ = new QPushButton(Q("ｷｬﾝｾﾙ"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setGeometry(kClientWidth - 75 - 16, y, 75, 25);

    wizard_->SetNextButton(button2_);
    wizard_->SetBackButton(button1_);
    wizard_->SetCancelButton(btnCancel_);
    // Asked before the step is taken: setting allow to false keeps the wizard on its page.
    wizard_->OnNextClicking = [this](TxWizard*, bool, bool& allow) { Wizard1NextClicking(allow); };
    wizard_->OnNextClick = [this](TxWizard*, bool finalState) { Wizard1NextClick(finalState); };
    // Set after the pages are in, so adding them calls no page's Enter.
    wizard_->OnPageChanged = [this](TxWizard*) { Wizard1PageChanged(); };
    wizard_->OnCancelClick = [this](TxWizard*) { btnCancelClick(); };
    // Tab order: the page, then Back, Next, Cancel.
    setTabOrder(button1_, button2_);
    setTabOrder(button2_, btnCancel_);
}

void TForm1::RemovePage(const char* name) {
    const QString caption = QString::fromLatin1(name);
    // A page that is already gone ends here. A child start relies on this, as page4 is removed
    // with the command line and again in RemovePages.
    if (!wizard_->RemovePage(caption)) return;
    std::erase_if(pages_, [&](const auto& page) { return page->Name() == caption; });
}

// The codes are compared whole, so "HJ" and "HJ_G" differ: "HJ" keeps page3 and page9 and loses
// page10, while "HJ_G" loses all three. "UG_G" keeps page3 and page10 and loses page9.
void TForm1::RemovePages() {
    const std::string& code = FExport->ProductCode();
    if (args_.Child) RemovePage("page4");
    for (const char* page : {"page6", "page7", "page8"}) RemovePage(page);
    if (code != "HJ" && code != "RC") RemovePage("page9");
    if (code == "HJ_G" || code == "ST_G" || code == "RC_G") RemovePage("page3");
    if (code != "UG_G") RemovePage("page10");
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window can be shown more than once, but the logon must run once, and not at all after
    // failed creation steps.
    if (shownOnce_ || !created_) return;
    shownOnce_ = true;
    // The logon is modal: it runs once the window is on the screen.
    QTimer::singleShot(0, this, &TForm1::FirstShow);
}

void TForm1::FirstShow() {
    repaint();
    SystemDef().AppName = kStartupAppName;
    {
        // The block destroys the logon box before AccDefDisConnect runs, since the box was given
        // the data module's logon database.
        TLogonBox logon(DM().LogonDatabase(), this);
        // A box that is not ready is not opened and counts as a refused logon.
        FLoggedOn = logon.Ready() && logon.exec() == QDialog::Accepted;
    }
    if (!FLoggedOn) {
        DM().AccDefDisConnect();
        EndApplication();
        return;
    }
    // Set before the operator settings are loaded, so the destructor saves the remembered settings
    // even when that load fails.
    ran_ = true;
    if (!LoadOperatorSettings()) {
        FLoggedOn = false;  // the logon record is gone already
        EndApplication();
        return;
    }
    // The first page is already in force and no page change follows, so its Enter is called here,
    // now that the operator's settings are loaded.
    Wizard1PageChanged();
}

// Hides the window and quits without calling close(), so FResultCode keeps the failure set at
// creation.
void TForm1::EndApplication() {
    ended_ = true;
    hide();
    QApplication::quit();
}

// The flag tells closeEvent that FResultCode is already decided. close() runs closeEvent before it
// returns, so the flag can be lowered right after.
void TForm1::CloseByProgram() {
    closingByProgram_ = true;
    close();
    closingByProgram_ = false;
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (finishing_) {
        // Not under the running export: the writing stops at its next line, drops the new file, and
        // the window closes once the finish step has let go of the data set.
        event->ignore();
        // Remembered for Wizard1NextClick, which closes the window once the finish step has
        // returned.
        closeDuringFinish_ = true;
        platform::RequestStopWithoutSignal();
        return;
    }
    // The system's close command cancels the run.
    if (!closingByProgram_) FResultCode = kResultCancelled;
    // The sharing steps are passed as functions, so they run only if and when ReleaseOnClose calls
    // them.
    ReleaseOnClose(
        selection_->DataOpened, FLoggedOn,
        {[this] { return shared_->CloudShareStep(1); }, [this] { return shared_->SendSharedData(); }});
    event->accept();
}

void TForm1::btnCancelClick() {
    if (UI().ShowMessage(TMsgKind::Information, TMsgButtons::YesNo, kCancelQuestion) != TMsgResult::Yes)
        return;
    // Has to be set here, because closeEvent leaves the code alone when the program closes the
    // window.
    FResultCode = kResultCancelled;
    CloseByProgram();
}

TWizardPage* TForm1::CurrentPage() const {
    const QWidget* current = wizard_->currentWidget();
    for (const auto& page : pages_)
        if (page->Widget() == current) return page.get();
    return nullptr;
}

// Returns the first page of the type in the designed order, so it suits only types that occur
// once; TEmptyPage is used for several pages.
template <class P>
P* TForm1::PageOf() const {
    for (const auto& page : pages_)
        if (auto* p = dynamic_cast<P*>(page.get())) return p;
    return nullptr;
}

// The current page decides through Leave whether Next goes on; without a page nothing holds it
// back.
void TForm1::Wizard1NextClicking(bool& allow) {
    TWizardPage* page = CurrentPage();
    allow = !page || page->Leave();
}

void TForm1::DataSetOpened() {
    for (const auto& page : pages_) page->DataSetOpened();
}

// Removed pages are allowed for: without a TPeriodPage the summary gets null instead of
// conditions, and without a TOutputFilePage the file name comes from the export object.
void TForm1::BuildSummaryText() {
    TCalcConditions calc;
    TPeriodPage* period = PageOf<TPeriodPage>();
    if (period) calc = period->TakeConditions();
    const TOutputFilePage* output = PageOf<TOutputFilePage>();
    const std::string file = output ? output->OutputFile() : FExport->OutputFile;
    PageOf<TSummaryPage>()->ShowSummary(
        BuildSummary(*FExport, !args_.Child, file, FDocumentsDir, period ? &calc : nullptr));
}

void TForm1::Wizard1NextClick(bool finalState) {
    if (!finalState) return;
    // Raised before the finish step, so that a close arriving during the writing is turned into a
    // stop request by closeEvent.
    finishing_ = true;
    closeDuringFinish_ = false;
    // Null when another kind of user interface is in force; both switch calls are then skipped.
    auto* qtUI = dynamic_cast<QtUserInterface*>(&UI());
    if (qtUI) qtUI->LetWindowRequestsIn(true);
    TFinishResult r = RunFinishStep(*FExport, !args_.Child, FDocumentsDir, FResultCode, [this] {
        for (const auto& page : pages_) page->AfterExport();
    });
    if (qtUI) qtUI->LetWindowRequestsIn(false);
    // Must be lowered before either close below, or closeEvent would ignore it and ask for another
    // stop.
    finishing_ = false;
    // A stop asked for during this run must not carry over to a later finish.
    platform::ClearStopWithoutSignal();
    // CloseByProgram keeps this code, while the plain close() below replaces it with
    // kResultCancelled.
    FResultCode = r.ResultCode;
    if (r.Close) {
        CloseByProgram();
    } else if (closeDuringFinish_) {
        // The close came while the file was written and the finish keeps the window: close it now,
        // as the system's close command does.
        close();
    }
}

// Asks no question, unlike btnCancelClick. A window that is not visible is left as it is.
void TForm1::CloseOnStopRequest() {
    if (!isVisible()) return;
    FResultCode = kResultCancelled;
    CloseByProgram();
}

void TForm1::btnPreviewClick() {
    PageOf<TSummaryPage>()->btnPreviewClick();
}

void TForm1::Wizard1PageChanged() {
    if (TWizardPage* page = CurrentPage()) page->Enter();
}

void TForm1::btnDataSentakuClick() {
    PageOf<TDataChoicePage>()->btnDataSentakuClick();
}

void TForm1::BitBtn4aClick() {
    // The product may have removed this page; the click then does nothing.
    if (TOutputFilePage* page = PageOf<TOutputFilePage>()) page->BitBtn4aClick();
}

// Serves one window at a time: the disconnect drops the earlier target, so a second call within
// 100 ms replaces the first and starts the wait again. The QPointer turns null if the window is
// destroyed meanwhile, and the shot then does nothing.
void TForm1::CloseWindowLater(QWidget* window) {
    QPointer<QWidget> target(window);
    timerFormClose_->disconnect();
    connect(timerFormClose_, &QTimer::timeout, this, [target] {
        if (target) target->close();
    });
    timerFormClose_->start();
}
