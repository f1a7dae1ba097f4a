#pragma once
// The waiting view over the player's picture while a video is prepared, is
// buffering or has ended: the service's logo, a spinner, a tip text and,
// inline, a picture teaching the player's gestures; in the singing-contest
// mode its own screens. It keeps the kind, the spinner flag and the tip,
// shows itself over the player's picture and lays out the kind's parts,
// which it finds again by tag.
//
// Owned by the main thread.
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Label;
}

class QMPlayerLoadingView_iPad : public platform::ui::View, public QMPlayerLoadingView {
    Q_OBJECT
public:
    enum Tag {
        LogoTag = 10010,
        TipLabelTag = 10011,
        GuideTag = 10012,
        SpinnerTag = 10013,
        ContestBackdropTag = 10014,
        ReplayButtonTag = 10015,
        CacheBackgroundTag = 10016,
    };

    explicit QMPlayerLoadingView_iPad(QMVideoPlayerViewController* controller);

    QMPlayerLoadingKind loadingViewType() const { return m_loadingViewType; }
    const QString& tipText() const { return m_tipText; }
    bool showsActivityIndicator() const { return m_activityIndicator; }
    QMVideoPlayerViewController* videoPlayerVC() const { return m_controller.get(); }

    void showLoadingView(QMPlayerLoadingKind kind) { showLoadingView(kind, false); }
    void showLoadingView(QMPlayerLoadingKind kind, bool activityIndicator)
    {
        showLoadingView(kind, activityIndicator, QString());
    }
    void showLoadingView(QMPlayerLoadingKind kind, bool activityIndicator, const QString& tip);
    void dismissLoadingView() override;
    platform::ui::View* parentView() const;

    platform::ui::View* layoutLogoImage();
    platform::ui::Label* layoutTipLabel();
    platform::ui::View* layoutGuideTipImage();
    platform::ui::View* layoutActivityIndicator();
    platform::ui::View* layoutReplayButton();
    platform::ui::View* layoutCacheLoadingBackgroundView();
    void layoutLogoTip();
    void layoutWaitLoadingView();
    void layoutCacheLoadingView();
    void layoutLoadingTip();
    void layoutRurodAvuvuLoading();
    void layoutReplayLoadingView();
    void onReplayVideo();

    void layoutSubviews() override;

private:
    bool isContestMode() const;
    void setTip(platform::ui::Label* label, const QString& text);
    void placeTipWithSpinner(platform::ui::Label* label, double y);

    platform::GuardedPtr<QMVideoPlayerViewController> m_controller;
    QMPlayerLoadingKind m_loadingViewType = QMPlayerLoadingKind::Idle;
    QString m_tipText;
    bool m_activityIndicator = false;
};
