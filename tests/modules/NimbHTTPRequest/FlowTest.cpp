/*
 * Drives NimbHTTPRequest against a scripted HTTP server and checks three sides of each exchange:
 * what the server was asked, what ended up on disk or in the response, and what the delegates were
 * told. Each test builds its own server and scripts its answers before starting a request, either
 * by queueing them, one per incoming request, or by installing a handler that works them out from
 * the request. The request then runs through runAsync, startAsynchronous or startSynchronous, and
 * the server's record is read afterwards. Tests about time-outs move a virtual clock by hand, so
 * they first wait until the server has the request.
 */
#include "RequestTestSupport.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/RequestWaits.h"
#include "support/ScriptedHttpServer.h"

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using testing_support::readFile;
using testing_support::RecordedRequest;
using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;
using testing_support::writeFile;

namespace {

// Takes every request and never answers within a test.
struct SilentServer : ScriptedHttpServer {
    SilentServer()
    {
        setHandler([](const RecordedRequest&) {
            ScriptedResponse r;
            // In milliseconds, so 60 s. The longest stretch a test here puts on its virtual clock
            // is 3 * (9.0 + 1.5) = 31.5 s, which stays well below it.
            r.delayMs = 60000;
            return r;
        });
    }
};

// Notes what the request thread sees when the download's end hook runs.
class EndWatchingRequest : public NimbHTTPRequest {
public:
    using NimbHTTPRequest::NimbHTTPRequest;
    // Atomic because the request thread sets it and the test thread reads it. It also guards the
    // three plain members below: they are written before it and read only after it was seen as
    // true.
    std::atomic<bool> hooked{false};
    QByteArray fileAtHook;
    // This and the next member start with the values the test rejects, so a hook that never ran
    // cannot pass for one that saw the right state.
    bool partLeftAtHook = true;
    bool networkInUseAtHook = false;

protected:
    // Looks at the disk and the network state at the moment of the call. Checking later from the
    // test would not tell whether the file was moved before or after the hook.
    void finishedOnRequestThread() override
    {
        fileAtHook = readFile(downloadDestinationPath());
        partLeftAtHook = QFile::exists(downloadDestinationPath() + QStringLiteral(".part"));
        networkInUseAtHook = NimbHTTPRequest::isNetworkInUse();
        // Has to stay the last store: a reader that sees true may then rely on the members filled
        // in above.
        hooked = true;
    }
};

} // namespace

TEST(NimbHTTPRequestFlow, TheEndHookSeesTheFileInPlaceWhileTheRequestStillCountsAsRunning)
{
    // The file replaces an older one at its place, and the hook on the
    // request thread runs while the request still counts as running: before
    // the idle notification, which leaves with the other reports of the end.
    ScriptedHttpServer server;
    ScriptedResponse r;
    r.body = std::string(3000, 'n');
    server.enqueue(r);
    QTemporaryDir dir;
    const QString destination = dir.filePath("segment");
    // With an older file in place, a download that reached the hook before replacing it would show
    // up as "older" in fileAtHook.
    ASSERT_TRUE(writeFile(destination, "older"));
    // Built directly, as the requestWithURL factory used elsewhere would not create this subclass.
    auto request = std::make_shared<EndWatchingRequest>(qurl(server.url("/segment")));
    request->setDownloadDestinationPath(destination);
    // The suffix must match the one the hook appends to the destination path, or partLeftAtHook
    // would look for a file that never existed.
    request->setTemporaryFileDownloadPath(destination + QStringLiteral(".part"));
    RecordingDelegate delegate;
    ASSERT_TRUE(runAsync(request, delegate));
    // Checked before the other members, since reading it is what makes the values from the request
    // thread visible here.
    ASSERT_TRUE(request->hooked);
    EXPECT_EQ(request->fileAtHook, QByteArray(3000, 'n'));
    EXPECT_FALSE(request->partLeftAtHook);
    EXPECT_TRUE(request->networkInUseAtHook);
    EXPECT_EQ(delegate.count(QStringLiteral("finished")), 1);
    EXPECT_EQ(readFile(destination), QByteArray(3000, 'n'));
}

