/*
 * Edits one set of search conditions for the data list. The caller fills the box with
 * SetConditions, runs it and reads the outcome with Conditions. The position in the kind list is
 * an index into kKinds, and each version entry carries its stored form as item data, so both lists
 * translate between the shown text and the record. Nothing is searched or saved here.
 */
#include "DataListKensakuBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "db/DataInfomation.h"

namespace {

// Data kinds of the box: (DATATYPE, CODETYPE); 0 for every kind.
struct TKind {
    const char* text;
    int type, code;
};
// The order is also the order in the combo box. The row for every kind must stay first, because
// SetConditions falls back to index 0 and leaves that row out of its looser match.
const TKind kKinds[] = {
    {"すべて", 0, 0},           {"法人", 1, 1},       {"個人(一般)", 2, 1}, {"個人(不動産)", 2, 2},
    {"個人(クリニック)", 2, 3}, {"個人(農業)", 2, 4}, {"医療法人", 3, 1}};

}  // namespace

TDataListKensakuBox::TDataListKensakuBox(QWidget* parent) : QDialog(parent) {
    // In the font of the selection window that opens it.
    setAttribute(Qt::WA_WindowPropagation);
    setObjectName("TDataListKensakuBox");
    setWindowTitle("検索条件の設定");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cmbDataKbn_ = new QComboBox(this);
    cmbDataKbn_->setObjectName("cmbDataKbn");
    for (const auto& k : kKinds) cmbDataKbn_->addItem(QString::fromUtf8(k.text));
    form->addRow("データ区分:", cmbDataKbn_);
    txtCode_ = new QLineEdit(this);
    txtCode_->setObjectName("txtCode");
    txtCode_->setMaxLength(10);
    form->addRow("コード:", txtCode_);
    txtName_ = new QLineEdit(this);
    txtName_->setObjectName("txtName");
    txtName_->setMaxLength(20);
    form->addRow("データリスト名:", txtName_);
    spnTanto_ = new QSpinBox(this);
    spnTanto_->setObjectName("spnTanto");
    spnTanto_->setRange(0, 9999);
    // Shown in place of the minimum, so 0 reads as "not specified" and is stored as 0.
    spnTanto_->setSpecialValueText("指定なし");
    form->addRow("担当者コード:", spnTanto_);
    cmbVersion_ = new QComboBox(this);
    cmbVersion_->setObjectName("cmbVersion");
    cmbVersion_->addItem("指定なし", QString());
    TDataInfomation info;
    // The entry shows the name but carries major and minor as data: 5 and 2 become "5.2", the form
    // in which DATAVER is looked up.
    for (const auto& v : info.VersionList())
        cmbVersion_->addItem(QString::fromStdString(v.Name), QString("%1.%2").arg(v.Major).arg(v.Minor1));
    form->addRow("製品バージョン:", cmbVersion_);
    outer->addLayout(form);
    cboxUse_ = new QCheckBox("この検索条件を毎回有効にする", this);
    cboxUse_->setObjectName("cboxJyokenUse");
    outer->addWidget(cboxUse_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK_ = new QPushButton("OK", this);
    btnOK_->setObjectName("btnOK");
    connect(btnOK_, &QPushButton::clicked, this, [this] { done(1); });
    buttons->addWidget(btnOK_);
    auto* cancel = new QPushButton("キャンセル", this);
    cancel->setObjectName("btnCancel");
    cancel->setAutoDefault(false);
    // Cancel gives 2, while Escape or the window's close button gives Qt's 0, so a caller should
    // test for 1.
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    // The height is taken from the size hint, so this has to follow the last added row.
    setFixedSize(420, sizeHint().height());
}

void TDataListKensakuBox::SetConditions(const TDataKensakuRec& c) {
    // Keeps the whole record, so fields without a control here come back unchanged from
    // Conditions.
    base_ = c;
    int kind = 0;
    // Looks for the row with both numbers equal; a CODETYPE of 0 accepts the first row of its
    // type, so (2, 0) selects index 2. A pair that matches no row, such as (4, 1), leaves index 0.
    for (int i = 0; i < static_cast<int>(std::size(kKinds)); ++i)
        if (kKinds[i].type == c.DATATYPE && (kKinds[i].code == c.CODETYPE || (c.CODETYPE == 0 && i > 0))) {
            kind = i;
            break;
        }
    cmbDataKbn_->setCurrentIndex(kind);
    txtCode_->setText(QString::fromStdString(c.DATACODE));
    txtName_->setText(QString::fromStdString(c.DATANAME));
    spnTanto_->setValue(c.TANTO);
    const int v = cmbVersion_->findData(QString::fromStdString(c.DATAVER));
    // A stored version that is no longer in the list is shown as "not specified".
    cmbVersion_->setCurrentIndex(v < 0 ? 0 : v);
    cboxUse_->setChecked(c.JYOKENUSE == 1);
}

TDataKensakuRec TDataListKensakuBox::Conditions() const {
    TDataKensakuRec c = base_;
    const TKind& k = kKinds[cmbDataKbn_->currentIndex()];
    c.DATATYPE = k.type;
    c.CODETYPE = k.code;
    // Trimmed, so a field holding just spaces counts as empty.
    c.DATACODE = txtCode_->text().trimmed().toStdString();
    c.DATANAME = txtName_->text().trimmed().toStdString();
    c.TANTO = spnTanto_->value();
    c.DATAVER = cmbVersion_->currentData().toString().toStdString();
    // The first entry's text is a placeholder, so it is stored as an empty name.
    c.SEIHINNAME = cmbVersion_->currentIndex() > 0 ? cmbVersion_->currentText().toStdString() : std::string();
    c.VerMode = 0;
    c.JYOKENUSE = cboxUse_->isChecked() ? 1 : 0;
    return c;
}
