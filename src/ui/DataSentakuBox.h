#pragma once
// The data selection window: the data list in a grid, filtered by the caller's and the operator's
// conditions; F12, Enter or a double click chooses the row under the cursor after its folder check
// and leaves the folder in SystemDef().DataPath. Registered as "QvDataSenkaku".
#include <QAbstractTableModel>
#include <QColor>
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "selection/DataListCtl.h"
#include "selection/DataPlaces.h"
#include "selection/DataSentaku.h"
#include "selection/ProcessingRegistry.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;
class QFrame;
class TxAnimeProgressDialog;
class TDataSyosaiInfoBox;
class TDataListKensakuBox;
class TServerSentakuBox;

// Name under which the window is registered.
inline constexpr const char* kDataSenkakuName = "QvDataSenkaku";

// One grid row: an entry, or one of its members.
struct TSentakuRow {
    int ListIndex = 0;
    int MemberIndex = -1;  // -1: the entry itself
    int UpdateColumn = 0;  // column 13 as the grey-row rule leaves it
    bool Grey = false;
};

class TDataSentakuModel final : public QAbstractTableModel {
    Q_OBJECT

  public:
    static constexpr int kColumnCount = 20;

    explicit TDataSentakuModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void Reset(const TDataSentakuRecArray* list, const TDataSentakuRecDispArray& shown);
    // Rebuilds the rows of one entry in place (after a refresh).
    void RefreshEntry(int listIndex);
    void SetSort(int column, bool descending);
    void SetAlternateColors(QColor base, QColor alternate) {
        base_ = base;
        alternate_ = alternate;
    }

    const TDataListRec* EntryAt(int row) const;
    const TSentakuRow* RowAt(int row) const;
    // Text of a cell as the grid shows it.
    QString Text(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    TSentakuRow MakeRow(int listIndex, int memberIndex) const;

    const TDataSentakuRecArray* list_ = nullptr;
    std::vector<TSentakuRow> rows_;
    int sortColumn_ = 0;
    bool descending_ = false;
    QColor base_ = Qt::white;
    QColor alternate_ = QColor(240, 240, 240);
};

class TDataSentakuBox final : public QDialog, public TProcessingUnitBase {
    Q_OBJECT

  public:
    explicit TDataSentakuBox(QWidget* parent = nullptr);
    ~TDataSentakuBox() override;

    // Puts the window into a registry (the program's by default) under "QvDataSenkaku".
    static void Register(TProcessingRegistry& registry = ProcessingRegistry());

    void SetParams(const TParamText& params) override;

    // Reads the list again and refills the grid (sorting, conditions, data place).
    void ReadList();
    // Brings one grid row (or every row with -1) up to date with its data folder.
    void DataListRefresh(int row);
    // The choice of the row under the cursor (F12, Enter, double click).
    void Choose();
    // ESC.
    void EscapeKey();
    // A click on a header cell.
    void SortByColumn(int column);

    // The window's parts, by their designed names.
    QTableView* Grid() const { return grid_; }
    TDataSentakuModel* Model() const { return model_; }
    QPushButton* FunctionKey(const QString& name) const;
    QPushButton* Button(const QString& name) const;
    QCheckBox* AutoShareBox() const { return cboxKyoyuDataAuto_; }
    // Client/server operation: the data places and the one whose list is shown.
    QComboBox* DataPlaceBox() const { return cmbDataMan_; }
    const std::string& DataPlacePath() const { return dataPlacePath_; }
    QLineEdit* IncSearchEdit() const { return txtIncSerch_; }
    QTimer* IncSearchTimer() const { return incTimer_; }
    TDataSentakuListCtl& ListCtl() { return ctl_; }
    // The details window, created on first use and kept hidden between uses.
    TDataSyosaiInfoBox* Details();
    TDataListKensakuBox* SearchBox();
    TServerSentakuBox* ShareChooser();
    const TDataSentakuParams& Parameters() const { return params_; }
    const TDataKensakuRec& ActiveConditions() const { return active_; }
    const TDataKensakuRec& SavedConditions() const { return saved_; }
    int SortColumn() const { return sortColumn_; }
    bool SortDescending() const { return sortDesc_; }
    int CurrentRow() const;
    void SetCurrentRow(int row);
    // Recomputes the function key captions and the shared buttons for the row under the cursor.
    void UpdateFunctionKeys();

    // Called when a window is created through the registry (tests and pictures hold on to it).
    static std::function<void(TDataSentakuBox*)> OnCreated;

  protected:
    std::string Caption() const override;
    bool Initialise() override;
    void ShowModeless() override;
    int ShowModal() override;

    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildWindow();
    void PrepareList();
    void FillGrid();
    void FillDataPlaces(std::int32_t remembered);
    void DataPlaceChosen(int index);
    void PlaceCursorOnDataPath();
    bool IncSearchKey(QKeyEvent* event);
    void IncSearchFire();
    bool CloseCheck();
    bool DataRowUnderCursor(TDataListRec*& entry, int& listIndex, int& memberIndex);
    void RunProgress(const QString& caption, const QString& text, bool cancel,
                     const std::function<void()>& work);
    // The buttons' work; the handlers report what escapes it.
    void ChooseRow();
    void DataInfo();
    void KyoyuDataDown();
    void KyoyuDataUp();

  public:
    // Button handlers.
    void DataInfoClick();
    void ListUpdateClick();
    void SearchClick();
    void SearchCancelClick();
    void KyoyuDataDownClick();
    void KyoyuDataUpClick();
    void AutoShareClick();
    // "設定" beside the data places: the place list edited, the box filled again.
    void DataManClick();

  private:
    TDataSentakuParams params_;
    TDataKensakuRec saved_, active_;
    bool presetInForce_ = false;
    TDataSentakuListCtl ctl_;
    TDataSentakuRecDispArray shown_;
    int sortColumn_ = 0;
    bool sortDesc_ = false;
    std::string selectedPath_, selectedPath2_, openedPath_;
    bool endedByEsc_ = false;
    bool createFailed_ = false;
    bool firstShow_ = true;
    int incInterval_ = 0;
    QString incText_;

    QTableView* grid_ = nullptr;
    TDataSentakuModel* model_ = nullptr;
    QPlainTextEdit* hintArea_ = nullptr;
    QCheckBox* cboxKyoyuDataAuto_ = nullptr;
    QLineEdit* txtIncSerch_ = nullptr;
    QTimer* incTimer_ = nullptr;
    QFrame* pnlDataMan_ = nullptr;
    QComboBox* cmbDataMan_ = nullptr;
    std::vector<TDataPlace> places_;
    std::string dataPlacePath_;
    QFrame* bottomPanel_ = nullptr;
    std::vector<QPushButton*> keys_;
    std::vector<QPushButton*> buttons_;
    std::unique_ptr<TxAnimeProgressDialog> progress_;
    TDataSyosaiInfoBox* details_ = nullptr;
    TDataListKensakuBox* searchBox_ = nullptr;
    TServerSentakuBox* shareChooser_ = nullptr;
    bool searchOn_ = false;
};
