#pragma once
// Qt's own texts in Japanese: the buttons of the message boxes and dialogs, the file dialog, the
// edit boxes' menus. Qt's translation files are not part of every installation, so the program
// carries the few texts its windows can show.
#include <QTranslator>

class TJapaneseQtTexts final : public QTranslator {
    Q_OBJECT

  public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Installs the texts into the application once; later calls do nothing.
void InstallJapaneseQtTexts();
