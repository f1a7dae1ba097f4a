/*
 * Runs the tablet player screen on top of a base controller that does the actual playing; the
 * overrides here fit the navigation bar, control panel, loading view, adverts, guidance overlay
 * and singing-contest display around it. An action's strings or a live item become a video
 * manager, which is then presented or loaded, and the will/did hooks build, refresh or drop the
 * views as playback and view mode change. Flags such as m_beingShowAd, m_isShowingLoginBoard and
 * m_shareBoardShowing are shared between the hooks and decide whether the video may start and
 * whether the overlay may hide. Several views come from factory entries that can be unset, so they
 * are null-checked before use.
 */
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"

#include "Class/VideoPlayer/Boards/QMPlayerBoardsPlug.h"
#include "Class/VideoPlayer/GrowlView+PlayerGrowlViewAddition.h"
#include "Class/VideoPlayer/LogFormsManager/LFLogFormsManager.h"
#include "Class/VideoPlayer/QMVideoPlayerTracker+QM_iPad.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad+Entry.h"
#include "modules/ActionCenter/ActionCenter/ActionTargets.h"
#include "modules/DataCenter/DataCenter/SupportItems/LiveItems.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/LogCenter+Player.h"
#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "modules/Utility/Classes/Additions/ImageNamed.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "modules/VideoPlayer/QMVideoPlayer.h"
#include "modules/VideoPlayer/QMVideoPlayerTracker.h"
#include "modules/VideoPlayer/VideoAlbum+VideoPlayer.h"
#include "platform/foundation/Scheduler.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"

#include <cmath>

using platform::ui::Rect;
using platform::ui::View;

namespace {

const QString kTabletClassName = QStringLiteral("QMVideoPlayerViewController_iPad");

void post(const char* name, const void* object, const QVariantMap& userInfo = {})
{
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(name), object, userInfo);
}

QMVideoPlayerTracker& tracker()
{
    return QMVideoPlayerTracker::currentPlayerTracker();
}

} // namespace

// ==================================================================== class entries

QMVideoPlayerViewController_iPad::QMVideoPlayerViewController_iPad()
{
    setSupportAutoHiddenOverlay(true);
    registerTabletNotifications();
}

QMVideoPlayerViewController_iPad::~QMVideoPlayerViewController_iPad()
{
    // Observers and delayed calls go before the views, so that neither can reach this object while
    // its parts are being taken down.
    m_tabletObservers.clear();
    m_advertRequestObserver.reset();
    m_loginObserver.reset();
    platform::cancelPreviousPerformRequests(ownDelayedCalls());
    removeSeekingPlayGesture();
    drop(m_downloadSelectionViewCtrl);
    drop(m_advertWebPosterView);
    drop(m_advertPlayerVC);
    drop(m_pauseAdvertView);
    drop(m_shareMgrViewCtrl);
    // loadingView is a bare pointer to the object m_loadingView owns. Clear it before the drop, or
    // it would dangle.
    loadingView = nullptr;
    drop(m_loadingView);
    drop(m_controlPanel);
    drop(m_navigationBar);
    // Deletion is left to the Qt event loop, so a handler of this view that is still on the call
    // stack can finish.
    if (m_settingAdditionView)
        m_settingAdditionView->deleteLater();
}

QMVideoPlayerViewController_iPad* QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController()
{
    // The function-local static makes the setup run once, on the first call. It has to come before
    // defaultVideoPlayer() below, because the registered factory is what supplies a controller of
    // this class.
    static const bool registered = [] {
        registerSharedController(kTabletClassName, [] { return new QMVideoPlayerViewController_iPad(); });
        // The screen's own boards and slideshow, and the debug report's viewer.
        QMPlayerBoards::installTabletBoards();
        LFLogFormsManager::installAsTrackReportViewer();
        return true;
    }();
    Q_UNUSED(registered);
    // The cast gives null when the shared player is missing or of another class, which is why
    // sharedPlayerPlay and sharedPlayerPause test the result.
    return qobject_cast<QMVideoPlayerViewController_iPad*>(defaultVideoPlayer());
}

void QMVideoPlayerViewController_iPad::sharedPlayerPlay()
{
    if (auto* player = defaultVideoPlayerViewController())
        player->playerPlay();
}

void QMVideoPlayerViewController_iPad::sharedPlayerPause()
{
    if (auto* player = defaultVideoPlayerViewController())
        player->playerPause();
}

void QMVideoPlayerViewController_iPad::playActionVideoWithSid(const QString& sid, const QString& cid,
                                                              const QString& cateCode, const QString& vid,
                                                              const QString& moreArg)
{
    Q_UNUSED(cateCode);
    // The parameters arrive as sid, cid, vid but the album takes aid, vid, cid. For example sid
    // "123", cid "2", vid "456" becomes videoAlbumWithAid(123, 456, 2). toInt() yields 0 for text
    // that is empty, not a number or too large for an int, so such input gives an id of 0 rather
    // than an error.
    const VideoAlbumPtr album = VideoAlbum::videoAlbumWithAid(sid.toInt(), vid.toInt(), cid.toInt());
    auto manager = QMPlayerVideoManager::create<QMPlayerVideoManager_iPad>(album);
    // The manager takes the action's extra data before it is presented, so the data is already in
    // place when the player starts to use it.
    manager->handleActionSourceData(moreArg);
    const auto shell = platform::service<QMPlayerAppShell>();
    QMVideoPlayerViewController_iPadEntry::presentVideoPlayerViewControllerWithPlayerManager(shell->tabBarController(),
                                                                                          manager);
}

