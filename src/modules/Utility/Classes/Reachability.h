#pragma once
// The client's view of the network-state monitor.
//
// Two encodings of the network state exist and are never mixed:
//  - Reachability (and the configuration centre): 0 no network, 1 Wi-Fi,
//    2 cellular (the platform monitor's own values);
//  - DeviceStatus::getReachabilityStatus(): 0 Wi-Fi, 1 cellular, 2 no network.
//
// Changes are posted by the platform monitor as
// "kNetworkReachabilityChangedNotification" on the main thread, once per
// change for the whole process; startNotifier() and stopNotifier() keep the
// monitor's interface and record whether this monitor wants them, without
// ever making the client see a change twice.
#include "platform/net/NetworkStatus.h"

#include <atomic>

class Reachability {
public:
    using Status = platform::NetworkStatus;
    static constexpr Status NotReachable = platform::NotReachable;
    static constexpr Status ReachableViaWiFi = platform::ReachableViaWiFi;
    static constexpr Status ReachableViaWWAN = platform::ReachableViaWWAN;

    Reachability() = default;
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // The one monitor of the internet connection, created on first use and
    // kept for the process.
    static Reachability& sharedReachability();
    // The shared monitor's status.
    static Status currentReachabilityStatus();

    // This monitor's status.
    Status reachabilityStatus() const;
    bool startNotifier();
    void stopNotifier();
    bool isNotifying() const { return m_notifying; }

private:
    std::atomic<bool> m_notifying{false};
};
