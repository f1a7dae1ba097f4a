// A cancel is never lost, whatever point a request's exchange is at, and a
// synchronous request's wait ends on the real clock: against servers on
// 127.0.0.1, with the request run by a worker thread as the data centre's
// request engine runs it.
#include "RequestTestSupport.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestShared.h"
#include "support/HeldFileWrite.h"
#include "support/RequestThreadHold.h"
#include "support/ScriptedHttpServer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <optional>
#include <thread>

using testing_support::RecordedRequest;
using testing_support::RequestThreadHold;
using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

namespace {

// Runs a synchronous request on a thread of its own, as a worker does.
class Worker {
public:
    explicit Worker(NimbHTTPRequest::Ptr request)
        : m_request(std::move(request)), m_thread([r = m_request, this] {
              r->startSynchronous();
              m_ended = true;
          })
    {
    }
    ~Worker()
    {
        // A worker still waiting is let go before it is joined.
        if (!m_ended)
            m_request->cancel();
        m_thread.join();
    }
    bool waitForEnd(int timeoutMs = 5000)
    {
        return testing_support::blockUntil([this] { return m_ended.load(); }, timeoutMs);
    }

private:
    NimbHTTPRequest::Ptr m_request;
    std::atomic<bool> m_ended{false};
    std::thread m_thread;
};

ScriptedResponse silentAnswer()
{
    ScriptedResponse silent;
    silent.delayMs = 600000; // no answer while the test runs
    return silent;
}

// Confirms each redirect itself, later: the request waits, its answer read.
class ConfirmingDelegate : public RecordingDelegate {
public:
    bool answers(NimbDelegateOperation op) const override
    {
        return op == NimbDelegateOperation::WillRedirect || RecordingDelegate::answers(op);
    }
    void requestWillRedirectToURL(NimbHTTPRequest&, const QUrl& url) override
    {
        note(QStringLiteral("will redirect"));
        target = url;
    }
    QUrl target;
};

} // namespace

// A cancel asked before the worker's loop exists goes to the shared request
// thread, which may apply it before the worker starts (the thread idle) or
// only after (the thread busy): either way the worker sends nothing, and the
// request ends finished, out of the engine's count of running requests.
enum class RequestThreadAtCancel { Busy, Idle };

class NimbHTTPRequestEarlyCancel : public testing::TestWithParam<RequestThreadAtCancel> {};

