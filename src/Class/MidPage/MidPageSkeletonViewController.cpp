/*
 * Runs a video's detail page on two nested navigation controllers: the page is pushed on the base
 * page's controller, and its own inner controller holds the detail bodies. The album goes into
 * m_videoAlbum first; viewDidLoad then builds the frame and pushes a body, and
 * willShowViewController fills that body through loadDetailsPage. A refresh gives the body on show
 * another album, while a reset pushes a new body over a snapshot of the old one. The page is the
 * delegate of both controllers, so its callbacks first check which one is calling and pass the
 * outer one's events to the base page. Closing stops the player and takes down the inner
 * controller before the page is popped.
 */
#include "Class/MidPage/MidPageSkeletonViewController.h"

#include "Class/Controller/viewController/PageServices.h"
#include "Class/Controller/viewController/VideoPlayBaseController.h"
#include "Class/View/CustomNetWorkErrTipView.h"
#include "Class/MidPage/MidPageDetailsViewController.h"
#include "Class/MidPage/MidPageParts.h"
#include "modules/ActionCenter/ActionCenter/ActionTargets.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/LogCenter/LogCenter+Player.h"
#include "modules/Utility/Classes/Additions/ImageAdditions.h"
#include "modules/Utility/Classes/GrowlView/QVLoadingView.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "modules/VideoPlayer/ActionSourceData.h"
#include "modules/VideoPlayer/QMPlayerVideoManager.h"
#include "platform/foundation/Services.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"


using namespace platform::ui;

namespace {

constexpr double kSkeletonWidth = 1024;
constexpr double kBodyHeight = 645;
// The body and the waiting overlay both start here and are 645 high, so they end at 691 of the
// root view's 748.
constexpr double kBodyTop = 46;
constexpr int kSkeletonTitleMaxWidth = 536;
// The waiting notification's observer finds the overlay's spinner again by this tag.
constexpr int kWaitingIndicatorTag = 100;

QString skeletonNumber(int value)
{
    return QString::number(value);
}

// The base page's handle of a detail page: the page itself belongs to the
// navigation stack it is pushed on, so the handle only points at it.
class MidPageSkeletonHandle : public MidPageSkeletonViewController {
public:
    // The page learns its handle here, so that closeWithAnimation can tell the base page which
    // handle was closed.
    explicit MidPageSkeletonHandle(MidPageSkeletonPage* page) : m_page(page) { page->setHandle(this); }
    ~MidPageSkeletonHandle() override
    {
        // The pointer is already null when the navigation stack deleted the page before the handle
        // went.
        if (m_page) {
            // The page can outlive the handle, on its stack or until the deferred delete runs, so
            // its pointer back to the handle must go first.
            m_page->setHandle(nullptr);
            // A page that never reached a navigation stack has no other owner.
            if (!m_page->parent())
                m_page->deleteLater();
        }
    }
    void setBaseViewContrller(VideoPlayBaseController* page) override
    {
        if (m_page)
            m_page->setBaseViewContrller(page);
    }
    void setEnterPlayerSource(const QString& source) override
    {
        if (m_page)
            m_page->setEnterPlayerSource(source);
    }
    void openWithVideoAlbum(const VideoAlbumPtr& album, bool animated) override
    {
        if (m_page)
            m_page->openWithVideoAlbum(album, animated);
    }
    void closeWithAnimation(bool animated) override
    {
        if (m_page)
            m_page->closeWithAnimation(animated);
    }
    // A page that has been deleted counts as not being on top.
    bool isTopViewController() const override { return m_page && m_page->isTopViewController(); }

private:
    QPointer<MidPageSkeletonPage> m_page;
};

} // namespace

// The new page has no parent yet. Pushing it gives it an owner; if that never happens, the
// handle's destructor deletes it.
std::shared_ptr<MidPageSkeletonViewController> MidPageFactoryImpl::makeMidPage()
{
    return std::make_shared<MidPageSkeletonHandle>(new MidPageSkeletonPage());
}

MidPageSkeletonPage::MidPageSkeletonPage()
{
    m_enterPlayerSource = QString();
}

MidPageSkeletonPage::~MidPageSkeletonPage()
{
    m_observers.clear();
    // The base page's navigation controller may outlive this page, so it must not keep it as its
    // delegate. The comparison leaves a delegate set by someone else in place.
    if (NavigationController* nav = m_baseViewContrller ? m_baseViewContrller->navigationController() : nullptr)
        if (nav->delegate() == this)
            nav->setDelegate(nullptr);
}

