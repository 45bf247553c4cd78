#pragma once
// The waiting window of TxAnimeProgressDialog, built in code: an animation, a one-line message, an
// optional second line and an optional cancel button.
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

class QLabel;
class QMovie;
class QPushButton;

// The animation control: plays an animation file that Qt can read (the program's own one is an
// animated GIF), and draws a spinner of its own for the system animations or a file it cannot play.
class TxSpinner final : public QWidget {
    Q_OBJECT

  public:
    explicit TxSpinner(QWidget* parent);
    ~TxSpinner() override;
    // Empty: the drawn spinner.
    void SetFile(const QString& path);
    // The file's animation is what plays (not the drawn spinner).
    bool PlaysFile() const { return movie_ != nullptr; }
    void Start();
    void Stop();
    bool IsRunning() const;
    int Frame() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QTimer timer_;
    int frame_ = 0;
    QString file_;
    std::unique_ptr<QMovie> movie_;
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
