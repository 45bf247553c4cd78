/*
 * Checks the dialog that previews export data, with one tab per section, a table of its lines and
 * a second table with the elements of the chosen line. The previews are built in memory:
 * BeginSection names the elements and the columns to show, Line adds values, EndSection may add a
 * trailer, and Finish hands over the result for the dialog. The tests then find the widgets by
 * object name and compare what the models and labels give.
 */
#include "ExportPreviewBox.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

namespace {

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

// Leaves the section open, so the caller decides whether EndSection adds a trailer. The values in
// a row must follow the order of names, because they carry no element name themselves. The flag in
// a column marks an amount, which is grouped and totalled.
void AddSection(TExportPreviewBuilder& builder, const std::string& formId, const std::string& title,
                const std::string& line, std::vector<std::string> names, std::vector<TPreviewColumn> columns,
                const std::vector<std::vector<std::string>>& rows) {
    builder.BeginSection(formId, title, line, std::move(names), std::move(columns));
    for (const auto& row : rows) builder.Line(row);
}

// Two sections as the builder writes them: padded names, empty amounts for zero, a trailer.
TExportPreview Sample() {
    // The first section has an empty amount in T_1400, so the totals must cope with a missing
    // number. The second has one line and a trailer with element names of its own.
    TExportPreviewBuilder b;
    AddSection(b, "HJK160119", "定額法", "TEIGAKU_MEISAI_19", {"T_0100", "T_0300", "T_0700", "T_1400"},
               {{"科目", "T_0100", false},
                {"資産名", "T_0300", false},
                {"取得価額", "T_0700", true},
                {"当期償却額", "T_1400", true}},
               {{"建物附属設備    ", "看板&ｻｲﾝ        ", "3000000", ""},
                {"工具器具備品    ", "複合機          ", "1234567", "200000"}});
    b.EndSection();
    AddSection(b, "HJK160819", "一括償却資産", "IKKATU_MEISAI", {"I_0200", "I_0400"},
               {{"取得価額", "I_0200", true}, {"当期償却額", "I_0400", true}}, {{"150000", "50000"}});
    b.EndSection("IKKATU_TOUKI", {{"IKKATU_TOUKI_0200", "150000"}, {"IKKATU_TOUKI_0300", "12"}});
    return b.Finish();
}

QStringList Column(const QTableWidget* table, int column) {
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r) out << table->item(r, column)->text();
    return out;
}

}  // namespace

class ExportPreviewBoxTest : public QObject {
    Q_OBJECT

