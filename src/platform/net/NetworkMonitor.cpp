/*
 * Holds one process-wide network state behind a mutex and announces its changes. The constructor
 * takes the first state from the system's interfaces; after that it changes only through
 * setStatus, which refreshFromSystem also uses, so both routes post the same notification. Nothing
 * here watches the system, so a later interface change shows only after a refresh.
 */
#include "platform/net/NetworkMonitor.h"

#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"

#include <QNetworkInterface>

namespace platform {

NetworkMonitor& NetworkMonitor::shared()
{
    static NetworkMonitor monitor;
    return monitor;
}

NetworkMonitor::NetworkMonitor()
{
    m_status = detectSystemStatus();
}

NetworkStatus NetworkMonitor::currentReachabilityStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

void NetworkMonitor::setStatus(int value)
{
    // A value such as 7 becomes NotReachable before the comparison, so setting it while already
    // offline posts nothing.
    const NetworkStatus status =
        value == ReachableViaWiFi || value == ReachableViaWWAN ? NetworkStatus(value) : NotReachable;
    {
        std::lock_guard lock(m_mutex);
        if (m_status == status)
            return;
        m_status = status;
    }
    // The lock is released by now, so an observer may call currentReachabilityStatus, which takes
    // the same non-recursive mutex.
    mainthread::async([this] {
        NotificationCenter::defaultCenter().post(QString::fromLatin1(kNetworkReachabilityChangedNotification),
                                                 this);
    });
}

void NetworkMonitor::refreshFromSystem()
{
    setStatus(detectSystemStatus());
}

NetworkStatus NetworkMonitor::detectSystemStatus()
{
    bool wifi = false;
    bool cellular = false;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        bool hasAddress = false;
        for (const auto& entry : iface.addressEntries())
            if (!entry.ip().isLoopback() && !entry.ip().isLinkLocal())
                hasAddress = true;
        if (!hasAddress)
            continue;
        const QString name = iface.name();
        if (name.startsWith(QLatin1String("wwan")) || name.startsWith(QLatin1String("ppp"))
            || iface.type() == QNetworkInterface::Ppp)
            cellular = true;
        else
            wifi = true;
    }
    // Wi-Fi wins when both kinds of link are up.
    if (wifi)
        return ReachableViaWiFi;
    if (cellular)
        return ReachableViaWWAN;
    return NotReachable;
}

} // namespace platform
