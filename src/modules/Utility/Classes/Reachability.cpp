/*
 * Answers status queries by forwarding them to the platform's network monitor, while starting and
 * stopping only set the flag that isNotifying() reports.
 */
#include "modules/Utility/Classes/Reachability.h"

#include "platform/net/NetworkMonitor.h"

Reachability& Reachability::sharedReachability()
{
    // Created once, under the lock the language puts around local statics.
    static Reachability* shared = new Reachability();
    return *shared;
}

Reachability::Status Reachability::currentReachabilityStatus()
{
    return sharedReachability().reachabilityStatus();
}

Reachability::Status Reachability::reachabilityStatus() const
{
    return platform::NetworkMonitor::shared().currentReachabilityStatus();
}

bool Reachability::startNotifier()
{
    // Nothing is started here, so repeated calls also return true.
    m_notifying = true;
    return true;
}

void Reachability::stopNotifier()
{
    m_notifying = false;
}