TEST(NimbHTTPRequestRange, FreshAndResumedDownloadsSendRangeAndAppendOrRewrite)
{
    ScriptedHttpServer server;
    QTemporaryDir dir;
    // Each source has its own letter, so the content of a finished file shows where its bytes came
    // from: h was on disk, r is the resumed remainder, w is a complete answer.
    const QByteArray head(1000, 'h');
    const QByteArray rest(2000, 'r');
    const QByteArray whole(3000, 'w');

    // A fresh download asks for everything from byte 0; without the flag no
    // Range is sent.
    for (bool plus : {true, false}) {
        ScriptedResponse r;
        r.body = whole.toStdString();
        server.enqueue(r);
        auto fresh = NimbHTTPRequest::requestWithURL(qurl(server.url("/fresh")));
        fresh->setShouldPlusRangeInRequestHeader(plus);
        fresh->setDownloadDestinationPath(dir.filePath("fresh"));
        // Returns only once the request has ended, so the checks can follow at once without
        // running the event loop.
        fresh->startSynchronous();
        EXPECT_FALSE(fresh->error().isValid());
        EXPECT_EQ(server.requests().back().header("Range"), plus ? "bytes=0-" : "");
    }

    // Resumed with 1000 bytes on disk, answered 206: the new bytes are appended.
    {
        ScriptedResponse partial;
        partial.status = 206;
        // Both ends are inclusive: 1000 to 2999 is 2000 bytes, the length of rest, and together
        // with the 1000 bytes of head it makes the stated total of 3000.
        partial.headers = {{"Content-Range", "bytes 1000-2999/3000"}};
        partial.body = rest.toStdString();
        server.enqueue(partial);
        const QString temp = dir.filePath("resume.part");
        ASSERT_TRUE(writeFile(temp, head));
        auto resumed = NimbHTTPRequest::requestWithURL(qurl(server.url("/resume")));
        resumed->setAllowResumeForFileDownloads(true);
        resumed->setShouldPlusRangeInRequestHeader(true);
        resumed->setTemporaryFileDownloadPath(temp);
        resumed->setDownloadDestinationPath(dir.filePath("resume"));
        resumed->startSynchronous();
        EXPECT_FALSE(resumed->error().isValid());
        EXPECT_EQ(server.requests().back().header("Range"), "bytes=1000-");
        EXPECT_EQ(readFile(dir.filePath("resume")), head + rest);
        // The part file is gone after a success, so a later download to the same path cannot
        // resume from stale bytes.
        EXPECT_FALSE(QFile::exists(temp));
    }

    // Answered 200 without Content-Range: the file is written from the start.
    {
        ScriptedResponse full;
        full.body = whole.toStdString();
        server.enqueue(full);
        const QString temp = dir.filePath("again.part");
        ASSERT_TRUE(writeFile(temp, head));
        RecordingProgress progress;
        auto resumed = NimbHTTPRequest::requestWithURL(qurl(server.url("/again")));
        // The plus-range flag is left unset here, yet "bytes=1000-" is expected below: bytes on
        // disk are enough to send a Range, and the flag matters only when there is nothing to
        // resume.
        resumed->setAllowResumeForFileDownloads(true);
        resumed->setTemporaryFileDownloadPath(temp);
        resumed->setDownloadDestinationPath(dir.filePath("again"));
        // The sizes are expected as 4000, which is 1000 on disk plus 3000 in the answer, and then
        // -1000 once the old bytes turn out to be useless. The sum is 3000, the real length of the
        // file.
        resumed->setDownloadProgressDelegate(&progress);
        resumed->startSynchronous();
        EXPECT_FALSE(resumed->error().isValid());
        EXPECT_EQ(server.requests().back().header("Range"), "bytes=1000-");
        EXPECT_EQ(readFile(dir.filePath("again")), whole);
        // The announced 1000 bytes on disk are taken back.
        EXPECT_EQ(progress.sizeChanges, (QList<qint64>{4000, -1000}));
    }
}

