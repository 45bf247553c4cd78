/*
 * Drives TxAnimeProgressDialog through its setters, Execute and Close, and in the last two tests
 * through QtUserInterface's ProgressShow and ProgressHide. Without an OnShow handler Execute
 * returns with the form still up, so a test can read Form() and change settings until it calls
 * Close. With a handler, Execute runs it as the work, closes the form itself and lets the work's
 * exception through. A form pointer is good for one showing and has to be fetched again after the
 * next Execute, while the dialog object and its settings can serve several showings.
 */
#include "controls/ProgressDialog.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

#include "QtUserInterface.h"
#include "TestEnv.h"
#include "controls/ProgressDialogForm.h"

// The waiting window must show its texts, keep the owner window out of reach while it is up and give
// it back afterwards, whatever the work did.
class ProgressDialogTest : public QObject {
    Q_OBJECT

  private:
    // Shared by the tests and removed with the object. Only progress.avi is ever written here, so
    // other names in it stand for missing files.
    QTemporaryDir dir_;

    // Writes a four-byte stub on the first call and hands out the same path afterwards. The file
    // has to exist because SetAviFile empties a path it cannot find.
    QString AnimationFile() {
        QString path = dir_.filePath(QStringLiteral("progress.avi"));
        QFile file(path);
        if (!file.exists()) {
            file.open(QIODevice::WriteOnly);
            file.write("RIFF");
        }
        return path;
    }

