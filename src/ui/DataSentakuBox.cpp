/*
 * Runs the data selection window: it lists the data entries in a grid and turns the row the user
 * chooses into SystemDef().DataPath. ctl_ holds the entries, shown_ the indexes of those that pass
 * the search conditions, and the model flattens these into rows, an entry followed by its members.
 * The model keeps indexes and a pointer to the list, not copies, so code that changes entries in
 * place has to reset or refresh it afterwards. SetParams and Initialise come before showing;
 * PrepareList then loads conditions, places and list. Closing goes through done, which can refuse
 * to close and stores the sort settings and the data place.
 */
#include "DataSentakuBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "DataListKensakuBox.h"
#include "DataPlaceBox.h"
#include "DataSyosaiInfoBox.h"
#include "ServerSentakuBox.h"
#include "app/ProductSettings.h"
#include "app/SystemDef.h"
#include "controls/MessageBox2.h"
#include "controls/ProgressDialog.h"
#include "db/DM.h"
#include "db/DataInfomation.h"
#include "db/DbError.h"
#include "platform/Folders.h"
#include "selection/SentakuRules.h"
#include "selection/SentakuShare.h"

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Indexed by column number, like the cases in Text and the widths in BuildWindow, so the three
// must change together. Some captions occur twice: columns 8 and 9 show the lock and share state
// as icons, while 10 and 11 carry the values behind them as text.
const char* const kTitles[TDataSentakuModel::kColumnCount] = {"No",
                                                              "コード",
                                                              "ｸﾗｳﾄﾞ",
                                                              "データ名  ",
                                                              "会計年度",
                                                              "会計期間",
                                                              "データフォルダ",
                                                              "バージョン",
                                                              "鍵",
                                                              "共有",
                                                              "鍵",
                                                              "共有",
                                                              "バージョン",
                                                              "データ更新",
                                                              "合算区分",
                                                              "",
                                                              "",
                                                              "データステータス",
                                                              "ｸﾗｳﾄﾞ",
                                                              ""};

bool IsFreeSlot(const TDataListRec& e) {
    return IsSharedFreeName(e.ENTTEXT);
}

// The folder as the grid shows it: the data root replaced by "~".
QString ShownFolder(const std::string& pas) {
    const std::string root = ExcludeTrailingSeparator(SystemDef().DataRoot);
    if (!root.empty() && pas.size() >= root.size() &&
        dmtext::Upper(pas.substr(0, root.size())) == dmtext::Upper(root))
        return Q("~" + pas.substr(root.size()));
    return Q(pas);
}

// A colour stored as 0x00BBGGRR.
QColor WindowsColor(std::uint32_t c) {
    // The low byte is red, the reverse of the usual RGB order: 0x00FF8000 gives red 0, green 128,
    // blue 255.
    return QColor(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu),
                  static_cast<int>((c >> 16) & 0xFFu));
}

}  // namespace

// ---------------------------------------------------------------- model

void TDataSentakuModel::Reset(const TDataSentakuRecArray* list, const TDataSentakuRecDispArray& shown) {
    // Rebuilds the rows from the list. With entry 2 having two members and entry 5 none, shown {2,
    // 5} gives the rows (2,-1), (2,0), (2,1), (5,-1). The list is not owned and has to stay alive
    // until the next Reset; a null list empties the grid. A model reset makes the view drop its
    // current row, which is why callers set the cursor again afterwards.
    beginResetModel();
    list_ = list;
    rows_.clear();
    if (list_) {
        for (int i : shown) {
            // An index outside the list is skipped, since MakeRow reads the list without a check.
            if (i < 0 || i >= static_cast<int>(list_->size())) continue;
            rows_.push_back(MakeRow(i, -1));
            const auto& e = (*list_)[static_cast<std::size_t>(i)];
            for (int m = 0; m < static_cast<int>(e.Childs.size()); ++m) rows_.push_back(MakeRow(i, m));
        }
    }
    endResetModel();
}

// Recomputes the derived values of an entry's rows but adds and removes none. If members came or
// went, Reset is needed instead, because MakeRow uses the stored member index as it is.
void TDataSentakuModel::RefreshEntry(int listIndex) {
    for (auto& r : rows_)
        if (r.ListIndex == listIndex) r = MakeRow(r.ListIndex, r.MemberIndex);
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, kColumnCount - 1));
}

// A member index of -1 stands for the entry itself, 0 and up for its members. Both indexes must be
// in range and list_ must be set.
TSentakuRow TDataSentakuModel::MakeRow(int listIndex, int memberIndex) const {
    TSentakuRow r;
    r.ListIndex = listIndex;
    r.MemberIndex = memberIndex;
    const auto& top = (*list_)[static_cast<std::size_t>(listIndex)];
    const TDataListRec& e = memberIndex < 0 ? top.Rec : top.Childs[static_cast<std::size_t>(memberIndex)];
    r.UpdateColumn = e.UPDATE_LOCK;
    // A lock of 1 on an entry with a version text stays 1 while the data needs an update and
    // becomes 0 otherwise. Other lock values, and entries without a version text, keep the stored
    // value. ChooseRow passes this result on, not the raw UPDATE_LOCK.
    if (e.UPDATE_LOCK == 1 && !e.VER_TEXT.empty()) r.UpdateColumn = NeedsDataUpdate(e) ? 1 : 0;
    r.Grey = e.UPDATE_LOCK == 1 && NeedsDataUpdate(e);
    return r;
}

// Moves the sort mark in the header and nothing else; the row order comes from ctl_.Execute in
// ReadList. The whole header is signalled because the mark leaves one column and appears in
// another.
void TDataSentakuModel::SetSort(int column, bool descending) {
    sortColumn_ = column;
    descending_ = descending;
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

// Null for a row out of range, including the -1 that CurrentRow gives when there is no cursor. The
// pointer is good until the next Reset.
const TSentakuRow* TDataSentakuModel::RowAt(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<std::size_t>(row)];
}

// The result points into the list itself, so it sees changes made in place and must not be kept
// across a new reading of the list.
const TDataListRec* TDataSentakuModel::EntryAt(int row) const {
    const TSentakuRow* r = RowAt(row);
    if (!r || !list_) return nullptr;
    const auto& top = (*list_)[static_cast<std::size_t>(r->ListIndex)];
    return r->MemberIndex < 0 ? &top.Rec : &top.Childs[static_cast<std::size_t>(r->MemberIndex)];
}

