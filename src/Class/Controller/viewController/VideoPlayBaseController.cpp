#include "Class/Controller/viewController/VideoPlayBaseController.h"

#include "Class/View/CustomNetWorkErrTipView.h"
#include "Class/View/VideoViews/VideoPosterView.h"
#include "modules/DataCenter/DataManager/ChannelDataManager.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/View.h"

using namespace platform::ui;

VideoPlayBaseController::VideoPlayBaseController() = default;

VideoPlayBaseController::~VideoPlayBaseController()
{
    // Taken out of the page's view, if that is still there, as it goes.
    delete m_searchBgView.data();
    platform::cancelPreviousPerformRequests(this);
    m_midPage.reset();
    removeNotifications();
}

void VideoPlayBaseController::setSearchBgView(std::unique_ptr<View> overlay)
{
    delete m_searchBgView.data();
    m_searchBgView = overlay.release();
}

QString VideoPlayBaseController::channelID() const
{
    return m_channelItem ? m_channelItem->channelID : QString();
}

bool VideoPlayBaseController::takeChannelNews(const ChannelItem* channel)
{
    // Only news about the channel as the manager holds it now: an item left
    // from an earlier list (the built-in one a new user's pages began with)
    // would take the recommended row and the strip's topics away. The held
    // item may not yet have all the page knows (topics come before
    // filters): the page keeps what it has there.
    const ChannelItemPtr taken = ChannelDataManager::sharedInstance().channelItemAfterNews(m_channelItem, channel);
    if (!taken)
        return false;
    if (taken != m_channelItem)
        setChannelItem(taken);
    return true;
}

void VideoPlayBaseController::viewDidLoad()
{
    ViewController::viewDidLoad();
    registerNotifications();
}

void VideoPlayBaseController::registerNotifications()
{
    platform::GuardRef guard = this->guard().ref();
    m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        kNetworkReachableNotification, nullptr, [this, guard](const platform::Notification&) {
            if (guard)
                networkChangedReachable();
        }));
}

void VideoPlayBaseController::removeNotifications()
{
    m_observers.clear();
}

void VideoPlayBaseController::viewDidUnload()
{
    ViewController::viewDidUnload();
    m_viewUnloaded = true;
    removeNotifications();
    removeNetworkErrTipView();
    // A detail page that is not on screen is closed; its album is kept so
    // that the page opens it again when it is shown.
    if (m_midPage && !m_midPage->isTopViewController()) {
        const VideoAlbumPtr album = m_videoAlbumOnShown;
        const auto midPage = m_midPage;
        midPage->closeWithAnimation(false);
        m_videoAlbumOnShown = album;
        m_midPage.reset();
    }
}

void VideoPlayBaseController::didReceiveMemoryWarning()
{
    // The search opened over the page lives in the page's view, with the
    // words typed and the results found: a page that holds it open keeps
    // its view, so that the search is there as the user left it when the
    // page shows again (after a detail page opened from a result).
    if (m_searchBgView && m_searchBgView->superview())
        return;
    ViewController::didReceiveMemoryWarning();
}

void VideoPlayBaseController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (m_viewUnloaded && !m_midPage && m_videoAlbumOnShown)
        enterMidPageWithVideoAlbum(m_videoAlbumOnShown, false);
    m_viewUnloaded = false;
}

bool VideoPlayBaseController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
{
    return orientation == InterfaceOrientation::LandscapeLeft || orientation == InterfaceOrientation::LandscapeRight;
}

void VideoPlayBaseController::addHeaderBar()
{
    if (m_headerBar)
        return;
    installHeaderBar(new _QVHeaderBar(getChannelTitle(), Image(), 1));
}

void VideoPlayBaseController::installHeaderBar(_QVHeaderBar* bar)
{
    if (m_headerBar || !bar)
        return;
    m_headerBar = bar;
    m_headerBar->setDelegate(this);
    view()->addSubview(m_headerBar);
}

QString VideoPlayBaseController::getChannelTitle() const
{
    return m_channelItem ? m_channelItem->channelName : QString();
}

void VideoPlayBaseController::searchBtnOnClick(QObject*)
{
    platform::service<SearchOverlayOpening>()->openSearchOverlay(this);
}

void VideoPlayBaseController::playVideoWithVideoAlbum(const VideoAlbumPtr& album)
{
    platform::service<VideoPlayerScreen>()->presentVideoPlayerViewControllerWithVideoAlbum(this, album, 2);
}

