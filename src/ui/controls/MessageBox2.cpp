/*
 * Turns a message record into a fixed-size modal window with an icon, text lines that may be
 * links, an optional agreement box and a row of buttons. A caller fills the record, usually
 * starting from PrepareMessage2, and ShowMessage2 applies it, centres the window, runs it and
 * writes the agreement back. Apply does nearly all the work: it resolves a message number, then
 * sizes the window from the texts and maps button bits to the button widgets. The click, toggle
 * and link handlers later read the results, mode and links that Apply stored, so Apply must come
 * before exec.
 */
#include "controls/MessageBox2.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QUrl>
#include <algorithm>

#include "app/ProductSettings.h"

// The position in this table is the bit number in a record's Buttons, and buttons appear in table
// order: bits 2 and 3 give OK, then Cancel. Moving an entry changes the meaning of every mask,
// kOkBit and kCancelBit included. Result is what the window returns; 0 marks a button that does
// not close it.
const std::array<TMessage2Button, 11> kMessage2Buttons = {{
    {"はい(&Y)", 6},
    {"いいえ(&N)", 7},
    {"OK(&O)", 1},
    {"ｷｬﾝｾﾙ(&C)", 2},
    {"中断(&A)", 3},
    {"再試行(&R)", 4},
    {"無視(&I)", 5},
    {"すべて(&A)", 8},
    {"すべていいえ", 9},
    {"すべてはい", 10},
    {"ヘルプ(&H)", 0},
}};

