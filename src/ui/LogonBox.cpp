/*
 * Shows the login dialog and turns the outcome of TryLogon into the dialog's result. The
 * constructor builds the fields, connects the signals and only then selects the stored connection
 * mode, so that the selection already passes through ModeClicked and sets the shared mode in
 * SystemDef. The OK button and F12 both lead to RunOk, which accepts, rejects or leaves the dialog
 * open for another try.
 */
#include "LogonBox.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QVBoxLayout>

#include "AppIniCreateBox.h"
#include "app/SystemDef.h"
#include "db/ConnectionSettings.h"
#include "db/Logon.h"

namespace {

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

// Secrets typed here show as "*" whatever the style's own mask character is.
const char* const kStarMask = "QLineEdit { lineedit-password-character: 42; }";

}  // namespace

TLogonBox::TLogonBox(ILogonDatabase& db, QWidget* parent) : QDialog(parent), db_(db) {
    setWindowTitle(Q("ログイン"));
    setModal(true);

    auto* top = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    auto* panelLayout = new QVBoxLayout(panel);
    label1_ = new QLabel(panel);
    label2_ = new QLabel(panel);
    label3_ = new QLabel(panel);
    panelLayout->addWidget(label1_);
    panelLayout->addWidget(label2_);
    panelLayout->addWidget(label3_);
    top->addWidget(panel);

    // One validator, owned by the dialog, serves both numeric fields. The pattern also matches an
    // empty text, so it blocks other characters but does not demand an entry.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    auto* grid = new QGridLayout;
    txtOpCode_ = new QLineEdit(this);
    txtOpCode_->setToolTip(Q("オペレータコードを入力します。"));
    txtOpCode_->setMaxLength(9);
    // With the input method off, digits arrive as plain key presses and not as full-width
    // characters, which the validator would refuse.
    txtOpCode_->setAttribute(Qt::WA_InputMethodEnabled, false);
    txtOpCode_->setValidator(digits);
    txtPassword_ = new QLineEdit(this);
    txtPassword_->setToolTip(Q("パスワードを入力します。"));
    txtPassword_->setMaxLength(16);
    txtPassword_->setEchoMode(QLineEdit::Password);
    txtPassword_->setStyleSheet(QString::fromLatin1(kStarMask));
    // Lets eventFilter see the password field's keys before the field and the dialog do.
    txtPassword_->installEventFilter(this);
    groupLabel_ = new QLabel(Q("グループ:"), this);
    txtGroupID_ = new QLineEdit(this);
    txtGroupID_->setMaxLength(16);
    txtGroupID_->setEchoMode(QLineEdit::Password);
    txtGroupID_->setStyleSheet(QString::fromLatin1(kStarMask));
    txtGroupID_->setValidator(digits);
    grid->addWidget(new QLabel(Q("コード:"), this), 0, 0);
    grid->addWidget(txtOpCode_, 0, 1);
    grid->addWidget(new QLabel(Q("パスワード:"), this), 1, 0);
    grid->addWidget(txtPassword_, 1, 1);
    btnUpPassword_ = new QPushButton(this);
    btnUpPassword_->setToolTip(Q("パスワードを変更します。"));
    // In a dialog, push buttons are default candidates unless told otherwise, and Enter in a field
    // could then press this one.
    btnUpPassword_->setAutoDefault(false);
    btnUpPassword_->setVisible(false);
    grid->addWidget(btnUpPassword_, 1, 2);
    grid->addWidget(groupLabel_, 2, 0);
    grid->addWidget(txtGroupID_, 2, 1);
    top->addLayout(grid);

    btnSA_ = new QRadioButton(Q("スタンドアロン"), this);
    btnSA_->setToolTip(Q("このコンピュータで管理しているデータを処理します。"));
    btnCS_ = new QRadioButton(Q("クライアント(C/S)"), this);
    btnCS_->setToolTip(Q("ネットワークに接続して、サーバーで管理しているデータを処理します。"));
    btnServerSettei_ = new QPushButton(Q("サーバー設定"), this);
    btnServerSettei_->setToolTip(Q("データサーバーの情報を設定します。"));
    btnServerSettei_->setAutoDefault(false);
    auto* modes = new QHBoxLayout;
    modes->addWidget(btnSA_);
    modes->addWidget(btnCS_);
    modes->addWidget(btnServerSettei_);
    top->addLayout(modes);

    okBtn_ = new QPushButton(Q("OK"), this);
    cancelBtn_ = new QPushButton(Q("キャンセル"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okBtn_);
    buttons->addWidget(cancelBtn_);
    top->addLayout(buttons);

    connect(okBtn_, &QPushButton::clicked, this, &TLogonBox::RunOk);
    connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
    // The two buttons exclude each other, so a switch emits toggled from both and ModeClicked runs
    // twice. It reads btnCS_ and not the sender, so the second run leaves the same state.
    connect(btnSA_, &QRadioButton::toggled, this, &TLogonBox::ModeClicked);
    connect(btnCS_, &QRadioButton::toggled, this, &TLogonBox::ModeClicked);
    connect(btnServerSettei_, &QPushButton::clicked, this, [this] {
        // serverBox_ is created further down, which works because the lambda reads the member at
        // the click. The box opens only when it reports itself ready.
        if (serverBox_->Ready()) serverBox_->exec();
    });
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(f12, &QShortcut::activated, this, [this] {
        // A shortcut does not look at the button's state, so a disabled OK has to be honoured
        // here.
        if (okBtn_->isEnabled()) RunOk();
    });

    label1_->setText(Q("%1 を利用するには、").arg(QString::fromStdString(SystemDef().AppName)));
    label2_->setText(Q("オペレータコードとパスワードを入力して下さい。"));
    label3_->clear();
    groupLabel_->setVisible(false);
    txtGroupID_->setVisible(false);

    serverBox_ = new TAppIniCreateBox(this);
    // Any value other than 0 selects client/server. Both buttons start unchecked, so either
    // setChecked fires toggled and the shared mode is set before the dialog is shown.
    if (ReadConnectMode() != 0)
        btnCS_->setChecked(true);
    else
        btnSA_->setChecked(true);
    // Set last, so it is true only when the whole constructor has run.
    ready_ = true;
}

void TLogonBox::ModeClicked() {
    // The shared mode changes as soon as a button is toggled, without waiting for OK.
    SystemDef().ConnectionMode = btnCS_->isChecked() ? kConnectionClientServer : kConnectionLocal;
    btnServerSettei_->setEnabled(btnCS_->isChecked());
}

void TLogonBox::showEvent(QShowEvent* event) {
    btnServerSettei_->setEnabled(btnCS_->isChecked());
    QDialog::showEvent(event);
    // The focus goes to the code field each time the dialog is shown, and the two calls after it
    // bring the window to the front.
    txtOpCode_->setFocus();
    raise();
    activateWindow();
}

bool TLogonBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtPassword_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main Enter key and Key_Enter the one on the keypad. Either moves the
        // focus to OK, and returning true keeps the key from the dialog, which would press its
        // default button at once. Logging on from here therefore takes a second Enter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            okBtn_->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TLogonBox::RunOk() {
    // The number follows the stored mode's convention: 0 for standalone, 1 for client/server.
    const int mode = btnCS_->isChecked() ? 1 : 0;
    switch (TryLogon(db_, mode, txtOpCode_->text().toStdString(), txtPassword_->text().toStdString())) {
        case TLogonResult::LoggedOn:
            accept();
            break;
        // The dialog stays open with its entries and focus unchanged.
        case TLogonResult::Stay:
            break;
        case TLogonResult::StayFocusCode:
            txtOpCode_->setFocus();
            break;
        case TLogonResult::Failed:
            // Closes with the same result as Cancel, so a caller cannot tell the two apart by that
            // result.
            reject();
            break;
    }
}
