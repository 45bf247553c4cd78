#pragma once
// The list message box: a word-wrapped heading above a read-only list of lines, with OK or OK and
// Cancel and, for kinds 2 and 3, an agreement check box. Created by its owner and reused; every
// Execute applies the settings again.
#include <QColor>
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TMessageBox : public QDialog {
    Q_OBJECT

  public:
    explicit TMessageBox(QWidget* parent = nullptr);

    // 0 OK and Cancel; 1 OK only; 2 OK and Cancel with the agreement box, OK enabled only while it
    // is checked; 3 OK and Cancel with the agreement box.
    int Kind = 0;
    QString Caption;
    QString Heading;
    QColor HeadingColor;
    QStringList Lines;
    QString AgreeText = QStringLiteral("同意する");
    bool Agreed = false;
    bool FocusOk = false;  // the Cancel button takes the focus unless set
    // Shown in the middle of the screen; otherwise over its owner.
    bool CentredOnScreen = false;

    // Applies the settings, shows the window modally and returns its result; Agreed takes the
    // agreement box's final state.
    int Execute();
    void Apply();

    QLabel* HeadingLabel() const { return heading_; }
    QPlainTextEdit* MessageArea() const { return area_; }
    QCheckBox* AgreeBox() const { return agree_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

  public slots:
    void reject() override;

  protected:
    // For windows built on this one: a creation that did not complete makes the window report the
    // failure with its caption and close as soon as it is shown.
    void MarkCreationFailed();
    void showEvent(QShowEvent* event) override;

  private:
    void LayOut(int height);

    QWidget* clientPanel_ = nullptr;
    QWidget* bottomPanel_ = nullptr;
    QLabel* heading_ = nullptr;
    QPlainTextEdit* area_ = nullptr;
    QCheckBox* agree_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    int cancelResult_ = 2;
    bool created_ = true;
};
