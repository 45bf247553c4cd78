/*
 * Shows the details of one data list entry in a fixed-size dialog and collects changes to its list
 * name, its two prohibitions and a recovery request. The constructor builds the widgets once,
 * SetValues stores the entry and clears the previous results, and Fill, which must come after it,
 * loads the folder's information and sets the widgets by what DetailsState permits. OK copies the
 * widgets back into the members and ends with 1, while Cancel and Escape end with 2 and leave
 * those members alone. F7 rebuilds the data set and, on success, runs Fill again.
 */
#include "DataSyosaiInfoBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <filesystem>

#include "app/AppInfo.h"
#include "app/SystemDef.h"
#include "controls/MessageBox2.h"
#include "controls/ProgressDialog.h"
#include "db/DM.h"
#include "selection/DataListCtl.h"
#include "selection/DataRebuild.h"
#include "selection/SentakuRules.h"
#include "util/DateFormat.h"

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

const char kNone[] = "設定なし";

// Lines beyond the capacity of the record are dropped. The return value is the operator's answer,
// and the questions asked in this dialog go ahead only on 1.
int Message2(int kind, const std::vector<std::string>& lines) {
    TMessage2InfoRec rec;
    PrepareMessage2(kind, rec);
    for (std::size_t i = 0; i < lines.size() && i < rec.Lines.size(); ++i) rec.Lines[i].Text = lines[i];
    return UI().ShowMessage2(rec);
}

}  // namespace

QString TDataSyosaiInfoBox::DataKindText(int dataType, int codeType) {
    // The leading :: selects the free function; without it the name would resolve to this member.
    return Q(::DataKindText(dataType, codeType));
}

// Only the value label is named and entered in labels_, which is how Label finds it later. The
// caption in column 0 stays anonymous.
QLabel* TDataSyosaiInfoBox::AddValue(QGridLayout* grid, int row, const char* caption, const char* name) {
    grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
    auto* value = new QLabel(this);
    value->setObjectName(name);
    grid->addWidget(value, row, 1);
    labels_.push_back(value);
    return value;
}

// Gives null for an unknown name. Fill uses the result directly, so a name changed in the
// constructor has to be changed in Fill as well.
QLabel* TDataSyosaiInfoBox::Label(const char* name) const {
    for (auto* l : labels_)
        if (l->objectName() == QLatin1String(name)) return l;
    return nullptr;
}

