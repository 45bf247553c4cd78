#include "Form1CalcPages.h"

#include <QGroupBox>
#include <QLabel>

#include "Form1.h"
#include "wizard/Summary.h"

namespace {

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

QLabel* AddLabel(QWidget* page, const char* name, const char* text, int x, int y) {
    auto* label = new QLabel(Q(text), page);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

}  // namespace

QWidget* BuildPage3(TForm1&) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("page3"));
    AddLabel(page, "Label3a", "計算条件を指定してください。", 24, 20);
    auto* period = new QGroupBox(Q("計算対象期間"), page);
    period->setObjectName(QStringLiteral("GroupBox3a"));
    period->setGeometry(24, 48, 629, 150);
    auto* tax = new QGroupBox(Q("消費税計算区分"), page);
    tax->setObjectName(QStringLiteral("GroupBox3b"));
    tax->setGeometry(24, 210, 300, 60);
    AddLabel(page, "Label3b", "計算条件が正しく指定されているか確認し、[次へ]をクリックしてください。", 24,
             340);
    return page;
}

QWidget* BuildPage9(TForm1&) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("page9"));
    return page;
}

void ApplyCalcPageSettings(TForm1&) {}

void PreparePage3(TForm1&) {}

bool LeavePage3(TForm1&) {
    return true;
}

bool Page3Conditions(TForm1& form, TCalcConditions&) {
    return form.HasPage("page3");
}

void AfterExportStep(TForm1&) {}
