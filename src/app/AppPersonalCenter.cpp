/*
 * Connects the personal centre, the upload pages and the tab bar to the application delegate.
 * Calls meant for the delegate look it up afresh and cope with its absence, answering empty, false
 * or null where a value is expected. The current popover, the bind page and the contest page are
 * held through QPointer, so they read as null once deleted elsewhere. The share panel and the
 * batch-upload page are owned through unique_ptr and live until replaced or until their holder
 * goes. A batch upload has to be checked for before its view can be shown.
 */
#include "AppPersonalCenter.h"
#include "Class/View/ProviderViews/ProviderView.h"
#include "Class/PersonalCenter/UserInfo/ThirdPartUserBindView.h"
#include "Class/PersonalCenter/UserInfo/UserInfoViewController.h"

#include "Class/MidPage/MidPageCommonViewController.h"
#include "Class/MidPage/MidPageSkeletonViewController.h"
#include "Class/MidPage/ShareManagerViewController.h"

#include "Class/Controller/viewController/WebPages/PersonalCenterWebViewController.h"
#include "Class/PlayRecording/PCPlayRecordingViewController.h"
#include "Class/PersonalCenter/AlbumLists/FavouriteViewController.h"
#include "Class/PersonalCenter/AlbumLists/SubscribeAlbumViewController.h"
#include "Class/Post/PostMediaViewController.h"
#include "Class/Post/VideoBatchUploadViewController.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad+Entry.h"
#include "platform/ui/web/WebView.h"
#include "Class/Utility/RecordPlayHistoryUtility.h"
#include "QViPadAppDelegate.h"
#include "platform/ui/PopoverController.h"

using namespace platform::ui;

QString AppPersonalCenterShell::passport() const
{
    QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
    return app ? app->passport() : QString();
}

bool AppPersonalCenterShell::bSubscribeUpdate() const
{
    QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
    return app && app->bSubscribeUpdate();
}

void AppPersonalCenterShell::showLoginView()
{
    // The overlay gets no controller and an empty description. rootView() is null while there is
    // no tab bar, and that null is passed on as it is.
    if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
        app->showLoginViewWithController(nullptr, rootView(), QString());
}

QList<ProviderItemPtr> AppPersonalCenterShell::providerList() const
{
    QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
    return app ? ProviderView::providersOf(app->providerList()) : QList<ProviderItemPtr>();
}

void AppPersonalCenterShell::reloadProviderList()
{
    if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
        app->reloadProviderList();
}

void AppPersonalCenterShell::CannotConnectToQumaVideoAlert()
{
    if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
        app->CannotConnectToQumaVideoAlert();
}

void AppPersonalCenterShell::showBindViewWithProviderItem(const ProviderItemPtr& provider)
{
    // The item travels inside a QVariant. AppBindPanel::loadBindPage takes it out with
    // value<ProviderItemPtr>(), so both ends have to use exactly this type; a variant of an
    // unrelated type would yield a default-constructed pointer there.
    if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
        app->showBindViewWithProviderItem(QVariant::fromValue(provider), PersonalCenterViewController::sharedInstance());
}

void AppPersonalCenterShell::closeThirdPartBindView()
{
    if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
        app->closeThirdPartBindView();
}

View* AppPersonalCenterShell::personalCenterView()
{
    // existingInstance() may answer null, in which case there is no view to give.
    PersonalCenterViewController* centre = PersonalCenterViewController::existingInstance();
    return centre ? centre->view() : nullptr;
}

View* AppPersonalCenterShell::rootView()
{
    QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
    return app && app->tabBarController() ? app->tabBarController()->view() : nullptr;
}

void AppPersonalCenterShell::showAppStoreUpdateVC()
{
    if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
        app->showAppStoreUpdateVC();
}

bool AppPersonalCenterShell::showAppStoreConnectWithiTunesUrl(const QString& url)
{
    QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
    return app && app->showAppStoreConnectWithiTunesUrl(url);
}

void AppPersonalCenterShell::clearCache()
{
    // Without a delegate the call goes to the base class instead of being dropped, unlike the
    // other forwards here.
    if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
        app->clearCache();
    else
        PersonalCenterShell::clearCache();
}

void AppPersonalCenterShell::setCurrentPopover(PopoverController* popover)
{
    // Setting the popover that is already current must change nothing: without this return the
    // next step would dismiss the very popover being registered.
    if (popover == m_currentPopover)
        return;
    // Only one popover may be up, so a visible predecessor goes at once, without animation.
    // Passing null therefore also closes the current one. A predecessor that was deleted meanwhile
    // reads as null and is skipped.
    if (m_currentPopover && m_currentPopover->isPopoverVisible())
        m_currentPopover->dismissPopoverAnimated(false);
    m_currentPopover = popover;
}

