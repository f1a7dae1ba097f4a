// The request engine end to end, against the sample service and scripted
// servers on 127.0.0.1.
#include "SampleServiceFixture.h"
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"
#include "modules/DataCenter/DataCenter/SupportManager/NetRequestManager.h"
#include "modules/DataCenter/DataManager/PermanentDataCache.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkMonitor.h"
#include "support/LogCapture.h"
#include "support/ScriptedHttpServer.h"
#include "support/SilentServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace {

using testing_support::runUntil;
using testing_support::ScriptedResponse;

// The one name that the test answers are posted under; Answers listens to it, and validate
// operations route their copy to it.
const QString kNote = QStringLiteral("kNotificationGotSampleAnswer");

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// Test servers stop at once only when no connection is kept alive.
void closeAfterAnswer(RequestItem& item)
{
    item.requestHeader.insert(QStringLiteral("Connection"), QStringLiteral("close"));
}

// A validate operation that points the copy at `url` and lets `tweak` set the rest.
ValidateMethod validateTo(const QString& url, std::function<void(RequestItem&)> tweak = {})
{
    // The closure takes url and tweak by value, so it can outlive the call that made it. The tweak
    // runs last and can override what is set before it; one that assigns the whole requestHeader
    // also replaces the Connection header put there by closeAfterAnswer.
    return [url, tweak](DataCenter&, RequestItem& item) {
        item.setDefaultResponseSettingWithNotifyName(kNote, {}, {});
        item.finalUrl = url;
        closeAfterAnswer(item);
        if (tweak)
            tweak(item);
        return true;
    };
}

QVariant parseOpenAPI(DataParser&, const QString& text)
{
    return DataParser::openAPIDataOrInvalid(text);
}

// An open API answer of success with empty data, after `delayMs`.
ScriptedResponse emptySuccess(int delayMs = 0)
{
    ScriptedResponse response;
    response.delayMs = delayMs;
    response.body = R"({"status": 200, "data": {}})";
    return response;
}

// Collects the answers of the test notification, with the thread they came on.
struct Answers {
    Answers()
        : token(platform::NotificationCenter::defaultCenter().addObserver(
              kNote, nullptr, [this](const platform::Notification& n) {
                  // Stays false once a single answer has come on another thread, so one check at
                  // the end of a test covers them all.
                  onMain = onMain && platform::mainthread::isMain();
                  list.append(responseItemFromUserInfo(n.userInfo));
              }))
    {
    }
    // Gives the first answer with this ID, or null when none has come. Requests refused by
    // validation have ID 0, so several of those could not be told apart here.
    ResponseItemPtr forID(int id) const
    {
        for (const auto& r : list)
            if (r && r->requestItem->requestID == id)
                return r;
        return nullptr;
    }
    // A false result means that the answer did not come in the time runUntil allows, which callers
    // turn into a test failure before they use forID.
    bool waitForID(int id) const
    {
        return runUntil([&] { return forID(id) != nullptr; });
    }
    QList<ResponseItemPtr> list;
    bool onMain = true;
    // Declared last, so that list and onMain exist before the observer can write to them and
    // outlive the token on destruction. The observer captures this, so an Answers object has to
    // stay where it was made.
    platform::ObserverToken token;
};

// The engine, the caches and the configuration are singletons shared by all tests of the process.
// Whatever a test changes in them, such as the number of workers, the network status or debug
// mode, has to be put back in TearDown, or it leaks into the next test.
class Engine : public SampleServiceFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns from that function alone; the macro makes this
        // one stop too instead of going on with a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(SampleServiceFixture::SetUp());
        // The engine's caches live for the process: keep their files in this test's home.
        sharedCache().setStoragePath(QDir(platform::folders::caches()).filePath("NimbHTTPRequestCache"));
        permanentCache().setStoragePath(PermanentDataCache::defaultStoragePath());
    }
    void TearDown() override
    {
        // Let every operation end before the caches and servers go.
        waitUntilEngineIdle();
        // Puts back what tests change: some set the network status, others narrow the engine to
        // one worker. The status goes first, so that the worker count is then taken from Wi-Fi.
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        engine().setMaxThreadCountByReachability();
        SampleServiceFixture::TearDown();
        center().setIsDebug(false);
    }
    static ConfigurationCenter& center() { return ConfigurationCenter::sharedCenter(); }
    static NetRequestManager& engine() { return NetRequestManager::sharedManager(); }
    static DataCenter& dc() { return DataCenter::sharedCenter(); }
    static NimbDownloadCache& sharedCache() { return NimbDownloadCache::sharedCache(); }
    static PermanentDataCache& permanentCache() { return PermanentDataCache::sharedCache(); }
    static bool holds(NimbDownloadCache& cache, const QString& url)
    {
        // A cache answers with an empty path when it has no copy, so this works alike for the
        // shared cache and the permanent one.
        return !cache.pathToCachedResponseDataForURL(QUrl(url)).isEmpty();
    }
    QString sampleUrl(const QString& path) const { return qs(service.baseUrl()) + path; }
};