void QMVideoPlayerViewController_iPad::playActionLiveVideoWithVid(const QString& vid, const QString& videoUrl,
                                                                  const QString& moreArg)
{
    // Without an address there is nothing to play, so the action ends before any item or manager
    // is made.
    if (videoUrl.isEmpty())
        return;
    auto live = std::make_shared<LiveVideoItem>();
    live->tvId = vid.toInt();
    // The address travels as an action argument in URL-encoded form and is decoded here, once.
    // Callers must pass it still encoded.
    live->liveHighUrl = URLEncodeExtended::urlDedcodeStringUsingEncoding(videoUrl, "UTF-8");
    auto manager = QMPlayerVideoManager::create<QMPlayerVideoManager_iPad>(VideoAlbumVideoPlayer::videoAlbumWithLiveVideoItem(live),
                                                                          QMPlayerTypeLive);
    manager->handleActionSourceData(moreArg);
    QMVideoPlayerViewController_iPadEntry::presentVideoPlayerViewControllerWithPlayerManager(
        platform::service<QMPlayerAppShell>()->tabBarController(), manager);
}

void QMVideoPlayerViewController_iPad::registerActionTargets(ActionTargets& targets)
{
    // The action layer calls these only with as many arguments as the names take.
    const QString name = QStringLiteral("QMVideoPlayerViewController_iPad");
    // The name follows the selector style with one colon per argument: five colons here for a[0]
    // to a[4], three in the live entry for a[0] to a[2]. The lambdas index without checking, so a
    // name and its lambda have to change together.
    targets.registerClassOperation(name, QStringLiteral("playActionVideoWithSid:cid:cateCode:vid:moreArg:"),
                                   [](const QVariantList& a) {
                                       playActionVideoWithSid(a[0].toString(), a[1].toString(), a[2].toString(),
                                                              a[3].toString(), a[4].toString());
                                   });
    targets.registerClassOperation(name, QStringLiteral("playActionLiveVideoWithVid:videoUrl:moreArg:"),
                                   [](const QVariantList& a) {
                                       playActionLiveVideoWithVid(a[0].toString(), a[1].toString(), a[2].toString());
                                   });
}

// ==================================================================== observers

void QMVideoPlayerViewController_iPad::registerTabletNotifications()
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    // Each observer holds this guard reference by value and tests it before touching the
    // controller, so a notification that arrives after the controller has gone is ignored. The
    // handler is copied too, since the local lambda ends with this method.
    const platform::GuardRef alive = guard().ref();
    auto on = [&](const QString& name, std::function<void(QMVideoPlayerViewController_iPad*)> handler) {
        m_tabletObservers.push_back(centre.addObserver(name, nullptr, [alive, this, handler](const platform::Notification&) {
            if (alive.alive())
                handler(this);
        }));
    };
    on(QString::fromLatin1(WirelessShareDidReceiveConnectionRequestNotification),
       [](auto* c) { c->didReceiveWirelessShareRequest(); });
    on(QString::fromLatin1(kWirelessShareWirelessShareDidEndNotification), [](auto* c) { c->wirelessShareDidEnd(); });
    // The result of videoPlayerNetworkReachable() is not used here. It is called for its effect:
    // when the network is lost during active playback of an online video, it ends that playback.
    on(QString::fromLatin1(platform::kNetworkReachabilityChangedNotification),
       [](auto* c) { c->videoPlayerNetworkReachable(); });
}

// ==================================================================== state

QMPlayerVideoManager_iPadPtr QMVideoPlayerViewController_iPad::tabletVideoManager() const
{
    // The player holds a general request, so two casts are needed: first to a request that wraps a
    // manager, then to the tablet kind of manager. Either can fail, also when no manager is set,
    // and the result is then null; callers must test for it.
    const auto request = std::dynamic_pointer_cast<QMPlayerVideoManagerRequest>(videoManager());
    return request ? std::dynamic_pointer_cast<QMPlayerVideoManager_iPad>(request->manager()) : nullptr;
}

bool QMVideoPlayerViewController_iPad::hasNetwork() const
{
    return ConfigurationCenter::sharedCenter().currentReachabilityStatus() != platform::NotReachable;
}

void QMVideoPlayerViewController_iPad::playRurodAvuvuVideo(const std::shared_ptr<CVSingerItem>& item)
{
    contest().playRurodAvuvuVideo(item);
}

void QMVideoPlayerViewController_iPad::showRurodAvuvuMask(bool show)
{
    contest().showRurodAvuvuMask(show);
}

QMPlayerSingingContestMode& QMVideoPlayerViewController_iPad::contest()
{
    // Made on first use. The factory may have no entry or return nothing, and then a plain
    // QMPlayerSingingContestMode stands in, so callers can use the reference without a null check.
    if (!m_contest) {
        if (platform::service<QMPlayerBoardsFactory>()->singingContest)
            m_contest = platform::service<QMPlayerBoardsFactory>()->singingContest(this);
        if (!m_contest)
            m_contest = std::make_unique<QMPlayerSingingContestMode>();
    }
    return *m_contest;
}

