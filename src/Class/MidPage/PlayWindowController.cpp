/*
 * Builds a window around one holder view and steers the shared player's inline playback inside it.
 * The reload methods, a tap on the play button and the choice of an episode while no inline player
 * is showing lead to startInlinePlayback, which hands the album and a map of options to the
 * player. There m_videoPlayerBingShow lets one start through and blocks further ones until another
 * method clears it. A failed load swaps the play button for a message, and the next start with an
 * album swaps them back. The child views are held in QPointers, which empty themselves when a view
 * is deleted.
 */
#include "Class/MidPage/PlayWindowController.h"

#include "Class/MidPage/MidPageSkeletonViewController.h"
#include "Class/View/CustomNetWorkErrTipView.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad+Entry.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/LogCenter/LogCenter+Player.h"
#include "modules/Utility/Classes/GrowlView/QVLoadingView.h"
#include "modules/VideoPlayer/QMVideoPlayerHostView.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;

namespace {

constexpr double kPlayWindowWidth = 720;
constexpr double kPlayWindowHeight = 405;
// In the cover's coordinates, which match the holder's because the cover is created with the
// holder's bounds.
const Point kPlayWindowIndicatorCentre(360, 273);
const Rect kPlayWindowFramePictures(-4, 0, 728, 402);
// Centred across the window: 253 + 214 / 2 = 360, half of 720. Its lower edge, 141 + 90 = 231,
// sets where the play button starts, at 231 + 4 = 235.
const Rect kPlayWindowLogoFrame(253, 141, 214, 90);
constexpr double kPlayWindowButtonSide = 90;
constexpr double kPlayWindowButtonGap = 4;

} // namespace

PlayWindowController::PlayWindowController() = default;

// The player goes first, since recognising it as this window's own needs the holder pointer.
// closePlayer may also take the cover off the holder, and a cover without a superview is then
// deleted by the last call.
PlayWindowController::~PlayWindowController()
{
    closePlayer();
    m_observers.clear();
    releaseLoadingCover();
}

// A cover that still has a superview is left alone here, because it goes with the holder; deleting
// it is this class's task only while it is detached.
void PlayWindowController::releaseLoadingCover()
{
    // The cover is kept off screen between loads; then the window holds it.
    if (m_loadingView && !m_loadingView->superview())
        delete m_loadingView.data();
}

void PlayWindowController::loadView()
{
    auto* root = new View(Rect(0, 0, kPlayWindowWidth, kPlayWindowHeight));
    root->setBackgroundColor(Qt::transparent);

    const Image line = Image::named(QStringLiteral("PlayerInLine-PostLine.png"));
    const Image shadow = Image::named(QStringLiteral("PlayerInLine-PostShadow.png"));
    auto* shadowView = new ImageView(kPlayWindowFramePictures);
    // Only the middle of the picture stretches: 10 points at the left end and half the height at
    // the top keep their shape.
    shadowView->setImage(shadow.stretchable(10, int(shadow.size().height / 2)));
    root->addSubview(shadowView);
    m_shadowView = shadowView;

    auto* holder = new View(Rect(0, 0, kPlayWindowWidth, kPlayWindowHeight - 5));
    holder->setBackgroundColor(Qt::black);
    root->addSubview(holder);
    m_playerHolder = holder;

    auto* logo = new ImageView(kPlayWindowLogoFrame);
    logo->setImage(Image::named(QStringLiteral("Default-Logo.png")));
    logo->setContentMode(ContentMode::ScaleAspectFit);
    holder->addSubview(logo);
    m_logoImageView = logo;

    auto* boundsView = new ImageView(kPlayWindowFramePictures);
    boundsView->setImage(line.stretchable(10, int(line.size().height / 2)));
    // This picture lies above the holder, so it must let touches through to the play button and
    // the player beneath.
    boundsView->setUserInteractionEnabled(false);
    root->addSubview(boundsView);
    m_boundsView = boundsView;

    // The button stands under the logo, so that it never covers the
    // product's name in it.
    auto* button = new Button(Rect((kPlayWindowWidth - kPlayWindowButtonSide) / 2,
                                   kPlayWindowLogoFrame.maxY() + kPlayWindowButtonGap, kPlayWindowButtonSide,
                                   kPlayWindowButtonSide));
    button->setImage(Image::named(QStringLiteral("Homepage-Focus-Play-Normal.png")));
    button->setImage(Image::named(QStringLiteral("Homepage-Focus-Play-Highlighted.png")), ControlStateHighlighted);
    button->addTarget(this, &PlayWindowController::playVideo, ControlEventTouchUpInside);
    holder->addSubview(button);
    m_playButton = button;

    // If the view is loaded a second time, a detached cover from the first load would be lost once
    // m_loadingView is overwritten, so it is deleted before that.
    releaseLoadingCover();
    auto* cover = new View(holder->bounds());
    cover->setBackgroundColor(QColor(0, 0, 0, 180));
    m_loadingView = cover;

    setView(root);
}

