// The login board opened from inside the player for a stated reason and the
// action it carries on with after the login; and related-video play.
#include "Class/VideoPlayer/QMVideoPlayerTracker+QM_iPad.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad+Entry.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "modules/VideoPlayer/QMVideoPlayerTracker.h"

// ==================================================================== login board

void QMVideoPlayerViewController_iPad::showLoginBoard(int reason)
{
    if (platform::service<QMPlayerUserCenter>()->currentUserIsValid())
        return;
    // The board lays itself over the player, which waits under it.
    m_showLoginBoardReason = reason;
    m_isShowingLoginBoard = true;
    const auto shell = platform::service<QMPlayerAppShell>();
    const platform::GuardRef alive = guard().ref();
    m_loginObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kLoginViewDidRemoveUI), nullptr, [alive, this](const platform::Notification&) {
            if (alive.alive())
                loginViewDidRemoveUI();
        });
    if (viewMode() == 1) {
        shell->showLoginViewWithController(this, view(), QString());
    } else {
        platform::ui::ViewController* tabs = shell->tabBarController();
        shell->showLoginViewWithController(tabs, tabs ? tabs->view() : nullptr, QString());
    }
}

void QMVideoPlayerViewController_iPad::loginViewDidRemoveUI()
{
    m_loginObserver.reset();
    const bool valid = platform::service<QMPlayerUserCenter>()->currentUserIsValid();
    const int reason = m_showLoginBoardReason;
    // The board lifted its cover before it said it went, while its advert
    // still waited on the flag cleared here: the advert plays on now. A
    // play does nothing while another panel lies over the player.
    if (m_isShowingLoginBoard) {
        m_isShowingLoginBoard = false;
        if (valid && isBeingShowed()) {
            if (reason == LoginReasonSkipAdvert) {
                checkUserIsVIP();
            } else if (reason == LoginReasonShare) {
                playerPlay();
                shareAlbum();
            }
        } else {
            playerPlay();
        }
        if (reason == LoginReasonFavouriteOrSubscribe && m_settingAdditionView) {
            m_settingAdditionView->addFavouriteVideo();
            m_settingAdditionView->addSubscribeVideo();
        }
    }
    m_showLoginBoardReason = LoginReasonNone;
}

void QMVideoPlayerViewController_iPad::closeLoginBoard()
{
    m_showLoginBoardReason = LoginReasonNone;
}

// ==================================================================== related videos

void QMVideoPlayerViewController_iPad::playRecommandCategoryVideo(const VideoAlbumPtr& album,
                                                                  std::function<void()> completion)
{
    if (!album)
        return;
    const auto current = tabletVideoManager();
    auto manager = QMPlayerVideoManager::create<QMPlayerVideoManager_iPad>(
        album, current ? current->playerType() : QMPlayerTypeOnline, current ? current->userInfo() : QVariantMap());
    playVideoWithManager(QMVideoPlayerViewController_iPadEntry::playRequestWithManager(manager), std::move(completion));
    m_beWillLoadRecommenedVideo = true;
    QM_iPad::videoPlayerActionTrack(QMVideoPlayerTracker::currentPlayerTracker(), QM_iPad::QMPlayActionFromList);
}

void QMVideoPlayerViewController_iPad::videoPlayerRecommenedVideoDidLoad()
{
    if (!m_beWillLoadRecommenedVideo)
        return;
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(QMVPVideoPlayerViewControllerNotificationDidPlayRecommendedVideo), this);
    m_beWillLoadRecommenedVideo = false;
}
