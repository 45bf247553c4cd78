#include "Form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include "ExportPreviewBox.h"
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
#include "wizard/DataSetOpening.h"
#include "wizard/ExportPreview.h"
#include "wizard/SharedDataSteps.h"
#include "wizard/WizardSteps.h"

namespace {

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QString Format1(const char* pattern, const std::string& a) {
    return Q(pattern).arg(Q(a));
}

constexpr int kClientWidth = 677;
constexpr int kClientHeight = 439;
constexpr int kPageHeight = 378;

const char* const kCancelQuestion =
    "[キャンセル]ボタンが押されました。\r連動データの作成ウィザードを終了してもよろしいですか？\r";

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

// A read-only memo drawn in the dialog's face colour, as the introduction and the notes use it.
QPlainTextEdit* AddMemo(QWidget* parent, const char* name, const QRect& geometry, bool border) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setGeometry(geometry);
    memo->setReadOnly(true);
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!border) {
        memo->setFrameShape(QFrame::NoFrame);
        QPalette p = memo->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        memo->setPalette(p);
        memo->viewport()->setAutoFillBackground(false);
    }
    return memo;
}

// Built inside the wizard, so that its captions are sized in the window's font.
QWidget* NewPage(QWidget* wizard, const char* name) {
    auto* page = new QWidget(wizard);
    page->setObjectName(QString::fromLatin1(name));
    return page;
}

std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// The file dialog's dates in Japanese as the rest of the window, whatever the system's locale.
class TJapaneseDatesModel final : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    static constexpr int kDateColumn = 3;

    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role == Qt::DisplayRole && index.column() == kDateColumn && files) {
            static const QLocale japanese(QLocale::Japanese, QLocale::Japan);
            return japanese.toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

}  // namespace

