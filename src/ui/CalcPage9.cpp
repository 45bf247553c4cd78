/*
 * Lets the person decide whether the statement of changes in equity is made, with one check box
 * steering the page. Its toggled signal runs SakuseiCheck9Click, which enables or greys the
 * labels, the memo and both lists, so a change made by code has the same effect as a click.
 * Prepare runs for each data set and, for type 3, clears and locks the box and lays a notice over
 * the page. The lists show fixed names, and Sakusei reports the state of the box.
 */
#include "CalcPage9.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "controls/FitCaptions.h"

namespace {

QString Q(const char* text) {
    return QString::fromUtf8(text);
}

// Used both for the rows and for the height of the whole list, so the two cannot drift apart.
constexpr int kRowHeight = 20;

QLabel* NewLabel(QWidget* parent, const char* name, const char* text, QPoint at) {
    auto* label = new QLabel(Q(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(at);
    label->adjustSize();
    return label;
}

// A read-only list of row names; the assignments themselves travel with the link settings.
QTableWidget* NewList(QWidget* parent, const char* name, std::initializer_list<const char*> rows, QRect at) {
    auto* list = new QTableWidget(static_cast<int>(rows.size()), 1, parent);
    list->setObjectName(QString::fromLatin1(name));
    list->horizontalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(kRowHeight);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    int row = 0;
    // setItem gives the item to the table, which deletes it; the table in turn belongs to its
    // parent.
    for (const char* text : rows) list->setItem(row++, 0, new QTableWidgetItem(Q(text)));
    // The height passed in is replaced by the exact height of the rows, since scroll bars are off
    // and a shorter list would hide some. Eight rows give 8 * 20 = 160 plus the frame above and
    // below; from y 94 that ends at 254 plus the frame, just above the memo at 268.
    at.setHeight(static_cast<int>(rows.size()) * kRowHeight + 2 * list->frameWidth());
    list->setGeometry(at);
    return list;
}

// The colour goes into all three palette groups because a disabled widget paints with its Disabled
// colours, and the lists are disabled whenever the box is off.
void SetListTextColor(QTableWidget* list, const QColor& color) {
    QPalette p = list->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Text, color);
    list->setPalette(p);
}

}  // namespace

TCalcPage9::TCalcPage9(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("page9"));
    check_ = new QCheckBox(Q("株主資本等変動計算書を作成する"), this);
    check_->setObjectName(QStringLiteral("SakuseiCheck9"));
    check_->move(24, 16);
    check_->adjustSize();
    label9a_ = NewLabel(this, "Label9a",
                        "株主資本等変動計算書で使用する勘定科目と変動事由の割り当てを設定します。", {44, 46});
    label9b_ = NewLabel(this, "Label9b", "[勘定科目]", {44, 76});
    list9a_ = NewList(this, "KamokuList9a",
                      {"資本金", "新株式申込証拠金", "資本準備金", "その他資本剰余金", "利益準備金",
                       "繰越利益剰余金", "自己株式", "自己株式申込証拠金"},
                      QRect(44, 94, 290, 0));
    label9c_ = NewLabel(this, "Label9c", "[変動事由]", {352, 76});
    list9b_ = NewList(this, "KamokuList9b",
                      {"新株の発行", "剰余金の配当", "剰余金の配当に伴う利益準備金の積立", "当期純利益",
                       "自己株式の取得", "自己株式の処分", "株主資本以外の項目の当期変動額（純額）"},
                      QRect(352, 94, 301, 0));
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo9a"));
    memo_->setReadOnly(true);
    memo_->setFrameShape(QFrame::NoFrame);
    memo_->setPlainText(
        Q("勘定科目と変動事由の割り当ては、会計データに保存されている連動設定情報に従います。"));
    memo_->setGeometry(44, 268, 609, 44);
    QPalette face = memo_->palette();
    // A text edit paints its background with the Base role; giving it the page's window colour
    // makes the memo look like a plain label.
    face.setColor(QPalette::Base, palette().color(QPalette::Window));
    memo_->setPalette(face);
    label9d_ = NewLabel(
        this, "Label9d",
        "勘定科目、変動事由が正しく割り当てられているか確認し、[次へ]をクリックしてください。", {24, 330});

    notice_ = new QFrame(this);
    notice_->setObjectName(QStringLiteral("PanelChuui9"));
    notice_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A child widget does not paint its own background by default, so the lists would show through
    // the notice without this.
    notice_->setAutoFillBackground(true);
    // Covers y 44 to 316, which hides the lists and the memo but leaves the check box above and
    // the closing label at 330 in sight.
    notice_->setGeometry(24, 44, 629, 272);
    auto* layout = new QVBoxLayout(notice_);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(8);
    auto* title = new QLabel(Q("※ 注意 ※"), notice_);
    title->setObjectName(QStringLiteral("LabelChuui9"));
    QPalette red = title->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    title->setPalette(red);
    title->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title);
    for (const char* line : {"損益計算書の 「剰余金増加額」 または 「剰余金減少額」の 科目残高が発生して",
                             "いる場合は該当科目の連動は行われません。",
                             "データ連動後に、「法人税のゼノワ」より残高を入力する必要があります。"}) {
        layout->addWidget(new QLabel(Q(line), notice_));
    }
    layout->addStretch();
    notice_->hide();

    // Connected after the widgets exist, because the handler touches them. The box starts
    // unchecked without having sent a signal, so the direct call below brings the page into line
    // with it.
    connect(check_, &QCheckBox::toggled, this, [this](bool) { SakuseiCheck9Click(); });
    SakuseiCheck9Click();
}

void TCalcPage9::ApplyProductSettings() {
    check_->setChecked(true);
    // setChecked sends toggled just when the state changes, so this call covers a box that was
    // already on. Running the handler twice does no harm, as it sets the same states again.
    SakuseiCheck9Click();
}

// Type 3 clears the box before locking it, and the toggled signal greys the page if the box was
// on. For other types the box is unlocked and keeps the state it has.
void TCalcPage9::Prepare(int dataType) {
    if (dataType == 3) {
        check_->setChecked(false);
        check_->setEnabled(false);
        notice_->show();
        notice_->raise();
    } else {
        check_->setEnabled(true);
        notice_->hide();
    }
}

// Reads the box instead of taking the new state as an argument, so it can be called at any time.
// Label9d is left out and keeps its normal look in both states.
void TCalcPage9::SakuseiCheck9Click() {
    const bool on = check_->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{label9a_, label9b_, label9c_, memo_, list9a_, list9b_}) {
        w->setEnabled(on);
    }
    for (QTableWidget* list : {list9a_, list9b_})
        SetListTextColor(list, on ? QColor(Qt::black) : QColor(Qt::gray));
}

bool TCalcPage9::Sakusei() const {
    return check_->isChecked();
}

void TCalcPage9::showEvent(QShowEvent* event) {
    FitCaptions(this);
    QWidget::showEvent(event);
}