void QMVideoPlayerViewController_iPad::logWithCurrentItem(void (*log)(const QString&, const QString&))
{
    // With no current item both ids are logged as "0", so the event is still recorded. The log
    // function is passed in, which lets the gesture, inline and close events share this lookup.
    const QMPlayerVideoItemPtr item = currentPlayerVideoItem();
    log(QString::number(item ? item->aid : 0), QString::number(item ? item->vid : 0));
}

GrowlView* QMVideoPlayerViewController_iPad::gestureGrowlView() const
{
    return m_gestureGrowlView.data();
}

// ==================================================================== layout

void QMVideoPlayerViewController_iPad::layoutWidgetsForStyle(int style)
{
    const bool fullScreen = viewMode() == 1;
    auto listShown = [this](bool show) {
        if (m_navigationBar)
            m_navigationBar->showVideoListViewController(show);
    };
    switch (style) {
    case LayoutStyleNormal:
    case LayoutStyleEpisodeList:
        if (fullScreen) {
            if (!m_beingShowAd)
                showAdditionFunctionaltyView(true);
            // The episode style opens the list, while the normal style passes the list's present
            // state back to it, so an open list stays open and a closed one stays closed. Outside
            // full screen the list and the side functions are left alone.
            listShown(style == LayoutStyleEpisodeList ? true
                                                      : (m_navigationBar && m_navigationBar->beVideoListShowing()));
        }
        showPauseAdvertBoard(false);
        if (m_controlPanel)
            m_controlPanel->showSettingBoard(false);
        break;
    case LayoutStyleSettingBoard:
        showAdditionFunctionaltyView(false);
        listShown(false);
        showPauseAdvertBoard(false);
        if (m_controlPanel)
            m_controlPanel->showSettingBoard(true);
        break;
    case LayoutStylePauseAdvert:
        if (m_pauseAdvertView && m_pauseAdvertView->view())
            m_pauseAdvertView->view()->setHidden(false);
        showAdditionFunctionaltyView(false);
        listShown(false);
        if (m_controlPanel)
            m_controlPanel->showSettingBoard(false);
        break;
    default:
        break;
    }
}

void QMVideoPlayerViewController_iPad::showNavigationBar()
{
    // The bar is made once and kept until it is dropped. Later calls just attach its view to the
    // overlay again, and without a factory entry or an overlay nothing is shown.
    if (!m_navigationBar && platform::service<QMPlayerBoardsFactory>()->navigationBar)
        m_navigationBar = platform::service<QMPlayerBoardsFactory>()->navigationBar(this);
    if (m_navigationBar && m_navigationBar->view() && overlay())
        overlay()->addSubview(m_navigationBar->view());
}

void QMVideoPlayerViewController_iPad::showControlPanel()
{
    // A video that failed before its movie played has its controls too:
    // their play control tries it again.
    if (!isPlayerActiviting() && !isPlaybackFailed())
        return;
    if (!m_controlPanel && platform::service<QMPlayerControlPanelFactory>()->controlPanel)
        m_controlPanel = platform::service<QMPlayerControlPanelFactory>()->controlPanel(this);
    if (m_controlPanel && m_controlPanel->view() && overlay())
        overlay()->addSubview(m_controlPanel->view());
    // The side functions stay away while an advert or the pause advert board is up, since those
    // take over the screen.
    if (!m_beingShowPauseAdvertBoard && !m_beingShowAd)
        showAdditionFunctionaltyView(true);
}

void QMVideoPlayerViewController_iPad::destorySettingAdditionView()
{
    if (m_settingAdditionView) {
        m_settingAdditionView->removeFromSuperview();
        m_settingAdditionView->deleteLater();
        // The object lives on until the event loop deletes it, but the pointer is cleared now, so
        // that null checks elsewhere already treat the view as gone.
        m_settingAdditionView = nullptr;
    }
    drop(m_shareMgrViewCtrl);
}

void QMVideoPlayerViewController_iPad::playerResume()
{
    playerPlay();
    // Steps back one second from the current position, so that a video at 95 seconds continues
    // from 94 and the viewer sees again the moment where it stopped.
    seek(currentPlayerPlaybackTime() - 1);
}

void QMVideoPlayerViewController_iPad::playLiveVideo(const std::shared_ptr<LiveVideoItem>& item)
{
    if (!containerView() || !item || playerDestorying)
        return;
    // The running video is exited before the manager is replaced, so its end is handled while its
    // own manager is still in place.
    if (videoPlayer())
        videoPlayer()->exitPlayer(QMVideoFinishedUserExited);
    auto manager = QMPlayerVideoManager::create<QMPlayerVideoManager_iPad>(
        VideoAlbumVideoPlayer::videoAlbumWithLiveVideoItem(item), QMPlayerTypeLive | QMPlayerTypeInline,
        {{QString::fromLatin1(kUserInfoKeyPlayerSourceID), QStringLiteral("1000030001")}});
    // The manager is wrapped in a play request, the form that tabletVideoManager() unwraps.
    // Loading comes last because it works on the manager just set.
    setVideoManager(QMVideoPlayerViewController_iPadEntry::playRequestWithManager(manager));
    videoManager()->loadPlayerItemWithVideoOrder(QMPlayerVideoOrderCurrent);
}