TDataSyosaiInfoBox::TDataSyosaiInfoBox(QWidget* parent) : QDialog(parent) {
    // In the font of the selection window that opens it.
    setAttribute(Qt::WA_WindowPropagation);
    setObjectName("TDataSyosaiInfoBox");
    setWindowTitle("データの詳細情報");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(932, 457);
    auto* outer = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;

    auto* kanri = new QGroupBox("管理情報", this);
    auto* g1 = new QGridLayout(kanri);
    g1->addWidget(new QLabel("データフォルダ:", this), 0, 0, Qt::AlignTop);
    txtDataPath_ = new QPlainTextEdit(this);
    txtDataPath_->setObjectName("txtDataPath");
    txtDataPath_->setReadOnly(true);
    txtDataPath_->setFixedHeight(60);
    g1->addWidget(txtDataPath_, 0, 1);
    AddValue(g1, 1, "データの状態:", "lblStatus")->setText("通常");
    cboxStatusClear_ = new QCheckBox("データの状態を回復する", this);
    cboxStatusClear_->setObjectName("cboxStatusClear");
    cboxStatusClear_->setStyleSheet("color: red;");
    g1->addWidget(cboxStatusClear_, 2, 1);
    g1->addWidget(new QLabel("データの更新:", this), 3, 0);
    cboxDataUpdateLock_ = new QCheckBox("禁止する", this);
    cboxDataUpdateLock_->setObjectName("cboxDataUpdateLock");
    g1->addWidget(cboxDataUpdateLock_, 3, 1);
    g1->addWidget(new QLabel("仕訳の入力:", this), 4, 0);
    cboxDataReadOnly_ = new QCheckBox("禁止する", this);
    cboxDataReadOnly_->setObjectName("cboxDataReadOnly");
    g1->addWidget(cboxDataReadOnly_, 4, 1);
    // Built by hand because it spans both columns, yet still entered in labels_. It stays hidden
    // together with its icon until Fill finds the selection unrestricted.
    auto* seigen = new QLabel("現在、オペレータ毎のデータ選択は制限されていません。", this);
    seigen->setObjectName("lblDataSeigenMessage");
    seigen->setStyleSheet("color: blue; font-weight: bold;");
    seigen->setWordWrap(true);
    seigen->setVisible(false);
    labels_.push_back(seigen);
    lblDataSeigenMessage_ = seigen;
    image1_ = new QLabel(this);
    image1_->setObjectName("Image1");
    image1_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    image1_->setVisible(false);
    auto* seigenRow = new QHBoxLayout;
    seigenRow->addWidget(image1_, 0, Qt::AlignTop);
    seigenRow->addWidget(seigen, 1);
    g1->addLayout(seigenRow, 5, 0, 1, 2);
    // The empty last row takes the spare height, which keeps the fields together at the top.
    g1->setRowStretch(6, 1);
    g1->setColumnStretch(1, 1);
    groups->addWidget(kanri, 1);

    auto* kihon = new QGroupBox("基本情報", this);
    auto* g2 = new QGridLayout(kihon);
    AddValue(g2, 0, "コード:", "lblCode");
    AddValue(g2, 1, "データ区分:", "lblDataKbn");
    AddValue(g2, 2, "会社名:", "lblName");
    AddValue(g2, 3, "フリガナ:", "lblKana");
    g2->addWidget(new QLabel("データリスト名:", this), 4, 0);
    txtListName_ = new QLineEdit(this);
    txtListName_->setObjectName("txtListName");
    // The limit counts characters, not bytes, and setText obeys it too, so a longer name is cut
    // when Fill puts it in.
    txtListName_->setMaxLength(40);
    g2->addWidget(txtListName_, 4, 1);
    AddValue(g2, 5, "会計年度:", "lblNendo");
    AddValue(g2, 6, "会計期間:", "lblKikan");
    AddValue(g2, 7, "担当者コード:", "lblTanto");
    AddValue(g2, 8, "部門管理:", "lblBumonKanri");
    AddValue(g2, 9, "本支店管理:", "lblSitenKanri");
    AddValue(g2, 10, "仕訳件数:", "lblSiwakeKensu");
    g2->setRowStretch(11, 1);
    g2->setColumnStretch(1, 1);
    groups->addWidget(kihon, 1);
    outer->addLayout(groups, 1);

    auto* hint = new QPlainTextEdit(this);
    hint->setObjectName("HintArea");
    hint->setReadOnly(true);
    hint->setFixedHeight(36);
    hint->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(hint);

    auto* bottom = new QHBoxLayout;
    // Key Fn sits at index n - 1, so F7 is keys_[6]. Only that one is connected to an action here.
    for (int n = 1; n <= 7; ++n) {
        auto* k = new QPushButton(QString("F%1:").arg(n), this);
        k->setObjectName(QString("F%1").arg(n));
        // With auto-default off on the buttons, Enter in the list name field does not press one of
        // them.
        k->setAutoDefault(false);
        k->setFocusPolicy(Qt::NoFocus);
        bottom->addWidget(k);
        keys_.push_back(k);
    }
    connect(keys_[6], &QPushButton::clicked, this, [this] { Rebuild(); });
    bottom->addStretch(1);
    btnOK_ = new QPushButton("OK", this);
    btnOK_->setObjectName("btnOK");
    btnOK_->setAutoDefault(false);
    connect(btnOK_, &QPushButton::clicked, this, [this] { OkClick(); });
    bottom->addWidget(btnOK_);
    btnCancel_ = new QPushButton("キャンセル", this);
    btnCancel_->setObjectName("btnCancel");
    btnCancel_->setAutoDefault(false);
    connect(btnCancel_, &QPushButton::clicked, this, [this] { done(2); });
    bottom->addWidget(btnCancel_);
    outer->addLayout(bottom);
}

// Only stores values; the widgets keep their old contents until Fill runs. The recovery and
// rebuild results are cleared here so that those of an earlier entry do not carry over.
void TDataSyosaiInfoBox::SetValues(const TDataListRec& entry, const std::string& folderUpper, int updateLock,
                                   int readOnly, const std::string& name, bool editable, int callerKind) {
    entry_ = entry;
    folder_ = folderUpper;
    updateLock_ = updateLock;
    readOnly_ = readOnly;
    name_ = name;
    editable_ = editable;
    callerKind_ = callerKind;
    recovery_ = false;
    rebuildDone_ = false;
}

