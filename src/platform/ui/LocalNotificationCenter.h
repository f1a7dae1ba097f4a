#pragma once
// The platform's local notifications, in process: a scheduled notification
// fires on the scheduler's clock (virtual in tests); firing sets the icon
// badge it carries and lists it as delivered. While the application is
// active its delegate receives the notification at once, as the platform
// does; otherwise it waits in the delivered list until the user opens it.
//
// Main thread only. Emptied at the services stage of shutdown.
#include <QString>
#include <QVariantMap>

#include <vector>

namespace platform::ui {

struct LocalNotification {
    double fireDate = 0;  // seconds since the Unix epoch, on the scheduler's clock
    QString timeZone;     // empty: the device's zone
    QString alertBody;
    QString alertAction;
    int applicationIconBadgeNumber = 0;
    QVariantMap userInfo;
};

class LocalNotificationCenter {
public:
    static LocalNotificationCenter& shared();

    void scheduleLocalNotification(const LocalNotification& notification);
    const std::vector<LocalNotification>& scheduledLocalNotifications() const { return m_scheduled; }
    const std::vector<LocalNotification>& deliveredNotifications() const { return m_delivered; }
    // The user opens a delivered notification: the application's delegate
    // receives its user info. Nothing for an index out of range.
    void openDeliveredNotification(size_t index);
    void reset();

    LocalNotificationCenter(const LocalNotificationCenter&) = delete;
    LocalNotificationCenter& operator=(const LocalNotificationCenter&) = delete;

private:
    LocalNotificationCenter() = default;
    void fire(unsigned long long serial);

    struct Pending {
        unsigned long long serial = 0;
        unsigned long long timer = 0;
    };
    std::vector<LocalNotification> m_scheduled;
    std::vector<Pending> m_pending; // parallel to m_scheduled
    std::vector<LocalNotification> m_delivered;
    unsigned long long m_nextSerial = 1;
};

} // namespace platform::ui
