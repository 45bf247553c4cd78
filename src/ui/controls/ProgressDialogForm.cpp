#include "controls/ProgressDialogForm.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <cmath>

namespace {
constexpr int kSpinnerDots = 8;
constexpr int kSpinnerIntervalMs = 100;
}  // namespace

TxSpinner::TxSpinner(QWidget* parent) : QWidget(parent) {
    timer_.setInterval(kSpinnerIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % kSpinnerDots;
        update();
    });
}

void TxSpinner::Start() {
    timer_.start();
    update();
}

void TxSpinner::Stop() {
    timer_.stop();
    update();
}

void TxSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const qreal radius = qMin(width(), height()) / 2.0;
    const qreal dot = radius / 4.0;
    const QColor base = palette().color(QPalette::WindowText);
    for (int i = 0; i < kSpinnerDots; ++i) {
        // The dot of the current frame is darkest; the others fade behind it.
        const int age = (frame_ - i + kSpinnerDots) % kSpinnerDots;
        QColor colour = base;
        colour.setAlphaF(IsRunning() ? 1.0 - age / double(kSpinnerDots) : 0.3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        const qreal angle = 2 * M_PI * i / kSpinnerDots;
        const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * (radius - dot);
        painter.drawEllipse(at, dot, dot);
    }
}

TxProgressForm::TxProgressForm(QWidget* owner, bool withCancel)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    animation_ = new TxSpinner(this);
    label_ = new QLabel(this);
    detail_ = new QLabel(this);
    detail_->setObjectName(QStringLiteral("lblDetail"));
    detail_->hide();
    if (withCancel) cancel_ = new QPushButton(QString::fromUtf8("キャンセル"), this);
    LayOut(1.0);
}

void TxProgressForm::LayOut(double scale) {
    scale_ = scale;
    setFixedSize(Scaled(kWidth), Scaled(kHeight));
    animation_->setGeometry(Scaled(20), Scaled(16), Scaled(32), Scaled(32));
    label_->setGeometry(Scaled(60), Scaled(24), Scaled(300), fontMetrics().height());
    if (cancel_) cancel_->setGeometry(Scaled(152), Scaled(67), Scaled(76), Scaled(23));
}

void TxProgressForm::CloseByOwner() {
    closeAllowed_ = true;
    done(QDialog::Accepted);
}

void TxProgressForm::closeEvent(QCloseEvent* event) {
    if (closeAllowed_) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void TxProgressForm::reject() {
    if (closeAllowed_) QDialog::reject();
}
