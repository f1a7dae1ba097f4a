/*
 * Carries out what promotions and push messages ask for: playing a video, opening a detail or
 * activity page, or entering the personal centre. Targets are found through the delegate's tab bar
 * and its selected page at the time of the call, and a request whose target is absent or of the
 * wrong kind is dropped without notice. The push calls at the end go unchanged to the shared
 * RemoteNotificationManager.
 */
#include "AppPromotionPages.h"

#include "Class/Controller/viewController/HomeViewController.h"
#include "Class/Controller/viewController/PersonalCenterViewController.h"
#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/Controller/viewController/VideoPlayBaseController.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad+Entry.h"
#include "QViPadAppDelegate.h"
#include "modules/MessageCenter/MessageCenter/RemoteNotificationManager.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"

namespace {

STTabBarController* appPromotionTabBar()
{
    QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
    return app ? app->tabBarController() : nullptr;
}

} // namespace

void AppPromotionPages::destroyVideoPlayer(std::function<void()> completion)
{
    // With a player, the completion is handed over to it and the return keeps it from being called
    // a second time here. Without one there is nothing to wait for, so it is called before this
    // method returns.
    if (QMVideoPlayerViewController* player = QMVideoPlayerViewController::defaultVideoPlayer()) {
        player->destoryVideoPlayerWithCompletion(std::move(completion));
        return;
    }
    // Calling an empty std::function throws, so a caller that passes no completion needs this
    // check.
    if (completion)
        completion();
}

void AppPromotionPages::presentVideoPlayer(const VideoAlbumPtr& album, int playerType, const QVariantMap& userInfo)
{
    if (platform::ui::ViewController* page = selectedPage())
        QMVideoPlayerViewController_iPadEntry::presentVideoPlayerViewControllerWithVideoAlbum(page, album, playerType,
                                                                                            userInfo);
}

void AppPromotionPages::enterMidPage(const VideoAlbumPtr& album)
{
    // The cast gives null both for a missing page and for one not derived from
    // VideoPlayBaseController; either way no detail page opens.
    if (auto* page = dynamic_cast<VideoPlayBaseController*>(selectedPage()))
        page->enterMidPageWithVideoAlbum(album, true);
}

// Unlike enterMidPage(), this works on the page the caller names rather than the selected one, and
// passes the source of the entry along.
void AppPromotionPages::enterMidPageFromPush(platform::ui::ViewController* page, const VideoAlbumPtr& album,
                                             const QString& enterSource)
{
    // Only a tab page opens it. The personal centre (when the page's header
    // bar shows it) has no detail page of its own yet: the page opens it.
    if (auto* base = dynamic_cast<VideoPlayBaseController*>(page))
        base->enterMidPageWithVideoAlbum(album, true, enterSource);
}

platform::ui::ViewController* AppPromotionPages::selectedPage()
{
    STTabBarController* bar = appPromotionTabBar();
    return bar ? bar->getSelectedViewController() : nullptr;
}

void AppPromotionPages::openActivityWebPage(const QString& url, const QString& title)
{
    STTabBarController* bar = appPromotionTabBar();
    // The activity page is pushed by the home page, whichever tab is selected; a tab bar without a
    // HomeViewController there ignores the request.
    if (auto* home = bar ? dynamic_cast<HomeViewController*>(bar->getHomeViewController()) : nullptr)
        home->pushNotifiyActivityZoneUpdate(url, title);
}

void AppPromotionPages::enterPersonalCenterHotAppPage()
{
    if (STTabBarController* bar = appPromotionTabBar())
        bar->enterPersonalCenterHotAppPage();
}

void AppPromotionPages::enterPersonalCenterSubscribePage(bool fromPush)
{
    if (STTabBarController* bar = appPromotionTabBar())
        bar->enterPersonalCenterSubscribePage(fromPush);
}

void AppPromotionPages::setChannelVideosUpdatePushArrive(bool arrived)
{
    // The mark is set on the centre directly, without going through the delegate or the tab bar.
    // The result of sharedInstance() is used unchecked, so it has to be non-null here.
    PersonalCenterViewController::sharedInstance()->setChanelVideosUpdaePushArrive(arrived);
}

void AppPromotionPages::closeAllPopUpViews()
{
    if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
        app->closeAllPopUpViews();
}

void AppRemoteNotifications::registerForRemoteNotification()
{
    // This override replaces the base class's registration, so asking the platform is left to the
    // manager once this service is installed.
    RemoteNotificationManager::sharedInstance().registerForRemoteNotification();
}

void AppRemoteNotifications::registerDeviceToken(const QString& token, const QString& passport)
{
    RemoteNotificationManager::sharedInstance().registerDeviceToken(token, passport);
}

void AppRemoteNotifications::didReceiveRemoteNotification(const QVariantMap& payload)
{
    RemoteNotificationManager::sharedInstance().didReceiveRemoteNotification(payload);
}

void AppRemoteNotifications::didFinishLaunchingWithOptions(const QVariantMap& options)
{
    RemoteNotificationManager::sharedInstance().didFinishLaunchingWithOptions(options);
}
