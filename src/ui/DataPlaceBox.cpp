/*
 * Shows the data places in a two-column table, lets the user rename them and writes back the rows
 * whose name changed. The constructor fills row n from places_[n], and Ok relies on that same
 * order to compare each edited text with the name it started from. The dialog accepts itself when
 * nothing changed or the write succeeded, so an opener that gets Accepted can read the names
 * again.
 */
#include "DataPlaceBox.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/UserInterface.h"

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

TDataPlaceBox::TDataPlaceBox(QWidget* parent) : QDialog(parent) {
    // In the font of the selection window that opens it.
    setAttribute(Qt::WA_WindowPropagation);
    setObjectName("TDataPlaceBox");
    setWindowTitle("データの場所の設定");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(560, 400);
    auto* layout = new QVBoxLayout(this);
    places_ = ReadDataPlaces(true);
    table_ = new QTableWidget(static_cast<int>(places_.size()), 2, this);
    table_->setObjectName("grdDataPlace");
    table_->setHorizontalHeaderLabels({"名前", "フォルダ"});
    table_->verticalHeader()->setVisible(false);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setColumnWidth(0, 180);
    table_->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < table_->rowCount(); ++row) {
        const TDataPlace& p = places_[static_cast<std::size_t>(row)];
        auto* name = new QTableWidgetItem(Q(p.Name));
        auto* folder = new QTableWidgetItem(Q(p.Path));
        folder->setFlags(folder->flags() & ~Qt::ItemIsEditable);
        if (p.Rec == 0) name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        table_->setItem(row, 0, name);
        table_->setItem(row, 1, folder);
    }
    layout->addWidget(table_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOK_ = buttons->button(QDialogButtonBox::Ok);
    btnOK_->setText("OK");
    buttons->button(QDialogButtonBox::Cancel)->setText("キャンセル");
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Ok(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Rows are collected first and written in one call, so an over-long name found halfway stops the
// run before anything is written.
void TDataPlaceBox::Ok() {
    std::vector<TDataPlace> changed;
    for (int row = 0; row < table_->rowCount(); ++row) {
        TDataPlace p = places_[static_cast<std::size_t>(row)];
        const QString name = table_->item(row, 0)->text().trimmed();
        // Counted after trimming, in UTF-16 units; a name of exactly kDataPlaceNameLength passes.
        if (static_cast<std::size_t>(name.size()) > kDataPlaceNameLength) {
            UI().ShowMessage(
                TMsgKind::Warning, TMsgButtons::Ok,
                "データの場所の名前は" + std::to_string(kDataPlaceNameLength) + "文字以内で入力して下さい。");
            table_->setCurrentCell(row, 0);
            return;
        }
        // Emptying a name that was set counts as a change and is written too.
        if (name.toStdString() == p.Name) continue;
        p.Name = name.toStdString();
        changed.push_back(p);
    }
    // A failed write leaves the dialog open with the edits still in the table.
    if (!changed.empty() && !WriteDataPlaceNames(changed)) return;
    accept();
}
