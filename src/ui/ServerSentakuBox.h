#pragma once
// The shared data chooser ("共有データの選択"): the data sets kept in a shared location, by name; the
// chosen one's folder, name and location are handed back.
#include <QDialog>
#include <string>

class QLineEdit;
class QListWidget;
class QPushButton;

class TServerSentakuBox final : public QDialog {
    Q_OBJECT

  public:
    explicit TServerSentakuBox(QWidget* parent = nullptr);

    // Lists the data sets below the location (each subfolder that holds a data file).
    void SetLocation(const std::string& location);

    std::string Location() const { return location_; }
    std::string ChosenFolder() const { return folder_; }
    std::string ChosenName() const { return name_; }

    QLineEdit* LocationEdit() const { return txtLocation_; }
    QListWidget* List() const { return list_; }
    QPushButton* OkButton() const { return btnOK_; }

  private:
    void Ok();

    std::string location_, folder_, name_;
    QLineEdit* txtLocation_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* btnOK_ = nullptr;
};