// Gives the text of a cell for the display and, with column 1, for the incremental search. Columns
// 2, 8 and 9 fall through to the empty default. Columns 10 to 19 carry values as text although the
// grid hides them.
QString TDataSentakuModel::Text(int row, int column) const {
    const TDataListRec* e = EntryAt(row);
    const TSentakuRow* r = RowAt(row);
    if (!e) return {};
    const bool free = IsFreeSlot(*e);
    switch (column) {
        case 0:
            return QString::number(e->REC);
        case 1:
            return Q(e->DATACODE);
        case 3:
            return Q(e->DispName);
        case 4:
            return free ? QString() : QString("%1 期").arg(e->NENDO);
        case 5:
            return free ? QString("～") : Q(e->KIKAN);
        case 6:
            return ShownFolder(e->PASNAME);
        case 7:
            return Q(e->VER_TEXT);
        case 10:
            return QString::number(e->DATALOCK);
        case 11:
            // Blank when the entry is not shared; for a shared one, a KYOYULOCK other than 1 reads
            // as 0.
            return IsShared(*e) ? QString::number(e->KYOYULOCK == 1 ? 1 : 0) : QString();
        case 12:
            return QString("%1.%2.%3").arg(e->VER_MAJOR).arg(e->VER_MINOR1).arg(e->VER_MINOR2);
        case 13:
            return QString::number(r->UpdateColumn);
        case 14:
            return QString::number(e->GASSAN);
        case 15:
            return QString::number(r->ListIndex);
        case 16:
            return r->MemberIndex < 0 ? QString() : QString::number(r->MemberIndex);
        case 17:
            return QString::number(e->DATA_STATUS);
        case 18:
            return QString::number(e->CLOUD);
        case 19:
            return QString::number(e->READ_ONLY);
        default:
            return {};
    }
}

// The rows form a flat table, and Qt expects such a model to report no children under a valid
// parent index.
int TDataSentakuModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TDataSentakuModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TDataSentakuModel::data(const QModelIndex& index, int role) const {
    const TDataListRec* e = EntryAt(index.row());
    if (!e) return {};
    const int col = index.column();
    switch (role) {
        case Qt::DisplayRole:
            return Text(index.row(), col);
        case Qt::DecorationRole:
            if (col == 9 && IsSharedNotTaken(*e))
                return QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon);
            if (col == 8 && e->DATALOCK != 0)
                return QApplication::style()->standardIcon(QStyle::SP_BrowserStop);
            return {};
        case Qt::TextAlignmentRole:
            if (col == 0) return int(Qt::AlignRight | Qt::AlignVCenter);
            if (col == 4 || col == 5 || col == 7) return int(Qt::AlignCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole: {
            const auto& top = (*list_)[static_cast<std::size_t>(RowAt(index.row())->ListIndex)];
            bool red = IsMarkedDamaged(*e);
            // A consolidated entry with a damaged member is shown damaged too.
            if (RowAt(index.row())->MemberIndex < 0)
                for (const auto& m : top.Childs) red = red || IsMarkedDamaged(m);
            // Damage wins over the row stripes. A damaged member colours its own row and that of
            // its entry, while the other members keep their stripe. The stripe goes by grid row,
            // so member rows take part in the alternation.
            if (red) return QColor(255, 0, 0);
            return index.row() % 2 == 0 ? base_ : alternate_;
        }
        case Qt::ForegroundRole:
            if (RowAt(index.row())->Grey) return QColor(128, 128, 128);
            return {};
        default:
            return {};
    }
}

QVariant TDataSentakuModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
    if (role == Qt::DisplayRole) {
        QString t = QString::fromUtf8(kTitles[section]);
        if (section == sortColumn_) t += descending_ ? "▼" : "▲";
        return t;
    }
    return {};
}

// ---------------------------------------------------------------- window

std::function<void(TDataSentakuBox*)> TDataSentakuBox::OnCreated;

// The factory hands out a raw pointer; the window later frees itself, through WA_DeleteOnClose
// when modeless or deleteLater after a modal run without ManualFree. OnCreated gets the window
// before any parameters are set on it.
void TDataSentakuBox::Register(TProcessingRegistry& registry) {
    registry.Register<TDataSentakuBox>(kDataSenkakuName, []() -> IProcessingUnit* {
        // An earlier selection window, or a window of its own (search, details), may still be on its
        // way out: none of them may own the new one, which would go with it.
        QWidget* owner = QApplication::activeWindow();
        // The walk goes up the whole parent chain, so with nested selection windows the new one is
        // owned by the parent of the outermost. If that has no parent, the new window has no
        // owner.
        for (QWidget* w = owner; w; w = w->parentWidget())
            if (qobject_cast<TDataSentakuBox*>(w)) owner = w->parentWidget();
        auto* box = new TDataSentakuBox(owner);
        if (OnCreated) OnCreated(box);
        return box;
    });
}

TDataSentakuBox::TDataSentakuBox(QWidget* parent) : QDialog(parent) {
    // The program's face at the size the grid's column widths were laid out for; the details, search
    // and chooser windows take it from here.
    QFont face;
    face.setFamilies({"ＭＳ Ｐゴシック", "MS PGothic", "VL PGothic", "VL Gothic"});
    face.setPixelSize(12);
    setFont(face);
    ctl_.ConnectionMode = SystemDef().ConnectionMode;
    BuildWindow();
}

TDataSentakuBox::~TDataSentakuBox() = default;

std::string TDataSentakuBox::Caption() const {
    return !IsLocalConnection(SystemDef().ConnectionMode) ? "データ選択（サーバー）" : "データ選択";
}

