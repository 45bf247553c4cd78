/*
 * Builds the list message window once and refits it for each run: Execute has Apply copy the
 * public settings into the widgets, runs the modal loop and reads the agreement box back. The
 * buttons, the close box and Esc end in done with 1 or 2. Kind steers both Apply and the check box
 * handler, so set it before Execute.
 */
#include "controls/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/UserInterface.h"
#include "controls/MessageBox2.h"
#include "selection/ProcessingRegistry.h"

namespace {

constexpr int kDesignWidth = 504;
constexpr int kDesignHeight = 293;
constexpr int kBottomPanelHeight = 41;
constexpr QRect kAreaGeometry(24, 72, 465, 156);
constexpr QRect kAgreeGeometry(24, 234, 441, 17);

// The screen's normal cursor: no hourglass of any waiting step left over it.
void RestoreNormalCursor() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    // Override cursors stack, so the loop above pops until none is left; a single pop could leave
    // an outer one showing.
    SetHourglass(false);
}

}  // namespace

TMessageBox::TMessageBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    HeadingColor = palette().color(QPalette::WindowText);

    // Placed as designed: the client panel above the bottom panel with the two buttons.
    clientPanel_ = new QWidget(this);
    heading_ = new QLabel(clientPanel_);
    heading_->setObjectName(QStringLiteral("lblMain"));
    heading_->setWordWrap(true);
    heading_->setGeometry(24, 16, 445, 49);
    heading_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    area_ = new QPlainTextEdit(clientPanel_);
    area_->setObjectName(QStringLiteral("MessageArea"));
    area_->setReadOnly(true);
    area_->setFocusPolicy(Qt::NoFocus);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area_->setLineWrapMode(QPlainTextEdit::NoWrap);
    area_->setGeometry(kAreaGeometry);

    agree_ = new QCheckBox(QStringLiteral("同意する。"), clientPanel_);
    agree_->setObjectName(QStringLiteral("cboxAgree"));
    agree_->setGeometry(kAgreeGeometry);
    // Kind is looked up at each toggle, so this one connection stays right when a later Apply
    // shows another kind.
    connect(agree_, &QCheckBox::toggled, this, [this](bool checked) {
        if (Kind == 2) ok_->setEnabled(checked);
    });

    bottomPanel_ = new QWidget(this);
    ok_ = new QPushButton(QStringLiteral("OK"), bottomPanel_);
    ok_->setObjectName(QStringLiteral("btnOK"));
    ok_->setGeometry(295, 6, 90, 26);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), bottomPanel_);
    cancel_->setObjectName(QStringLiteral("btnCancel"));
    cancel_->setGeometry(399, 6, 90, 26);
    connect(ok_, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel_, &QPushButton::clicked, this, [this] { done(cancelResult_); });
    LayOut(kDesignHeight);
}

void TMessageBox::LayOut(int height) {
    clientPanel_->setGeometry(0, 0, kDesignWidth, height - kBottomPanelHeight);
    bottomPanel_->setGeometry(0, height - kBottomPanelHeight, kDesignWidth, kBottomPanelHeight);
    setFixedSize(kDesignWidth, height);
}

void TMessageBox::Apply() {
    agree_->setVisible(Kind == 2 || Kind == 3);
    ok_->setText(QStringLiteral("OK"));
    ok_->setVisible(true);
    cancel_->setText(QStringLiteral("キャンセル"));
    cancelResult_ = 2;
    // Kind 1 has the right-hand button stand in for OK, in text and in result; closing by Esc or
    // the close box still gives 2 through reject.
    if (Kind == 1) {
        ok_->setVisible(false);
        cancel_->setText(QStringLiteral("OK"));
        cancelResult_ = 1;
    }
    setWindowTitle(Caption);
    heading_->setText(Heading);
    QPalette palette = heading_->palette();
    palette.setColor(QPalette::WindowText, HeadingColor);
    heading_->setPalette(palette);
    area_->setPlainText(Lines.join(QLatin1Char('\n')));
    area_->setVisible(!Lines.isEmpty());
    // Without lines the window loses the memo's height. The agreement box moves up with it: left
    // where it was designed it would fall outside the window, and kind 2 could never be confirmed.
    const int shrink = Lines.isEmpty() ? kAreaGeometry.height() : 0;
    // Without lines the window is 293 - 156 = 137 high and its client panel 96; the box then spans
    // 78 to 95 and just fits.
    agree_->move(kAgreeGeometry.x(), kAgreeGeometry.y() - shrink);
    LayOut(kDesignHeight - shrink);
    agree_->setText(AgreeText);
    agree_->setChecked(Agreed);
    // Set outright because toggled fires only on a change: a box that was already clear would
    // leave OK enabled from an earlier run.
    ok_->setEnabled(Kind != 2 || Agreed);
}

int TMessageBox::Execute() {
    Apply();
    if (CentredOnScreen) CentreOnScreen(this);
    int result = exec();
    // Read after any result, so a tick also survives Cancel and shows again on the next Execute.
    Agreed = agree_->isChecked();
    return result;
}

void TMessageBox::reject() {
    done(2);
}

void TMessageBox::MarkCreationFailed() {
    created_ = false;
}

void TMessageBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!created_) {
        UI().ShowMessage(TMsgKind::Error, TMsgButtons::Ok,
                         QString::fromUtf8("%1画面の初期化に失敗しました。\r処理を終了します。")
                             .arg(windowTitle())
                             .toStdString());
        // Queued because exec shows the window before it enters its event loop; the close has to
        // wait until that loop is running.
        QMetaObject::invokeMethod(
            this, [this] { done(2); }, Qt::QueuedConnection);
        return;
    }
    repaint();
    // The children are already shown here, so isVisible tells kind 1 apart: its hidden OK cannot
    // take the focus even with FocusOk set.
    QPushButton* focus = FocusOk && ok_->isVisible() ? ok_ : cancel_;
    focus->setDefault(true);
    focus->setFocus();
    RestoreNormalCursor();
}
