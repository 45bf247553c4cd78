/*
 * Builds the wizard's pages from plain widgets at fixed pixel positions and runs what their
 * buttons and Next do. Build creates the widgets with product-dependent texts still empty, and
 * ApplyProduct fills them in later from the export object. The data page hands the chosen data set
 * to the export object and then announces it through the host, so that the other pages can load
 * it. A page's Leave may refuse to move on. Whichever page comes last before the summary asks the
 * host to rebuild it, and that page depends on child mode and the product.
 */
#include "Form1Pages.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>

#include "ExportPreviewBox.h"
#include "controls/Wizard.h"
#include "export/ComDataExport.h"
#include "wizard/DataSelection.h"
#include "wizard/DataSetOpening.h"
#include "wizard/ExportPreview.h"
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

// No layout manages these labels, so adjustSize gives each one its size from the current text. A
// label created empty needs adjustSize again once its text is set, as the ApplyProduct methods do.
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
    // Without a border the memo should look like plain text on the page, so its base colour
    // becomes the window colour and the viewport stops painting a background of its own.
    if (!border) {
        memo->setFrameShape(QFrame::NoFrame);
        QPalette p = memo->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        memo->setPalette(p);
        memo->viewport()->setAutoFillBackground(false);
    }
    return memo;
}

// The file dialog's dates in Japanese as the rest of the window, whatever the system's locale.
class TJapaneseDatesModel final : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // QFileSystemModel orders its columns name, size, type, date modified, counted from 0, so the
    // date is column 3.
    static constexpr int kDateColumn = 3;

    QVariant data(const QModelIndex& index, int role) const override {
        // The cast gives null when the source is some other model, and the date then falls through
        // to the unchanged base answer.
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role == Qt::DisplayRole && index.column() == kDateColumn && files) {
            static const QLocale japanese(QLocale::Japanese, QLocale::Japan);
            // The index belongs to this proxy, and the file model accepts only its own, hence
            // mapToSource before asking for the time.
            return japanese.toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The codes are compared whole, so "HJ_G" matches and "HJ" does not. The data page uses this to
// decide whether it has to build the summary itself.
bool CombinedProduct(const std::string& code) {
    return code == "HJ_G" || code == "ST_G" || code == "RC_G";
}

}  // namespace

// Qt tries the families in the order given. The size is in pixels because the pages are laid out
// at pixel coordinates, and a point size would grow with the screen's DPI while the positions
// stayed put.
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
    // The style hint and the fixed-pitch flag steer Qt to another monospaced face when none of the
    // named families is installed.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(12);
    return font;
}

QWidget* TWizardPage::NewPage(QWidget* wizard) {
    auto* page = new QWidget(wizard);
    page->setObjectName(name_);
    return Keep(page);
}

QWidget* TOpeningPage::Build(QWidget* wizard) {
    QWidget* page = NewPage(wizard);
    // The introduction sits on a panel the user cannot act on; the texts keep their normal colour.
    auto* panel = new QFrame(page);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(24, 24, kWizardWidth - 48, kWizardPageHeight - 40);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    memo1a_ = AddMemo(panel, "Memo1a", QRect(8, 8, kWizardWidth - 64, 48), false);
    memo1b_ = AddMemo(panel, "Memo1b", QRect(8, 72, kWizardWidth - 64, 200), false);
    return page;
}

void TOpeningPage::ApplyProduct() {
    const std::string& source = Host().Export().ProductName();
    const std::string& target = Host().Export().TargetName();
    if (Host().Child()) {
        // Both names go into one arg call, which replaces %1 and %2 in a single pass. With two
        // chained calls, a "%2" inside the source name would be replaced by the target name.
        memo1a_->setPlainText(Q("『%1』から『%2』へデータの連動を行います。").arg(Q(source), Q(target)));
    } else {
        memo1a_->setPlainText(Q("『%1』から『%2』へデータを連動させるための\n中間ファイルを作成します。")
                                  .arg(Q(source), Q(target)));
    }
    memo1b_->setPlainText(Format1("『%1』が起動している場合は終了してください。", source) +
                          QStringLiteral("\n\n\n\n\n\n") +
                          Q("作成を始めるには[次へ]をクリックしてください。"));
}