TEST_P(NimbHTTPRequestEarlyCancel, ACancelBeforeTheWorkersLoopEndsTheRequestFinished)
{
    ScriptedHttpServer server;
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/early")));
    std::optional<RequestThreadHold> hold;
    if (GetParam() == RequestThreadAtCancel::Busy) {
        hold.emplace();
        ASSERT_TRUE(hold->holding());
    }
    request->cancel();
    if (GetParam() == RequestThreadAtCancel::Idle)
        ASSERT_TRUE(testing_support::blockUntil([&] { return request->isCancelled(); }));
    Worker worker(request);
    ASSERT_TRUE(worker.waitForEnd());
    EXPECT_TRUE(request->isCancelled());
    EXPECT_TRUE(request->isFinished());
    EXPECT_FALSE(request->isExecuting());
    EXPECT_EQ(request->error().code(), NimbRequestCancelledErrorType);
    EXPECT_EQ(server.requestCount(), 0);
    hold.reset();
    EXPECT_TRUE(testing_support::runUntil([] { return NimbHTTPRequest::unfinishedRequestCount() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(RequestThread, NimbHTTPRequestEarlyCancel,
                         testing::Values(RequestThreadAtCancel::Busy, RequestThreadAtCancel::Idle),
                         [](const testing::TestParamInfo<RequestThreadAtCancel>& info) {
                             return info.param == RequestThreadAtCancel::Busy ? "Busy" : "Idle";
                         });

// While a redirect waits for its confirmation the request is complete for a
// moment that can last: a cancel then ends it, and a late confirmation
// sends nothing more.
TEST(NimbHTTPRequestCancel, ACancelWhileTheRequestIsCompleteMidExchangeEndsIt)
{
    ScriptedHttpServer server;
    server.setHandler([&server](const RecordedRequest& r) {
        ScriptedResponse response;
        if (r.target == "/moved") {
            response.status = 302;
            response.headers = {{"Location", server.url("/landing")}};
        }
        return response;
    });
    ConfirmingDelegate delegate;
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/moved")));
    request->setDelegate(&delegate);
    request->startAsynchronous();
    ASSERT_TRUE(testing_support::runUntil([&] { return delegate.count(QStringLiteral("will redirect")) == 1; }));
    ASSERT_TRUE(request->complete());
    request->cancel();
    ASSERT_TRUE(testing_support::runUntil([&] { return delegate.ended() && request->isFinished(); }));
    EXPECT_EQ(delegate.count(QStringLiteral("failed")), 1);
    EXPECT_EQ(request->error().code(), NimbRequestCancelledErrorType);

    request->redirectToURL(delegate.target);
    // Work posted to the request thread after the confirmation runs after it.
    std::atomic<bool> passed{false};
    nimbRequestThreadLoop().post([&passed] { passed = true; });
    ASSERT_TRUE(testing_support::runUntil([&] { return passed.load(); }));
    platform::mainthread::drain();
    EXPECT_EQ(server.requestCount("GET", "/landing"), 0);
    EXPECT_EQ(delegate.count(QStringLiteral("redirected")), 0);
    EXPECT_EQ(NimbHTTPRequest::unfinishedRequestCount(), 0);
}

// A synchronous request's wait ends after its time-out on the real clock,
// though the platform clock (virtual here) stands still.
TEST(NimbHTTPRequestCancel, ASynchronousWaitEndsOnTheRealClock)
{
    testing_support::VirtualTime clock;
    ScriptedHttpServer server;
    server.setHandler([](const RecordedRequest&) { return silentAnswer(); });
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/silent")));
    request->setTimeOutSeconds(0.2);
    Worker worker(request);
    ASSERT_TRUE(worker.waitForEnd());
    EXPECT_EQ(request->error().code(), NimbRequestTimedOutErrorType);
    EXPECT_EQ(server.requestCount(), 1);
}

// A cancel that comes while the request thread writes a piece of a download
// into its file returns once that write is done, and nothing is written to
// the file after it: its owner may remove or reuse the file from then on.
TEST(NimbHTTPRequestCancel, ACancelDuringAWriteReturnsAfterItAndNothingIsWrittenLater)
{
    ScriptedHttpServer server;
    server.setHandler([](const RecordedRequest&) {
        ScriptedResponse response;
        response.body = std::string(2000, 'b');
        return response;
    });
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    testing_support::HeldFileWrite part(folder.filePath(QStringLiteral("download.part")));
    ASSERT_TRUE(part.ok());
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/download")));
    request->setDownloadDestinationPath(folder.filePath(QStringLiteral("download")));
    request->setTemporaryFileDownloadPath(folder.filePath(QStringLiteral("download.part")));
    request->startAsynchronous();
    ASSERT_TRUE(testing_support::blockUntil([&] { return part.writerInside("nimb-requests"); }));

    const pid_t cancelling = testing_support::HeldFileWrite::currentThread();
    std::atomic<bool> returned{false};
    part.letThroughOnce([&] { return returned || testing_support::HeldFileWrite::threadWaitsOnLock(cancelling); });
    request->cancel();
    const long long writtenAtTheCancel = part.written();
    returned = true;
    EXPECT_GT(writtenAtTheCancel, 0) << "the cancel returned before the write under way";
    ASSERT_TRUE(testing_support::runUntil([&] { return request->isFinished(); }));
    EXPECT_EQ(part.written(), writtenAtTheCancel) << "bytes were written after the cancel returned";
}
