// The asks kept while the service gave no answer: sent again when a
// request gets an answer from a local server, when the network comes back,
// or after the growing pause; never for an owner that is gone or an ask
// dropped; and not again on the next answer when one sent on an answer
// failed again.
#include "RequestTestSupport.h"
#include "modules/NimbHTTPRequest/NimbServiceRecovery.h"
#include "platform/foundation/Shutdown.h"
#include "platform/net/NetworkMonitor.h"
#include "support/ScriptedHttpServer.h"

#include <gtest/gtest.h>

using testing_support::RecordedRequest;
using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

namespace {

// An owner of asks that counts how often each was sent again, and keeps it
// again when `failsAgain` says so (as a page does when its request fails).
struct Owner {
    platform::Guard guard;
    std::map<QString, int> sent;
    bool failsAgain = false;

    void keep(const QString& name)
    {
        NimbServiceRecovery::shared().keep(guard.ref(), name, [this, name] {
            ++sent[name];
            if (failsAgain)
                keep(name);
        });
    }
};

// A request that gets an answer from a local server.
void answerOneRequest(ScriptedHttpServer& server)
{
    RecordingDelegate delegate;
    ASSERT_TRUE(runAsync(NimbHTTPRequest::requestWithURL(qurl(server.url("/ping"))), delegate));
    ASSERT_EQ(delegate.count(QStringLiteral("finished")), 1);
}

class ServiceRecoveryTest : public ::testing::Test {
protected:
    ServiceRecoveryTest()
    {
        m_server.setHandler([](const RecordedRequest&) {
            ScriptedResponse r;
            r.body = "pong";
            return r;
        });
    }
    void TearDown() override { platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi); }
    ScriptedHttpServer& answeringServer() { return m_server; }

private:
    ScriptedHttpServer m_server;
};

} // namespace

TEST_F(ServiceRecoveryTest, AnAnswerFromTheServiceSendsEveryKeptAskOnce)
{
    Owner owner;
    owner.keep(QStringLiteral("topics"));
    owner.keep(QStringLiteral("login"));
    owner.keep(QStringLiteral("topics")); // kept twice: one ask
    EXPECT_EQ(NimbServiceRecovery::shared().keptCount(), 2);

    answerOneRequest(answeringServer());
    ASSERT_TRUE(testing_support::runUntil([&] { return owner.sent.size() == 2; }));
    EXPECT_EQ(owner.sent[QStringLiteral("topics")], 1);
    EXPECT_EQ(owner.sent[QStringLiteral("login")], 1);
    EXPECT_EQ(NimbServiceRecovery::shared().keptCount(), 0);

    // Answered: a later answer sends nothing.
    answerOneRequest(answeringServer());
    platform::mainthread::drain();
    EXPECT_EQ(owner.sent[QStringLiteral("topics")], 1);
}

TEST_F(ServiceRecoveryTest, WaysOutOfAKeptAsk)
{
    struct Case {
        const char* name;
        std::function<void(Owner&, std::unique_ptr<Owner>&)> leave;
        int sentAfterAnAnswer;
        int keptAfterAnAnswer;
    };
    const std::vector<Case> cases{
        {"answered, dropped by its owner",
         [](Owner& o, auto&) { NimbServiceRecovery::shared().drop(o.guard.ref(), QStringLiteral("ask")); }, 0, 0},
        {"cancelled or logged out: every ask of the owner goes",
         [](Owner& o, auto&) { NimbServiceRecovery::shared().dropAll(o.guard.ref()); }, 0, 0},
        {"its owner gone", [](Owner&, std::unique_ptr<Owner>& o) { o.reset(); }, 0, 0},
        {"a refusal or an unreadable answer: its owner drops it",
         [](Owner& o, auto&) { NimbServiceRecovery::shared().drop(o.guard.ref(), QStringLiteral("ask")); }, 0, 0},
        {"failing again after the answer: kept, waits for the pause",
         [](Owner& o, auto&) { o.failsAgain = true; }, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = std::make_unique<Owner>();
        owner->keep(QStringLiteral("ask"));
        const platform::GuardRef ref = owner->guard.ref();
        c.leave(*owner, owner);
        const int before = owner ? owner->sent[QStringLiteral("ask")] : 0;
        answerOneRequest(answeringServer());
        platform::mainthread::drain();
        if (owner)
            EXPECT_EQ(owner->sent[QStringLiteral("ask")] - before, c.sentAfterAnAnswer);
        EXPECT_EQ(NimbServiceRecovery::shared().keptCount(), c.keptAfterAnAnswer);
        if (owner && c.keptAfterAnAnswer) {
            // The next answer does not send it again: it waits for the pause.
            answerOneRequest(answeringServer());
            platform::mainthread::drain();
            EXPECT_EQ(owner->sent[QStringLiteral("ask")] - before, c.sentAfterAnAnswer);
        }
        NimbServiceRecovery::shared().dropAll(ref);
    }
}

TEST_F(ServiceRecoveryTest, TheNetworkComingBackSendsEveryAskEvenOnesWaitingForThePause)
{
    Owner owner;
    owner.failsAgain = true;
    owner.keep(QStringLiteral("version"));
    answerOneRequest(answeringServer());
    ASSERT_TRUE(testing_support::runUntil([&] { return owner.sent[QStringLiteral("version")] == 1; }));

    platform::NetworkMonitor::shared().setStatus(platform::NotReachable);
    platform::mainthread::drain();
    EXPECT_EQ(owner.sent[QStringLiteral("version")], 1) << "sent while there is no network";
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    ASSERT_TRUE(testing_support::runUntil([&] { return owner.sent[QStringLiteral("version")] == 2; }));
}

TEST_F(ServiceRecoveryTest, WhileNothingAnswersTheOldestAskGoesAfterAGrowingPause)
{
    testing_support::VirtualTime time;
    Owner owner;
    owner.failsAgain = true;
    owner.keep(QStringLiteral("first"));
    owner.keep(QStringLiteral("second"));

    const auto sentTotal = [&] { return owner.sent[QStringLiteral("first")] + owner.sent[QStringLiteral("second")]; };
    double pause = NimbServiceRecovery::kFirstPause;
    for (int round = 1; round <= 6; ++round) {
        SCOPED_TRACE(round);
        time.advance(pause - 0.01);
        EXPECT_EQ(sentTotal(), round - 1) << "sent before its pause";
        time.advance(0.01);
        EXPECT_EQ(sentTotal(), round);
        pause = std::min(pause * 2, NimbServiceRecovery::kLongestPause);
        EXPECT_EQ(NimbServiceRecovery::shared().pause(), pause);
    }
    // One at a time, oldest first, each again at the back.
    EXPECT_EQ(owner.sent[QStringLiteral("first")], 3);
    EXPECT_EQ(owner.sent[QStringLiteral("second")], 3);

    // Answered at last: the pause starts again from the first.
    owner.failsAgain = false;
    NimbServiceRecovery::shared().dropAll(owner.guard.ref());
    EXPECT_EQ(NimbServiceRecovery::shared().pause(), NimbServiceRecovery::kFirstPause);
    time.advance(NimbServiceRecovery::kLongestPause * 2);
    EXPECT_EQ(sentTotal(), 6);
}

TEST_F(ServiceRecoveryTest, ARestartKeepsNothing)
{
    Owner owner;
    owner.keep(QStringLiteral("login"));
    platform::shutdown::runAll();
    EXPECT_EQ(NimbServiceRecovery::shared().keptCount(), 0);
    answerOneRequest(answeringServer());
    platform::mainthread::drain();
    EXPECT_TRUE(owner.sent.empty());
}
