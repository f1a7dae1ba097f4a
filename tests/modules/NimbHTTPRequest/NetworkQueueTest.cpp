/*
 * Runs request queues against a local scripted server and checks their counters, the order of
 * traffic and the delegate callbacks. A recorder writes request events down as text and counts how
 * often the queue reports its end, which the tests wait for before they read the results. Requests
 * are added while the queue is still suspended and go() releases them, so totals can be checked
 * before anything is sent. Delays and release flags in the server handlers hold answers back,
 * which makes concurrency and cancellation observable.
 */
#include "RequestTestSupport.h"
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"
#include "support/RequestWaits.h"
#include "support/ScriptedHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using testing_support::RecordedRequest;
using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

namespace {

// Turns callbacks into strings such as "failed /bad", which tests count, filter or compare as a
// whole list. The members have no lock, so callbacks must arrive on the thread that reads them.
class QueueRecorder : public NimbNetworkQueueDelegate {
public:
    QStringList events;
    int queueFinishedCount = 0;
    void started(NimbHTTPRequest& r) { events << "started " + r.url().path(); }
    void done(NimbHTTPRequest& r) { events << "done " + r.url().path(); }
    void failed(NimbHTTPRequest& r) { events << "failed " + r.url().path(); }
    void emptied(NimbNetworkQueue&) { ++queueFinishedCount; }
    // Does nothing, but gives the queue a redirect selector whose survival of reset() can be
    // checked.
    void redirect(NimbHTTPRequest&, const QUrl&) {}

    void attach(NimbNetworkQueue& q)
    {
        q.setDelegate(this);
        // The handlers belong to the derived class and are cast to the queue's selector types.
        // They are valid only on a QueueRecorder, so the delegate and its selectors are set
        // together here.
        q.requestDidStartSelector = static_cast<NimbQueueRequestSelector>(&QueueRecorder::started);
        q.requestDidFinishSelector = static_cast<NimbQueueRequestSelector>(&QueueRecorder::done);
        q.requestDidFailSelector = static_cast<NimbQueueRequestSelector>(&QueueRecorder::failed);
        q.queueDidFinishSelector = static_cast<NimbQueueSelector>(&QueueRecorder::emptied);
        q.requestWillRedirectSelector = static_cast<NimbQueueURLSelector>(&QueueRecorder::redirect);
    }
};

class BatchProgress : public NimbProgressDelegate {
public:
    // Keeps the whole sequence of reported fractions, of which the last must be 1.
    QList<float> fractions;
    void setProgress(float f) override { fractions << f; }
};

} // namespace

TEST(NimbNetworkQueue, StartsSuspendedCountsRequestsAndReportsTheEndOnce)
{
    auto queue = NimbNetworkQueue::queue();
    EXPECT_EQ(queue->maxConcurrentOperationCount(), 4);
    EXPECT_TRUE(queue->isSuspended());
    EXPECT_FALSE(queue->shouldCancelAllRequestsOnFailure());
    // A null request is refused with an exception instead of being ignored.
    EXPECT_THROW(queue->addOperation(nullptr), NimbInvalidRequestError);

    ScriptedHttpServer server;
    server.setHandler([](const RecordedRequest& req) {
        ScriptedResponse r;
        // The 404 is a complete HTTP answer, yet the queue has to report it as a failure.
        r.status = req.target == "/bad" ? 404 : 200;
        r.body = "body";
        return r;
    });
    QueueRecorder recorder;
    recorder.attach(*queue);
    for (const char* path : {"/a", "/bad", "/c"})
        queue->addOperation(NimbHTTPRequest::requestWithURL(qurl(server.url(path))));
    EXPECT_EQ(queue->requestsCount(), 3);
    // Without accurate progress each request counts as one unit whatever its size, so three
    // requests give 3 in both directions although each answer has four bytes.
    EXPECT_EQ(queue->totalBytesToDownload(), 3u);
    EXPECT_EQ(queue->totalBytesToUpload(), 3u);
    EXPECT_EQ(queue->operationCount(), 3);
    // Gives a request started too early the chance to reach the server, so that the zero below
    // means something.
    ASSERT_TRUE(testing_support::runUntilNetworkRequestsEnd());
    EXPECT_EQ(server.requestCount(), 0); // suspended until go

    queue->go();
    ASSERT_TRUE(testing_support::runUntil([&] { return recorder.queueFinishedCount > 0; }));
    // The first wait ends at the first report. Waiting again for the remaining work lets a second,
    // wrong report show up in the count.
    ASSERT_TRUE(testing_support::runUntilNetworkRequestsEnd());
    EXPECT_EQ(recorder.queueFinishedCount, 1);
    EXPECT_EQ(queue->requestsCount(), 0);
    EXPECT_EQ(recorder.events.count("failed /bad"), 1);
    EXPECT_EQ(recorder.events.filter("done").size(), 2);
    // Whether a start is reported is decided when the request starts, so a
    // request that has already failed when the main thread hears of it still
    // reports its start.
    EXPECT_EQ(recorder.events.count("started /a"), 1);
    EXPECT_EQ(recorder.events.count("started /c"), 1);
    EXPECT_EQ(recorder.events.count("started /bad"), 1);

    // reset keeps only the redirect selector; cancelling zeroes the counters.
    queue->reset();
    EXPECT_FALSE(queue->delegate());
    EXPECT_FALSE(queue->queueDidFinishSelector);
    EXPECT_TRUE(queue->requestWillRedirectSelector);
    EXPECT_TRUE(queue->isSuspended());
    EXPECT_EQ(queue->totalBytesToDownload(), 0u);
}

