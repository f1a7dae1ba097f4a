/*
 * Runs the detail page's tool bar: four buttons for favourite, subscribe, share and download, each
 * drawn from a stored state. A reload puts a state back to Unknown and then settles it from the
 * album, the user and the download list, or asks a manager and waits in Requesting for its answer.
 * The answers come back through the manager callbacks near the end, which go through the same
 * state setters as the reloads, so the picture, the enabled flag and the spinner follow the state.
 * Taps read the stored states to choose an action. Login, logout and player notifications trigger
 * further reloads, and a tap made without a user is kept in a flag and repeated after login.
 */
#include "Class/MidPage/MidPageToolBar.h"

#include "Class/MidPage/MidPageDetailsViewController.h"
#include "Class/MidPage/MidPageSkeletonViewController.h"
#include "Class/MidPage/ShareManagerViewController.h"
#include "Class/MidPage/MidPageDownloadSelectionViewController.h"
#include "Class/VideoPlayer/QMPlayerVideoManager_iPad.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "modules/LogCenter/LogCenter+Player.h"
#include "modules/UserCenter/UserCenter/UserCenterNotifications.h"
#include "modules/Utility/Classes/GrowlView/QVLoadingView.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "modules/VideoPlayer/QMPlayerCovers.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

#include <cmath>

using namespace platform::ui;
using namespace platform::ui::fonts;

namespace {

// The width ends where the right background ends, 189 + 80 = 269, and the download button, at 204
// to 254, lies inside that background.
constexpr double kToolBarWidth = 269;
constexpr double kToolBarHeight = 53;
constexpr double kToolBarButtonWidth = 50;
constexpr double kToolBarButtonHeight = 44;
// Favourite, subscribe, share, download; the last lies on the right background.
constexpr double kToolBarButtonX[] = {12, 72, 132, 204};

// These three sentences are dictionary keys that playerVideoStateDidChange looks up in the
// notification's user info. The lookup is by exact text, so rewording one here alone would
// silently stop that button from following the player.
const char* const kToolBarDownloadFocusKey = "the video is downloaded in player";
const char* const kToolBarFavouriteFocusKey = "the video favourite status changed in player";
const char* const kToolBarSubscribeFocusKey = "the video is subscribe status changed in player";

Image toolBarPicture(const char* name)
{
    return Image::named(QString::fromLatin1(name));
}

} // namespace

MidPageToolBar::MidPageToolBar()
{
    // Observing starts before the view is loaded, so a notification can change a state while the
    // buttons are still null. The setters therefore store the state without a button, and
    // viewDidLoad paints whatever was stored.
    registerNotification();
}

MidPageToolBar::~MidPageToolBar()
{
    // The observer tokens go first, before the managers and sheets that the notification handlers
    // use are taken apart.
    m_observers.clear();
    // An open sheet lies on the tab controller's view or on the topmost view above the page, not
    // on this bar, so it has to be taken off here. Its cover is lifted as well, to match the cover
    // laid when it was shown.
    if (m_downloadSelectionViewCtrl) {
        if (View* sheet = m_downloadSelectionViewCtrl->view()) {
            platform::service<QMPlayerCovers>()->lift(sheet);
            sheet->removeFromSuperview();
        }
        m_downloadSelectionViewCtrl.reset();
    }
    // The manager holds this object as its delegate. The pointer is cleared before the manager is
    // destroyed, so that it has no half-destroyed bar to call back.
    if (m_subscribeManager)
        m_subscribeManager->setMgrDelegate(nullptr);
    m_subscribeManager.reset();
    if (m_favouriteManager)
        m_favouriteManager->setMgrDelegate(nullptr);
    m_favouriteManager.reset();
    if (m_shareMgrViewCtrl)
        if (View* panel = m_shareMgrViewCtrl->view())
            panel->removeFromSuperview();
    m_shareMgrViewCtrl.reset();
}

// ==================================================================== view

void MidPageToolBar::loadView()
{
    auto* root = new View(Rect(0, 0, kToolBarWidth, kToolBarHeight));
    root->setBackgroundColor(Qt::transparent);
    auto makeButton = [&](int index) {
        // The x position comes from the table and the y position centres the button in the bar:
        // (53 - 44) / 2 = 4.5.
        auto* button = new Button(Rect(kToolBarButtonX[index], (kToolBarHeight - kToolBarButtonHeight) / 2,
                                       kToolBarButtonWidth, kToolBarButtonHeight));
        button->addTarget(this, &MidPageToolBar::onToolBtnClick, ControlEventTouchUpInside);
        root->addSubview(button);
        return button;
    };
    // The index picks the entry of kToolBarButtonX, so these four calls must keep the order of
    // that table.
    m_btnFavourite = makeButton(0);
    m_btnSubscribe = makeButton(1);
    m_btnShare = makeButton(2);
    m_btnDownload = makeButton(3);
    setView(root);
}