TEST(NimbHTTPRequestRange, AResumeAnsweredFromAnotherOffsetRewritesOrFailsButNeverGrows)
{
    // 1000 bytes on disk, "Range: bytes=1000-" asked of a 4000-byte file.
    ScriptedHttpServer server;
    QTemporaryDir dir;
    const QByteArray head(1000, 'h');
    const QByteArray whole(4000, 'w');
    // from is the offset in whole at which the body sent by the server starts. It agrees with
    // range except where range has no readable start.
    struct Case {
        const char* range;
        qsizetype from;
        bool succeeds;
    };
    // Asked for offset 1000, a start at 0 can replace the file, a start at 500 would overlap the
    // bytes on disk, and one at 2000 would leave a gap. In the last case the body is the complete
    // file, but as the start cannot be read the request must fail all the same.
    for (const Case c : {Case{"bytes 0-3999/4000", 0, true}, Case{"bytes 500-3999/4000", 500, false},
                         Case{"bytes 2000-3999/4000", 2000, false}, Case{"bytes x-3999/4000", 0, false}}) {
        SCOPED_TRACE(c.range);
        const QString temp = dir.filePath("segment.part");
        const QString destination = dir.filePath("segment");
        // The first case succeeds and leaves a file here; without removing it, the later cases
        // would find it when they check that a failure creates no destination.
        QFile::remove(destination);
        // Written once per case and not once per attempt, so that damage done by one failed
        // attempt would carry over into the next.
        ASSERT_TRUE(writeFile(temp, head));
        // The same answer every time, as an origin that ignores the offset
        // would give it: each try starts from the same file.
        for (int attempt = 0; attempt < 3; ++attempt) {
            // A new capture for every attempt keeps the count of one warning from including those
            // of earlier attempts.
            testing_support::LogCapture log;
            ScriptedResponse r;
            r.status = 206;
            r.headers = {{"Content-Range", c.range}};
            r.body = whole.mid(c.from).toStdString();
            server.enqueue(r);
            auto resumed = NimbHTTPRequest::requestWithURL(qurl(server.url("/segment")));
            resumed->setAllowResumeForFileDownloads(true);
            resumed->setShouldPlusRangeInRequestHeader(true);
            resumed->setTemporaryFileDownloadPath(temp);
            resumed->setDownloadDestinationPath(destination);
            resumed->startSynchronous();
            if (c.succeeds) {
                EXPECT_FALSE(resumed->error().isValid());
                EXPECT_EQ(readFile(destination), whole);
                // Repeating only makes sense after a failure, when the part file is still there to
                // resume from.
                break;
            }
            EXPECT_TRUE(resumed->error().isValid());
            // The failure is logged once, with its reason.
            const auto lines = log.lines(QtWarningMsg);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_TRUE(lines[0].text.startsWith(QStringLiteral("request failed: GET "))) << lines[0].text.toStdString();
            // Shows on the second and third attempts that the file did not grow. Had the 3500
            // bytes of the "500-3999" case been appended, the next attempt would ask for
            // "bytes=4500-".
            EXPECT_EQ(server.requests().back().header("Range"), "bytes=1000-");
            EXPECT_EQ(readFile(temp), head);
            EXPECT_FALSE(QFile::exists(destination));
        }
    }
}