void AppPersonalCenterShell::dismissCurrentPopover()
{
    // Visibility is not asked here, unlike in the setter. The pointer is cleared afterwards, so a
    // later setCurrentPopover() finds no predecessor to dismiss.
    if (m_currentPopover)
        m_currentPopover->dismissPopoverAnimated(true);
    m_currentPopover = nullptr;
}

// Maps a row number to a newly made page: 0 account, 1 play history, 2 favourites, 3 uploads, 4
// subscriptions, 6 and 8 the web page. Another number, such as 5 or 7, gives null, which the
// caller has to expect. Nothing here keeps the page, so the caller takes it over. The passport is
// used for row 3 alone.
ViewController* AppPersonalCenterPages::makePage(int row, const QString& passport)
{
    if (row == 6 || row == 8)
        return new PersonalCenterWebViewController();
    if (row == 0)
        return new UserInfoViewController();
    if (row == 3)
        return new PostMediaViewController(passport, PersonalCenterViewController::kPageFrame);
    if (row == 1)
        return new PCPlayRecordingViewController();
    if (row == 2)
        return new FavouriteViewController();
    if (row == 4)
        return new SubscribeAlbumViewController();
    return nullptr;
}

// ==================================================================== the upload pages

void AppUploadPagesShell::showHugeAction3GAlertWithCallBack(std::function<void(bool)> callback)
{
    // Without a delegate the callback is discarded uncalled, so a caller must not wait for its
    // answer.
    if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
        app->showHugeAction3GAlertWithCallBack(std::move(callback));
}

void AppUploadPagesShell::CannotConnectToQumaVideoAlert()
{
    if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
        app->CannotConnectToQumaVideoAlert();
}

void AppUploadPagesShell::presentVideoPlayer(const VideoAlbumPtr& album, const QVariantMap& userInfo)
{
    QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
    // The player is presented over the root tab bar controller; with no delegate or no tab bar the
    // request is dropped.
    if (ViewController* bar = app ? app->tabBarController() : nullptr)
        QMVideoPlayerViewController_iPadEntry::presentVideoPlayerViewControllerWithVideoAlbum(bar, album, userInfo);
}

AppUploadPagesShell::~AppUploadPagesShell()
{
    // This body runs before the member m_sharePanel is destroyed, so the panel can still be asked
    // for its view, which is taken off its host first.
    if (m_sharePanel)
        if (platform::ui::View* panel = m_sharePanel->view())
            panel->removeFromSuperview();
}

void AppUploadPagesShell::shareAlbum(const VideoAlbumPtr& album, platform::ui::View* host)
{
    // A share still under way keeps its panel: a second request is ignored rather than replacing
    // the panel that waits for an answer.
    if (!host || (m_sharePanel && m_sharePanel->sharing()))
        return;
    // The assignment below destroys the previous panel, so its view has to leave the old host
    // beforehand.
    if (m_sharePanel)
        if (platform::ui::View* old = m_sharePanel->view())
            old->removeFromSuperview();
    // The panel reports back to this shell through the pointer given here, ending in
    // shareSuccess(), shareFailed() or shareManagerViewClosed().
    m_sharePanel = std::make_unique<ShareManagerViewController>(this);
    platform::ui::View* panel = m_sharePanel->view();
    // A frame is in the coordinates of the superview, so the host's bounds, not its frame, make
    // the panel cover it exactly.
    panel->setFrame(host->bounds());
    host->addSubview(panel);
    m_sharePanel->setVideoAlbum(album);
    m_sharePanel->showShareInfoView();
    m_sharePanel->setIsFromPlayer(false);
}

void AppUploadPagesShell::shareSuccess()
{
    MidPageCommonViewController::showTipView(QStringLiteral("分享成功"), true);
}

void AppUploadPagesShell::shareFailed()
{
    MidPageCommonViewController::showTipView(QStringLiteral("对不起，分享失败!"), false);
}

// Takes away the view alone. The panel object stays in m_sharePanel until shareAlbum() replaces it
// or the shell goes, since destroying it in its own callback would pull it from under the running
// call.
void AppUploadPagesShell::shareManagerViewClosed()
{
    // The panel stays until its answer has come; a closed one without a share leaves.
    if (m_sharePanel && !m_sharePanel->sharing())
        if (platform::ui::View* panel = m_sharePanel->view())
            panel->removeFromSuperview();
}

