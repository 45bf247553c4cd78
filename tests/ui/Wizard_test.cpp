/*
 * Puts a TxWizard between real Qt buttons and labels, clicks through it, and compares page,
 * captions, Back's visibility and the owner's events after each step. Most cases build a fresh
 * WizardWindow, whose handlers write what they receive into vectors and a counter that the case
 * then reads. A Next click runs OnNextClicking first, then the move, then OnNextClick, so the two
 * recordings show the page on either side of the move. Cases that need a refusal or no handler
 * replace the wizard's handlers after construction.
 */
#include "controls/Wizard.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>
#include <vector>

namespace {

// The captions the wizard itself must set. The letter after each ampersand is the Alt key that
// mnemonicsWorkTheButtons presses, so Next answers to N until it becomes the finish and then to F.
const QString kNext = QString::fromUtf8("次へ(&N) >");
const QString kFinish = QString::fromUtf8("完了(&F)");
const QString kBack = QString::fromUtf8("< 戻る(&B)");

// The order is deliberately kept as listed, not numeric: page10 stands before page6, and page4 and
// page5 come last. The expected lists below are this list minus the removed names, in the same
// order.
const QStringList kDesignedPages = {"page1", "page2", "page3", "page10", "page6",
                                    "page7", "page9", "page8", "page4",  "page5"};

// A window laid out like the link wizard: the notebook above Back, Next and Cancel.
struct WizardWindow {
    // Parent of the widgets below, which it deletes when it is destroyed; the raw pointers own
    // nothing. The handlers capture this, so the struct has to stay where it was built.
    QWidget window;
    TxWizard* wizard;
    QPushButton* back;
    QPushButton* next;
    QPushButton* cancel;
    QLabel* header;
    QLabel* info;
    std::vector<std::pair<QString, bool>> nextClicks;  // page after the click, final state
    std::vector<QString> checked;                      // page being left, per check
    int backClicks = 0;

    // The pages go in before the buttons are assigned, because the caption Next gets on assignment
    // depends on the page count: one page gives the finish caption at once, more give the ordinary
    // one.
    explicit WizardWindow(const QStringList& pages) {
        auto* layout = new QVBoxLayout(&window);
        header = new QLabel(&window);
        info = new QLabel(&window);
        wizard = new TxWizard(&window);
        for (const QString& name : pages) wizard->AddPage(name, new QLabel(name));
        // Placeholder texts that match none of the wizard's captions, so a later match shows that
        // the wizard set them. Cancel gets its real text, since the wizard must leave that one
        // alone.
        back = new QPushButton(QStringLiteral("b"), &window);
        next = new QPushButton(QStringLiteral("n"), &window);
        cancel = new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ"), &window);
        for (QWidget* w : std::initializer_list<QWidget*>{header, info, wizard, back, next, cancel}) {
            layout->addWidget(w);
        }
        wizard->SetNextButton(next);
        wizard->SetBackButton(back);
        wizard->SetCancelButton(cancel);
        // Called before the move, so ActivePage is still the page being left. The final state
        // comes in as false even on the last page, and allow starts out true, so a handler that
        // does nothing permits the move. A failed QVERIFY here returns from the lambda only and
        // leaves the page unrecorded.
        wizard->OnNextClicking = [this](TxWizard* w, bool finalState, bool& allow) {
            QVERIFY(!finalState);
            QVERIFY(allow);
            checked.push_back(w->ActivePage());
        };
        // Called after the move, so ActivePage is the page arrived at. On the last page there is
        // no move: the same page is recorded with true.
        wizard->OnNextClick = [this](TxWizard* w, bool finalState) {
            nextClicks.emplace_back(w->ActivePage(), finalState);
        };
        wizard->OnBackClick = [this](TxWizard*) { ++backClicks; };
    }
};

}  // namespace

// The notebook must walk exactly the pages left after removal, keep Back and Next in step with the
// position, and ask the owner's check before every Next.
class WizardTest : public QObject {
    Q_OBJECT