    static QList<TxProgressForm*> VisibleForms() {
        // A closed form may still be waiting for its deferred deletion, which does not happen
        // while no event loop runs. Delivering those events first keeps such forms out of
        // topLevelWidgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<TxProgressForm*> forms;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* form = qobject_cast<TxProgressForm*>(w); form && form->isVisible()) forms << form;
        }
        return forms;
    }

  private slots:
    void showsCaptionAndLabelWhereAsked() {
        // With the animation 32 pixels high at 16, a label below it starts at 52, four pixels
        // clear of its end at 48. Without the button both are placed from the middle of the form's
        // 100 pixels: 50 - 8 = 42 for the label, 50 - 20 = 30 for the animation.
        struct Case {
            bool cancel;
            TLabelPosition position;
            QPoint label;
            int animationTop;
        } cases[] = {
            {true, TLabelPosition::Right, {60, 24}, 16},
            {true, TLabelPosition::Bottom, {20, 52}, 16},
            // Without the button, message and animation sit in the middle of the form.
            {false, TLabelPosition::Right, {60, 42}, 30},
        };
        QWidget owner;
        owner.show();
        for (const auto& c : cases) {
            TxAnimeProgressDialog dialog;
            dialog.SetCaption(QString::fromUtf8("再構築中"));
            dialog.SetInfoLabel(QString::fromUtf8("再構築中、しばらくお待ちください…"));
            dialog.SetCancelBtnShow(c.cancel);
            dialog.SetLabelPosition(c.position);
            dialog.SetAviFile(AnimationFile());
            dialog.Execute(&owner);
            TxProgressForm* form = dialog.Form();
            QVERIFY(form && form->isVisible());
            QVERIFY(dialog.Handle() != 0);
            QCOMPARE(form->windowTitle(), QString::fromUtf8("再構築中"));
            QCOMPARE(form->Label()->text(), QString::fromUtf8("再構築中、しばらくお待ちください…"));
            QCOMPARE(form->Label()->pos(), c.label);
            QCOMPARE(form->Animation()->y(), c.animationTop);
            QCOMPARE(form->CancelButton() != nullptr, c.cancel);

            // Changes while shown reach the form at once.
            dialog.SetInfoLabel(QStringLiteral("next"));
            QCOMPARE(form->Label()->text(), QStringLiteral("next"));
            dialog.SetCaption(QStringLiteral("title"));
            QCOMPARE(form->windowTitle(), QStringLiteral("title"));
            dialog.Close();
            QCOMPARE(dialog.Handle(), WId(0));
            QVERIFY(VisibleForms().isEmpty());
        }
    }

    void missingAnimationFileIsClearedAndNothingPlays() {
        TxAnimeProgressDialog dialog;
        dialog.SetAviFile(dir_.filePath(QStringLiteral("missing.avi")));
        QVERIFY(dialog.AviFile().isEmpty());
        dialog.SetInfoLabel(QStringLiteral("waiting"));
        dialog.Execute(nullptr);
        QVERIFY(!dialog.Form()->Animation()->isVisible());
        QVERIFY(!dialog.AnimeActive());
        QCOMPARE(dialog.Form()->Label()->text(), QStringLiteral("waiting"));
        // Turning the animation on without a file still plays nothing.
        dialog.SetAnimeActive(true);
        QVERIFY(!dialog.AnimeActive());
        dialog.Close();

        dialog.SetAviFile(AnimationFile());
        dialog.Execute(nullptr);
        QVERIFY(dialog.Form()->Animation()->isVisible());
        QVERIFY(dialog.AnimeActive());
        // A change of frame proves that the animation runs; QTRY_VERIFY keeps events going while
        // it waits, without which timers would stand still.
        const int frame = dialog.Form()->Animation()->Frame();
        QTRY_VERIFY(dialog.Form()->Animation()->Frame() != frame);
        dialog.SetAnimeActive(false);
        QVERIFY(!dialog.AnimeActive());
        // A file that disappears while shown is dropped when applied.
        dialog.SetAviFile(dir_.filePath(QStringLiteral("gone.avi")));
        QVERIFY(dialog.AviFile().isEmpty());
        QVERIFY(!dialog.Form()->Animation()->isVisible());
        dialog.Close();
    }

    void ownerIsDisabledWhileShownAndEnabledAfterClose() {
        QWidget owner;
        auto* child = new QLabel(&owner);
        owner.show();
        int closed = 0;
        TxAnimeProgressDialog dialog;
        dialog.OnClose = [&] { ++closed; };
        dialog.Execute(child);
        // Given a child, the dialog takes the window it sits in, so that the whole window is
        // locked and not just the label.
        QCOMPARE(dialog.ParentHandle(), &owner);
        QVERIFY(!owner.isEnabled());
        // The form must stay usable although its owner is disabled, since its cancel button has to
        // take clicks.
        QVERIFY(dialog.Form()->isEnabled());
        QVERIFY(dialog.Shown());
        dialog.Close();
        QVERIFY(owner.isEnabled());
        QVERIFY(!dialog.Shown());
        QCOMPARE(closed, 1);
        dialog.Close();  // a second close is harmless and reports nothing
        QCOMPARE(closed, 1);

        // Close gives the owner back usable, even one that somebody had disabled before.
        owner.setEnabled(false);
        dialog.Execute(&owner);
        dialog.Close();
        QVERIFY(owner.isEnabled());
    }

    // The form and its controls grow with the owner's font; the application's font is the design size.
    void formScalesWithTheOwnersFont() {
        // QFontInfo gives the pixel size in use even for a font set in points, where
        // QFont::pixelSize returns -1.
        const int base = QFontInfo(QApplication::font()).pixelSize();
        struct Case {
            int ownerPixels;
            bool cancel;
        } cases[] = {{base, true}, {base * 2, true}, {base * 3 / 2, false}};
        for (const auto& c : cases) {
            QWidget owner;
            QFont font = owner.font();
            font.setPixelSize(c.ownerPixels);
            owner.setFont(font);
            owner.show();
            TxAnimeProgressDialog dialog;
            dialog.SetCancelBtnShow(c.cancel);
            dialog.SetCommonAVI(TCommonAVI::CopyFiles);
            dialog.SetInfoLabel(QStringLiteral("Wq"));
            dialog.Execute(&owner);
            TxProgressForm* form = dialog.Form();
            // The factor comes from whole pixels: with a base of 13, base * 3 / 2 is 19, so s is
            // 19 / 13 and a width of 380 becomes 555, not 570.
            const double s = double(c.ownerPixels) / base;
            auto scaled = [s](int v) { return qRound(v * s); };
            QCOMPARE(form->size(), QSize(scaled(380), scaled(100)));
            QCOMPARE(QFontInfo(form->font()).pixelSize(), c.ownerPixels);
            QCOMPARE(form->Animation()->size(), QSize(scaled(32), scaled(32)));
            QCOMPARE(form->Label()->width(), scaled(300));
            // The message never runs under the animation.
            QVERIFY(form->Label()->x() > form->Animation()->geometry().right());
            if (c.cancel) {
                QCOMPARE(form->Animation()->pos(), QPoint(scaled(20), scaled(16)));
                QCOMPARE(form->Label()->pos(), QPoint(scaled(60), scaled(24)));
                QCOMPARE(form->CancelButton()->geometry(),
                         QRect(scaled(152), scaled(67), scaled(76), scaled(23)));
            } else {
                // Halving and subtracting come after rounding. With a base of 15 and an owner font
                // of 22, scaled(100) is 147 and its half 73; minus scaled(8) = 12 the label lies
                // at 61, whereas scaled(42) would be 62.
                QCOMPARE(form->Animation()->y(), scaled(100) / 2 - scaled(20));
                QCOMPARE(form->Label()->y(), scaled(100) / 2 - scaled(8));
            }
            dialog.Close();
        }
    }

    void commonAnimationPlaysWithoutAFile() {
        TxAnimeProgressDialog dialog;
        QCOMPARE(dialog.CommonAVI(), TCommonAVI::None);
        dialog.SetCommonAVI(TCommonAVI::FindFile);
        // The missing file only empties the file path; the common animation chosen before it must
        // still play.
        dialog.SetAviFile(dir_.filePath(QStringLiteral("missing.avi")));
        dialog.Execute(nullptr);
        QVERIFY(dialog.Form()->Animation()->isVisible());
        QVERIFY(dialog.AnimeActive());
        // Switched off while shown: the form drops the animation at once.
        dialog.SetCommonAVI(TCommonAVI::None);
        QVERIFY(!dialog.Form()->Animation()->isVisible());
        QVERIFY(!dialog.AnimeActive());
        dialog.SetCommonAVI(TCommonAVI::DeleteFile);
        QVERIFY(dialog.Form()->Animation()->isVisible());
        dialog.Close();
    }

    void cancelButtonSetsTheCancelledFlag() {
        QWidget owner;
        owner.show();
        TxAnimeProgressDialog dialog;
        dialog.Execute(&owner);
        QPushButton* button = dialog.Form()->CancelButton();
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->text(), QString::fromUtf8("キャンセル"));
        QVERIFY(!dialog.Cancelled());
        // The click sets the flag and leaves the form up; closing it remains the caller's part.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(dialog.Cancelled());
        // Esc does not close the window behind its owner's back.
        QTest::keyClick(dialog.Form(), Qt::Key_Escape);
        QVERIFY(dialog.Form() && dialog.Form()->isVisible());
        dialog.Close();

        // A new Execute clears the flag, so a cancel from the last showing does not reach the
        // next.
        dialog.Execute(&owner);
        QVERIFY(!dialog.Cancelled());
        dialog.Close();

        dialog.SetCancelBtnShow(false);
        dialog.Execute(&owner);
        QVERIFY(dialog.Form()->CancelButton() == nullptr);
        dialog.Close();
    }

    void workOfOnShowRunsInsideAModalShow() {
        QWidget owner;
        owner.show();
        TxAnimeProgressDialog dialog;
        int closed = 0;
        bool ranShown = false;
        dialog.OnClose = [&] { ++closed; };
        // Execute closes the form before it returns here, so the form's state has to be noted from
        // inside the handler.
        dialog.OnShow = [&] {
            ranShown = dialog.Form() && dialog.Form()->isVisible() && dialog.Form()->isModal();
        };
        dialog.Execute(&owner);
        QVERIFY(ranShown);
        QVERIFY(!dialog.Shown());
        QCOMPARE(dialog.Handle(), WId(0));
        QCOMPARE(closed, 1);
        QVERIFY(VisibleForms().isEmpty());

        // The work's error comes back to the caller once the form is gone and the owner usable.
        dialog.OnShow = [] { throw std::runtime_error("broken"); };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, dialog.Execute(&owner));
        // OnClose counts this run too: the form is closed on the failing path before the exception
        // leaves Execute.
        QCOMPARE(closed, 2);
        QVERIFY(owner.isEnabled());
        QVERIFY(VisibleForms().isEmpty());
    }

    // The build puts the program's own animation beside the programs; every waiting window plays it.
    void shippedAnimationPlaysInTheWaitingWindows() {
        // A value left in the environment could lead to another directory than the test program's
        // own, where shipped points. The guard is a named object so that it lasts to the end of
        // the test.
        const ScopedEnv programDir("RENDO_PROGRAM_DIR", std::nullopt);
        const QString shipped = QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                                QString::fromLatin1(kProgressAnimationFile);
        QMovie movie(shipped);
        QVERIFY2(movie.isValid(), qPrintable(shipped));
        QVERIFY(movie.frameCount() > 1);

        QWidget owner;
        owner.show();
        QtUserInterface ui(&owner);
        for (const char* caption : {"接続中", "連動データの作成中", "共有データ受信中", "共有データ送信中"}) {
            ui.ProgressShow(caption, "…");
            const QList<TxProgressForm*> forms = VisibleForms();
            QCOMPARE(forms.size(), 1);
            TxSpinner* animation = forms[0]->Animation();
            QVERIFY(animation->isVisible());
            // Running alone is not enough, because a common animation runs without a file; the
            // spinner is asked whether it plays one.
            QVERIFY2(animation->PlaysFile(), caption);
            QVERIFY(animation->IsRunning());
            const int frame = animation->Frame();
            QTRY_VERIFY(animation->Frame() != frame);
            // Something is drawn where the animation stands.
            const QImage picture = animation->grab().toImage();
            QVERIFY(picture.pixelColor(picture.width() / 2, 4) !=
                    picture.pixelColor(picture.width() / 2, 16));
            ui.ProgressHide();
        }
        QVERIFY(VisibleForms().isEmpty());
    }

    void nestedProgressShowsShareOneWindow() {
        QTemporaryDir programDir;
        // Points the search at a directory of the test's own, so that the animation file can be
        // there for the first shows and be taken away later.
        const ScopedEnv programDirEnv("RENDO_PROGRAM_DIR", programDir.path().toStdString());
        QFile avi(programDir.filePath(QString::fromLatin1(kProgressAnimationFile)));
        QVERIFY(avi.open(QIODevice::WriteOnly));
        // An empty file is enough here, as its presence decides whether the animation is shown.
        avi.close();

        QWidget owner;
        owner.show();
        QtUserInterface ui(&owner);
        // The shows nest: the second replaces the texts in the one window, the first hide brings
        // back the earlier pair, and the second hide closes the window. The owner stays disabled
        // until then, so an inner step cannot release it early.
        ui.ProgressShow("接続中", "データを読み込んでいます");
        ui.ProgressShow("連動データの作成中", "inner");
        QList<TxProgressForm*> forms = VisibleForms();
        QCOMPARE(forms.size(), 1);
        QCOMPARE(forms[0]->Label()->text(), QStringLiteral("inner"));
        QCOMPARE(forms[0]->windowTitle(), QString::fromUtf8("連動データの作成中"));
        QVERIFY(forms[0]->Animation()->isVisible());
        QVERIFY(forms[0]->CancelButton() == nullptr);
        QVERIFY(!owner.isEnabled());

        ui.ProgressHide();
        forms = VisibleForms();
        QCOMPARE(forms.size(), 1);
        QCOMPARE(forms[0]->Label()->text(), QString::fromUtf8("データを読み込んでいます"));
        QCOMPARE(forms[0]->windowTitle(), QString::fromUtf8("接続中"));
        QVERIFY(!owner.isEnabled());

        ui.ProgressHide();
        QVERIFY(VisibleForms().isEmpty());
        QVERIFY(owner.isEnabled());
        ui.ProgressHide();  // unmatched: ignored
        QVERIFY(owner.isEnabled());

        // Without the animation file the window shows the text alone.
        avi.remove();
        ui.ProgressShow("接続中", "again");
        forms = VisibleForms();
        QCOMPARE(forms.size(), 1);
        QVERIFY(!forms[0]->Animation()->isVisible());
        ui.ProgressHide();
        QVERIFY(VisibleForms().isEmpty());
    }
};

// Creates the QApplication that widgets and fonts need, then runs the private slots as tests. With
// Q_OBJECT in a .cpp, the .moc has to be included after the class.
QTEST_MAIN(ProgressDialogTest)
#include "ProgressDialog_test.moc"