void MidPageToolBar::viewDidLoad()
{
    MidPageToolBarViewController::viewDidLoad();
    if (!m_toolBarRightBgView) {
        auto* bg = new ImageView(Rect(189, 0, 80, 53));
        bg->setImage(toolBarPicture("HomepageTopbar-Bg-User.png").stretchable(17, 26));
        m_toolBarRightBgView = bg;
    }
    // Index 0 puts the background beneath the buttons. Added on top, it would hide the download
    // button, which lies within its area.
    if (m_toolBarRightBgView->superview() != view())
        view()->insertSubview(m_toolBarRightBgView, 0);
    // The pictures of the states the controller starts in.
    applyMark(m_btnFavourite, m_favouriteState, QStringLiteral("DetailsPage-Collection-Normal.png"),
              QStringLiteral("DetailsPage-Collection-Highlighted.png"), m_favouriteInd);
    // The marks are painted through applyMark directly, because the setters return early when the
    // state has not changed and would leave the new buttons without pictures.
    applyMark(m_btnSubscribe, m_subscribeState, QStringLiteral("DetailsPage-Subscribe-Normal.png"),
              QStringLiteral("DetailsPage-Subscribe-Highlighted.png"), m_subscribeIndicator);
    // applyMark knows nothing of the clear button over a greyed subscribe icon, so that is brought
    // up to date separately.
    updateSubscribeNotOfferedHint();
    m_btnShare->setImage(toolBarPicture("DetailsPage-Share-Normal.png"));
    m_btnShare->setEnabled(m_shareBtnState == ToolBarShare::Available);
    // setDownloadState ignores a state equal to the stored one. The stored state is put aside and
    // the field set to the value 0, so that any other state counts as a change and gets painted.
    const ToolBarDownload download = m_downloadState;
    m_downloadState = ToolBarDownload(0);
    setDownloadState(download);
}

void MidPageToolBar::layoutToolBtns()
{
    const auto subviews = view()->subviews();
    const int n = int(subviews.size());
    // With fewer than two subviews there is no gap to share out: one would make the divisor n - 1
    // zero, and none would leave front() without an element.
    if (n < 2)
        return;
    const double w = std::floor(subviews.front()->frame().width());
    const double gap = std::floor((view()->frame().width() - n * w) / (n - 1));
    for (int i = 0; i < n; ++i) {
        const Point c = subviews[i]->center();
        subviews[i]->setCenter(Point(std::floor(w / 2) + i * (w + gap), c.y));
    }
}

// ==================================================================== album and reloads

void MidPageToolBar::setVideoAlbum(const VideoAlbumPtr& album)
{
    // The comparison is by pointer. An album whose contents changed in place counts as the same
    // one and needs reloadData to show the change.
    if (album == videoAlbum())
        return;
    MidPageToolBarViewController::setVideoAlbum(album);
    // Requests still running belong to the album before. They are cancelled so that a late answer
    // does not set the mark of the new album.
    if (m_subscribeManager)
        m_subscribeManager->cancelAllNetworkTasks();
    if (m_favouriteManager)
        m_favouriteManager->cancelFavouriteRequest();
    // All four states go back to Unknown, and nothing is requested for them here; reloadData is
    // what settles them for the new album.
    setFavouriteState(ToolBarMark::Unknown);
    setSubscribeState(ToolBarMark::Unknown);
    setShareBtnState(ToolBarShare::Unknown);
    setDownloadState(ToolBarDownload::Unknown);
}

// The share and download states are settled by the time this returns. The favourite and subscribe
// ones may still be Requesting, until their manager answers.
void MidPageToolBar::reloadData()
{
    reloadFavouriteBtState();
    reloadSubscribeBtState();
    reloadShareBtState();
    reloadDownloadBtState();
}

void MidPageToolBar::reloadFavouriteBtState()
{
    // Starting from Unknown removes a spinner left by an earlier request. It also makes
    // requestFavouriteState remember Unknown as the state before, so a request that is not sent
    // ends as Off: Unknown, Requesting, favouriteRequestNotSent, Off.
    setFavouriteState(ToolBarMark::Unknown);
    if (!FavouriteManager::isVideoAlbumCanBeFavourited(videoAlbum())) {
        setFavouriteState(ToolBarMark::NotOffered);
        return;
    }
    // Without a user there is nobody to ask about. The mark shows Off, which keeps the button
    // enabled, so that a tap can lead to the login.
    if (platform::service<QMPlayerUserCenter>()->currentUserIsValid())
        requestFavouriteState();
    else
        setFavouriteState(ToolBarMark::Off);
}

void MidPageToolBar::reloadSubscribeBtState()
{
    setSubscribeState(ToolBarMark::Unknown);
    const VideoAlbumPtr album = videoAlbum();
    // A missing album is treated like one that cannot be subscribed to: the button is greyed and
    // the clear button over it explains why when tapped.
    if (!album || !album->canBeSubscribed()) {
        setSubscribeState(ToolBarMark::NotOffered);
        return;
    }
    if (platform::service<QMPlayerUserCenter>()->currentUserIsValid())
        requestSubscribeState();
    else
        setSubscribeState(ToolBarMark::Off);
}