QFont MainWindowFont() {
    QFont font;
    font.setFamilies({Q("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("VL PGothic"),
                      QStringLiteral("VL Gothic")});
    font.setPixelSize(13);
    return font;
}

QFont SummaryFont() {
    QFont font;
    font.setFamilies({Q("ＭＳ ゴシック"), QStringLiteral("MS Gothic"), QStringLiteral("VL Gothic")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(12);
    return font;
}

TForm1::TForm1(const std::vector<std::string>& args, TExportFactory exportFactory, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form1"));
    timerSyoriKidou_ = new QTimer(this);
    timerSyoriKidou_->setObjectName(QStringLiteral("TimerSyoriKidou"));
    timerSyoriKidou_->setInterval(100);
    timerSyoriKidou_->setSingleShot(true);
    connect(timerSyoriKidou_, &QTimer::timeout, this, [] {
        if (DMExists()) DM().FirePendingProcessing();
    });
    timerFormClose_ = new QTimer(this);
    timerFormClose_->setObjectName(QStringLiteral("TimerFormClose"));
    timerFormClose_->setInterval(100);
    timerFormClose_->setSingleShot(true);
    created_ = RunCreationSteps(args, exportFactory);
}

TForm1::~TForm1() {
    timerSyoriKidou_->stop();
    timerFormClose_->stop();
    // Only a run that got past the logon has something to remember.
    if (FExport && ran_) SaveRememberedSettings(*FExport);
    FExport.reset();
    shared_.reset();
    selection_.reset();
    ClearHostHooks();
    if (DMExists()) DM().OnPendingProcessing = nullptr;
    NotifyCaller(args_, FResultCode);
}

bool TForm1::RunCreationSteps(const std::vector<std::string>& args, const TExportFactory& exportFactory) {
    // 1. The host's hooks, before anything else runs on the window.
    InstallHostHooks(&VerifyDataSet);
    // 2. Drive of the system folder (empty where the platform has no drives).
    FSystemDrive = platform::DrivePart(GetSystemFolder());
    // 3.
    FResultCode = kResultFailed;
    BuildWindow();
    wizard_->SetActivePage(QStringLiteral("page1"));
    // 4. The command line.
    switch (ParseCommandLine(args, args_)) {
        case TCommandLineResult::Alone:
            break;
        case TCommandLineResult::Child:
            platform::EnableWindow(args_.ParentWnd, false);
            wizard_->RemovePage(QStringLiteral("page4"));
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
    selection_->SharedTakeStep = [this] { return shared_->SharedTakeStep(); };
    selection_->SharedHandBackStep = [this] { return shared_->SharedHandBackStep(); };
    // 10.
    FDocumentsDir = ExcludeTrailingSeparator(GetDocumentsFolder());
    setWindowTitle(Q(FExport->WindowTitle()));
    // 11.–13.
    FillOpeningTexts();
    RemovePages();
    ApplyCalcPageSettings(*this);
    if (edit4a_) edit4a_->setText(Q(FExport->OutputFile));
    return true;
}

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
    wizard_->AddPage(QStringLiteral("page1"), BuildPage1());
    wizard_->AddPage(QStringLiteral("page2"), BuildPage2());
    page3_ = BuildPage3(*this);
    wizard_->AddPage(QStringLiteral("page3"), page3_);
    wizard_->AddPage(QStringLiteral("page10"), BuildPage10());
    wizard_->AddPage(QStringLiteral("page6"), NewPage(wizard_, "page6"));
    wizard_->AddPage(QStringLiteral("page7"), NewPage(wizard_, "page7"));
    page9_ = BuildPage9(*this);
    wizard_->AddPage(QStringLiteral("page9"), page9_);
    wizard_->AddPage(QStringLiteral("page8"), NewPage(wizard_, "page8"));
    wizard_->AddPage(QStringLiteral("page4"), BuildPage4());
    wizard_->AddPage(QStringLiteral("page5"), BuildPage5());

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(8, kPageHeight + 4, kClientWidth - 16, 2);

    const int y = kClientHeight - 25 - 14;
    button1_ = new QPushButton(this);
    button1_->setObjectName(QStringLiteral("Button1"));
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
    wizard_->OnNextClicking = [this](TxWizard*, bool, bool& allow) { Wizard1NextClicking(allow); };
    wizard_->OnNextClick = [this](TxWizard*, bool finalState) { Wizard1NextClick(finalState); };
    wizard_->OnPageChanged = [this](TxWizard*) { Wizard1PageChanged(); };
    wizard_->OnCancelClick = [this](TxWizard*) { btnCancelClick(); };
    // Tab order: the page, then Back, Next, Cancel.
    setTabOrder(button1_, button2_);
    setTabOrder(button2_, btnCancel_);
}

QWidget* TForm1::BuildPage1() {
    QWidget* page = NewPage(wizard_, "page1");
    // The introduction sits on a panel the user cannot act on; the texts keep their normal colour.
    auto* panel = new QFrame(page);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(24, 24, kClientWidth - 48, kPageHeight - 40);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    memo1a_ = AddMemo(panel, "Memo1a", QRect(8, 8, kClientWidth - 64, 48), false);
    memo1b_ = AddMemo(panel, "Memo1b", QRect(8, 72, kClientWidth - 64, 200), false);
    return page;
}

QWidget* TForm1::BuildPage2() {
    QWidget* page = NewPage(wizard_, "page2");
    label2a_ = AddLabel(page, "Label2a", QString(), 24, 24);
    btnDataSentaku_ = new QPushButton(Q("データ選択を開く"), page);
    btnDataSentaku_->setObjectName(QStringLiteral("btnDataSentaku"));
    btnDataSentaku_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    btnDataSentaku_->setGeometry(24, 56, 160, 30);
    connect(btnDataSentaku_, &QPushButton::clicked, this, &TForm1::btnDataSentakuClick);

    listDataInfo_ = new QTreeWidget(page);
    listDataInfo_->setObjectName(QStringLiteral("listDataInfo"));
    listDataInfo_->setColumnCount(2);
    listDataInfo_->setHeaderHidden(true);
    listDataInfo_->setRootIsDecorated(false);
    listDataInfo_->setSelectionBehavior(QAbstractItemView::SelectRows);
    listDataInfo_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listDataInfo_->setColumnWidth(0, 150);
    listDataInfo_->setColumnWidth(1, 261);
    listDataInfo_->setGeometry(24, 100, 150 + 261 + 4, 110);

    AddLabel(page, "Label2c", Q("対象のデータが正しく指定されているか確認し、[次へ]をクリックしてください。"),
             24, 340);
    return page;
}

QWidget* TForm1::BuildPage4() {
    QWidget* page = NewPage(wizard_, "page4");
    label4a_ = AddLabel(page, "Label4a", QString(), 24, 24);
    auto* group = new QGroupBox(Q("中間ﾌｧｲﾙ"), page);
    group->setObjectName(QStringLiteral("GroupBox4a"));
    group->setGeometry(24, 60, kClientWidth - 48, 64);
    edit4a_ = new QLineEdit(group);
    edit4a_->setObjectName(QStringLiteral("Edit4a"));
    edit4a_->setGeometry(16, 26, kClientWidth - 48 - 16 - 16 - 80, 24);
    bitBtn4a_ = new QPushButton(Q("参照"), group);
    bitBtn4a_->setObjectName(QStringLiteral("BitBtn4a"));
    bitBtn4a_->setFocusPolicy(Qt::ClickFocus);
    bitBtn4a_->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    bitBtn4a_->setGeometry(kClientWidth - 48 - 16 - 75, 25, 75, 26);
    connect(bitBtn4a_, &QPushButton::clicked, this, &TForm1::BitBtn4aClick);
    AddLabel(page, "Label4b",
             Q("中間ファイル名が正しく指定されているか確認し、[次へ]をクリックしてください。"), 24, 340);
    return page;
}

QWidget* TForm1::BuildPage5() {
    QWidget* page = NewPage(wizard_, "page5");
    QPlainTextEdit* memo5a = AddMemo(page, "Memo5a", QRect(24, 16, kClientWidth - 48, 40), false);
    memo5a->setPlainText(
        Q("以上で設定が完了しました。\n内容を確認し、よろしければ[完了]をクリックしてください。"));
    memo5b_ = new QPlainTextEdit(page);
    memo5b_->setObjectName(QStringLiteral("Memo5b"));
    memo5b_->setReadOnly(true);
    memo5b_->setFont(SummaryFont());
    memo5b_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo5b_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo5b_->setGeometry(24, 64, kClientWidth - 48, 262);
    btnPreview_ = new QPushButton(Q("明細の確認(&V)..."), page);
    btnPreview_->setObjectName(QStringLiteral("btnPreview"));
    btnPreview_->setGeometry(kClientWidth - 24 - 130, 334, 130, 26);
    connect(btnPreview_, &QPushButton::clicked, this, &TForm1::btnPreviewClick);
    return page;
}

QWidget* TForm1::BuildPage10() {
    QWidget* page = NewPage(wizard_, "page10");
    AddLabel(page, "Label10a", Q("連動先の法人事業概況説明書の様式を選択してください。"), 24, 24);
    auto* group = new QGroupBox(Q("様式の種類"), page);
    group->setObjectName(QStringLiteral("GroupBox10a"));
    group->setGeometry(24, 60, 400, 90);
    auto* oldStyle = new QRadioButton(Q("法人事業概況説明書　【旧様式】"), group);
    oldStyle->setObjectName(QStringLiteral("RadioButton10a"));
    oldStyle->setGeometry(16, 24, 360, 22);
    auto* newStyle = new QRadioButton(Q("法人事業概況説明書　【新様式】"), group);
    newStyle->setObjectName(QStringLiteral("RadioButton10b"));
    newStyle->setGeometry(16, 54, 360, 22);
    newStyle->setChecked(true);
    AddLabel(page, "Label10b", Q("様式の種類が正しく指定されているか確認し、[次へ]をクリックしてください。"),
             24, 340);
    return page;
}

void TForm1::FillOpeningTexts() {
    const std::string& source = FExport->ProductName();
    const std::string& target = FExport->TargetName();
    if (args_.Child) {
        memo1a_->setPlainText(Q("『%1』から『%2』へデータの連動を行います。").arg(Q(source), Q(target)));
    } else {
        memo1a_->setPlainText(Q("『%1』から『%2』へデータを連動させるための\n中間ファイルを作成します。")
                                  .arg(Q(source), Q(target)));
    }
    memo1b_->setPlainText(Format1("『%1』が起動している場合は終了してください。", source) +
                          QStringLiteral("\n\n\n\n\n\n") +
                          Q("作成を始めるには[次へ]をクリックしてください。"));
    label2a_->setText(Q("連動元となる対象データを「データ選択を開く」ボタンを押して指定します。"));
    label2a_->adjustSize();
    if (!args_.Child && label4a_) {
        label4a_->setText(Format1("連動先となる『%1』で使用する中間ファイルを指定します。", target));
        label4a_->adjustSize();
    }
}

void TForm1::RemovePages() {
    const std::string& code = FExport->ProductCode();
    if (args_.Child) wizard_->RemovePage(QStringLiteral("page4"));
    for (const char* page : {"page6", "page7", "page8"}) wizard_->RemovePage(QString::fromLatin1(page));
    if (code != "HJ" && code != "RC") {
        wizard_->RemovePage(QStringLiteral("page9"));
        page9_ = nullptr;
    }
    if (code == "HJ_G" || code == "ST_G" || code == "RC_G") {
        wizard_->RemovePage(QStringLiteral("page3"));
        page3_ = nullptr;
    }
    if (code != "UG_G") wizard_->RemovePage(QStringLiteral("page10"));
    if (args_.Child) {
        label4a_ = nullptr;
        edit4a_ = nullptr;
        bitBtn4a_ = nullptr;
    }
}

bool TForm1::HasPage(const char* caption) const {
    return wizard_ && wizard_->IndexOfPage(QString::fromLatin1(caption)) >= 0;
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_ || !created_) return;
    shownOnce_ = true;
    // The logon is modal: it runs once the window is on the screen.
    QTimer::singleShot(0, this, &TForm1::FirstShow);
}

void TForm1::FirstShow() {
    repaint();
    SystemDef().AppName = kStartupAppName;
    {
        TLogonBox logon(DM().LogonDatabase(), this);
        FLoggedOn = logon.Ready() && logon.exec() == QDialog::Accepted;
    }
    if (!FLoggedOn) {
        DM().AccDefDisConnect();
        EndApplication();
        return;
    }
    ran_ = true;
    if (!LoadOperatorSettings()) {
        FLoggedOn = false;  // the logon record is gone already
        EndApplication();
        return;
    }
    Wizard1PageChanged();
}

void TForm1::EndApplication() {
    ended_ = true;
    hide();
    QApplication::quit();
}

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
        closeDuringFinish_ = true;
        platform::RequestStopWithoutSignal();
        return;
    }
    // The system's close command cancels the run.
    if (!closingByProgram_) FResultCode = kResultCancelled;
    ReleaseOnClose(
        selection_->DataOpened, FLoggedOn,
        {[this] { return shared_->CloudShareStep(1); }, [this] { return shared_->SendSharedData(); }});
    event->accept();
}

