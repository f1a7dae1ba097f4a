/*
 * Lays out the detail page's information and comment column and runs what starts from it: posting
 * comments and scores, and the banner advert. The information view sits in a container that serves
 * as the comment table's header, and a banner, once loaded, pushes the whole list down; one layout
 * method derives the frames from the information and banner heights. A comment goes from the
 * composer through the login check and the request to a finish or failure callback, with flags
 * that tie each answer to this panel's own request. Views laid over the page are registered with
 * the player covers and must be lifted before they are let go.
 */
#include "Class/MidPage/BasicInfoCommentPanel.h"

#include "Class/MidPage/Comments/VideoCommentViewController.h"
#include "Class/MidPage/MidPageSkeletonViewController.h"
#include "Class/MidPage/OtherViews/PostCommentInfoView.h"
#include "Class/MidPage/VideoBasicInfoViews/VideoBasicInfoViewController.h"
#include "Class/Post/PostMediaInfoView.h"
#include "Class/View/CustomView/StarView.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertInterfaces.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/LogCenter/LogCenter+Player.h"
#include "modules/UserCenter/UserCenter/UserCenterNotifications.h"
#include "modules/VideoPlayer/QMPlayerCovers.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

#include <utility>

using namespace platform::ui;

namespace {
// Only the origin lasts: addPostCommentView replaces the width and height with the composer's own.
const Rect kPanelComposerFrame(180, 90, 645, 464);

bool panelOffline()
{
    return ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::NotReachable;
}

// Takes an advert object and its view off the screen and frees them on a
// later pass: the object may be the one calling.
template <class T>
void panelDropAdvertLater(std::unique_ptr<T>& object)
{
    if (!object)
        return;
    // Ownership moves out first, so the panel's pointer is already null while the view is being
    // taken down, and a second call does nothing.
    std::shared_ptr<T> leaving(object.release());
    if (QPointer<View> shown = leaving->view()) {
        shown->removeFromSuperview();
        shown->deleteLater();
    }
    // The empty task exists for its capture: it holds a reference until the main thread runs it,
    // after the present call has returned.
    platform::mainthread::async([leaving] {});
}
} // namespace

BasicInfoCommentPanel::BasicInfoCommentPanel() = default;

BasicInfoCommentPanel::~BasicInfoCommentPanel()
{
    // The observers capture a bare this, so they go before anything they could reach is torn down.
    m_observers.clear();
    const auto covers = platform::service<QMPlayerCovers>();
    // Covers are lifted while the views can still be named; dropping the poster below empties its
    // pointer.
    covers->lift(m_postCommentContainer);
    if (m_webPoster)
        covers->lift(m_webPoster->view());
    panelDropAdvertLater(m_webPoster);
    panelDropAdvertLater(m_bannerView);
    // The composer and its backdrop lie in the page's view, which may be
    // deleting its children right now: they go on a later pass (or with it).
    if (m_postCommentContainer)
        m_postCommentContainer->deleteLater();
    if (m_postCommentBackgroundView)
        m_postCommentBackgroundView->deleteLater();
}

void BasicInfoCommentPanel::loadView()
{
    auto* panel = new View(Rect(0, 0, kWidth, kHeight));
    panel->setBackgroundColor(Qt::transparent);
    setView(panel);
}

// The order matters: setupUi creates the comment controller, without which reloadCommentsData does
// nothing. The banner comes last, since its arrival rearranges views that must exist by then.
void BasicInfoCommentPanel::viewDidLoad()
{
    BasicInfoCommentPanelViewController::viewDidLoad();
    setupUi();
    reloadCommentsData();
    registerNotifications();
    loadBannerAdvert();
}

// The information controller, the banner and the header container are let go, so a later
// viewDidLoad makes them again. The comment controller stays and is reused.
void BasicInfoCommentPanel::viewDidUnload()
{
    BasicInfoCommentPanelViewController::viewDidUnload();
    m_basicInfoViewCtrl.reset();
    panelDropAdvertLater(m_bannerView);
    m_baseInfoView = nullptr;
}