// Sharing needs no request, so the button becomes available at once. A share card still open is
// taken off the page and destroyed, and the next tap builds a new one for the current album.
void MidPageToolBar::reloadShareBtState()
{
    setShareBtnState(ToolBarShare::Unknown);
    setShareBtnState(ToolBarShare::Available);
    if (m_shareMgrViewCtrl)
        if (View* panel = m_shareMgrViewCtrl->view())
            panel->removeFromSuperview();
    m_shareMgrViewCtrl.reset();
}

void MidPageToolBar::reloadDownloadBtState()
{
    // Without an album the state stays at Unknown, which keeps the button disabled.
    setDownloadState(ToolBarDownload::Unknown);
    const VideoAlbumPtr album = videoAlbum();
    if (!album)
        return;
    // Nothing is known of an album whose information failed: nothing to download.
    if (album->albumInfoLoadStatus() == VideoAlbumLoadStatusFailed
        && album->singleVideoItemLoadStatus() != VideoAlbumLoadStatusLoaded) {
        setDownloadState(ToolBarDownload::Unavailable);
        return;
    }
    // A listed task turns the button into a delete button only when the page has no video list,
    // where the current video is the one thing to download. A page with a list still opens the
    // sheet, even if its current video has a task.
    if (getVideoListType() == MidPageVideoListTypeNone
        && DownloadManager::sharedInstance().getDownloadTaskByVideoID(album->currVid())) {
        setDownloadState(ToolBarDownload::TaskListed);
        return;
    }
    setDownloadState(album->canBeDownLoaded() ? ToolBarDownload::Available : ToolBarDownload::Unavailable);
}

// ==================================================================== requests

void MidPageToolBar::requestFavouriteState()
{
    // The state is saved before it becomes Requesting; the other way round,
    // favouriteRequestNotSent would have nothing to return to but Requesting.
    m_favouriteBeforeRequest = m_favouriteState;
    setFavouriteState(ToolBarMark::Requesting);
    favouriteManager()->requestFavouriteStatusWithVideoAlbum(videoAlbum());
}

void MidPageToolBar::addFavouriteVideo()
{
    m_favouriteBeforeRequest = m_favouriteState;
    setFavouriteState(ToolBarMark::Requesting);
    favouriteManager()->addFavouriteVideoWithVideoAlbum(videoAlbum());
}

void MidPageToolBar::disFavouriteVideo()
{
    m_favouriteBeforeRequest = m_favouriteState;
    setFavouriteState(ToolBarMark::Requesting);
    // Removing goes by the favourite's own ID, not by the album. The ID was stored by the status
    // answer or the add answer that turned the mark on.
    favouriteManager()->disFavouriteVideo(m_favouriteID);
}

void MidPageToolBar::requestSubscribeState()
{
    m_subscribeBeforeRequest = m_subscribeState;
    setSubscribeState(ToolBarMark::Requesting);
    subscribeManager()->requestVideoAlbumSubscribeStatus(videoAlbum());
}

void MidPageToolBar::subscribeCategoryVideoAlbum()
{
    // Two states are saved: m_subscribeBeforeRequest is for a request that was never sent,
    // m_lastSubscirbeState for an unsubscribe that was sent and failed.
    m_lastSubscirbeState = m_subscribeState;
    m_subscribeBeforeRequest = m_subscribeState;
    setSubscribeState(ToolBarMark::Requesting);
    subscribeManager()->subscribeVideoAlbum(videoAlbum());
}

void MidPageToolBar::disSubscribeVideoAlbum()
{
    m_lastSubscirbeState = m_subscribeState;
    m_subscribeBeforeRequest = m_subscribeState;
    setSubscribeState(ToolBarMark::Requesting);
    subscribeManager()->disSubscribeVideoAlbum(videoAlbum());
}

// The manager is made on first use with this bar as its delegate. Callers that only cancel
// requests test the member instead, so as not to make a manager for nothing.
FavouriteManager* MidPageToolBar::favouriteManager()
{
    if (!m_favouriteManager)
        m_favouriteManager = std::make_unique<FavouriteManager>(this);
    return m_favouriteManager.get();
}

SubscribeManager* MidPageToolBar::subscribeManager()
{
    if (!m_subscribeManager)
        m_subscribeManager = std::make_unique<SubscribeManager>(this);
    return m_subscribeManager.get();
}

// ==================================================================== taps

QString MidPageToolBar::aidText() const
{
    const VideoAlbumPtr album = videoAlbum();
    // The log gets "0" when there is no album; vidText does the same.
    return QString::number(album ? album->aid : 0);
}

QString MidPageToolBar::vidText() const
{
    const VideoAlbumPtr album = videoAlbum();
    return QString::number(album ? album->currVid() : 0);
}

// The logging function is passed in, so favourite and subscribe taps share one way of filling in
// the IDs. isCancel is true when the tap takes a mark away.
void MidPageToolBar::logClick(void (*logging)(const QString&, const QString&, bool), bool isCancel) const
{
    logging(aidText(), vidText(), isCancel);
}

