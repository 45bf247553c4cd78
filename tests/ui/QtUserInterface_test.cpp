#include "QtUserInterface.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "Installation.h"
#include "ModalAnswer.h"
#include "controls/ProgressDialogForm.h"
#include "export/ComDataExport.h"
#include "export/common/ExportProgress.h"
#include "export/common/XmlSaveDoc.h"
#include "util/RunContext.h"
#include "wizard/WizardSteps.h"

namespace {

// What the progress window showed while the body was written.
struct ProgressSeen {
    QString caption, text, detail;
    bool detailVisible = false;
    QRect label, detailRect, form;
};

// A body that reports the counts of a section as the builder does and looks at the window meanwhile.
class TCountingExport final : public TComDataExport {
  public:
    using TComDataExport::TComDataExport;
    std::vector<ProgressSeen> seen;

    void SetDataNode(TXmlSaveDoc& doc) override {
        TExportProgressInfo info;
        info.Section = 1;
        info.Sections = 6;
        info.Name = "HJK160119";
        for (std::size_t done : {0, 1024, 2048}) {
            info.AssetsDone = done;
            info.SectionDone = done == 2048;
            Progress()->Report(info);
            Look();
        }
        doc.AddNode(nullptr, "DATA");
    }

  private:
    void Look() {
        ProgressSeen s;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<TxProgressForm*>(w);
            if (!form || !form->isVisible()) continue;
            s.caption = form->windowTitle();
            s.text = form->Label()->text();
            s.detail = form->DetailLabel()->text();
            s.detailVisible = form->DetailLabel()->isVisible();
            s.label = form->Label()->geometry();
            s.detailRect = form->DetailLabel()->geometry();
            s.form = form->rect();
        }
        seen.push_back(s);
    }
};

}  // namespace

// The core's messages reach the person through these boxes: the text with its line breaks, the icon
// and the answer must come through unchanged.
class QtUserInterfaceTest : public QObject {
    Q_OBJECT

  private:
    struct Seen {
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool found = false;
    };

    // Answers the next modal message box with the given button; records what it showed.
    static void AnswerNextBox(Seen* seen, QMessageBox::StandardButton button) {
        OnNextModal<QMessageBox>(&seen->found, [=](QMessageBox* box) {
            seen->text = box->text();
            seen->icon = box->icon();
            box->button(button)->click();
        });
    }

  private slots:
    void messageBoxShowsTextKindAndAnswers() {
        QtUserInterface ui;
        struct Case {
            TMsgKind kind;
            TMsgButtons buttons;
            QMessageBox::StandardButton press;
            QMessageBox::Icon icon;
            TMsgResult expected;
        } cases[] = {
            {TMsgKind::Information, TMsgButtons::Ok, QMessageBox::Ok, QMessageBox::Information,
             TMsgResult::Ok},
            {TMsgKind::Warning, TMsgButtons::YesNo, QMessageBox::No, QMessageBox::Warning, TMsgResult::No},
            {TMsgKind::Error, TMsgButtons::Yes, QMessageBox::Yes, QMessageBox::Critical, TMsgResult::Yes},
            {TMsgKind::Confirmation, TMsgButtons::OkCancel, QMessageBox::Cancel, QMessageBox::Question,
             TMsgResult::Cancel},
        };
        for (const auto& c : cases) {
            Seen seen;
            AnswerNextBox(&seen, c.press);
            TMsgResult result = ui.ShowMessage(c.kind, c.buttons, "中間ファイルが作成されました。\r㈱①", {});
            QVERIFY(seen.found);
            QCOMPARE(seen.text, QString::fromUtf8("中間ファイルが作成されました。\n㈱①"));
            QCOMPARE(seen.icon, c.icon);
            QCOMPARE(result, c.expected);
        }
    }

