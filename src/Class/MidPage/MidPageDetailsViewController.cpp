/*
 * Puts together the play window, the information panel and the list window, and passes the album's
 * load results on to them and to the tool bar. reloadData() registers the page as the album's
 * observer and starts the loads; the answers come back to the videoAlbumLoad methods, which record
 * them in a result mask and end in finishLoadVideoInfoWithSuccess(). Observation stops once both
 * the album information and the usage data have succeeded or failed. From viewDidLoad() on, player
 * notifications keep the list, the title and the tool bar in step with the video being played.
 * Without an album reloadData() does nothing.
 */
#include "Class/MidPage/MidPageDetailsViewController.h"

#include "Class/Controller/VideoPlayerController/BasicVideoController.h"
#include "Class/MidPage/MidPageParts.h"
#include "Class/MidPage/MidPageSkeletonViewController.h"
#include "Class/MidPage/PlayWindowController.h"
#include "Class/MidPage/VideoListRecommendWindowController.h"
#include "Class/VideoPlayer/QMPlayerVideoManager_iPad.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/LogCenter/LogCenter+Player.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/foundation/Services.h"
#include "platform/ui/View.h"

#include <utility>

using namespace platform::ui;

namespace {

constexpr double kDetailsWidth = 1024;
constexpr double kDetailsHeight = 645;
// The window spans 299 to 1019 across and 12 to 417 down, inside the 1024 by 645 page.
const Rect kDetailsPlayWindowFrame(299, 12, 720, 405);
// A 290-point panel placed here ends at 293, which leaves 6 points before the play window.
const Point kDetailsInfoPanelOrigin(3, 10);

} // namespace

MidPageDetailsViewController::MidPageDetailsViewController() = default;

MidPageDetailsViewController::~MidPageDetailsViewController()
{
    // Asking first avoids creating the shared animation object only to detach from it.
    if (AnimationController::hasInstance()) {
        const auto flight = AnimationController::sharedInstance();
        // A flight that reports to another delegate is left alone.
        if (flight->delegate() == this) {
            flight->setBStopAnimating(true);
            flight->setDelegate(nullptr);
        }
    }
    // Runs while the children and the album still exist: it cancels the children's loads and
    // removes this page from the album's observers. The base destructor releases the album
    // afterwards.
    cancelLoadingData();
    m_observers.clear();
    m_seriesUpdateObserver = {};
    // The list window points back to this page, so the link is cut before the window is destroyed.
    if (m_videoListRcmdWndCtrl)
        m_videoListRcmdWndCtrl->setSuperViewCtrl(nullptr);
    m_infoCommentPanelViewCtrl.reset();
    m_videoListRcmdWndCtrl.reset();
    m_playWindowCtrl.reset();
}

void MidPageDetailsViewController::setOperationBarCtrl(MidPageToolBarViewController* bar)
{
    m_operationBarCtrl = bar;
}

MidPageToolBarViewController* MidPageDetailsViewController::operationBarCtrl() const
{
    return m_operationBarCtrl.data();
}

void MidPageDetailsViewController::loadView()
{
    auto* root = new View(Rect(0, 0, kDetailsWidth, kDetailsHeight));
    root->setBackgroundColor(Qt::transparent);
    setView(root);
}

void MidPageDetailsViewController::viewDidLoad()
{
    MidPageCommonViewController::viewDidLoad();
    registerNotifications();
}

void MidPageDetailsViewController::viewDidAppear(bool animated)
{
    MidPageCommonViewController::viewDidAppear(animated);
    // The player is reloaded on appearing only after a successful load has given it its album.
    if (m_playerDataPrepared && m_playWindowCtrl)
        m_playWindowCtrl->reloadData();
    // Shown again, the page asks again for what the service did not give.
    if (m_infoCommentPanelViewCtrl)
        m_infoCommentPanelViewCtrl->reloadFailedData();
}

void MidPageDetailsViewController::viewDidDisappear(bool animated)
{
    MidPageCommonViewController::viewDidDisappear(animated);
    // A page covered by a controller it presented itself will be seen again, so its loads go on;
    // otherwise they are cancelled.
    if (!presentedViewController())
        cancelLoadingData();
}

// ------------------------------------------------------------------ album and layout