namespace {

constexpr unsigned kOkBit = 1u << 2;
constexpr unsigned kCancelBit = 1u << 3;
constexpr int kLineStep = 24;
constexpr int kLabelLeft = 80;
constexpr int kIconSize = 41;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kDesignWidth = 500;
constexpr int kDesignHeight = 335;
constexpr int kAgreePanelHeight = 32;
constexpr int kBottomPanelHeight = 38;
// What the other two panels leave of the design height: 335 - 32 - 38 = 265.
constexpr int kClientPanelHeight = kDesignHeight - kAgreePanelHeight - kBottomPanelHeight;
constexpr const char* kOptionLink = "[_URL_Opt_]";
const QString kRule = QStringLiteral("---------------------------");

const char* const kKindCaptions[] = {"警告", "エラー", "情報", "確認"};

// Each CR becomes a line feed of its own, so "a\rb" shows as two rows, while a CR LF pair would
// yield two breaks.
QString ToQt(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// Red sits in the lowest byte and blue in the third: 0x0000FF is red, 0xFF0000 is blue.
QColor FromColorRef(unsigned color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

void SetLabelColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

}  // namespace

// Resets the whole record, so call it before filling in texts or the agreement. Kinds 0 to 3 bring
// their caption; anything else becomes 4, with no caption and no icon. OK is the only button,
// except that kind 3 adds Cancel.
void PrepareMessage2(int kind, TMessage2InfoRec& rec) {
    rec.MessageNo = 0;
    rec.Buttons = kOkBit;
    rec.Caption.clear();
    if (kind >= 0 && kind <= 3) {
        rec.Kind = kind;
        rec.Caption = kKindCaptions[kind];
        if (kind == 3) rec.Buttons = kOkBit | kCancelBit;
    } else {
        rec.Kind = 4;
    }
    // Gives the record one default line per label, so callers can assign Lines by index without
    // resizing.
    rec.Lines.assign(TMessageBox2::kLineCount, TMessageLine{});
    rec.AgreeMode = 0;
    rec.AgreeText.clear();
    rec.Agreed = false;
}

// Returns false and leaves the record untouched for a number it does not know; otherwise
// everything the record held is replaced.
bool LoadPresetMessage2(int messageNo, TMessage2InfoRec& rec) {
    if (messageNo != 4113) return false;
    PrepareMessage2(2, rec);
    const char* const lines[] = {
        "このデータは「データの更新」処理を行うことが禁止されています。",
        "データを選択したい場合は、「データ選択」画面の[情報]ボタンを押し「データの詳細情報」画面を開き",
        "[データの更新: 禁止する]項目のチェックを外してください。",
        "または、過去バージョンのプログラムを起動し選択してください。",
    };
    for (size_t i = 0; i < std::size(lines); ++i) rec.Lines[i].Text = lines[i];
    return true;
}

// Uses the screen of the owner's top-level window, else the primary one, and does nothing when
// there is no screen. The window needs its final size first, since the offset is half its current
// size.
void CentreOnScreen(QWidget* window) {
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    window->move(screen->availableGeometry().center() - window->rect().center());
}

// The record is both input and output: Agreed comes back whatever button closed the window, and a
// record with a message number comes back holding the preset's contents.
int ShowMessage2(TMessage2InfoRec& rec, QWidget* owner) {
    TMessageBox2 box(owner);
    box.Apply(rec);
    CentreOnScreen(&box);
    int result = box.exec();
    rec.Agreed = box.Agreed();
    return result;
}

TMessageBox2::TMessageBox2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setFont(QApplication::font("QMessageBox"));
    setWindowTitle(QStringLiteral("警告"));

    // Placed as designed: the client panel above the agreement panel above the bottom panel.
    clientPanel_ = new QWidget(this);
    icon_ = new QLabel(clientPanel_);
    icon_->setGeometry(24, 16, kIconSize, kIconSize);
    for (int i = 0; i < kLineCount; ++i) {
        auto* label = new QLabel(clientPanel_);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->move(kLabelLeft, kLineStep * (i + 1));
        // Plain labels have no click signal; the filter lets this window see the mouse release on
        // a link line.
        label->installEventFilter(this);
        labels_[static_cast<size_t>(i)] = label;
    }

    agreePanel_ = new QWidget(this);
    agree_ = new QCheckBox(QStringLiteral("同意する"), agreePanel_);
    agree_->setObjectName(QStringLiteral("btnAgree"));
    agree_->setGeometry(82, 3, 375, 17);
    // In mode 1 the first shown button follows the box, whichever button that is; in other modes
    // ticking has no effect on the buttons.
    connect(agree_, &QCheckBox::toggled, this, [this](bool checked) {
        if (agreeMode_ == 1) buttons_[0]->setEnabled(checked);
    });

    bottomPanel_ = new QWidget(this);
    for (int i = 0; i < kButtonCount; ++i) {
        auto* button = new QPushButton(bottomPanel_);
        button->setObjectName(QStringLiteral("btnButton%1").arg(i + 1));
        button->setGeometry(165 + 96 * i, 3, kButtonWidth, kButtonHeight);
        connect(button, &QPushButton::clicked, this, [this, i] {
            // Looked up at click time because Apply decides which result each position carries. A
            // result of 0 leaves the window open.
            int result = results_[static_cast<size_t>(i)];
            if (result != 0) done(result);
        });
        buttons_[static_cast<size_t>(i)] = button;
    }
    resize(kDesignWidth, kDesignHeight);

    auto* copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this, &TMessageBox2::CopyToClipboard);
}

