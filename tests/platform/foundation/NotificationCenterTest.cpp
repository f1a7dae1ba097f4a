#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/MainThread.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using platform::Notification;
using platform::NotificationCenter;
using platform::ObserverToken;

TEST(NotificationCenter, DeliversInRegistrationOrderFilteredByNameAndSender)
{
    NotificationCenter centre;
    int senderA = 0, senderB = 0;
    std::vector<std::string> seen;
    auto t1 = centre.addObserver("changed", nullptr, [&](const Notification& n) {
        seen.push_back("any:" + n.userInfo.value("k").toString().toStdString());
    });
    auto t2 = centre.addObserver("changed", &senderA, [&](const Notification&) { seen.push_back("fromA"); });
    auto t3 = centre.addObserver("other", nullptr, [&](const Notification&) { seen.push_back("other"); });
    auto t4 = centre.addObserver("", nullptr, [&](const Notification& n) { seen.push_back("all:" + n.name.toStdString()); });

    centre.post("changed", &senderB, {{"k", "1"}});
    centre.post("changed", &senderA, {{"k", "2"}});
    std::vector<std::string> expected{"any:1", "all:changed", "any:2", "fromA", "all:changed"};
    EXPECT_EQ(seen, expected);
}

TEST(NotificationCenter, AnObserverWhoseTokenIsGoneIsNeverCalled)
{
    NotificationCenter centre;
    int calls = 0;
    {
        auto token = centre.addObserver("n", nullptr, [&](const Notification&) { ++calls; });
        centre.post("n");
    }
    centre.post("n");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(centre.observerCount(), 0);

    // An observer that removes a later one during a post stops it at once.
    std::optional<ObserverToken> second;
    auto first = centre.addObserver("n", nullptr, [&](const Notification&) { second.reset(); });
    second.emplace(centre.addObserver("n", nullptr, [&](const Notification&) { ++calls; }));
    centre.post("n");
    EXPECT_EQ(calls, 1);

    // A moved token keeps the registration; the moved-from one is empty.
    ObserverToken moved = centre.addObserver("m", nullptr, [&](const Notification&) { ++calls; });
    ObserverToken target = std::move(moved);
    EXPECT_FALSE(moved.isActive());
    centre.post("m");
    EXPECT_EQ(calls, 2);

    // A token that outlives its centre is harmless.
    auto* shortLived = new NotificationCenter;
    ObserverToken orphan = shortLived->addObserver("x", nullptr, [](const Notification&) {});
    delete shortLived;
    orphan.reset();
}

TEST(NotificationCenter, APostFromAnotherThreadIsDeliveredOnTheMainThread)
{
    auto centre = std::make_unique<NotificationCenter>();
    std::thread::id seenOn;
    int calls = 0;
    auto token = centre->addObserver("n", nullptr, [&](const Notification& note) {
        seenOn = std::this_thread::get_id();
        calls += note.userInfo.value("k").toInt();
    });
    std::thread([&] { centre->post("n", nullptr, {{"k", 1}}); }).join();
    EXPECT_EQ(calls, 0); // not on the worker, and not yet
    ASSERT_TRUE(testing_support::runUntil([&] { return calls == 1; }));
    EXPECT_EQ(seenOn, std::this_thread::get_id());

    // An observer gone by the time the main thread delivers is not called;
    // neither is anyone when the centre itself is gone.
    std::thread([&] { centre->post("n", nullptr, {{"k", 10}}); }).join();
    token.reset();
    std::thread([&] { centre->post("n", nullptr, {{"k", 100}}); }).join();
    centre.reset();
    platform::mainthread::drain();
    EXPECT_EQ(calls, 1);
}