void MidPageDetailsViewController::setVideoAlbum(const VideoAlbumPtr& album)
{
    if (album == videoAlbum())
        return;
    // The observed album is kept as a bare pointer, so observation has to end before the base
    // class lets go of the old album, which may be its last owner.
    stopObservingAlbum();
    MidPageCommonViewController::setVideoAlbum(album);
    // The tool bar, panel and list window get the album at once; the play window gets it only when
    // a load has succeeded.
    if (m_operationBarCtrl)
        m_operationBarCtrl->setVideoAlbum(album);
    if (m_infoCommentPanelViewCtrl)
        m_infoCommentPanelViewCtrl->setVideoAlbum(album);
    if (m_videoListRcmdWndCtrl)
        m_videoListRcmdWndCtrl->setVideoAlbum(album);
}

void MidPageDetailsViewController::setupUi()
{
    View* root = view();
    // A repeated call keeps the existing play window and only places it again.
    if (!m_playWindowCtrl) {
        m_playWindowCtrl = std::make_unique<PlayWindowController>();
        m_playWindowCtrl->setParentViewController(superViewCtrl());
        m_playWindowCtrl->setBaseSkeletonVC(baseSkeletonVC());
    }
    m_playWindowCtrl->view()->setFrame(kDetailsPlayWindowFrame);
    root->addSubview(m_playWindowCtrl->view());
    // Comes last, because the list window is placed by the play window's height and put beneath
    // it.
    makeListWindowAndInfoPanel();
}

void MidPageDetailsViewController::makeListWindowAndInfoPanel()
{
    View* root = view();
    if (!m_infoCommentPanelViewCtrl) {
        m_infoCommentPanelViewCtrl = platform::service<MidPageParts>()->makeInfoPanel();
        // When the parts service supplies no panel, a bare one takes its place, so the layout
        // below has a width to work with.
        if (!m_infoCommentPanelViewCtrl)
            m_infoCommentPanelViewCtrl = std::make_unique<BasicInfoCommentPanelViewController>();
        m_infoCommentPanelViewCtrl->setBaseSkeletonVC(baseSkeletonVC());
        m_infoCommentPanelViewCtrl->setVideoAlbum(videoAlbum());
    }
    if (!m_videoListRcmdWndCtrl) {
        m_videoListRcmdWndCtrl = std::make_unique<VideoListRecommendWindowController>();
        m_videoListRcmdWndCtrl->setBaseSkeletonVC(baseSkeletonVC());
    }
    View* panel = m_infoCommentPanelViewCtrl->view();
    const double panelWidth = panel->frame().width();
    // Without a play window the height is 0 and the list window takes the full height of the page.
    const double playHeight = m_playWindowCtrl ? m_playWindowCtrl->view()->frame().height() : 0;
    m_videoListRcmdWndCtrl->setVideoAlbum(videoAlbum());
    m_videoListRcmdWndCtrl->setSuperViewCtrl(this);
    const Rect bounds = root->bounds();
    // With a 290-point panel and a 405-point play window in a 1024 by 645 page this gives x 290, y
    // 405, width 734 and height 240.
    m_videoListRcmdWndCtrl->view()->setFrame(
        Rect(panelWidth, playHeight, bounds.width() - panelWidth, bounds.height() - playHeight));
    // The play window starts at 12 and ends at 417, so it overlaps the first 12 points of the list
    // window, which therefore has to lie beneath it.
    if (m_playWindowCtrl)
        root->insertSubviewBelow(m_videoListRcmdWndCtrl->view(), m_playWindowCtrl->view());
    else
        root->addSubview(m_videoListRcmdWndCtrl->view());
    // The list window builds its content only after its frame is set.
    m_videoListRcmdWndCtrl->setupUi();
    const Rect own = panel->frame();
    panel->setFrame(Rect(kDetailsInfoPanelOrigin.x, kDetailsInfoPanelOrigin.y, own.width(), own.height()));
    // Added after the list window, so the panel lies above it where the two meet: a 290-point
    // panel reaches 293, while the list starts at 290.
    root->addSubview(panel);
}

// ------------------------------------------------------------------ loading

