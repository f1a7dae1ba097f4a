// The player's side of adverts: when to ask for a pre-roll advert, how the
// main video waits and the controls stay locked while it runs, how a member
// skips it, how its click-through opens, and the pause-advert picture.
#include "Class/VideoPlayer/GrowlView+PlayerGrowlViewAddition.h"
#include "Class/VideoPlayer/Logging.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "modules/VideoPlayer/QMPlayerCovers.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"

using platform::ui::Rect;
using platform::ui::View;

namespace {

// Accepts null, so the caller need not test each button of the panel.
void enable(platform::ui::Control* control, bool on)
{
    if (control)
        control->setEnabled(on);
}

} // namespace

// ==================================================================== the pre-roll advert

AdRequestItem QMVideoPlayerViewController_iPad::advertRequest(int type) const
{
    // Item and album may both be missing. The ids then become "0" and the duration "0.000000"; a
    // duration of 95 is written as "95.000000".
    const QMPlayerVideoItemPtr item = currentPlayerVideoItem();
    const VideoAlbumPtr album = videoManager() ? videoManager()->videoAlbum() : nullptr;
    AdRequestItem request;
    request.categoryID = QString::number(item ? item->aid : 0);
    request.videoID = QString::number(item ? item->vid : 0);
    request.videoDuration = QString::asprintf("%f", item ? double(item->duration) : 0.0);
    if (album && album->albumInfo) {
        request.cateCode = album->albumInfo->cateCode;
        request.videoArea = album->albumInfo->areaID;
    }
    // The pause picture names source "0" when the request has none.
    const QVariant source = playRequestUserInfo().value(QString::fromLatin1(kUserInfoKeyPlayerSourceID));
    // The condition covers both tests before the question mark: a pre-roll request without a
    // source sends an empty text, not "0".
    request.source = source.isValid() || type == ASAdvertTypePreRoll ? source.toString() : QStringLiteral("0");
    request.setAdvertType(type);
    return request;
}

bool QMVideoPlayerViewController_iPad::shouldLoadAdvert()
{
    // The order matters, because checkUserIsVIP does more than test: it can resume playback and
    // end a running advert. For a live play it is not reached.
    if (isLivePlay() || checkUserIsVIP() || isLocaPlay() || isSingingContest())
        return false;
    return true;
}

// Begins by ending whatever advert is still there, so one request and one advert player exist at a
// time. The answer arrives in advertManagerRequestFinished.
void QMVideoPlayerViewController_iPad::tryLoadAdvert()
{
    advertPlayerFinished();
    const auto manager = platform::service<ASAdvertManager>();
    if (!manager->shouldLoadAdvert(ASAdvertTypePreRoll))
        return;
    const platform::GuardRef alive = guard().ref();
    // Registered before the request is sent, so that an answer delivered during the call is not
    // missed. The guard is tested before the screen is used, as the notification may come after
    // its end.
    m_advertRequestObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ASAdvertManagerNotificationAdRequestFinished), nullptr,
        [alive, this](const platform::Notification& note) {
            if (alive.alive())
                advertManagerRequestFinished(note);
        });
    manager->requestAdvertInfo(advertRequest(ASAdvertTypePreRoll));
    // Follows m_beingShowAd, which is already set if the answer came during the request.
    forbidVideoControlWhenAd();
}

