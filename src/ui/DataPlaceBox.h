#pragma once
// The data place list of client/server operation ("データの場所の設定"): the names of the places 1 to
// 99 are edited, a place with a name is offered by the selection window. The standard place 0 and
// the folders stay as they are.
#include <QDialog>
#include <vector>

#include "selection/DataPlaces.h"

class QTableWidget;
class QPushButton;

class TDataPlaceBox final : public QDialog {
    Q_OBJECT

  public:
    explicit TDataPlaceBox(QWidget* parent = nullptr);

    QTableWidget* Table() const { return table_; }
    QPushButton* OkButton() const { return btnOK_; }

  private:
    void Ok();

    std::vector<TDataPlace> places_;
    QTableWidget* table_ = nullptr;
    QPushButton* btnOK_ = nullptr;
};
