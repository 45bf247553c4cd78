#pragma once
// A waiting window with an animation and a one-line message, shown while its owner does long work on
// the window thread. Without OnShow, Execute shows the window and returns at once (the owner window is
// disabled until Close enables it); with OnShow, Execute shows it modally, runs OnShow inside and
// closes it. The form grows with the owner's font.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "controls/ProgressDialogForm.h"

enum class TLabelPosition { Right, Bottom };

// The waiting windows' animation, shipped in the program's folder (tools/progress_animation.py draws
// it).
inline constexpr const char* kProgressAnimationFile = "progress.gif";

// The system's standard animations; any of them plays the form's own animation.
enum class TCommonAVI {
    None,
    FindFolder,
    FindFile,
    FindComputer,
    CopyFiles,
    CopyFile,
    RecycleFile,
    EmptyRecycle,
    DeleteFile
};

class TxAnimeProgressDialog final : public QObject {
    Q_OBJECT

  public:
    explicit TxAnimeProgressDialog(QObject* owner = nullptr);
    ~TxAnimeProgressDialog() override;

    // Window of the shown progress form, 0 when none.
    WId Handle() const;
    // Disabled while the form is shown without OnShow; Execute takes it from its owner form.
    QWidget* ParentHandle() const { return parentHandle_; }
    void SetParentHandle(QWidget* window) { parentHandle_ = window; }

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    QString InfoLabel() const { return infoLabel_; }
    void SetInfoLabel(const QString& text);
    // A second line under the information label (counts of the work); empty hides it.
    QString DetailLabel() const { return detailLabel_; }
    void SetDetailLabel(const QString& text);
    TLabelPosition LabelPosition() const { return labelPosition_; }
    void SetLabelPosition(TLabelPosition position);
    TCommonAVI CommonAVI() const { return commonAvi_; }
    void SetCommonAVI(TCommonAVI animation);
    // A file that does not exist is cleared: there is nothing to play.
    QString AviFile() const { return aviFile_; }
    void SetAviFile(const QString& path);
    bool AnimeActive() const;
    void SetAnimeActive(bool active);
    bool CancelBtnShow() const { return cancelBtnShow_; }
    void SetCancelBtnShow(bool show) { cancelBtnShow_ = show; }

    std::function<void()> OnShow;
    std::function<void()> OnClose;

    // Set by the cancel button; cleared by Execute.
    bool Cancelled() const { return cancelled_; }
    bool Shown() const { return shown_; }
    TxProgressForm* Form() const { return form_; }

    // Rethrows what OnShow raised, after the form is closed and the owner enabled again.
    void Execute(QWidget* owner);
    void Close();

  private:
    bool HasAnimation() const { return commonAvi_ != TCommonAVI::None || !aviFile_.isEmpty(); }
    void ApplyAnimation();
    void ApplyLabelPosition();

    QPointer<QWidget> owner_;
    QPointer<QWidget> parentHandle_;
    QPointer<TxProgressForm> form_;
    QString caption_;
    QString infoLabel_;
    QString detailLabel_;
    TLabelPosition labelPosition_ = TLabelPosition::Right;
    TCommonAVI commonAvi_ = TCommonAVI::None;
    QString aviFile_;
    bool animeActive_ = false;
    bool cancelBtnShow_ = true;
    bool cancelled_ = false;
    bool shown_ = false;
    bool modal_ = false;
};