void QMVideoPlayerViewController_iPad::advertManagerRequestFinished(const platform::Notification& note)
{
    // One answer is taken per request; the observer goes before anything else is decided.
    m_advertRequestObserver.reset();
    if (note.userInfo.isEmpty())
        return;
    const ASAdvertItemList adverts =
        note.userInfo.value(QString::fromLatin1(ASAdvertManagerNotificationKeyAdvertInfo)).value<ASAdvertItemList>();
    const int type = note.userInfo.value(QString::fromLatin1(ASAdvertManagerNotificationKeyAdvertType)).toInt();
    // Up to here nothing on the screen has changed, so returning leaves the main video as it was.
    if (adverts.isEmpty() || type != ASAdvertTypePreRoll || !platform::service<QMPlayerAdvertFactory>()->advertPlayer)
        return;
    // A member's pre-roll ends here, before its player is made: no frame, no
    // countdown and no report of it; the main video goes on as after an
    // answer without adverts.
    if (skipAdvertForMember(true))
        return;
    layoutWidgetsForStyle(LayoutStyleNormal);
    // The flag decides later whether the prepared advert starts paused. It is put back after
    // playerPause, so that stopping the main video for the advert does not count as a wish to hold
    // the advert.
    const bool pausedBefore = m_shouldPausedAdvertPlayer;
    playerPause();
    m_shouldPausedAdvertPlayer = pausedBefore;
    setSupportAirPlay(false);
    showOverlayView(true);
    // Set before the advert player is made, because the locking of the controls and the advert's
    // callbacks test it. It is taken back when the factory returns no player.
    m_beingShowAd = true;
    showAdditionFunctionaltyView(false);
    View* area = videoPlayerView();
    m_advertPlayerVC = platform::service<QMPlayerAdvertFactory>()->advertPlayer(area->bounds(), this);
    if (!m_advertPlayerVC) {
        m_beingShowAd = false;
        return;
    }
    // Position 2 puts the advert above the two lowest subviews of the video area and below the
    // others.
    if (View* advertView = m_advertPlayerVC->view())
        area->insertSubview(advertView, 2);
    if (viewMode() == 1)
        m_advertPlayerVC->setAttacthViewsMargin(0, 80);
    m_advertPlayerVC->loadAdvert(adverts);
    m_advertPlayerVC->showAttachView(true, viewMode());
}

// Locks and unlocks alike: each state is computed from m_beingShowAd, so it has to be called again
// after that flag changes.
void QMVideoPlayerViewController_iPad::forbidVideoControlWhenAd()
{
    if (m_controlPanel) {
        // A downloaded video keeps this button disabled after the advert too.
        enable(m_controlPanel->definitionBtn(), !m_beingShowAd && !isVideoPlayerType(QMPlayerTypeDownloaded));
        enable(m_controlPanel->playBtn(), !m_beingShowAd);
        enable(m_controlPanel->settingBtn(), !m_beingShowAd);
        if (View* bar = m_controlPanel->progressBar()) {
            // A bar that is a Control is disabled; any other view just stops taking touches.
            if (auto* control = qobject_cast<platform::ui::Control*>(bar))
                control->setEnabled(!m_beingShowAd);
            else
                bar->setUserInteractionEnabled(!m_beingShowAd);
        }
        // In view mode 1 the whole panel disappears during the advert; otherwise it stays visible
        // but locked.
        if (viewMode() == 1 && m_controlPanel->view())
            m_controlPanel->view()->setHidden(m_beingShowAd);
    }
    // True during an advert even with AirPlay active; without an advert it is true only while
    // AirPlay is not.
    synchPlaybackStateWithUserControlState = m_beingShowAd || !isAirPlayVideoActive();
}