// Creates and connects the widgets without reading any list; PrepareList does that later. The
// object names matter to the logic: Button and FunctionKey look the buttons up by them.
void TDataSentakuBox::BuildWindow() {
    setObjectName("TDataSentakuBox");
    setWindowTitle(Q(Caption()));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(992, 564);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(4);

    auto* top = new QHBoxLayout;
    auto addButton = [&](const char* name, const char* caption, QStyle::StandardPixmap icon) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(name);
        b->setFlat(true);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        b->setAutoDefault(false);
        b->setIcon(style()->standardIcon(icon));
        b->setMinimumWidth(78);
        // Tab still reaches the button, but a mouse click leaves the focus in the grid, where the
        // incremental search gets its keys.
        b->setFocusPolicy(Qt::TabFocus);
        top->addWidget(b);
        buttons_.push_back(b);
        return b;
    };
    connect(addButton("btnListUpdate", "更新", QStyle::SP_BrowserReload), &QPushButton::clicked, this,
            [this] { ListUpdateClick(); });
    connect(addButton("btnDataInfo", "情報", QStyle::SP_MessageBoxInformation), &QPushButton::clicked, this,
            [this] { DataInfoClick(); });
    connect(addButton("btnSearch", "検索", QStyle::SP_FileDialogContentsView), &QPushButton::clicked, this,
            [this] { SearchClick(); });
    auto* cancelSearch = addButton("btnSearchCancel", "検索解除", QStyle::SP_DialogResetButton);
    cancelSearch->setEnabled(false);
    connect(cancelSearch, &QPushButton::clicked, this, [this] { SearchCancelClick(); });
    auto* down = addButton("btnKyoyuDataDown", "共有取得", QStyle::SP_ArrowDown);
    down->setEnabled(false);
    connect(down, &QPushButton::clicked, this, [this] { KyoyuDataDownClick(); });
    auto* up = addButton("btnKyoyuDataUp", "共有保管", QStyle::SP_ArrowUp);
    up->setEnabled(false);
    connect(up, &QPushButton::clicked, this, [this] { KyoyuDataUpClick(); });
    addButton("btnCloudShare", "ｸﾗｳﾄﾞ", QStyle::SP_DriveNetIcon);
    top->addStretch(1);
    pnlDataMan_ = new QFrame(this);
    pnlDataMan_->setObjectName("pnlDataMan");
    // The place chooser and the automatic sharing box exclude each other: a server connection
    // shows the first, a local one the second.
    pnlDataMan_->setVisible(!IsLocalConnection(SystemDef().ConnectionMode));
    auto* placeRow = new QHBoxLayout(pnlDataMan_);
    placeRow->setContentsMargins(0, 0, 0, 0);
    auto* placeLabel = new QLabel("データの場所:", pnlDataMan_);
    placeLabel->setObjectName("Label1");
    placeRow->addWidget(placeLabel);
    cmbDataMan_ = new QComboBox(pnlDataMan_);
    cmbDataMan_->setObjectName("cmbDataMan");
    cmbDataMan_->setMaxVisibleItems(10);
    cmbDataMan_->setMinimumWidth(200);
    placeLabel->setBuddy(cmbDataMan_);
    placeRow->addWidget(cmbDataMan_);
    // The place is taken as soon as the user picks it: with the grid and the search buttons
    // disabled while the choice is open there would be nowhere else to move the focus to.
    connect(cmbDataMan_, &QComboBox::activated, this, [this](int index) { DataPlaceChosen(index); });
    auto* placeButton = new QPushButton("設定", pnlDataMan_);
    placeButton->setObjectName("btnDataMan");
    placeButton->setAutoDefault(false);
    placeButton->setFocusPolicy(Qt::TabFocus);
    connect(placeButton, &QPushButton::clicked, this, [this] { DataManClick(); });
    placeRow->addWidget(placeButton);
    top->addWidget(pnlDataMan_);
    cboxKyoyuDataAuto_ = new QCheckBox("共有データの取得と保管を自動化する", this);
    cboxKyoyuDataAuto_->setObjectName("cboxKyoyuDataAuto");
    cboxKyoyuDataAuto_->setVisible(IsLocalConnection(SystemDef().ConnectionMode));
    connect(cboxKyoyuDataAuto_, &QCheckBox::clicked, this, [this] { AutoShareClick(); });
    top->addWidget(cboxKyoyuDataAuto_);
    outer->addLayout(top);

    // Displays the characters typed for the incremental search; the keys themselves go to the
    // grid. It must therefore never take the focus. The length of 8 matches the limit in
    // IncSearchKey.
    txtIncSerch_ = new QLineEdit(this);
    txtIncSerch_->setObjectName("txtIncSerch");
    txtIncSerch_->setMaxLength(8);
    txtIncSerch_->setReadOnly(true);
    txtIncSerch_->setFixedWidth(120);
    txtIncSerch_->setStyleSheet(
        "QLineEdit { background: palette(highlight); color: white; font-weight: bold; }");
    txtIncSerch_->setVisible(false);
    txtIncSerch_->setFocusPolicy(Qt::NoFocus);

    grid_ = new QTableView(this);
    grid_->setObjectName("PerfectGrid1");
    model_ = new TDataSentakuModel(this);
    {
        // The product's three grid colours, not the platform's: light for every other row, strong for
        // the cursor's row, middle for it while the grid is not focused.
        const TProductSettings& ps = ProductSettings();
        model_->SetAlternateColors(QColor(255, 255, 255), WindowsColor(ps.DataGridColor1));
        QPalette pal = grid_->palette();
        pal.setColor(QPalette::Base, QColor(255, 255, 255));
        pal.setColor(QPalette::Text, QColor(0, 0, 0));
        pal.setColor(QPalette::Active, QPalette::Highlight, WindowsColor(ps.DataGridColor3));
        pal.setColor(QPalette::Active, QPalette::HighlightedText, QColor(255, 255, 255));
        for (auto group : {QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(group, QPalette::Highlight, WindowsColor(ps.DataGridColor2));
            pal.setColor(group, QPalette::HighlightedText, QColor(0, 0, 0));
        }
        grid_->setPalette(pal);
    }
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->setVisible(false);
    grid_->verticalHeader()->setDefaultSectionSize(22);
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->setWordWrap(false);
    // The filter sees key presses before the view does, so typed letters reach IncSearchKey and
    // not the view's own keyboard search.
    grid_->installEventFilter(this);
    const bool local = IsLocalConnection(SystemDef().ConnectionMode);
    // One width for each column in title order, and 0 hides the column. A local connection shows
    // the share icons of column 9 and hides the lock icons of column 8; a server connection does
    // the reverse. Column 3 gets 280 - 0 - 32 = 248 pixels.
    const int widths[TDataSentakuModel::kColumnCount] = {
        40, 70, 0, 280 - 0 - 32, 80, 180, 200, 90, local ? 0 : 32, local ? 32 : 0, 0, 0, 0, 0, 0, 0, 0,
        0,  0,  0};
    for (int c = 0; c < TDataSentakuModel::kColumnCount; ++c) {
        grid_->setColumnWidth(c, widths[c]);
        grid_->setColumnHidden(c, widths[c] == 0);
    }
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { SortByColumn(c); });
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex&) { Choose(); });
    outer->addWidget(grid_, 1);
    // The field was created before the grid and would lie beneath it without this.
    txtIncSerch_->raise();

    hintArea_ = new QPlainTextEdit(this);
    hintArea_->setObjectName("HintArea");
    hintArea_->setReadOnly(true);
    hintArea_->setFixedHeight(40);
    hintArea_->setFocusPolicy(Qt::NoFocus);
    hintArea_->setPlainText("データを選択して[F12:選択]を押してください。");
    outer->addWidget(hintArea_);

    bottomPanel_ = new QFrame(this);
    bottomPanel_->setObjectName("pnlBottom");
    auto* keys = new QHBoxLayout(bottomPanel_);
    keys->setContentsMargins(0, 0, 0, 0);
    keys->setSpacing(2);
    // The order has to match the captions that SentakuKeyState returns, because UpdateFunctionKeys
    // pairs keys and captions by position.
    for (const char* name : {"ESC", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F12"}) {
        auto* b = new QPushButton(QString(name) + ":", bottomPanel_);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(30);
        keys->addWidget(b);
        keys_.push_back(b);
    }
    connect(FunctionKey("ESC"), &QPushButton::clicked, this, [this] { EscapeKey(); });
    connect(FunctionKey("F12"), &QPushButton::clicked, this, [this] { Choose(); });
    outer->addWidget(bottomPanel_);

    incTimer_ = new QTimer(this);
    incTimer_->setObjectName("IncSerchTimer");
    incTimer_->setSingleShot(true);
    connect(incTimer_, &QTimer::timeout, this, [this] { IncSearchFire(); });
    // This has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would hang on the old one.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex&, const QModelIndex&) { UpdateFunctionKeys(); });
}