void MidPageDetailsViewController::observeAlbum()
{
    const VideoAlbumPtr album = videoAlbum();
    // Repeated loads of the same album do not register the page twice.
    if (!album || m_observedAlbum == album.get())
        return;
    stopObservingAlbum();
    album->addObserver(this);
    // A bare pointer that does not keep the album alive; it holds good because the base class owns
    // the album for as long as it is observed.
    m_observedAlbum = album.get();
}

void MidPageDetailsViewController::stopObservingAlbum()
{
    if (m_observedAlbum)
        m_observedAlbum->removeObserver(this);
    m_observedAlbum = nullptr;
}

void MidPageDetailsViewController::reloadData()
{
    const VideoAlbumPtr album = videoAlbum();
    if (!album)
        return;
    // An album id leads to the album's information; a single video without one is asked for by
    // itself. Observation starts before the load, so an answer that comes at once is not missed.
    if (album->aid >= 1) {
        observeAlbum();
        album->loadAlbumInfo();
    } else if (album->isSingleVideoAlbum()) {
        observeAlbum();
        album->loadSingleVideoItem();
    }
    // Draws the information block with what the album already holds, before any answer comes.
    if (m_infoCommentPanelViewCtrl)
        m_infoCommentPanelViewCtrl->reloadBasicInfoData();
    // For a single video with an album id the usage data is asked for later, when the album
    // information has arrived.
    if (!album->isSingleVideoAlbum())
        album->loadUsingData();
}

void MidPageDetailsViewController::videoAlbumLoadAlbumInfo(VideoAlbum& album, const VideoAlbumInfoPtr&, bool success)
{
    if (!isBodyAlbum(album))
        return;
    if (!success) {
        m_dataRequestingResultMask |= MidPageDataAlbumInfoFailed;
        finishLoadVideoInfoWithSuccess(false);
        stopObservingAlbumWhenDone();
        return;
    }
    showTitle();
    // Success clears an earlier failure bit, so a retried load does not count as both.
    m_dataRequestingResultMask = (m_dataRequestingResultMask & ~MidPageDataAlbumInfoFailed) | MidPageDataAlbumInfoLoaded;
    // Asked for before the check below; the usage bits are still open until it answers, so the
    // page goes on observing.
    if (album.isSingleVideoAlbum())
        album.loadUsingData();
    finishLoadVideoInfoWithSuccess(true);
    stopObservingAlbumWhenDone();
}

void MidPageDetailsViewController::videoAlbumLoadVideoItem(VideoAlbum& album, const VideoItemPtr&, int, bool success)
{
    if (!isBodyAlbum(album))
        return;
    if (!success) {
        finishLoadVideoInfoWithSuccess(false);
        return;
    }
    // A single video of an album waits for the album's information.
    if (album.isSingleVideoAlbum() && album.aid > 0 && album.albumInfoLoadStatus() != VideoAlbumLoadStatusLoaded) {
        album.loadAlbumInfo();
        // The end is left to videoAlbumLoadAlbumInfo(), which finishes the load when the
        // information comes.
        return;
    }
    finishLoadVideoInfoWithSuccess(true);
}

void MidPageDetailsViewController::videoAlbumLoadUsingData(VideoAlbum& album, const VideoAlbumUsingData&, bool success)
{
    if (!isBodyAlbum(album))
        return;
    if (success) {
        m_dataRequestingResultMask = (m_dataRequestingResultMask & ~MidPageDataUsingDataFailed) | MidPageDataUsingDataLoaded;
        if (m_infoCommentPanelViewCtrl)
            m_infoCommentPanelViewCtrl->reloadBasicInfoData();
    } else {
        // Missing usage data is only recorded; the page does not show it as a failed load.
        m_dataRequestingResultMask |= MidPageDataUsingDataFailed;
    }
    stopObservingAlbumWhenDone();
}

void MidPageDetailsViewController::stopObservingAlbumWhenDone()
{
    const unsigned info = MidPageDataAlbumInfoLoaded | MidPageDataAlbumInfoFailed;
    const unsigned usage = MidPageDataUsingDataLoaded | MidPageDataUsingDataFailed;
    // Each load is over once either of its two bits is set: information failed and usage loaded
    // ends the observation, while information loaded alone keeps it going.
    if ((m_dataRequestingResultMask & info) && (m_dataRequestingResultMask & usage))
        stopObservingAlbum();
}