// Serves as the normal end of an advert and as the reset before a new request. With no advert
// player it only drops the observer, clears the pause flag and shows the overlay, so calling it
// again does no harm to the main video.
void QMVideoPlayerViewController_iPad::advertPlayerFinished()
{
    m_advertRequestObserver.reset();
    m_shouldPausedAdvertPlayer = false;
    if (m_advertPlayerVC) {
        setSupportAirPlay(true);
        m_beingShowAd = false;
        // The start of the main video is announced only if it has finished preloading. The value
        // sent is the whole seconds it has waited: ready at 12:00:05 and advert over at 12:00:20
        // gives 15. Without a valid date the key is left out.
        if (isPlayerPreloadDidFinished()) {
            QVariantMap userInfo;
            const QDateTime ready = m_advertPlayerVC->formalVideoPreloadFinishedDate();
            if (ready.isValid())
                userInfo.insert(QString::fromLatin1(kPlayAdvertDurationFromFormalVideoPreloadFinished),
                                int(ready.secsTo(platform::Scheduler::shared().currentDate())));
            platform::NotificationCenter::defaultCenter().post(
                QString::fromLatin1(QMVPVideoPlayerViewControllerWillBeginPlayVideo), this, userInfo);
        }
        // Must follow the clearing of m_beingShowAd, or the controls would stay locked.
        forbidVideoControlWhenAd();
        m_advertPlayerVC->exitPlayer();
        // Dropped later rather than at once, because this often runs inside a call made by the
        // advert player itself.
        dropLater(m_advertPlayerVC);
        m_recordPlaybackState = 1;
        playerPlay();
        layoutWidgetsForStyle(LayoutStyleNormal);
    }
    showOverlayView(true);
}

// Besides answering, it sets playback going again: the advert, unless it is still loading or the
// player is held, or else the preloaded main video. Only then is a member's running advert
// skipped.
bool QMVideoPlayerViewController_iPad::checkUserIsVIP()
{
    if (m_advertPlayerVC) {
        if (m_advertPlayerVC->playerState() != ASAdvertPlayerState::Loading && !isHeld())
            m_advertPlayerVC->playVideo();
    } else if (isPlayerPreloadDidFinished()) {
        playerPlay();
    }
    return skipAdvertForMember(false);
}

// Returns true for a valid member even when there was nothing to skip. The message appears only if
// an advert had just arrived or was running; a member without either gets true and no message.
bool QMVideoPlayerViewController_iPad::skipAdvertForMember(bool advertArrived)
{
    const auto user = platform::service<QMPlayerUserCenter>();
    if (!user->currentUserIsValid() || !user->currentUserIsVip())
        return false;
    // Worked out first, because advertPlayerFinished clears m_beingShowAd.
    const bool cut = advertArrived || m_beingShowAd;
    if (m_beingShowAd)
        advertPlayerFinished();
    if (cut) {
        qCInfo(lcPlayerScreen) << "pre-roll skipped for a member";
        PlayerGrowlViewAddition::showPlayerGrowlViewWithMessage(QStringLiteral("尊敬的会员，已为您跳过广告"), 3.0);
    }
    return true;
}

// ==================================================================== the advert player's calls

void QMVideoPlayerViewController_iPad::advertPlayerViewControllerShowWebView(ASAdvertPlayerViewController_iPad*,
                                                                             const ASAdvertItemPtr& item)
{
    // While the login board is up, a click on the advert opens nothing.
    if (m_beingShowAd && !m_isShowingLoginBoard && item)
        showAdvertWebPosterView(item->jumpURLStr);
}

void QMVideoPlayerViewController_iPad::advertPlayerViewControllerPlaybackFinished(ASAdvertPlayerViewController_iPad*)
{
    advertPlayerFinished();
}

void QMVideoPlayerViewController_iPad::advertPlayerViewControllerPlaybackFailed(ASAdvertPlayerViewController_iPad*)
{
    // A failed advert ends like a finished one, so the main video goes on either way.
    advertPlayerFinished();
}

void QMVideoPlayerViewController_iPad::advertPlayerViewControllerDelegateAlertSkipAdvert(
    ASAdvertPlayerViewController_iPad*)
{
    // Offered only while an advert runs and neither the login board nor an advert page is already
    // open.
    if (m_beingShowAd && !m_isShowingLoginBoard && !m_advertWebPosterView)
        showLoginBoard(LoginReasonSkipAdvert);
}

void QMVideoPlayerViewController_iPad::advertPlayerViewControllerPreparedLoadDidFinished(
    ASAdvertPlayerViewController_iPad* player)
{
    // The advert may become ready after the user has paused or while something covers the player;
    // it then waits instead of starting.
    if ((m_shouldPausedAdvertPlayer || isHeld()) && player)
        player->pauseVideo();
}