// Callers use the result without a null check, so a name they pass must be one that BuildWindow
// created. The same goes for Button.
QPushButton* TDataSentakuBox::FunctionKey(const QString& name) const {
    for (auto* b : keys_)
        if (b->objectName() == name) return b;
    return nullptr;
}

QPushButton* TDataSentakuBox::Button(const QString& name) const {
    for (auto* b : buttons_)
        if (b->objectName() == name) return b;
    return nullptr;
}

// Initialise, ShowModal and PrepareList decide by the parsed params_, so this has to run before
// them.
void TDataSentakuBox::SetParams(const TParamText& params) {
    TProcessingUnitBase::SetParams(params);
    ReadDataSentakuParams(params, params_);
}

// Types 0 to 5 are accepted. An out-of-range type sets createFailed_, which is not cleared here,
// so later calls return false too.
bool TDataSentakuBox::Initialise() {
    if (params_.SyoriType < 0 || params_.SyoriType > 5) {
        UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok, "処理タイプに範囲外の値が設定されました。");
        createFailed_ = true;
    }
    return !createFailed_;
}

void TDataSentakuBox::ShowModeless() {
    setAttribute(Qt::WA_DeleteOnClose);
    PrepareList();
    show();
}

// Returns what done was given: 1 for a chosen entry, 2 for a cancelled window. deleteLater waits
// for the event loop, so a caller can still read the chosen paths right after the return. With
// ManualFree the deletion is left to the caller.
int TDataSentakuBox::ShowModal() {
    const int type = params_.SyoriType;
    Button("btnCloudShare")->setVisible(!(type == 2 || type == 3 || type == 4));
    PrepareList();
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    const int result = exec();
    if (!params_.ManualFree) deleteLater();
    return result;
}

// The order matters: ReadList filters by active_, sorts by sortColumn_ and reads the place in
// ctl_.DataPlace, so conditions, sort and places are settled before it runs.
void TDataSentakuBox::PrepareList() {
    saved_ = TDataKensakuRec{};
    saved_.OPCODE = SystemDef().OpCode;
    saved_.LISTTYPE = kDataSentakuListType;
    LoadSearchConditions(saved_);
    active_ = saved_;
    // Conditions not marked for use on opening stop filtering but stay in saved_, from where
    // SearchClick puts them back into the search window.
    if (active_.JYOKENUSE != 1) active_.ClearConditions();
    presetInForce_ = params_.JyokenSet;
    if (presetInForce_) {
        TDataKensakuRec p = params_.Preset;
        // The caller's preset replaces the stored conditions, yet the list keeps the stored sort
        // order.
        p.SORTCOL = active_.SORTCOL;
        p.SORTTYPE = active_.SORTTYPE;
        active_ = p;
    }
    sortColumn_ = active_.SORTCOL;
    sortDesc_ = active_.SORTTYPE == 1;
    if (!IsLocalConnection(SystemDef().ConnectionMode))
        FillDataPlaces(DMExists() ? DM().Shared.ServerDataPlace : 0);
    ReadList();
    cboxKyoyuDataAuto_->blockSignals(true);
    cboxKyoyuDataAuto_->setChecked(AutoShareData());
    cboxKyoyuDataAuto_->blockSignals(false);
    // Remembered before a choice can change DataPath; CloseCheck goes back to it when the window
    // is left without one.
    openedPath_ = SystemDef().DataPath;
    UpdateFunctionKeys();
}

// Reads the list anew, filters it and refills the grid with the cursor on the first row.
// Conditions are tested on the entry's own record, and its members come along untested. Pointers
// taken earlier from the list or the rows are stale afterwards.
void TDataSentakuBox::ReadList() {
    ctl_.ConnectionMode = SystemDef().ConnectionMode;
    ctl_.Execute(0, SortKindOfColumn(sortColumn_), {}, sortDesc_);
    shown_.clear();
    for (int i = 0; i < ctl_.DataListCnt(); ++i)
        if (PassesConditions(active_, ctl_.List()[static_cast<std::size_t>(i)].Rec)) shown_.push_back(i);
    FillGrid();
}

// The argument is a place's record number, not its position in the box. FindDataPlace may settle
// on another place, so callers compare ctl_.DataPlace with the number they asked for if the
// difference matters.
void TDataSentakuBox::FillDataPlaces(std::int32_t remembered) {
    places_ = ReadDataPlaces();
    cmbDataMan_->clear();
    for (const auto& p : places_) cmbDataMan_->addItem(Q(p.Name));
    const TDataPlace* place = FindDataPlace(places_, remembered);
    ctl_.DataPlace = place ? place->Rec : 0;
    dataPlacePath_ = place ? place->Path : std::string();
    // The place points into places_, and the box was filled in the same order, so the pointer
    // difference is the box index: data() + 2 gives 2. Setting the index from code does not emit
    // activated, so DataPlaceChosen is not run by this.
    if (place) cmbDataMan_->setCurrentIndex(static_cast<int>(place - places_.data()));
}

void TDataSentakuBox::DataPlaceChosen(int index) {
    if (index < 0 || index >= static_cast<int>(places_.size())) return;
    const TDataPlace& place = places_[static_cast<std::size_t>(index)];
    ctl_.DataPlace = place.Rec;
    dataPlacePath_ = place.Path;
    ReadList();
    grid_->setFocus();
}

// Names can change while the place in use stays, so the box is refilled after each accepted edit,
// but the list is read again just when the place number differs.
void TDataSentakuBox::DataManClick() {
    TDataPlaceBox box(this);
    if (box.exec() != QDialog::Accepted) return;
    const std::int32_t before = ctl_.DataPlace;
    FillDataPlaces(before);
    // The place in use lost its name: the standard place's list is shown.
    if (ctl_.DataPlace != before) ReadList();
    grid_->setFocus();
}