void PlayWindowController::viewDidLoad()
{
    MidPageCommonViewController::viewDidLoad();
    auto& center = platform::NotificationCenter::defaultCenter();
    // The handlers capture a QPointer instead of this, so a call after the controller is gone
    // finds null and does nothing.
    QPointer<PlayWindowController> self(this);
    m_observers.push_back(center.addObserver(
        QMVPVideoPlayerViewControllerNotificationDidPlayRecommendedVideo, nullptr,
        [self](const platform::Notification&) {
            auto* skeleton = self ? qobject_cast<MidPageSkeletonPage*>(self->m_parentViewController.data()) : nullptr;
            if (!skeleton)
                return;
            // The album is read from the shared player's manager, not from the notification;
            // without a player or a manager the page stays as it is.
            QMVideoPlayerViewController* player = QMVideoPlayerViewController::defaultVideoPlayer();
            if (const QMPlayerDataManagerPtr request = player ? player->videoManager() : nullptr)
                skeleton->refreshWithVideoAlbum(request->videoAlbum());
        }));
    m_observers.push_back(center.addObserver(QMVideoPlayerViewControllerHasBeenClosedNotification, nullptr,
                                             [self](const platform::Notification&) {
                                                 if (!self)
                                                     return;
                                                 self->stopLoadingAnimation();
                                                 self->removeLoadingCover();
                                             }));
    // The cover shows until the player is on screen, unless a cellular
    // network makes the player ask first.
    auto& config = ConfigurationCenter::sharedCenter();
    const platform::NetworkStatus network = config.currentReachabilityStatus();
    // The alert style is asked for only on a cellular network; on others NotCellular stands in.
    const HugeFlowAlertStyle alertStyle =
        network == platform::ReachableViaWWAN ? config.getHugeFlowActionAlertStyle() : HugeFlowAlertStyle::NotCellular;
    // Wi-Fi shows the cover at once, and cellular shows it only with the style NotCellular or
    // GoAhead. With another style, or on a network status that is neither of the two, the cover
    // stays detached.
    if (m_loadingView
        && (network == platform::ReachableViaWiFi
            || (network == platform::ReachableViaWWAN
                && (alertStyle == HugeFlowAlertStyle::NotCellular || alertStyle == HugeFlowAlertStyle::GoAhead)))) {
        startLoadingAnimation();
        m_playerHolder->addSubview(m_loadingView);
    }
    // Stays disabled until loadingDataRecovered runs, which startInlinePlayback calls once there
    // is an album to play.
    m_playButton->setEnabled(false);
    m_playerHolder->setBackgroundColor(Qt::transparent);
    m_playerHolder->setAutoresizesSubviews(false);
}

// ------------------------------------------------------------------ inline playback

void PlayWindowController::reloadData()
{
    startInlinePlayback(true);
}

void PlayWindowController::reloadDataWithoutResume()
{
    startInlinePlayback(false);
}

// Without an album nothing changes, not even the flag, so a later call can still start playback.
void PlayWindowController::startInlinePlayback(bool resume)
{
    const VideoAlbumPtr album = videoAlbum();
    if (!album)
        return;
    // Comes before the flag check so that a failure message is cleared even when playback was
    // started earlier. It also loads the view, so m_playerHolder is set for the lines below.
    loadingDataRecovered();
    if (m_videoPlayerBingShow)
        return;
    m_videoPlayerBingShow = true;
    // Takes away the spinner only; the dark cover stays on the holder until the player closes or
    // loading fails.
    stopLoadingAnimation();
    QMVideoPlayerHostView::setParentViewController(m_playerHolder, m_parentViewController.data());
    QVariantMap userInfo;
    if (auto* skeleton = qobject_cast<MidPageSkeletonPage*>(m_parentViewController.data())) {
        if (!skeleton->enterPlayerSource().isNull())
            userInfo.insert(kUserInfoKeyPlayerSourceID, skeleton->enterPlayerSource());
        if (!skeleton->preID().isNull())
            userInfo.insert(kUserInfoKeyPlayerPreID, skeleton->preID());
    }
    // True only for a resuming start of an album with several videos; a single video or a chosen
    // episode gives false.
    userInfo.insert(kUserInfoKeyFindResumeIndexPath, resume && !album->isSingleVideoAlbum());
    QMVideoPlayerViewController_iPadEntry::showInlineVideoPlayerViewControllerWithVideoAlbum(m_playerHolder, album,
                                                                                            userInfo);
}

