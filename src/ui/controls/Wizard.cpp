/*
 * Moves through a stack of pages and keeps the attached buttons and labels in step with the
 * current index. A Next click asks OnNextClicking first, then moves, which raises OnPageChanged,
 * and ends with OnNextClick; a Back click moves without asking. Changes made from code go through
 * SyncButtons instead, which derives the button states from the index. captions_ runs parallel to
 * the stack, so adding and removing pages must change both.
 */
#include "controls/Wizard.h"

TxWizard::TxWizard(QWidget* parent)
    : QStackedWidget(parent),
      nextButtonCap_(QString::fromUtf8("次へ(&N) >")),
      nextButtonFinCap_(QString::fromUtf8("完了(&F)")),
      backButtonCap_(QString::fromUtf8("< 戻る(&B)")) {
    connect(this, &QStackedWidget::currentChanged, this, [this](int) {
        if (OnPageChanged) OnPageChanged(this);
    });
}

int TxWizard::AddPage(const QString& caption, QWidget* page) {
    const int index = addWidget(page);
    captions_.insert(index, caption);
    SyncButtons();
    return index;
}

bool TxWizard::RemovePage(const QString& caption) {
    const int index = IndexOfPage(caption);
    if (index < 0) return false;
    QWidget* page = widget(index);
    // The caption goes first: removing the current page raises OnPageChanged, and its handler then
    // finds captions_ already matching the new indexes.
    captions_.removeAt(index);
    removeWidget(page);
    delete page;
    // A page set that shrinks to the current page must offer Finish, not a Next that goes nowhere.
    SyncButtons();
    return true;
}

QString TxWizard::ActivePage() const {
    const int index = currentIndex();
    // The upper bound matters while the first page is added: the stack makes it current, and
    // raises OnPageChanged, before AddPage has stored its caption.
    return index >= 0 && index < captions_.size() ? captions_[index] : QString();
}

bool TxWizard::SetActivePage(const QString& caption) {
    const int index = IndexOfPage(caption);
    if (index < 0) return false;
    setCurrentIndex(index);
    SyncButtons();
    return true;
}

void TxWizard::SetNextButtonCap(const QString& caption) {
    nextButtonCap_ = caption;
    if (nextButton_ && !OnLastPage()) nextButton_->setText(nextButtonCap_);
}

void TxWizard::SetNextButtonFinCap(const QString& caption) {
    nextButtonFinCap_ = caption;
    if (nextButton_ && OnLastPage()) nextButton_->setText(nextButtonFinCap_);
}

void TxWizard::SetBackButtonCap(const QString& caption) {
    backButtonCap_ = caption;
    if (backButton_) backButton_->setText(backButtonCap_);
}

void TxWizard::SetNextButton(QPushButton* button) {
    // Without this the replaced button would still turn pages. Passing null just detaches the old
    // one.
    if (nextConnection_) disconnect(nextConnection_);
    nextButton_ = button;
    if (!button) return;
    nextConnection_ = connect(button, &QPushButton::clicked, this, &TxWizard::NextClick);
    button->setText(count() == 1 ? nextButtonFinCap_ : nextButtonCap_);
}

void TxWizard::SetBackButton(QPushButton* button) {
    if (backConnection_) disconnect(backConnection_);
    backButton_ = button;
    if (!button) return;
    backConnection_ = connect(button, &QPushButton::clicked, this, &TxWizard::BackClick);
    button->hide();
    button->setText(backButtonCap_);
}

void TxWizard::SetCancelButton(QPushButton* button) {
    if (cancelConnection_) disconnect(cancelConnection_);
    cancelButton_ = button;
    if (!button) return;
    cancelConnection_ = connect(button, &QPushButton::clicked, this, [this] {
        if (OnCancelClick) OnCancelClick(this);
    });
}

void TxWizard::SetLblHeader(QLabel* label) {
    lblHeader_ = label;
    ShowCaptions(currentIndex());
}

void TxWizard::SetLblInfo(QLabel* label) {
    lblInfo_ = label;
    ShowCaptions(currentIndex());
}

// The caption lists may be shorter than the page set; a page without an entry leaves the label's
// previous text standing.
void TxWizard::ShowCaptions(int index) {
    if (index < 0) return;
    if (lblHeader_ && index < headerCaption_.size()) lblHeader_->setText(headerCaption_[index]);
    if (lblInfo_ && index < infoCaption_.size()) lblInfo_->setText(infoCaption_[index]);
}

void TxWizard::SyncButtons() {
    if (nextButton_) nextButton_->setText(OnLastPage() ? nextButtonFinCap_ : nextButtonCap_);
    if (backButton_) backButton_->setVisible(currentIndex() > 0);
    ShowCaptions(currentIndex());
}

// With three pages, the click on page 0 moves to 1, and the click on page 1 moves to 2 and changes
// the caption to Finish, both with finalState false. Only the next click, on page 2, reports true.
// Without pages, i and n - 1 are both -1, which also counts as final.
void TxWizard::NextClick() {
    const int n = count();
    const int i = currentIndex();
    bool allow = true;
    if (OnNextClicking) OnNextClicking(this, false, allow);
    if (!allow) return;

    bool finalState;
    if (n == 1 || i == n - 1) {
        finalState = true;
    } else {
        finalState = false;
        // OnPageChanged runs inside this call, before the labels and button captions below are
        // updated.
        setCurrentIndex(i + 1);
        ShowCaptions(i + 1);
        if (backButton_) backButton_->show();
    }
    if (OnLastPage() && nextButton_) nextButton_->setText(nextButtonFinCap_);
    if (OnNextClick) OnNextClick(this, finalState);
}

void TxWizard::BackClick() {
    const int n = count();
    const int i = currentIndex();
    if (n <= 1 || i <= 0) {
        if (backButton_) backButton_->hide();
    } else {
        setCurrentIndex(i - 1);
        ShowCaptions(i - 1);
        // A page reached by going back has one after it, so the caption can't be Finish.
        if (nextButton_) nextButton_->setText(nextButtonCap_);
        if (i - 1 == 0 && backButton_) backButton_->hide();
    }
    if (OnBackClick) OnBackClick(this);
}