// The bar builds no login view itself. It only posts the notification, with itself as the sender
// and the flag under kMidPageLoginViewNotiKey.
void MidPageToolBar::loginViewShow(bool show)
{
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kMidPageLoginViewNoti), this,
                                                       {{QString::fromLatin1(kMidPageLoginViewNotiKey), show}});
}

// Also called by onLoginNotification to repeat a tap that had to wait for the login. With a user
// logged in, a favourite or subscribe tap during Requesting matches no branch and is ignored,
// which prevents a second request on top of the first although the button stays enabled.
void MidPageToolBar::onToolBtnClick(Button* sender)
{
    using namespace LogCenterVideoDetailExtend;
    const bool loggedIn = platform::service<QMPlayerUserCenter>()->currentUserIsValid();
    if (sender == m_btnFavourite) {
        if (!loggedIn) {
            // The flag remembers the tap until the login succeeds. The other flag is cleared, so
            // only the last of the two buttons tapped is repeated.
            m_bFavouriteLogin = true;
            m_subscribeLogin = false;
            loginViewShow(false);
            logClick(&loggingMiddlePageClickFavouriteWithAid, false);
        } else if (m_favouriteState == ToolBarMark::Off) {
            addFavouriteVideo();
            // A tap repeated after login was already logged when it was made without a user, so it
            // is not logged again. The flag must therefore still be set while this runs.
            if (!m_bFavouriteLogin)
                logClick(&loggingMiddlePageClickFavouriteWithAid, false);
        } else if (m_favouriteState == ToolBarMark::On) {
            disFavouriteVideo();
            logClick(&loggingMiddlePageClickFavouriteWithAid, true);
        }
    } else if (sender == m_btnShare) {
        if (m_shareBtnState == ToolBarShare::Available) {
            loggingMiddlePageClickShareWithAid(aidText(), vidText());
            shareVideo();
        }
    } else if (sender == m_btnSubscribe) {
        if (!loggedIn) {
            m_subscribeLogin = true;
            m_bFavouriteLogin = false;
            loginViewShow(false);
            logClick(&loggingMiddlePageClickSubscribeWithAid, false);
        } else if (m_subscribeState == ToolBarMark::Unknown) {
            // An undecided mark is asked for first; the tap itself neither subscribes nor
            // unsubscribes.
            requestSubscribeState();
        } else if (m_subscribeState == ToolBarMark::Off) {
            subscribeCategoryVideoAlbum();
            if (!m_subscribeLogin)
                logClick(&loggingMiddlePageClickSubscribeWithAid, false);
        } else if (m_subscribeState == ToolBarMark::On) {
            disSubscribeVideoAlbum();
            logClick(&loggingMiddlePageClickSubscribeWithAid, true);
        }
    } else if (sender == m_btnDownload) {
        // Available and TaskListed look the same on the button; this test is where they differ.
        if (m_downloadState == ToolBarDownload::TaskListed)
            askToDeleteDownloadTask();
        else
            showMidPageDownloadSelectionVC();
    }
}

void MidPageToolBar::askToDeleteDownloadTask()
{
    auto* alert = new M9AlertView(QStringLiteral("删除缓存任务"), QStringLiteral("您是否确定删除缓存任务？"));
    const QPointer<MidPageToolBar> self(this);
    // The video ID is taken when the question is asked. If the page moves on to another video
    // before the answer, the task that is deleted is still the one the question was about.
    const qint64 vid = videoAlbum() ? videoAlbum()->currVid() : 0;
    alert->addButtonWithTitle(QStringLiteral("确定"), [self, vid](int, const QString&) {
        // The deletion does not depend on the bar. Only the reload after it does, hence the
        // QPointer test: the bar may be gone by the time the alert is answered.
        DownloadManager::sharedInstance().removeDownloadTaskByVideoID({vid});
        if (self)
            self->reloadDownloadBtState();
    });
    alert->addCancelButtonWithTitle(QStringLiteral("取消"));
    alert->show();
}

// ==================================================================== share

void MidPageToolBar::shareVideo()
{
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMVideoPlayerShowOverlayNotification), this);
    // Without a network the tap ends in the alert, before an existing share card is touched.
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::NotReachable) {
        platform::service<QMPlayerAppShell>()->CannotConnectToQumaVideoAlert();
        return;
    }
    // The share card lays itself over the page: the page's video waits
    // under it until it goes.
    if (m_shareMgrViewCtrl)
        if (View* old = m_shareMgrViewCtrl->view())
            old->removeFromSuperview();
    // Each tap makes a new card. The old card's view was taken off just before, while its
    // controller still existed to hand it out.
    m_shareMgrViewCtrl = std::make_unique<ShareManagerViewController>(this);
    if (MidPageSkeletonPage* skeleton = baseSkeletonVC()) {
        View* panel = m_shareMgrViewCtrl->view();
        // The card is sized to the whole page and added to the page's view, since the bar's own
        // view is only 269 by 53.
        panel->setFrame(skeleton->view()->bounds());
        skeleton->view()->addSubview(panel);
    }
    m_shareMgrViewCtrl->setVideoAlbum(videoAlbum());
    m_shareMgrViewCtrl->showShareInfoView();
    m_shareMgrViewCtrl->setIsFromPlayer(false);
}