// An inline player that is already showing is switched to the new video in place; otherwise
// playback starts afresh. A path that matches no item changes nothing.
void PlayWindowController::playSelectedVideoWithIndexPath(const VideoIndexPath& path)
{
    const VideoAlbumPtr album = videoAlbum();
    const VideoItemPtr item = album ? album->videoItemAtIndexPath(path) : nullptr;
    if (!item)
        return;
    auto* player = QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController();
    if (QMVideoPlayerViewController::isBeingShowed() && (player->videoPlayerType() & QMPlayerTypeInline)) {
        // The source code is stored before the switch, so it is already in the manager when the
        // new video starts. The value is the first argument and the key the second.
        if (const auto manager = player->tabletVideoManager())
            manager->setUserInfoValue(QString::fromLatin1(kTmpSourceOfChosenEpisode),
                                      QString::fromLatin1(kUserInfoKeyTmpPlayerSourceID));
        player->playerPlayVideo(item->vid);
        return;
    }
    // The flag must be cleared or startInlinePlayback would return early, and the album must point
    // at the chosen video before the start. Starting without resume keeps the last played episode
    // from being looked up instead.
    m_videoPlayerBingShow = false;
    album->setCurrVid(item->vid);
    reloadDataWithoutResume();
}

void PlayWindowController::playVideo()
{
    // A tap must be able to start playback again after an earlier start, so the flag is cleared
    // before reloadData checks it.
    m_videoPlayerBingShow = false;
    const VideoAlbumPtr album = videoAlbum();
    if (!album)
        return;
    // The log entry takes the album's current item, then its single item; with neither, it gets an
    // empty title and the id 0.
    VideoItemPtr item = album->currVideoItem();
    if (!item)
        item = album->singleVideoItem;
    LogCenterVideoDetailExtend::loggingPlayInMiddlePageWithVideoQuality(
        ConfigurationCenter::sharedCenter().defaultPlayQuality(), item ? item->videoTitle : QString(),
        QString::number(album->aid), QString::number(item ? item->vid : 0), false);
    reloadData();
}

void PlayWindowController::loadingDataErr()
{
    // Loads the view if needed, so the pointers used below are set. It has to come first because
    // viewDidLoad may itself put up the cover and spinner that the next two calls remove.
    view();
    removeLoadingCover();
    stopLoadingAnimation();
    m_playButton->setEnabled(false);
    // Nothing can be played: the button would only sit over the logo.
    m_playButton->setHidden(true);
    // Repeated failures keep the one message already shown. In the 720 x 400 holder its centre is
    // (360, 200).
    if (!m_failureView) {
        auto* failure = new CustomNetWorkErrTipView(Rect(0, 0, 300, 170), CustomNetWorkErrTipView::ConnectionFailureTip,
                                                    QStringLiteral("抱歉，暂时无法获取该视频的信息"));
        const Rect holder = m_playerHolder->bounds();
        failure->setCenter(Point(holder.width() / 2, holder.height() / 2));
        m_playerHolder->addSubview(failure);
        m_failureView = failure;
    }
}

void PlayWindowController::loadingDataRecovered()
{
    view();
    m_playButton->setEnabled(true);
    m_playButton->setHidden(false);
    if (m_failureView)
        m_failureView->removeAndDelete();
}

// The player is shared and may be playing in another container, so it counts as this window's only
// if its container is this very holder. Before the view is loaded the holder is null and so is the
// result.
QMVideoPlayerViewController* PlayWindowController::playerPlayingHere() const
{
    QMVideoPlayerViewController* player = QMVideoPlayerViewController::defaultVideoPlayer();
    return m_playerHolder && player && player->containerView() == m_playerHolder.data() ? player : nullptr;
}

void PlayWindowController::closePlayer()
{
    QMVideoPlayerViewController* player = playerPlayingHere();
    if (!player)
        return;
    // Cleared so that a later reload can start playback again.
    m_videoPlayerBingShow = false;
    stopLoadingAnimation();
    removeLoadingCover();
    player->destoryVideoPlayerWithCompletion(nullptr);
}

// Detaches the cover without deleting it, so it can be shown again; from then on
// releaseLoadingCover has to free it.
void PlayWindowController::removeLoadingCover()
{
    if (m_loadingView)
        m_loadingView->removeFromSuperview();
}

void PlayWindowController::startLoadingAnimation()
{
    if (!m_loadingView)
        return;
    // stopLoadingAnimation deletes the spinner, so a new one is made at the next start; a start
    // while it is still there reuses it.
    if (!m_ind) {
        m_ind = ImageViewAdditions::activityIndicatorView();
        m_ind->setCenter(kPlayWindowIndicatorCentre);
    }
    m_loadingView->addSubview(m_ind);
    m_ind->startAnimating();
}

void PlayWindowController::stopLoadingAnimation()
{
    if (!m_ind)
        return;
    m_ind->stopAnimating();
    m_ind->removeAndDelete();
}
