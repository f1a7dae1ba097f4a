/*
 * Plays a run of adverts back to back under a prompt with a countdown and a skip button.
 * loadAdvert queues the playable adverts and starts a one-second ticker; the first item to become
 * ready moves the state from Loading to Playing. End-of-item reports and a countdown at zero both
 * lead to advertPlayerItemDidReachEnd, which takes the advert off m_advertInfo until playback
 * finishes. m_totalDuration holds the seconds of the adverts not yet ended and serves both as the
 * countdown's base and as the limit on stalling. exitPlayer sets Exited, the state in which late
 * reports are ignored.
 */
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertPlayerViewController.h"

#include "modules/AdvertSystem/Logging.h"
#include "modules/Utility/Classes/Additions/ColorAdditions.h"
#include "modules/Utility/Classes/GrowlView/QVActivityIndicatorView.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

using namespace platform::ui;

namespace {

// The prompt box, the skip button and the prompt's place all use this width, and the countdown
// label, which spans 63 to 78, has to fit inside it.
constexpr double kAdvertPromptWidth = 83;
constexpr double kAdvertPromptHeight = 19;

// The view the adverts' video shows in: black, and it takes no touches.
View* makeAdvertPlayerView(const Rect& frame)
{
    auto* view = new View(frame);
    view->setBackgroundColor(Qt::black);
    view->setUserInteractionEnabled(false);
    view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    return view;
}

} // namespace

// Sets up the views and the observers only; playing starts with loadAdvert. The observers'
// callbacks hold a guard reference, so one that runs after this object has gone does nothing.
ASAdvertPlayerViewController::ASAdvertPlayerViewController(const Rect& frame,
                                                           ASAdvertPlayerViewControllerDelegate* delegate)
    : m_delegate(delegate), m_view(new View(frame)), m_skipAdvertAlertMessage(QStringLiteral("VIP去广告"))
{
    m_view->setBackgroundColor(Qt::black);
    // The view lies over the whole of the player's video area and resizes
    // with it: an advert running while the player goes full screen or back
    // inline fills the new area rather than keeping the size it began at.
    m_view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_playerView = makeAdvertPlayerView(m_view->bounds());
    m_view->addSubview(m_playerView);
    auto& centre = platform::NotificationCenter::defaultCenter();
    const platform::GuardRef alive = m_guard.ref();
    m_observers.push_back(centre.addObserver(platform::UIApplicationWillResignActiveNotification, nullptr,
                                             [this, alive](const platform::Notification&) {
                                                 if (alive.alive())
                                                     applicationWillResignActive();
                                             }));
    m_observers.push_back(centre.addObserver(platform::UIApplicationDidBecomeActiveNotification, nullptr,
                                             [this, alive](const platform::Notification&) {
                                                 if (alive.alive())
                                                     applicationDidBecomeActive();
                                             }));
    // The manager's pre-roll time check ends playback as a finished one.
    m_observers.push_back(centre.addObserver(QString::fromLatin1(ASAdvertManagerNotificationAdvertExit), nullptr,
                                             [this, alive](const platform::Notification&) {
                                                 // After an exit the notification is ignored, so the
                                                 // delegate does not hear a second finish from it.
                                                 if (alive.alive() && m_playerState != ASAdvertPlayerState::Exited)
                                                     advertPlayerPlaybackDidFinished();
                                             }));
}

// Observers go first, so no notification arrives while the rest is taken down. exitPlayer stops
// the ticker, whose callback uses this object without a guard.
ASAdvertPlayerViewController::~ASAdvertPlayerViewController()
{
    m_observers.clear();
    m_advertInfo.clear();
    exitPlayer();
    m_delegate = nullptr;
    detachGesture();
    // A view nobody took, or one kept off screen for reuse (the prompt and
    // its countdown after the adverts end), is ours to delete.
    const auto deleteLoose = [](View* v) {
        if (v && !v->superview())
            delete v;
    };
    // The countdown is looked at before the prompt: a label still inside the prompt has a
    // superview and is left to it, and only one that was taken out is deleted here.
    deleteLoose(m_timerLbl.data());
    deleteLoose(m_advertPromptView.data());
    deleteLoose(m_loadingView.data());
    deleteLoose(m_view.data());
}