void MidPageDetailsViewController::finishLoadVideoInfoWithSuccess(bool success)
{
    if (!success) {
        // Remembered so that the next success knows there is an error to clear.
        m_loadFailureShown = true;
        if (m_playWindowCtrl)
            m_playWindowCtrl->loadingDataErr();
        // Nothing waits any longer: the information block shows that it has
        // nothing, the episode list its network error, and the tool bar
        // offers no download.
        if (m_infoCommentPanelViewCtrl)
            m_infoCommentPanelViewCtrl->reloadBasicInfoData();
        if (m_videoListRcmdWndCtrl)
            m_videoListRcmdWndCtrl->loadingDataErr();
        if (m_operationBarCtrl)
            m_operationBarCtrl->reloadDownloadBtState();
        return;
    }
    const VideoAlbumPtr album = videoAlbum();
    // A load that succeeds after a failure clears what the failure left: the
    // play window's tip (below, or here when the player is not restarted)
    // and the comments that could not be had.
    const bool recovered = std::exchange(m_loadFailureShown, false);
    if (recovered && m_playWindowCtrl)
        m_playWindowCtrl->loadingDataRecovered();
    if (m_infoCommentPanelViewCtrl) {
        // After a failure, or for a single video, the whole panel loads again; otherwise only the
        // basic information is redrawn.
        if (recovered || (album && album->isSingleVideoAlbum()))
            m_infoCommentPanelViewCtrl->reloadData();
        else
            m_infoCommentPanelViewCtrl->reloadBasicInfoData();
    }
    if (m_playWindowCtrl) {
        m_playWindowCtrl->setVideoAlbum(album);
        // After refreshWithVideoAlbum() the play window is given the new album but is not
        // reloaded, so this page does not restart what is playing.
        if (!m_refresh) {
            m_playerDataPrepared = true;
            m_playWindowCtrl->reloadData();
        }
    }
    // Reset first, so a load that brings the needed data also ends an earlier postponement.
    m_shouldRefreshSubscribeStateWhenPlaying = false;
    const int updates = album && album->albumInfo ? album->albumInfo->videoUpdateCount : 0;
    // The subscribe button needs an update count or a list of videos. If neither is known yet, its
    // refresh is put off until the player has loaded a video.
    if (updates != 0 || (album && album->videoItemsCount() != 0)) {
        if (m_operationBarCtrl)
            m_operationBarCtrl->reloadSubscribeBtState();
    } else {
        m_shouldRefreshSubscribeStateWhenPlaying = true;
    }
    if (m_operationBarCtrl) {
        m_operationBarCtrl->reloadDownloadBtState();
        m_operationBarCtrl->reloadShareBtState();
    }
}

void MidPageDetailsViewController::retryLoadingData()
{
    // The failed loads run again: their ends are not known any longer.
    m_dataRequestingResultMask &= ~(MidPageDataAlbumInfoFailed | MidPageDataUsingDataFailed);
    reloadData();
}

void MidPageDetailsViewController::cancelLoadingData()
{
    if (m_infoCommentPanelViewCtrl)
        m_infoCommentPanelViewCtrl->cancelLoadingData();
    if (m_playWindowCtrl)
        m_playWindowCtrl->cancelLoadingData();
    if (m_videoListRcmdWndCtrl)
        m_videoListRcmdWndCtrl->cancelLoadingData();
    // Later answers from the album no longer reach this page; the next reloadData() registers it
    // again.
    stopObservingAlbum();
}

// ------------------------------------------------------------------ following the player