void TMessageBox2::Apply(TMessage2InfoRec& rec) {
    if (rec.MessageNo != 0) {
        // An unknown number leaves an empty information message.
        const int number = rec.MessageNo;
        PrepareMessage2(2, rec);
        LoadPresetMessage2(number, rec);
    }

    setWindowTitle(ToQt(rec.Caption));
    switch (rec.Kind) {
        case 0:
            iconKind_ = QMessageBox::Warning;
            break;
        case 1:
            iconKind_ = QMessageBox::Critical;
            break;
        case 2:
            iconKind_ = QMessageBox::Information;
            break;
        case 3:
            iconKind_ = QMessageBox::Question;
            break;
        default:
            iconKind_ = QMessageBox::NoIcon;
            break;
    }
    QStyle::StandardPixmap pixmap = QStyle::SP_MessageBoxInformation;
    switch (iconKind_) {
        case QMessageBox::Warning:
            pixmap = QStyle::SP_MessageBoxWarning;
            break;
        case QMessageBox::Critical:
            pixmap = QStyle::SP_MessageBoxCritical;
            break;
        case QMessageBox::Question:
            pixmap = QStyle::SP_MessageBoxQuestion;
            break;
        default:
            break;
    }
    if (iconKind_ == QMessageBox::NoIcon) {
        icon_->clear();
    } else {
        icon_->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(kIconSize, kIconSize));
    }

    int width = kDesignWidth;
    int count = 0;
    for (int i = 0; i < kLineCount; ++i) {
        QLabel* label = labels_[static_cast<size_t>(i)];
        QString& link = links_[static_cast<size_t>(i)];
        // Text, cursor, font, colour and link are all reset first, so nothing of a link line from
        // an earlier Apply remains on a line that is now plain.
        label->clear();
        label->unsetCursor();
        QFont font = this->font();
        label->setFont(font);
        SetLabelColor(label, palette().color(QPalette::WindowText));
        link.clear();
        if (static_cast<size_t>(i) < rec.Lines.size()) {
            const TMessageLine& line = rec.Lines[static_cast<size_t>(i)];
            QString text = ToQt(line.Text);
            link = QString::fromStdString(line.Link);
            // The marker stands for an address from the settings, which becomes both the shown
            // text and the target. If that setting is empty, the line stays blank and is no link.
            if (line.Link == kOptionLink) {
                link = QString::fromStdString(ProductSettings().OptionUrl);
                text = link;
            }
            label->setText(text);
            SetLabelColor(label, FromColorRef(line.Color));
            if (!text.isEmpty()) ++count;
            if (!link.isEmpty()) {
                font.setUnderline(true);
                label->setFont(font);
                // Comes after the line's own colour and overrides it, so a link is blue whatever
                // the record asks for.
                SetLabelColor(label, Qt::blue);
                label->setCursor(Qt::PointingHandCursor);
            }
        }
        label->adjustSize();
        // Labels do not wrap, so the longest line widens the window: it needs adjustSize first,
        // and the width never falls below 500.
        width = std::max(width, label->geometry().x() + label->geometry().width());
    }
    const int clientWidth = width + 30;

    // One empty line's room stays below the last line; a single line still gets two lines' room.
    int top = kLineStep * 3;
    // Three lines filled from the top give 24 * 5 = 120 and four visible rows, the last of them
    // empty at 96.
    if (count >= 2 && count < kLineCount) top = kLineStep * (count + 2);
    if (count == kLineCount) top = kClientPanelHeight;
    const int rows = count < 2 ? 2 : std::min(count + 1, kLineCount);
    for (int i = 0; i < kLineCount; ++i) labels_[static_cast<size_t>(i)]->setVisible(i < rows);

    int shown = 0;
    for (auto* button : buttons_) button->hide();
    // Takes the set bits from the lowest up and stops when the button widgets run out; further
    // bits are ignored.
    for (size_t bit = 0; bit < kMessage2Buttons.size() && shown < kButtonCount; ++bit) {
        if ((rec.Buttons & (1u << bit)) == 0) continue;
        QPushButton* button = buttons_[static_cast<size_t>(shown)];
        button->setText(QString::fromUtf8(kMessage2Buttons[bit].Caption));
        button->setEnabled(true);
        button->show();
        results_[static_cast<size_t>(shown)] = kMessage2Buttons[bit].Result;
        ++shown;
    }
    // One button centred; two 10 either side of the centre; of three the middle one centred, 10 apart.
    const int centre = clientWidth / 2;
    constexpr int gap = 10;
    // At the least client width, 530, the centre is 265: one button starts at 228, two at 180 and
    // 275, three at 143, 228 and 313.
    int left = centre - kButtonWidth / 2;
    if (shown == 2) left = centre - gap - kButtonWidth;
    if (shown == 3) left = centre - kButtonWidth / 2 - gap - kButtonWidth;
    for (int i = 0; i < shown; ++i)
        buttons_[static_cast<size_t>(i)]->move(left + i * (kButtonWidth + gap), 3);
    // The loop spaces buttons 10 apart, but a pair needs 10 on each side of the centre, so the
    // second moves from 265 to 275.
    if (shown == 2) buttons_[1]->move(centre + gap, 3);

    // A blank agreement text switches the agreement off altogether; otherwise mode 1 would tie the
    // first button to a box nobody can see. It is set before setChecked, whose toggled handler
    // reads it.
    agreeMode_ = QString::fromStdString(rec.AgreeText).trimmed().isEmpty() ? 0 : rec.AgreeMode;
    agreePanel_->setVisible(agreeMode_ != 0);
    agree_->setText(ToQt(rec.AgreeText));
    agree_->setChecked(rec.Agreed);
    // Needed besides the handler, which stays silent when the box already had this state; the
    // button loop has just enabled the button.
    if (agreeMode_ == 1) buttons_[0]->setEnabled(rec.Agreed);

    const int agreeHeight = agreeMode_ != 0 ? kAgreePanelHeight : 0;
    clientPanel_->setGeometry(0, 0, clientWidth, top);
    agreePanel_->setGeometry(0, top, clientWidth, kAgreePanelHeight);
    // A hidden agreement panel takes no room: the buttons move up directly below the lines.
    bottomPanel_->setGeometry(0, top + agreeHeight, clientWidth, kBottomPanelHeight);
    setFixedSize(clientWidth, top + agreeHeight + kBottomPanelHeight);
    setResult(0);
}