void MidPageToolBar::shareManagerViewClosed()
{
    // The card lifted its cover as it closed: the player plays again if it played.
}

void MidPageToolBar::shareSuccess()
{
    // The second argument tells the tip whether to show success; shareFailed passes false.
    showTipView(QStringLiteral("分享成功"), true);
}

void MidPageToolBar::shareFailed()
{
    showTipView(QStringLiteral("对不起，分享失败!"), false);
}

void MidPageToolBar::showTipView(const QString& text, bool successed)
{
    MidPageCommonViewController::showTipView(text, successed, this);
}

// ==================================================================== download sheet

void MidPageToolBar::showMidPageDownloadSelectionVC()
{
    // The sheet is built once and kept until closeDownloadSelectionViewController lets it go, so a
    // repeated tap while it is open reuses it.
    if (!m_downloadSelectionViewCtrl) {
        auto sheet = std::make_unique<MidPageDownloadSelectionViewControlller>();
        sheet->setShouldShowDownloadAnimation(true);
        sheet->view()->setFrame(Rect(0, 0, 1024, 768));
        // The delegate link is what brings the sheet's closing back to
        // closeDownloadSelectionViewController.
        sheet->setSheetDelegate(this);
        m_downloadSelectionViewCtrl = std::move(sheet);
    }
    // The album is set before reloadData, so that the sheet fills itself from the current one.
    m_downloadSelectionViewCtrl->setVideoAlbum(videoAlbum());
    View* sheetView = m_downloadSelectionViewCtrl->view();
    // A sheet already on screen is not set up or filled a second time; it only gets the album and
    // the cover again.
    if (!sheetView->superview()) {
        m_downloadSelectionViewCtrl->setupUi();
        m_downloadSelectionViewCtrl->reloadData();
        // The sheet goes on the tab controller's view, to lie above the whole application. Without
        // one, the loop below climbs from the page's view to its topmost ancestor, which serves
        // the same purpose.
        ViewController* tabs = platform::service<QMPlayerAppShell>()->tabBarController();
        View* host = tabs ? tabs->view() : nullptr;
        if (!host && baseSkeletonVC()) {
            host = baseSkeletonVC()->view();
            while (host->superview())
                host = host->superview();
        }
        if (host)
            host->addSubview(sheetView);
    }
    // The sheet lies over the whole screen: the page's video waits under it.
    platform::service<QMPlayerCovers>()->cover(sheetView);
    const VideoAlbumPtr album = videoAlbum();
    LogCenterVideoDetailExtend::loggingDownloadInMiddlePageWithVideoQuality(
        ConfigurationCenter::sharedCenter().defaultDownloadQuality(),
        album && album->albumInfo ? album->albumInfo->displayTitle() : QString(), aidText(), vidText());
}

// Called when the sheet closes. It undoes both steps of showing, the view and the cover; a cover
// left in place would keep the page's video waiting.
void MidPageToolBar::closeDownloadSelectionViewController()
{
    if (m_downloadSelectionViewCtrl) {
        if (View* sheet = m_downloadSelectionViewCtrl->view()) {
            sheet->removeFromSuperview();
            platform::service<QMPlayerCovers>()->lift(sheet);
        }
        // The sheet may be the caller: it goes once the call has returned.
        platform::performAfterDelay(this, 0, [closing = std::shared_ptr<QMPlayerDownloadSelectionSheet>(
                                                  m_downloadSelectionViewCtrl.release())] {});
    }
    // The user may have started downloads in the sheet, so the button is worked out again: for a
    // page without a list it can go from Available to TaskListed.
    reloadDownloadBtState();
}

// ==================================================================== states

void MidPageToolBar::applyMark(Button* button, ToolBarMark state, const QString& normal, const QString& on,
                               QPointer<ImageView>& spinner)
{
    if (!button)
        return;
    // Every state but Requesting ends the spinner. The caller's QPointer turns null once the
    // spinner is deleted, which lets the next request make a new one.
    if (state != ToolBarMark::Requesting && spinner) {
        spinner->stopAnimating();
        spinner->removeAndDelete();
    }
    switch (state) {
    case ToolBarMark::NotOffered:
    // NotOffered and Unknown look alike, a disabled button with the normal picture. For
    // subscribing, the clear button over it tells them apart.
    case ToolBarMark::Unknown:
        button->setImage(Image::named(normal), ControlStateNormal);
        button->setImage(Image::named(normal), ControlStateHighlighted);
        button->setEnabled(false);
        break;
    case ToolBarMark::On:
        button->setImage(Image::named(on), ControlStateNormal);
        button->setEnabled(true);
        break;
    case ToolBarMark::Off:
        button->setImage(Image::named(normal), ControlStateNormal);
        button->setEnabled(true);
        break;
    case ToolBarMark::Requesting:
        // Empty images clear the icon, so that the spinner stands alone in the button.
        button->setImage(Image(), ControlStateNormal);
        button->setImage(Image(), ControlStateHighlighted);
        button->setEnabled(true);
        // Only one spinner is made, however often Requesting is set in a row.
        if (!spinner) {
            spinner = ImageViewAdditions::activityIndicatorView();
            // The centre is in the button's own coordinates, not the bar's: for a button of 50 by
            // 44 it is (25, 22).
            spinner->setCenter(Point(button->frame().width() / 2, button->frame().height() / 2));
            button->addSubview(spinner);
            spinner->startAnimating();
        }
        break;
    }
}