void MidPageDetailsViewController::registerNotifications()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    // The handlers share a guarded pointer and do nothing once the page is gone.
    QPointer<MidPageDetailsViewController> self(this);
    m_observers.push_back(center.addObserver(
        kVideoListPlayCurrentVideoNoti, nullptr, [self](const platform::Notification& note) {
            if (!self || !self->m_playWindowCtrl)
                return;
            const QVariant value = note.userInfo.value(QStringLiteral("indexPath"));
            // A notification without a usable index path is ignored.
            if (!value.canConvert<VideoIndexPath>())
                return;
            const VideoIndexPath path = value.value<VideoIndexPath>();
            self->m_playWindowCtrl->playSelectedVideoWithIndexPath(path);
            const VideoAlbumPtr album = self->videoAlbum();
            const VideoItemPtr item = album ? album->videoItemAtIndexPath(path) : nullptr;
            // An album or video that cannot be found is logged with id 0.
            LogCenterVideoDetailExtend::loggingMiddlePageClickVideoListVideoWithAid(
                QString::number(album ? album->aid : 0), QString::number(item ? item->vid : 0));
        }));
    m_observers.push_back(center.addObserver(
        QMPlayerVideoManagerNotificationVideoStateDidChange, nullptr, [self](const platform::Notification& note) {
            const VideoAlbumPtr album = self ? self->videoAlbum() : nullptr;
            if (!album)
                return;
            const int aid = note.userInfo.value(QMPlayerVideoManagerNotificationKeyAlbumeID).toInt();
            // Only a change in this page's own album matters, and only when it has several videos
            // to list.
            if (aid != album->aid || !album->hasMultipleVideoItems())
                return;
            // The cached lists go first, so that playedVideos() called during the refresh reads
            // the new state.
            self->dropPlayedVideos();
            if (self->m_videoListRcmdWndCtrl)
                self->m_videoListRcmdWndCtrl->refreshVideoList();
        }));
    // The list below the player waits for its video; when it fails, the
    // list stops waiting.
    m_observers.push_back(center.addObserver(QMVideoPlayerVideoItemPlaybackDidFailedNotfication, nullptr,
                                             [self](const platform::Notification&) {
                                                 if (self && self->m_videoListRcmdWndCtrl)
                                                     self->m_videoListRcmdWndCtrl->playerVideoFailed();
                                             }));
    m_observers.push_back(center.addObserver(QMVideoPlayerVideoItemDidLoadNotification, nullptr,
                                             [self](const platform::Notification&) {
                                                 if (self)
                                                     self->playerVideoItemDidLoad();
                                             }));
    // A player that closes leaves the album on the episode it held last
    // (one asked for and never prepared does not stay): the list and the
    // title follow it.
    m_observers.push_back(center.addObserver(QMVideoPlayerViewControllerHasBeenClosedNotification, nullptr,
                                             [self](const platform::Notification&) {
                                                 if (!self)
                                                     return;
                                                 if (self->m_videoListRcmdWndCtrl)
                                                     self->m_videoListRcmdWndCtrl->refreshVideoList();
                                                 self->showTitle();
                                             }));
    m_observers.push_back(center.addObserver(QMVideoPlayerScreenDidEnterInlineNotification, nullptr,
                                             [self](const platform::Notification&) {
                                                 if (self)
                                                     self->locateVideoList();
                                             }));
    observeSeriesUpdate();
}

// Registers for the end of a series update under a token of its own, apart from m_observers,
// because it serves once: locateVideoList() drops it, and refreshWithVideoAlbum() sets it up
// again.
void MidPageDetailsViewController::observeSeriesUpdate()
{
    QPointer<MidPageDetailsViewController> self(this);
    // The old token is released before the new one is made, so two handlers are never registered
    // together.
    m_seriesUpdateObserver = {};
    m_seriesUpdateObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QMPlayerVideoManagerNotificationNameVideoSeriesUpdateFinished, nullptr, [self](const platform::Notification&) {
            if (self)
                self->locateVideoList();
        });
}

void MidPageDetailsViewController::playerVideoItemDidLoad()
{
    dropPlayedVideos();
    // The video came from the service: the comments it failed to give
    // before are asked for again.
    if (m_infoCommentPanelViewCtrl)
        m_infoCommentPanelViewCtrl->reloadFailedData();
    if (m_videoListRcmdWndCtrl) {
        // Until the list has been moved to the current video once, this refresh is skipped;
        // locateVideoList() makes that first move.
        if (m_isLocatedVideo)
            m_videoListRcmdWndCtrl->refreshVideoList();
        m_videoListRcmdWndCtrl->reloadRemommendVideos();
    }
    showTitle();
    if (m_operationBarCtrl) {
        // Makes up for the refresh that finishLoadVideoInfoWithSuccess() put off. The flag stays
        // set until the next successful load decides again.
        if (m_shouldRefreshSubscribeStateWhenPlaying)
            m_operationBarCtrl->reloadSubscribeBtState();
        m_operationBarCtrl->reloadFavouriteBtState();
    }
}