// Answers false when a visible control of the overlay lies under the point, and true otherwise.
// With a control at (10, 10) of size 44 x 44, a click at (20, 20) gives false. Only direct
// subviews of the overlay are looked at.
bool QMVideoPlayerViewController_iPad::advertPlayerViewControllerResponedToClick(ASAdvertPlayerViewController_iPad*,
                                                                                 platform::ui::Point at)
{
    View* cover = overlay();
    if (!m_beingShowAd || !cover || cover->isHidden() || !m_advertPlayerVC || !m_advertPlayerVC->view())
        return true;
    // The click comes in the advert view's coordinates, while the controls' frames are in the
    // overlay's.
    const platform::ui::Point inOverlay = m_advertPlayerVC->view()->convertPointToView(at, cover);
    for (View* control : cover->subviews())
        if (control->alpha() > 0 && !control->isHidden() && control->frame().contains(inOverlay))
            return false;
    return true;
}

// ==================================================================== click-through

void QMVideoPlayerViewController_iPad::showAdvertWebPosterView(const QString& address)
{
    // A second page is not opened over the first.
    if (m_advertWebPosterView || address.isEmpty())
        return;
    // An app address is handed to the system, so no page is made and the player is not covered.
    if (UrlComponents::isAppUrlString(address)) {
        platform::ui::Application::shared().openURL(address);
        return;
    }
    if (!platform::service<QMPlayerAdvertFactory>()->webPoster)
        return;
    View* host = nullptr;
    Rect frame;
    // In view mode 1 the page lies in this screen's own view; otherwise it fills the view of the
    // tab bar controller, so it is not limited to the small player.
    if (viewMode() == 1) {
        host = view();
        frame = overlay() ? overlay()->frame() : view()->bounds();
    } else if (platform::ui::ViewController* tabs = platform::service<QMPlayerAppShell>()->tabBarController()) {
        host = tabs->view();
        frame = host->bounds();
    }
    m_advertWebPosterView = platform::service<QMPlayerAdvertFactory>()->webPoster(frame);
    if (!m_advertWebPosterView)
        return;
    if (host && m_advertWebPosterView->view())
        host->addSubview(m_advertWebPosterView->view());
    // The page lies over the player: its advert and its video wait under it.
    platform::service<QMPlayerCovers>()->cover(m_advertWebPosterView->view());
    const platform::GuardRef alive = guard().ref();
    // Set before loading starts, so that a close during loading is heard too.
    m_advertWebPosterView->closed = [alive, this](ASAdvertWebPosterView* closedView) {
        if (alive.alive())
            advertWebPosterViewDelegateDidClosed(closedView);
    };
    // Decoded only for loading; the app address test above works on the text as it came.
    m_advertWebPosterView->loadAdvertPoster(URLEncodeExtended::urlDedcodeStringUsingEncoding(address, "UTF-8"));
}

void QMVideoPlayerViewController_iPad::advertWebPosterViewDelegateDidClosed(ASAdvertWebPosterView* closedView)
{
    // A late call from an earlier page must not close the present one.
    if (!closedView || closedView != m_advertWebPosterView.get())
        return;
    // Fetched while the member still holds the page; after dropLater it could no longer be reached
    // for the lift.
    QPointer<View> poster = m_advertWebPosterView->view();
    // Gone before the cover lifts: the advert plays again only with no page over it.
    dropLater(m_advertWebPosterView);
    platform::service<QMPlayerCovers>()->lift(poster);
}

// ==================================================================== the pause picture

