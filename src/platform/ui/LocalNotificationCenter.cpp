/*
 * Holds notifications until their scheduler timers fire, then passes the user info to an active
 * application or keeps the notification as delivered until it is opened. Each one sits at the same
 * index in m_scheduled and m_pending, so both vectors must be changed together. Timers find their
 * entry by serial number, because positions shift as earlier entries leave.
 */
#include "platform/ui/LocalNotificationCenter.h"

#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Shutdown.h"
#include "platform/ui/Application.h"

#include <algorithm>

namespace platform::ui {

LocalNotificationCenter& LocalNotificationCenter::shared()
{
    static LocalNotificationCenter* centre = [] {
        auto* made = new LocalNotificationCenter();
        shutdown::addStep(shutdown::Services, "local notifications", [made] { made->reset(); });
        return made;
    }();
    return *centre;
}

void LocalNotificationCenter::scheduleLocalNotification(const LocalNotification& notification)
{
    auto& scheduler = Scheduler::shared();
    const unsigned long long serial = m_nextSerial++;
    // A fire date already past gives a delay of 0: due at 100 with the clock at 130, the larger of
    // 0 and -30 is 0.
    const double delay = std::max(0.0, notification.fireDate - scheduler.now());
    m_scheduled.push_back(notification);
    m_pending.push_back({serial, scheduler.schedule(delay, [this, serial] { fire(serial); }, this)});
}

void LocalNotificationCenter::fire(unsigned long long serial)
{
    const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                 [serial](const Pending& p) { return p.serial == serial; });
    if (it == m_pending.end())
        return;
    const auto index = size_t(it - m_pending.begin());
    // Copied before the erase below, which would leave a reference into the vector dangling or on
    // another entry.
    const LocalNotification notification = m_scheduled[index];
    m_pending.erase(it);
    m_scheduled.erase(m_scheduled.begin() + std::ptrdiff_t(index));
    auto& app = Application::shared();
    if (notification.applicationIconBadgeNumber > 0)
        app.setApplicationIconBadgeNumber(notification.applicationIconBadgeNumber);
    if (app.applicationState() == ApplicationState::Active) {
        app.deliverLocalNotification(notification.userInfo);
        return;
    }
    m_delivered.push_back(notification);
}

void LocalNotificationCenter::openDeliveredNotification(size_t index)
{
    if (index >= m_delivered.size())
        return;
    // Copied and erased first, so the delegate finds the list already updated.
    const QVariantMap userInfo = m_delivered[index].userInfo;
    m_delivered.erase(m_delivered.begin() + std::ptrdiff_t(index));
    Application::shared().deliverLocalNotification(userInfo);
}

void LocalNotificationCenter::reset()
{
    Scheduler::shared().cancelOwner(this);
    m_scheduled.clear();
    m_pending.clear();
    m_delivered.clear();
}

} // namespace platform::ui