QWidget* TDataChoicePage::Build(QWidget* wizard) {
    QWidget* page = NewPage(wizard);
    label2a_ = AddLabel(page, "Label2a", QString(), 24, 24);
    btnDataSentaku_ = new QPushButton(Q("データ選択を開く"), page);
    btnDataSentaku_->setObjectName(QStringLiteral("btnDataSentaku"));
    btnDataSentaku_->setIcon(wizard->style()->standardIcon(QStyle::SP_DirOpenIcon));
    btnDataSentaku_->setGeometry(24, 56, 160, 30);
    // The page widget is the connection's context, so the connection ends when the widget is
    // destroyed and the lambda is not called after that.
    QObject::connect(btnDataSentaku_, &QPushButton::clicked, page, [this] { btnDataSentakuClick(); });

    listDataInfo_ = new QTreeWidget(page);
    listDataInfo_->setObjectName(QStringLiteral("listDataInfo"));
    listDataInfo_->setColumnCount(2);
    listDataInfo_->setHeaderHidden(true);
    listDataInfo_->setRootIsDecorated(false);
    listDataInfo_->setSelectionBehavior(QAbstractItemView::SelectRows);
    listDataInfo_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listDataInfo_->setColumnWidth(0, 150);
    listDataInfo_->setColumnWidth(1, 261);
    // The width is the two columns plus 4 pixels, 150 + 261 + 4 = 415, so both columns fit without
    // a horizontal scroll bar.
    listDataInfo_->setGeometry(24, 100, 150 + 261 + 4, 110);

    AddLabel(page, "Label2c", Q("対象のデータが正しく指定されているか確認し、[次へ]をクリックしてください。"),
             24, 340);
    return page;
}

void TDataChoicePage::ApplyProduct() {
    label2a_->setText(Q("連動元となる対象データを「データ選択を開く」ボタンを押して指定します。"));
    label2a_->adjustSize();
}

void TDataChoicePage::Enter() {
    // An empty list counts as 1 row, so the focus goes to the selection button only while no data
    // set information is shown.
    if (DataInfoRows() <= 1) btnDataSentaku_->setFocus();
}

// The order matters: the type check reads the export object, so the data set is handed over first,
// and the other pages hear of it only after the check has passed. A false from either check keeps
// the wizard on this page.
bool TDataChoicePage::Leave() {
    if (!CheckDataChosen(DataInfoRows())) {
        btnDataSentaku_->setFocus();
        return false;
    }
    TComDataExport& ex = Host().Export();
    HandDataSetToExport(ex);
    if (!CheckDataTypeForProduct(ex)) return false;
    Host().DataSetOpened();
    // In child mode the combined products go from here straight to the summary.
    if (Host().Child() && CombinedProduct(ex.ProductCode())) Host().BuildSummaryText();
    return true;
}

// The rows are copied to plain strings first, because clear() deletes the tree items. The list is
// then rebuilt from whatever the lines hold when the selection returns, and the tree owns the new
// items.
void TDataChoicePage::btnDataSentakuClick() {
    std::vector<TDataInfoLine> lines;
    for (int i = 0; i < listDataInfo_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = listDataInfo_->topLevelItem(i);
        lines.emplace_back(item->text(0).toStdString(), item->text(1).toStdString());
    }
    Host().Selection().ChooseFromButton(lines);
    listDataInfo_->clear();
    for (const auto& [key, value] : lines)
        listDataInfo_->addTopLevelItem(new QTreeWidgetItem({Q(key), Q(value)}));
}

std::size_t TDataChoicePage::DataInfoRows() const {
    // The tree has no title row of its own, so one is added for the callers: no items give 1,
    // three items give 4.
    return static_cast<std::size_t>(listDataInfo_->topLevelItemCount()) + 1;
}

QWidget* TOutputFilePage::Build(QWidget* wizard) {
    QWidget* page = NewPage(wizard);
    label4a_ = AddLabel(page, "Label4a", QString(), 24, 24);
    auto* group = new QGroupBox(Q("中間ﾌｧｲﾙ"), page);
    group->setObjectName(QStringLiteral("GroupBox4a"));
    group->setGeometry(24, 60, kWizardWidth - 48, 64);
    edit4a_ = new QLineEdit(group);
    edit4a_->setObjectName(QStringLiteral("Edit4a"));
    // The edit is 677 - 48 - 16 - 16 - 80 = 517 pixels wide and ends at x = 533 in the group. The
    // button starts at 677 - 48 - 16 - 75 = 538, which leaves a gap of 5. Changing one width means
    // checking the other.
    edit4a_->setGeometry(16, 26, kWizardWidth - 48 - 16 - 16 - 80, 24);
    auto* bitBtn4a = new QPushButton(Q("参照"), group);
    bitBtn4a->setObjectName(QStringLiteral("BitBtn4a"));
    // The button takes focus by mouse only, so Tab passes over it.
    bitBtn4a->setFocusPolicy(Qt::ClickFocus);
    bitBtn4a->setIcon(wizard->style()->standardIcon(QStyle::SP_DialogOpenButton));
    bitBtn4a->setGeometry(kWizardWidth - 48 - 16 - 75, 25, 75, 26);
    QObject::connect(bitBtn4a, &QPushButton::clicked, page, [this] { BitBtn4aClick(); });
    AddLabel(page, "Label4b",
             Q("中間ファイル名が正しく指定されているか確認し、[次へ]をクリックしてください。"), 24, 340);
    return page;
}

