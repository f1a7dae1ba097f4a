// Named debug views over a keyed store, with and without a store.
#include "modules/DebugCenter/DebugCenter+LogCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// A missing or empty name falls back to Default, and a null key gives the name alone without a
// trailing hyphen.
TEST(DebugCenter, NamesAndKeys)
{
    EXPECT_EQ(DebugCenter(QStringLiteral("")).name(), "Default");
    EXPECT_EQ(DebugCenter().name(), "Default");
    EXPECT_EQ(DebugCenter::debugCenterForLogCenter()->formatKey(QStringLiteral("allLogGenerated")),
              "DebugCenter-LogCenter-allLogGenerated");
    EXPECT_EQ(DebugCenter(QStringLiteral("X")).formatKey(QString()), "X");
    EXPECT_EQ(DebugCenterLogCenter::counterNames().front(), "actionStartupLogGenerated");
    EXPECT_EQ(DebugCenterLogCenter::counterNames().back(), "logCenterDiscarded");
}

TEST(DebugCenter, WithoutAStoreNothingSticksAndEachCallMakesANewInstance)
{
    // The store is shared by all centers and outlasts a test, so it is cleared first instead of
    // relying on the order of the tests.
    DebugCenter::setDebugStore(nullptr);
    DebugCenterLogCenter::addToCounter(QStringLiteral("allLogGenerated"), 5);
    auto center = DebugCenter::debugCenterForLogCenter();
    EXPECT_EQ(DebugCenterLogCenter::allLogGenerated(*center), 0);
    center->setObject(QStringLiteral("v"), QStringLiteral("k"));
    EXPECT_FALSE(center->objectForKey(QStringLiteral("k")).isValid());
    // Pointers are compared here: without a store a center is not kept for the next call, whereas
    // with one the same instance comes back.
    EXPECT_NE(center, DebugCenter::debugCenterForLogCenter());
}

TEST(DebugCenter, WithAStoreCountersAddUpAndABurstOfWritesSynchronisesOnce)
{
    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    const QString path = home.path() + QStringLiteral("/debug.plist");
    // The center is handed the address of this local store, so it must be detached before the
    // function returns, as the last line does.
    platform::UserDefaults store(path);
    DebugCenter::setDebugStore(&store);
    auto center = DebugCenter::debugCenterForLogCenter();
    EXPECT_EQ(center, DebugCenter::debugCenterWithName(QStringLiteral("LogCenter")));

    DebugCenterLogCenter::addToCounter(QStringLiteral("realTimeLogCached"), 3);
    DebugCenterLogCenter::addToCounter(QStringLiteral("realTimeLogCached"), -1);
    EXPECT_EQ(DebugCenterLogCenter::realTimeLogCached(*center), 2);
    EXPECT_EQ(store.integerForKey(QStringLiteral("DebugCenter-LogCenter-realTimeLogCached")), 2);

    // Ten quick writes leave one synchronisation, 1.0 s after the last.
    auto& scheduler = platform::Scheduler::shared();
    // The last write falls at 0.9 s and the loop then advances another 0.1 s. Of the 1.0 s delay
    // 0.9 s remain, which shows that each write restarted the wait instead of adding another one.
    for (int i = 0; i < 10; ++i) {
        center->setObject(i, QStringLiteral("burst"));
        time.advance(0.1);
    }
    EXPECT_EQ(scheduler.pendingCount(), 1);
    EXPECT_NEAR(scheduler.secondsUntilNext(), 0.9, 1e-6);
    time.advance(0.9);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    // A second UserDefaults on the same path reads what reached the disk, not the memory of the
    // first. The value is 9, the last one written.
    EXPECT_EQ(platform::UserDefaults(path).integerForKey(QStringLiteral("DebugCenter-LogCenter-burst")), 9);
    DebugCenter::setDebugStore(nullptr);
}

} // namespace