  private slots:
    void walksRemainingPagesInOrderForwardAndBack() {
        // The second case differs from the first only in also removing page4, which leaves three
        // pages where the first leaves four.
        struct Case {
            const char* name;
            QStringList removed;
            QStringList expected;
        } cases[] = {
            {"alone",
             {"page6", "page7", "page8", "page9", "page3", "page10"},
             {"page1", "page2", "page4", "page5"}},
            {"with argument",
             {"page4", "page6", "page7", "page8", "page9", "page3", "page10"},
             {"page1", "page2", "page5"}},
            {"nothing removed", {}, kDesignedPages},
        };
        for (const auto& c : cases) {
            WizardWindow w(kDesignedPages);
            for (const QString& name : c.removed) QVERIFY2(w.wizard->RemovePage(name), c.name);
            QCOMPARE(w.wizard->Pages(), c.expected);
            QCOMPARE(w.wizard->PageCount(), c.expected.size());
            QCOMPARE(w.wizard->ActivePage(), QStringLiteral("page1"));
            QCOMPARE(w.next->text(), kNext);
            QCOMPARE(w.back->text(), kBack);
            // The window is never shown here, so isVisible would be false for every button;
            // isHidden reads Back's own state instead.
            QVERIFY(w.back->isHidden());

            // Index of the last page and also the number of moves: with four pages it is 3, so
            // three clicks walk to the end and a fourth finishes.
            const int last = int(c.expected.size()) - 1;
            for (int i = 1; i <= last; ++i) {
                w.next->click();
                QCOMPARE(w.wizard->ActivePage(), c.expected[i]);
                QCOMPARE(w.nextClicks.back(), std::make_pair(c.expected[i], false));
                QVERIFY(!w.back->isHidden());
                QCOMPARE(w.next->text(), i == last ? kFinish : kNext);
            }
            // Next on the last page is the finish: it reports the final state and stays.
            w.next->click();
            QCOMPARE(w.wizard->ActivePage(), c.expected[last]);
            QCOMPARE(w.nextClicks.back(), std::make_pair(c.expected[last], true));
            QCOMPARE(w.next->text(), kFinish);
            // One check per Next click, the finishing one included. For page1, page2, page5 the
            // clicks leave page1 and page2, then finish on page5, which gives exactly those three
            // names.
            QCOMPARE(QStringList(w.checked.begin(), w.checked.end()),
                     c.expected.mid(0, last) + QStringList{c.expected[last]});

            // The way back takes as many clicks as the way forward. The first already turns the
            // finish caption back into the ordinary one, and Back disappears only on reaching
            // index 0.
            for (int i = last - 1; i >= 0; --i) {
                w.back->click();
                QCOMPARE(w.wizard->ActivePage(), c.expected[i]);
                QCOMPARE(w.next->text(), kNext);
                QCOMPARE(w.back->isHidden(), i == 0);
            }
            QCOMPARE(w.backClicks, last);
            // Back asks nobody.
            QCOMPARE(w.checked.size(), size_t(last + 1));
        }
    }

    // Moves to page2 first, so that Back is showing and a refusal that wrongly reset the buttons
    // would be noticed.
    void refusingCheckKeepsPageButtonsAndSkipsNextEvent() {
        WizardWindow w({"page1", "page2", "page5"});
        w.next->click();
        // Replaces the fixture's handler but still records the page, which shows that the check
        // was asked and not skipped.
        w.wizard->OnNextClicking = [&](TxWizard* wiz, bool, bool& allow) {
            w.checked.push_back(wiz->ActivePage());
            allow = false;
        };
        w.nextClicks.clear();
        // The second round shows that one refusal leaves nothing behind that would let the next
        // click through.
        for (int attempt = 0; attempt < 2; ++attempt) {
            w.next->click();
            QCOMPARE(w.wizard->ActivePage(), QStringLiteral("page2"));
            QCOMPARE(w.next->text(), kNext);
            QVERIFY(!w.back->isHidden());
            QVERIFY(w.nextClicks.empty());
        }
        QCOMPARE(w.checked.back(), QStringLiteral("page2"));

        // A refusal on the last page is no finish either.
        w.wizard->OnNextClicking = nullptr;
        // With no check set, Next moves without asking, here from page2 to the last page.
        w.next->click();
        QCOMPARE(w.next->text(), kFinish);
        w.wizard->OnNextClicking = [](TxWizard*, bool finalState, bool& allow) {
            QVERIFY(!finalState);
            allow = false;
        };
        w.nextClicks.clear();
        w.next->click();
        QVERIFY(w.nextClicks.empty());
        QCOMPARE(w.wizard->ActivePage(), QStringLiteral("page5"));
        QCOMPARE(w.next->text(), kFinish);
    }

