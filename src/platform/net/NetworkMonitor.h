#pragma once
// The network-state monitor: 0 no network, 1 Wi-Fi, 2 cellular. A change is
// posted as "kNetworkReachabilityChangedNotification" on the main thread
// (sender: the monitor). On Linux a wireless or wired link counts as Wi-Fi and
// a mobile-broadband link (wwan, ppp) as cellular; tests set the state.
#include "platform/net/NetworkStatus.h"

#include <QString>

#include <mutex>

namespace platform {

inline constexpr const char* kNetworkReachabilityChangedNotification =
    "kNetworkReachabilityChangedNotification";

class NetworkMonitor {
public:
    static NetworkMonitor& shared();

    NetworkStatus currentReachabilityStatus() const;
    // Sets the state (a value outside the three counts as no network); a
    // change is posted on the main thread.
    void setStatus(int status);
    // Reads the state from the system's interfaces.
    void refreshFromSystem();
    static NetworkStatus detectSystemStatus();

private:
    NetworkMonitor();
    mutable std::mutex m_mutex;
    NetworkStatus m_status = ReachableViaWiFi;
};

} // namespace platform