// ------------------------------------------------------------------ opening

void MidPageSkeletonPage::setBaseViewContrller(ViewController* base)
{
    // The delegate is set only when the base changes, so a base should already be on its
    // navigation controller when it is first given here.
    if (base == m_baseViewContrller.data())
        return;
    m_baseViewContrller = base;
    if (NavigationController* nav = base ? base->navigationController() : nullptr)
        nav->setDelegate(this, this);
}

// The base must be set before the album is opened, because the push goes to the base's navigation
// controller.
void MidPageSkeletonPage::openWithVideoAlbum(const VideoAlbumPtr& album, bool animated, ViewController* base)
{
    setBaseViewContrller(base);
    openWithVideoAlbum(album, animated);
}

// Returns the page, owned by the navigation stack, or null when nothing was pushed: for a null
// album, a null base or a base without a navigation controller. A parent is the sign that the push
// took place.
MidPageSkeletonPage* MidPageSkeletonPage::openWithVideoAlbumOn(const VideoAlbumPtr& album, bool animated,
                                                               ViewController* base)
{
    auto* page = new MidPageSkeletonPage();
    page->openWithVideoAlbum(album, animated, base);
    if (!page->parent()) {
        page->deleteLater();
        return nullptr;
    }
    return page;
}

void MidPageSkeletonPage::openWithVideoAlbum(const VideoAlbumPtr& album, bool animated)
{
    if (!album)
        return;
    // A copy, so that the page's loading leaves the caller's album alone.
    const QVariantMap json = album->albumInfo ? album->albumInfo->toJSONDictionary() : QVariantMap();
    // The copy is made by way of the info's JSON form. An album without info, or whose info gives
    // an empty dictionary, cannot be copied this way, and the page then shares the caller's album.
    VideoAlbumPtr own = json.isEmpty() ? nullptr : VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(json);
    // The copy is built from the album's info alone, so the id of the single video is carried over
    // when the copy comes out without one.
    if (own && album->singleVid && !own->singleVid)
        own->singleVid = album->singleVid;
    // Must be set before the push: loading the view opens the first body, which takes its album
    // from here.
    m_videoAlbum = own ? own : album;
    NavigationController* nav = m_baseViewContrller ? m_baseViewContrller->navigationController() : nullptr;
    if (nav)
        nav->pushViewController(this, animated);
    m_isOnShown = true;
    LogCenterVideoDetailExtend::loggingMiddlePageEnterMidPageWithAid(skeletonNumber(album->aid),
                                                                     skeletonNumber(album->singleVid));
    platform::service<MidPageShell>()->dismissPlayRecordingBoard();
}

// Builds an album from the texts of an action address. The type is 0 for a single video and 1 for
// an album, and only a single video gets a vid.
VideoAlbumPtr MidPageSkeletonPage::actionAlbum(bool single, const QString& aid, const QString& cid,
                                               const QString& cateCode, const QString& vid)
{
    QVariantMap dict{{QStringLiteral("type"), single ? 0 : 1}, {QStringLiteral("videoTvType"), 1}};
    // Only null texts are left out; an empty but non-null text still goes into the dictionary
    // under its key.
    const auto put = [&dict](const char* key, const QString& value) {
        if (!value.isNull())
            dict.insert(QString::fromLatin1(key), value);
    };
    put("sid", aid);
    put("cid", cid);
    put("cateCode", cateCode);
    if (single)
        put("vid", vid);
    return VideoAlbum::videoAlbumWithJSONDictionary(dict);
}

// When the personal centre is open over the selected tab's page, it becomes the base in place of
// that page, so the detail page uses the personal centre's navigation controller.
void MidPageSkeletonPage::takeActionBaseViewController()
{
    ViewController* base = platform::service<MidPageShell>()->topBaseViewController();
    if (auto* page = dynamic_cast<VideoPlayBaseController*>(base))
        if (_QVHeaderBar* bar = page->headerBar(); bar && bar->personalCenterController())
            base = bar->personalCenterController();
    setBaseViewContrller(base);
}

