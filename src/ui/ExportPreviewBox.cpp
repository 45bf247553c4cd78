/*
 * Shows what the export would write, as a dialog with one tab per section: a summary line, a table
 * of the lines and a list of the chosen line's elements. The preview is moved into one const
 * object that the dialog and each tab's TPreviewLinesModel share, so nothing here can change it.
 * Choosing a row in the lines table drives the rest: the selection model reports the new current
 * row and ShowLine refills the element list. The table shows trimmed text and grouped amounts,
 * while the element list shows the raw values.
 */
#include "ExportPreviewBox.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A string_view need not end in a NUL, so its length is passed along.
QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A value of the file as the window shows it: amounts grouped, names without their padding.
QString Shown(std::string_view value, bool amount) {
    // Text that does not parse as a whole number falls through and is shown trimmed, so a
    // malformed amount stays visible. "0001234500" parses to 1234500 and shows as "1,234,500"; an
    // empty amount stays empty instead of turning into 0.
    if (amount && !value.empty()) {
        bool ok = false;
        const qlonglong n = Q(value).toLongLong(&ok);
        if (ok) return TExportPreviewBox::Yen(n);
    }
    return Q(value).trimmed();
}

}  // namespace

TPreviewLinesModel::TPreviewLinesModel(std::shared_ptr<const TExportPreview> preview, std::size_t section,
                                       QObject* parent)
    : QAbstractTableModel(parent), preview_(std::move(preview)), section_(section) {}

// The trailer sits directly after the last line: with 5 lines, rows 0 to 4 are lines and row 5 is
// the trailer. A section without a trailer element has no such row.
bool TPreviewLinesModel::IsTrailerRow(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) == Section().LineCount() &&
           !Section().TrailerElement.empty();
}

int TPreviewLinesModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    if (parent.isValid()) return 0;
    return static_cast<int>(Section().LineCount() + (Section().TrailerElement.empty() ? 0 : 1));
}

int TPreviewLinesModel::columnCount(const QModelIndex& parent) const {
    // One column more than the section has, because column 0 carries the line number. Table column
    // c therefore shows Columns[c - 1].
    return parent.isValid() ? 0 : static_cast<int>(Section().Columns.size()) + 1;
}

QVariant TPreviewLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const TPreviewSection& s = Section();
    const int column = index.column();
    // The test for column 0 must come first: it has no entry in Columns, and 0 - 1 would turn into
    // a huge index.
    const bool amount = column > 0 && s.Columns[static_cast<std::size_t>(column - 1)].Amount;
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment((column == 0 || amount) ? Qt::AlignRight : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    // The trailer row shows only its element name, in column 1. It has to be answered before the
    // row is used below, since Lines holds no line with that number.
    if (IsTrailerRow(index.row())) return column == 1 ? Q(s.TrailerElement) : QString();
    const auto row = static_cast<std::size_t>(index.row());
    if (column == 0) return QString::number(index.row() + 1);
    const TPreviewColumn& c = s.Columns[static_cast<std::size_t>(column - 1)];
    // The value is found by position: IndexOf gives the element's place in a line, and the walk
    // over the row keeps the value at that place. The cell stays empty when the walk meets no
    // value there.
    const std::size_t at = s.IndexOf(c.Element);
    QString text;
    s.Lines.ForEachValue(row, [&](std::size_t j, std::string_view value) {
        if (j == at) text = Shown(value, c.Amount);
    });
    return text;
}

QVariant TPreviewLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) {
        if (section == 0) return Q("行");
        return Q(Section().Columns[static_cast<std::size_t>(section - 1)].Label);
    }
    // The header shows the readable label and its tooltip the element name. Column 0 has neither
    // in Columns and gets no tooltip.
    if (role == Qt::ToolTipRole && section > 0)
        return Q(Section().Columns[static_cast<std::size_t>(section - 1)].Element);
    return {};
}

