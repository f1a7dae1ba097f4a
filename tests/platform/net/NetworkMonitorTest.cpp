/*
 * Checks that the shared NetworkMonitor announces each real change of status once and on the main
 * thread, whichever thread set it, with drain delivering the pending posts.
 */
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkMonitor.h"

#include <gtest/gtest.h>

#include <thread>

TEST(NetworkMonitor, ChangesArePostedOnTheMainThreadOnce)
{
    auto& monitor = platform::NetworkMonitor::shared();
    // The monitor is shared, so its starting status is set and drained before anyone observes.
    monitor.setStatus(platform::ReachableViaWiFi);
    platform::mainthread::drain();
    std::vector<int> seen;
    bool allOnMain = true;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kNetworkReachabilityChangedNotification, nullptr, [&](const platform::Notification&) {
            allOnMain = allOnMain && platform::mainthread::isMain();
            seen.push_back(monitor.currentReachabilityStatus());
        });
    std::thread worker([&] { monitor.setStatus(platform::ReachableViaWWAN); });
    worker.join();
    monitor.setStatus(platform::ReachableViaWWAN); // no change, no post
    platform::mainthread::drain();
    // The observer reads the status on delivery; without the drain above, its first entry would be
    // 0 instead of 2.
    monitor.setStatus(platform::NotReachable);
    monitor.setStatus(99); // out of range reads as no network: no change
    platform::mainthread::drain();
    EXPECT_EQ(seen, (std::vector<int>{2, 0}));
    EXPECT_TRUE(allOnMain);
    monitor.setStatus(platform::ReachableViaWiFi);
    platform::mainthread::drain();
}