    // With one page, the first page is also the last: a single click yields exactly one event,
    // with the final state set, and Back stays hidden throughout.
    void singlePageFinishesAtOnce() {
        WizardWindow w({"page1"});
        QCOMPARE(w.next->text(), kFinish);
        w.next->click();
        QCOMPARE(w.nextClicks, (std::vector<std::pair<QString, bool>>{{"page1", true}}));
        QCOMPARE(w.wizard->ActivePage(), QStringLiteral("page1"));
        QVERIFY(w.back->isHidden());
    }

    // The caption a newly assigned Next button gets depends on the page count, not the page shown.
    void assigningNextCaptionsItByThePageCount() {
        struct Case {
            int pages;
            // Index made current before the button is assigned; -1 leaves the empty wizard as it
            // is.
            int shown;
            QString caption;
        };
        // The pairs 2/1 and 3/2 stand on the last page and still expect the ordinary caption; only
        // a page count of exactly 1 gives the finish caption.
        for (const Case& c : {Case{0, -1, kNext}, Case{1, 0, kFinish}, Case{2, 0, kNext}, Case{2, 1, kNext},
                              Case{3, 2, kNext}}) {
            TxWizard wizard;
            for (int i = 0; i < c.pages; ++i) wizard.AddPage(QString::number(i), new QLabel);
            if (c.shown >= 0) wizard.setCurrentIndex(c.shown);
            QPushButton next(QStringLiteral("n"));
            wizard.SetNextButton(&next);
            QCOMPARE(next.text(), c.caption);
            // The last page still finishes, and the caption follows the next move.
            if (c.pages > 1 && c.shown == c.pages - 1) {
                // Reached by the 2/1 and 3/2 cases. The click reports the final state although the
                // button did not say so, and afterwards the caption has caught up.
                bool finalState = false;
                wizard.OnNextClick = [&](TxWizard*, bool f) { finalState = f; };
                next.click();
                QVERIFY(finalState);
                QCOMPARE(next.text(), kFinish);
            }
        }
    }

    void backOnFirstPageStaysAndHidesItself() {
        WizardWindow w({"page1", "page2"});
        // Back is already hidden on the first page, so it is shown by hand and BackClick called
        // directly to reach this state. The owner's event still fires although the page does not
        // change.
        w.back->show();
        w.wizard->BackClick();
        QCOMPARE(w.wizard->ActivePage(), QStringLiteral("page1"));
        QVERIFY(w.back->isHidden());
        QCOMPARE(w.next->text(), kNext);
        QCOMPARE(w.backClicks, 1);
    }

    void cancelIsLeftToTheOwner() {
        WizardWindow w({"page1", "page2", "page5"});
        w.next->click();
        int cancels = 0;
        w.wizard->OnCancelClick = [&](TxWizard*) { ++cancels; };
        w.cancel->click();
        QCOMPARE(cancels, 1);
        QCOMPARE(w.wizard->ActivePage(), QStringLiteral("page2"));
        QVERIFY(!w.back->isHidden());
        QCOMPARE(w.cancel->text(), QString::fromUtf8("ｷｬﾝｾﾙ"));
        // Without a handler the click does nothing.
        w.wizard->OnCancelClick = nullptr;
        w.cancel->click();
        QCOMPARE(w.wizard->ActivePage(), QStringLiteral("page2"));
    }

