#pragma once
// The read-only window that shows the lines the finish step would write: one tab per form section
// with its count of lines and the totals of its amounts, the lines with their main columns, and every
// element of the chosen line.
#include <QAbstractTableModel>
#include <QDialog>
#include <memory>

#include "wizard/ExportPreview.h"

class QLabel;
class QTabWidget;
class QTableView;
class QTableWidget;

// The lines of one section (and its trailer as a last row) for a table view.
class TPreviewLinesModel final : public QAbstractTableModel {
    Q_OBJECT

  public:
    TPreviewLinesModel(std::shared_ptr<const TExportPreview> preview, std::size_t section, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const TPreviewSection& Section() const { return preview_->Sections[section_]; }
    bool IsTrailerRow(int row) const;

  private:
    std::shared_ptr<const TExportPreview> preview_;
    std::size_t section_;
};

class TExportPreviewBox final : public QDialog {
    Q_OBJECT

  public:
    explicit TExportPreviewBox(TExportPreview preview, QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return tabs_; }
    // The tab's section line: count of lines and totals.
    static QString SectionSummary(const TPreviewSection& section);
    // Whole yen with thousands separators.
    static QString Yen(std::int64_t amount);

  private:
    QWidget* BuildTab(std::size_t section);
    void ShowLine(QTableWidget* detail, const TPreviewLinesModel& model, int row);

    std::shared_ptr<const TExportPreview> preview_;
    QTabWidget* tabs_ = nullptr;
};