// Returns true when playback may go on, and has side effects when it may not. With no network and
// an active player on screen it finishes the advert; a local video then carries on and gives true,
// while an online one is stopped and reported as failed. If the player is hidden, missing or not
// active, it returns false and touches nothing.
bool QMVideoPlayerViewController_iPad::videoPlayerNetworkReachable()
{
    if (hasNetwork())
        return true;
    if (!isBeingShowed() || !videoPlayer() || videoPlayer()->playerState() != QMPlayerState::Active)
        return false;
    advertPlayerFinished();
    if (isLocaPlay())
        return true;
    // The reason is stored before stop() and the failure hook run, so it is already there for
    // whatever they report.
    tracker().setErrorReason(2);
    stop();
    playerPlaybackDidFailed(videoPlayer());
    return false;
}

// Builds the text shown while a video is being prepared; other loading kinds, and items without a
// title, give an empty string. A title 老友记 watched for 20 seconds gives "即将播放 《老友记》 ", while one
// watched for 125 seconds gives the "上次观看" form with that time. A history of exactly 60 seconds
// still counts as a fresh start.
QString QMVideoPlayerViewController_iPad::loadingTipString(QMPlayerLoadingKind kind)
{
    if (kind != QMPlayerLoadingKind::WaitingForVideo)
        return {};
    if (isSingingContest())
        return QStringLiteral("即将播放视频");
    const QMPlayerVideoItemPtr item = currentPlayerVideoItem();
    if (!item || item->videoTitle.isEmpty())
        return {};
    QString title = item->videoTitle;
    // A title that already holds an opening mark is left as it is, so it does not get a second
    // pair.
    if (!title.contains(QStringLiteral("《")))
        title = QStringLiteral("《%1》").arg(title);
    const float history = item->historyPlaybackTime();
    if (history > 60)
        return QStringLiteral("上次观看 %1 至%2 即将继续播放").arg(title, StringAdditions::stringFromTime(history));
    return QStringLiteral("即将播放 %1 ").arg(title);
}

void QMVideoPlayerViewController_iPad::didReceiveWirelessShareRequest()
{
    if (videoPlayer())
        pause();
}

void QMVideoPlayerViewController_iPad::wirelessShareDidEnd()
{
    if (!videoPlayer())
        return;
    // A live stream has no earlier position to return to, so it is stopped and started again with
    // the time unset. A recorded video continues through play(), which can still refuse while an
    // advert or the guidance overlay is up.
    if (isLivePlay()) {
        stop();
        showLoadingView(QMPlayerLoadingKind::Idle);
        videoPlayer()->playVideoFromPlaybackTime(kPlayerTimeUnset);
    } else {
        play();
    }
}

void QMVideoPlayerViewController_iPad::removeUserGuidanceOverlay()
{
    if (m_userGuidanceOverlay) {
        m_userGuidanceOverlay->removeAndDelete();
        m_userGuidanceOverlay = nullptr;
    }
}

void QMVideoPlayerViewController_iPad::userGuidanceOverlayViewDelegateOverlayDidDisappear()
{
    // This has to be cleared before play() below, because play() refuses to start while the
    // pointer is set. The overlay is already disappearing here, so it is not removed again as in
    // removeUserGuidanceOverlay().
    m_userGuidanceOverlay = nullptr;
    if (isHeld())
        return;
    // An advert that was waiting behind the guidance goes first. The video itself starts only if
    // its preload has finished; otherwise nothing is started here.
    if (m_beingShowAd && m_advertPlayerVC)
        m_advertPlayerVC->playVideo();
    else if (isPlayerPreloadDidFinished())
        play();
}

// ==================================================================== hooks

bool QMVideoPlayerViewController_iPad::videoPlayerWillLoad()
{
    showPauseAdvertBoard(false);
    const bool answer = QMVideoPlayerViewController::videoPlayerWillLoad();
    if (!isVideoPlayerType(QMPlayerTypeInline))
        showNavigationBar();
    // Dropped so that showControlPanel() builds a new panel for the new video once it has loaded,
    // instead of reusing the one tied to the previous video.
    drop(m_controlPanel);
    AppInfoAdditions::idleTimerDisabled(true, AppInfoAdditions::IdleTimerReasonPlayer);
    contest().removeRurodAvuvuView();
    return answer;
}

// Returns true only when the base class agrees and no advert, share board or login board is up.
// With a share or login board showing, the notification has already gone out but the answer is
// still false. The contest mask is shown on each path, whatever the answer.
bool QMVideoPlayerViewController_iPad::videoPlayerWillPlay()
{
    const bool answer = QMVideoPlayerViewController::videoPlayerWillPlay();
    if (answer && !m_beingShowAd) {
        post(QMVPVideoPlayerViewControllerWillBeginPlayVideo, this);
        if (!m_shareBoardShowing && !m_isShowingLoginBoard) {
            layoutWidgetsForStyle(LayoutStyleNormal);
            contest().showRurodAvuvuMask(true);
            return true;
        }
    }
    // The video is ready but may be held back by the advert, so the advert player is told the
    // moment at which the video could have begun.
    if (m_advertPlayerVC && answer)
        m_advertPlayerVC->setFormalVideoPreloadFinishedDate(platform::Scheduler::shared().currentDate());
    contest().showRurodAvuvuMask(true);
    return false;
}