bool TMessageBox2::Agreed() const {
    return agree_->isChecked();
}

QString TMessageBox2::ClipboardText() const {
    const QString crlf = QStringLiteral("\r\n");
    QString text = kRule + crlf + windowTitle() + crlf + kRule + crlf;
    // Goes through every label, so unused lines appear in the copy as empty ones.
    for (auto* label : labels_) text += label->text() + crlf;
    return text;
}

void TMessageBox2::CopyToClipboard() {
    QApplication::clipboard()->setText(ClipboardText());
}

// The close box counts as Cancel with result 2, even when no Cancel button is shown.
void TMessageBox2::reject() {
    done(2);
}

void TMessageBox2::keyPressEvent(QKeyEvent* event) {
    // Esc closes on release, so the press must not reach the dialog's own handling.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMessageBox2::keyReleaseEvent(QKeyEvent* event) {
    // A held key can send repeated releases; only the real one closes the window, with the same
    // result as reject.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        event->accept();
        done(2);
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void TMessageBox2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // In mode 1 the first button may still be disabled, so the focus starts on the box that
    // enables it.
    if (agreeMode_ == 1) {
        agree_->setFocus();
    } else if (buttons_[0]->isVisible() && buttons_[0]->isEnabled()) {
        buttons_[0]->setFocus();
    }
}

bool TMessageBox2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < kLineCount; ++i) {
            if (watched != labels_[static_cast<size_t>(i)]) continue;
            const QString& link = links_[static_cast<size_t>(i)];
            // A line without a link leaves the loop and gets the default handling.
            if (link.isEmpty()) break;
            // Only web addresses: a link must not start a local program or open a local file.
            QUrl url(link);
            // QUrl gives the scheme in lower case, so capitals in the address do not matter; an
            // address without a scheme is not opened.
            if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
                QDesktopServices::openUrl(url);
            }
            // Marks the link as visited until the next Apply; returning true keeps the release
            // from the label itself.
            SetLabelColor(labels_[static_cast<size_t>(i)], QColor(128, 0, 128));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
