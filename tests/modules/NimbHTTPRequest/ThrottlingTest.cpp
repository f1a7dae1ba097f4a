#include "RequestTestSupport.h"
#include "platform/foundation/Scheduler.h"
#include "platform/net/NetworkMonitor.h"
#include "support/ScriptedHttpServer.h"

#include <gtest/gtest.h>

using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

namespace {

// Leaves the shared budget as it found it: no maximum, no WWAN rule.
struct BandwidthReset {
    ~BandwidthReset()
    {
        NimbHTTPRequest::setShouldThrottleBandwidthForWWAN(false);
        NimbHTTPRequest::setMaxBandwidthPerSecond(0);
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        platform::mainthread::drain(); // the change is told
    }
};

double now()
{
    return platform::Scheduler::shared().now();
}

} // namespace

TEST(NimbHTTPRequestThrottling, WindowsWakeUpTimesAndSlices)
{
    BandwidthReset reset;
    testing_support::VirtualTime clock(1750000000.0);
    NimbHTTPRequest::setMaxBandwidthPerSecond(1000);
    EXPECT_TRUE(NimbHTTPRequest::isBandwidthThrottled());

    // A fresh window; 1500 bytes in it pay back the excess after its end.
    clock.advance(5);
    NimbHTTPRequest::measureBandwidthUsage();
    const double windowEnd = now() + 1;
    NimbHTTPRequest::incrementBandwidthUsedInLastSecond(1500);
    NimbHTTPRequest::measureBandwidthUsage();
    EXPECT_DOUBLE_EQ(NimbHTTPRequest::bandwidthThrottleWakeUpTime(), windowEnd + 0.5);

    // Body slices: a quarter of the maximum, cut to what the window has left.
    clock.advance(2);
    NimbHTTPRequest::measureBandwidthUsage();
    EXPECT_EQ(NimbHTTPRequest::maxUploadReadLength(), 250u);
    NimbHTTPRequest::incrementBandwidthUsedInLastSecond(900);
    EXPECT_EQ(NimbHTTPRequest::maxUploadReadLength(), 100u);
    NimbHTTPRequest::incrementBandwidthUsedInLastSecond(300);
    EXPECT_EQ(NimbHTTPRequest::maxUploadReadLength(), 0u);

    // The average of the kept windows; an empty window empties the history.
    clock.advance(1.5);
    NimbHTTPRequest::measureBandwidthUsage();
    EXPECT_EQ(NimbHTTPRequest::averageBandwidthUsedPerSecond(), 1200u);
    clock.advance(1.5);
    NimbHTTPRequest::measureBandwidthUsage();
    EXPECT_EQ(NimbHTTPRequest::averageBandwidthUsedPerSecond(), 0u);
}

TEST(NimbHTTPRequestThrottling, TheWWANRuleFollowsTheNetworkState)
{
    BandwidthReset reset;
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    platform::mainthread::drain(); // the change is told
    NimbHTTPRequest::setShouldThrottleBandwidthForWWAN(true);
    EXPECT_FALSE(NimbHTTPRequest::isBandwidthThrottled());
    EXPECT_EQ(NimbHTTPRequest::maxBandwidthPerSecond(), 14800u);

    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWWAN);
    ASSERT_TRUE(testing_support::runUntil([] { return NimbHTTPRequest::isBandwidthThrottled(); }));

    NimbHTTPRequest::setShouldThrottleBandwidthForWWAN(false);
    EXPECT_FALSE(NimbHTTPRequest::isBandwidthThrottled());
    EXPECT_EQ(NimbHTTPRequest::maxBandwidthPerSecond(), 0u);
}

// The clock is virtual: the download is paced by the budget of each virtual
// second while the test moves time on in small steps.
TEST(NimbHTTPRequestThrottling, AThrottledDownloadStaysWithinTheBudgetOverSeveralSeconds)
{
    BandwidthReset reset;
    testing_support::VirtualTime clock(1760000000.0);
    const unsigned long budget = 8000;
    NimbHTTPRequest::setMaxBandwidthPerSecond(budget);
    ScriptedHttpServer server;
    ScriptedResponse r;
    r.body = std::string(40000, 'b');
    server.enqueue(r);

    RecordingDelegate d;
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/throttled")));
    request->setTimeOutSeconds(600);
    request->setDelegate(&d);
    const double start = now();
    request->startAsynchronous();

    QList<quint64> perSecond;
    quint64 lastTotal = 0;
    double nextMark = start + 1;
    for (int step = 0; step < 400 && !(d.ended() && request->isFinished()); ++step) {
        // The real time of the throttle: the body comes over the socket at
        // its pace while the measuring clock steps on.
        testing_support::runUntil([] { return false; }, 5);
        clock.advance(0.05);
        if (now() >= nextMark) {
            perSecond << request->totalBytesRead() - lastTotal;
            lastTotal = request->totalBytesRead();
            nextMark += 1;
        }
    }
    ASSERT_EQ(d.count("finished"), 1);
    EXPECT_EQ(request->responseData().size(), 40000);
    const double elapsed = now() - start;
    // The first window starts full; every later one adds one budget.
    EXPECT_GE(elapsed, 40000.0 / budget - 1);
    EXPECT_LE(elapsed, 8.0);
    // After n seconds at most n + 1 windows' worth has moved (measured
    // seconds straddle the budget's windows), plus a few single-byte reads.
    quint64 cumulative = 0;
    for (qsizetype n = 0; n < perSecond.size(); ++n) {
        cumulative += perSecond[n];
        EXPECT_LE(cumulative, (n + 2) * (budget + 10)) << "after " << n + 1 << " seconds";
    }
}

TEST(NimbHTTPRequestThrottling, AWakeUpTimeLeftFromThrottlingThatIsOffPausesNothing)
{
    BandwidthReset reset;
    testing_support::VirtualTime clock(1770000000.0);
    NimbHTTPRequest::setMaxBandwidthPerSecond(1000);
    clock.advance(5);
    NimbHTTPRequest::measureBandwidthUsage();
    NimbHTTPRequest::incrementBandwidthUsedInLastSecond(50000);
    NimbHTTPRequest::measureBandwidthUsage();
    ASSERT_GT(NimbHTTPRequest::bandwidthThrottleWakeUpTime(), now() + 10);
    NimbHTTPRequest::setMaxBandwidthPerSecond(0);

    // The clock stands still: only a stream that is not paused can finish.
    ScriptedHttpServer server;
    ScriptedResponse r;
    r.body = "free";
    server.enqueue(r);
    RecordingDelegate d;
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/free")));
    ASSERT_TRUE(runAsync(request, d, 3000));
    EXPECT_EQ(request->responseString(), "free");
}
