#pragma once
// The operator logon window: operator code and password, stand-alone or client/server, and the
// data-server settings. Closed with OK only after the system database accepted the operator.
#include <QDialog>

class ILogonDatabase;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TAppIniCreateBox;

class TLogonBox : public QDialog {
    Q_OBJECT

  public:
    explicit TLogonBox(ILogonDatabase& db, QWidget* parent = nullptr);

    // The dialog was prepared; the caller shows it only then.
    bool Ready() const { return ready_; }
    // The OK action (OK button, F12).
    void RunOk();

    TAppIniCreateBox* ServerSettingsBox() const { return serverBox_; }
    QLabel* Label1() const { return label1_; }
    QLabel* Label2() const { return label2_; }
    QLineEdit* OpCodeEdit() const { return txtOpCode_; }
    QLineEdit* PasswordEdit() const { return txtPassword_; }
    QLineEdit* GroupIdEdit() const { return txtGroupID_; }
    QRadioButton* StandAloneButton() const { return btnSA_; }
    QRadioButton* ClientServerButton() const { return btnCS_; }
    QPushButton* ServerSettingsButton() const { return btnServerSettei_; }
    QPushButton* OkButton() const { return okBtn_; }
    QPushButton* CancelButton() const { return cancelBtn_; }

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ModeClicked();

    ILogonDatabase& db_;
    bool ready_ = false;
    TAppIniCreateBox* serverBox_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QLineEdit* txtOpCode_ = nullptr;
    QLineEdit* txtPassword_ = nullptr;
    QLabel* groupLabel_ = nullptr;
    QLineEdit* txtGroupID_ = nullptr;
    QRadioButton* btnSA_ = nullptr;
    QRadioButton* btnCS_ = nullptr;
    QPushButton* btnServerSettei_ = nullptr;
    QPushButton* okBtn_ = nullptr;
    QPushButton* cancelBtn_ = nullptr;
    QPushButton* btnUpPassword_ = nullptr;
};
