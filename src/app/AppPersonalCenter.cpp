#include "AppPersonalCenter.h"

#include "Class/Controller/viewController/WebPages/PersonalCenterWebViewController.h"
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
    if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
        app->showLoginViewWithController(nullptr, rootView(), QString());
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
    if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
        app->clearCache();
    else
        PersonalCenterShell::clearCache();
}

void AppPersonalCenterShell::setCurrentPopover(PopoverController* popover)
{
    if (popover == m_currentPopover)
        return;
    if (m_currentPopover && m_currentPopover->isPopoverVisible())
        m_currentPopover->dismissPopoverAnimated(false);
    m_currentPopover = popover;
}

ViewController* AppPersonalCenterPages::makePage(int row, const QString&)
{
    if (row == 6 || row == 8)
        return new PersonalCenterWebViewController();
    return nullptr;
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

void AppTabBarNeighbours::enterPersonalCenterSubPage(int row)
{
    QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
    STTabBarController* bar = app ? app->tabBarController() : nullptr;
    if (!bar)
        return;
    app->closeAllPopUpViews();
    app->destroyPlayer();
    PersonalCenterViewController::openOnRow(bar->getCurrNavigationController(bar->selectedIndex()), row);
}