// The same album is ignored. A child controller that does not exist yet misses nothing, because
// setupBaseInfoAndCommentView gives it the current album when it is made. No reload is called from
// here; reloadData is a separate step.
void BasicInfoCommentPanel::setVideoAlbum(const VideoAlbumPtr& album)
{
    if (album == videoAlbum())
        return;
    BasicInfoCommentPanelViewController::setVideoAlbum(album);
    if (m_basicInfoViewCtrl)
        m_basicInfoViewCtrl->setVideoAlbum(album);
    if (m_videoCommentVC)
        m_videoCommentVC->setVideoAlbum(album);
}

void BasicInfoCommentPanel::registerNotifications()
{
    // viewDidLoad can run again after an unload, while the observers last until the destructor;
    // without this test each notification would be handled twice.
    if (!m_observers.empty())
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(QString::fromLatin1(kBasicInfoViewSizeWillChangeNiti), nullptr,
                                             [this](const platform::Notification& n) {
                                                 onVideoInfoViewSizeChange(n.userInfo);
                                             }));
    m_observers.push_back(center.addObserver(QString::fromLatin1(kQVUserLoginNotification), nullptr,
                                             [this](const platform::Notification& n) {
                                                 onLoginNotification(n.userInfo);
                                             }));
    m_observers.push_back(center.addObserver(QString::fromLatin1(kLoginViewDissmissedNotification), nullptr,
                                             [this](const platform::Notification&) {
                                                 onLoginDismissNotification();
                                             }));
}

void BasicInfoCommentPanel::setupUi()
{
    setupBaseInfoAndCommentView();
}

// Each part is made or attached only if that has not been done, so the method can run again. Both
// backgrounds go in at index 0, the lower one second, which gives from bottom to top:
// m_topBgUnderView, m_topBgView, the line, the information view.
void BasicInfoCommentPanel::setupBaseInfoAndCommentView()
{
    // The container of the information view, which becomes the comment
    // table's header.
    if (!m_baseInfoView) {
        m_baseInfoView = new View(Rect(0, 0, kWidth, 200));
        m_baseInfoView->setBackgroundColor(Qt::transparent);
    }
    if (!m_basicInfoViewCtrl) {
        m_basicInfoViewCtrl = std::make_unique<VideoBasicInfoViewController>();
        m_basicInfoViewCtrl->setBaseSkeletonVC(baseSkeletonVC());
        m_basicInfoViewCtrl->setVideoAlbum(videoAlbum());
    }
    if (!m_basicInfoViewCtrl->view()->superview())
        m_baseInfoView->addSubview(m_basicInfoViewCtrl->view());
    if (!m_topBgView)
        m_topBgView = new ImageView(Image::named(QStringLiteral("DetailsPage-TopBg.png")).stretchable(100, 10));
    if (!m_topBgView->superview())
        m_baseInfoView->insertSubview(m_topBgView, 0);
    if (!m_topBgUnderView)
        m_topBgUnderView = new ImageView(Image::named(QStringLiteral("DetailsPage-CommentBg.png")).stretchable(100, 0));
    if (!m_topBgUnderView->superview())
        m_baseInfoView->insertSubview(m_topBgUnderView, 0);
    if (!m_spliteLine) {
        m_spliteLine = new ImageView(Rect(-1, 0, 296, 8));
        m_spliteLine->setImage(Image::named(QStringLiteral("DetailsPageTV-VideoInfo-Line.png")).stretchable(40, 0));
    }
    if (!m_spliteLine->superview())
        m_baseInfoView->insertSubviewAbove(m_spliteLine, m_topBgView);
    if (!m_videoCommentVC) {
        const int b = bannerHeight();
        // This frame is provisional: the layout call at the end of the method sets the height
        // again, without the extra 50.
        m_videoCommentVC = std::make_unique<VideoCommentViewController>(
            CommentTableTypeComments, Rect(0, b, m_baseInfoView->frame().width(), view()->frame().height() - b + 50));
        m_videoCommentVC->setMidPCVC(this);
        m_videoCommentVC->setBaseSkeletonVC(baseSkeletonVC());
        m_videoCommentVC->setVideoAlbum(videoAlbum());
    }
    if (!m_videoCommentVC->view()->superview())
        view()->addSubview(m_videoCommentVC->view());
    m_videoCommentVC->commentTableView()->setTableHeaderView(m_baseInfoView);
    adjustVideoInfoCommentPanelViewsFrame();
}