View* ASAdvertPlayerViewController::view()
{
    return m_view.data();
}

void ASAdvertPlayerViewController::setSkipAdvertAlertMessage(const QString& text)
{
    // Kept as well as applied, because the button may not exist yet; createPromptParts gives it
    // this text when it is made.
    m_skipAdvertAlertMessage = text;
    if (m_skipAdvertBtn)
        m_skipAdvertBtn->setTitle(text);
}

// Minutes and seconds within the hour, with whole hours dropped: 3725 gives 3725 % 3600 = 125, so
// "02:05". Negative times read "00:00".
QString ASAdvertPlayerViewController::stringFromTime(double seconds)
{
    const int whole = std::max(0, int(seconds));
    const int rest = whole % 3600;
    return QString::asprintf("%02d:%02d", rest / 60, rest % 60);
}

void ASAdvertPlayerViewController::track(const ASAdvertItemPtr& advert, int kind)
{
    platform::service<ASAdvertManager>()->postAdvertTrack(advert, kind);
}

// ==================================================================== loading

void ASAdvertPlayerViewController::buildLoadingView()
{
    // Only a loading view that is in no superview is deleted here; one that is on screen belongs
    // to its superview, and just the pointer moves on to the new view.
    if (m_loadingView && !m_loadingView->superview())
        delete m_loadingView.data();
    auto* loading = new View(m_view->bounds());
    loading->setBackgroundColor(Qt::black);
    loading->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    auto* logo = new ImageView(Image::named(QStringLiteral("QMPlayerLoadingView_bg_iPad.png")));
    const Rect bounds = loading->bounds();
    // The logo sits 12 above the middle and the spinner 20 below the logo's lower edge. In a view
    // 768 high with a logo 100 high, the logo's centre is at 384 - 12 = 372, its edge at 422 and
    // the spinner at 442.
    logo->setCenter(Point(bounds.width() / 2, bounds.height() / 2 - 12));
    logo->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin
                              | AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin);
    loading->addSubview(logo);
    auto* spinner = new QVActivityIndicatorView();
    spinner->setCenter(Point(bounds.width() / 2, logo->frame().maxY() + 20));
    spinner->setAutoresizingMask(logo->autoresizingMask());
    loading->addSubview(spinner);
    spinner->startAnimating();
    m_loadingView = loading;
}