    // The password prompt: the prompt line in the window's text colour, red when asked again; the
    // hint on the entry; the entry's limit; OK hands back what was typed, Cancel nothing.
    void passwordPromptShowsHintColourAndLimit() {
        QtUserInterface ui;
        struct Case {
            bool red;
            bool ok;
        } cases[] = {{false, true}, {true, true}, {true, false}};
        for (const auto& c : cases) {
            TPasswordPrompt request;
            request.Caption = "パスワードの確認";
            request.Prompt = c.red ? "正しいパスワードを入力して下さい。" : "パスワードを入力して下さい。";
            request.PromptInRed = c.red;
            request.Hint = "パスワード(英数字8文字以内)を入力し、[OK]ボタンを押して下さい。";
            request.MaxLength = 8;
            bool found = false;
            QString title, prompt, hint;
            QColor colour, windowText;
            int maxLength = 0;
            OnNextModal<QDialog>(&found, [&](QDialog* box) {
                title = box->windowTitle();
                auto* label = box->findChild<QLabel*>(QStringLiteral("lblPrompt"));
                auto* entry = box->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
                prompt = label->text();
                colour = label->palette().color(QPalette::WindowText);
                windowText = box->palette().color(QPalette::WindowText);
                hint = entry->toolTip();
                maxLength = entry->maxLength();
                QCOMPARE(entry->echoMode(), QLineEdit::Password);
                QTest::keyClicks(entry, QStringLiteral("Pw12345678"));
                c.ok ? box->accept() : box->reject();
            });
            std::string password = "unchanged";
            QCOMPARE(ui.PromptPassword(request, password), c.ok);
            QVERIFY(found);
            QCOMPARE(title, QStringLiteral("パスワードの確認"));
            QCOMPARE(prompt, QString::fromStdString(request.Prompt));
            QCOMPARE(colour, c.red ? QColor(Qt::red) : windowText);
            QCOMPARE(hint, QString::fromStdString(request.Hint));
            QCOMPARE(maxLength, 8);
            QCOMPARE(password, std::string(c.ok ? "Pw123456" : "unchanged"));
        }
    }

    // Finish's progress window keeps its caption and text and shows the export's counts as a second
    // line inside the window; the line is gone when the export ends.
    void finishProgressShowsTheExportCounts() {
        QTemporaryDir dir;
        fixture::TInstallation inst =
            fixture::BuildInstallation(dir.filePath(QStringLiteral("inst")).toStdString());
        fixture::TScopedInstallationEnv env(inst);
        QWidget owner;
        owner.resize(400, 300);
        owner.show();
        QtUserInterface ui(&owner);
        // The interface is installed for this run only: it goes with the context, before ui.
        const TRunContext context;
        SetUI(&ui);
        TCountingExport exporter("", 0);
        exporter.OutputFile = inst.Documents + "/counts.xml";
        exporter.CompanyName = "A";
        bool boxShown = false;
        QString boxText;
        OnNextModal<QMessageBox>(&boxShown, [&](QMessageBox* box) {
            boxText = box->text();
            box->buttons().at(0)->click();
        });
        const TFinishResult r = RunFinishStep(exporter, false, inst.Documents, 2);
        QVERIFY2(!boxShown, qPrintable(boxText));
        QCOMPARE(r.ResultCode, 0);
        QVERIFY(exporter.Progress() == nullptr);  // the counts went with the run
        QCOMPARE(exporter.seen.size(), std::size_t(3));
        QCOMPARE(exporter.seen[0].detail, QString::fromUtf8("1/6 定額法 (HJK160119)  0 件"));
        // Within a section the counts come a few times a second (so seen[1] depends on the clock); the
        // section's end always.
        QCOMPARE(exporter.seen[2].detail, QString::fromUtf8("1/6 定額法 (HJK160119)  2,048 件"));
        for (const auto& s : exporter.seen) {
            QCOMPARE(s.caption, QString::fromUtf8("連動データの作成中"));
            QCOMPARE(s.text, QString::fromUtf8("連動データの作成中です…"));
            QVERIFY(s.detailVisible);
            QVERIFY(s.form.contains(s.detailRect));
            QVERIFY(s.detailRect.top() >= s.label.bottom());
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TxProgressForm*>(w) || !w->isVisible());
    }

    void installedInterfaceIsTheOneInForce() {
        QtUserInterface ui;
        {
            const TRunContext context;
            SetUI(&ui);
            QCOMPARE(&UI(), static_cast<IUserInterface*>(&ui));
        }
        QVERIFY(&UI() != static_cast<IUserInterface*>(&ui));
    }
};

QTEST_MAIN(QtUserInterfaceTest)
#include "QtUserInterface_test.moc"
