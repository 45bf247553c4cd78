/*
 * Lets the operator pick one data set from the subfolders of a shared location. SetLocation
 * normalises the path, scans it and fills the list; it runs for the caller and again for the show
 * button. Ok copies the folder and name stored on the current row into the members that the
 * getters return. The dialog closes with 1 when a data set was chosen.
 */
#include "ServerSentakuBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/SystemDef.h"
#include "db/DM.h"
#include "db/DataInfomation.h"
#include "platform/Folders.h"

namespace fs = std::filesystem;

TServerSentakuBox::TServerSentakuBox(QWidget* parent) : QDialog(parent) {
    // In the font of the selection window that opens it.
    setAttribute(Qt::WA_WindowPropagation);
    setObjectName("TServerSentakuBox");
    setWindowTitle("共有データの選択");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(520, 360);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("共有データの場所:", this));
    txtLocation_ = new QLineEdit(this);
    txtLocation_->setObjectName("txtLocation");
    top->addWidget(txtLocation_, 1);
    auto* show = new QPushButton("表示", this);
    show->setObjectName("btnShow");
    // Buttons in a QDialog are auto-default unless told otherwise; with this off on all three,
    // Enter in the path field presses none of them.
    show->setAutoDefault(false);
    connect(show, &QPushButton::clicked, this, [this] { SetLocation(txtLocation_->text().toStdString()); });
    top->addWidget(show);
    outer->addLayout(top);
    list_ = new QListWidget(this);
    list_->setObjectName("lstKyoyuData");
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Ok(); });
    outer->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK_ = new QPushButton("OK", this);
    btnOK_->setObjectName("btnOK");
    btnOK_->setAutoDefault(false);
    connect(btnOK_, &QPushButton::clicked, this, [this] { Ok(); });
    buttons->addWidget(btnOK_);
    auto* cancel = new QPushButton("キャンセル", this);
    cancel->setObjectName("btnCancel");
    cancel->setAutoDefault(false);
    // Cancel ends with 2 while Esc or the close box gives 0, so a caller must compare the result
    // with 1 and not merely test for non-zero.
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
}

void TServerSentakuBox::SetLocation(const std::string& location) {
    // The cleaned path is also written back to the field, so Location() and the field agree after
    // a listing. Text typed later counts only once the show button is pressed.
    location_ = ExcludeTrailingSeparator(dmtext::TrimSpaces(location));
    txtLocation_->setText(QString::fromStdString(location_));
    txtLocation_->setCursorPosition(0);
    list_->clear();
    std::vector<std::string> subs;
    std::error_code ec;
    // With the error_code overloads a missing or unreadable location throws nothing: the loop ends
    // and the list holds what was found so far, perhaps nothing.
    for (fs::directory_iterator it(location_, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) subs.push_back(it->path().string());
    // Directory iteration has no defined order; sorting by path keeps the rows stable.
    std::sort(subs.begin(), subs.end());
    TDataInfomation info;
    for (const std::string& folder : subs) {
        if (!fs::exists(dmtext::JoinPath(folder, TDM::DataDbFileName()), ec)) continue;
        // A fresh record for each folder, so no value of the previous one can remain in it.
        TDataInfomationRec rec;
        info.ReadIniFile(SystemDef().HostName, folder, rec);
        const std::string name = !rec.DataListName.empty() ? rec.DataListName : rec.Shougou;
        // Giving list_ as parent adds the row and hands over its ownership. Name "A" in /share/01
        // reads "A  (/share/01)"; Ok takes both parts from the item's data instead of splitting
        // this text.
        auto* item = new QListWidgetItem(QString::fromStdString(name + "  (" + folder + ")"), list_);
        item->setData(Qt::UserRole, QString::fromStdString(folder));
        item->setData(Qt::UserRole + 1, QString::fromStdString(name));
    }
    if (list_->count() > 0) list_->setCurrentRow(0);
}

void TServerSentakuBox::Ok() {
    QListWidgetItem* item = list_->currentItem();
    // With an empty list the dialog stays open and the earlier choice is untouched.
    if (!item) return;
    folder_ = item->data(Qt::UserRole).toString().toStdString();
    name_ = item->data(Qt::UserRole + 1).toString().toStdString();
    done(1);
}