void TForm1::btnCancelClick() {
    if (UI().ShowMessage(TMsgKind::Information, TMsgButtons::YesNo, kCancelQuestion) != TMsgResult::Yes)
        return;
    FResultCode = kResultCancelled;
    CloseByProgram();
}

void TForm1::Wizard1NextClicking(bool& allow) {
    allow = false;
    const QString page = wizard_->ActivePage();
    if (page == QLatin1String("page2")) {
        allow = LeavePage2();
    } else if (page == QLatin1String("page3")) {
        if (!LeavePage3(*this)) return;
        if (args_.Child) BuildSummaryText();
        allow = true;
    } else if (page == QLatin1String("page4")) {
        allow = LeavePage4();
    } else if (page == QLatin1String("page7")) {
        if (args_.Child) BuildSummaryText();
        allow = true;
    } else {
        allow = true;
    }
}

bool TForm1::LeavePage2() {
    if (!CheckDataChosen(DataInfoRows())) {
        btnDataSentaku_->setFocus();
        return false;
    }
    HandDataSetToExport(*FExport);
    if (!CheckDataTypeForProduct(*FExport)) return false;
    if (HasPage("page3")) PreparePage3(*this);
    const std::string& code = FExport->ProductCode();
    if (args_.Child && (code == "HJ_G" || code == "ST_G" || code == "RC_G")) BuildSummaryText();
    return true;
}