// The reset leaves the grid without a current row, so the cursor goes to row 0. An empty list
// leaves no cursor, and CurrentRow then gives -1.
void TDataSentakuBox::FillGrid() {
    model_->SetSort(sortColumn_, sortDesc_);
    model_->Reset(&ctl_.List(), shown_);
    if (model_->rowCount() > 0) SetCurrentRow(0);
    UpdateFunctionKeys();
}

int TDataSentakuBox::CurrentRow() const {
    return grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
}

// Rows out of range are ignored. Callers count on this when they pass rowCount - 1, which is -1
// for an empty grid.
void TDataSentakuBox::SetCurrentRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    grid_->setCurrentIndex(model_->index(row, 0));
    grid_->selectRow(row);
}

// The cursor is placed on the current data at the first showing alone; hiding and showing the
// window again keeps the user's row.
void TDataSentakuBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!firstShow_) return;
    firstShow_ = false;
    PlaceCursorOnDataPath();
    grid_->setFocus();
}

// Looks for the row whose folder is the current DataPath, ignoring case and a trailing separator
// on both sides. Without a match the cursor stays where FillGrid put it.
void TDataSentakuBox::PlaceCursorOnDataPath() {
    const std::string path = dmtext::Upper(ExcludeTrailingSeparator(SystemDef().DataPath));
    if (path.empty()) return;
    for (int r = 0; r < model_->rowCount(); ++r) {
        const TDataListRec* e = model_->EntryAt(r);
        if (!e || dmtext::Upper(ExcludeTrailingSeparator(e->LocalPath)) != path) continue;
        SetCurrentRow(r);
        // Leaves six rows of context above the cursor: row 10 puts row 4 at the top, row 6 puts
        // row 0 there, and a lower row needs no scrolling.
        if (r - 6 >= 0) grid_->scrollTo(model_->index(r - 6, 0), QAbstractItemView::PositionAtTop);
        return;
    }
}

// Gathers the window's state and leaves the decisions to SentakuKeyState. Call it after a change
// to the list, the conditions or the sharing setting; a move of the cursor calls it by signal. The
// captions set here also steer behaviour, as ChooseRow reads the one of F12.
void TDataSentakuBox::UpdateFunctionKeys() {
    TSentakuKeyInput in;
    in.SyoriType = params_.SyoriType;
    in.ConnectionMode = SystemDef().ConnectionMode;
    in.AutoShare = AutoShareData();
    // isVisibleTo asks whether the box would show once the window does. isVisible would be false
    // during PrepareList, which runs before the window appears.
    in.AutoBoxShown = cboxKyoyuDataAuto_->isVisibleTo(this);
    in.Enabled = grid_->isEnabled() && bottomPanel_->isEnabled();
    // A search made in this window counts whatever its JYOKENUSE says; conditions from storage or
    // a preset count with JYOKENUSE 1.
    in.ConditionsInForce = searchOn_ || active_.JYOKENUSE == 1;
    in.Entry = model_->EntryAt(CurrentRow());
    const TSentakuKeys k = SentakuKeyState(in);
    for (std::size_t i = 0; i < keys_.size() && i < k.Captions.size(); ++i)
        keys_[i]->setText(Q(k.Captions[i]));
    Button("btnKyoyuDataDown")->setEnabled(k.Take);
    Button("btnKyoyuDataUp")->setEnabled(k.Store);
    Button("btnSearch")->setEnabled(k.Search);
    Button("btnSearchCancel")->setEnabled(k.SearchCancel);
}

// Gives a writable pointer into ctl_, where the model hands out const ones. On a member row, entry
// is the member while listIndex still names the entry it belongs to. Without a cursor it returns
// false and leaves the arguments alone. The pointer must not outlive the next reading of the list.
bool TDataSentakuBox::DataRowUnderCursor(TDataListRec*& entry, int& listIndex, int& memberIndex) {
    const TSentakuRow* r = model_->RowAt(CurrentRow());
    if (!r) return false;
    listIndex = r->ListIndex;
    memberIndex = r->MemberIndex;
    auto& top = ctl_.List()[static_cast<std::size_t>(listIndex)];
    entry = memberIndex < 0 ? &top.Rec : &top.Childs[static_cast<std::size_t>(memberIndex)];
    return true;
}

// F12, Enter in the grid and a double click meet here.
void TDataSentakuBox::Choose() {
    RunReported("TDataSentakuBox.Sentaku", "データの選択に失敗しました。", [this] { ChooseRow(); });
}

void TDataSentakuBox::ChooseRow() {
    // A bare "F12:" means the current row cannot be chosen. Testing the caption bars Enter and the
    // double click as well as the key, so the caption format here and in SentakuKeyState must
    // agree.
    if (FunctionKey("F12")->text() == "F12:") return;
    TDataListRec* e = nullptr;
    int li = 0, mi = -1;
    if (!DataRowUnderCursor(e, li, mi)) return;
    setResult(0);
    const int row = CurrentRow();
    const TChoice c =
        ChooseEntry(ctl_.Info(), *e, params_.SyoriType, AutoShareData(), model_->RowAt(row)->UpdateColumn);
    selectedPath_ = c.Path;
    selectedPath2_ = c.Path2;
    switch (c.Result) {
        case TChoiceResult::SharedNotTaken:
            UI().ShowMessage(
                TMsgKind::Information, TMsgButtons::Ok,
                "このデータは共有サーバーに保管されています。\r共有取得を実行してから選択して下さい。");
            return;
        // Only this row is brought up to date; the window stays open for another choice.
        case TChoiceResult::Refused:
        case TChoiceResult::Damaged:
            DataListRefresh(row);
            return;
        case TChoiceResult::UpdateBarred: {
            TMessage2InfoRec m;
            LoadPresetMessage2(4113, m);
            UI().ShowMessage2(m);
            return;
        }
        case TChoiceResult::NoData:
            return;
        // DataPath is set before done(1), and a result of 1 skips CloseCheck, so nothing there
        // puts the earlier path back.
        case TChoiceResult::Chosen:
            SystemDef().DataPath = selectedPath_;
            done(1);
            return;
    }
}

void TDataSentakuBox::EscapeKey() {
    if (!bottomPanel_->isEnabled()) return;
    endedByEsc_ = true;
    done(2);
}

// Says whether the window may close without a choice. If the data in use at opening is still
// there, DataPath goes back to it. If not, type 1 keeps the window open, because that work cannot
// go on without data, while type 3 may close. With no path at opening there is nothing to check.
bool TDataSentakuBox::CloseCheck() {
    const std::string opened = ExcludeTrailingSeparator(openedPath_);
    if (opened.empty()) return true;
    TDataInfomationRec rec;
    const int r = CheckSelectFolder(ctl_.Info(), opened, params_.SyoriType, rec, true);
    if (r == kFolderHasData) {
        SystemDef().DataPath = opened;
        return true;
    }
    if (r == kFolderNoData)
        UI().ShowMessage(TMsgKind::Information, TMsgButtons::Ok,
                         "前回、選択したデータは削除されています。\r");
    return params_.SyoriType != 1;
}