TEST(NimbHTTPRequestRedirect, FollowsAsGetOrKeepsThePostAndStopsAfterFive)
{
    ScriptedHttpServer server;
    server.setHandler([&](const RecordedRequest& req) {
        ScriptedResponse r;
        if (req.target == "/post302" || req.target == "/post307") {
            r.status = req.target == "/post302" ? 302 : 307;
            // A relative address, to be resolved against the request's own URL, whereas /loop
            // below sends an absolute one. Both forms are covered this way.
            r.headers = {{"Location", "/landing"}};
            r.body = "moved";
        } else if (req.target == "/loop") {
            r.status = 302;
            r.headers = {{"Location", server.url("/loop")}};
        } else {
            // Echoes method and body, so the response text alone tells how the landing page was
            // asked: "GET:" means that the body was dropped, "POST:form=1" that both were kept.
            r.body = req.method + ":" + req.body;
        }
        return r;
    });

    struct Case {
        const char* path;
        const char* expected;
    };
    // After a 302 the POST becomes a GET without a body; a 307 repeats the method and the body
    // unchanged.
    for (const Case& c : {Case{"/post302", "GET:"}, Case{"/post307", "POST:form=1"}}) {
        SCOPED_TRACE(c.path);
        RecordingDelegate d;
        auto request = NimbHTTPRequest::requestWithURL(qurl(server.url(c.path)));
        request->appendPostData("form=1");
        request->addRequestHeader("Accept", "text/plain");
        // A header that survives only the 307. When the 302 turns the request into a GET, Accept
        // is still sent but this one is not.
        request->addRequestHeader("X-Dropped", "1");
        // Each hop reports its own start and headers, with the redirect told between the two hops;
        // the finish is told once, for the last hop.
        ASSERT_TRUE(runAsync(request, d));
        EXPECT_EQ(request->responseString(), QString::fromLatin1(c.expected));
        EXPECT_EQ(request->url(), qurl(server.url("/landing")));
        EXPECT_EQ(request->originalURL(), qurl(server.url(c.path)));
        EXPECT_EQ(request->redirectCount(), 1);
        // The redirect is reported once the request's address is the new one.
        EXPECT_EQ(d.events, (QStringList{"started", "headers", "redirected", "started", "headers", "finished"}));
        EXPECT_EQ(d.redirectedTo, QList<QUrl>{qurl(server.url("/landing"))});
        const RecordedRequest landing = server.requests().back();
        EXPECT_EQ(landing.header("Accept"), "text/plain");
        EXPECT_EQ(landing.header("X-Dropped"), std::string(c.path) == "/post302" ? "" : "1");
    }

    RecordingDelegate d;
    // The server has already counted the requests of the cases above, so only the difference
    // belongs to the loop.
    const int before = server.requestCount();
    auto looping = NimbHTTPRequest::requestWithURL(qurl(server.url("/loop")));
    ASSERT_TRUE(runAsync(looping, d));
    EXPECT_EQ(looping->error().code(), 9);
    EXPECT_EQ(looping->error().localizedDescription(),
              QStringLiteral("The request failed because it redirected too many times"));
    // The first request plus five followed redirects make 6; the redirect in the sixth answer is
    // not followed and ends the request with code 9.
    EXPECT_EQ(server.requestCount() - before, 6);
    EXPECT_EQ(d.count("failed"), 1);
}

TEST(NimbHTTPRequestTimeout, RetriesTheStatedNumberOfTimesThenFailsWithCode2)
{
    testing_support::VirtualTime clock;
    SilentServer server;
    RecordingDelegate d;
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/slow")));
    // Two retries come on top of the first attempt, which gives the three rounds of the loop
    // below.
    request->setNumberOfTimesToRetryOnTimeout(2);
    request->setTimeOutSeconds(10);
    request->setDelegate(&d);
    request->startAsynchronous();
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // A report still queued when the request fails is dropped: let the
        // start report arrive first.
        ASSERT_TRUE(testing_support::runUntil(
            [&] { return server.requestCount() == attempt && d.count("started") == attempt; }));
        // Not yet idle for long enough: nothing happens.
        clock.advance(9.0);
        // A bound: a time-out, were it due, would send the next attempt within it.
        testing_support::runUntil([] { return false; }, 50);
        EXPECT_EQ(server.requestCount(), attempt);
        // 9.0 + 1.5 = 10.5 s without activity exceeds the limit of 10 s. In the first two rounds
        // this leads to a new attempt, which the next round waits for; in the third no retry is
        // left and the request fails.
        clock.advance(1.5);
    }
    ASSERT_TRUE(testing_support::runUntil([&] { return d.ended(); }));
    EXPECT_EQ(server.requestCount(), 3);
    EXPECT_EQ(request->error().code(), 2);
    EXPECT_EQ(request->error().localizedDescription(), QStringLiteral("The request timed out"));
    EXPECT_EQ(d.count("started"), 3);
    EXPECT_EQ(d.count("failed"), 1);
}

// No limit is set, so the default of 10 s applies, stretched to 15 s by the body. The idle time is
// taken first to 12.0 s, past the plain limit but within the stretched one, and then to 15.5 s,
// past both.
TEST(NimbHTTPRequestTimeout, ARequestWithABodyGetsHalfAsMuchTimeAgain)
{
    testing_support::VirtualTime clock;
    SilentServer server;
    RecordingDelegate d;
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/post")));
    request->appendPostData("payload");
    request->setDelegate(&d);
    request->startAsynchronous();
    // Time may move only once the request has reached the server; before that, the step would not
    // be measured against a request waiting for its answer.
    ASSERT_TRUE(testing_support::runUntil([&] { return server.requestCount() == 1; }));
    // The first status check sees the body go out: that is activity.
    clock.advance(0.25);
    testing_support::runUntil([&] { return request->totalBytesSent() > 0; }, 1000);
    clock.advance(12.0);
    // A bound: a time-out, were it due, would be told within it.
    testing_support::runUntil([] { return false; }, 50);
    EXPECT_FALSE(d.ended());
    clock.advance(3.5);
    ASSERT_TRUE(testing_support::runUntil([&] { return d.ended(); }));
    EXPECT_EQ(request->error().code(), 2);
}