void VideoPlayBaseController::enterMidPageWithVideoAlbum(const VideoAlbumPtr& album, bool animated)
{
    enterMidPageWithVideoAlbum(album, animated, QString());
}

void VideoPlayBaseController::enterMidPageWithVideoAlbum(const VideoAlbumPtr& album, bool animated,
                                                         const QString& enterSource)
{
    if (!album || m_isOpeningMidPage)
        return;
    if (m_midPage) {
        const auto held = m_midPage;
        if (held->isTopViewController())
            held->closeWithAnimation(false);
        m_midPage.reset();
    }
    std::shared_ptr<MidPageSkeletonViewController> midPage = platform::service<MidPageFactory>()->makeMidPage();
    if (!midPage)
        return;
    midPage->setBaseViewContrller(this);
    m_midPage = midPage;
    m_videoAlbumOnShown = album;
    midPage->setEnterPlayerSource(channelID() == QLatin1String("9003") ? QStringLiteral("1000020004") : enterSource);
    midPage->openWithVideoAlbum(album, animated);
}

void VideoPlayBaseController::midPageClosed(MidPageSkeletonViewController* midPage)
{
    if (!midPage || midPage != m_midPage.get())
        return;
    m_isOpeningMidPage = false;
    m_videoAlbumOnShown.reset();
    m_midPage.reset();
}

void VideoPlayBaseController::navigationControllerWillShowViewController(bool isMidPage)
{
    if (isMidPage)
        m_isOpeningMidPage = true;
}

void VideoPlayBaseController::navigationControllerDidShowViewController(bool isMidPage, bool isThisPage)
{
    if (isMidPage)
        m_isOpeningMidPage = false;
    if (isThisPage && m_headerBar)
        view()->bringSubviewToFront(m_headerBar);
}

void VideoPlayBaseController::videoViewTouched(View* tile, const QString& enterSource)
{
    // Poster tiles and rank rows alike.
    const VideoAlbumPtr album = albumOfTappedTile(tile);
    if (!album)
        return;
    if (album->hasCopyRight())
        enterMidPageWithVideoAlbum(album, true, enterSource);
    else
        playVideoWithVideoAlbum(album);
    loggingVideoViewTouch(tile);
}

void VideoPlayBaseController::createNetworkErrTipView(QObject*)
{
    if (m_networkErrTipView)
        return;
    auto* tip = new CustomNetWorkErrTipView(Rect(0, 0, 280, 170), 1, QString());
    m_networkErrTipView = tip;
    const Rect bounds = view()->bounds();
    tip->setCenter(Point(bounds.width() / 2, bounds.height() / 2 - 6));
    view()->addSubview(tip);
    platform::GuardRef guard = this->guard().ref();
    platform::performAfterDelay(this, 1.5, [this, guard] {
        if (guard)
            fadeOutAnimation();
    });
}

void VideoPlayBaseController::createNetworkErrTipView(const QString& text, Size size, Point center)
{
    removeNetworkErrTipView();
    auto* tip = new CustomNetWorkErrTipView(Rect(0, 0, size.width, size.height), 1, text);
    m_networkErrTipView = tip;
    tip->setCenter(center);
    view()->addSubview(tip);
    platform::GuardRef guard = this->guard().ref();
    QPointer<CustomNetWorkErrTipView> shown = tip;
    platform::performAfterDelay(this, 1.5, [this, guard, shown] {
        if (guard && shown && shown == m_networkErrTipView)
            fadeOutAnimation();
    });
}

void VideoPlayBaseController::removeNetworkErrTipView()
{
    if (m_networkErrTipView)
        m_networkErrTipView->removeAndDelete();
}

void VideoPlayBaseController::fadeOutAnimation()
{
    QPointer<CustomNetWorkErrTipView> tip = m_networkErrTipView;
    if (!tip)
        return;
    platform::GuardRef guard = this->guard().ref();
    View::animate(
        0.5, [tip] { if (tip) tip->setAlpha(0); },
        [this, guard, tip](bool) {
            if (!guard || !tip || tip != m_networkErrTipView)
                return;
            removeNetworkErrTipView();
        });
}

void VideoPlayBaseController::presentModalViewController(ViewController* controller, bool animated)
{
    presentViewController(controller, animated);
    platform::NotificationCenter::defaultCenter().post(kQVModalViewNotification, controller);
}

void VideoPlayBaseController::dismissModalViewControllerAnimated(bool animated)
{
    dismissViewControllerAnimated(animated);
    platform::NotificationCenter::defaultCenter().post(kQVModalViewNotification, nullptr);
}