platform::ui::View* AppUploadPagesShell::makeAgreementView(const platform::ui::Rect& frame, const QString& address)
{
    // The view is returned as a bare pointer with its load already started; the caller has to
    // place it and see to its deletion.
    auto* web = new platform::ui::WebView(frame);
    platform::ui::WebRequest request;
    request.url = QUrl(address);
    web->loadRequest(request);
    return web;
}

// The page starts without a superview, and the QPointer does not own it. Until someone adds it to
// a view, the destructor below is what frees it.
AppBindPanel::AppBindPanel() : m_page(new ThirdPartUserBindView(Rect(0, 0, 617, 630))) {}

AppBindPanel::~AppBindPanel()
{
    // Three cases: a page already deleted elsewhere reads as null and needs nothing, one still in
    // a view takes itself out through removeAndDelete(), and one that was never shown or was
    // already taken out is deleted directly.
    if (ThirdPartUserBindView* page = m_page.data()) {
        if (page->superview())
            page->removeAndDelete();
        else
            delete page;
    }
}

View* AppBindPanel::view()
{
    return m_page.data();
}

View* AppBindPanel::maskView()
{
    // The mask belongs to the page, so it is null as soon as the page is gone.
    return m_page ? m_page->maskView() : nullptr;
}

void AppBindPanel::loadBindPage(const QVariant& provider)
{
    if (m_page)
        m_page->loadBindPage(provider.value<ProviderItemPtr>());
}

std::unique_ptr<BindPanel> AppPersonalCenterService::makeBindPanel()
{
    return std::make_unique<AppBindPanel>();
}

ViewController* AppPersonalCenterService::personalCenterViewController()
{
    return PersonalCenterViewController::sharedInstance();
}

void AppPersonalCenterService::releasePlayRecordStore()
{
    RecordPlayHistoryUtility::releaseInstance();
}

void AppPersonalCenterService::closeRurodAvuvuPage()
{
    // The getter for the open page exists only on AppRurodAvuvuShell, hence the cast. If the slot
    // is empty or holds another kind of shell, or no page is recorded, nothing is closed.
    const auto shell = std::dynamic_pointer_cast<AppRurodAvuvuShell>(platform::service<RurodAvuvuShell>());
    if (CVRurodAvuvuViewController* page = shell ? shell->rurodAvuvuVC() : nullptr)
        page->onBack();
}

void AppRurodAvuvuShell::setRurodAvuvuVC(CVRurodAvuvuViewController* page)
{
    m_page = page;
}

// ==================================================================== the tab bar's neighbours

void AppTabBarNeighbours::releasePersonalCenter()
{
    PersonalCenterViewController::releaseInstance();
}

void AppTabBarNeighbours::checkVideoLibaryForBatchUpload()
{
    // The controller is made on the first check and then reused, so later checks and the view work
    // on the same object.
    if (!m_batchUpload)
        m_batchUpload = std::make_unique<VideoBatchUploadViewController>();
    m_batchUpload->checkVideoLibaryForBatchUpload();
}

void AppTabBarNeighbours::showVideoBatchUploadView(platform::ui::View* view)
{
    // Before the first checkVideoLibaryForBatchUpload() there is no controller, and the call does
    // nothing.
    if (m_batchUpload)
        m_batchUpload->showVideoBatchUploadViewWithView(view);
}

void closeDetailPageInPersonalCenter()
{
    PersonalCenterViewController* centre = PersonalCenterViewController::existingInstance();
    // Having no centre, or a centre with no detail page open, is a normal case and leaves
    // everything as it is.
    if (MidPageSkeletonViewController* detail = centre ? centre->midPageViewController() : nullptr)
        detail->closeWithAnimation(false);
}

void AppTabBarNeighbours::closePersonalCenterDetailPage()
{
    closeDetailPageInPersonalCenter();
}

// Both are defined here because destroying the unique_ptr member needs the complete
// VideoBatchUploadViewController type, whose header this file includes.
AppTabBarNeighbours::AppTabBarNeighbours() = default;
AppTabBarNeighbours::~AppTabBarNeighbours() = default;

void AppTabBarNeighbours::enterPersonalCenterSubPage(int row)
{
    QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
    STTabBarController* bar = app ? app->tabBarController() : nullptr;
    // A tab bar can only have come from a delegate, so past this check app is known to be set too.
    if (!bar)
        return;
    // Pop-ups and the player are cleared away before the centre opens in the stack of the
    // currently selected tab; opening first would leave them in place while the page comes up.
    app->closeAllPopUpViews();
    app->destroyPlayer();
    PersonalCenterViewController::openOnRow(bar->getCurrNavigationController(bar->selectedIndex()), row);
}