void QMVideoPlayerViewController_iPad::videoPlayerWillPlayRecommendVideo()
{
    QMVideoPlayerViewController::videoPlayerWillPlayRecommendVideo();
    if (isVideoPlayerType(QMPlayerTypeInline))
        videoPlayerRecommenedVideoDidLoad();
}

void QMVideoPlayerViewController_iPad::videoPlayerDidEnd()
{
    QMVideoPlayerViewController::videoPlayerDidEnd();
    advertPlayerFinished();
    removeUserGuidanceOverlay();
    setMusicAlbumVC(nullptr);
    if (isVideoPlayerType(QMPlayerTypeInline))
        showOverlayView(false);
}

bool QMVideoPlayerViewController_iPad::videoPlayerWillOpenSafari()
{
    const bool answer = QMVideoPlayerViewController::videoPlayerWillOpenSafari();
    const QMPlayerVideoItemPtr item = currentPlayerVideoItem();
    // The address is copied out as a string now, because the closures below use it after the
    // player has been destroyed and its current item can no longer be asked.
    const QString address = item ? item->videoWebURL.toString() : QString();
    // The configured mode picks the outcome: 1 closes the player and then opens the page inside
    // the app, 2 asks the user first, and other values keep the base class's answer. Modes 1 and 2
    // return false because they deal with the video themselves.
    switch (ConfigurationCenter::sharedCenter().limitVideoPlayMode()) {
    case 1:
        destoryVideoPlayerWithCompletion([address] { platform::service<QMPlayerAppShell>()->presentWebPage(address); });
        return false;
    case 2: {
        auto* alert = new M9AlertView(QString(), QStringLiteral("该视频将使用浏览器播放"));
        const platform::GuardRef alive = guard().ref();
        // Cancelling also closes the player, with an empty completion. The guard is tested because
        // the alert can outlive this controller.
        alert->addCancelButtonWithTitle(QStringLiteral("取消"), [alive, this](int, const QString&) {
            if (alive.alive())
                destoryVideoPlayerWithCompletion({});
        });
        alert->addButtonWithTitle(QStringLiteral("播放"), [alive, this, address](int, const QString&) {
            if (!alive.alive())
                return;
            destoryVideoPlayerWithCompletion([address] {
                auto& app = platform::ui::Application::shared();
                if (app.canOpenURL(address))
                    app.openURL(address);
            });
        });
        alert->show();
        return false;
    }
    default:
        return answer;
    }
}

void QMVideoPlayerViewController_iPad::videoPlayerDidLoad()
{
    QMVideoPlayerViewController::videoPlayerDidLoad();
    showControlPanel();
    if (m_navigationBar)
        m_navigationBar->reloadData();
    QM_iPad::actualSendPlayActionTracker(tracker());
    // The library screen makes the slideshow of a music album's pictures.
    if (videoPlayerNetworkReachable())
        tryLoadAdvert();
    configRecognizerRect();
    contest().layoutSingerDetailBoard();
    showUserGuianceOverlay();
    if (m_settingAdditionView)
        m_settingAdditionView->checkCategoryVideoFavouritedStatus();
}

void QMVideoPlayerViewController_iPad::videoPlayerWaitingForReplay()
{
    QMVideoPlayerViewController::videoPlayerWaitingForReplay();
    contest().showRurodAvuvuReplayLoadingView();
}

void QMVideoPlayerViewController_iPad::layoutBackgroundView()
{
    View* area = videoPlayerView();
    // Built once and reused; each call puts it back at index 0, behind the other subviews. The
    // picture sits 12 points above the middle: in a 1024 by 768 area the centre is (512, 384) and
    // the picture goes to (512, 372).
    if (!backgrounddView()) {
        auto* background = new View(area->bounds());
        background->setAutoresizingMask(18);
        background->setBackgroundColor(Qt::black);
        auto* picture = new platform::ui::ImageView(ImageNamed::ImageWithResourceName(QStringLiteral("QMPlayerLoadingView_bg_iPad.png")));
        picture->setBackgroundColor(Qt::transparent);
        picture->setCenter({background->center().x, background->center().y - 12});
        picture->setAutoresizingMask(45);
        background->addSubview(picture);
        setBackgrounddView(background);
    }
    area->insertSubview(backgrounddView(), 0);
}

void QMVideoPlayerViewController_iPad::showLoadingView(QMPlayerLoadingKind state, const QString& tip,
                                                       bool activityIndicator)
{
    QMVideoPlayerViewController::showLoadingView(state, tip, activityIndicator);
    if (!m_loadingView && platform::service<QMPlayerControlPanelFactory>()->loadingView) {
        m_loadingView = platform::service<QMPlayerControlPanelFactory>()->loadingView(this);
        // The base class's pointer is set to the view owned by m_loadingView. Wherever the owner
        // is dropped, this pointer must be cleared first.
        loadingView = m_loadingView.get();
    }
    if (!m_loadingView)
        return;
    const bool waiting = state == QMPlayerLoadingKind::WaitingForVideo;
    // A tip given by the caller wins. The built-in text fills in only for an empty tip while
    // waiting for a video.
    const QString shown = tip.isEmpty() && waiting ? loadingTipString(state) : tip;
    m_loadingView->showLoadingView(state, activityIndicator, shown);
}