// Also the way to start over: applicationDidBecomeActive calls it again with m_advertInfo itself.
// The parameter may therefore be the member list, which must not be changed until the loop over it
// is done.
void ASAdvertPlayerViewController::loadAdvert(const ASAdvertItemList& adverts)
{
    buildLoadingView();
    if (adverts.isEmpty()) {
        // "advert info未设置。"
        if (m_delegate)
            m_delegate->advertPlayerViewControllerPlaybackFailed(this);
        return;
    }
    // The tap recognizer and the loading view are attached on the first load that has adverts. The
    // view should be in its superview by then, since that superview becomes the recognizer's host.
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        if (View* host = m_view->superview()) {
            auto* tap = new TapGestureRecognizer();
            tap->setNumberOfTapsRequired(1);
            tap->setNumberOfTouchesRequired(1);
            tap->setDelegate(this, tap);
            // The recognizer sits on the superview, so it also sees taps outside the adverts;
            // clickPlayerView checks where the tap fell.
            tap->addTarget(tap, [this, alive = m_guard.ref()](GestureRecognizer* g) {
                if (alive.alive())
                    clickPlayerView(g);
            });
            host->addGestureRecognizer(tap);
            m_clickGesture = tap;
            m_gestureHost = host;
        }
        if (m_loadingView)
            m_view->addSubview(m_loadingView);
    }
    m_advertInfo = adverts;
    // An earlier queue is stopped and emptied before its player is replaced below.
    if (m_player) {
        m_player->pause();
        m_player->removeAllItems();
    }
    m_totalDuration = 0;
    QList<ASPlayerItemPtr> items;
    for (const ASAdvertItemPtr& advert : adverts) {
        if (ASPlayerItemPtr item = ASPlayerItem::initWithAdvertItem(advert)) {
            // The sum is cut to whole seconds at each step: two adverts of 15.5 seconds give 15,
            // then int(30.5) = 30.
            m_totalDuration = int(m_totalDuration + advert->duration);
            items.append(item);
        } else if (items.isEmpty()) {
            track(advert, ASAdvertTrackExposure);
        }
    }
    // Without one playable advert the load ends as a failure, before a new player is made or the
    // ticker started.
    if (items.isEmpty()) {
        // "无法正确获取到广告播放地址"
        if (m_delegate)
            m_delegate->advertPlayerViewControllerPlaybackFailed(this);
        return;
    }
    m_player = std::make_unique<ASQueuePlayer>(items);
    const platform::GuardRef alive = m_guard.ref();
    m_player->statusChanged = [this, alive](const ASPlayerItemPtr& item) {
        if (alive.alive())
            itemStatusChanged(item);
    };
    m_player->didPlayToEnd = [this, alive](const ASPlayerItemPtr& item) {
        if (alive.alive())
            advertPlayerItemDidReachEnd(item);
    };
    m_player->failedToPlayToEnd = [this, alive](const ASPlayerItemPtr&) {
        if (alive.alive())
            advertPlayerItemPlayDidFailed();
    };
    // Loading lasts until the first item is ready. timeTick adds 1 to m_stalledSeconds for each
    // tick in trouble, so that count is in seconds only while the interval here stays at 1.0.
    m_playerState = ASAdvertPlayerState::Loading;
    m_stalledSeconds = 0;
    m_ticker.start(1.0, [this] { timeTick(); }, true);
}

void ASAdvertPlayerViewController::exposeLeadingAdvertsWithoutMedia()
{
    // Adverts with no media address cannot play, so they count as exposed when they reach the
    // front of the list. With [none, A, none, B] the first goes and the loop stops at A; once A
    // has ended, the third goes and the loop stops at B.
    while (!m_advertInfo.isEmpty() && m_advertInfo.first()->advertURL.isEmpty()) {
        track(m_advertInfo.first(), ASAdvertTrackExposure);
        m_advertInfo.removeFirst();
    }
}

// Compares pointers, not contents. An advert leaves the list when it ends, so this also tells
// whether the current one still has to be accounted for.
bool ASAdvertPlayerViewController::isInAdvertInfo(const ASAdvertItemPtr& advert) const
{
    return advert && m_advertInfo.contains(advert);
}

void ASAdvertPlayerViewController::itemStatusChanged(const ASPlayerItemPtr& item)
{
    if (!m_player || m_playerState == ASAdvertPlayerState::Exited)
        return;
    // A failure is reported only for an item that had not become ready; one that was ready before
    // is not reported from here.
    if (item->status == ASPlayerItem::Failed) {
        if (!item->isPreloadFinished && m_delegate)
            m_delegate->advertPlayerViewControllerPlaybackFailed(this);
        return;
    }
    if (item->status != ASPlayerItem::ReadyToPlay)
        return;
    exposeLeadingAdvertsWithoutMedia();
    // The flag makes the exposure count once per item, however often the ready status is reported.
    if (!item->isPreloadFinished) {
        item->isPreloadFinished = true;
        track(item->advertItem, ASAdvertTrackExposure);
    }
    // Only the first ready item starts playback. Items that become ready later, while an earlier
    // one plays, stop here after their exposure.
    if (m_playerState != ASAdvertPlayerState::Loading)
        return;
    m_playerState = ASAdvertPlayerState::Playing;
    if (View* video = m_player->videoView()) {
        video->setFrame(m_playerView->bounds());
        video->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        video->setUserInteractionEnabled(false);
        m_playerView->addSubview(video);
    }
    // The video goes above the loading view first, and showPrompt then brings the prompt above the
    // video; the other way round would leave the prompt covered.
    m_view->bringSubviewToFront(m_playerView);
    showPrompt();
    m_playerActive = true;
    playVideo();
    // Fills in the countdown now instead of leaving it blank until the next tick.
    syncPlayClock();
    if (m_delegate)
        m_delegate->advertPlayerViewControllerPreparedLoadDidFinished(this);
}