// Derives the frames from the information view's current height, so it must run after every change
// of that height or of the banner. With a height of 200 the line lies at y 186, the container is
// 198 high, the upper background covers 1 to 186 and the lower one the remaining 12. Without the
// header container or either controller it does nothing.
void BasicInfoCommentPanel::adjustVideoInfoCommentPanelViewsFrame()
{
    if (!m_baseInfoView || !m_basicInfoViewCtrl || !m_videoCommentVC)
        return;
    const double infoHeight = m_basicInfoViewCtrl->view()->frame().height();
    m_spliteLine->setFrame(Rect(-1, infoHeight - 14, 296, 8));
    const double containerHeight = m_spliteLine->frame().y() + 12;
    m_baseInfoView->setFrame(Rect(0, 0, kWidth, containerHeight));
    m_topBgView->setFrame(Rect(0, 1, kWidth, containerHeight - 13));
    const double underTop = m_topBgView->frame().y() + m_topBgView->frame().height();
    m_topBgUnderView->setFrame(Rect(0, underTop, kWidth, containerHeight - underTop));
    // The list starts below the banner and loses the banner's height: with 40 in a panel 700 high
    // it covers 40 to 700.
    const int b = bannerHeight();
    m_videoCommentVC->view()->setFrame(Rect(0, b, kWidth, view()->frame().height() - b));
    CommentTableView* table = m_videoCommentVC->commentTableView();
    table->setFrame(Rect(0, 0, kWidth, view()->frame().height() - b));
    table->setTableHeaderView(m_baseInfoView);
    // The icon is centred 200 below the end of the header, so it moves with the information view's
    // height.
    if (ImageView* icon = m_videoCommentVC->iconImageView())
        icon->setCenter(Point(table->center().x, containerHeight + 200));
}

// The information goes first: its call to view() loads the panel if need be, and with it the
// comment controller that the second call relies on.
void BasicInfoCommentPanel::reloadData()
{
    reloadBasicInfoData();
    reloadCommentsData();
}

void BasicInfoCommentPanel::reloadBasicInfoData()
{
    // Called for its effect: it loads the view, and viewDidLoad creates the controller tested
    // next.
    view();
    if (m_basicInfoViewCtrl)
        m_basicInfoViewCtrl->reloadData();
}

void BasicInfoCommentPanel::reloadCommentsData()
{
    if (m_videoCommentVC)
        m_videoCommentVC->reloadDataWithVideoAlbum(videoAlbum());
}

void BasicInfoCommentPanel::reloadFailedData()
{
    if (m_videoCommentVC)
        m_videoCommentVC->loadAgainIfFailed();
}

void BasicInfoCommentPanel::cancelLoadingData()
{
    if (m_basicInfoViewCtrl)
        m_basicInfoViewCtrl->cancelLoadingData();
}

// A notification without the animation key is ignored altogether; the key's value only chooses
// between a 0.1 s animation and an immediate layout.
void BasicInfoCommentPanel::onVideoInfoViewSizeChange(const QVariantMap& userInfo)
{
    const QString key = QString::fromLatin1(kBasicInfoViewSizeWillChangeNitiUserInfoKeyAnimation);
    if (!userInfo.contains(key))
        return;
    if (userInfo.value(key).toBool())
        View::animate(0.1, [this] { adjustVideoInfoCommentPanelViewsFrame(); });
    else
        adjustVideoInfoCommentPanelViewsFrame();
}

void BasicInfoCommentPanel::onLoginNotification(const QVariantMap& userInfo)
{
    const ResponseItemPtr response = responseItemFromUserInfo(userInfo);
    // Only a successful login (return code 0) that a wish to comment led to opens the composer; a
    // login begun elsewhere leaves the flag false. The login notification must arrive before the
    // one for the board's dismissal, which clears the flag.
    if (!response || response->returnCode != 0 || !m_commentLogin)
        return;
    m_commentLogin = false;
    showPostCommentInfoView();
}