    void showsAndRemovesPagesByName() {
        WizardWindow w({"page1", "page2", "page4", "page5"});
        // Captions go by position, not by page name: page4 is at index 2 and therefore gets h4.
        // The list is filled before the label is assigned, because assignment writes the current
        // page's text at once.
        w.wizard->HeaderCaption() = QStringList{"h1", "h2", "h4", "h5"};
        w.wizard->SetLblHeader(w.header);
        QCOMPARE(w.header->text(), QStringLiteral("h1"));

        // Jumps over page2 by name. Back and Next must follow as they would after clicks.
        QVERIFY(w.wizard->SetActivePage(QStringLiteral("page4")));
        QCOMPARE(w.wizard->PageIndex(), 2);
        QCOMPARE(w.header->text(), QStringLiteral("h4"));
        QVERIFY(!w.back->isHidden());
        QCOMPARE(w.next->text(), kNext);
        QVERIFY(w.wizard->SetActivePage(QStringLiteral("page5")));
        QCOMPARE(w.next->text(), kFinish);
        QVERIFY(w.wizard->SetActivePage(QStringLiteral("page1")));
        QVERIFY(w.back->isHidden());
        QCOMPARE(w.next->text(), kNext);

        // An unknown name is answered with false by both calls, and neither the current page nor
        // the count changes.
        QVERIFY(!w.wizard->SetActivePage(QStringLiteral("page3")));
        QVERIFY(!w.wizard->RemovePage(QStringLiteral("page3")));
        QCOMPARE(w.wizard->ActivePage(), QStringLiteral("page1"));
        QCOMPARE(w.wizard->PageCount(), 4);

        // Removing every page after the current one turns Next into the finish.
        for (const char* name : {"page2", "page4", "page5"}) QVERIFY(w.wizard->RemovePage(name));
        QCOMPARE(w.wizard->Pages(), QStringList{"page1"});
        QCOMPARE(w.next->text(), kFinish);
    }

    void headerAndInfoFollowThePageWhileTheirListsReach() {
        WizardWindow w({"page1", "page2", "page4"});
        // One entry shorter than the page list, so index 2 has an info text but no header.
        w.wizard->HeaderCaption() = QStringList{"h1", "h2"};
        w.wizard->InfoCaption() = QStringList{"i1", "i2", "i4"};
        w.wizard->SetLblHeader(w.header);
        w.wizard->SetLblInfo(w.info);
        QCOMPARE(w.header->text(), QStringLiteral("h1"));
        QCOMPARE(w.info->text(), QStringLiteral("i1"));
        w.next->click();
        QCOMPARE(w.header->text(), QStringLiteral("h2"));
        QCOMPARE(w.info->text(), QStringLiteral("i2"));
        // The header list ends before the last page: its label keeps the last text it had.
        w.next->click();
        QCOMPARE(w.header->text(), QStringLiteral("h2"));
        QCOMPARE(w.info->text(), QStringLiteral("i4"));
        w.back->click();
        // The header reads h2 on both sides of this step: kept over from before on page4, set for
        // page2 now. The info label shows that the page did change.
        QCOMPARE(w.header->text(), QStringLiteral("h2"));
        QCOMPARE(w.info->text(), QStringLiteral("i2"));
        w.back->click();
        QCOMPARE(w.header->text(), QStringLiteral("h1"));
        QCOMPARE(w.info->text(), QStringLiteral("i1"));
    }

    void mnemonicsWorkTheButtons() {
        WizardWindow w({"page1", "page2", "page5"});
        w.window.show();
        w.window.activateWindow();
        // Qt delivers shortcuts only to the active window, so the key presses would be lost
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&w.window));

        // Back is hidden on the first page, so its mnemonic does nothing.
        QTest::keyClick(&w.window, Qt::Key_B, Qt::AltModifier);
        QTest::qWait(50);
        QCOMPARE(w.backClicks, 0);

        QTest::keyClick(&w.window, Qt::Key_N, Qt::AltModifier);
        // The button's click can land after keyClick has returned, so the result is polled for and
        // not compared at once.
        QTRY_COMPARE(w.wizard->ActivePage(), QStringLiteral("page2"));
        QTest::keyClick(&w.window, Qt::Key_N, Qt::AltModifier);
        QTRY_COMPARE(w.wizard->ActivePage(), QStringLiteral("page5"));
        QCOMPARE(w.next->text(), kFinish);
        QTest::keyClick(&w.window, Qt::Key_F, Qt::AltModifier);
        // Three events by now: the arrivals on page2 and page5, then the finish on page5.
        QTRY_COMPARE(w.nextClicks.size(), size_t(3));
        QCOMPARE(w.nextClicks.back(), std::make_pair(QStringLiteral("page5"), true));

        QTest::keyClick(&w.window, Qt::Key_B, Qt::AltModifier);
        QTRY_COMPARE(w.wizard->ActivePage(), QStringLiteral("page2"));
        QCOMPARE(w.backClicks, 1);
        QCOMPARE(w.next->text(), kNext);
    }
};

// Supplies main with a QApplication and runs each private slot as a test. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(WizardTest)
#include "Wizard_test.moc"