// ==================================================================== playing

void ASAdvertPlayerViewController::playVideo()
{
    std::lock_guard lock(m_lock);
    // Outside the active application the player is not started, yet the wish to play is recorded
    // below, so applicationDidBecomeActive or a later tick can start it.
    if (m_player && Application::shared().applicationState() == ApplicationState::Active)
        m_player->play();
    if (m_playerActive)
        m_playerState = ASAdvertPlayerState::Playing;
    m_recordedState = ASAdvertPlayerState::Playing;
    m_pausedByOwner = false;
}

void ASAdvertPlayerViewController::pauseVideo()
{
    if (m_player)
        m_player->pause();
    // While m_playerActive is off the state stays as it is, so a pause during loading may show
    // only in m_pausedByOwner, which timeTick checks for that reason.
    if (m_playerActive)
        m_playerState = ASAdvertPlayerState::Paused;
    // Also set when the pause comes from applicationWillResignActive; playVideo clears it.
    m_pausedByOwner = true;
}

ASAdvertItemPtr ASAdvertPlayerViewController::currentAdvertItem() const
{
    // Null when there is no player or its queue has no current item; callers have to check.
    if (!m_player)
        return nullptr;
    const ASPlayerItemPtr item = m_player->currentItem();
    return item ? item->advertItem : nullptr;
}

// Runs once a second: it brings the countdown up to date, then decides whether the adverts are
// stuck and should be given up.
void ASAdvertPlayerViewController::timeTick()
{
    if (m_playerState == ASAdvertPlayerState::Exited)
        return;
    syncPlayClock();
    // Paused, the adverts are not in trouble: nor is a loading advert the
    // owner paused (a panel over the player while it loads), however long
    // the pause lasts.
    if (!m_player || m_playerState == ASAdvertPlayerState::Paused || m_pausedByOwner)
        return;
    const bool trouble = m_playerState == ASAdvertPlayerState::Loading || m_player->rate() <= 0
        || !m_player->currentItem() || !m_player->currentItemIsLikelyToKeepUp();
    if (trouble) {
        // A tick without trouble does not reset the count, so separate stalls add up. With 30
        // seconds of adverts left, 30 bad ticks are tolerated and the 31st ends playback.
        if (m_stalledSeconds >= 0)
            m_stalledSeconds += 1;
        // "Player(Rate:%f) Stalled Duration:%f"
        if (m_totalDuration >= 0 && m_stalledSeconds > m_totalDuration)
            platform::mainthread::async(m_guard.ref(), [this] {
                // Finishing stops the ticker, so it is put off until this tick is over. Ticks may
                // queue more than one of these; the state check lets only the first one finish.
                if (m_playerState != ASAdvertPlayerState::Exited)
                    advertPlayerPlaybackDidFinished();
            });
        return;
    }
    // Repeats play() on a healthy tick, unless the state recorded was something other than
    // Playing.
    if (m_recordedState == ASAdvertPlayerState::Playing)
        m_player->play();
}

