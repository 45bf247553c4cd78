/*
 * Animates the waiting window and keeps that window open until its owner ends it. The spinner has
 * two sources of frames, a movie that Qt could load or a timer that counts eight drawn dots, and
 * movie_ alone decides which of them starting, stopping and painting use. The form lays out its
 * controls from one scale factor, and closeAllowed_ holds back both ways of closing until
 * CloseByOwner sets it.
 */
#include "controls/ProgressDialogForm.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMovie>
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

// Defined here because the header only declares QMovie, and unique_ptr needs the full type to
// delete it.
TxSpinner::~TxSpinner() = default;

void TxSpinner::SetFile(const QString& path) {
    if (path == file_) return;
    // Must be read before Stop and before movie_ changes, since both alter what IsRunning reports;
    // the new source then takes over in the same state.
    const bool running = IsRunning();
    Stop();
    file_ = path;
    movie_.reset();
    if (!path.isEmpty()) {
        auto movie = std::make_unique<QMovie>(path);
        if (movie->isValid()) {
            movie->setCacheMode(QMovie::CacheAll);
            connect(movie.get(), &QMovie::frameChanged, this, [this] { update(); });
            movie_ = std::move(movie);
        }
    }
    if (running) Start();
    update();
}

bool TxSpinner::IsRunning() const {
    return movie_ ? movie_->state() == QMovie::Running : timer_.isActive();
}

int TxSpinner::Frame() const {
    return movie_ ? movie_->currentFrameNumber() : frame_;
}

void TxSpinner::Start() {
    if (movie_) {
        if (movie_->state() != QMovie::Running) movie_->start();
    } else {
        timer_.start();
    }
    update();
}

// Pausing keeps the movie's position, so a later Start resumes at the same frame instead of the
// first.
void TxSpinner::Stop() {
    timer_.stop();
    if (movie_) movie_->setPaused(true);
    update();
}

void TxSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (movie_) {
        // Centred; a larger picture is scaled down to the control.
        QPixmap picture = movie_->currentPixmap();
        if (picture.isNull()) return;
        if (picture.width() > width() || picture.height() > height())
            picture = picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawPixmap((width() - picture.width()) / 2, (height() - picture.height()) / 2, picture);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const qreal radius = qMin(width(), height()) / 2.0;
    const qreal dot = radius / 4.0;
    const QColor base = palette().color(QPalette::WindowText);
    // Adding kSpinnerDots keeps the remainder from going negative. With frame_ 2, dot 2 has age 0
    // and alpha 1.0, dot 1 age 1 and 0.875, dot 3 age 7 and 0.125.
    for (int i = 0; i < kSpinnerDots; ++i) {
        // The dot of the current frame is darkest; the others fade behind it.
        const int age = (frame_ - i + kSpinnerDots) % kSpinnerDots;
        QColor colour = base;
        colour.setAlphaF(IsRunning() ? 1.0f - static_cast<float>(age) / kSpinnerDots : 0.3f);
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

// scale_ is set first because Scaled reads it: at 1.5 the form becomes 570 by 150. The label's
// height comes from the current font, so a new font has to be set before this call.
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

// Esc reaches reject without a close event, so both handlers need the check.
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
