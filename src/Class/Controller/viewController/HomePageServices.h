#pragma once
// What the home page asks of the application around it, of the web pages
// and of the play history. Each is a slot of the services root
// (platform/foundation/Services.h); the interface itself is the default: no
// offline launch, no kept focus index or theme-list address, no loading
// page, no web page, and a play history that is empty.
// Main thread only.
#include "modules/UserCenter/UserCenter/HistoryItem.h"
#include "modules/UserCenter/UserCenter/UserCenterSyncStatus.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class STTabBarController;
namespace platform::ui {
class ViewController;
}

// The application delegate's state that the home page reads and keeps.
class HomePageShell {
public:
    virtual ~HomePageShell() = default;
    // The launch found no network.
    virtual bool isOfflineState() const { return false; }
    // The carousel's last selected index.
    virtual int lastFocusIndex() const { return 0; }
    virtual void setLastFocusIndex(int index) { Q_UNUSED(index); }
    // The address of the page that lists every theme.
    virtual QString historyThemeListUrl() const { return {}; }
    virtual void setHistoryThemeListUrl(const QString& url) { Q_UNUSED(url); }
    // How long the launch loading page shows (seconds); the carousel starts after it.
    virtual double loadingPageDisplayTime() const { return 0; }
    // The carousel index a push message asked for; -1 when none.
    virtual int focusVideoIndex() const { return -1; }
    // The root tab bar; none while there is no application around the page.
    virtual STTabBarController* tabBarController() { return nullptr; }
    // The launch loading page is on screen.
    virtual bool isLoadingPageShown() const { return false; }
    // The passport the application keeps for the current account.
    virtual void setPassport(const QString& passport) { Q_UNUSED(passport); }
    // A login waits for the network to come back (the launch found none).
    virtual bool needAutoLoginWhenInternetConnect() const { return false; }
    virtual void setNeedAutoLoginWhenInternetConnect(bool on) { Q_UNUSED(on); }
    // The service answers; cleared while its "cannot connect" alert stands,
    // so that the alert does not repeat until the network comes back.
    virtual bool networkReachable() const { return false; }
    virtual void setNetworkReachable(bool on) { Q_UNUSED(on); }
    // The alert that the service cannot be reached (not shown offline).
    virtual void cannotConnectToServiceAlert(bool show) { Q_UNUSED(show); }
    // Pushes the page over the front page, after the shared player and what
    // the front page presents have gone; dropped when there is nowhere to push.
    virtual void pushNewViewController(std::unique_ptr<platform::ui::ViewController> page) { Q_UNUSED(page); }
};

// Makes the web page a promotion opens: the address with the given title,
// without an address field. None while no web page is installed.
class ActivityWebPageMaker {
public:
    virtual ~ActivityWebPageMaker() = default;
    virtual std::unique_ptr<platform::ui::ViewController> makeWebPage(const QString& url, const QString& title)
    {
        Q_UNUSED(url); Q_UNUSED(title); return nullptr;
    }
};

// The user's play history as the continue-watching reminder reads it.
class HomePlayHistory {
public:
    virtual ~HomePlayHistory() = default;
    // Where the records made while logged out stand after a login; the end
    // of their upload is posted as "kNotificationHistoryUploadFinish".
    virtual UserCenterSyncStatus historySyncStatus() const { return UserCenterSyncStatus::Done; }
    // One page of the history; exactly one of the callbacks follows (at once
    // or later, on the main thread). The default answers an empty list.
    virtual void requestHistoryList(int pageNum, int pageSize,
                                    std::function<void(const QList<HistoryItemPtr>&)> succeed,
                                    std::function<void()> failed)
    {
        Q_UNUSED(pageNum); Q_UNUSED(pageSize); Q_UNUSED(failed);
        if (succeed)
            succeed({});
    }
};
