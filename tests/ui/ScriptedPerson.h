#pragma once
// A person taking the wizard's road in child mode, played by a timer: logs operator 99 on, chooses the
// given data set (through a stand-in of the selection window), goes on to the summary and, when told,
// presses Finish. Boxes are answered with their first button. Used inside a test and by the wizard
// driver, which runs the program's real entry in a process of its own.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>

#include "Form1.h"
#include "LogonBox.h"
#include "app/SystemDef.h"
#include "controls/ProgressDialogForm.h"
#include "controls/Wizard.h"
#include "selection/ProcessingRegistry.h"

struct TScriptedPerson {
    bool finish = true;          // presses Finish on the summary page
    bool cancelWaiting = false;  // answers a waiting window with キャンセル
    // Where the road stands: "logon", "waiting", "box:<text>", "page5", "finishing".
    std::function<void(const QString&)> mark;
};

// Registers, before the program's own window, a selection window that chooses folder at once.
inline void RegisterChooser(const std::string& folder) {
    struct TChooser final : IProcessingUnit {
        std::string folder;
        int Execute(bool) override {
            SystemDef().DataPath = folder;
            return 1;
        }
        void SetParams(const TParamText&) override {}
    };
    static TChooser unit;
    unit.folder = folder;
    ProcessingRegistry().Register<TChooser>("QvDataSenkaku", [] { return &unit; });
}

// Starts the person; the timer belongs to the application object.
inline QTimer* PlayPerson(TScriptedPerson person) {
    auto* timer = new QTimer(qApp);
    auto inside = std::make_shared<bool>(false);
    auto finished = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [person, inside, finished] {
        auto mark = [&](const QString& where) {
            if (person.mark) person.mark(where);
        };
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            if (auto* logon = qobject_cast<TLogonBox*>(modal)) {
                if (*inside) return;
                mark(QStringLiteral("logon"));
                logon->OpCodeEdit()->setText(QStringLiteral("99"));
                logon->PasswordEdit()->clear();
                // Queued: the logon may wait in a loop of its own, where this timer must go on.
                *inside = true;
                QMetaObject::invokeMethod(
                    logon,
                    [logon, inside] {
                        logon->RunOk();
                        *inside = false;
                    },
                    Qt::QueuedConnection);
            } else if (auto* waiting = qobject_cast<TxProgressForm*>(modal);
                       waiting && waiting->CancelButton()) {
                mark(QStringLiteral("waiting"));
                if (person.cancelWaiting) waiting->CancelButton()->click();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                mark(QStringLiteral("box:") + box->text());
                box->buttons().at(0)->click();
            }
            return;
        }
        TForm1* form = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TForm1*>(w); f && f->isVisible()) form = f;
        if (!form || !form->LoggedOn() || *inside) return;
        // Queued, as for the logon: a click may run a long step that processes events.
        auto click = [&](const char* name) {
            *inside = true;
            QPushButton* button = form->findChild<QPushButton*>(QString::fromLatin1(name));
            QMetaObject::invokeMethod(
                button,
                [button, inside] {
                    button->click();
                    *inside = false;
                },
                Qt::QueuedConnection);
        };
        const QString page = form->Wizard1()->ActivePage();
        if (page == QLatin1String("page2")) {
            const bool chosen =
                form->findChild<QTreeWidget*>(QStringLiteral("listDataInfo"))->topLevelItemCount() > 0;
            click(chosen ? "Button2" : "btnDataSentaku");
        } else if (page == QLatin1String("page5")) {
            if (!person.finish || *finished) {
                mark(QStringLiteral("page5"));
                return;
            }
            *finished = true;
            mark(QStringLiteral("finishing"));
            click("Button2");
        } else {
            click("Button2");
        }
    });
    timer->start(20);
    return timer;
}