void QMVideoPlayerViewController_iPad::playerOverlayWillBeHidden()
{
    QMVideoPlayerViewController::playerOverlayWillBeHidden();
    if (m_controlPanel)
        m_controlPanel->removeAssistantViews();
}

void QMVideoPlayerViewController_iPad::showOverlayView(bool show)
{
    // In contest mode the base overlay is shown whatever was asked, so a request to hide does not
    // take it away; just the singer board is adjusted, according to whether the control panel is
    // visible.
    if (isSingingContest()) {
        View* panel = m_controlPanel ? m_controlPanel->view() : nullptr;
        const bool panelShown = panel && !panel->isHidden();
        if (show)
            contest().showSingerDetailBoard(panelShown);
        else if (panelShown)
            contest().showSingerDetailBoard(true);
        QMVideoPlayerViewController::showOverlayView(true);
        return;
    }
    // A request to hide is turned into one to show while something on screen still needs the
    // overlay: an advert, the login or share board, the guidance, or the pause advert.
    if (!show && (m_beingShowAd || m_isShowingLoginBoard || m_shareBoardShowing || m_userGuidanceOverlay
                  || m_beingShowPauseAdvertBoard))
        show = true;
    if (!show) {
        QMVideoPlayerViewController::showOverlayView(false);
        return;
    }
    // Full screen shows the overlay at once. Inline it waits until the video has preloaded or
    // failed, and it stays hidden during an advert, even when the advert is what turned a hide
    // into a show above.
    if (viewMode() == 1)
        QMVideoPlayerViewController::showOverlayView(true);
    else // A video that failed to load keeps its controls, to be closed or tried again.
        QMVideoPlayerViewController::showOverlayView((isPlayerPreloadDidFinished() || isPlaybackFailed())
                                                     && !m_beingShowAd);
}

void QMVideoPlayerViewController_iPad::tick()
{
    QMVideoPlayerViewController::tick();
    // Applied again on each tick while an advert player exists, in addition to the calls made
    // after a change of view mode.
    if (m_advertPlayerVC)
        forbidVideoControlWhenAd();
}

bool QMVideoPlayerViewController_iPad::shouldAutomaticallyHideOverlay()
{
    // The overlay must not fade while the user is busy with the bar or the panel, so either one
    // being active holds off the automatic hiding.
    return QMVideoPlayerViewController::shouldAutomaticallyHideOverlay()
           && !(m_navigationBar && m_navigationBar->isNavigationBarActivating())
           && !(m_controlPanel && m_controlPanel->isControlPanelActivating());
}

void QMVideoPlayerViewController_iPad::registerGestureRecognizer()
{
    QMVideoPlayerViewController::registerGestureRecognizer();
    registerSeekingPlayGesture();
}

void QMVideoPlayerViewController_iPad::removeGestureRecognizer()
{
    QMVideoPlayerViewController::removeGestureRecognizer();
    removeSeekingPlayGesture();
}

void QMVideoPlayerViewController_iPad::callPlayerOverlay(platform::ui::GestureRecognizer* tap)
{
    if (isSingingContest())
        showOverlayView(true);
    else
        QMVideoPlayerViewController::callPlayerOverlay(tap);
}

void QMVideoPlayerViewController_iPad::switchViewModeGesture(int mode, bool gesture)
{
    // Leaving before the base call keeps a gesture that ends in the same mode from being logged as
    // a change.
    if (mode == viewMode())
        return;
    QMVideoPlayerViewController::switchViewModeGesture(mode, gesture);
    if (!gesture)
        return;
    if (mode == 1)
        logWithCurrentItem(&LogCenterVideoDetailExtend::loggingMiddlePageEnterFullScreenViaGestureWithAid);
    else
        logWithCurrentItem(&LogCenterVideoPlayerExtend::loggingPlayerExitFullScreenViaGestureWithAid);
}

void QMVideoPlayerViewController_iPad::videoPlayerWillEnterFullscreen()
{
    QMVideoPlayerViewController::videoPlayerWillEnterFullscreen();
    AppInfoAdditions::idleTimerDisabled(true, AppInfoAdditions::IdleTimerReasonPlayer);
    // The panel is dropped before the switch, and showControlPanel() makes a new one when the new
    // mode has been entered. The advert prompt is likewise hidden for the switch and shown again
    // afterwards with the margins of that mode.
    drop(m_controlPanel);
    if (m_advertPlayerVC)
        m_advertPlayerVC->showAdvertPromptView(false);
}

void QMVideoPlayerViewController_iPad::videoPlayerDidEnterFullscreen()
{
    QMVideoPlayerViewController::videoPlayerDidEnterFullscreen();
    showNavigationBar();
    showControlPanel();
    if (m_navigationBar)
        m_navigationBar->reloadData();
    if (m_advertPlayerVC) {
        forbidVideoControlWhenAd();
        m_advertPlayerVC->setAttacthViewsMargin(0, 80);
        m_advertPlayerVC->showAdvertPromptView(true);
        m_advertPlayerVC->showAttachView(false, 1);
    }
    configRecognizerRect();
    // If the video is not ready yet, the guidance is left to videoPlayerDidLoad(), which shows it
    // after loading.
    if (isPlayerPreloadDidFinished())
        showUserGuianceOverlay();
}

