#pragma once
// What the home page asks of the application around it and of the play
// history. Each is a slot of the services root (platform/foundation/
// Services.h); the interface itself is the default: no offline launch, no
// kept focus index or theme-list address, and a play history that is empty.
// Main thread only.
#include "modules/UserCenter/UserCenter/HistoryItem.h"

#include <QList>
#include <QString>

#include <functional>

class STTabBarController;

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
};

// The user's play history as the continue-watching reminder reads it.
class HomePlayHistory {
public:
    virtual ~HomePlayHistory() = default;
    // 0 while records made while logged out are being uploaded after a
    // login, 1 when such records wait for upload, 2 when none wait; the end
    // of that upload is posted as "kNotificationHistoryUploadFinish".
    virtual int historySyncStatus() const { return 2; }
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