// Only prepares the page and pushes nothing. It has to run before the view loads, since
// viewDidLoad opens the first body with the album stored here.
void MidPageSkeletonPage::initSingleVideoWithAid(const QString& aid, const QString& cid, const QString& cateCode,
                                                 const QString& vid, const QString& moreArgs)
{
    m_videoAlbum = actionAlbum(true, aid, cid, cateCode, vid);
    takeActionBaseViewController();
    handleSourceData(moreArgs);
}

void MidPageSkeletonPage::initAlbumVideoWithAid(const QString& aid, const QString& cid, const QString& cateCode,
                                                const QString& moreArgs)
{
    m_videoAlbum = actionAlbum(false, aid, cid, cateCode, QString());
    m_isOnShown = true;
    takeActionBaseViewController();
    handleSourceData(moreArgs);
}

// For a page that is already open. The source data is stored first, so that whatever the refresh
// reads from the page belongs to the new action.
void MidPageSkeletonPage::refreshSingleVideoWithAid(const QString& aid, const QString& cid, const QString& cateCode,
                                                    const QString& vid, const QString& moreArgs)
{
    handleSourceData(moreArgs);
    refreshWithVideoAlbum(actionAlbum(true, aid, cid, cateCode, vid));
}

void MidPageSkeletonPage::refreshAlbumVideoWithAid(const QString& aid, const QString& cid, const QString& cateCode,
                                                   const QString& moreArgs)
{
    handleSourceData(moreArgs);
    refreshWithVideoAlbum(actionAlbum(false, aid, cid, cateCode, QString()));
}

void MidPageSkeletonPage::handleSourceData(const QString& moreArgs)
{
    const std::optional<QVariantMap> source = ActionSourceData::sourceDataOfArgument(moreArgs);
    // Without source data the source and the ids of the previous action stay as they were.
    if (!source)
        return;
    const QVariantMap& data = *source;
    m_enterPlayerSource = skeletonNumber(int(Shortcuts::integerForKey(data, QStringLiteral("channeled"))));
    m_enterID = skeletonNumber(int(Shortcuts::integerForKey(data, QStringLiteral("enterid"))));
    m_preID = Shortcuts::stringForKey(data, QStringLiteral("preid"));
}

// Registers the page and its four operations under text names. Actions look them up by these
// strings, so renaming the C++ methods does not change them, while editing a string does.
void MidPageSkeletonPage::registerActionTargets(ActionTargets& targets)
{
    const QString name = QStringLiteral("MidPageSkeletonViewController");
    targets.registerPage(name, typeid(MidPageSkeletonPage), [] { return new MidPageSkeletonPage(); });
    // The action layer calls each with exactly as many texts as its name shows.
    const auto text = [](const QVariantList& a, int i) { return a.value(i).toString(); };
    targets.registerPageOperation<MidPageSkeletonPage>(
        name, QStringLiteral("initSingleVideoWithAid:cid:cateCode:vid:moreArgs:"),
        [text](MidPageSkeletonPage& page, const QVariantList& a) {
            page.initSingleVideoWithAid(text(a, 0), text(a, 1), text(a, 2), text(a, 3), text(a, 4));
            return true;
        });
    // An album operation has no vid, so moreArgs moves up from index 4 to index 3; the indexes
    // must follow the order of the parts in the name.
    targets.registerPageOperation<MidPageSkeletonPage>(
        name, QStringLiteral("initAlbumVideoWithAid:cid:cateCode:moreArgs:"),
        [text](MidPageSkeletonPage& page, const QVariantList& a) {
            page.initAlbumVideoWithAid(text(a, 0), text(a, 1), text(a, 2), text(a, 3));
            return true;
        });
    targets.registerPageOperation<MidPageSkeletonPage>(
        name, QStringLiteral("refreshSingleVideoWithAid:cid:cateCode:vid:moreArgs:"),
        [text](MidPageSkeletonPage& page, const QVariantList& a) {
            page.refreshSingleVideoWithAid(text(a, 0), text(a, 1), text(a, 2), text(a, 3), text(a, 4));
            return true;
        });
    targets.registerPageOperation<MidPageSkeletonPage>(
        name, QStringLiteral("refreshAlbumVideoWithAid:cid:cateCode:moreArgs:"),
        [text](MidPageSkeletonPage& page, const QVariantList& a) {
            page.refreshAlbumVideoWithAid(text(a, 0), text(a, 1), text(a, 2), text(a, 3));
            return true;
        });
}

