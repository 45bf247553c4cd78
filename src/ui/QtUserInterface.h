#pragma once
// The Qt implementation of the core's user interface.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/UserInterface.h"
#include "controls/ProgressDialog.h"

class QtUserInterface final : public IUserInterface {
  public:
    explicit QtUserInterface(QWidget* owner = nullptr) : owner_(owner) {}
    // The window that owns the boxes and the progress window.
    void SetOwner(QWidget* owner) { owner_ = owner; }
    QWidget* Owner() const { return owner_; }
    TMsgResult ShowMessage(TMsgKind kind, TMsgButtons buttons, const std::string& text,
                           const std::string& caption) override;
    int ShowMessage2(TMessage2InfoRec& rec) override;
    int ShowListMessage(int kind, const std::string& caption, const std::string& heading,
                        const std::vector<std::string>& lines) override;
    // A dialog of its own: the prompt "lblPrompt" (red on a retry), the entry "txtPassword" with the
    // hint as its tool tip, OK and Cancel; centred on the screen.
    bool PromptPassword(const TPasswordPrompt& request, std::string& password) override;
    using IUserInterface::ProgressShow;
    void ProgressShow(const std::string& caption, const std::string& text) override;
    void ProgressHide() override;
    void ProgressStopAnimation() override;
    // While LetWindowRequestsIn is on, also lets the window system's requests in (a close of the
    // window while the file is written); the person's input waits.
    void ProgressDetail(const std::string& text) override;
    // On only around the finish, whose writing a close stops; a close under any other step would
    // release the data set it reads.
    void LetWindowRequestsIn(bool on) { letWindowRequestsIn_ = on; }
    int LaunchProcessing(const std::string& name, int mode, std::string& paramText) override;
    void RequestTerminate() override;
    bool ShowsWaitingWindow() const override { return true; }
    // The progress window with キャンセル, modal over the window in front.
    bool WaitWithCancel(const std::string& caption, const std::string& text,
                        const std::function<bool()>& done) override;

  private:
    QPointer<QWidget> owner_;
    // Caption and text of the nested progress shows, innermost last; the window lives while any is
    // open.
    std::vector<std::pair<std::string, std::string>> progressTexts_;
    std::unique_ptr<TxAnimeProgressDialog> progress_;
    bool letWindowRequestsIn_ = false;
};
