#include "controls/ProgressDialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <exception>

namespace {

int FontHeight(const QFont& font) {
    const int height = QFontInfo(font).pixelSize();
    return height > 0 ? height : 1;
}

}  // namespace

TxAnimeProgressDialog::TxAnimeProgressDialog(QObject* owner) : QObject(owner) {}

TxAnimeProgressDialog::~TxAnimeProgressDialog() {
    if (form_ && !modal_) Close();
}

WId TxAnimeProgressDialog::Handle() const {
    return form_ ? form_->winId() : 0;
}

void TxAnimeProgressDialog::SetCaption(const QString& caption) {
    caption_ = caption;
    if (form_) form_->setWindowTitle(caption_);
}

void TxAnimeProgressDialog::SetInfoLabel(const QString& text) {
    infoLabel_ = text;
    if (!form_) return;
    form_->Label()->setText(infoLabel_);
    // The owner's work keeps the event loop waiting: paint now, so the new text is seen.
    form_->repaint();
    QThread::msleep(1);
}

void TxAnimeProgressDialog::SetDetailLabel(const QString& text) {
    detailLabel_ = text;
    if (!form_) return;
    ApplyLabelPosition();
    form_->repaint();
}

void TxAnimeProgressDialog::SetLabelPosition(TLabelPosition position) {
    labelPosition_ = position;
    if (form_) ApplyLabelPosition();
}

void TxAnimeProgressDialog::SetCommonAVI(TCommonAVI animation) {
    commonAvi_ = animation;
    if (form_) ApplyAnimation();
}

void TxAnimeProgressDialog::SetAviFile(const QString& path) {
    aviFile_ = path;
    if (form_)
        ApplyAnimation();
    else if (!aviFile_.isEmpty() && !QFileInfo(aviFile_).isFile())
        aviFile_.clear();
}

bool TxAnimeProgressDialog::AnimeActive() const {
    return form_ ? form_->Animation()->IsRunning() : animeActive_;
}

void TxAnimeProgressDialog::SetAnimeActive(bool active) {
    animeActive_ = active;
    if (!form_) return;
    if (active && HasAnimation()) {
        form_->Animation()->Start();
    } else {
        form_->Animation()->Stop();
    }
}

void TxAnimeProgressDialog::ApplyAnimation() {
    if (!aviFile_.isEmpty() && !QFileInfo(aviFile_).isFile()) aviFile_.clear();
    TxSpinner* animation = form_->Animation();
    animation->SetFile(aviFile_);
    animation->setVisible(HasAnimation());
    if (!HasAnimation()) animation->Stop();
}

// The label's place is scaled like the rest of the form: left unscaled, a larger font would put the
// text under the grown animation.
void TxAnimeProgressDialog::ApplyLabelPosition() {
    QLabel* label = form_->Label();
    const int centredTop = form_->height() / 2 - form_->Scaled(8);
    if (labelPosition_ == TLabelPosition::Bottom) {
        label->move(form_->Scaled(20), form_->Scaled(52));
    } else {
        label->move(form_->Scaled(60), cancelBtnShow_ ? form_->Scaled(24) : centredTop);
    }
    // The second line under the first, as wide as the form leaves it; with it the pair stays centred.
    QLabel* detail = form_->DetailLabel();
    detail->setText(detailLabel_);
    detail->setVisible(!detailLabel_.isEmpty());
    if (detailLabel_.isEmpty()) return;
    const int lineHeight = label->height();
    if (labelPosition_ == TLabelPosition::Right && !cancelBtnShow_)
        label->move(label->x(), centredTop - lineHeight / 2 - form_->Scaled(2));
    detail->setGeometry(label->x(), label->y() + lineHeight + form_->Scaled(4),
                        form_->width() - label->x() - form_->Scaled(12), lineHeight);
}

void TxAnimeProgressDialog::Execute(QWidget* owner) {
    owner_ = owner;
    parentHandle_ = owner ? owner->window() : nullptr;
    cancelled_ = false;

    if (!form_) {
        form_ = new TxProgressForm(parentHandle_, cancelBtnShow_);
        // The form was designed for its own font; the owner's font scales it.
        const int formFontHeight = FontHeight(form_->font());
        const int ownerFontHeight = owner ? FontHeight(owner->font()) : formFontHeight;
        if (owner) form_->setFont(owner->font());
        form_->LayOut(double(ownerFontHeight) / formFontHeight);
        if (form_->CancelButton()) {
            connect(form_->CancelButton(), &QPushButton::clicked, this, [this] { cancelled_ = true; });
        }
    }
    form_->setWindowTitle(caption_);
    form_->Label()->setText(infoLabel_);
    form_->Label()->setFixedHeight(form_->fontMetrics().boundingRect(QStringLiteral("Wq")).height());
    if (!cancelBtnShow_) form_->Animation()->move(form_->Scaled(20), form_->height() / 2 - form_->Scaled(20));
    ApplyLabelPosition();
    ApplyAnimation();
    if (HasAnimation()) {
        animeActive_ = true;
        form_->Animation()->Start();
    }
    shown_ = true;

    if (OnShow) {
        // The work runs from the form's own event loop, once the form is on screen.
        std::exception_ptr failure;
        modal_ = true;
        QMetaObject::invokeMethod(
            form_,
            [this, &failure] {
                try {
                    OnShow();
                } catch (...) {
                    failure = std::current_exception();
                }
                if (form_) form_->CloseByOwner();
            },
            Qt::QueuedConnection);
        form_->exec();
        modal_ = false;
        Close();
        if (failure) std::rethrow_exception(failure);
        return;
    }

    if (parentHandle_) {
        form_->move(parentHandle_->frameGeometry().center() - form_->rect().center());
        parentHandle_->setEnabled(false);
        // A disabled owner must not disable its own progress window.
        form_->setEnabled(true);
    } else {
        form_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            form_->move(screen->availableGeometry().center() - form_->rect().center());
        }
    }
    form_->show();
    QCoreApplication::processEvents();
    QThread::msleep(50);
}

void TxAnimeProgressDialog::Close() {
    if (modal_) {
        // Inside the modal show: end it; Execute finishes the clean-up.
        if (form_) form_->CloseByOwner();
        return;
    }
    // Enabled whatever its state before: the owner must never be left unusable behind the work.
    if (parentHandle_) parentHandle_->setEnabled(true);
    const bool hadForm = !form_.isNull();
    if (form_) {
        form_->Animation()->Stop();
        form_->CloseByOwner();
        form_->hide();
        form_->deleteLater();
        form_ = nullptr;
    }
    shown_ = false;
    if (hadForm && OnClose) OnClose();
}