TEST_F(Engine, OneEndpointEndToEnd)
{
    QObject page;
    Answers answers;
    QStringList order;
    // Atomic because the parse operation writes it from a worker thread while the test reads it on
    // its own. The delegate's flag is a plain bool, as the delegate is expected on the main
    // thread.
    std::atomic<bool> parsedOnWorker{false};
    bool delegateOnMain = false;

    auto item = RequestItem::requestItemWithOwner(&page);
    item->setDelegateTarget(
        &page,
        [&](const ResponseItemPtr& r) {
            delegateOnMain = platform::mainthread::isMain();
            order << QStringLiteral("delegate %1").arg(r->returnCode);
        },
        {});
    item->setNotificationName(kNote, &page);
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kNote, nullptr, [&](const platform::Notification&) { order << "notification"; });

    const ValidateMethod validate = [](DataCenter&, RequestItem& copy) {
        copy.setDefaultResponseSettingWithNotifyName(kNote, {}, {});
        // Has to run before the address is built, because it fills in the page and size that go
        // into it. The item sets neither, so the address ends in page=1&pageSize=36, the values
        // checked below.
        copy.validateWithDefaultPageAndSize();
        copy.finalUrl = QStringLiteral("%1/openapi/sample/focus.json?%2&page=%3&pageSize=%4")
                            .arg(ConfigurationCenter::sharedCenter().openAPIUrlBase(),
                                 ConfigurationCenter::sharedCenter().getOpenAPIParamsString(), copy.page, copy.size);
        copy.loadImdiately = true;
        closeAfterAnswer(copy);
        return true;
    };
    const ParseMethod parse = [&](DataParser& parser, const QString& text) {
        // Records the thread before parsing: a text should be parsed off the main thread, although
        // its answer is delivered on it.
        parsedOnWorker = !platform::mainthread::isMain();
        return parseOpenAPI(parser, text);
    };
    const int id = dc().sendRequestWithRequestItem(item, validate, parse);
    ASSERT_GT(id, 0);
    // The requester's own item is left alone: the engine works on a copy.
    EXPECT_EQ(item->requestID, 0);
    EXPECT_TRUE(item->finalUrl.isEmpty());
    EXPECT_EQ(int(item->requestState), int(RequestStatePreparing));

    // Waits for both deliveries, so that the comparison after it sees their order: observers of
    // the notification hear of the answer before the delegate does.
    ASSERT_TRUE(runUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, QStringList({"notification", "delegate 0"}));
    EXPECT_TRUE(answers.onMain);
    EXPECT_TRUE(delegateOnMain);
    EXPECT_TRUE(parsedOnWorker);

    const ResponseItemPtr answer = answers.forID(id);
    ASSERT_TRUE(answer);
    // The answer refers to the engine's copy, which is where page, size and the final address were
    // filled in.
    EXPECT_NE(answer->requestItem, item);
    EXPECT_EQ(answer->returnCode, 0);
    EXPECT_EQ(answer->requestItem->page, "1");
    EXPECT_EQ(answer->requestItem->size, "36");
    // Neither this test nor its validate operation sets the retries or the time-out, so these are
    // the values an item starts with: 3 retries, 10 seconds for an attempt.
    EXPECT_EQ(answer->requestItem->maxRetryCount, 3);
    EXPECT_EQ(answer->requestItem->timeOutSeconds, 10);
    EXPECT_TRUE(answer->requestItem->finalUrl.contains(center().getOpenAPIParamsString()));
    EXPECT_EQ(answer->responseDictionary().value("count").toInt(), 2);
    EXPECT_EQ(answer->responseDictionary().value("videos").toList().size(), 2);
    EXPECT_TRUE(answer->oriResponseString.isEmpty()); // kept only in debug mode
    // The answer can arrive before its item is marked finished, so the state is waited for. The
    // result of the wait is dropped because the next line reports a failure with the actual state.
    runUntil([&] { return int(answer->requestItem->requestState) == RequestStateFinished; });
    EXPECT_EQ(int(answer->requestItem->requestState), int(RequestStateFinished));
}

TEST_F(Engine, ReturnCodesOfFailures)
{
    QObject page;
    Answers answers;
    testing_support::ScriptedHttpServer server;
    // Atomic because the test flips it while the server's handler reads it. Until then
    // /missing.json falls through to the plain text answer, which gives the caches something to
    // store.
    std::atomic<bool> gone{false};
    server.setHandler([&gone](const testing_support::RecordedRequest& r) {
        ScriptedResponse response;
        if (r.target.rfind("/missing", 0) == 0 && gone) {
            response.status = 404;
            response.body = "gone";
        } else if (r.target.rfind("/error", 0) == 0) {
            response.status = 500;
            response.body = "oops";
        } else {
            response.body = "plain text answer";
        }
        return response;
    });

    // One row of the table: the address, what to set on the copy, the return code expected and the
    // data expected. An invalid QVariant as data means that the data is not compared.
    struct Case {
        QString url;
        std::function<void(RequestItem&)> tweak;
        int code;
        QVariant data;
    };
    const QString missing = qs(server.url("/missing.json"));
    // While it still exists, the URL gets a stored copy in both caches.
    for (NimbDownloadCache* cache : {static_cast<NimbDownloadCache*>(&sharedCache()),
                                     static_cast<NimbDownloadCache*>(&permanentCache())}) {
        const int id = dc().sendRequestWithRequestItem(
            RequestItem::requestItemWithOwner(&page), validateTo(missing, [cache](RequestItem& i) {
                // The body is plain text, so parsing is turned off to get it through. Policy 1
                // brings a cache into play, and customerCache makes it the one of this round.
                i.shouldParseResult = false;
                i.cachePolicy = 1;
                i.customerCache = cache;
            }),
            parseOpenAPI);
        ASSERT_TRUE(answers.waitForID(id));
        EXPECT_TRUE(holds(*cache, missing));
    }
    gone = true;
    // The codes tell where a request failed. An HTTP status passes through unchanged, so a
    // server's 500 gives 500; an answer that arrives but cannot be read as open API data gives
    // -500 with the invalid-data dictionary. A refused connection gives -2. With parsing off the
    // text itself is the data, and the code is 0.
    const QList<Case> cases{
        {missing, {}, 404, QVariant()},
        {qs(server.url("/error.json")), {}, 500, QVariant()},
        {sampleUrl("/openapi/sample/broken.json?passport=someone&token=tok-secret"), {}, -500,
         DataParser::getInvalidDataDict()},
        {QStringLiteral("http://127.0.0.1:1/refused.json"), {}, -2, QVariant()},
        {qs(server.url("/raw.json")), [](RequestItem& i) { i.shouldParseResult = false; }, 0,
         QStringLiteral("plain text answer")},
    };
    // Capturing starts after the storing round, so the lines counted below come from the table's
    // requests alone.
    const testing_support::LogCapture log;
    for (const Case& c : cases) {
        auto item = RequestItem::requestItemWithOwner(&page);
        const int id = dc().sendRequestWithRequestItem(item, validateTo(c.url, c.tweak), parseOpenAPI);
        ASSERT_TRUE(answers.waitForID(id)) << c.url.toStdString();
        const auto answer = answers.forID(id);
        EXPECT_EQ(answer->returnCode, c.code) << c.url.toStdString();
        if (c.data.isValid()) {
            EXPECT_EQ(answer->responseData, c.data) << c.url.toStdString();
        }
    }
    // The unreadable answer is logged once, with the address it came from
    // and without the query that may carry an account's token.
    const auto warnings = log.lines(QtWarningMsg, QStringLiteral("nimb.datacenter"));
    // Five requests ran and four of them failed, yet one warning is expected in this category:
    // HTTP errors and the refused connection are not logged under it. The check is fatal because
    // the next lines use the first warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings.front().text.contains(sampleUrl("/openapi/sample/broken.json"))) << warnings.front().text.toStdString();
    EXPECT_FALSE(warnings.front().text.contains(QStringLiteral("tok-secret"))) << warnings.front().text.toStdString();
    // The 404 removed the stored copies of its URL from both caches.
    EXPECT_FALSE(holds(sharedCache(), missing));
    EXPECT_FALSE(holds(permanentCache(), missing));
}

