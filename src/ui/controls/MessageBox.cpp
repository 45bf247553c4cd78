#include "controls/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TMessageBox::TMessageBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    HeadingColor = palette().color(QPalette::WindowText);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 16, 15, 6);
    root->setSpacing(6);

    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("lblMain"));
    heading_->setWordWrap(true);
    heading_->setMinimumSize(445, 49);
    heading_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    root->addWidget(heading_);

    area_ = new QPlainTextEdit(this);
    area_->setObjectName(QStringLiteral("MessageArea"));
    area_->setReadOnly(true);
    area_->setFocusPolicy(Qt::NoFocus);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area_->setLineWrapMode(QPlainTextEdit::NoWrap);
    area_->setMinimumSize(465, 156);
    root->addWidget(area_, 1);

    agree_ = new QCheckBox(QStringLiteral("同意する。"), this);
    agree_->setObjectName(QStringLiteral("cboxAgree"));
    root->addWidget(agree_);
    connect(agree_, &QCheckBox::toggled, this, [this](bool checked) {
        if (Kind == 2) ok_->setEnabled(checked);
    });

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(14);
    bottom->addStretch(1);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("btnOK"));
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel_->setObjectName(QStringLiteral("btnCancel"));
    for (auto* button : {ok_, cancel_}) {
        button->setMinimumSize(90, 26);
        bottom->addWidget(button);
    }
    root->addLayout(bottom);
    connect(ok_, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel_, &QPushButton::clicked, this, [this] { done(cancelResult_); });
}

void TMessageBox::Apply() {
    agree_->setVisible(Kind == 2 || Kind == 3);
    ok_->setText(QStringLiteral("OK"));
    ok_->setVisible(true);
    cancel_->setText(QStringLiteral("キャンセル"));
    cancelResult_ = 2;
    if (Kind == 1) {
        ok_->setVisible(false);
        cancel_->setText(QStringLiteral("OK"));
        cancelResult_ = 1;
    }
    setWindowTitle(Caption);
    heading_->setText(Heading);
    QPalette palette = heading_->palette();
    palette.setColor(QPalette::WindowText, HeadingColor);
    heading_->setPalette(palette);
    area_->setPlainText(Lines.join(QLatin1Char('\n')));
    area_->setVisible(!Lines.isEmpty());
    agree_->setText(AgreeText);
    agree_->setChecked(Agreed);
    ok_->setEnabled(Kind != 2 || Agreed);
    adjustSize();
}

int TMessageBox::Execute() {
    Apply();
    int result = exec();
    Agreed = agree_->isChecked();
    return result;
}

void TMessageBox::reject() {
    done(2);
}

void TMessageBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QPushButton* focus = FocusOk && ok_->isVisible() ? ok_ : cancel_;
    focus->setDefault(true);
    focus->setFocus();
}