TEST(NimbHTTPRequestCancel, CancellingReportsOneFailureAndACompleteRequestStaysAsItIs)
{
    SilentServer server;
    RecordingDelegate d;
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/hang")));
    request->setDelegate(&d);
    request->startAsynchronous();
    ASSERT_TRUE(testing_support::runUntil([&] { return server.requestCount() == 1; }));
    request->cancel();
    // The second call must add nothing: a single failure is expected below.
    request->cancel();
    // Waits for both the delegate's report and the request's own state, as neither is taken to
    // imply the other.
    ASSERT_TRUE(testing_support::runUntil([&] { return d.ended() && request->isFinished(); }));
    // Lets the remaining work run out before counting, so that a second report of the failure
    // would have arrived by then.
    ASSERT_TRUE(testing_support::runUntilNetworkRequestsEnd());
    EXPECT_EQ(d.count("failed"), 1);
    EXPECT_EQ(request->error().code(), 4);
    EXPECT_TRUE(request->isCancelled());

    // A delegate cleared before the report runs receives nothing.
    RecordingDelegate cleared;
    auto second = NimbHTTPRequest::requestWithURL(qurl(server.url("/hang2")));
    second->setDelegate(&cleared);
    second->startAsynchronous();
    // The count runs on from the first request, hence 2.
    ASSERT_TRUE(testing_support::runUntil([&] { return server.requestCount() == 2; }));
    second->clearDelegatesAndCancel();
    // With the delegate cleared there is no report to wait for, so the end has to be read from the
    // request itself.
    ASSERT_TRUE(testing_support::runUntil([&] { return second->isFinished(); }));
    // An absence is checked next: without running the loop to the end first, a zero could just
    // mean that the report was still on its way.
    ASSERT_TRUE(testing_support::runUntilNetworkRequestsEnd());
    EXPECT_EQ(cleared.count("failed"), 0);
}

TEST(NimbHTTPRequestProgress, AmountsAddUpToTheBodyAndTheFractionEndsAtOne)
{
    ScriptedHttpServer server;
    ScriptedResponse r;
    r.body = std::string(200000, 'p');
    server.enqueue(r);
    RecordingProgress progress;
    qint64 blockTotal = 0;
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/p")));
    request->setDownloadProgressDelegate(&progress);
    // A second, independent count of the same bytes: the block and the progress delegate must both
    // add up to the body.
    request->setBytesReceivedBlock([&](qint64 amount, qint64) { blockTotal += amount; });
    RecordingDelegate d;
    ASSERT_TRUE(runAsync(request, d));
    EXPECT_EQ(progress.receivedTotal(), 200000);
    EXPECT_EQ(blockTotal, 200000);
    // The size is announced once, in full, and not piece by piece as the data comes in.
    EXPECT_EQ(progress.sizeChanges, QList<qint64>{200000});
    // first() and last() need a list with at least one entry, so an empty one has to stop the test
    // here.
    ASSERT_FALSE(progress.fractions.isEmpty());
    EXPECT_FLOAT_EQ(progress.fractions.first(), 0.0f);
    EXPECT_FLOAT_EQ(progress.fractions.last(), 1.0f);
}