// One retry makes two attempts. Each is given the item's starting time-out of 10 seconds, so a
// step of 11 virtual seconds ends an attempt without a real wait, and the request fails with -1
// after the second.
TEST_F(Engine, TimeOutAfterTheRetries)
{
    testing_support::VirtualTime clock;
    testing_support::ScriptedHttpServer server;
    server.setHandler([](const testing_support::RecordedRequest&) {
        ScriptedResponse slow;
        // Long compared with the 30 ms turn below, so an attempt is still open when the clock
        // jumps past its time-out.
        slow.delayMs = 600;
        return slow;
    });
    QObject page;
    Answers answers;
    auto item = RequestItem::requestItemWithOwner(&page);
    const int id = dc().sendRequestWithRequestItem(
        item, validateTo(qs(server.url("/slow.json")), [](RequestItem& i) { i.maxRetryCount = 1; }), parseOpenAPI);
    ASSERT_GT(id, 0);
    // The clock may move only once the attempt has reached the server. A jump made earlier would
    // not count against that attempt, which would then sit waiting for time that does not pass.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        ASSERT_TRUE(runUntil([&] { return server.requestCount() == attempt; }));
        // A short turn: the request thread notes the request sent on the
        // virtual clock before it moves on; nothing outside shows that.
        runUntil([] { return false; }, 30);
        clock.advance(11);
    }
    ASSERT_TRUE(answers.waitForID(id));
    EXPECT_EQ(answers.forID(id)->returnCode, -1);
    // No third request: the retries are spent after the second attempt.
    EXPECT_EQ(server.requestCount(), 2);
}

// A refusal is reported twice: at once by the returned 0 in place of an ID, and a little later by
// an answer with code -8, so that a requester who listens for answers hears of it as well.
TEST_F(Engine, RefusedValidationAnswersZeroThenMinusEight)
{
    testing_support::VirtualTime clock;
    QObject page;
    Answers answers;
    auto item = RequestItem::requestItemWithOwner(&page);
    const ValidateMethod refuse = [](DataCenter&, RequestItem& copy) {
        copy.setDefaultResponseSettingWithNotifyName(kNote, {}, {});
        copy.validateErrorInfo = "no album id";
        return false;
    };
    EXPECT_EQ(dc().sendRequestWithRequestItem(item, refuse, parseOpenAPI), 0);
    // Brackets the delay of the late answer: nothing has come at 0.09 seconds, and it is there at
    // 0.11. The virtual clock makes so narrow a check repeatable.
    clock.advance(0.09);
    EXPECT_TRUE(answers.list.isEmpty());
    clock.advance(0.02);
    ASSERT_EQ(answers.list.size(), 1);
    const auto answer = answers.list.first();
    EXPECT_EQ(answer->returnCode, -8);
    EXPECT_EQ(answer->requestItem->requestID, 0);
    // The text that the validate operation left in validateErrorInfo comes back as the answer's
    // data, and the ID stays 0 because the item was never queued.
    EXPECT_EQ(answer->responseData.toString(), "no album id");
    EXPECT_FALSE(answer->hasUpdate);

    // The item's own validation refuses too (nothing to answer to).
    auto silent = RequestItem::requestItemWithOwner(&page);
    // Returns true, so the refusal comes from the item's own check: a response is asked for, but
    // neither a notification nor a delegate is set to receive it.
    const ValidateMethod noRoute = [](DataCenter&, RequestItem& copy) {
        copy.needsResponse = true;
        return true;
    };
    EXPECT_EQ(dc().sendRequestWithRequestItem(silent, noRoute, parseOpenAPI), 0);
    // No validate operation: 0 and no answer at all.
    EXPECT_EQ(dc().sendRequestWithRequestItem(silent, ValidateMethod(), parseOpenAPI), 0);
    // Well past the delay seen above, so a late answer to either of the last two sends would be in
    // the list by now. The one answer counted is that of the first refusal.
    clock.advance(1);
    EXPECT_EQ(answers.list.size(), 1);
}

TEST_F(Engine, DuplicateGetsOfOneOwnerAreMergedPostsAreNot)
{
    testing_support::ScriptedHttpServer server;
    server.setHandler([](const testing_support::RecordedRequest& r) {
        // The blocker's answer takes 300 ms, time enough to queue all the other requests behind
        // it; those are then answered at once.
        return emptySuccess(r.target.rfind("/block", 0) == 0 ? 300 : 0);
    });
    // With one worker, everything sent after the blocker has to wait, and merging is looked for
    // among waiting items.
    engine().setMaxThreadCountFor3G(1);
    QObject page, other;
    Answers answers;
    // An httpType of 1 goes out as GET and 2 as POST. Owner, address and type together decide here
    // whether a request joins a waiting one.
    const auto send = [&](QObject* owner, const std::string& path, int httpType, bool front = false) {
        auto item = RequestItem::requestItemWithOwner(owner);
        item->httpType = httpType;
        item->loadImdiately = front;
        return dc().sendRequestWithRequestItem(item, validateTo(qs(server.url(path))), parseOpenAPI);
    };
    const int blocker = send(&page, "/block.json", 1);
    // The blocker must have the worker before the rest is sent; otherwise it could still be
    // counted among the waiting items.
    ASSERT_TRUE(runUntil([&] { return server.requestCount() == 1; }));
    const int first = send(&page, "/same.json", 1);
    const int again = send(&page, "/same.json", 1);
    const int otherOwner = send(&other, "/same.json", 1);
    const int post1 = send(&page, "/post.json", 2);
    const int post2 = send(&page, "/post.json", 2);
    // A duplicate asked for at once moves the waiting item to the front.
    const int front = send(&other, "/same.json", 1, true);
    EXPECT_EQ(first, again);
    EXPECT_EQ(front, otherOwner);
    EXPECT_NE(first, otherOwner);
    EXPECT_NE(post1, post2);
    // Seven requests were sent: one is running and two were merged into waiting ones, which leaves
    // four, namely one GET for each owner and both POSTs.
    EXPECT_EQ(engine().waitingCount(), 4);

    for (int id : {blocker, first, otherOwner, post1, post2})
        ASSERT_TRUE(answers.waitForID(id)) << id;
    int sameCount = 0, postCount = 0;
    QStringList targets;
    for (const auto& r : server.requests()) {
        targets << qs(r.method + " " + r.target);
        sameCount += r.target == "/same.json";
        postCount += r.target == "/post.json" && r.method == "POST";
    }
    // Three page-and-owner combinations would be visible here as extra loads: the four GETs of the
    // same address reach the server twice, once for each owner, while no POST is left out.
    EXPECT_EQ(sameCount, 2);
    EXPECT_EQ(postCount, 2);
    // The other owner's item went first after the blocker.
    EXPECT_EQ(targets.value(1), "GET /same.json");
    // One answer for each distinct ID. A merged request gets no answer of its own; its sender
    // recognises the shared one by the ID that it was given.
    EXPECT_EQ(answers.list.size(), 5);
}

