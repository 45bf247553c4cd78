#pragma once
// The waiting window of TxAnimeProgressDialog, built in code: an animation, a one-line message, an
// optional second line and an optional cancel button.
#include <QDialog>
#include <QTimer>
#include <functional>

class QLabel;
class QPushButton;

// A small spinner of our own, standing where a system animation control would play a video file.
class TxSpinner final : public QWidget {
    Q_OBJECT

  public:
    explicit TxSpinner(QWidget* parent);
    void Start();
    void Stop();
    bool IsRunning() const { return timer_.isActive(); }
    int Frame() const { return frame_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QTimer timer_;
    int frame_ = 0;
};

class TxProgressForm final : public QDialog {
    Q_OBJECT

  public:
    // Client-area size as designed, in pixels, before the font scaling.
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 100;

    TxProgressForm(QWidget* owner, bool withCancel);

    // Sizes and places the form and its controls for a font scale factor (1: as designed).
    void LayOut(double scale);
    double Scale() const { return scale_; }
    int Scaled(int value) const { return qRound(value * scale_); }

    TxSpinner* Animation() const { return animation_; }
    QLabel* Label() const { return label_; }
    // The second line under the text ("lblDetail"), hidden while it is empty.
    QLabel* DetailLabel() const { return detail_; }
    QPushButton* CancelButton() const { return cancel_; }  // nullptr without the button

    // Only the component closes the form; Esc and the window manager's close are refused until then.
    void CloseByOwner();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    TxSpinner* animation_;
    QLabel* label_;
    QLabel* detail_;
    QPushButton* cancel_ = nullptr;
    bool closeAllowed_ = false;
    double scale_ = 1.0;
};
