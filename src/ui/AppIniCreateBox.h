#pragma once
// The data-server settings dialog: the server's name and data drive for client/server use, written
// to the "SERVER" section of the local settings file.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TAppIniCreateBox : public QDialog {
    Q_OBJECT

  public:
    explicit TAppIniCreateBox(QWidget* parent = nullptr);

    bool Ready() const { return true; }
    // The OK action; false (after its message) while the dialog has to stay open.
    bool RunOk();

    QLineEdit* HostNameEdit() const { return txtHostName_; }
    QComboBox* DriveCombo() const { return cmbDrive_; }
    QLineEdit* DataPathEdit() const { return txtDataPath_; }
    QPushButton* OkButton() const { return btnOK_; }
    QPushButton* CancelButton() const { return btnCancel_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void LoadServerSection();

    QLineEdit* txtHostName_ = nullptr;
    QPushButton* btnCompShow_ = nullptr;
    QComboBox* cmbDrive_ = nullptr;
    QLineEdit* txtDataPath_ = nullptr;
    QLineEdit* txtUserName_ = nullptr;
    QLineEdit* txtPassWord_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};