void TDataSyosaiInfoBox::Fill() {
    const TSystemDef& sd = SystemDef();
    TDataInfomation info;
    info.ServerMode = sd.ConnectionMode;
    TDataInfomation::ClearDataInfoRec(rec_);
    // Set before the file is looked for, so this status stands when there is no file to read.
    rec_.Status = kInfoStatusMissing;
    // Asked of the server in client/server operation: this client may not see the file itself.
    hasInfo_ = DM().DataFileState(sd.HostName, entry_.LocalPath.empty() ? folder_ : entry_.LocalPath,
                                  false) == TDM::TFileState::Present;
    // LocalPath wins over folder_ when it is filled. Rebuild picks its folder by the same rule, so
    // both work on the same data set.
    if (hasInfo_) info.ReadIniFile(sd.HostName, entry_.LocalPath.empty() ? folder_ : entry_.LocalPath, rec_);
    const int status = rec_.Status;
    TDetailsInput in;
    in.Entry = &entry_;
    in.Editable = editable_;
    in.CallerKind = callerKind_;
    in.Status = status;
    in.StatusOpCode = rec_.OpCode;
    in.ShareStatus = rec_.ShareStatus;
    in.ConnectionMode = sd.ConnectionMode;
    in.OpCode = sd.OpCode;
    in.GroupId = sd.GroupId;
    in.AllFacilitiesUser = DMExists() && DM().IsAllSisetuUser();
    in.AllFacilitiesSwitch = DMExists() ? DM().Shared.AllSisetu : 0;
    const TDetailsState state = DetailsState(in);
    // The answer replaces the value given to SetValues; the enabled states below and any later
    // Fill start from it.
    editable_ = state.Editable;
    rebuildAllowed_ = state.RebuildAllowed;
    recoveryAllowed_ = state.RecoveryAllowed;

    // The folder with the data root shown as the product's data.
    QString path = Q(folder_);
    // The root is upper-cased to match folder_, which is handed over in upper case. An empty root
    // must be skipped because every path starts with an empty string. With root C:\ROOT, the
    // folder C:\ROOT\A1 is shown as the bracketed product label followed by \A1.
    const QString root = Q(dmtext::Upper(sd.DataRoot));
    if (!root.isEmpty() && path.startsWith(root))
        path = QString("[%1のデータ]").arg(Q(AppInfo().ZaimuAppTitle)) + path.mid(root.size());
    txtDataPath_->setPlainText(path);
    Label("lblStatus")->setText(Q(TDataSentakuListCtl::StatusText(status)));
    cboxStatusClear_->setChecked(false);
    cboxStatusClear_->setVisible(state.RecoveryBoxShown);
    lblDataSeigenMessage_->setVisible(state.SelectionUnrestricted);
    image1_->setVisible(state.SelectionUnrestricted);
    cboxDataUpdateLock_->setChecked(updateLock_ == 1);
    cboxDataReadOnly_->setChecked(readOnly_ == 1);

    auto orNone = [](const std::string& s) { return s.empty() ? QString::fromUtf8(kNone) : Q(s); };
    // From here on the information file takes precedence and the list entry fills in when there is
    // none. Kana, departments, branches and the journal count are taken from rec_ in both cases.
    const std::string code = hasInfo_ ? rec_.Code : entry_.DATACODE;
    Label("lblCode")->setText(orNone(code));
    Label("lblDataKbn")
        ->setText(DataKindText(hasInfo_ ? rec_.DataKbn : entry_.DATATYPE,
                               hasInfo_ ? rec_.CodeKbn : entry_.CODETYPE));
    Label("lblName")->setText(orNone(hasInfo_ ? rec_.Shougou : entry_.SHOUGOU));
    Label("lblKana")->setText(orNone(rec_.Kana));
    txtListName_->setText(Q(name_.empty() ? entry_.SHOUGOU : name_));
    const int nendo = hasInfo_ ? rec_.Nendo : entry_.NENDO;
    Label("lblNendo")->setText(nendo > 0 ? QString("%1期").arg(nendo) : QString::fromUtf8(kNone));
    TDate a, b;
    // Both ends of the period are needed. With a file, both texts must parse; without one, the
    // comma expression copies the entry's dates into a and b and then requires both to be
    // non-zero.
    const bool dates = hasInfo_
                           ? dmtext::ParseSlashDate(rec_.Kishu, a) && dmtext::ParseSlashDate(rec_.Kimatu, b)
                           : (a = entry_.KISHU, b = entry_.KIMATU, !a.IsZero() && !b.IsZero());
    Label("lblKikan")->setText(dates ? Q(FormatDateRange(a, b)) : QString::fromUtf8(kNone));
    const int tanto = hasInfo_ ? rec_.Tanto : entry_.TANTOU;
    Label("lblTanto")->setText(tanto != 0 ? QString::number(tanto) : QString::fromUtf8(kNone));
    QString bumon = QString::fromUtf8(kNone);
    if (rec_.Bumon == 1) bumon = QString("損益のみに%1部門設定").arg(rec_.BumonCnt);
    if (rec_.Bumon == 2) bumon = QString("全科目に%1部門設定").arg(rec_.BumonCnt);
    Label("lblBumonKanri")->setText(bumon);
    Label("lblSitenKanri")
        ->setText(rec_.Siten == 1 ? QString("%1支店設定").arg(rec_.SitenCnt) : QString::fromUtf8(kNone));
    Label("lblSiwakeKensu")->setText(QString("%1件").arg(rec_.TotalSiwake));
    // These fields have no substitute in the list entry, so this status shows dashes instead of a
    // "not set" text or a count.
    if (status == 3) {
        for (const char* n : {"lblKana", "lblBumonKanri", "lblSitenKanri"}) Label(n)->setText("-");
        Label("lblSiwakeKensu")->setText("-件");
    }

    txtListName_->setEnabled(editable_);
    cboxDataUpdateLock_->setEnabled(editable_);
    cboxDataReadOnly_->setEnabled(editable_);
    txtListName_->setStyleSheet(editable_ ? QString()
                                          : QString("QLineEdit { background: palette(window); }"));
    btnOK_->setVisible(state.OkShown);
    // Resets the captions first, so an F7 caption from an earlier entry does not linger when a
    // rebuild is not allowed now.
    for (int n = 1; n <= 7; ++n) keys_[static_cast<std::size_t>(n - 1)]->setText(QString("F%1:").arg(n));
    if (rebuildAllowed_) keys_[6]->setText("F7:再構築");
    // A disabled field cannot take the focus, so Cancel gets it when nothing can be edited.
    if (editable_)
        txtListName_->setFocus();
    else
        btnCancel_->setFocus();
}

