/*
 * Carries the core's requests for boxes, password entry and progress over to Qt widgets. Core
 * texts pass through ToQt on their way into most of these widgets. Nested progress requests share
 * one window: progressTexts_ works as a stack, progress_ exists while that stack holds an entry,
 * and each ProgressShow needs its own ProgressHide. WaitWithCancel stands apart from that stack
 * and polls a condition under a dialog of its own. owner_ is a QPointer, so once the main window
 * is destroyed the boxes simply open without a parent.
 */
#include "QtUserInterface.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include "controls/MessageBox.h"
#include "controls/MessageBox2.h"
#include "platform/Platform.h"
#include "selection/ProcessingRegistry.h"

namespace {

// Each CR becomes a line feed one for one, so "a\rb" shows on two lines.
QString ToQt(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

}  // namespace

TMsgResult QtUserInterface::ShowMessage(TMsgKind kind, TMsgButtons buttons, const std::string& text,
                                        const std::string& caption) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
        case TMsgKind::Information:
            icon = QMessageBox::Information;
            break;
        case TMsgKind::Warning:
            icon = QMessageBox::Warning;
            break;
        case TMsgKind::Error:
            icon = QMessageBox::Critical;
            break;
        case TMsgKind::Confirmation:
            icon = QMessageBox::Question;
            break;
    }
    // The starting values of icon and set stay in force for an enum value that no case handles.
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    switch (buttons) {
        case TMsgButtons::Ok:
            set = QMessageBox::Ok;
            break;
        case TMsgButtons::OkCancel:
            set = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case TMsgButtons::Yes:
            set = QMessageBox::Yes;
            break;
        case TMsgButtons::YesNo:
            set = QMessageBox::Yes | QMessageBox::No;
            break;
        case TMsgButtons::YesNoCancel:
            set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
    }
    // An empty caption falls back to the application name, which TWizardProgram sets only after it
    // holds the single-instance lock.
    QString title = caption.empty() ? QApplication::applicationName() : ToQt(caption);
    QMessageBox box(icon, title, ToQt(text), set, owner_);
    switch (box.exec()) {
        case QMessageBox::Ok:
            return TMsgResult::Ok;
        case QMessageBox::Yes:
            return TMsgResult::Yes;
        case QMessageBox::No:
            return TMsgResult::No;
        // Whatever is not Ok, Yes or No counts as Cancel, so the caller needs no further case.
        default:
            return TMsgResult::Cancel;
    }
}

int QtUserInterface::ShowMessage2(TMessage2InfoRec& rec) {
    // The leading :: is needed: without it the name finds this one-argument member and the call
    // does not compile.
    return ::ShowMessage2(rec, owner_);
}

int QtUserInterface::ShowListMessage(int kind, const std::string& caption, const std::string& heading,
                                     const std::vector<std::string>& lines) {
    TMessageBox box(owner_);
    // Just 1 is passed on; every other kind becomes 0.
    box.Kind = kind == 1 ? 1 : 0;
    box.Caption = ToQt(caption);
    box.Heading = ToQt(heading);
    // Its one caller, the data list, reports data that cannot be chosen: the heading is red.
    box.HeadingColor = Qt::red;
    for (const auto& line : lines) box.Lines.append(QString::fromStdString(line));
    box.AgreeText.clear();
    box.CentredOnScreen = true;
    return box.Execute();
}