void TOutputFilePage::ApplyProduct() {
    label4a_->setText(
        Format1("連動先となる『%1』で使用する中間ファイルを指定します。", Host().Export().TargetName()));
    label4a_->adjustSize();
    // This replaces whatever the edit holds, so a name typed earlier is lost if the product is
    // applied again.
    edit4a_->setText(Q(Host().Export().OutputFile));
}

bool TOutputFilePage::Leave() {
    // A calling program supplies the file name, so nothing is checked here and the summary is left
    // to the page that ends the child run's path.
    if (Host().Child()) return true;
    if (!CheckOutputFileName(OutputFile(), Host().SystemDrive())) {
        // The page stays current after a refused name, so the button has to read as Next again.
        Host().Wizard1()->SetNextButtonCap(Q("次へ(&N) >"));
        return false;
    }
    Host().BuildSummaryText();
    return true;
}

std::string TOutputFilePage::OutputFile() const {
    return edit4a_->text().toStdString();
}

void TOutputFilePage::BitBtn4aClick() {
    QFileDialog dialog(Widget()->window(), Q("中間ﾌｧｲﾙの指定"), Q(Host().DocumentsDir()));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    // The proxy model below works only with Qt's own dialog, and so do the Japanese texts the
    // program supplies for it. A native dialog would ignore both.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The captions as shown, each followed by the pattern that applies: "*.*" would hide every
    // file without a dot here.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters({Q("中間ﾌｧｲﾙ (*.xml) (*.xml)"), Q("すべてのﾌｧｲﾙ(*.*) (*)")});
    // The dialog is the model's parent and deletes it when this function returns.
    dialog.setProxyModel(new TJapaneseDatesModel(&dialog));
    // The suffix is added only to a name typed without one: "data" becomes "data.xml", while
    // "data.txt" stays as it is.
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    const QString current = edit4a_->text();
    // Only a file that already exists is preselected, which also opens its folder. With an empty
    // or new name the dialog starts in the documents folder.
    if (!current.isEmpty() && QFileInfo(current).isFile()) dialog.selectFile(current);
    // On cancel the edit keeps its text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    edit4a_->setText(dialog.selectedFiles().first());
}

QWidget* TSummaryPage::Build(QWidget* wizard) {
    QWidget* page = NewPage(wizard);
    QPlainTextEdit* memo5a = AddMemo(page, "Memo5a", QRect(24, 16, kWizardWidth - 48, 40), false);
    memo5a->setPlainText(
        Q("以上で設定が完了しました。\n内容を確認し、よろしければ[完了]をクリックしてください。"));
    memo5b_ = new QPlainTextEdit(page);
    memo5b_->setObjectName(QStringLiteral("Memo5b"));
    memo5b_->setReadOnly(true);
    memo5b_->setFont(SummaryFont());
    // Without wrapping each summary line stays on one row, so text aligned by the fixed-pitch font
    // keeps its columns.
    memo5b_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo5b_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo5b_->setGeometry(24, 64, kWizardWidth - 48, 262);
    auto* btnPreview = new QPushButton(Q("明細の確認(&V)..."), page);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnPreview->setGeometry(kWizardWidth - 24 - 130, 334, 130, 26);
    QObject::connect(btnPreview, &QPushButton::clicked, page, [this] { btnPreviewClick(); });
    return page;
}

// Replaces the whole text, so an empty vector clears the memo.
void TSummaryPage::ShowSummary(const std::vector<std::string>& lines) {
    QStringList text;
    for (const auto& line : lines) text << Q(line);
    memo5b_->setPlainText(text.join(QLatin1Char('\n')));
}

void TSummaryPage::btnPreviewClick() {
    TExportPreview preview;
    // A false result opens no box and leaves the summary page as it was. Otherwise the preview is
    // moved into the box, and the local one must not be read afterwards.
    if (!RunPreviewStep(Host().Export(), preview)) return;
    TExportPreviewBox box(std::move(preview), Widget()->window());
    box.exec();
}

QWidget* TOverviewStylePage::Build(QWidget* wizard) {
    QWidget* page = NewPage(wizard);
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
    // The two buttons exclude each other because they share the group box as parent, so checking
    // one here guarantees that exactly one is set. The page keeps no pointer to them, so the
    // choice has to be read from the widgets, which carry object names.
    newStyle->setChecked(true);
    AddLabel(page, "Label10b", Q("様式の種類が正しく指定されているか確認し、[次へ]をクリックしてください。"),
             24, 340);
    return page;
}

bool TEmptyPage::Leave() {
    // Both conditions are needed: a page created without the flag never touches the summary, even
    // in child mode.
    if (summaryInChild_ && Host().Child()) Host().BuildSummaryText();
    return true;
}