TEST(NimbNetworkQueue, AccurateProgressSendsAHeadCompanionFirst)
{
    ScriptedHttpServer server;
    server.setHandler([](const RecordedRequest&) {
        ScriptedResponse r;
        r.body = std::string(4000, 'x');
        return r;
    });
    auto queue = NimbNetworkQueue::queue();
    // With a width of one the HEAD must end before the GET can start, which makes the order of the
    // recorded requests definite.
    queue->setMaxConcurrentOperationCount(1);
    queue->setShowAccurateProgress(true);
    BatchProgress progress;
    queue->setDownloadProgressDelegate(&progress);
    QueueRecorder recorder;
    recorder.attach(*queue);
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/big")));
    queue->addOperation(request);
    // The counter covers just the request that was added, while operations() also lists its HEAD
    // companion, hence 1 against 2.
    EXPECT_EQ(queue->requestsCount(), 1);
    const auto ops = queue->operations();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0]->requestMethod(), "HEAD");
    EXPECT_EQ(ops[0]->queuePriority(), 10);

    queue->go();
    ASSERT_TRUE(testing_support::runUntil([&] { return recorder.queueFinishedCount > 0; }));
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, "HEAD");
    EXPECT_EQ(sent[1].method, "GET");
    // The companion stays invisible to the delegate: two requests were sent, but one start and one
    // end are reported.
    EXPECT_EQ(recorder.events, (QStringList{"started /big", "done /big"}));
    // The result is ignored on purpose: this only gives the last progress report time to arrive,
    // and the checks below decide.
    testing_support::runUntil([&] { return !progress.fractions.isEmpty() && progress.fractions.last() == 1.0f; });
    EXPECT_EQ(queue->bytesDownloadedSoFar(), 4000u);
    // The total is now the real body length of 4000 bytes, not the single unit a request counts
    // for without accurate progress.
    EXPECT_EQ(queue->totalBytesToDownload(), 4000u);
    ASSERT_FALSE(progress.fractions.isEmpty());
    EXPECT_EQ(progress.fractions.last(), 1.0f);
}

TEST(NimbNetworkQueue, CancellingOnFailureStopsTheRest)
{
    ScriptedHttpServer server;
    server.setHandler([](const RecordedRequest& req) {
        ScriptedResponse r;
        r.status = req.target == "/bad" ? 500 : 200;
        // The failure comes at once while /slow needs 3000 ms. The wait below allows 2000 ms, so
        // the queue can end in time only if /slow is cancelled.
        r.delayMs = req.target == "/bad" ? 0 : 3000;
        return r;
    });
    auto queue = NimbNetworkQueue::queue();
    queue->setShouldCancelAllRequestsOnFailure(true);
    QueueRecorder recorder;
    recorder.attach(*queue);
    queue->addOperation(NimbHTTPRequest::requestWithURL(qurl(server.url("/bad"))));
    queue->addOperation(NimbHTTPRequest::requestWithURL(qurl(server.url("/slow"))));
    queue->go();
    ASSERT_TRUE(testing_support::runUntil([&] { return recorder.queueFinishedCount > 0; }, 2000));
    // A cancelled request is reported as a failed one.
    EXPECT_EQ(recorder.events.count("failed /slow"), 1);
    EXPECT_EQ(queue->totalBytesToDownload(), 0u);
}