// The waiting list keeps a count per address so that adding an item does
// not walk the whole list; a reuse must still be found while any waiting
// item has that address, whichever way the others left.
TEST(WaitingRequestItems, AReuseIsFoundWhileAnItemOfItsAddressWaits)
{
    QObject pageA, pageB;
    const auto item = [](QObject* owner, const char* url) {
        auto made = RequestItem::requestItemWithOwner(owner);
        made->finalUrl = QString::fromLatin1(url);
        return made;
    };
    // The ask items are separate objects with the owner and address of a waiting one. As the
    // results are compared by pointer, a match shows that the waiting item itself was handed back
    // and not the one asked with.
    const auto a1 = item(&pageA, "http://127.0.0.1/1.json");
    const auto b1 = item(&pageB, "http://127.0.0.1/1.json");
    const auto a2 = item(&pageA, "http://127.0.0.1/2.json");
    const auto askA1 = item(&pageA, "http://127.0.0.1/1.json");
    const auto askB1 = item(&pageB, "http://127.0.0.1/1.json");
    const auto askA2 = item(&pageA, "http://127.0.0.1/2.json");

    WaitingRequestItems waiting;
    // The list starts as a2, a1, b1, since a2 is put in front of the other two. The steps below
    // rely on these positions.
    waiting.append(a1);
    waiting.append(b1);
    waiting.prepend(a2);
    // A change to the list, then what each of the three asks should find after it; null means that
    // there is nothing to reuse.
    struct Step {
        std::function<void()> change;
        RequestItemPtr forA1, forB1, forA2;
    };
    // Each step builds on the list left by the one before. When b1 is removed a second time, the
    // address 1.json still has a1 waiting: its count went from 2 to 1 with the first removal, and
    // lowering it again would give 0 and hide a1. The removal at index 0 takes a1, which an
    // earlier step had put back at the front.
    const Step steps[] = {
        {[] {}, a1, b1, a2},
        {[&] { waiting.removeOne(a1); }, nullptr, b1, a2}, // started
        {[&] { waiting.prepend(a1); }, a1, b1, a2},
        {[&] { waiting.removeAt(waiting.indexOf(b1)); }, a1, nullptr, a2}, // cancelled
        {[&] { waiting.removeOne(b1); }, a1, nullptr, a2}, // gone already: nothing changes
        {[&] { waiting.removeAt(0); }, nullptr, nullptr, a2},
        {[&] { waiting.removeOne(a2); }, nullptr, nullptr, nullptr},
        // Two waiting items of one address: one leaving leaves the other findable.
        {[&] { waiting.append(a1); waiting.append(askA1); }, a1, nullptr, nullptr},
        {[&] { waiting.removeOne(a1); }, askA1, nullptr, nullptr},
        {[&] { waiting.removeOne(askA1); }, nullptr, nullptr, nullptr},
    };
    int index = 0;
    for (const auto& step : steps) {
        step.change();
        // All three asks are repeated after every step, so a change to one address or owner that
        // disturbs another shows up with the step's index.
        EXPECT_EQ(waiting.findForReuse(askA1), step.forA1) << "step " << index;
        EXPECT_EQ(waiting.findForReuse(askB1), step.forB1) << "step " << index;
        EXPECT_EQ(waiting.findForReuse(askA2), step.forA2) << "step " << index;
        ++index;
    }
    EXPECT_TRUE(waiting.isEmpty());
}

// The number of workers depends on the connection: 4 on a mobile network, 10 with none and 8 on
// Wi-Fi. Each status expects a number other than the last, so a change that was ignored fails the
// wait.
TEST_F(Engine, QueueWidthFollowsTheNetwork)
{
    auto& monitor = platform::NetworkMonitor::shared();
    monitor.setStatus(platform::ReachableViaWWAN);
    // Waits because the engine may hear of the new status after setStatus has returned. The width
    // of the request queue is checked once the worker count has changed, as the two have to stay
    // equal.
    ASSERT_TRUE(runUntil([&] { return engine().maxThreadCount() == 4; }));
    EXPECT_EQ(engine().requestQueueWidth(), 4);
    monitor.setStatus(platform::NotReachable);
    ASSERT_TRUE(runUntil([&] { return engine().maxThreadCount() == 10; }));
    EXPECT_EQ(engine().requestQueueWidth(), 10);
    monitor.setStatus(platform::ReachableViaWiFi);
    ASSERT_TRUE(runUntil([&] { return engine().maxThreadCount() == 8; }));
    EXPECT_EQ(engine().requestQueueWidth(), 8);
}

TEST_F(Engine, CancelledRequestsAreNeverAnsweredAndFreeTheirPlace)
{
    testing_support::ScriptedHttpServer server;
    // The delay keeps a request running long enough to be cancelled before its answer.
    server.setHandler([](const testing_support::RecordedRequest&) { return emptySuccess(150); });
    // One worker makes the places scarce: /c.json has to wait behind /b.json, and /d.json gets its
    // turn only if the cancelled ones give theirs up.
    engine().setMaxThreadCountFor3G(1);
    QObject leaving, staying;
    Answers answers;
    int delegateCalls = 0;
    const auto send = [&](QObject* owner, const std::string& path) {
        auto item = RequestItem::requestItemWithOwner(owner);
        // Both callbacks raise the same counter, so a cancelled request that reported itself as a
        // success or as a failure would be noticed either way.
        item->setDelegateTarget(owner, [&](const ResponseItemPtr&) { ++delegateCalls; },
                                [&](const ResponseItemPtr&) { ++delegateCalls; });
        item->setNotificationName(kNote, owner);
        return dc().sendRequestWithRequestItem(item, validateTo(qs(server.url(path))), parseOpenAPI);
    };
    // Cancelled at once (maybe before its operation starts), while running, and while waiting.
    const int early = send(&leaving, "/a.json");
    dc().cancelDataRequest(&leaving);
    const int running = send(&leaving, "/b.json");
    const int waiting = send(&staying, "/c.json");
    // At least one and not exactly one, because /a.json may or may not have reached the server
    // before its cancel took effect.
    ASSERT_TRUE(runUntil([&] { return server.requestCount() >= 1; }));
    // Cancelling goes by owner here and by ID on the next line. The owner's cancel leaves the
    // requests of other owners alone, which is why /c.json needs its own.
    dc().cancelDataRequest(&leaving);
    dc().cancelDataRequestWithRequestID(waiting);
    const int last = send(&staying, "/d.json");
    ASSERT_TRUE(answers.waitForID(last));
    // Of the four requests only the last is answered, once by the notification and once through
    // its delegate.
    EXPECT_EQ(answers.list.size(), 1);
    EXPECT_EQ(delegateCalls, 1);
    EXPECT_FALSE(answers.forID(early) || answers.forID(running) || answers.forID(waiting));
    // Both of the engine's counts must return to zero: a cancelled request that stayed in either
    // would go on taking up a place.
    EXPECT_TRUE(runUntil([&] { return engine().getCurrentNetRequestCount() == 0 && engine().requestArrayCount() == 0; }));
}