void ASAdvertPlayerViewController::syncPlayClock()
{
    const ASAdvertItemPtr current = currentAdvertItem();
    // Also covers the case without a player, where the current advert is null, so m_player can be
    // used below.
    if (!isInAdvertInfo(current))
        return;
    // The position is within the current advert, while m_totalDuration also covers those after it.
    // For adverts of 15 and 30 seconds, 4 seconds into the first leaves 45 - 4 = 41; once it has
    // ended, 4 seconds into the second leaves 30 - 4 = 26.
    const int elapsed = int(std::floor(m_player->currentTime()));
    // During the first second of an advert the prompt is placed again, since the new picture may
    // have another size.
    if (elapsed == 0)
        showPrompt();
    const int left = elapsed > m_totalDuration ? 0 : m_totalDuration - elapsed;
    showCountdown(QString::asprintf("%02d", left));
    // The player stands still although it should be playing, for instance because it was told to
    // start while the application was inactive; playVideo tries again.
    if (m_playerActive && m_player->rate() == 0 && m_playerState == ASAdvertPlayerState::Playing)
        playVideo();
    // The countdown can run out before the player reports the end. The call is deferred because it
    // may let the player and the ticker go, which the caller of this method is still using.
    if (left == 0) {
        platform::mainthread::async(m_guard.ref(), [this] {
            showCountdown(QStringLiteral("00"));
            if (m_player)
                advertPlayerItemDidReachEnd(m_player->currentItem());
        });
    }
}

void ASAdvertPlayerViewController::showCountdown(const QString& seconds)
{
    // Called on each tick, so an unchanged text is dropped to spare a redraw and a log line.
    if (!m_timerLbl || m_timerLbl->text() == seconds)
        return;
    m_timerLbl->setText(seconds);
    qCDebug(lcAdvert).noquote() << "advert countdown" << seconds;
}

// Can be called twice for the same advert, by the player's report and by the countdown at zero.
// The checks on state, queue and list keep it from being taken off twice.
void ASAdvertPlayerViewController::advertPlayerItemDidReachEnd(const ASPlayerItemPtr& item)
{
    if (m_playerState == ASAdvertPlayerState::Exited || !item || !m_player)
        return;
    if (!m_player->items().contains(item))
        return;
    // Held until the method returns, and exitPlayer takes it again on the same thread when the
    // last advert ends, so m_lock has to be a recursive mutex.
    std::lock_guard lock(m_lock);
    if (m_advertInfo.isEmpty())
        return;
    const ASAdvertItemPtr current = currentAdvertItem();
    if (isInAdvertInfo(current)) {
        const double duration = current->duration;
        // The ended advert's length is taken off the stalled time as it is off the total, down to
        // 0. After 20 stalled seconds a 15-second advert leaves 5 to carry over; after 5 stalled
        // seconds it leaves 0.
        m_stalledSeconds = duration > m_stalledSeconds ? 0 : m_stalledSeconds - duration;
        m_totalDuration = int(m_totalDuration - duration);
        m_advertInfo.removeOne(current);
        if (const ASPlayerItemPtr playing = m_player->currentItem())
            playing->observesEnd = false;
        track(current, ASAdvertTrackPreRollEnd);
        track(current, ASAdvertTrackFinish);
        qCDebug(lcAdvert) << "advert ended," << m_advertInfo.size() << "left";
    }
    exposeLeadingAdvertsWithoutMedia();
    // Playback is also over when less than one whole second of adverts remains, even if the list
    // still has entries.
    if (m_advertInfo.isEmpty() || m_totalDuration < 1) {
        advertPlayerPlaybackDidFinished();
        return;
    }
    // The next advert starts from its beginning: the countdown reads the
    // seconds of the adverts left now, not the ended one's last second
    // until the next tick.
    showCountdown(QString::asprintf("%02d", m_totalDuration));
}

