#pragma once
// The details of one data set ("データの詳細情報"): its management and basic information, the name the
// data list shows, the two prohibitions, the recovery of a data set left in use, and the rebuild of
// its database (F7).
#include <QDialog>
#include <string>
#include <vector>

#include "db/DataInfomation.h"
#include "selection/DataListRec.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TDataSyosaiInfoBox final : public QDialog {
    Q_OBJECT

  public:
    explicit TDataSyosaiInfoBox(QWidget* parent = nullptr);

    // Values handed in; Fill runs on every opening.
    void SetValues(const TDataListRec& entry, const std::string& folderUpper, int updateLock, int readOnly,
                   const std::string& name, bool editable, int callerKind = 0);
    void Fill();

    // Values handed back.
    std::string Name() const { return name_; }
    int UpdateLock() const { return updateLock_; }
    int ReadOnly() const { return readOnly_; }
    bool RecoveryRequested() const { return recovery_; }
    bool RebuildDone() const { return rebuildDone_; }

    bool RebuildAllowed() const { return rebuildAllowed_; }
    bool RecoveryAllowed() const { return recoveryAllowed_; }
    bool Editable() const { return editable_; }
    const TDataInfomationRec& Information() const { return rec_; }

    // OK (button and its key); the rebuild (F7).
    void OkClick();
    void Rebuild();

    QLabel* Label(const char* name) const;
    QLineEdit* NameEdit() const { return txtListName_; }
    QCheckBox* StatusClearBox() const { return cboxStatusClear_; }
    QCheckBox* UpdateLockBox() const { return cboxDataUpdateLock_; }
    QCheckBox* ReadOnlyBox() const { return cboxDataReadOnly_; }
    QPushButton* OkButton() const { return btnOK_; }
    QPushButton* CancelButton() const { return btnCancel_; }
    QPushButton* FunctionKey(int n) const { return keys_.at(static_cast<std::size_t>(n - 1)); }
    QPlainTextEdit* PathMemo() const { return txtDataPath_; }

    // "法人", "個人(農業)", ... for a data and code type; "設定なし" for an unknown pair.
    static QString DataKindText(int dataType, int codeType);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLabel* AddValue(class QGridLayout* grid, int row, const char* caption, const char* name);

    TDataListRec entry_;
    std::string folder_;
    int callerKind_ = 0;
    TDataInfomationRec rec_;
    bool hasInfo_ = false;
    bool editable_ = false;
    bool rebuildAllowed_ = false;
    bool recoveryAllowed_ = false;
    std::string name_;
    int updateLock_ = 0, readOnly_ = 0;
    bool recovery_ = false;
    bool rebuildDone_ = false;

    QPlainTextEdit* txtDataPath_ = nullptr;
    QCheckBox* cboxStatusClear_ = nullptr;
    QLabel* lblDataSeigenMessage_ = nullptr;
    QLabel* image1_ = nullptr;
    QCheckBox* cboxDataUpdateLock_ = nullptr;
    QCheckBox* cboxDataReadOnly_ = nullptr;
    QLineEdit* txtListName_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    std::vector<QLabel*> labels_;
    std::vector<QPushButton*> keys_;
};