namespace {

// A response cache that keeps nothing and holds on to the last HTTP request
// that asked it, so that a test can watch the engine's own request.
class WatchingCache : public NimbCacheDelegate {
public:
    // Null when nobody has asked yet or when the request is already gone. The caller gets a shared
    // pointer, which keeps the request alive while the test looks at it.
    std::shared_ptr<NimbHTTPRequest> lastRequest() const
    {
        std::lock_guard lock(m_mutex);
        return m_last.lock();
    }
    int defaultCachePolicy() const override { return NimbAskServerIfModifiedCachePolicy; }
    QDateTime expiryDateForRequest(NimbHTTPRequest&, double) override { return {}; }
    void updateExpiryForRequest(NimbHTTPRequest&, double) override {}
    bool canUseCachedDataForRequest(NimbHTTPRequest& request) override
    {
        std::lock_guard lock(m_mutex);
        // The question is put to the cache before the request loads, which makes it the moment to
        // note the request. Answering false then sends it on to the server.
        m_last = request.shared_from_this();
        return false;
    }
    void removeCachedDataForRequest(NimbHTTPRequest&) override {}
    bool isCachedDataCurrentForRequest(NimbHTTPRequest&) override { return false; }
    void storeResponseForRequest(NimbHTTPRequest&, double) override {}
    void removeCachedDataForURL(const QUrl&) override {}
    std::optional<NimbHeaders> cachedResponseHeadersForURL(const QUrl&) override { return std::nullopt; }
    QByteArray cachedResponseDataForURL(const QUrl&) override { return {}; }
    QString pathToCachedResponseDataForURL(const QUrl&) override { return {}; }
    QString pathToCachedResponseHeadersForURL(const QUrl&) override { return {}; }
    QString pathToStoreCachedResponseHeadersForRequest(NimbHTTPRequest&) override { return {}; }
    QString pathToStoreCachedResponseDataForRequest(NimbHTTPRequest&) override { return {}; }
    void clearCachedResponsesForStoragePolicy(int) override {}
    bool shouldSkipCacheWithResponse(const QString&) override { return true; }

private:
    mutable std::mutex m_mutex;
    // Weak, so that watching does not lengthen the request's life. The mutex guards it because the
    // engine's side writes it while the test reads it.
    std::weak_ptr<NimbHTTPRequest> m_last;
};

} // namespace

// Wherever its exchange is, a cancelled request's worker ends it, and the
// engine lists the request until then: a later round of abandoning at a
// quit finds what still runs.
TEST_F(Engine, ACancelEndsTheWorkerWhereverItsExchangeIs)
{
    testing_support::ScriptedHttpServer server;
    // Captures the server by reference because the redirect needs its address. The redirect is
    // answered at once; what it leads to, like every other path, is held for ten minutes.
    server.setHandler([&server](const testing_support::RecordedRequest& r) {
        ScriptedResponse response;
        if (r.target.rfind("/moved", 0) == 0) {
            response.status = 302;
            response.headers = {{"Location", server.url("/landing.json")}};
            return response;
        }
        return emptySuccess(600000); // no answer while the test runs
    });
    struct Case {
        const char* where;
        std::string path;
        std::string held; // the address the server holds when the cancel comes
    };
    // The two rows differ in what the exchange has been through when the cancel comes: in the
    // second, the first address has been answered already and the server holds the one it led to.
    const Case cases[] = {
        {"waiting for its answer", "/silent.json", "/silent.json"},
        {"after a redirect", "/moved.json", "/landing.json"},
    };
    QObject page;
    Answers answers;
    for (const Case& c : cases) {
        // The item is given a plain pointer to this cache, so the cache has to outlive the
        // request. The waits for an idle engine at the end of the round see to that before it goes
        // out of scope.
        WatchingCache cache;
        const int id = dc().sendRequestWithRequestItem(RequestItem::requestItemWithOwner(&page),
                                                       validateTo(qs(server.url(c.path)), [&cache](RequestItem& i) {
                                                           // Policy 0 without cache flags would attach no
                                                           // cache, and then there would be no request to
                                                           // watch.
                                                           i.cachePolicy = 1;
                                                           i.customerCache = &cache;
                                                       }),
                                                       parseOpenAPI);
        ASSERT_TRUE(runUntil([&] { return server.requestCount("GET", c.held) == 1; })) << c.where;
        // A strong reference, so the request can still be questioned after the engine has let go
        // of it.
        const auto request = cache.lastRequest();
        ASSERT_TRUE(request) << c.where;
        EXPECT_EQ(engine().requestArrayCount(), 1) << c.where;
        dc().cancelDataRequestWithRequestID(id);
        // The request leaves the list only once its worker has ended it.
        ASSERT_TRUE(runUntil([&] { return engine().requestArrayCount() == 0; })) << c.where;
        EXPECT_FALSE(request->isExecuting()) << c.where;
        EXPECT_TRUE(request->isCancelled()) << c.where;
        ASSERT_TRUE(runUntil([&] { return engine().getCurrentNetRequestCount() == 0; })) << c.where;
    }
    // The cancelled request is not tried again: the landing address was asked for once, before the
    // cancel.
    EXPECT_EQ(server.requestCount("GET", "/landing.json"), 1);
    // Runs what is still queued for the main thread first, so that an answer posted late would be
    // in the list when it is checked.
    platform::mainthread::drain();
    EXPECT_TRUE(answers.list.isEmpty());
}

