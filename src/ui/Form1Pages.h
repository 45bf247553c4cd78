#pragma once
// The pages of the wizard's main window as objects: each builds its widget (named as the page, the
// name the tests find it by), takes the product's texts and settings once they are known, and says
// what happens when it becomes the current page and when Next leaves it. The window owns the pages
// and calls the one in force; a page the product or the start mode removes goes with its widget.
#include <QString>
#include <cstddef>
#include <string>
#include <vector>

class QFont;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QWidget;
class TComDataExport;
class TDataSelection;
class TxWizard;
struct TCalcConditions;

inline constexpr int kWizardWidth = 677;
inline constexpr int kWizardPageHeight = 378;

// What a page reaches of the window that hosts it.
class IWizardPageHost {
  public:
    virtual TComDataExport& Export() const = 0;
    virtual TDataSelection& Selection() const = 0;
    // Started by a calling program: the run ends in that program, without an output file page.
    virtual bool Child() const = 0;
    virtual const std::string& DocumentsDir() const = 0;
    // Drive of the system folder (empty where the platform has no drives).
    virtual const std::string& SystemDrive() const = 0;
    virtual TxWizard* Wizard1() const = 0;
    // The data page was left with a data set: every page takes it.
    virtual void DataSetOpened() = 0;
    // Rebuilds the summary of the confirmation page from the pages' values.
    virtual void BuildSummaryText() = 0;

  protected:
    ~IWizardPageHost() = default;
};

class TWizardPage {
  public:
    TWizardPage(IWizardPageHost& host, const char* name) : host_(host), name_(QString::fromLatin1(name)) {}
    virtual ~TWizardPage() = default;
    TWizardPage(const TWizardPage&) = delete;
    TWizardPage& operator=(const TWizardPage&) = delete;

    const QString& Name() const { return name_; }
    // The page's widget; the wizard owns it once added.
    QWidget* Widget() const { return widget_; }

    // Makes the page's widget.
    virtual QWidget* Build(QWidget* wizard) = 0;
    // The export object and the start mode are known and the product's pages settled.
    virtual void ApplyProduct() {}
    // The page has become the current one.
    virtual void Enter() {}
    // Next was clicked on the page: false keeps the page.
    virtual bool Leave() { return true; }
    // The data page was left with a data set handed to the export object.
    virtual void DataSetOpened() {}
    // The link file has been written.
    virtual void AfterExport() {}

  protected:
    IWizardPageHost& Host() const { return host_; }
    // Built inside the wizard, so that its captions are sized in the window's font.
    QWidget* NewPage(QWidget* wizard);
    // For a page that makes a widget of its own kind.
    QWidget* Keep(QWidget* widget) { return widget_ = widget; }

  private:
    IWizardPageHost& host_;
    QString name_;
    QWidget* widget_ = nullptr;
};

// "page1": what the wizard does, and that the source product should be closed.
class TOpeningPage final : public TWizardPage {
  public:
    explicit TOpeningPage(IWizardPageHost& host) : TWizardPage(host, "page1") {}
    QWidget* Build(QWidget* wizard) override;
    void ApplyProduct() override;

  private:
    QPlainTextEdit* memo1a_ = nullptr;
    QPlainTextEdit* memo1b_ = nullptr;
};

// "page2": the data set, chosen in the selection window, and its information.
class TDataChoicePage final : public TWizardPage {
  public:
    explicit TDataChoicePage(IWizardPageHost& host) : TWizardPage(host, "page2") {}
    QWidget* Build(QWidget* wizard) override;
    void ApplyProduct() override;
    void Enter() override;
    bool Leave() override;

    void btnDataSentakuClick();

  private:
    // The list counts its title row, as the page's check does.
    std::size_t DataInfoRows() const;

    QLabel* label2a_ = nullptr;
    QPushButton* btnDataSentaku_ = nullptr;
    QTreeWidget* listDataInfo_ = nullptr;
};

// "page4": the output file, alone only (a calling program names it).
class TOutputFilePage final : public TWizardPage {
  public:
    explicit TOutputFilePage(IWizardPageHost& host) : TWizardPage(host, "page4") {}
    QWidget* Build(QWidget* wizard) override;
    void ApplyProduct() override;
    bool Leave() override;

    std::string OutputFile() const;
    void BitBtn4aClick();

  private:
    QLabel* label4a_ = nullptr;
    QLineEdit* edit4a_ = nullptr;
};

// "page5": the summary of the run and the look at the lines the finish would write; Next here is
// Finish, which the window runs.
class TSummaryPage final : public TWizardPage {
  public:
    explicit TSummaryPage(IWizardPageHost& host) : TWizardPage(host, "page5") {}
    QWidget* Build(QWidget* wizard) override;

    void ShowSummary(const std::vector<std::string>& lines);
    void btnPreviewClick();

  private:
    QPlainTextEdit* memo5b_ = nullptr;
};

// "page10": the form of the business overview, for the product that links to it.
class TOverviewStylePage final : public TWizardPage {
  public:
    explicit TOverviewStylePage(IWizardPageHost& host) : TWizardPage(host, "page10") {}
    QWidget* Build(QWidget* wizard) override;
};

// "page6", "page7", "page8": designed, empty here, removed for every product. Leaving page7 built the
// summary in child mode, and still would.
class TEmptyPage final : public TWizardPage {
  public:
    TEmptyPage(IWizardPageHost& host, const char* name, bool summaryInChild = false)
        : TWizardPage(host, name), summaryInChild_(summaryInChild) {}
    QWidget* Build(QWidget* wizard) override { return NewPage(wizard); }
    bool Leave() override;

  private:
    bool summaryInChild_;
};

// The main window's two fonts: the window font with a Japanese face that exists here when the
// designed one is missing, and the fixed-pitch font of the summary.
QFont MainWindowFont();
QFont SummaryFont();
