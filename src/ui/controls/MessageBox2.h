#pragma once
// The multi-line message box: an icon, up to ten coloured lines (some of them links), up to three
// buttons from a fixed table and an optional agreement check box, described by a TMessage2InfoRec.
#include <QDialog>
#include <QMessageBox>
#include <array>

#include "app/UserInterface.h"

class QCheckBox;
class QLabel;
class QPushButton;

struct TMessage2Button {
    const char* Caption;
    int Result;  // 0: the button does not close the window
};

// Bit n of TMessage2InfoRec::Buttons shows entry n.
extern const std::array<TMessage2Button, 11> kMessage2Buttons;

// Resets rec to a message of the given kind (0 warning .. 3 confirmation; any other kind: no icon).
void PrepareMessage2(int kind, TMessage2InfoRec& rec);
// Fills rec from the preset message of that number; false when the number is unknown.
bool LoadPresetMessage2(int messageNo, TMessage2InfoRec& rec);
// Shows rec modally over owner, writes the agreement box's state back into rec.Agreed and returns
// the modal result (1 OK, 2 Cancel or Esc, 6 yes, ...).
int ShowMessage2(TMessage2InfoRec& rec, QWidget* owner = nullptr);
// Places a window in the middle of the screen its owner is on (the primary screen without an owner),
// instead of over the owner, where a dialog would go by itself.
void CentreOnScreen(QWidget* window);

class TMessageBox2 : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kLineCount = 10;
    static constexpr int kButtonCount = 3;

    explicit TMessageBox2(QWidget* parent = nullptr);

    // Applies rec; a preset number resets rec to an information message and fills it first.
    void Apply(TMessage2InfoRec& rec);
    bool Agreed() const;
    // The message as Ctrl+C puts it on the clipboard.
    QString ClipboardText() const;

    QMessageBox::Icon IconKind() const { return iconKind_; }
    QLabel* Label(int index) const { return labels_[static_cast<size_t>(index)]; }
    QPushButton* Button(int index) const { return buttons_[static_cast<size_t>(index)]; }
    QCheckBox* AgreeBox() const { return agree_; }

  public slots:
    void reject() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CopyToClipboard();

    QLabel* icon_ = nullptr;
    std::array<QLabel*, kLineCount> labels_{};
    std::array<QString, kLineCount> links_{};
    std::array<QPushButton*, kButtonCount> buttons_{};
    std::array<int, kButtonCount> results_{};
    QWidget* clientPanel_ = nullptr;
    QWidget* agreePanel_ = nullptr;
    QWidget* bottomPanel_ = nullptr;
    QCheckBox* agree_ = nullptr;
    QMessageBox::Icon iconKind_ = QMessageBox::NoIcon;
    int agreeMode_ = 0;
};