// The worker's wait ends after the request's time-out on the real clock
// too: under a test's virtual time the request's own timer never fires.
TEST_F(Engine, AWorkersWaitIsBoundedOnTheRealClock)
{
    // This clock is not advanced anywhere in the test, so whatever ends the wait has to be
    // measuring real time.
    testing_support::VirtualTime clock;
    testing_support::ScriptedHttpServer server;
    // No answer while the test runs.
    server.setHandler([](const testing_support::RecordedRequest&) { return emptySuccess(600000); });
    QObject page;
    Answers answers;
    const int id = dc().sendRequestWithRequestItem(
        RequestItem::requestItemWithOwner(&page), validateTo(qs(server.url("/silent.json")), [](RequestItem& i) {
            // Kept to one second because this time-out really passes while the test runs.
            i.timeOutSeconds = 1;
            i.maxRetryCount = 0;
        }),
        parseOpenAPI);
    ASSERT_GT(id, 0);
    // Kept in a variable because a failed assertion leaves the test at once. The cancel has to
    // come before it, or TearDown would be left waiting for a worker that is still held.
    const bool answered = answers.waitForID(id);
    if (!answered)
        dc().cancelDataRequestWithRequestID(id); // lets the worker go
    ASSERT_TRUE(answered);
    EXPECT_EQ(answers.forID(id)->returnCode, -1);
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(runUntil([] { return engine().getCurrentNetRequestCount() == 0 && engine().requestArrayCount() == 0; }));
}

TEST_F(Engine, AGoneDelegateIsNotCalled)
{
    Answers answers;
    int calls = 0;
    auto target = std::make_unique<QObject>();
    auto item = RequestItem::requestItemWithOwner(target.get());
    item->setDelegateTarget(target.get(), [&](const ResponseItemPtr&) { ++calls; }, {});
    item->setNotificationName(kNote, target.get());
    // Identity for reuse and cancellation stays, the object goes.
    const int id = dc().sendRequestWithRequestItem(item, validateTo(sampleUrl("/openapi/sample/focus.json")),
                                                   parseOpenAPI);
    // Answers are delivered on the main thread, and the test gives it no turn before waitForID, so
    // the object is gone before its callback could run. The notification must still arrive, which
    // shows that the answer itself was not dropped along with the delegate.
    target.reset();
    ASSERT_TRUE(answers.waitForID(id));
    EXPECT_EQ(calls, 0);
}

// The number n in an answer tells which load it came from: the handler counts up for each full
// body, but not for a 304 or a dropped connection. An equal n in two answers therefore means a
// stored copy, and one more means a new load. The parts below share the clock and the counter, so
// their order matters.
TEST_F(Engine, CachePoliciesCurrentCopyAndPermanentFallback)
{
    // Stored copies expire on the platform clock.
    testing_support::VirtualTime clock;
    testing_support::ScriptedHttpServer server;
    std::atomic<int> served{0};
    std::atomic<bool> dropping{false};
    server.setHandler([&](const testing_support::RecordedRequest& r) {
        ScriptedResponse response;
        response.dropConnection = dropping;
        if (dropping)
            return response;
        if (r.target == "/tagged.json") {
            response.headers = {{"ETag", "\"t1\""}};
            // A request that brings the tag back gets a 304 without a body, so its data can only
            // come from the stored copy.
            if (r.header("If-None-Match") == "\"t1\"") {
                response.status = 304;
                return response;
            }
        }
        response.body = QStringLiteral(R"({"status": 200, "data": {"n": %1}})").arg(++served).toStdString();
        return response;
    });
    QObject page;
    Answers answers;
    const auto send = [&](const std::string& path, int policy, NimbDownloadCache* cache = nullptr) {
        auto item = RequestItem::requestItemWithOwner(&page);
        // Makes the answer carry the HTTP request that served it, so the test can see which cache,
        // policy and storage the engine chose for it.
        item->needsResponseNimbRequest = true;
        return dc().sendRequestWithRequestItem(item, validateTo(qs(server.url(path)),
                                                                [policy, cache](RequestItem& i) {
                                                                    i.cachePolicy = policy;
                                                                    i.customerCache = cache;
                                                                }),
                                               parseOpenAPI);
    };
    // Looks the answer up without a null check, so it may be called only after waitForID has
    // succeeded for that ID.
    const auto n = [&](int id) { return answers.forID(id)->responseDictionary().value("n").toInt(); };

    // Policy 2: a current stored copy answers without loading.
    const int a1 = send("/current.json", 2);
    ASSERT_TRUE(answers.waitForID(a1));
    const auto request = answers.forID(a1)->responseNimbRequest;
    ASSERT_TRUE(request);
    EXPECT_EQ(request->cachePolicy(),
              NimbFallbackToCacheIfLoadFailsCachePolicy | NimbAskServerIfModifiedWhenStaleCachePolicy);
    EXPECT_EQ(request->cacheStoragePolicy(), NimbCachePermanentlyCacheStoragePolicy);
    // Ten minutes on the virtual clock. The second request comes without any advance and so finds
    // a current copy; the third comes 601 seconds later and does not.
    EXPECT_EQ(request->secondsToCache(), 600);
    EXPECT_EQ(request->downloadCache(), &sharedCache());
    // Kept in the permanent store.
    EXPECT_TRUE(sharedCache().pathToCachedResponseDataForURL(QUrl(qs(server.url("/current.json")))).contains(
        "/NimbHTTPRequestCache/PermanentStore/"));
    const int a2 = send("/current.json", 2);
    ASSERT_TRUE(answers.waitForID(a2));
    // Both answers carry n = 1, and the server has still seen a single request.
    EXPECT_EQ(n(a2), n(a1));
    EXPECT_EQ(server.requestCount(), 1);
    // Once stale, it is loaded again.
    clock.advance(601);
    const int a3 = send("/current.json", 2);
    ASSERT_TRUE(answers.waitForID(a3));
    // The copy stored by the first load has expired, so the server is asked again and its second
    // body, n = 2, is the answer.
    EXPECT_EQ(n(a3), n(a1) + 1);

    // Policy 1: always loads, and falls back to the stored copy when loading fails.
    const int b1 = send("/fallback.json", 1);
    ASSERT_TRUE(answers.waitForID(b1));
    EXPECT_EQ(answers.forID(b1)->responseNimbRequest->cachePolicy(),
              NimbFallbackToCacheIfLoadFailsCachePolicy | NimbAskServerIfModifiedCachePolicy);
    // A tenth of a second, so after the advance of one second below the copy counts as stale, yet
    // it stays stored for the fallback.
    EXPECT_DOUBLE_EQ(answers.forID(b1)->responseNimbRequest->secondsToCache(), 0.1);
    clock.advance(1);
    const int b2 = send("/fallback.json", 1);
    ASSERT_TRUE(answers.waitForID(b2));
    EXPECT_EQ(n(b2), n(b1) + 1);
    // Stays on until the answer is there, because the retries have to fail as well before the
    // stored copy is used. The answer then has code 0 and n = 4, the number of the last load that
    // worked, so the requester is not told of the failure by the code.
    dropping = true;
    const int b3 = send("/fallback.json", 1);
    ASSERT_TRUE(answers.waitForID(b3));
    dropping = false;
    EXPECT_EQ(answers.forID(b3)->returnCode, 0);
    EXPECT_EQ(n(b3), n(b2));

    // Policy 1 sends the stored validators; a 304 is answered from the stored copy.
    const int t1 = send("/tagged.json", 1);
    ASSERT_TRUE(answers.waitForID(t1));
    clock.advance(1);
    const int t2 = send("/tagged.json", 1);
    ASSERT_TRUE(answers.waitForID(t2));
    EXPECT_EQ(answers.forID(t2)->returnCode, 0);
    // Both have n = 5: the 304 did not raise the counter, and the body came from the copy stored
    // by the first request.
    EXPECT_EQ(n(t2), n(t1));
    EXPECT_EQ(server.requests().back().header("If-None-Match"), "\"t1\"");

    // Policy 0 without cache flags attaches no cache; with getDataFromCache it reads only.
    const int c1 = send("/plain.json", 0);
    ASSERT_TRUE(answers.waitForID(c1));
    EXPECT_EQ(answers.forID(c1)->responseNimbRequest->downloadCache(), nullptr);

    // An item's own cache replaces the shared one.
    const QString icon = qs(server.url("/icon.json"));
    const int d1 = send("/icon.json", 1, &permanentCache());
    ASSERT_TRUE(answers.waitForID(d1));
    EXPECT_EQ(answers.forID(d1)->responseNimbRequest->downloadCache(), &permanentCache());
    EXPECT_TRUE(holds(permanentCache(), icon));
    // The copy went to the item's own cache alone and not to both, which the two clearing steps
    // below depend on.
    EXPECT_FALSE(holds(sharedCache(), icon));

    // Clearing the shared cache empties its permanent store and leaves the permanent data store alone.
    dc().clearCache();
    // Asks about /current.json because its copy was seen above in the permanent store, the part
    // that has to be emptied here.
    EXPECT_FALSE(holds(sharedCache(), qs(server.url("/current.json"))));
    EXPECT_TRUE(holds(permanentCache(), icon));
    // Removing one URL removes it from both.
    dc().clearCacheWithUrl(icon);
    EXPECT_FALSE(holds(permanentCache(), icon));
}