TEST(NimbHTTPRequestProgress, AResumedDownloadCountsTheBytesAlreadyOnDisk)
{
    ScriptedHttpServer server;
    ScriptedResponse partial;
    partial.status = 206;
    // 400 to 999 inclusive is 600 bytes, the body sent here, which follows on from the 400 bytes
    // written to the part file below.
    partial.headers = {{"Content-Range", "bytes 400-999/1000"}};
    partial.body = std::string(600, 'n');
    server.enqueue(partial);
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("part"), QByteArray(400, 'o')));
    RecordingProgress progress;
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/resume")));
    request->setAllowResumeForFileDownloads(true);
    request->setTemporaryFileDownloadPath(dir.filePath("part"));
    request->setDownloadDestinationPath(dir.filePath("whole"));
    request->setDownloadProgressDelegate(&progress);
    request->startSynchronous();
    EXPECT_FALSE(request->error().isValid());
    // Announced as a single 1000, the 400 bytes on disk plus the 600 to come, and not as 600.
    EXPECT_EQ(progress.sizeChanges, QList<qint64>{1000});
    ASSERT_FALSE(progress.received.isEmpty());
    // The first amount holds the 400 old bytes together with the first new ones, so it is above
    // 400. The first fraction is above 400 / 1000 = 0.4 for the same reason, and the bar does not
    // start from zero.
    EXPECT_GT(progress.received.first(), 400);
    EXPECT_EQ(progress.receivedTotal(), 1000);
    ASSERT_FALSE(progress.fractions.isEmpty());
    EXPECT_GT(progress.fractions.first(), 0.4f);
    EXPECT_FLOAT_EQ(progress.fractions.last(), 1.0f);
    EXPECT_EQ(readFile(dir.filePath("whole")).size(), 1000);
}