bool TForm1::LeavePage4() {
    if (args_.Child) return true;
    if (!CheckOutputFileName(Text(edit4a_), FSystemDrive)) {
        wizard_->SetNextButtonCap(Q("次へ(&N) >"));
        return false;
    }
    BuildSummaryText();
    return true;
}

void TForm1::BuildSummaryText() {
    TCalcConditions calc;
    const bool hasCalc = Page3Conditions(*this, calc);
    const std::string output = edit4a_ ? Text(edit4a_) : FExport->OutputFile;
    std::vector<std::string> lines =
        BuildSummary(*FExport, !args_.Child, output, FDocumentsDir, hasCalc ? &calc : nullptr);
    QStringList text;
    for (const auto& line : lines) text << Q(line);
    memo5b_->setPlainText(text.join(QLatin1Char('\n')));
}

void TForm1::Wizard1NextClick(bool finalState) {
    if (!finalState) return;
    finishing_ = true;
    closeDuringFinish_ = false;
    auto* qtUI = dynamic_cast<QtUserInterface*>(&UI());
    if (qtUI) qtUI->LetWindowRequestsIn(true);
    TFinishResult r =
        RunFinishStep(*FExport, !args_.Child, FDocumentsDir, FResultCode, [this] { AfterExportStep(*this); });
    if (qtUI) qtUI->LetWindowRequestsIn(false);
    finishing_ = false;
    platform::ClearStopWithoutSignal();
    FResultCode = r.ResultCode;
    if (r.Close) {
        CloseByProgram();
    } else if (closeDuringFinish_) {
        // The close came while the file was written and the finish keeps the window: close it now,
        // as the system's close command does.
        close();
    }
}

