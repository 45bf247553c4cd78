#include <QApplication>
#include <QMainWindow>

#include "QtUserInterface.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QString::fromUtf8("連動ﾃﾞｰﾀの作成"));
    QMainWindow window;
    QtUserInterface ui(&window);
    SetUI(&ui);
    window.setWindowTitle(app.applicationName());
    window.show();
    int rc = app.exec();
    SetUI(nullptr);
    return rc;
}