TEST(NimbNetworkQueue, RunsAtMostItsWidthAndLetsRunningRequestsOutliveIt)
{
    std::atomic<int> inFlight{0};
    std::atomic<int> mostInFlight{0};
    // The second batch's answers wait until the test lets them go (5 s at most).
    std::atomic<bool> released{false};
    ScriptedHttpServer server;
    server.setHandler([&](const RecordedRequest& req) {
        const int now = ++inFlight;
        // Raises the maximum without a lock. A failed exchange loads the current value into most,
        // and the loop goes on only while now is still greater: with now 2 and a stored 1 it
        // writes 2, but if another handler has just written 2 it stops.
        for (int most = mostInFlight; now > most && !mostInFlight.compare_exchange_weak(most, now);) {
        }
        // Keeps each request in the handler long enough for two of them to overlap.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // rfind with position 0 is a prefix test, so just the second batch waits here.
        while (req.target.rfind("/b", 0) == 0 && !released && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Counted down before the answer is returned. Otherwise the client could start its next
        // request while this one still counts, and the maximum could read 3.
        --inFlight;
        ScriptedResponse r;
        r.body = "body";
        return r;
    });
    // Returns the requests as well, so the test can still look at them after their queue is gone.
    const auto fill = [&](NimbNetworkQueue& queue, const char* name) {
        std::vector<NimbHTTPRequest::Ptr> requests;
        for (int i = 0; i < 6; ++i) {
            requests.push_back(NimbHTTPRequest::requestWithURL(qurl(server.url("/" + std::string(name) + std::to_string(i)))));
            queue.addOperation(requests.back());
        }
        return requests;
    };

    auto queue = NimbNetworkQueue::queue();
    queue->setMaxConcurrentOperationCount(2);
    QueueRecorder recorder;
    recorder.attach(*queue);
    fill(*queue, "a");
    queue->go();
    ASSERT_TRUE(testing_support::runUntil([&] { return recorder.queueFinishedCount > 0; }));
    EXPECT_EQ(recorder.events.filter("done").size(), 6);
    // Exactly 2: the width is used in full and not exceeded.
    EXPECT_EQ(mostInFlight.load(), 2);

    // A queue let go of while two requests run: those end, the rest never start.
    auto gone = NimbNetworkQueue::queue();
    gone->setMaxConcurrentOperationCount(2);
    const auto requests = fill(*gone, "b");
    gone->go();
    // Six requests of the first batch plus the two that the width lets run make eight.
    ASSERT_TRUE(testing_support::runUntil([&] { return server.requestCount() == 8; }));
    // This is the pointer's own reset, which gives up the test's reference, not the queue's
    // reset(). It comes before the release, so both requests are still waiting for their answers.
    gone.reset();
    released = true;
    ASSERT_TRUE(testing_support::runUntil([&] { return requests[0]->isFinished() && requests[1]->isFinished(); }));
    // A third request that started after all would raise the server's count above 8 by now.
    ASSERT_TRUE(testing_support::runUntilNetworkRequestsEnd());
    EXPECT_EQ(server.requestCount(), 8);
    EXPECT_FALSE(requests[0]->error());
    EXPECT_FALSE(requests[2]->isExecuting() || requests[2]->isFinished());
}

TEST(NimbNetworkQueue, CancellingTheWaitingRequestsLetsTheRunningOneEnd)
{
    // The first answer waits until the test lets it go (5 s at most).
    std::atomic<bool> released{false};
    ScriptedHttpServer server;
    server.setHandler([&](const RecordedRequest& req) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (req.target == "/running" && !released && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ScriptedResponse r;
        r.body = "body";
        return r;
    });
    auto queue = NimbNetworkQueue::queue();
    // One running request leaves the other two waiting.
    queue->setMaxConcurrentOperationCount(1);
    QueueRecorder recorder;
    recorder.attach(*queue);
    for (const char* path : {"/running", "/waiting1", "/waiting2"})
        queue->addOperation(NimbHTTPRequest::requestWithURL(qurl(server.url(path))));
    queue->go();
    // Once the server has seen a request, /running is in progress and cancelling can no longer
    // take it for a waiting one.
    ASSERT_TRUE(testing_support::runUntil([&] { return server.requestCount() == 1; }));
    queue->cancelWaitingOperations();
    // The waiting requests are reported as failed although they were never sent, which the
    // server's final count of 1 confirms.
    ASSERT_TRUE(testing_support::runUntil([&] { return recorder.events.filter("failed").size() == 2; }));
    // Three minus the two cancelled: the running request still counts, and the queue reports its
    // end only after that one is done.
    EXPECT_EQ(queue->requestsCount(), 1);
    released = true;
    ASSERT_TRUE(testing_support::runUntil([&] { return recorder.queueFinishedCount > 0; }));
    EXPECT_EQ(recorder.events.filter("done").join(u','), QStringLiteral("done /running"));
    EXPECT_EQ(server.requestCount(), 1);
}