  private slots:
    void tabsCountsAndTotals() {
        TExportPreviewBox box(Sample());
        QCOMPARE(box.windowTitle(), Q("連動データの明細"));
        QTabWidget* tabs = box.Tabs();
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), Q("定額法 (2件)"));
        QCOMPARE(tabs->tabText(1), Q("一括償却資産 (1件)"));
        // 3,000,000 + 1,234,567 gives 4,234,567. For the other column the empty amount counts as
        // zero, which leaves 200,000.
        QCOMPARE(tabs->widget(0)->findChild<QLabel*>(QStringLiteral("lblSection"))->text(),
                 Q("HJK160119　明細 2 件　　合計: 取得価額 4,234,567　当期償却額 200,000"));
        QCOMPARE(tabs->widget(1)->findChild<QLabel*>(QStringLiteral("lblSection"))->text(),
                 Q("HJK160819　明細 1 件　　合計: 取得価額 150,000　当期償却額 50,000"));
        // 2 lines and 1 line; the trailer is not counted.
        QCOMPARE(box.findChild<QLabel*>(QStringLiteral("lblTotal"))->text(), Q("明細の合計: 3 件"));
        QCOMPARE(TExportPreviewBox::Yen(-1234567), QStringLiteral("-1,234,567"));
        QCOMPARE(TExportPreviewBox::Yen(999), QStringLiteral("999"));
    }

    // A long section is read back as it is scrolled: the last line and the one chosen after it.
    void aLongSectionScrolledToItsEnd() {
        // Line i holds 資産i and the amount i, so the total is 5000 × 5001 / 2 = 12,502,500. Finish
        // is called with the section still open, and its lines must all be there.
        TExportPreviewBuilder b;
        b.BeginSection("HJK160119", "定額法", "TEIGAKU_MEISAI_19", {"T_0300", "T_0700"},
                       {{"資産名", "T_0300", false}, {"取得価額", "T_0700", true}});
        for (int i = 1; i <= 5000; ++i) b.Line({"資産" + std::to_string(i), std::to_string(i)});
        TExportPreviewBox box(b.Finish());
        box.show();
        auto* lines = box.Tabs()->widget(0)->findChild<QTableView*>(QStringLiteral("tblLines"));
        auto* detail = box.Tabs()->widget(0)->findChild<QTableWidget*>(QStringLiteral("tblDetail"));
        QAbstractItemModel* m = lines->model();
        QCOMPARE(m->rowCount(), 5000);
        lines->scrollToBottom();
        QCoreApplication::processEvents();
        // Looks just above the lower edge of the viewport; rowAt gives -1 where there is no row,
        // which would fail too.
        QVERIFY(lines->rowAt(lines->viewport()->height() - 2) > 4900);
        QCOMPARE(m->index(4999, 1).data().toString(), Q("資産5000"));
        QCOMPARE(m->index(4999, 2).data().toString(), QStringLiteral("5,000"));
        lines->setCurrentIndex(m->index(2500, 0));
        QCOMPARE(Column(detail, 1), (QStringList{Q("資産2501"), QStringLiteral("2501")}));
        QCOMPARE(box.Tabs()->widget(0)->findChild<QLabel*>(QStringLiteral("lblSection"))->text(),
                 Q("HJK160119　明細 5,000 件　　合計: 取得価額 12,502,500"));
    }

    void linesAndTheChosenLineAsTheFileHoldsIt() {
        TExportPreviewBox box(Sample());
        box.show();
        // The search starts from the tab's own widget because both tabs use the same object names.
        auto* lines = box.Tabs()->widget(0)->findChild<QTableView*>(QStringLiteral("tblLines"));
        auto* detail = box.Tabs()->widget(0)->findChild<QTableWidget*>(QStringLiteral("tblDetail"));
        QAbstractItemModel* m = lines->model();
        QCOMPARE(m->rowCount(), 2);
        // Four declared columns plus the line number in front, so a declared column sits one place
        // further right in the model.
        QCOMPARE(m->columnCount(), 5);
        QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), Q("資産名"));
        // Names without their padding, amounts grouped and right-aligned, zero left empty.
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("1"));
        QCOMPARE(m->index(0, 2).data().toString(), Q("看板&ｻｲﾝ"));
        QCOMPARE(m->index(1, 3).data().toString(), QStringLiteral("1,234,567"));
        QCOMPARE(m->index(0, 4).data().toString(), QString());
        QVERIFY(Qt::Alignment(m->index(1, 3).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight);
        QVERIFY(!(m->flags(m->index(0, 1)) & Qt::ItemIsEditable));
        QCOMPARE(lines->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(detail->editTriggers(), QAbstractItemView::NoEditTriggers);

        // The first line is shown at once; every element with its value exactly as written.
        QCOMPARE(Column(detail, 0), (QStringList{"T_0100", "T_0300", "T_0700", "T_1400"}));
        QCOMPARE(detail->item(1, 1)->text(), Q("看板&ｻｲﾝ        "));
        // Changing the current index is enough to refill the detail table; no click is needed.
        lines->setCurrentIndex(m->index(1, 0));
        QCOMPARE(Column(detail, 1),
                 (QStringList{Q("工具器具備品    "), Q("複合機          "), "1234567", "200000"}));

        // The trailer is the lump-sum section's last row.
        auto* lumpLines = box.Tabs()->widget(1)->findChild<QTableView*>(QStringLiteral("tblLines"));
        auto* lumpDetail = box.Tabs()->widget(1)->findChild<QTableWidget*>(QStringLiteral("tblDetail"));
        // One line plus the trailer, although the tab counts 1. The trailer has no line number and
        // shows its name in the first declared column.
        QCOMPARE(lumpLines->model()->rowCount(), 2);
        QCOMPARE(lumpLines->model()->index(1, 1).data().toString(), QStringLiteral("IKKATU_TOUKI"));
        QCOMPARE(lumpLines->model()->index(1, 0).data().toString(), QString());
        lumpLines->setCurrentIndex(lumpLines->model()->index(1, 0));
        QCOMPARE(Column(lumpDetail, 0), (QStringList{"IKKATU_TOUKI_0200", "IKKATU_TOUKI_0300"}));
        QCOMPARE(Column(lumpDetail, 1), (QStringList{"150000", "12"}));

        box.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(ExportPreviewBoxTest)
#include "ExportPreviewBox_test.moc"