void TDataSyosaiInfoBox::OkClick() {
    // isVisibleTo looks at whether the button itself was hidden by Fill, even if the dialog is not
    // on screen.
    if (!btnOK_->isVisibleTo(this)) return;
    // A name of blanks counts as empty. Answering 1 fills in the company name but still returns,
    // so the operator sees it and must press OK again.
    if (txtListName_->text().trimmed().isEmpty()) {
        if (Message2(3, {"データリスト名が入力されていません。会社名を設定しますか？"}) == 1)
            txtListName_->setText(Q(hasInfo_ ? rec_.Shougou : entry_.SHOUGOU));
        return;
    }
    name_ = txtListName_->text().toStdString();
    // The tick counts only if DetailsState allowed recovery for this entry.
    recovery_ = recoveryAllowed_ && cboxStatusClear_->isChecked();
    updateLock_ = cboxDataUpdateLock_->isChecked() ? 1 : 0;
    readOnly_ = cboxDataReadOnly_->isChecked() ? 1 : 0;
    done(1);
}

void TDataSyosaiInfoBox::Rebuild() {
    // The caption set by Fill is the switch for both the button and the F7 key, so the two texts
    // must stay identical.
    if (keys_[6]->text() != "F7:再構築") return;
    const TSystemDef& sd = SystemDef();
    const std::string folder = entry_.LocalPath.empty() ? folder_ : entry_.LocalPath;
    // Checked before the question is put, and only for non-local connections.
    if (!IsLocalConnection(sd.ConnectionMode) && DMExists() &&
        DM().AccDatInConnection(1, sd.HostName, false, folder)) {
        Message2(2, {"現在、他のユーザーがデータに接続中です。他のユーザーがデータに接続している間はデータの"
                     "再構築は行えません。"});
        return;
    }
    std::vector<std::string> ask = {"データの再構築を行いますか？",
                                    "注意１）データサイズによりデータ再構築に時間がかかる場合があります。再構"
                                    "築中にコンピュータの電源は切らないで下さい。"};
    if (rec_.Status == kInfoStatusDamaged)
        ask.push_back("注意２）破損データの場合はデータ再構築が適正に行われない場合があります。");
    if (Message2(3, ask) != 1) return;
    TxAnimeProgressDialog progress(this);
    progress.SetCaption("再構築中");
    progress.SetInfoLabel("再構築中、しばらくお待ちください…");
    progress.SetAviFile(Q(dmtext::JoinPath(sd.ProgramDir, kProgressAnimationFile)));
    // The rebuild is given no means of stopping part way, so no cancel button is offered.
    progress.SetCancelBtnShow(false);
    progress.Execute(this);
    // Nobody else may open the data set while it is backed up and restored over.
    const bool locked =
        !IsLocalConnection(sd.ConnectionMode) && DMExists() && LockEntryForRebuild(entry_.REC);
    // The callback keeps events flowing during the work so that the progress window can repaint.
    const TRebuildResult r = RebuildDataSet(folder, [] { QApplication::processEvents(); });
    // Released only if the lock was obtained above, whichever result the rebuild returned.
    if (locked) UnlockEntryAfterRebuild(entry_.REC);
    progress.SetAnimeActive(false);
    progress.Close();
    Message2(2, {RebuildMessage(r)});
    if (r == TRebuildResult::Done) {
        // Reads the rebuilt state again. This also puts unconfirmed edits in the widgets back to
        // the stored values.
        Fill();
        rebuildDone_ = true;
    }
    show();
}

void TDataSyosaiInfoBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F7) {
        Rebuild();
        return;
    }
    // Handled here because QDialog would end with 0 on Escape, whereas Cancel ends with 2.
    if (event->key() == Qt::Key_Escape) {
        done(2);
        return;
    }
    QDialog::keyPressEvent(event);
}