// A board closed without a login thus drops the wish to comment, and a later login for another
// purpose does not bring up the composer.
void BasicInfoCommentPanel::onLoginDismissNotification()
{
    // The login board's going lets the player go unless something else
    // (this panel's composer) still lies over it.
    m_commentLogin = false;
}

int BasicInfoCommentPanel::currentVid() const
{
    const VideoAlbumPtr album = videoAlbum();
    return album ? album->currVid() : 0;
}

// Builds the composer invisible: its container starts at alpha 0 and showPostCommentInfoView fades
// it in. Backdrop and container are siblings in the skeleton page's view, or in the panel's own
// when there is no skeleton, so they can reach beyond the panel.
void BasicInfoCommentPanel::addPostCommentView()
{
    if (!m_comment)
        m_comment = std::make_unique<Comment>();
    MidPageSkeletonPage* skeleton = baseSkeletonVC();
    View* host = skeleton ? skeleton->view() : view();
    auto* backdrop = new PostMediaInfoBackgroundView(Rect(0, 0, 1024, 768));
    host->addSubview(backdrop);
    m_postCommentBackgroundView = backdrop;
    auto* composer = new PostCommentInfoView(Rect(0, 0, 645, 464));
    composer->postBtn()->addTarget(this, &BasicInfoCommentPanel::postCommentInfo, ControlEventTouchUpInside);
    composer->closeBtn()->addTarget(this, &BasicInfoCommentPanel::closePostCommentInfoView,
                                    ControlEventTouchUpInside);
    auto* container = new View(kPanelComposerFrame);
    container->setBackgroundColor(Qt::transparent);
    container->setClipsToBounds(true);
    container->setAlpha(0);
    container->addSubview(composer);
    host->insertSubviewAbove(container, backdrop);
    // The composer sizes its container for its providers.
    const Rect c = composer->frame();
    container->setFrame(Rect(kPanelComposerFrame.x(), kPanelComposerFrame.y(), c.width(), c.height()));
    m_postCommentInfoView = composer;
    m_postCommentContainer = container;
}

// Replaces the composer with a new, still invisible one. The cover must be lifted first, while the
// old container still exists.
void BasicInfoCommentPanel::reloadPostCommentView()
{
    platform::service<QMPlayerCovers>()->lift(m_postCommentContainer);
    if (m_postCommentContainer)
        m_postCommentContainer->removeAndDelete();
    if (m_postCommentBackgroundView)
        m_postCommentBackgroundView->removeAndDelete();
    addPostCommentView();
}

// Called for the comment button and again by onLoginNotification. Being offline ends it with an
// alert. Without a passport it raises the login board and leaves m_commentLogin set, so that a
// successful login returns here and gets past the passport test.
void BasicInfoCommentPanel::showPostCommentInfoView()
{
    const VideoAlbumPtr album = videoAlbum();
    LogCenterVideoDetailExtend::loggingMiddlePageClickCommentWithAid(QString::number(album ? album->aid : 0),
                                                                    QString::number(currentVid()));
    const auto shell = platform::service<MidPageShell>();
    if (panelOffline()) {
        shell->cannotConnectAlert();
        return;
    }
    m_commentLogin = true;
    if (shell->passport().isEmpty()) {
        shell->showLoginView();
        return;
    }
    // Closing only hides the composer, so it is built once and then reused until
    // reloadPostCommentView replaces it.
    if (!m_postCommentInfoView)
        addPostCommentView();
    m_postCommentInfoView->changeToType(1);
    // The composer lies over the page, and the page's video waits under it
    // from the moment it starts to come (a login board just gone lets go of
    // nothing) until it closes.
    platform::service<QMPlayerCovers>()->cover(m_postCommentContainer);
    QPointer<BasicInfoCommentPanel> self(this);
    View::animate(0.5, [self] {
        if (!self)
            return;
        self->m_postCommentBackgroundView->setAlpha(0.2);
        self->m_postCommentInfoView->setAlpha(1);
        self->m_postCommentContainer->setAlpha(1);
    });
}