void MidPageToolBar::setFavouriteState(ToolBarMark state)
{
    // An unchanged state is skipped, with one exception: Requesting with a button but no spinner
    // goes through, so the spinner gets made. That happens, for example, when the state was first
    // set before the button existed.
    if (state == m_favouriteState && (!m_btnFavourite || state != ToolBarMark::Requesting || m_favouriteInd))
        return;
    m_favouriteState = state;
    applyMark(m_btnFavourite, state, QStringLiteral("DetailsPage-Collection-Normal.png"),
              QStringLiteral("DetailsPage-Collection-Highlighted.png"), m_favouriteInd);
}

void MidPageToolBar::setSubscribeState(ToolBarMark state)
{
    if (state == m_subscribeState && (!m_btnSubscribe || state != ToolBarMark::Requesting || m_subscribeIndicator))
        return;
    m_subscribeState = state;
    applyMark(m_btnSubscribe, state, QStringLiteral("DetailsPage-Subscribe-Normal.png"),
              QStringLiteral("DetailsPage-Subscribe-Highlighted.png"), m_subscribeIndicator);
    // Runs after m_subscribeState is stored, because the hint reads its state from there.
    updateSubscribeNotOfferedHint();
}

void MidPageToolBar::updateSubscribeNotOfferedHint()
{
    // The button itself stays disabled; a clear button over it takes the
    // tap on the greyed icon and says why.
    const ToolBarMark state = m_subscribeState;
    // The clear button is made the first time it is needed, with the frame of the subscribe button
    // and directly above it. After that it is only hidden or shown, so it never covers an enabled
    // button.
    if (state == ToolBarMark::NotOffered && m_btnSubscribe && !m_subscribeNotOfferedHint) {
        auto* hint = new Button(m_btnSubscribe->frame());
        hint->setBackgroundColor(Qt::transparent);
        hint->addTarget(this, &MidPageToolBar::sayWhySubscribingIsNotOffered, ControlEventTouchUpInside);
        if (View* bar = m_btnSubscribe->superview())
            bar->insertSubviewAbove(hint, m_btnSubscribe);
        m_subscribeNotOfferedHint = hint;
    }
    if (m_subscribeNotOfferedHint)
        m_subscribeNotOfferedHint->setHidden(state != ToolBarMark::NotOffered);
}

void MidPageToolBar::sayWhySubscribingIsNotOffered()
{
    showTipView(QStringLiteral("该节目暂不支持订阅"), false);
}

void MidPageToolBar::setShareBtnState(ToolBarShare state)
{
    if (state == m_shareBtnState)
        return;
    m_shareBtnState = state;
    // Before the view is loaded only the state is kept; viewDidLoad then enables the button from
    // it.
    if (m_btnShare) {
        m_btnShare->setImage(toolBarPicture("DetailsPage-Share-Normal.png"));
        m_btnShare->setEnabled(state == ToolBarShare::Available);
    }
}

void MidPageToolBar::setDownloadState(ToolBarDownload state)
{
    if (state == m_downloadState)
        return;
    // The state is stored even without a button, since viewDidLoad reads it to paint the button
    // later.
    m_downloadState = state;
    if (!m_btnDownload)
        return;
    switch (state) {
    case ToolBarDownload::Unavailable:
        m_btnDownload->setImage(toolBarPicture("DetailsPage-Download-Highlighted.png"), ControlStateNormal);
        m_btnDownload->setImage(toolBarPicture("DetailsPage-Download-Disable.png"), ControlStateDisabled);
        m_btnDownload->setEnabled(false);
        break;
    case ToolBarDownload::Available:
    // A listed task changes what a tap does, not how the button looks.
    case ToolBarDownload::TaskListed:
        m_btnDownload->setImage(toolBarPicture("DetailsPage-Download-Highlighted.png"), ControlStateNormal);
        m_btnDownload->setEnabled(true);
        break;
    case ToolBarDownload::Unknown:
        m_btnDownload->setImage(toolBarPicture("DetailsPage-Download-Normal.png"), ControlStateNormal);
        // The empty image takes away the disabled picture that Unavailable may have set, so an
        // undecided button does not look like a refused one.
        m_btnDownload->setImage(Image(), ControlStateDisabled);
        m_btnDownload->setEnabled(false);
        break;
    }
}