// The common end for the last advert, a stall that lasted too long and the manager's time check.
// The delegate is called last, when the state is Exited and the player is gone.
void ASAdvertPlayerViewController::advertPlayerPlaybackDidFinished()
{
    // "Player Playback Finished."
    showCountdown(QStringLiteral("00"));
    if (m_timerLbl)
        m_timerLbl->removeFromSuperview();
    if (m_advertPromptView)
        m_advertPromptView->removeFromSuperview();
    exitPlayer();
    if (m_delegate)
        m_delegate->advertPlayerViewControllerPlaybackFinished(this);
}

// Only passes the failure on: the player, ticker and state are left as they are, and the delegate
// decides what follows.
void ASAdvertPlayerViewController::advertPlayerItemPlayDidFailed()
{
    // "Player Item Play Failed."
    if (m_delegate)
        m_delegate->advertPlayerViewControllerPlaybackFailed(this);
}

// May be called repeatedly: without a player or recognizer the later calls only set the state and
// stop the ticker again.
void ASAdvertPlayerViewController::exitPlayer()
{
    std::lock_guard lock(m_lock);
    m_playerState = ASAdvertPlayerState::Exited;
    if (m_player) {
        // The callbacks are cleared before the queue is stopped and emptied, so that doing so
        // cannot report back into this object.
        m_player->statusChanged = nullptr;
        m_player->didPlayToEnd = nullptr;
        m_player->failedToPlayToEnd = nullptr;
        m_player->pause();
        m_player->removeAllItems();
        // The exit may come from inside one of the queue player's own
        // reports: it goes on a later pass of the main loop.
        std::shared_ptr<ASQueuePlayer> leaving(m_player.release());
        // The queued function holds the last reference, so the player is destroyed along with it.
        platform::mainthread::async([leaving] {});
    }
    m_ticker.invalidate();
    detachGesture();
}

void ASAdvertPlayerViewController::detachGesture()
{
    if (m_clickGesture) {
        if (m_gestureHost)
            m_gestureHost->removeGestureRecognizer(m_clickGesture);
        m_clickGesture->setDelegate(nullptr);
        // Deletion waits for the event loop, which matters when the exit is set off from within
        // the recognizer's own tap handling.
        m_clickGesture->deleteLater();
    }
    m_clickGesture = nullptr;
    m_gestureHost = nullptr;
}

// ==================================================================== application states

void ASAdvertPlayerViewController::applicationWillResignActive()
{
    // Nothing to record while loading: applicationDidBecomeActive then starts the load over.
    if (m_playerState == ASAdvertPlayerState::Loading)
        return;
    // The order of these three steps matters. The state is recorded before pauseVideo changes it
    // to Paused, and m_playerActive goes off last because pauseVideo changes the state only while
    // it is on.
    m_recordedState = m_playerState;
    pauseVideo();
    m_playerActive = false;
}

void ASAdvertPlayerViewController::applicationDidBecomeActive()
{
    if (m_playerState == ASAdvertPlayerState::Loading) {
        // An interrupted load is not resumed; a new queue is built from the same adverts.
        loadAdvert(m_advertInfo);
        return;
    }
    // Has to be on before playVideo, which would otherwise start the player but leave the state at
    // Paused.
    m_playerActive = true;
    // Adverts that were already paused when the application went inactive were recorded as Paused,
    // so they stay paused.
    if (m_recordedState == ASAdvertPlayerState::Playing)
        playVideo();
    m_recordedState = ASAdvertPlayerState::Playing;
}

// ==================================================================== taps

bool ASAdvertPlayerViewController::gestureRecognizerShouldBegin(GestureRecognizer* recognizer)
{
    // Other recognizers, and taps while there is no delegate, are let through; for its own
    // recognizer the delegate decides from the tap's place in this view.
    if (!m_delegate || recognizer != m_clickGesture.data() || !m_view)
        return true;
    return m_delegate->advertPlayerViewControllerResponedToClick(this, recognizer->locationInView(m_view));
}