// The composer is faded out, not deleted, and stays ready for the next opening. Its cover is
// lifted at once and does not wait for the 0.3 s fade.
void BasicInfoCommentPanel::closePostCommentInfoView()
{
    if (!m_postCommentInfoView)
        return;
    m_postCommentInfoView->textView()->resignFirstResponder();
    QPointer<BasicInfoCommentPanel> self(this);
    View::beginAnimations(QStringLiteral("ViewHideAnimation"));
    View::setAnimationDuration(0.3);
    // An already invisible composer is not faded again, but the remaining steps still run.
    if (m_postCommentInfoView->alpha() != 0) {
        m_postCommentBackgroundView->setAlpha(0);
        m_postCommentInfoView->setAlpha(0);
        m_postCommentContainer->setAlpha(0);
    }
    View::commitAnimations();
    m_postCommentInfoView->closeInfoView();
    platform::service<QMPlayerCovers>()->lift(m_postCommentContainer);
}

void BasicInfoCommentPanel::postCommentInfo()
{
    if (!m_postCommentInfoView || !m_videoCommentVC)
        return;
    // The comment list is given the composer and the text before the request starts, so it has
    // both by the time an answer comes.
    m_videoCommentVC->setPostCommentInfoView(m_postCommentInfoView);
    // The spaces around a comment are no part of it: the row shown at once
    // and the comment sent are the same text the list shows later.
    const QString text = m_postCommentInfoView->textView()->text().trimmed();
    const QString siteIds = m_postCommentInfoView->getBindedProviderIDs();
    m_videoCommentVC->setPostText(text);
    postCommentWithCommentText(text, siteIds);
    const VideoAlbumPtr album = videoAlbum();
    const QString aid = QString::number(album ? album->aid : 0);
    const QString vid = QString::number(currentVid());
    // The click is logged whether or not a request went out; the provider entry is added only when
    // at least one provider is bound.
    LogCenterVideoDetailExtend::loggingMiddlePageClickSendCommentWithAid(aid, vid);
    if (!siteIds.isEmpty())
        LogCenterVideoDetailExtend::loggingMiddlePageClickSendCommentToProviderWithAid(aid, vid, siteIds);
}

// Sends the comment if the device is online and a passport exists; being offline shows an alert, a
// missing passport ends it silently. The composer closes only in postCommentRequestFinish.
void BasicInfoCommentPanel::postCommentWithCommentText(const QString& text, const QString& siteIds)
{
    const auto shell = platform::service<MidPageShell>();
    if (panelOffline()) {
        shell->cannotConnectAlert();
        return;
    }
    const QString passport = shell->passport();
    if (passport.isEmpty())
        return;
    const VideoAlbumPtr album = videoAlbum();
    if (!m_comment)
        m_comment = std::make_unique<Comment>();
    m_comment->setCommentDelegate(this, this);
    // An album of a single video is commented on as a whole, with video id 0; in any other album
    // the comment carries the current video's id. Without an album both ids are 0.
    const int vid = album && album->isSingleVideoAlbum() ? 0 : currentVid();
    m_comment->postCommentWithAid(album ? album->aid : 0, text, passport, siteIds, vid, album ? album->cid() : 0);
    if (!m_comment->postCommentRequestId())
        return; // the text was refused before anything was sent
    // The composer keeps the text until the service has taken it: a
    // posting that fails leaves it there for another try.
    m_postingComment = true;
    waitingViewShow(true);
}

void BasicInfoCommentPanel::postCommentRequestFinish()
{
    // Reading and clearing the flag in one step makes one posting accept one answer: a second
    // finish or failure finds false and changes nothing.
    if (!std::exchange(m_postingComment, false))
        return; // another list's posting
    waitingViewShow(false);
    closePostCommentInfoView();
}

// The composer stays open with its text. The message is the service's status text, or the general
// one when that is empty.
void BasicInfoCommentPanel::postCommentRequestFailed(const QString& statusText)
{
    if (!std::exchange(m_postingComment, false))
        return;
    waitingViewShow(false);
    showTipView(statusText.isEmpty() ? QString::fromUtf8(kCommentNotPosted) : statusText, false, this);
}