// ==================================================================== manager answers

void MidPageToolBar::getFavouriteStatus(int errorCode, bool status, const QString& favouriteID)
{
    if (errorCode != 0) {
        // A failed status request ends as Off rather than Unknown, because Unknown would disable
        // the button. If the album was a favourite after all, a tap that adds it can come back as
        // AlreadyDone, which reads the true state.
        setFavouriteState(ToolBarMark::Off);
        showTipView(QStringLiteral("网络不给力，获取收藏状态失败"), false);
        return;
    }
    if (status) {
        // The ID is stored before the mark turns on, because from then on a tap calls
        // disFavouriteVideo, which needs it.
        m_favouriteID = favouriteID;
        setFavouriteState(ToolBarMark::On);
    } else {
        setFavouriteState(ToolBarMark::Off);
    }
}

void MidPageToolBar::addFavouriteVideoSuccess(const QString& favouriteID)
{
    m_favouriteID = favouriteID;
    setFavouriteState(ToolBarMark::On);
    showTipView(QStringLiteral("已收藏"), true);
}

void MidPageToolBar::addFavouritVideoFailed(FavouriteFailure why)
{
    switch (why) {
    case FavouriteFailure::NoUser:
        setFavouriteState(ToolBarMark::Off);
        showTipView(QStringLiteral("登陆后才能收藏"), false);
        break;
    case FavouriteFailure::RequestFailed:
        setFavouriteState(ToolBarMark::Off);
        showTipView(QStringLiteral("网络不给力，操作失败"), false);
        break;
    case FavouriteFailure::AlreadyDone:
        showTipView(QStringLiteral("已收藏"), true);
        // The mark is not simply turned on, because this answer carries no favourite ID and a
        // later removal needs one. Asking for the status brings both.
        requestFavouriteState();
        break;
    default:
        setFavouriteState(ToolBarMark::Off);
        break;
    }
}

void MidPageToolBar::disFavouriteVideoSuccess()
{
    setFavouriteState(ToolBarMark::Off);
    showTipView(QStringLiteral("已取消收藏"), false);
}

void MidPageToolBar::disFavouriteVideoFailed(FavouriteFailure why)
{
    // The favourite still exists, so the mark goes back to On. m_favouriteID was not changed, and
    // another tap can try the removal again.
    setFavouriteState(ToolBarMark::On);
    if (why == FavouriteFailure::RequestFailed)
        showTipView(QStringLiteral("网络不给力，操作失败"), false);
}

void MidPageToolBar::favouriteRequestNotSent()
{
    // The button gets back the state it had; an unknown one becomes "not a favourite".
    const ToolBarMark before = m_favouriteBeforeRequest;
    // The saved state can itself be Requesting: after AlreadyDone the status is asked for while
    // the add request's spinner still shows. Restoring that would leave the spinner turning with
    // no answer to come, so it becomes Off too. A saved On comes back as On.
    setFavouriteState(before == ToolBarMark::Unknown || before == ToolBarMark::Requesting ? ToolBarMark::Off
                                                                                           : before);
}

void MidPageToolBar::subscribingVideo()
{
    // Subscribing starts from a mark that is off, so that is recorded as the last settled state;
    // dissubscribingVideo records On in the same way.
    m_lastSubscirbeState = ToolBarMark::Off;
}

void MidPageToolBar::subscribeVideoSuccess()
{
    setSubscribeState(ToolBarMark::On);
    showTipView(QStringLiteral("已订阅"), true);
}

void MidPageToolBar::subscribeVideoFailed(FavouriteFailure why)
{
    // The mark goes back to Off for every reason of failure, but a tip is shown only for a missing
    // user and a failed request.
    setSubscribeState(ToolBarMark::Off);
    if (why == FavouriteFailure::NoUser)
        showTipView(QStringLiteral("登陆后才能订阅"), false);
    else if (why == FavouriteFailure::RequestFailed)
        showTipView(QStringLiteral("网络不给力，操作失败"), false);
}

void MidPageToolBar::dissubscribingVideo()
{
    m_lastSubscirbeState = ToolBarMark::On;
}

void MidPageToolBar::dissubscribeVideoSuccess()
{
    setSubscribeState(ToolBarMark::Off);
    showTipView(QStringLiteral("已取消订阅"), false);
}

void MidPageToolBar::dissubscribeVideoFailed(FavouriteFailure)
{
    // The album is still subscribed, so the mark returns to the state saved before the unsubscribe
    // began, On, and the button can be tapped again.
    setSubscribeState(m_lastSubscirbeState);
    showTipView(QStringLiteral("取消订阅失败,请稍后再试"), false);
}

// The mark is on only if the status was really read and says subscribed; a value of true that
// comes with any other result still gives Off. Unlike the favourite's status, a failure here shows
// no tip.
void MidPageToolBar::getVideoSubscribeStatus(bool subscribed, SubscribeStatusResult result)
{
    // A failed request shows the mark off.
    setSubscribeState(result == SubscribeStatusResult::Read && subscribed ? ToolBarMark::On : ToolBarMark::Off);
}

