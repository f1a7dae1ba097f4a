#pragma once
// The pre-roll advert player of the tablet: plays the pre-roll adverts of
// the advert manager's reply one after another over the player screen's
// video, with a small prompt in the top-right corner (a red countdown of
// the seconds of adverts left and a skip offer), turns a tap on the advert
// into a click, reports exposures, clicks and ends to the advert manager,
// gives up when playback stalls longer than the adverts left or when the
// manager's pre-roll time check fires, and tells its delegate when it
// starts, finishes or fails.
//
// Owned by the main thread; the player screen owns the controller, the
// view it is put in owns the controller's view.
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertInterfaces.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/ASQueuePlayer.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPointer>

#include <memory>
#include <mutex>
#include <vector>


class ASAdvertPlayerViewController : public ASAdvertPlayerViewController_iPad,
                                     public platform::ui::GestureRecognizerDelegate {
public:
    // `initWithAdvertFrame:delegate:`; the delegate is not owned.
    ASAdvertPlayerViewController(const platform::ui::Rect& frame, ASAdvertPlayerViewControllerDelegate* delegate);
    ~ASAdvertPlayerViewController() override;

    platform::ui::View* view() override;
    void loadAdvert(const ASAdvertItemList& adverts) override;
    void showAttachView(bool show, int viewMode) override;
    void setAttacthViewsMargin(float left, float bottom) override;
    void showAdvertPromptView(bool show) override;
    void playVideo() override;
    void pauseVideo() override;
    void exitPlayer() override;
    ASAdvertPlayerState playerState() const override { return m_playerState; }

    // The advert of the current item; null without a player or an item.
    ASAdvertItemPtr currentAdvertItem() const;
    QString skipAdvertAlertMessage() const { return m_skipAdvertAlertMessage; }
    void setSkipAdvertAlertMessage(const QString& text);
    platform::ui::Point attacthViewsMargin() const { return m_margin; }
    // "%02d:%02d" of the minutes and seconds (hours left out).
    static QString stringFromTime(double seconds);

    // Parts, for the player screen and tests.
    platform::ui::Label* timerLbl() const { return m_timerLbl.data(); }
    platform::ui::Button* skipAdvertBtn() const { return m_skipAdvertBtn.data(); }
    platform::ui::View* advertPromptView() const { return m_advertPromptView.data(); }
    platform::ui::View* loadingView() const { return m_loadingView.data(); }
    platform::ui::View* playerView() const { return m_playerView.data(); }
    platform::ui::ImageView* guideTipView() const { return m_guideTipView.data(); }
    ASQueuePlayer* player() const { return m_player.get(); }
    ASAdvertItemList advertInfo() const { return m_advertInfo; }
    int totalDuration() const { return m_totalDuration; }

    // One tick of the time ticker (every second while adverts load or play).
    void timeTick();
    // The countdown.
    void syncPlayClock();

    bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer* recognizer) override;

private:
    void buildLoadingView();
    void showPrompt();
    // The countdown label's text; a change is logged.
    void showCountdown(const QString& seconds);
    void createPromptParts();
    void itemStatusChanged(const ASPlayerItemPtr& item);
    void advertPlayerItemDidReachEnd(const ASPlayerItemPtr& item);
    void advertPlayerItemPlayDidFailed();
    void advertPlayerPlaybackDidFinished();
    void exposeLeadingAdvertsWithoutMedia();
    bool isInAdvertInfo(const ASAdvertItemPtr& advert) const;
    void clickPlayerView(platform::ui::GestureRecognizer* recognizer);
    void skipTapped();
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void track(const ASAdvertItemPtr& advert, int kind);
    void detachGesture();

    ASAdvertPlayerViewControllerDelegate* m_delegate;
    QPointer<platform::ui::View> m_view;
    QPointer<platform::ui::View> m_playerView;
    QPointer<platform::ui::View> m_loadingView;
    QPointer<platform::ui::View> m_advertPromptView;
    QPointer<platform::ui::Button> m_skipAdvertBtn;
    QPointer<platform::ui::Label> m_timerLbl;
    QPointer<platform::ui::ImageView> m_guideTipView;
    QPointer<platform::ui::TapGestureRecognizer> m_clickGesture;
    QPointer<platform::ui::View> m_gestureHost;
    std::unique_ptr<ASQueuePlayer> m_player;
    ASAdvertItemList m_advertInfo;
    QString m_skipAdvertAlertMessage;
    platform::ui::Point m_margin;
    platform::RepeatingTimer m_ticker;
    std::recursive_mutex m_lock;
    ASAdvertPlayerState m_playerState = ASAdvertPlayerState::Loading;
    ASAdvertPlayerState m_recordedState = ASAdvertPlayerState::Playing;
    int m_totalDuration = 0;
    double m_stalledSeconds = 0;
    bool m_playerActive = false;
    bool m_pausedByOwner = false; // pauseVideo() came last, not playVideo()
    bool m_loadedOnce = false;
    std::vector<platform::ObserverToken> m_observers;
    platform::Guard m_guard;
};