// Sends nothing when there is no star view or when its PostScore() says no. Neither the connection
// nor the login is tested here.
void BasicInfoCommentPanel::postScore()
{
    StarView* stars = m_videoCommentVC ? m_videoCommentVC->starView() : nullptr;
    if (!stars || !stars->PostScore())
        return;
    // The conversion drops the fraction: 7.8 is sent as 7.
    const int score = int(stars->getScore());
    const VideoAlbumPtr album = videoAlbum();
    if (!m_comment)
        m_comment = std::make_unique<Comment>();
    m_comment->postScoreWithAid(album ? album->aid : 0, score, album ? album->cid() : 0);
    LogCenterVideoDetailExtend::loggingMiddlePageRatingWithAid(QString::number(album ? album->aid : 0),
                                                              QString::number(currentVid()), QString::number(score));
}

// The panel draws no waiting view itself but asks for one by notification. Each true must be
// followed by a false, which both answers to a posting send.
void BasicInfoCommentPanel::waitingViewShow(bool show)
{
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kMidPageWaitingViewNoti), this,
                                                       QVariantMap{{QString::fromLatin1(kMidPageWaitingViewNotiKey), show}});
}

// ------------------------------------------------------------------ banner

int BasicInfoCommentPanel::bannerHeight() const
{
    // Counts the banner's frame height even when it is not on the screen; the slide-out has to
    // make up for this. Without a banner the height is 0.
    View* banner = m_bannerView ? m_bannerView->view() : nullptr;
    return banner ? int(banner->frame().height()) : 0;
}

bool BasicInfoCommentPanel::isBannerOnScreen() const
{
    View* banner = m_bannerView ? m_bannerView->view() : nullptr;
    return banner && banner->superview();
}

void BasicInfoCommentPanel::loadBannerAdvert()
{
    // A banner already showing is kept, and the advert manager can refuse the request.
    if (isBannerOnScreen() || !platform::service<ASAdvertManager>()->shouldLoadAdvert(ASAdvertTypeBanner))
        return;
    setupBannerView();
}

void BasicInfoCommentPanel::setupBannerView()
{
    const auto makers = platform::service<QMPlayerAdvertFactory>();
    if (!makers->advertView)
        return;
    // Without an album the ids go out as "0" and the category code and area as empty strings.
    const VideoAlbumPtr album = videoAlbum();
    AdRequestItem request;
    request.categoryID = QString::number(album ? album->aid : 0);
    request.cateCode = album ? album->cateCode() : QString();
    request.videoID = QString::number(currentVid());
    request.videoAge = QString();
    request.videoActors = QString();
    request.videoFileFormat = QString();
    request.resourceID = QString();
    request.videoArea = album && album->albumInfo ? album->albumInfo->areaID : QString();
    request.productID = ConfigurationCenter::sharedCenter().poid();
    request.setAdvertType(ASAdvertTypeBanner);
    request.poscode = QStringLiteral("ba_ipad_1");
    MidPageSkeletonPage* skeleton = baseSkeletonVC();
    const QString source = skeleton ? skeleton->enterPlayerSource() : QString();
    request.source = source.isEmpty() ? QStringLiteral("0") : source;
    // The banner starts above the panel's top edge with height 0, so it takes no room from the
    // list before it has loaded.
    m_bannerView = makers->advertView(Rect(0, -45, int(view()->frame().width()), 0), request);
    if (!m_bannerView)
        return;
    // The advert object can outlive the panel by one pass, since it is freed later, so its
    // callbacks hold a guarded pointer instead of this.
    QPointer<BasicInfoCommentPanel> self(this);
    m_bannerView->loaded = [self](ASAdvertView*) {
        if (self)
            self->advertImageLoadDidFinished();
    };
    m_bannerView->requestFailed = [self](ASAdvertView*) {
        if (self)
            self->advertImageShouldbeRemoved();
    };
    m_bannerView->shouldBeRemoved = [self](ASAdvertView*) {
        if (self)
            self->advertImageShouldbeRemoved();
    };
    m_bannerView->clicked = [self](const QString& address) {
        if (self)
            self->advertImageClicked(address);
    };
    // The request starts only after all four callbacks are in place, so an answer given within
    // this very call is not lost.
    m_bannerView->updateAdvertView();
}