void TDataSentakuBox::done(int result) {
    if (result == QDialog::Rejected) result = 2;  // the window's close button cancels
    const int type = params_.SyoriType;
    // Returning before QDialog::done keeps the window open. Types 1 and 3 are checked, and just
    // when no entry was chosen.
    if ((type == 1 || type == 3) && result != 1 && !CloseCheck()) return;
    // The sort order is stored for a cancelled window too. The record starts from saved_, not
    // active_, so a caller's preset conditions do not travel with it.
    TDataKensakuRec sort = saved_;
    sort.SORTCOL = sortColumn_;
    sort.SORTTYPE = sortDesc_ ? 1 : 0;
    StoreSortSettings(sort);
    // Type 5 leaves both the shared place and the system settings alone; type 2 updates the place
    // but does not call fnPutSysDef. A local connection resets the place to 0.
    if (type != 5 && DMExists())
        DM().Shared.ServerDataPlace = IsLocalConnection(SystemDef().ConnectionMode) ? 0 : ctl_.DataPlace;
    if (type != 2 && type != 5 && DMExists()) DM().fnPutSysDef();
    QDialog::done(result);
}

// Escape is handled here and not by QDialog, whose own handling would call reject and pass by the
// bottom panel check and endedByEsc_.
void TDataSentakuBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            EscapeKey();
            return;
        case Qt::Key_F12:
            Choose();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return;  // no default button: Enter chooses only in the grid
        default:
            QDialog::keyPressEvent(event);
    }
}