// ------------------------------------------------------------------ building

void MidPageSkeletonPage::viewDidLoad()
{
    // The parts below are each built only while their pointer is null, because the view can load
    // again after viewDidUnload has cleared them.
    ViewController::viewDidLoad();
    View* root = view();
    root->setFrame(Rect(0, 0, kSkeletonWidth, 768 - 20));
    root->setBackgroundColor(Qt::black);
    const Rect bounds = root->bounds();

    auto* bg = new ImageView(bounds);
    bg->setImage(Image::named(QStringLiteral("Bg.png")).resizable(EdgeInsets()));
    bg->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    root->addSubview(bg);
    m_bgImageView = bg;

    if (!m_headerBar) {
        m_headerBar = new _QVHeaderBar(QStringLiteral(" "), Image(), 3);
        m_headerBar->setTitleMaxWidth(kSkeletonTitleMaxWidth);
        m_headerBar->setDelegate(this);
        m_headerBar->backBtnShow(true);
        root->addSubview(m_headerBar);
    }

    if (!m_operationBarCtrl) {
        // The header bar must not resize its subviews, or the tool bar would lose the frame set
        // below.
        m_headerBar->setAutoresizesSubviews(false);
        m_operationBarCtrl = platform::service<MidPageParts>()->makeToolBar();
        if (m_operationBarCtrl) {
            View* bar = m_operationBarCtrl->view();
            const Rect f = bar->frame();
            // Puts the tool bar at the right end at its own size: in a header 1024 wide, a bar 200
            // wide starts at x = 824.
            bar->setFrame(Rect(m_headerBar->bounds().width() - f.width(), 0, f.width(), f.height()));
            m_headerBar->addSubview(bar);
            m_operationBarCtrl->setBaseSkeletonVC(this);
        }
    }

    if (!m_pushingViewCtrl) {
        // The inner stack starts with an empty transparent page that is never a detail body. It
        // keeps the stack filled when a reset pops the old body, and its image view shows the
        // snapshot of that body while the new one comes in.
        auto* rootPage = new ViewController();
        View* rootView = rootPage->view();
        rootView->setFrame(Rect(0, 0, kSkeletonWidth, kBodyHeight));
        rootView->setBackgroundColor(Qt::transparent);
        auto* backup = new ImageView(Rect(0, 0, kSkeletonWidth, kBodyHeight));
        rootView->addSubview(backup);
        m_detailPageViewBackup = backup;
        auto* nav = new NavigationController(rootPage);
        addChildViewController(nav);
        nav->setNavigationBarHidden(true, false);
        nav->view()->setAutoresizingMask(0);
        nav->view()->setBackgroundColor(Qt::transparent);
        nav->view()->setFrame(Rect(0, kBodyTop, kSkeletonWidth, kBodyHeight));
        // The delegate must be in place before the first body is pushed, because bodies get their
        // album and contents only in willShowViewController.
        nav->setDelegate(this, this);
        m_pushingViewCtrl = nav;
        // Lies below the header bar, so that bodies never cover the title and the tool bar.
        root->insertSubviewBelow(nav->view(), m_headerBar);
    }

    // The waiting overlay over the body, hidden until a child asks for it.
    if (!m_waitingView) {
        auto* waiting = new View(Rect(0, kBodyTop, kSkeletonWidth, kBodyHeight));
        waiting->setBackgroundColor(QColor(0, 0, 0, 100));
        auto* spinner = new ActivityIndicatorView(ActivityIndicatorViewStyle::WhiteLarge);
        spinner->setTag(kWaitingIndicatorTag);
        // The centre is in the overlay's own coordinates, (512, 322.5). The page's loading spinner
        // further down sits in the root view and adds the body's top of 46, giving (512, 368.5),
        // the same spot on screen.
        spinner->setCenter(Point(kSkeletonWidth / 2, kBodyHeight / 2));
        waiting->addSubview(spinner);
        waiting->setHidden(true);
        root->addSubview(waiting);
        m_waitingView = waiting;
    }

    // The spinner of the page until the first body has loaded.
    if (!m_loadingInd) {
        ImageView* ind = ImageViewAdditions::activityIndicatorView();
        ind->setCenter(Point(kSkeletonWidth / 2, kBodyTop + kBodyHeight / 2));
        root->addSubview(ind);
        ind->startAnimating();
        m_loadingInd = ind;
    }

    // Comes after the building steps, because loading the body uses the title bar, the tool bar,
    // the inner controller and the loading spinner.
    openNewVideoDetailsPage(false);
    observeNotifications();
}