// Writes password only after OK. On Cancel or Esc it returns false and leaves the caller's string
// as it was. The child widgets belong to box and go with it on return.
bool QtUserInterface::PromptPassword(const TPasswordPrompt& request, std::string& password) {
    QDialog box(owner_,
                Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    box.setWindowTitle(ToQt(request.Caption));
    auto* layout = new QVBoxLayout(&box);
    auto* prompt = new QLabel(ToQt(request.Prompt), &box);
    prompt->setObjectName(QStringLiteral("lblPrompt"));
    QPalette palette = prompt->palette();
    palette.setColor(QPalette::WindowText,
                     request.PromptInRed ? QColor(Qt::red) : box.palette().color(QPalette::WindowText));
    prompt->setPalette(palette);
    layout->addWidget(prompt);
    auto* entry = new QLineEdit(&box);
    entry->setObjectName(QStringLiteral("txtPassword"));
    entry->setEchoMode(QLineEdit::Password);
    // Zero or a negative MaxLength means no limit of its own: the line edit keeps Qt's default.
    if (request.MaxLength > 0) entry->setMaxLength(request.MaxLength);
    entry->setToolTip(ToQt(request.Hint));
    layout->addWidget(entry);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addWidget(buttons);
    // The size must be final before the move, which subtracts half of it. With an available area
    // of 1920x1040 at the origin and a box of 300x120, the centres (959,519) and (149,59) put the
    // box at (810,460).
    box.adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        box.move(screen->availableGeometry().center() - box.rect().center());
    entry->setFocus();
    if (box.exec() != QDialog::Accepted) return false;
    password = entry->text().toStdString();
    return true;
}

void QtUserInterface::ProgressShow(const std::string& caption, const std::string& text) {
    // Pushed before the window is looked at, so that the outermost show has its entry too and
    // ProgressHide can return to it.
    progressTexts_.emplace_back(caption, text);
    if (progress_) {
        progress_->SetCaption(ToQt(caption));
        progress_->SetInfoLabel(ToQt(text));
        return;
    }
    // Set once per window, not per nested show; the last ProgressHide takes it back once.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    progress_ = std::make_unique<TxAnimeProgressDialog>();
    progress_->SetCaption(ToQt(caption));
    progress_->SetInfoLabel(ToQt(text));
    progress_->SetCancelBtnShow(false);
    progress_->SetAviFile(
        QString::fromStdString(platform::ProgramFolder() + platform::kSeparator + kProgressAnimationFile));
    progress_->Execute(owner_);
}

void QtUserInterface::ProgressHide() {
    if (progressTexts_.empty()) return;  // an unmatched hide
    progressTexts_.pop_back();
    // An outer show is still open: its caption and text come back and the window stays. After show
    // A, show B, the first hide brings back A and the second closes the window.
    if (!progressTexts_.empty()) {
        progress_->SetCaption(ToQt(progressTexts_.back().first));
        progress_->SetInfoLabel(ToQt(progressTexts_.back().second));
        return;
    }
    progress_->Close();
    progress_.reset();
    QApplication::restoreOverrideCursor();
}

void QtUserInterface::ProgressStopAnimation() {
    if (progress_) progress_->SetAnimeActive(false);
}

void QtUserInterface::ProgressDetail(const std::string& text) {
    if (progress_) progress_->SetDetailLabel(ToQt(text));
    // Runs even without a progress window. Keys and clicks are held back, not dropped: they stay
    // queued until events are processed without this flag.
    if (letWindowRequestsIn_) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool QtUserInterface::WaitWithCancel(const std::string& caption, const std::string& text,
                                     const std::function<bool()>& done) {
    // The parent is the modal window in front, if there is one, so that the wait dialog does not
    // open behind it.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = owner_;
    TxAnimeProgressDialog dialog;
    dialog.SetCaption(ToQt(caption));
    dialog.SetInfoLabel(ToQt(text));
    dialog.SetCancelBtnShow(true);
    dialog.SetAviFile(
        QString::fromStdString(platform::ProgramFolder() + platform::kSeparator + "progress.avi"));
    bool finished = false;
    dialog.OnShow = [&] {
        // done() is asked before Cancelled(), so work that completes in the same round as a cancel
        // still counts as finished. It runs on the GUI thread and must return quickly, or the
        // cancel button stops responding. The short sleep keeps the loop from using a whole
        // processor core.
        while (!(finished = done()) && !dialog.Cancelled()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        }
    };
    dialog.Execute(owner);
    return finished;
}

int QtUserInterface::LaunchProcessing(const std::string& name, int mode, std::string& paramText) {
    // Without the :: this member would call itself without end, as its parameters are the same.
    return ::LaunchProcessing(name, mode, paramText);
}
void QtUserInterface::RequestTerminate() {
    // Ends only an event loop that is already running; TWizardProgram::Exec therefore checks
    // ApplicationEnded before it starts one.
    QApplication::quit();
}