// Returning true keeps the key from the grid. Enter is always consumed; keys that IncSearchKey
// declines, such as the arrows, go on to the view and move the cursor.
bool TDataSentakuBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Choose();
            return true;
        }
        if (IncSearchKey(k)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Collects printable ASCII characters typed in the grid and returns true for those it took. Ctrl
// and Alt combinations, the space, control characters and characters beyond ASCII are declined, as
// is everything while the grid is empty.
bool TDataSentakuBox::IncSearchKey(QKeyEvent* event) {
    if (model_->rowCount() == 0) return false;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const QString t = event->text();
    if (t.size() != 1) return false;
    const QChar c = t.at(0);
    if (c.unicode() <= 0x20 || c.unicode() >= 0x7F) return false;
    incText_ += c;
    if (incText_.size() <= 8) {
        txtIncSerch_->setText(incText_);
        const QPoint at = grid_->geometry().topLeft() + QPoint(grid_->columnWidth(0) + 2, 2);
        txtIncSerch_->move(at);
        txtIncSerch_->show();
        txtIncSerch_->raise();
        // Each key restarts the wait: from 0 the first key gives 500 ms, the second and later ones
        // 1000 ms. IncSearchFire sets the interval back to 0 for the next search.
        incInterval_ = std::min(incInterval_ + 500, 1000);
        incTimer_->start(incInterval_);
    }
    return true;
}

// Runs once typing has paused and moves the cursor to the next row whose code starts with the
// text, ignoring case. The search starts below the cursor and wraps around: with six rows and the
// cursor on row 3 it tries 4, 5, 0, 1, 2, 3. Typing the same text again therefore steps to the
// next match.
void TDataSentakuBox::IncSearchFire() {
    const int n = model_->rowCount();
    // Without a cursor the search behaves as if it stood on row 0, which is then tried last.
    const int cur = std::max(CurrentRow(), 0);
    const QString text = incText_;
    auto matches = [&](int r) { return model_->Text(r, 1).startsWith(text, Qt::CaseInsensitive); };
    int found = -1;
    for (int r = cur + 1; r < n && found < 0; ++r)
        if (matches(r)) found = r;
    for (int r = 0; r <= cur && r < n && found < 0; ++r)
        if (matches(r)) found = r;
    if (found >= 0) SetCurrentRow(found);
    // The text is dropped whether or not a row matched, so the next key starts a new search.
    incText_.clear();
    txtIncSerch_->clear();
    txtIncSerch_->hide();
    incTimer_->stop();
    incInterval_ = 0;
}

// Columns 0, 1 and 3 to 7 can be sorted; clicks on others are ignored. The same column again turns
// the direction, a new one starts ascending. The list is read again because the order is made by
// ctl_.Execute, and this puts the cursor on the first row.
void TDataSentakuBox::SortByColumn(int column) {
    if (!(column == 0 || column == 1 || (column >= 3 && column <= 7))) return;
    if (column == sortColumn_) {
        sortDesc_ = !sortDesc_;
    } else {
        sortColumn_ = column;
        sortDesc_ = false;
    }
    ReadList();
}

// Runs the work while a progress window is up. That window is made on first use and reused, so
// caption, text and cancel button are set anew each time. DataListRefresh reads its cancel state
// through progress_.
void TDataSentakuBox::RunProgress(const QString& caption, const QString& text, bool cancel,
                                  const std::function<void()>& work) {
    if (!progress_) progress_ = std::make_unique<TxAnimeProgressDialog>(this);
    progress_->SetCaption(caption);
    progress_->SetInfoLabel(text);
    progress_->SetAviFile(Q(dmtext::JoinPath(SystemDef().ProgramDir, kProgressAnimationFile)));
    progress_->SetCancelBtnShow(cancel);
    {
        // Any message of the work closes the progress window first.
        TWorkProgress scope([this] { progress_->Execute(this); },
                            [this] {
                                progress_->SetAnimeActive(false);
                                progress_->Close();
                            });
        work();
    }
    // The inner block has ended by now and the progress scope with it, so this window comes to the
    // front after the progress window.
    raise();
    activateWindow();
}

// A row of 0 or more refreshes the entry on that row together with its members, even when the row
// is a member's; a negative row refreshes the whole list. The model is reset either way, so
// callers have to fetch their row and entry again if they go on using them.
void TDataSentakuBox::DataListRefresh(int row) {
    if (row >= 0) {
        const TSentakuRow* r = model_->RowAt(row);
        if (!r) return;
        const int li = r->ListIndex;
        RefreshSentakuEntry(ctl_, ctl_.List()[static_cast<std::size_t>(li)]);
        const int keep = row;
        model_->Reset(&ctl_.List(), shown_);
        SetCurrentRow(std::min(keep, model_->rowCount() - 1));
        UpdateFunctionKeys();
        return;
    }
    if (!IsLocalConnection(SystemDef().ConnectionMode)) {
        // The list is read again: the cursor stays with its entry, not with its row number.
        const TDataListRec* before = model_->EntryAt(CurrentRow());
        // Copied out as numbers, because ReadList makes the pointer stale. Without a cursor both
        // stay -1.
        const int rec = before ? before->REC : -1, rowNo = before ? before->ROWNO : -1;
        const int top = grid_->rowAt(0);
        RunReported("TDataSentakuBox.DataListRefresh", "データリストの更新に失敗しました。", [this] {
            ctl_.RenumberDataList();
            ReadList();
        });
        if (top > 0) grid_->scrollTo(model_->index(top, 0), QAbstractItemView::PositionAtTop);
        for (int r = 0; r < model_->rowCount(); ++r) {
            const TDataListRec* e = model_->EntryAt(r);
            if (e && e->REC == rec && e->ROWNO == rowNo) {
                SetCurrentRow(r);
                break;
            }
        }
    }
    const int keep = CurrentRow();
    // An entry and its members share one list index, so an entry with two members appears on three
    // rows but is refreshed once. Inside this function the name hides the method done.
    std::vector<int> done;
    for (int i = 0; i < model_->rowCount(); ++i) {
        // Cancelling ends the loop but not the function: entries refreshed so far keep their new
        // state and are shown by the reset below.
        if (progress_ && progress_->Shown() && progress_->Cancelled()) break;
        const TSentakuRow* r = model_->RowAt(i);
        if (!r || std::find(done.begin(), done.end(), r->ListIndex) != done.end()) continue;
        done.push_back(r->ListIndex);
        if (progress_ && progress_->Shown())
            progress_->SetInfoLabel(QString("データリスト（%1行目）の更新中…").arg(i + 1));
        RefreshSentakuEntry(ctl_, ctl_.List()[static_cast<std::size_t>(r->ListIndex)]);
        // Lets the progress window repaint and take a click on its cancel button, which the next
        // turn of the loop looks at.
        QApplication::processEvents();
    }
    model_->Reset(&ctl_.List(), shown_);
    // With the cursor on row 7 and 5 rows left it lands on row 4, and without a cursor on row 0.
    // In an empty grid the 0 is ignored by SetCurrentRow.
    SetCurrentRow(std::max(0, std::min(keep, model_->rowCount() - 1)));
    UpdateFunctionKeys();
}

void TDataSentakuBox::ListUpdateClick() {
    if (!grid_->isEnabled()) {
        TMessage2InfoRec m;
        PrepareMessage2(2, m);
        m.Lines[0].Text = "データリストが応答状態ではないので処理は行えません。";
        UI().ShowMessage2(m);
        return;
    }
    if (UI().ShowMessage(TMsgKind::Confirmation, TMsgButtons::YesNo,
                         std::string("データリストの更新を行います。") + "\r" + "よろしいですか？") !=
        TMsgResult::Yes)
        return;
    // RunReported sits inside the progress run, so a failure is reported while the progress scope
    // is still there to close its window before the message.
    RunProgress("更新中", "データリストの更新中…", true, [this] {
        RunReported("TDataSentakuBox.btnListUpdateClick", "データリストの更新に失敗しました。",
                    [this] { DataListRefresh(-1); });
    });
    UpdateFunctionKeys();
}

// Created on first use and then kept, with this window as the parent that deletes it; SearchBox
// and ShareChooser work alike. A reused window still holds its last contents, so callers hand in
// new values before exec.
TDataSyosaiInfoBox* TDataSentakuBox::Details() {
    if (!details_) details_ = new TDataSyosaiInfoBox(this);
    return details_;
}

void TDataSentakuBox::DataInfoClick() {
    RunReported("TDataSentakuBox.btnDataInfoClick", "データ情報の更新に失敗しました。",
                [this] { DataInfo(); });
    UpdateFunctionKeys();
}

void TDataSentakuBox::DataInfo() {
    if (!grid_->isEnabled()) {
        TMessage2InfoRec m;
        PrepareMessage2(2, m);
        m.Lines[0].Text = "データリストが応答状態ではないので処理は行えません。";
        UI().ShowMessage2(m);
        return;
    }
    TDataListRec* e = nullptr;
    int li = 0, mi = -1;
    if (!DataRowUnderCursor(e, li, mi)) return;
    int row = CurrentRow();
    TSystemDef& sd = SystemDef();
    // A copy, since the refresh below may leave the entry pointer out of date while the folder is
    // still needed.
    const std::string folder = e->LocalPath;
    // The check runs for entries with KISHU or KIMATU set that are not yet marked damaged. When
    // CheckDataBroken answers false, the entry is marked before the details open, so they show the
    // new state.
    if ((!e->KISHU.IsZero() || !e->KIMATU.IsZero()) && !IsMarkedDamaged(*e) &&
        !DM().CheckDataBroken(sd.HostName, folder, false, false)) {
        e->DATA_STATUS = kDataStatusDamaged;
        DataListRefresh(row);
        // The refresh reset the rows, so entry and indexes are taken again from the row under the
        // cursor.
        if (!DataRowUnderCursor(e, li, mi)) return;
    }
    TDataSyosaiInfoBox* box = Details();
    box->SetValues(*e, dmtext::Upper(folder), e->UPDATE_LOCK, e->READ_ONLY, e->ENTTEXT,
                   !IsSharedNotTaken(*e));
    box->Fill();
    const int answer = box->exec();
    if (answer == 1) {
        // The answers are gathered in one record before anything is written. With mi at -1 they go
        // to the entry itself, otherwise to that member.
        const TDetailsAnswer given{box->Name(), box->UpdateLock(), box->ReadOnly(), box->RecoveryRequested()};
        if (WriteDetails(ctl_, ctl_.List()[static_cast<std::size_t>(li)], mi, given) == TDetailsWrite::NoData)
            UI().ShowMessage(TMsgKind::Warning, TMsgButtons::Yes,
                             "このフォルダには財務データがありません。\r");
        if (!SaveDetails(ctl_, *e, given.Recovery))
            UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok,
                             "データフォルダパスが不正です。\r処理を中止します。");
        model_->Reset(&ctl_.List(), shown_);
        SetCurrentRow(row);
    }
    // Tested apart from the answer: a rebuild done in the details window counts even if that
    // window was then cancelled.
    if (box->RebuildDone()) {
        e->DATA_STATUS = kDataStatusSound;
        DataListRefresh(row);
        SetCurrentRow(row);
    }
}

TDataListKensakuBox* TDataSentakuBox::SearchBox() {
    if (!searchBox_) searchBox_ = new TDataListKensakuBox(this);
    return searchBox_;
}

TServerSentakuBox* TDataSentakuBox::ShareChooser() {
    if (!shareChooser_) shareChooser_ = new TServerSentakuBox(this);
    return shareChooser_;
}