void QMVideoPlayerViewController_iPad::showPauseAdvertBoard(bool show)
{
    if (show) {
        if (!platform::service<ASAdvertManager>()->shouldLoadAdvert(ASAdvertTypePause))
            return;
        layoutAdvertBoard();
        // Asked again after the layout, since the factory may give no view and a load that fails
        // within the call drops it.
        if (View* picture = m_pauseAdvertView ? m_pauseAdvertView->view() : nullptr)
            View::animate(0.3, [picture] { picture->setAlpha(1.0); });
        return;
    }
    if (!m_pauseAdvertView)
        return;
    QPointer<View> picture = m_pauseAdvertView->view();
    // The member is emptied at once, so a new pause can make its own picture while this one fades.
    // The copy in the completion closure keeps the old advert view alive until the fade has ended.
    std::shared_ptr<ASAdvertView> leaving(m_pauseAdvertView.release());
    m_beingShowPauseAdvertBoard = false;
    View::animate(
        0.2, 0, 0, [picture] { if (picture) picture->setAlpha(0); },
        [picture, leaving](bool) {
            if (picture) {
                // The QPointer is null if the picture was already deleted with its parent during
                // the fade.
                picture->removeAndDelete();
            }
        });
}

void QMVideoPlayerViewController_iPad::layoutAdvertBoard()
{
    // An existing picture is kept, so repeated calls send no second request.
    if (m_pauseAdvertView || !platform::service<QMPlayerAdvertFactory>()->advertView)
        return;
    m_pauseAdvertView = platform::service<QMPlayerAdvertFactory>()->advertView(Rect(0, 0, 390, 236), advertRequest(ASAdvertTypePause));
    if (!m_pauseAdvertView)
        return;
    if (View* picture = m_pauseAdvertView->view()) {
        picture->setAutoresizingMask(45);
        // Starts invisible; showPauseAdvertBoard fades it in.
        picture->setAlpha(0);
    }
    const platform::GuardRef alive = guard().ref();
    // The three callbacks are set before updateAdvertView, because loading may finish within that
    // call. Each tests the guard first, as the screen may be gone by then.
    m_pauseAdvertView->loaded = [alive, this](ASAdvertView* v) {
        if (alive.alive())
            advertImageLoadDidFinished(v);
    };
    m_pauseAdvertView->clicked = [alive, this](const QString& address) {
        if (alive.alive())
            advertImageClicked(address);
    };
    m_pauseAdvertView->shouldBeRemoved = [alive, this](ASAdvertView* v) {
        if (alive.alive())
            advertImageShouldbeRemoved(v);
    };
    m_pauseAdvertView->updateAdvertView();
}

void QMVideoPlayerViewController_iPad::advertImageLoadDidFinished(ASAdvertView* advert)
{
    // An answer from a picture that has since been replaced or hidden is ignored.
    if (!advert || advert != m_pauseAdvertView.get())
        return;
    View* picture = advert->view();
    // The user may have resumed while the picture loaded, so the playback state is read now and
    // not at the time of the request.
    if (advert->advertItem() && m_controlPanel && m_controlPanel->getUserPlaybackState() == 2 && picture && overlay()) {
        m_beingShowPauseAdvertBoard = true;
        picture->setCenter(overlay()->bounds().center());
        // Position 0 keeps the picture beneath the overlay's controls, which stay usable.
        overlay()->insertSubview(picture, 0);
        layoutWidgetsForStyle(LayoutStylePauseAdvert);
        showOverlayView(true);
        return;
    }
    m_beingShowPauseAdvertBoard = false;
    // Dropped later, because this runs inside the advert view's own callback. An empty member also
    // lets the next pause ask again.
    dropLater(m_pauseAdvertView);
}

void QMVideoPlayerViewController_iPad::advertImageClicked(const QString& address)
{
    // The page is opened first; then the layout made for the pause picture is undone.
    showAdvertWebPosterView(address);
    layoutWidgetsForStyle(LayoutStyleNormal);
}

void QMVideoPlayerViewController_iPad::advertImageShouldbeRemoved(ASAdvertView*)
{
    // Only the layout is put back here; the picture itself is faded out and released by
    // showPauseAdvertBoard(false).
    layoutWidgetsForStyle(LayoutStyleNormal);
}
