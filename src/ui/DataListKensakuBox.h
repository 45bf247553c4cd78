#pragma once
// The search conditions of the data selection ("検索条件の設定"): data kind, code, list name, person in
// charge, product version, and whether the conditions are in force on every opening.
#include <QDialog>

#include "selection/DataSentaku.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TDataListKensakuBox final : public QDialog {
    Q_OBJECT

  public:
    explicit TDataListKensakuBox(QWidget* parent = nullptr);

    void SetConditions(const TDataKensakuRec& conditions);
    // The conditions as the fields say (sort settings and keys as handed in).
    TDataKensakuRec Conditions() const;

    QComboBox* KindBox() const { return cmbDataKbn_; }
    QLineEdit* CodeEdit() const { return txtCode_; }
    QLineEdit* NameEdit() const { return txtName_; }
    QSpinBox* TantoBox() const { return spnTanto_; }
    QComboBox* VersionBox() const { return cmbVersion_; }
    QCheckBox* UseBox() const { return cboxUse_; }
    QPushButton* OkButton() const { return btnOK_; }

  private:
    TDataKensakuRec base_;
    QComboBox* cmbDataKbn_ = nullptr;
    QLineEdit* txtCode_ = nullptr;
    QLineEdit* txtName_ = nullptr;
    QSpinBox* spnTanto_ = nullptr;
    QComboBox* cmbVersion_ = nullptr;
    QCheckBox* cboxUse_ = nullptr;
    QPushButton* btnOK_ = nullptr;
};