void BasicInfoCommentPanel::advertImageLoadDidFinished()
{
    View* banner = m_bannerView ? m_bannerView->view() : nullptr;
    if (!banner)
        return;
    View::animate(0.2, [this, banner] {
        view()->addSubview(banner);
        // The frame is set before the layout call, which reads the banner's height: the list then
        // moves down by 40 in the same animation.
        banner->setFrame(Rect(0, 0, view()->frame().width(), 40));
        adjustVideoInfoCommentPanelViewsFrame();
    });
}

void BasicInfoCommentPanel::advertImageShouldbeRemoved()
{
    if (!m_bannerView)
        return;
    // A banner that was not shown, such as one whose request failed, needs no slide-out and is
    // dropped at once.
    if (!isBannerOnScreen()) {
        panelDropAdvertLater(m_bannerView);
        return;
    }
    View* banner = m_bannerView->view();
    QPointer<BasicInfoCommentPanel> self(this);
    View::animate(
        0.2,
        [this, banner] {
            const double width = view()->frame().width();
            // At y -45 with height 40 the banner ends at -5, wholly outside the panel. Its height
            // still counts in the layout call that follows, so the list is then corrected by hand:
            // in a panel 700 high it goes from y 40 and height 660 to y 0 and height 700, and the
            // table grows by the same 40.
            banner->setFrame(Rect(0, -45, width, 40));
            adjustVideoInfoCommentPanelViewsFrame();
            View* list = m_videoCommentVC->view();
            const Rect f = list->frame();
            list->setFrame(Rect(f.x(), 0, f.width(), f.height() + 40));
            CommentTableView* table = m_videoCommentVC->commentTableView();
            const Rect t = table->frame();
            table->setFrame(Rect(t.x(), t.y(), t.width(), t.height() + 40));
        },
        [self](bool) {
            // The banner object is kept until the slide is over, because the animation moves its
            // view.
            if (self)
                panelDropAdvertLater(self->m_bannerView);
        });
}

// An app address goes to the system, any other opens in a web poster over the whole window. A null
// address does nothing, as does a click while a poster is already open or the panel is in no
// window.
void BasicInfoCommentPanel::advertImageClicked(const QString& address)
{
    if (address.isNull())
        return;
    if (UrlComponents::isAppUrlString(address)) {
        platform::ui::Application::shared().openURL(address);
        return;
    }
    const auto makers = platform::service<QMPlayerAdvertFactory>();
    Window* window = view()->window();
    if (!makers->webPoster || !window || m_webPoster)
        return;
    m_webPoster = makers->webPoster(window->bounds());
    // A poster without a view cannot be shown or closed, so it is let go at once; kept, it would
    // block every later click.
    if (!m_webPoster || !m_webPoster->view()) {
        m_webPoster.reset();
        return;
    }
    window->addSubview(m_webPoster->view());
    m_webPoster->loadAdvertPoster(URLEncodeExtended::urlDedcodeStringUsingEncoding(address, "UTF-8"));
    QPointer<BasicInfoCommentPanel> self(this);
    m_webPoster->closed = [self](ASAdvertWebPosterView*) {
        if (self)
            self->advertWebPosterViewDelegateDidClosed();
    };
    // The advert's page lies over the screen: the page's video waits under it.
    platform::service<QMPlayerCovers>()->cover(m_webPoster->view());
}

// The cover is lifted first, because dropping the poster empties the pointer that leads to its
// view. With the pointer empty the next click can open a new poster.
void BasicInfoCommentPanel::advertWebPosterViewDelegateDidClosed()
{
    if (m_webPoster)
        platform::service<QMPlayerCovers>()->lift(m_webPoster->view());
    panelDropAdvertLater(m_webPoster);
}