void MidPageToolBar::subscribeRequestNotSent()
{
    // The same rule as in favouriteRequestNotSent: Unknown and Requesting become Off, so the
    // button does not stay disabled or spinning.
    const ToolBarMark before = m_subscribeBeforeRequest;
    setSubscribeState(before == ToolBarMark::Unknown || before == ToolBarMark::Requesting ? ToolBarMark::Off
                                                                                           : before);
}

// ==================================================================== notifications

void MidPageToolBar::registerNotification()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    // The blocks hold the bar through a QPointer and test it before use, so a block that outlives
    // the bar does nothing.
    const QPointer<MidPageToolBar> self(this);
    m_observers.push_back(center.addObserver(QString::fromLatin1(kQVUserLoginNotification), nullptr,
                                             [self](const platform::Notification& note) {
                                                 if (self)
                                                     self->onLoginNotification(note.userInfo);
                                             }));
    m_observers.push_back(center.addObserver(QString::fromLatin1(kQVUserLogoutNotification), nullptr,
                                             [self](const platform::Notification&) {
                                                 if (self)
                                                     self->onLogoutNotification();
                                             }));
    m_observers.push_back(center.addObserver(QString::fromLatin1(QMPlayerVideoManagerNotificationVideoStateDidChange),
                                             nullptr, [self](const platform::Notification& note) {
                                                 if (self)
                                                     self->playerVideoStateDidChange(note.userInfo);
                                             }));
    // Only the favourite mark is read again here; the subscribe, share and download states stay as
    // they are.
    m_observers.push_back(center.addObserver(QString::fromLatin1(kVideoListPlayCurrentVideoNoti), nullptr,
                                             [self](const platform::Notification&) {
                                                 if (!self)
                                                     return;
                                                 self->setFavouriteState(ToolBarMark::Unknown);
                                                 self->reloadFavouriteBtState();
                                             }));
}

void MidPageToolBar::onLoginNotification(const QVariantMap& userInfo)
{
    const auto response = userInfo.value(QString::fromLatin1(kResponseItem)).value<ResponseItemPtr>();
    // A login that failed, or a notification without a readable response, changes nothing. A
    // waiting tap stays waiting for the next login.
    if (!response || response->returnCode != 0)
        return;
    if (m_subscribeLogin) {
        // The repeated tap passes through the login test again, so the user centre must already
        // report the new user as valid at this point; otherwise it would ask for the login once
        // more. The logged-out reload had set the mark to Off, so the tap normally subscribes.
        onToolBtnClick(m_btnSubscribe);
        // Cleared only after the tap, which reads the flag to avoid logging the same tap twice.
        m_subscribeLogin = false;
    } else if (m_bFavouriteLogin) {
        onToolBtnClick(m_btnFavourite);
        m_bFavouriteLogin = false;
    } else {
        // With the same checks as a reload: an album that offers no mark keeps its button off.
        reloadFavouriteBtState();
        reloadSubscribeBtState();
    }
}

void MidPageToolBar::onLogoutNotification()
{
    // The previous user's marks and waiting taps go with the user.
    if (m_favouriteManager)
        m_favouriteManager->cancelFavouriteRequest();
    if (m_subscribeManager)
        m_subscribeManager->cancelAllNetworkTasks();
    // The ID belongs to the favourite of the user who left and must not be used for a removal by
    // the next one.
    m_favouriteID.clear();
    m_bFavouriteLogin = false;
    m_subscribeLogin = false;
    if (!videoAlbum())
        return;
    // With no valid user these reloads send no request: each mark ends as Off, or as NotOffered if
    // the album does not allow it.
    reloadFavouriteBtState();
    reloadSubscribeBtState();
}

void MidPageToolBar::playerVideoStateDidChange(const QVariantMap& userInfo)
{
    // The three keys are independent, and one notification may carry several. A key that is absent
    // gives an invalid QVariant, which reads as false and leaves its button alone.
    if (userInfo.value(QString::fromLatin1(kToolBarDownloadFocusKey)).toBool()) {
        setDownloadState(ToolBarDownload::Unknown);
        reloadDownloadBtState();
    }
    if (userInfo.value(QString::fromLatin1(kToolBarFavouriteFocusKey)).toBool()) {
        setFavouriteState(ToolBarMark::Unknown);
        reloadFavouriteBtState();
    }
    if (userInfo.value(QString::fromLatin1(kToolBarSubscribeFocusKey)).toBool()) {
        setSubscribeState(ToolBarMark::Unknown);
        reloadSubscribeBtState();
    }
}

// ==================================================================== the maker

std::unique_ptr<MidPageToolBarViewController> MidPageParts::makeToolBar()
{
    // The caller gets the bar as a MidPageToolBarViewController and owns it, so it needs no
    // knowledge of the concrete class.
    return std::make_unique<MidPageToolBar>();
}