void MidPageDetailsViewController::locateVideoList()
{
    if (m_videoListRcmdWndCtrl)
        m_videoListRcmdWndCtrl->locateCurrentPageAndCurrentIndexWithVideoAlbum(videoAlbum());
    m_isLocatedVideo = true;
    // The list is now in place, so a later series update does not move it again.
    m_seriesUpdateObserver = {};
}

void MidPageDetailsViewController::refreshWithVideoAlbum(const VideoAlbumPtr& album)
{
    // The bits describe the loads of the previous album and would end the observation of the new
    // one too early.
    m_dataRequestingResultMask = 0;
    // Tells finishLoadVideoInfoWithSuccess() to leave the player running.
    m_refresh = true;
    observeSeriesUpdate();
    // The list window and the panel are built anew for the album, not refilled. Each one cancels
    // its loads and leaves the view tree before it is destroyed, and both are gone before
    // setVideoAlbum() passes the album on.
    if (m_videoListRcmdWndCtrl) {
        m_videoListRcmdWndCtrl->cancelLoadingData();
        m_videoListRcmdWndCtrl->view()->removeFromSuperview();
        m_videoListRcmdWndCtrl.reset();
    }
    if (m_infoCommentPanelViewCtrl) {
        m_infoCommentPanelViewCtrl->cancelLoadingData();
        m_infoCommentPanelViewCtrl->view()->removeFromSuperview();
        m_infoCommentPanelViewCtrl.reset();
    }
    setVideoAlbum(album);
    // Needs the new album in place, since the new children take it from videoAlbum().
    makeListWindowAndInfoPanel();
    reloadData();
    // Otherwise this happens when the player loads a video, which this refresh does not cause.
    if (m_videoListRcmdWndCtrl)
        m_videoListRcmdWndCtrl->reloadRemommendVideos();
}

void MidPageDetailsViewController::closePlayer()
{
    // The handlers go before the player closes, so its closing notification no longer refreshes
    // the list or the title here.
    m_observers.clear();
    m_seriesUpdateObserver = {};
    if (m_playWindowCtrl)
        m_playWindowCtrl->closePlayer();
}

QImage MidPageDetailsViewController::duplicateViewImage()
{
    return view()->snapshot();
}

// ------------------------------------------------------------------ played videos

QVariantList MidPageDetailsViewController::playedVideos()
{
    // Read once and kept until dropPlayedVideos(). An empty result is kept as well, so an album
    // with nothing played is not looked up on each call.
    if (!m_playedVideos) {
        const VideoAlbumPtr album = videoAlbum();
        m_playedVideos = BasicVideoController::sharedInstance()->getVideoesPlayedByAid(album ? album->aid : 0)
                             .value_or(QVariantList());
    }
    return *m_playedVideos;
}

QVariantList MidPageDetailsViewController::playedVideosWithVid()
{
    // Cached apart from playedVideos(), since it comes from a separate query, but dropped together
    // with it.
    if (!m_playedVideosWithVid) {
        const VideoAlbumPtr album = videoAlbum();
        m_playedVideosWithVid =
            BasicVideoController::sharedInstance()->getVideoesPlayedWithVidByAid(album ? album->aid : 0)
                .value_or(QVariantList());
    }
    return *m_playedVideosWithVid;
}

void MidPageDetailsViewController::dropPlayedVideos()
{
    m_playedVideos.reset();
    m_playedVideosWithVid.reset();
}

void MidPageDetailsViewController::showTitle()
{
    MidPageSkeletonPage* skeleton = baseSkeletonVC();
    // Without a page shell or an album the title stays as it is.
    if (const VideoAlbumPtr album = videoAlbum(); skeleton && album)
        skeleton->showTitleOfAlbum(*album);
}

// ------------------------------------------------------------------ the fly animation

void MidPageDetailsViewController::animationDidStart()
{
    // Touches are off while the picture flies; animationDidStop() turns them on again.
    view()->setUserInteractionEnabled(false);
}

void MidPageDetailsViewController::animationDidStop()
{
    // The flown picture was made for the flight alone: it goes with its end.
    if (View* flown = AnimationController::sharedInstance()->srcView())
        flown->removeAndDelete();
    view()->setUserInteractionEnabled(true);
}