void QMVideoPlayerViewController_iPad::videoPlayerWillEnterInline()
{
    QMVideoPlayerViewController::videoPlayerWillEnterInline();
    AppInfoAdditions::idleTimerDisabled(false, AppInfoAdditions::IdleTimerReasonPlayer);
    drop(m_controlPanel);
    if (m_navigationBar) {
        m_navigationBar->removeFromSuperview();
        drop(m_navigationBar);
    }
    destoryAdditionFunctionaltyView();
    if (m_advertPlayerVC)
        m_advertPlayerVC->showAdvertPromptView(false);
    videoPlayerRecommenedVideoDidLoad();
    removeUserGuidanceOverlay();
}

void QMVideoPlayerViewController_iPad::videoPlayerDidEnterInline()
{
    QMVideoPlayerViewController::videoPlayerDidEnterInline();
    showControlPanel();
    if (videoPlayer())
        videoPlayer()->stopHDMIVideo();
    if (m_advertPlayerVC) {
        forbidVideoControlWhenAd();
        m_advertPlayerVC->setAttacthViewsMargin(0, 0);
        m_advertPlayerVC->showAdvertPromptView(true);
        m_advertPlayerVC->showAttachView(true, 0);
    }
    logWithCurrentItem(&LogCenterVideoPlayerExtend::loggingPlayerExitFullScreenWithAid);
}

bool QMVideoPlayerViewController_iPad::play()
{
    // Playback is refused while an advert or the guidance covers the video, or while the player is
    // being destroyed. The caller gets false and has to ask again once the obstacle has gone.
    if (m_beingShowAd || m_userGuidanceOverlay || playerDestorying)
        return false;
    return QMVideoPlayerViewController::play();
}

void QMVideoPlayerViewController_iPad::resume()
{
    // The pause request is cleared even without a network, so an advert is no longer held back
    // although the video itself is not resumed.
    m_shouldPausedAdvertPlayer = false;
    if (hasNetwork())
        QMVideoPlayerViewController::resume();
}

void QMVideoPlayerViewController_iPad::replay()
{
    if (hasNetwork())
        QMVideoPlayerViewController::replay();
}

void QMVideoPlayerViewController_iPad::playerPlay()
{
    QMVideoPlayerViewController::playerPlay();
    // When play is blocked or the player is held, the method stops here and
    // m_shouldPausedAdvertPlayer keeps its value, so an earlier pause stays in force.
    if (shouldBlockPlayerTOPlay || isHeld())
        return;
    m_shouldPausedAdvertPlayer = false;
    if (m_beingShowAd && !isBeingBackgroundMode && !checkUserIsVIP() && m_advertPlayerVC) {
        // A play request during an advert is meant for the advert, but with a web poster, the
        // guidance or the login board on top of it the advert is paused instead, so it does not
        // run unseen.
        if (m_advertWebPosterView || m_userGuidanceOverlay || m_isShowingLoginBoard)
            m_advertPlayerVC->pauseVideo();
        else
            m_advertPlayerVC->playVideo();
    }
}

void QMVideoPlayerViewController_iPad::playerPause()
{
    QMVideoPlayerViewController::playerPause();
    // Set even when no advert is up yet, so the wish to pause is remembered until playerPlay(),
    // resume() or the end of the player clears it.
    m_shouldPausedAdvertPlayer = true;
    if (m_beingShowAd && !isBeingBackgroundMode && m_advertPlayerVC)
        m_advertPlayerVC->pauseVideo();
}

void QMVideoPlayerViewController_iPad::presentVideoPlayerInViewController(platform::ui::ViewController* page,
                                                                          View* hostView)
{
    QM_iPad::videoPlayerActionTrack(tracker(), QM_iPad::QMPlayActionFromPage);
    QMVideoPlayerViewController::presentVideoPlayerInViewController(page, hostView);
    post(QMVPVideoPlayerViewControllerWillStartPlay, this);
}

void QMVideoPlayerViewController_iPad::videoPlayerWillAppear()
{
    QMVideoPlayerViewController::videoPlayerWillAppear();
    platform::service<QMPlayerAppShell>()->dismissCurrentPopover();
}

void QMVideoPlayerViewController_iPad::videoPlayerWillDestory()
{
    // Logged before the base class starts tearing down, while the ids of the current item can
    // still be read.
    logWithCurrentItem(&LogCenterVideoPlayerExtend::loggingPlayerCloseWithAid);
    QMVideoPlayerViewController::videoPlayerWillDestory();
    closeLoginBoard();
    if (m_advertWebPosterView)
        m_advertWebPosterView->onClose();
    closeShareBoard();
    showPauseAdvertBoard(false);
    contest().removeRurodAvuvuView();
    if (!isPlayerActiviting())
        drop(m_controlPanel);
    if (m_navigationBar) {
        m_navigationBar->removeFromSuperview();
        drop(m_navigationBar);
    }
    AppInfoAdditions::idleTimerDisabled(false, AppInfoAdditions::IdleTimerReasonPlayer);
}