// A null parent means that the page has left its navigation stack, whichever way it was popped, so
// the player is stopped here too. After closeWithAnimation there is no inner controller left, no
// body is found and the player is not closed a second time.
void MidPageSkeletonPage::didMoveToParentViewController(ViewController* parent)
{
    ViewController::didMoveToParentViewController(parent);
    if (parent)
        return;
    if (MidPageDetailsViewController* body = currentDetailsPage())
        body->closePlayer();
}

void MidPageSkeletonPage::viewDidUnload()
{
    ViewController::viewDidUnload();
    // Cleared pointers make viewDidLoad build these parts again; one left set would be taken for a
    // part that still exists.
    m_detailPageViewBackup = nullptr;
    m_headerBar = nullptr;
    m_waitingView = nullptr;
    if (m_pushingViewCtrl)
        m_pushingViewCtrl->deleteLater();
    m_pushingViewCtrl = nullptr;
    m_operationBarCtrl.reset();
}

void MidPageSkeletonPage::observeNotifications()
{
    // Dropping the old observers first keeps a second load of the view from registering them
    // twice, which would open two bodies for one chosen recommendation.
    m_observers.clear();
    auto& center = platform::NotificationCenter::defaultCenter();
    // The callbacks hold a guarded pointer, so a notification that comes after the page has been
    // deleted does nothing.
    QPointer<MidPageSkeletonPage> self(this);
    m_observers.push_back(center.addObserver(kMidPageWaitingViewNoti, nullptr, [self](const platform::Notification& note) {
        if (!self || !self->m_waitingView || !note.userInfo.contains(kMidPageWaitingViewNotiKey))
            return;
        const bool show = note.userInfo.value(kMidPageWaitingViewNotiKey).toBool();
        auto* spinner = dynamic_cast<ActivityIndicatorView*>(self->m_waitingView->viewWithTag(kWaitingIndicatorTag));
        self->m_waitingView->setHidden(!show);
        if (show) {
            // Views added after the overlay, such as the loading spinner, would otherwise lie
            // above it.
            self->view()->bringSubviewToFront(self->m_waitingView);
            if (spinner)
                spinner->startAnimating();
        } else if (spinner) {
            spinner->stopAnimating();
        }
    }));
    m_observers.push_back(center.addObserver(kMidPageLoginViewNoti, nullptr, [self](const platform::Notification& note) {
        if (!self || !note.userInfo.contains(kMidPageLoginViewNotiKey))
            return;
        const auto shell = platform::service<MidPageShell>();
        // The login overlay opens only when nobody is logged in; with a passport present the
        // request is ignored.
        if (shell->passport().isEmpty())
            shell->showLoginView();
    }));
    m_observers.push_back(center.addObserver(
        kMidPageRecommendVideoSelectedNoti, nullptr, [self](const platform::Notification& note) {
            if (!self)
                return;
            const QString sourceKey = QString::fromLatin1(kUserInfoKeyPlayerSourceID);
            // A notification without a source keeps the current one. The source is set before the
            // reset, so that it is already right when the new body opens.
            if (note.userInfo.contains(sourceKey))
                self->m_enterPlayerSource = note.userInfo.value(sourceKey).toString();
            // The value is null when the entry is absent or holds another type, and the body on
            // show then stays.
            const auto album =
                note.userInfo.value(kMidPageRecommendVideoSelectedNotiUsrInfoKeyVideoItem).value<VideoAlbumPtr>();
            if (album)
                self->resetVideoAlbum(album);
        }));
}

// ------------------------------------------------------------------ bodies

MidPageDetailsViewController* MidPageSkeletonPage::currentDetailsPage() const
{
    // The cast gives null while only the empty root page is on the inner stack, so callers must
    // expect to find no body.
    return m_pushingViewCtrl ? qobject_cast<MidPageDetailsViewController*>(m_pushingViewCtrl->topViewController())
                             : nullptr;
}