void TForm1::CloseOnStopRequest() {
    if (!isVisible()) return;
    FResultCode = kResultCancelled;
    CloseByProgram();
}

void TForm1::btnPreviewClick() {
    TExportPreview preview;
    if (!RunPreviewStep(*FExport, preview)) return;
    TExportPreviewBox box(std::move(preview), this);
    box.exec();
}

void TForm1::Wizard1PageChanged() {
    if (wizard_->ActivePage() == QLatin1String("page2") && DataInfoRows() <= 1) btnDataSentaku_->setFocus();
}

void TForm1::btnDataSentakuClick() {
    std::vector<TDataInfoLine> lines;
    for (int i = 0; i < listDataInfo_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = listDataInfo_->topLevelItem(i);
        lines.emplace_back(item->text(0).toStdString(), item->text(1).toStdString());
    }
    selection_->ChooseFromButton(lines);
    FillDataInfo(lines);
}

void TForm1::FillDataInfo(const std::vector<TDataInfoLine>& lines) {
    listDataInfo_->clear();
    for (const auto& [key, value] : lines)
        listDataInfo_->addTopLevelItem(new QTreeWidgetItem({Q(key), Q(value)}));
}

std::size_t TForm1::DataInfoRows() const {
    // The list counts its title row, as the page's check does.
    return static_cast<std::size_t>(listDataInfo_->topLevelItemCount()) + 1;
}

void TForm1::BitBtn4aClick() {
    QFileDialog dialog(this, Q("中間ﾌｧｲﾙの指定"), Q(FDocumentsDir));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The captions as shown, each followed by the pattern that applies: "*.*" would hide every
    // file without a dot here.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters({Q("中間ﾌｧｲﾙ (*.xml) (*.xml)"), Q("すべてのﾌｧｲﾙ(*.*) (*)")});
    dialog.setProxyModel(new TJapaneseDatesModel(&dialog));
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    const QString current = edit4a_->text();
    if (!current.isEmpty() && QFileInfo(current).isFile()) dialog.selectFile(current);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    edit4a_->setText(dialog.selectedFiles().first());
}

void TForm1::CloseWindowLater(QWidget* window) {
    QPointer<QWidget> target(window);
    timerFormClose_->disconnect();
    connect(timerFormClose_, &QTimer::timeout, this, [target] {
        if (target) target->close();
    });
    timerFormClose_->start();
}