TExportPreviewBox::TExportPreviewBox(TExportPreview preview, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      preview_(std::make_shared<const TExportPreview>(std::move(preview))) {
    setObjectName(QStringLiteral("ExportPreviewBox"));
    setWindowTitle(Q("連動データの明細"));
    if (parent) setFont(parent->font());
    resize(880, 560);  // the six sections' tabs side by side

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        Q("[完了]をクリックすると、次の明細が中間ファイルに書き込まれます。この画面では何も作成されません。"),
        this);
    intro->setObjectName(QStringLiteral("lblIntro"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabSections"));
    for (std::size_t i = 0; i < preview_->Sections.size(); ++i) {
        const TPreviewSection& s = preview_->Sections[i];
        // The count leaves out the trailer row: a section of 5 lines with a trailer is captioned
        // with 5, though its table has 6 rows. Both values go through a single arg call, so a "%1"
        // inside a title is not replaced.
        tabs_->addTab(BuildTab(i),
                      Q("%1 (%2件)").arg(Q(s.Title), QLocale::c().toString(qulonglong(s.LineCount()))));
    }
    layout->addWidget(tabs_, 1);

    auto* bottom = new QHBoxLayout;
    auto* total =
        new QLabel(Q("明細の合計: %1 件").arg(Yen(static_cast<std::int64_t>(preview_->LineCount()))), this);
    total->setObjectName(QStringLiteral("lblTotal"));
    bottom->addWidget(total, 1);
    auto* close = new QPushButton(Q("閉じる"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    // As the default button it also answers the Enter key.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(close);
    layout->addLayout(bottom);
}

// Works on the digits without the sign, inserting commas from the right. For 1234567 the commas go
// in at 4 and then at 1, giving "1,234,567"; "123" starts at 0 and gets none. The minus is put
// back last, so -123456 becomes "-123,456" and not "-,123,456".
QString TExportPreviewBox::Yen(std::int64_t amount) {
    QString digits = QString::number(amount < 0 ? -amount : amount);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return amount < 0 ? QLatin1Char('-') + digits : digits;
}

// Only columns marked as amounts are totalled; a section without them ends after its count.
QString TExportPreviewBox::SectionSummary(const TPreviewSection& section) {
    QString text =
        Q("%1　明細 %2 件").arg(Q(section.FormId), Yen(static_cast<std::int64_t>(section.LineCount())));
    QStringList totals;
    for (const auto& c : section.Columns)
        if (c.Amount) totals << Q("%1 %2").arg(Q(c.Label), Yen(section.Total(c)));
    if (!totals.isEmpty()) text += Q("　　合計: ") + totals.join(Q("　"));
    return text;
}

// The page is created without a parent, since addTab takes it over. Everything else hangs below
// the page and goes with it.
QWidget* TExportPreviewBox::BuildTab(std::size_t section) {
    auto* page = new QWidget;
    page->setObjectName(Q(preview_->Sections[section].FormId));
    auto* layout = new QVBoxLayout(page);
    auto* summary = new QLabel(SectionSummary(preview_->Sections[section]), page);
    summary->setObjectName(QStringLiteral("lblSection"));
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(summary);

    auto* split = new QSplitter(Qt::Vertical, page);
    auto* lines = new QTableView(split);
    lines->setObjectName(QStringLiteral("tblLines"));
    // A view does not own the model set on it, so the table is made the model's parent.
    auto* model = new TPreviewLinesModel(preview_, section, lines);
    lines->setModel(model);
    lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    lines->setSelectionMode(QAbstractItemView::SingleSelection);
    lines->verticalHeader()->hide();
    lines->verticalHeader()->setDefaultSectionSize(lines->fontMetrics().height() + 6);
    lines->horizontalHeader()->setStretchLastSection(false);
    lines->setColumnWidth(0, 56);
    // Starts at 1 because the number column has its width already and c - 1 must stay a valid
    // index.
    for (int c = 1; c < model->columnCount(); ++c)
        lines->setColumnWidth(c,
                              model->Section().Columns[static_cast<std::size_t>(c - 1)].Amount ? 110 : 150);

    auto* detail = new QTableWidget(0, 2, split);
    detail->setObjectName(QStringLiteral("tblDetail"));
    detail->setHorizontalHeaderLabels({Q("項目"), Q("値")});
    detail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    detail->verticalHeader()->hide();
    detail->verticalHeader()->setDefaultSectionSize(detail->fontMetrics().height() + 6);
    detail->setColumnWidth(0, 260);
    detail->horizontalHeader()->setStretchLastSection(true);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    // setModel installs the selection model, so the connection can only be made after it. It must
    // also precede the setCurrentIndex below, whose signal fills the element list for the first
    // row.
    connect(lines->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, detail, model](const QModelIndex& current) { ShowLine(detail, *model, current.row()); });
    // A section with no rows gets no current row, and its element list stays empty.
    if (model->rowCount() > 0) lines->setCurrentIndex(model->index(0, 0));
    return page;
}

// Clears the list before any test, so that no elements of the previous line remain when there is
// no current row (-1).
void TExportPreviewBox::ShowLine(QTableWidget* detail, const TPreviewLinesModel& model, int row) {
    detail->setRowCount(0);
    if (row < 0) return;
    const TPreviewSection& s = model.Section();
    auto add = [detail](const QString& name, const QString& value) {
        const int at = detail->rowCount();
        detail->insertRow(at);
        detail->setItem(at, 0, new QTableWidgetItem(name));
        detail->setItem(at, 1, new QTableWidgetItem(value));
    };
    // The trailer has its own name and value pairs and is not among Lines, so it is answered
    // before the lines are read.
    if (model.IsTrailerRow(row)) {
        for (const auto& [name, value] : s.Trailer) add(Q(name), Q(value));
        return;
    }
    if (static_cast<std::size_t>(row) >= s.LineCount()) return;
    // The values exactly as the file holds them.
    s.Lines.ForEachValue(static_cast<std::size_t>(row),
                         [&](std::size_t j, std::string_view value) { add(Q(s.Names[j]), Q(value)); });
}