// Pushes a new body, which is filled later in willShowViewController. With reset, the old body is
// first stopped, copied as an image and popped; without it, the body is simply added, as on the
// first load.
void MidPageSkeletonPage::openNewVideoDetailsPage(bool reset)
{
    if (!m_pushingViewCtrl)
        return;
    auto* body = new MidPageDetailsViewController();
    body->setBaseViewContrller(m_baseViewContrller.data());
    body->setSuperViewCtrl(this);
    body->setBaseSkeletonVC(this);
    m_reseting = reset;
    // Must be set before the push, which leads to willShowViewController. The pop below cannot use
    // it up, since the page it uncovers is the empty root and not a detail body.
    m_isNewPage = true;
    if (reset) {
        // The snapshot has to be taken before the pop, while the old body is still the top page.
        if (MidPageDetailsViewController* old = currentDetailsPage()) {
            old->closePlayer();
            if (m_detailPageViewBackup)
                m_detailPageViewBackup->setImage(Image(old->duplicateViewImage()));
        }
        m_pushingViewCtrl->popViewControllerAnimated(false);
    }
    // The flag also decides the animation: the first body appears at once, while a replacement
    // moves in over the snapshot.
    m_pushingViewCtrl->pushViewController(body, reset);
}

void MidPageSkeletonPage::loadDetailsPage(MidPageDetailsViewController* body)
{
    if (m_videoAlbum)
        showTitleOfAlbum(*m_videoAlbum);
    // The tool bar and the album are handed over before setupUi and reloadData, so that both are
    // in place when the body builds and loads itself.
    body->setOperationBarCtrl(m_operationBarCtrl.get());
    body->setVideoAlbum(m_videoAlbum);
    body->setupUi();
    body->reloadData();
    stopLoadingAnimation();
}

void MidPageSkeletonPage::willShowViewController(NavigationController* nav, ViewController* vc, bool)
{
    // For the inner controller, the new-page flag limits the loading to one time per body; a body
    // that is shown again keeps its contents.
    if (nav == m_pushingViewCtrl.data()) {
        auto* body = qobject_cast<MidPageDetailsViewController*>(vc);
        if (body && m_isNewPage) {
            m_isNewPage = false;
            loadDetailsPage(body);
        }
        return;
    }
    // An event of the outer controller: the base page learns whether the page about to show is
    // this one.
    if (auto* base = dynamic_cast<VideoPlayBaseController*>(m_baseViewContrller.data()))
        base->navigationControllerWillShowViewController(vc == this);
}

void MidPageSkeletonPage::didShowViewController(NavigationController* nav, ViewController* vc, bool)
{
    // The inner controller needs nothing after a transition, as its bodies are loaded before they
    // show.
    if (nav == m_pushingViewCtrl.data())
        return;
    // The two flags tell the base page whether this page or the base page itself is now showing;
    // both are false for any other page on the stack.
    if (auto* base = dynamic_cast<VideoPlayBaseController*>(m_baseViewContrller.data()))
        base->navigationControllerDidShowViewController(vc == this, vc == base);
}

// Keeps the body and gives it another album. Without a body the album is only stored, and the
// first body takes it when it loads.
void MidPageSkeletonPage::refreshWithVideoAlbum(const VideoAlbumPtr& album)
{
    // Compares the pointers, not the ids: an action that names the same video again builds a new
    // album object and so still refreshes.
    if (!album || album == m_videoAlbum)
        return;
    m_videoAlbum = album;
    if (MidPageDetailsViewController* body = currentDetailsPage()) {
        showTitleOfAlbum(*album);
        body->refreshWithVideoAlbum(album);
    }
}

// Replaces the whole body, even for the album already on show. Before the inner controller exists,
// this only stores the album for the first body.
void MidPageSkeletonPage::resetVideoAlbum(const VideoAlbumPtr& album)
{
    m_videoAlbum = album;
    openNewVideoDetailsPage(true);
}

void MidPageSkeletonPage::setHeaderTitle(const QString& title)
{
    m_headerTitle = title;
    if (m_headerBar)
        m_headerBar->setTitle(title);
}

