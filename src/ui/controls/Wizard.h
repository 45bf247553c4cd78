#pragma once
// A page notebook that drives two ordinary push buttons as the Back and Next buttons of a wizard. It
// keeps no page data: it moves the page index, keeps the buttons' captions and visibility in step and
// asks its owner through events whether a move is allowed and what follows it.
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <functional>

class TxWizard final : public QStackedWidget {
    Q_OBJECT

  public:
    explicit TxWizard(QWidget* parent = nullptr);

    // Pages are named by their captions; names need not be unique, lookups take the first match.
    int AddPage(const QString& caption, QWidget* page);
    int PageCount() const { return count(); }
    QStringList Pages() const { return captions_; }
    int IndexOfPage(const QString& caption) const { return static_cast<int>(captions_.indexOf(caption)); }
    // Deletes the page widget. False when no page has that caption.
    bool RemovePage(const QString& caption);
    int PageIndex() const { return currentIndex(); }
    QString ActivePage() const;
    // Shows the named page directly, without the owner's checks. False when no page has that caption.
    bool SetActivePage(const QString& caption);

    QString NextButtonCap() const { return nextButtonCap_; }
    void SetNextButtonCap(const QString& caption);
    QString NextButtonFinCap() const { return nextButtonFinCap_; }
    void SetNextButtonFinCap(const QString& caption);
    QString BackButtonCap() const { return backButtonCap_; }
    void SetBackButtonCap(const QString& caption);

    QPushButton* NextButton() const { return nextButton_; }
    void SetNextButton(QPushButton* button);
    QPushButton* BackButton() const { return backButton_; }
    void SetBackButton(QPushButton* button);
    // Cancel is the owner's decision: the wizard only routes the button's click to OnCancelClick.
    QPushButton* CancelButton() const { return cancelButton_; }
    void SetCancelButton(QPushButton* button);

    QLabel* LblHeader() const { return lblHeader_; }
    void SetLblHeader(QLabel* label);
    QLabel* LblInfo() const { return lblInfo_; }
    void SetLblInfo(QLabel* label);
    // Header and information text per page index.
    QStringList& HeaderCaption() { return headerCaption_; }
    QStringList& InfoCaption() { return infoCaption_; }

    // The click behaviours of the two buttons; callable directly.
    void NextClick();
    void BackClick();

    std::function<void(TxWizard* sender)> OnBackClick;
    std::function<void(TxWizard* sender, bool finalState)> OnNextClick;
    // finalState is always false here, also on the last page; clearing allowChange keeps the page.
    std::function<void(TxWizard* sender, bool finalState, bool& allowChange)> OnNextClicking;
    std::function<void(TxWizard* sender)> OnCancelClick;
    std::function<void(TxWizard* sender)> OnPageChanged;

  private:
    bool OnLastPage() const { return count() > 0 && currentIndex() == count() - 1; }
    void ShowCaptions(int index);
    void SyncButtons();

    QStringList captions_;
    QString nextButtonCap_;
    QString nextButtonFinCap_;
    QString backButtonCap_;
    QPointer<QPushButton> nextButton_;
    QPointer<QPushButton> backButton_;
    QPointer<QPushButton> cancelButton_;
    QMetaObject::Connection nextConnection_;
    QMetaObject::Connection backConnection_;
    QMetaObject::Connection cancelConnection_;
    QPointer<QLabel> lblHeader_;
    QPointer<QLabel> lblInfo_;
    QStringList headerCaption_;
    QStringList infoCaption_;
};