TEST(NimbHTTPRequestConnections, ARequestTakesOnlyAConnectionItsOwnLoopKeeps)
{
    // The answer to /held waits until the test lets it go (5 s at most).
    std::atomic<bool> released{false};
    ScriptedHttpServer server;
    server.setHandler([&](const RecordedRequest& req) {
        // The limit keeps the server from waiting forever if the test stops before it sets
        // released.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (req.target == "/held" && !released && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ScriptedResponse r;
        r.body = "ok";
        return r;
    });
    // This thread's loop keeps the connection of its first request.
    NimbHTTPRequest::requestWithURL(qurl(server.url("/1")))->startSynchronous();
    // Another thread's request, on a loop of its own, runs while this
    // thread asks again: this thread's kept connection serves that.
    std::thread other([&] { NimbHTTPRequest::requestWithURL(qurl(server.url("/held")))->startSynchronous(); });
    // /1 and /held make two. Going on only when /held has reached the server ensures that its
    // connection is busy while /2 is sent.
    ASSERT_TRUE(testing_support::runUntil([&] { return server.requestCount() == 2; }));
    auto again = NimbHTTPRequest::requestWithURL(qurl(server.url("/2")));
    again->startSynchronous();
    // Set only after /2 has completed, so the two requests are certain to have overlapped.
    released = true;
    other.join();
    EXPECT_FALSE(again->error().isValid());
    // One connection carries /1 and /2, the other /held. A third would mean that /2 did not reuse
    // the kept one.
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST(NimbHTTPRequestConnections, ReusesAKeptConnectionAndRetriesADroppedOneOnce)
{
    ScriptedHttpServer server;
    ScriptedResponse ok;
    ok.body = "ok";
    ScriptedResponse drop;
    // The server closes the connection instead of answering. Such an entry uses up one queued
    // answer, just as a normal one does.
    drop.dropConnection = true;
    server.enqueue(ok);
    server.enqueue(ok);
    auto first = NimbHTTPRequest::requestWithURL(qurl(server.url("/1")));
    first->startSynchronous();
    auto second = NimbHTTPRequest::requestWithURL(qurl(server.url("/2")));
    second->startSynchronous();
    EXPECT_FALSE(second->error().isValid());
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_EQ(first->connectionID(), second->connectionID());

    // The server drops the kept connection under the next request: one
    // retry on a new connection succeeds.
    server.enqueue(drop);
    // The attempt on the kept connection takes the drop and the retry takes this answer, so the
    // order of the two matters.
    server.enqueue(ok);
    auto third = NimbHTTPRequest::requestWithURL(qurl(server.url("/3")));
    RecordingDelegate d;
    third->setDelegate(&d);
    third->startSynchronous();
    EXPECT_FALSE(third->error().isValid());
    EXPECT_EQ(third->retryCount(), 1);
    EXPECT_EQ(third->responseString(), QStringLiteral("ok"));
    EXPECT_EQ(server.connectionCount(), 2);
    // /1, /2 and twice /3. The retry also reports a start of its own, which is why "started" is
    // counted twice below.
    EXPECT_EQ(server.requestCount(), 4);
    EXPECT_EQ(d.count("started"), 2);

    // Dropped again on the new connection: the request fails with code 1.
    server.enqueue(drop);
    server.enqueue(drop);
    auto fourth = NimbHTTPRequest::requestWithURL(qurl(server.url("/4")));
    fourth->startSynchronous();
    EXPECT_EQ(fourth->error().code(), 1);
    // Two more than the 4 before: one attempt and one retry. A third attempt would be counted here
    // even if it failed too.
    EXPECT_EQ(server.requestCount(), 6);
}

TEST(NimbHTTPRequestConnections, KeepAliveHeaderDecidesReuse)
{
    ScriptedHttpServer server;
    // timeout is the value the request holds afterwards. The rows with 60 are those in which the
    // header is turned down and its time-out is not taken over.
    struct Case {
        const char* keepAlive;
        bool reusable;
        double timeout;
    };
    // Next to a time-out, a limit of 5 is too low and 6 is enough. Blanks after the equals sign do
    // no harm, and an unreadable time-out is passed over in favour of the next one, so the last
    // row ends with 9.
    for (const Case& c : {Case{"timeout=15, max=100", true, 15}, Case{"timeout=15, max=5", false, 60},
                          Case{"timeout= 7,max= 6", true, 7},
                          // A limit is looked for after the time-out only.
                          Case{"max=100, timeout=15", false, 60},
                          // Without a time-out: any limit counts; no time is kept.
                          Case{"max=100", true, 0}, Case{"timeout=x, timeout=9, max=9", true, 9}}) {
        ScriptedResponse r;
        r.headers = {{"Keep-Alive", c.keepAlive}};
        server.enqueue(r);
        auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/k")));
        request->startSynchronous();
        EXPECT_EQ(request->connectionCanBeReused(), c.reusable) << c.keepAlive;
        EXPECT_EQ(request->persistentConnectionTimeoutSeconds(), c.timeout) << c.keepAlive;
    }
}

TEST(NimbHTTPRequestConnections, AConnectionTheClientWillNotTakeAgainIsClosedAtTheEnd)
{
    // The server promises too few more requests on each connection for the
    // client to reuse it: every request opens a connection, and none may be
    // left open and idle (each would hold one of the server's threads).
    ScriptedHttpServer server;
    server.setHandler([](const RecordedRequest&) {
        ScriptedResponse r;
        // A limit of 5 next to a time-out is the highest value that still rules out reuse, as the
        // table in the test above shows.
        r.headers = {{"Keep-Alive", "timeout=5, max=5"}};
        r.body = "ok";
        return r;
    });
    for (int i = 0; i < 3; ++i) {
        auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/" + std::to_string(i))));
        request->startSynchronous();
        EXPECT_FALSE(request->error().isValid());
        EXPECT_FALSE(request->connectionCanBeReused());
    }
    EXPECT_EQ(server.connectionCount(), 3);
    // The server notices a close some time after the client's request has returned, so this waits
    // for the count to reach zero instead of reading it once.
    EXPECT_TRUE(testing_support::runUntil([&] { return server.openConnectionCount() == 0; }))
        << server.openConnectionCount() << " connections left open";
}

namespace {

// Confirms redirects itself and takes the body as it arrives.
class TakingDelegate : public RecordingDelegate {
public:
    QByteArray data;
    // Adds the redirect question and the body data to whatever the base class already answers, so
    // the events it records stay the same.
    bool answers(NimbDelegateOperation op) const override
    {
        return op == NimbDelegateOperation::WillRedirect || op == NimbDelegateOperation::ReceivedData
               || RecordingDelegate::answers(op);
    }
    void requestWillRedirectToURL(NimbHTTPRequest& request, const QUrl& url) override
    {
        note("will redirect");
        redirectTargets << url;
        // Claiming the question means giving the answer: this call is what lets the request go on
        // to the new address.
        request.redirectToURL(url);
    }
    // The body may come in several pieces, so they are joined in the order of arrival.
    void requestDidReceiveData(NimbHTTPRequest&, const QByteArray& bytes) override { data += bytes; }
};

} // namespace

TEST(NimbHTTPRequestDelegates, ADelegateConfirmsRedirectsAndTakesTheBody)
{
    ScriptedHttpServer server;
    ScriptedResponse moved;
    moved.status = 301;
    moved.headers = {{"Location", "/there"}};
    server.enqueue(moved);
    ScriptedResponse there;
    there.body = std::string(100000, 't');
    server.enqueue(there);
    TakingDelegate d;
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/here")));
    ASSERT_TRUE(runAsync(request, d));
    EXPECT_EQ(d.redirectTargets, QList<QUrl>{qurl(server.url("/there"))});
    EXPECT_EQ(d.redirectedTo, QList<QUrl>{qurl(server.url("/there"))}) << "reported once confirmed and followed";
    EXPECT_EQ(d.data.size(), 100000);
    // Data handed to the delegate is not also kept in the request, so the 100000 bytes are found
    // in d.data alone.
    EXPECT_TRUE(request->rawResponseData().isEmpty());
    EXPECT_EQ(d.count("finished"), 1);
}

TEST(NimbHTTPRequestThreads, SynchronousRequestOnAWorkerTimesOutAndReportsOnTheMainThread)
{
    testing_support::VirtualTime clock;
    SilentServer server;
    RecordingDelegate d;
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/w")));
    request->setDelegate(&d);
    std::atomic<bool> returned{false};
    // startSynchronous blocks its thread, so it runs on a worker while this thread keeps its event
    // loop going to receive the reports.
    std::thread worker([&] {
        request->startSynchronous();
        returned = true;
    });
    ASSERT_TRUE(testing_support::runUntil([&] { return server.requestCount() == 1 && d.count("started") == 1; }));
    // Just past the default limit of 10 s, as the request sets none and has no body to extend it.
    clock.advance(10.5);
    // The return on the worker and the report on this thread may come in either order, so both are
    // awaited before joining.
    ASSERT_TRUE(testing_support::runUntil([&] { return returned.load() && d.ended(); }));
    worker.join();
    EXPECT_EQ(request->error().code(), 2);
    EXPECT_EQ(d.events, (QStringList{"started", "failed"}));
    EXPECT_TRUE(d.allOnMainThread);
}

TEST(NimbHTTPRequestProgress, UploadAmountsAddUpToTheBody)
{
    ScriptedHttpServer server;
    server.enqueue(ScriptedResponse());
    struct Upload : NimbProgressDelegate {
        qint64 sent = 0, size = 0;
        // Lies outside the range of progress values, so a missing report cannot be taken for a
        // real one.
        float last = -1;
        void setProgress(float f) override { last = f; }
        void requestDidSendBytes(NimbHTTPRequest&, qint64 n) override { sent += n; }
        void requestIncrementUploadSizeBy(NimbHTTPRequest&, qint64 n) override { size += n; }
    } upload;
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/u")));
    request->appendPostData(QByteArray(300000, 'u'));
    request->setUploadProgressDelegate(&upload);
    request->startSynchronous();
    EXPECT_FALSE(request->error().isValid());
    EXPECT_EQ(upload.sent, upload.size);
    // Both sums leave out one buffer's worth of the 300000 bytes. As sent and size are lowered
    // alike, the fraction still ends at 1. The cast keeps the subtraction in signed 64-bit
    // numbers.
    EXPECT_EQ(upload.sent, 300000 - qint64(request->uploadBufferSize()));
    EXPECT_FLOAT_EQ(upload.last, 1.0f);
}

TEST(NimbHTTPRequestConnections, GoesThroughTheProxyItIsGiven)
{
    ScriptedHttpServer proxy;
    ScriptedResponse r;
    r.body = "via proxy";
    proxy.enqueue(r);
    // The origin is never contacted: the proxy answers for it.
    auto request = NimbHTTPRequest::requestWithURL(QUrl("http://127.0.0.1:9/through"));
    request->setProxyHost("127.0.0.1");
    request->setProxyPort(proxy.port());
    request->startSynchronous();
    EXPECT_EQ(request->responseString(), QStringLiteral("via proxy"));
    // Stops the test if nothing arrived, since at(0) below needs an entry.
    ASSERT_EQ(proxy.requestCount(), 1);
    // A proxy is sent the complete URL as the target, where an origin server would get just
    // "/through".
    EXPECT_EQ(proxy.requests().at(0).target, "http://127.0.0.1:9/through");
    // No type was set on the request, so this is the default that comes with a host and a port.
    EXPECT_EQ(request->proxyType(), QStringLiteral("HTTP"));
}