// Two servers look at a POST: the scripted one shows the exact bytes and headers sent, and the
// sample service shows that a real form reader gets the fields back.
TEST_F(Engine, PostFieldsHeadersAndUserAgent)
{
    testing_support::ScriptedHttpServer server;
    server.setHandler([](const testing_support::RecordedRequest&) { return emptySuccess(); });
    QObject page;
    Answers answers;
    auto post = RequestItem::requestItemWithOwner(&page);
    const int id = dc().sendRequestWithRequestItem(
        post, validateTo(qs(server.url("/form.json")),
                         [](RequestItem& i) {
                             i.httpType = RequestHttpTypePost;
                             // The values are picked for the escaping: a space, an ampersand that
                             // would otherwise split the field, and a character outside ASCII.
                             // They come out as %20, %26 and the three UTF-8 bytes %E5%A5%BD. The
                             // fields are sent in the order of their names, so content goes before
                             // passport.
                             i.additionalParams = {{"passport", "a b&c"}, {"content", "好"}};
                             i.requestHeader = {{"X-Client", "tablet"}};
                             // For a GET this policy stores the answer. It is set so that the
                             // check for a missing copy below shows the effect of the method and
                             // not of a request without a cache.
                             i.cachePolicy = 2;
                         }),
        parseOpenAPI);
    ASSERT_TRUE(answers.waitForID(id));
    const auto recorded = server.requests().at(0);
    EXPECT_EQ(recorded.method, "POST");
    EXPECT_EQ(recorded.body, "content=%E5%A5%BD&passport=a%20b%26c");
    EXPECT_EQ(recorded.header("X-Client"), "tablet");
    EXPECT_EQ(recorded.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(qs(recorded.header("User-Agent")), DataCenter::userAgentFromDefault(NimbHTTPRequest::defaultUserAgentString()));
    // POST answers are never stored.
    EXPECT_FALSE(holds(sharedCache(), qs(server.url("/form.json"))));

    // The sample service reads the form.
    const int echo = dc().sendRequestWithRequestItem(
        RequestItem::requestItemWithOwner(&page),
        validateTo(sampleUrl("/openapi/sample/echo.json"),
                   [](RequestItem& i) {
                       i.httpType = RequestHttpTypePost;
                       i.additionalParams = {{"voteID", "92"}};
                   }),
        parseOpenAPI);
    ASSERT_TRUE(answers.waitForID(echo));
    // The echo answer gives the method and the fields as the service read them, so this checks the
    // form from the receiving end.
    const QVariantMap data = answers.forID(echo)->responseDictionary();
    EXPECT_EQ(data.value("method").toString(), "POST");
    EXPECT_EQ(data.value("fields").toMap().value("voteID").toString(), "92");
}

TEST_F(Engine, UrlsAreEscapedByTheLegacyRule)
{
    testing_support::ScriptedHttpServer server;
    server.setHandler([](const testing_support::RecordedRequest&) { return emptySuccess(); });
    QObject page;
    Answers answers;
    const int id = dc().sendRequestWithRequestItem(
        RequestItem::requestItemWithOwner(&page), validateTo(qs(server.url("/search.json?key=星 空&x=1%"))),
        parseOpenAPI);
    ASSERT_TRUE(answers.waitForID(id));
    // Escaping leaves the marks that structure the query, such as ? = and &, as they are. The two
    // characters become their UTF-8 bytes, the space becomes %20 and not a plus sign, and the lone
    // percent sign becomes %25.
    EXPECT_EQ(server.requests().at(0).target, "/search.json?key=%E6%98%9F%20%E7%A9%BA&x=1%25");
}

TEST(DataCenterFacade, UserAgentEmptyAndErrorTexts)
{
    const QString version = ConfigurationCenter::sharedCenter().appVersion();
    const QString name = platform::Bundle::main().stringForInfoDictionaryKey("CFBundleName");
    // Without the application's version in it, the text is returned unchanged.
    EXPECT_EQ(DataCenter::userAgentFromDefault("Agent 1.0 (Linux)"), "Agent 1.0 (Linux)");
    EXPECT_EQ(DataCenter::userAgentFromDefault("Client " + version + " (Linux; Client)"),
              name + " " + version + " (Linux; Client)");
    // Blanks inside the braces do not matter, and no text at all counts as empty too. An array
    // with one element is not empty.
    EXPECT_TRUE(DataCenter::isEmptyResponse("{ }"));
    EXPECT_TRUE(DataCenter::isEmptyResponse(QString()));
    EXPECT_FALSE(DataCenter::isEmptyResponse("[1]"));
    // Being empty and being an error are separate questions: the text null is an error, while an
    // empty object is not.
    EXPECT_TRUE(DataCenter::isErrorResponse("null"));
    EXPECT_FALSE(DataCenter::isErrorResponse("{}"));
}

TEST_F(Engine, DebugModeKeepsRawTextsAndTheErrorLog)
{
    QObject page;
    Answers answers;
    // Addresses only, kept for comparison and not dereferenced, so nothing here holds an answer
    // alive.
    QList<const void*> logged;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kNotificationGotErrorRequest, nullptr, [&](const platform::Notification& n) { logged << n.object; });

    // Outside debug mode nothing is written.
    const int quiet = dc().sendRequestWithRequestItem(
        RequestItem::requestItemWithOwner(&page), validateTo(sampleUrl("/openapi/sample/broken.json")), parseOpenAPI);
    ASSERT_TRUE(answers.waitForID(quiet));
    EXPECT_TRUE(logged.isEmpty());
    EXPECT_FALSE(QFile::exists(dc().errRequestFilePath()));

    center().setIsDebug(true);
    const int id = dc().sendRequestWithRequestItem(
        RequestItem::requestItemWithOwner(&page), validateTo(sampleUrl("/openapi/sample/broken.json")), parseOpenAPI);
    ASSERT_TRUE(answers.waitForID(id));
    const auto answer = answers.forID(id);
    EXPECT_TRUE(answer->oriResponseString.contains("service busy"));
    ASSERT_EQ(logged.size(), 1);
    // The notification's object is the answer itself. The test still holds that answer, so its
    // address cannot have been reused for another.
    EXPECT_EQ(logged.first(), answer.get());
    EXPECT_TRUE(answer->date.isValid());

    // Reads the log back from its file, so the code and the address checked next have survived
    // being written and loaded.
    dc().loadErrorRequestArray();
    ASSERT_EQ(dc().errorRequestArray().size(), 1);
    EXPECT_EQ(dc().errorRequestArray().first()->returnCode, -500);
    EXPECT_EQ(dc().errorRequestArray().first()->requestItem->finalUrl, answer->requestItem->finalUrl);
    // Clears both places: the file on disk and the array loaded from it.
    dc().clearAllErrorLog();
    EXPECT_FALSE(QFile::exists(dc().errRequestFilePath()));
    EXPECT_TRUE(dc().errorRequestArray().isEmpty());
}

