/*
 * Shows a modal form for the data server's host name and data drive and passes the entries to
 * ApplyServerSettings. Each show event reads the connection section again and refills the fields
 * from the shared SystemDef and ProductSettings, so entries left from a cancelled showing are
 * dropped. OK and F12 both run RunOk, which closes the form once the settings were accepted, while
 * Cancel closes it without applying anything. The data path, user name and password cannot be
 * edited here, yet their loaded values are passed on with the rest.
 */
#include "AppIniCreateBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/LocalSettings.h"
#include "app/ProductSettings.h"
#include "app/SystemDef.h"
#include "app/UserInterface.h"
#include "db/ConnectionSettings.h"
#include "db/Logon.h"
#include "platform/IniFile.h"
#include "platform/Platform.h"

namespace {

QString Q(const char* text) {
    return QString::fromUtf8(text);
}
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
// Both directions use UTF-8, so a text that goes through Q into a field and back through S keeps
// its characters.
std::string S(const QString& text) {
    return text.toStdString();
}

}  // namespace

TAppIniCreateBox::TAppIniCreateBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Q("データサーバーの設定"));
    setModal(true);

    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(Q("データサーバーを利用するための設定を行います。"), this));
    top->addWidget(new QLabel(Q("データサーバーの情報を入力して下さい。"), this));

    auto* group = new QGroupBox(Q("データサーバー"), this);
    auto* grid = new QGridLayout(group);
    txtHostName_ = new QLineEdit(group);
    txtHostName_->setToolTip(Q("接続先のコンピューター名またはIPアドレスを入力して下さい。"));
    btnCompShow_ = new QPushButton(Q("参照"), group);
    btnCompShow_->setToolTip(Q("ネットワークに接続されているコンピュータを表示します。"));
    // Push buttons in a Qt dialog are auto-default unless told otherwise; switching it off here
    // keeps Enter for the OK button.
    btnCompShow_->setAutoDefault(false);
    // There is no browser of the network's computers here; the name is typed instead.
    btnCompShow_->setEnabled(false);
    grid->addWidget(new QLabel(Q("コンピュータ名:"), group), 0, 0);
    grid->addWidget(txtHostName_, 0, 1);
    grid->addWidget(btnCompShow_, 0, 2);

    cmbDrive_ = new QComboBox(group);
    cmbDrive_->setToolTip(Q("データを置いてあるドライブを選択して下さい。"));
    // With drives the list runs from C: to Z:, 24 entries, so index 0 is C:. Without drives the
    // single entry is blank, and RunOk then passes an empty drive.
    if (platform::HasDrives()) {
        for (char d = 'C'; d <= 'Z'; ++d) cmbDrive_->addItem(QString(QChar(d)) + QLatin1Char(':'));
    } else {
        // Paths start at the root: one empty drive.
        cmbDrive_->addItem(QString());
        cmbDrive_->setEnabled(false);
    }
    cmbDrive_->setCurrentIndex(0);
    txtDataPath_ = new QLineEdit(group);
    txtDataPath_->setToolTip(Q("データパス名を入力して下さい。"));
    txtDataPath_->setReadOnly(true);
    txtDataPath_->setEnabled(false);
    grid->addWidget(new QLabel(Q("データの場所:"), group), 1, 0);
    auto* place = new QHBoxLayout;
    place->addWidget(cmbDrive_);
    place->addWidget(txtDataPath_, 1);
    grid->addLayout(place, 1, 1, 1, 2);

    auto* userLabel = new QLabel(Q("データベースのユーザー:"), group);
    auto* passwordLabel = new QLabel(Q("データベースのパスワード:"), group);
    txtUserName_ = new QLineEdit(group);
    txtPassWord_ = new QLineEdit(group);
    txtPassWord_->setEchoMode(QLineEdit::Password);
    // The user and password rows are hidden but still exist, because LoadServerSection fills them
    // and RunOk reads them back. Removing the fields would lose the stored values on the way
    // through.
    for (QWidget* w : {static_cast<QWidget*>(userLabel), static_cast<QWidget*>(passwordLabel),
                       static_cast<QWidget*>(txtUserName_), static_cast<QWidget*>(txtPassWord_)}) {
        w->setVisible(false);
        w->setEnabled(false);
    }
    grid->addWidget(userLabel, 2, 0);
    grid->addWidget(txtUserName_, 2, 1, 1, 2);
    grid->addWidget(passwordLabel, 3, 0);
    grid->addWidget(txtPassWord_, 3, 1, 1, 2);
    top->addWidget(group);

    btnOK_ = new QPushButton(Q("OK"), this);
    btnCancel_ = new QPushButton(Q("キャンセル"), this);
    btnOK_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    top->addLayout(buttons);

    connect(btnOK_, &QPushButton::clicked, this, [this] { RunOk(); });
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    // The shortcut calls RunOk directly instead of clicking the button, so it has to test the
    // button's enabled state itself.
    connect(f12, &QShortcut::activated, this, [this] {
        if (btnOK_->isEnabled()) RunOk();
    });
}

// The section is read before anything is copied to the fields, so whatever that read changes in
// the shared settings is what the person sees.
void TAppIniCreateBox::LoadServerSection() {
    ReadConnectionSection(1);
    const TSystemDef& def = SystemDef();
    txtHostName_->setText(Q(def.HostName));
    // The list holds capitals and findText compares case, hence toUpper: a drive part "d:" becomes
    // "D:" and selects index 1. A drive that is not listed gives -1 and falls back to the first
    // entry.
    const int drive = cmbDrive_->findText(Q(platform::DrivePart(def.SysDir)).toUpper());
    cmbDrive_->setCurrentIndex(drive < 0 ? 0 : drive);
    txtDataPath_->setText(Q(ToNativeSeparators(ProductSettings().ServerDir)));
    txtUserName_->setText(Q(def.DbUserName));
    txtPassWord_->setText(Q(def.DbPassword));
}

void TAppIniCreateBox::showEvent(QShowEvent* event) {
    LoadServerSection();
    QDialog::showEvent(event);
    txtHostName_->setFocus();
}

// Passes the texts as typed, without trimming or checking them, and leaves the judgement to
// ApplyServerSettings. An EIniWriteError is answered here with a message; other exceptions go on
// to the caller.
bool TAppIniCreateBox::RunOk() {
    try {
        if (!ApplyServerSettings(S(txtHostName_->text()), S(cmbDrive_->currentText()),
                                 S(txtDataPath_->text()), S(txtUserName_->text()), S(txtPassWord_->text())))
            return false;
    } catch (const EIniWriteError& e) {
        // An unwritable settings file keeps the dialog open, so the person can cancel or retry.
        UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok,
                         "設定ファイルに書き込めませんでした。\r" + e.path());
        return false;
    }
    accept();
    return true;
}