// The fields start from saved_, not active_, so stored conditions appear even while they are not
// filtering the list.
void TDataSentakuBox::SearchClick() {
    TDataListKensakuBox* box = SearchBox();
    box->SetConditions(saved_);
    if (box->exec() == 1) {
        TDataKensakuRec c = box->Conditions();
        // The search fields do not cover the keys and the sort order. The keys come from saved_,
        // the sort from the window, as a header click may have changed it since.
        c.OPCODE = saved_.OPCODE;
        c.LISTTYPE = saved_.LISTTYPE;
        c.SORTCOL = sortColumn_;
        c.SORTTYPE = sortDesc_ ? 1 : 0;
        saved_ = c;
        StoreSearchConditions(saved_);
        // Taken over without the JYOKENUSE test of PrepareList: a search just confirmed filters at
        // once, and the flag matters for the next opening.
        active_ = saved_;
        presetInForce_ = false;
        searchOn_ = true;
        ReadList();
        Button("btnSearch")->setText("検索＊");
    }
    UpdateFunctionKeys();
}

// Clears the filter of this window alone. saved_ and the stored conditions stay, so the search
// window still offers them, and with JYOKENUSE 1 they filter again at the next opening. The sort
// order is kept.
void TDataSentakuBox::SearchCancelClick() {
    active_.JYOKENUSE = active_.DATATYPE = active_.CODETYPE = active_.TANTO = 0;
    active_.DATACODE.clear();
    active_.DATANAME.clear();
    active_.DATAVER.clear();
    active_.SEIHINNAME.clear();
    presetInForce_ = false;
    searchOn_ = false;
    ReadList();
    Button("btnSearch")->setText("検索");
    UpdateFunctionKeys();
}

void TDataSentakuBox::KyoyuDataDownClick() {
    RunReported("TDataSentakuBox.btnKyoyuDataDownClick", "共有データの取得に失敗しました。",
                [this] { KyoyuDataDown(); });
    raise();
    activateWindow();
    UpdateFunctionKeys();
}

// Three cases by the row under the cursor: a shared entry is taken after a confirmation, a slot in
// use is refused with a message, and a free slot opens the chooser for the shared data to put
// there.
void TDataSentakuBox::KyoyuDataDown() {
    TDataListRec* e = nullptr;
    int li = 0, mi = -1;
    if (!IsLocalConnection(SystemDef().ConnectionMode) || !DataRowUnderCursor(e, li, mi)) return;
    // The whole entry is taken, even when the cursor stands on one of its members.
    TDataSentakuRec& entry = ctl_.List()[static_cast<std::size_t>(li)];
    const int row = CurrentRow();
    if (IsShared(*e)) {
        if (UI().ShowMessage(TMsgKind::Confirmation, TMsgButtons::YesNo,
                             "共有データの取得を行います。よろしいですか？") != TMsgResult::Yes)
            return;
        // A result of 1 has the row refreshed through RefreshSentakuEntry; otherwise redrawing
        // what the list now holds is enough.
        if (TakeSharedRow(ctl_, entry) == 1) {
            DataListRefresh(row);
        } else {
            model_->Reset(&ctl_.List(), shown_);
            SetCurrentRow(row);
        }
    } else if (!IsFreeSlot(*e)) {
        UI().ShowMessage(TMsgKind::Information, TMsgButtons::Yes,
                         "選択したフォルダには既にデータが登録されています。\r");
    } else {
        // The chooser stands alone while this window steps aside; the window stays in its modal loop
        // (hiding it would end that loop) and comes back whatever the answer.
        const double opacity = windowOpacity();
        setWindowOpacity(0.0);
        // Puts the opacity back in its destructor, so the window reappears on every way out of the
        // block, an exception included.
        struct Back {
            TDataSentakuBox* box;
            double opacity;
            ~Back() { box->setWindowOpacity(opacity); }
        } back{this, opacity};
        TServerSentakuBox* chooser = ShareChooser();
        chooser->SetLocation(dmtext::TrimSpaces(DM().SysDef.ZenkaiDrive));
        if (chooser->exec() == 1) {
            TakeIntoFreeSlot(ctl_, entry,
                             {chooser->ChosenFolder(), chooser->ChosenName(), chooser->Location()});
            model_->Reset(&ctl_.List(), shown_);
            SetCurrentRow(row);
        }
    }
}

void TDataSentakuBox::KyoyuDataUpClick() {
    RunReported("TDataSentakuBox.btnKyoyuDataUpClick", "共有データの保管に失敗しました。",
                [this] { KyoyuDataUp(); });
    raise();
    activateWindow();
    UpdateFunctionKeys();
}

// Checks the whole entry first and stores it only when sound and confirmed. A damaged member gets
// a message here; a damaged folder gets none and goes straight to the test after the switch.
void TDataSentakuBox::KyoyuDataUp() {
    TDataListRec* e = nullptr;
    int li = 0, mi = -1;
    if (!IsLocalConnection(SystemDef().ConnectionMode) || !DataRowUnderCursor(e, li, mi)) return;
    TDataSentakuRec& entry = ctl_.List()[static_cast<std::size_t>(li)];
    const int row = CurrentRow();
    switch (CheckBeforeStore(entry)) {
        case TStoreCheck::FolderDamaged:
            break;
        case TStoreCheck::MembersDamaged: {
            TMessage2InfoRec m;
            PrepareMessage2(2, m);
            m.Lines[0].Text =
                "合算・分散データに破損したデータが存在するため、共有データの保管を中止します。";
            m.Lines[1].Text =
                "データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。";
            m.Lines[2].Text = "ご不明な点がございましたら、お問い合わせ先をご確認の上ご連絡下さい。";
            UI().ShowMessage2(m);
            break;
        }
        case TStoreCheck::Sound:
            if (UI().ShowMessage(TMsgKind::Confirmation, TMsgButtons::YesNo,
                                 "共有データの保管を行います。よろしいですか？") == TMsgResult::Yes)
                StoreSharedRow(ctl_, entry);
            break;
    }
    // Tested after the switch, because both the check and the store are handed the entry. It looks
    // at the entry's own record, not at the member the cursor may be on.
    if (IsMarkedDamaged(entry.Rec)) {
        DataListRefresh(row);
        return;
    }
    model_->Reset(&ctl_.List(), shown_);
    SetCurrentRow(row);
}

// The setting is stored before the keys are updated, since UpdateFunctionKeys reads it back
// through AutoShareData.
void TDataSentakuBox::AutoShareClick() {
    SetAutoShareData(cboxKyoyuDataAuto_->isChecked());
    grid_->setFocus();
    UpdateFunctionKeys();
}