// Workers held by a service that takes requests and never answers free up
// only as those time out. An item waiting for one waits at most as long as
// its own attempts could take (its time-out times its tries), then fails as
// timed out without going out; one that gets a worker first has its own
// attempts, and one cancelled while it waits is never answered.
TEST_F(Engine, AnItemWaitingForAWorkerFailsUnsentOnceItsAttemptsCouldHaveEnded)
{
    testing_support::VirtualTime clock;
    testing_support::SilentServer server;
    // A single worker, so the first request holds up all the others.
    engine().setMaxThreadCountFor3G(1);
    QObject page;
    Answers answers;
    const auto send = [&](const std::string& path, int timeOut, int retries) {
        return dc().sendRequestWithRequestItem(RequestItem::requestItemWithOwner(&page),
                                               validateTo(qs(server.url(path)), [=](RequestItem& i) {
                                                   i.timeOutSeconds = timeOut;
                                                   i.maxRetryCount = retries;
                                               }),
                                               parseOpenAPI);
    };
    // The engine asks for at least one retry.
    const int holding = send("/holding.json", 10, 1);    // has the worker; fails at 20 s
    const int shortWait = send("/short.json", 2, 1);     // may wait 4 s
    const int merged = send("/short.json", 2, 1);        // the same request of the same page
    const int cancelled = send("/cancelled.json", 1, 1); // cancelled while it waits
    const int served = send("/served.json", 10, 2);      // may wait 30 s: gets the worker at 20 s
    EXPECT_EQ(merged, shortWait);
    dc().cancelDataRequestWithRequestID(cancelled);
    // Advancing the clock makes sense only when the holding request is out; its connection is the
    // first one counted.
    ASSERT_TRUE(runUntil([&] { return server.connectionCount() == 1; }));

    // At 4.5 seconds the short request has passed its bound of 4, while the holding one is still
    // in its first attempt. The served request is then the only one left waiting.
    clock.advance(4.5);
    ASSERT_TRUE(answers.waitForID(shortWait));
    EXPECT_EQ(answers.forID(shortWait)->returnCode, RequestReturnCodeTimeOut);
    EXPECT_EQ(server.connectionCount(), 1) << "sent nonetheless";
    EXPECT_EQ(engine().waitingCount(), 1);

    // The clock stands at 10.5, past the holding request's first 10 seconds, so its retry opens
    // the second connection.
    clock.advance(6);
    ASSERT_TRUE(runUntil([&] { return server.connectionCount() == 2; }));
    clock.advance(10.5); // the holding request fails; the served one goes
    ASSERT_TRUE(answers.waitForID(holding));
    ASSERT_TRUE(runUntil([&] { return server.connectionCount() == 3; }));
    // Past the served one's bound for waiting, which no longer counts.
    for (int attempt = 4; attempt <= 5; ++attempt) {
        // The steps bring the clock to 31.5 and then 42 seconds. The first is already past the 30
        // seconds that the served request could have waited, yet it goes on: its second and third
        // attempts open connections four and five.
        clock.advance(10.5);
        ASSERT_TRUE(runUntil([&] { return server.connectionCount() == attempt; }));
        EXPECT_FALSE(answers.forID(served));
    }
    // At 52.5 seconds the third and last attempt ends as well. Its time was counted from when it
    // got the worker at 21, not from when it was sent.
    clock.advance(10.5);
    ASSERT_TRUE(answers.waitForID(served));
    EXPECT_EQ(answers.forID(served)->returnCode, RequestReturnCodeTimeOut);
    ASSERT_TRUE(waitUntilEngineIdle());
    platform::mainthread::drain();
    EXPECT_FALSE(answers.forID(cancelled));
    // Short, holding and served have one answer each; the merged request shares the first of them.
    EXPECT_EQ(answers.list.size(), 3);

    // The engine stopped (at a quit) while one waits: nothing is answered.
    send("/holding-again.json", 10, 1);
    const int stopped = send("/stopped.json", 2, 1);
    ASSERT_TRUE(runUntil([&] { return server.connectionCount() == 6; }));
    engine().stopLoading();
    // Past the 4 seconds that the waiting request was allowed, so its time-out would have been
    // reported by now if the stopped engine still answered.
    clock.advance(4.5);
    platform::mainthread::drain();
    EXPECT_FALSE(answers.forID(stopped));
    EXPECT_EQ(answers.list.size(), 3);
}

} // namespace