QString MidPageSkeletonPage::titleOfAlbum(const VideoAlbum& album)
{
    // Looks for the episode in three steps: the current item, then the item with the current vid,
    // then the item of a single-video album. The first one found decides, so if its title is empty
    // the album's title is used and no further episode is tried.
    VideoItemPtr episode = album.currVideoItem();
    if (!episode && album.currVid() != 0)
        episode = album.videoItemWithVid(album.currVid());
    if (!episode && album.isSingleVideoAlbum())
        episode = album.singleVideoItem;
    if (episode && !episode->videoTitle.isEmpty())
        return episode->videoTitle;
    return album.albumInfo ? album.albumInfo->displayTitle() : QString();
}

void MidPageSkeletonPage::showTitleOfAlbum(const VideoAlbum& album)
{
    const QString title = titleOfAlbum(album);
    // An album that has no title yet, for example one whose info has not loaded, leaves the
    // header's present title alone.
    if (!title.isEmpty())
        setHeaderTitle(title);
}

void MidPageSkeletonPage::stopLoadingAnimation()
{
    if (!m_loadingInd)
        return;
    m_loadingInd->stopAnimating();
    m_loadingInd->removeAndDelete();
}

// ------------------------------------------------------------------ closing

bool MidPageSkeletonPage::isTopViewController() const
{
    // Without a base page the page asks the navigation controller that it is on itself.
    NavigationController* nav = m_baseViewContrller ? m_baseViewContrller->navigationController() : navigationController();
    return nav && nav->topViewController() == this;
}

void MidPageSkeletonPage::closeWithAnimation(bool animated)
{
    ViewController* base = m_baseViewContrller.data();
    // Everything below depends on the base page; without one the call changes nothing and the page
    // stays open.
    if (!base)
        return;
    // The player must be closed before the inner controller is dropped, since the body can no
    // longer be found afterwards.
    if (MidPageDetailsViewController* body = currentDetailsPage())
        body->closePlayer();
    // From here on no notification may open another body on a page that is closing.
    m_observers.clear();
    if (m_pushingViewCtrl) {
        // Removing the delegate first keeps the teardown from calling back into this page.
        m_pushingViewCtrl->setDelegate(nullptr);
        m_pushingViewCtrl->removeFromParentViewController();
        m_pushingViewCtrl->view()->removeFromSuperview();
        m_pushingViewCtrl->deleteLater();
        m_pushingViewCtrl = nullptr;
    }
    NavigationController* nav = base->navigationController();
    // Cleared before the pop, so this page forwards no show events for it; the base page is told
    // through midPageClosed below. A delegate set by someone else stays.
    if (nav && nav->delegate() == this)
        nav->setDelegate(nullptr);
    // The page just below the top (the base page itself when it is alone).
    if (nav) {
        const auto stack = nav->viewControllers();
        // With the stack base, page A, page B, closing B pops to index 1, page A. A stack with a
        // single page is left as it is.
        if (stack.size() >= 2)
            nav->popToViewController(stack[stack.size() - 2], animated);
    }
    if (auto* page = dynamic_cast<VideoPlayBaseController*>(base)) {
        MidPageSkeletonViewController* handle = m_handle;
        m_isOnShown = false;
        // Keep this call last. If the base page lets go of the handle here, the handle's
        // destructor clears the page's pointer to it and may schedule the page's deletion.
        page->midPageClosed(handle);
    }
}

void MidPageSkeletonPage::backButtonDidClick(QObject* sender)
{
    if (!m_headerBar || sender != m_headerBar->backBtn())
        return;
    NavigationController* nav = m_baseViewContrller ? m_baseViewContrller->navigationController() : nullptr;
    // Taps count only while this page is the visible one, so a tap that arrives after it has left
    // the top cannot pop another page.
    if (!nav || nav->visibleViewController() != this)
        return;
    // The ids are read and logged before the close; without an album both are logged as 0.
    const int aid = m_videoAlbum ? m_videoAlbum->aid : 0;
    const int vid = m_videoAlbum ? m_videoAlbum->currVid() : 0;
    LogCenterVideoDetailExtend::loggingMiddlePageClickBackButtonWithAid(skeletonNumber(aid), skeletonNumber(vid));
    closeWithAnimation(true);
}

// The search itself belongs to the base page; with a base of another kind, or none, the tap does
// nothing.
void MidPageSkeletonPage::searchBtnOnClick(QObject* sender)
{
    if (auto* page = dynamic_cast<VideoPlayBaseController*>(m_baseViewContrller.data()))
        page->searchBtnOnClick(sender);
}