void ASAdvertPlayerViewController::clickPlayerView(GestureRecognizer* recognizer)
{
    // A tap counts once it has ended, and not while the adverts are still loading.
    if (recognizer->state() != GestureState::Ended || !m_playerView || m_playerState == ASAdvertPlayerState::Loading)
        return;
    const ASAdvertItemPtr current = currentAdvertItem();
    if (!current)
        return;
    if (m_skipAdvertBtn && m_skipAdvertBtn->superview()) {
        const Point inSkip = recognizer->locationInView(m_skipAdvertBtn);
        // The skip offer's own button answers that tap: it is never a click.
        if (m_skipAdvertBtn->bounds().contains(inSkip))
            return;
    }
    // The recognizer's host may be larger than the video area, so a tap beside the video is not
    // taken as a click on the advert.
    const Point inPlayer = recognizer->locationInView(m_playerView);
    if (!m_playerView->bounds().contains(inPlayer))
        return;
    track(current, ASAdvertTrackClick);
    if (m_delegate)
        m_delegate->advertPlayerViewControllerShowWebView(this, current);
}

void ASAdvertPlayerViewController::skipTapped()
{
    if (m_delegate)
        m_delegate->advertPlayerViewControllerDelegateAlertSkipAdvert(this);
}

// ==================================================================== the prompt

void ASAdvertPlayerViewController::createPromptParts()
{
    // The parts are made on first use and kept, so showPrompt can call this as often as it likes.
    if (!m_advertPromptView) {
        auto* box = new View(Rect(0, 0, kAdvertPromptWidth, kAdvertPromptHeight));
        box->setBackgroundColor(QColor(0, 0, 0, int(255 * 0.4)));
        box->setBorder(1, QColor(255, 255, 255, int(255 * 0.3)));
        box->setCornerRadius(3);
        box->setClipsToBounds(false);
        m_advertPromptView = box;
    }
    if (!m_skipAdvertBtn) {
        // Reaches 10 above and 10 below the box, from -10 to 29, which gives a taller touch area
        // than the 19-high prompt that is drawn.
        auto* skip = new Button(Rect(0, -10, kAdvertPromptWidth, kAdvertPromptHeight + 20));
        skip->setBackgroundColor(Qt::transparent);
        skip->setTitle(m_skipAdvertAlertMessage);
        skip->setTitleColor(Qt::white);
        skip->titleLabel()->setFont(fonts::systemFont(12));
        skip->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
        EdgeInsets insets;
        insets.left = 6;
        skip->setTitleEdgeInsets(insets);
        skip->addTarget(skip, [this, alive = m_guard.ref()](Control*, const Event*) {
            // Works while playing or paused; during loading and after the exit a tap on it does
            // nothing.
            if (alive.alive() && m_playerState != ASAdvertPlayerState::Loading
                && m_playerState != ASAdvertPlayerState::Exited)
                skipTapped();
        }, ControlEventTouchUpInside);
        m_skipAdvertBtn = skip;
        m_advertPromptView->addSubview(skip);
    }
    if (!m_timerLbl) {
        auto* label = new Label(Rect(63, 0, 15, kAdvertPromptHeight));
        label->setBackgroundColor(Qt::transparent);
        label->setFont(fonts::systemFont(12));
        label->setTextColor(ColorAdditions::colorWithHexString(QStringLiteral("#d5271b")));
        label->setTextAlignment(TextAlignment::Center);
        m_timerLbl = label;
    }
    // advertPlayerPlaybackDidFinished takes the label out of the prompt, so a later run has to put
    // it back.
    if (m_timerLbl->superview() != m_advertPromptView.data())
        m_advertPromptView->addSubview(m_timerLbl);
}