void QMVideoPlayerViewController_iPad::videoPlayerDidDestory()
{
    drop(m_advertWebPosterView);
    drop(m_controlPanel);
    loadingView = nullptr;
    drop(m_loadingView);
    platform::cancelPreviousPerformRequests(ownDelayedCalls());
    destorySettingAdditionView();
    if (!isVideoPlayerType(QMPlayerTypeInline) && platform::service<QMPlayerAppShell>()->isMoreNavigationController())
        platform::service<QMPlayerAppShell>()->restoreSelectedPageStack();
    m_beWillLoadRecommenedVideo = false;
    m_shouldPausedAdvertPlayer = false;
    // The base method comes last here, unlike in most hooks, so the views, delayed calls and flags
    // of this screen are gone before the base class finishes its own teardown.
    QMVideoPlayerViewController::videoPlayerDidDestory();
}

bool QMVideoPlayerViewController_iPad::videoPlayerWillLoadRecommendVideo()
{
    const bool answer = QMVideoPlayerViewController::videoPlayerWillLoadRecommendVideo();
    if (answer) {
        // Set only after the base class has agreed to load the recommended video. The side
        // functions and the recommended list belong to the old video, so they are cleared for the
        // new one.
        m_beWillLoadRecommenedVideo = true;
        destoryAdditionFunctionaltyView();
        if (m_navigationBar)
            m_navigationBar->resetRecommendedVideoListView();
    }
    return answer;
}

bool QMVideoPlayerViewController_iPad::videoPlayerWillAutoPlay()
{
    // The source id depends on the view mode and is stored before the base call, so that the next
    // video starts with it already in the manager.
    if (const auto manager = tabletVideoManager())
        manager->setUserInfoValue(viewMode() == 1 ? QStringLiteral("1000070001") : QStringLiteral("1000060003"),
                                  QString::fromLatin1(kUserInfoKeyPlayerSourceID));
    return QMVideoPlayerViewController::videoPlayerWillAutoPlay();
}

void QMVideoPlayerViewController_iPad::videoPlayerWillLoadOnlineVideo(bool load, bool automatic)
{
    QMVideoPlayerViewController::videoPlayerWillLoadOnlineVideo(load, automatic);
    if (!automatic) {
        if (load) {
            LogCenterVideoPlayerExtend::loggingUserAllowedPreloadNextVideoWhenPlayingDownloadVideo();
        } else {
            LogCenterVideoPlayerExtend::loggingUserDeniedPreloadNextVideoWhenPlayingDownloadVideo();
            // A user's refusal is logged and ends here. With an automatic decision nothing is
            // logged, and the views are reset only if loading goes ahead.
            return;
        }
    }
    if (load) {
        destoryAdditionFunctionaltyView();
        if (m_navigationBar)
            m_navigationBar->resetRecommendedVideoListView();
    }
}

bool QMVideoPlayerViewController_iPad::playerShouldPlay()
{
    // The video waits until the advert player has reached Exited. An advert player that still
    // exists in that state no longer holds it back.
    if (m_advertPlayerVC && m_advertPlayerVC->playerState() != ASAdvertPlayerState::Exited)
        return false;
    return QMVideoPlayerViewController::playerShouldPlay();
}

void QMVideoPlayerViewController_iPad::playerPlaybackDidFailed(QMMoviePlayerControl* player)
{
    QMVideoPlayerViewController::playerPlaybackDidFailed(player);
    // Called after the base method so that the failed video gets its controls, with which the user
    // can try again or close it.
    showControlPanel();
    const int type = videoPlayerType();
    // The network message is kept for plays that needed the network: inline live plays, downloaded
    // videos and local plays are left out, and so is a failure that happens while the network is
    // up.
    if (type != (QMPlayerTypeLive | QMPlayerTypeInline) && type != QMPlayerTypeDownloaded && !hasNetwork()
        && !isLocaPlay())
        PlayerGrowlViewAddition::showPlayerGrowlViewWithMessage(QStringLiteral("网络异常"), 2.0);
    advertPlayerFinished();
    removeUserGuidanceOverlay();
}

bool QMVideoPlayerViewController_iPad::gestureRecognizerShouldBegin(platform::ui::GestureRecognizer* recognizer)
{
    const bool answer = QMVideoPlayerViewController::gestureRecognizerShouldBegin(recognizer);
    if (qobject_cast<platform::ui::TapGestureRecognizer*>(recognizer))
        return answer && !m_beingShowAd;
    if (qobject_cast<platform::ui::PinchGestureRecognizer*>(recognizer))
        return answer && !m_shareBoardShowing && !m_isShowingLoginBoard;
    if (qobject_cast<platform::ui::PanGestureRecognizer*>(recognizer)) {
        View* panel = m_controlPanel ? m_controlPanel->view() : nullptr;
        // The panel must be a direct child of the overlay, since its frame is compared with a
        // touch point measured in the overlay's coordinates.
        if (answer && overlay() && !overlay()->isHidden() && panel && panel->superview() == overlay()) {
            const platform::ui::Point at = recognizer->locationInView(overlay());
            // Drags that start on the panel are left to its own controls. With the panel's top at
            // 700, a touch at 710 is refused, while one at 700 or 650 may begin. Only the height
            // counts, so the refusal covers the full width below that line.
            if (at.y > panel->frame().y())
                return false;
        }
        return answer;
    }
    return answer;
}