void ASAdvertPlayerViewController::showPrompt()
{
    if (!m_playerView)
        return;
    createPromptParts();
    // Top-right corner of the visible picture; a picture of unknown size is
    // taken to fill the player view.
    const double W = m_playerView->bounds().width();
    const double H = m_playerView->bounds().height();
    const QSize picture = m_player ? m_player->presentationSize() : QSize();
    const double w = picture.isEmpty() ? W : picture.width();
    const double h = picture.isEmpty() ? H : picture.height();
    // Fits the whole picture into the view with its shape kept: a relatively wider picture is
    // limited by the width, otherwise by the height. For 1280 by 720 in 1024 by 768 the scale is
    // 0.8, the shown height 576 and insetY (768 - 576) / 2 = 96.
    const double scale = (h > 0 && H > 0 && w / h > W / H) ? (w > 0 ? W / w : 1) : (h > 0 ? H / h : 1);
    const double insetX = (W - scale * w) / 2;
    const double insetY = (H - scale * h) / 2;
    Point margin = m_margin;
    if (margin.x != 0 || margin.y != 0) {
        const double o = (m_view->bounds().height() - h) / 2 - margin.y;
        if (o > 0 && (insetX != 0 || insetY != 0))
            margin = Point(0, 0);
        else if (o <= 0)
            margin = Point(margin.x, margin.y - o);
    }
    // Measured from the picture's edge, not the view's. In the same example, with no margin, x =
    // 1024 - 83 - 10 = 931 and y = 96 + 10 = 106.
    const double x = W - (insetX > 0 ? insetX : 0) - kAdvertPromptWidth - 10 + margin.x;
    const double y = (insetY > 0 ? insetY : 0) + 10 + margin.y;
    m_advertPromptView->setFrame(Rect(x, y, kAdvertPromptWidth, kAdvertPromptHeight));
    if (m_advertPromptView->superview() != m_playerView.data() || m_advertPromptView->isHidden()) {
        // Goes into m_view because the player view takes no touches, and the skip button needs
        // them.
        m_view->addSubview(m_advertPromptView);
        m_advertPromptView->setHidden(false);
    }
    m_view->bringSubviewToFront(m_advertPromptView);
}

void ASAdvertPlayerViewController::showAdvertPromptView(bool show)
{
    // Hiding keeps the prompt for reuse; showing it again also works out its place anew.
    if (!show) {
        if (m_advertPromptView)
            m_advertPromptView->setHidden(true);
        return;
    }
    showPrompt();
}

void ASAdvertPlayerViewController::setAttacthViewsMargin(float left, float bottom)
{
    // Only stored: a prompt already on screen moves the next time showPrompt runs.
    m_margin = Point(left, bottom);
}

// Two combinations do something: show with mode 0 adds the guide picture to the loading view, and
// hide with mode 1 removes it. Other combinations are ignored.
void ASAdvertPlayerViewController::showAttachView(bool show, int viewMode)
{
    if (show && viewMode == 0) {
        // One guide at a time, and only once a loading view exists to hold it, so loadAdvert has
        // to come first.
        if (m_guideTipView || !m_loadingView)
            return;
        auto* guide = new ImageView(Image::named(QStringLiteral("Guide-PlayerGesture.png")));
        const Rect bounds = m_loadingView->bounds();
        const Rect frame = guide->frame();
        // Centred along the lower edge: a 400 by 200 picture in a 1024 by 768 view goes to x =
        // 312, y = 568. The bottom margin is not flexible, so the guide stays at that edge when
        // the view is resized.
        guide->setFrame(Rect((bounds.width() - frame.width()) / 2, bounds.height() - frame.height(), frame.width(),
                             frame.height()));
        guide->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin
                                   | AutoresizingFlexibleTopMargin);
        m_loadingView->addSubview(guide);
        m_guideTipView = guide;
    } else if (!show && viewMode == 1) {
        if (m_guideTipView)
            m_guideTipView->removeAndDelete();
        m_guideTipView = nullptr;
    }
}
