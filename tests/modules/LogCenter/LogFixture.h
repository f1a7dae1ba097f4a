/*
 * Puts the process-wide configuration, network monitor, debug center and log center into a known
 * state before a test and detaches them from the fixture afterwards. SetUp hands out pointers to
 * the debug store and the delegate, which are members here, so TearDown has to take them back
 * before the members die. A derived fixture calls this SetUp first and this TearDown last. The
 * user id and the start id are not fixed, so expected addresses ask for them through uid() and
 * startID().
 */
#pragma once
// A fixed configuration, Wi-Fi, a debug store and virtual time for the
// statistics tests, so that records and addresses come out the same each run.
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DebugCenter/DebugCenter+LogCenter.h"
#include "modules/LogCenter/LogCenter.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkMonitor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

// The answers are plain fields, so a test can change one between two calls. The passport contains
// "+" and "=" to show the escaping: it appears in addresses as pa%2Bss%3D1@example.
class PassportDelegate : public LogCenterDelegate {
public:
    QString getPassport() override { return passport; }
    QString autoLoginPassport() override { return autoLogin; }
    bool isPlayingVideo() override { return playing; }
    QString passport = QStringLiteral("pa+ss=1@example");
    QString autoLogin = QStringLiteral("auto@example");
    bool playing = false;
};

class LogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setNetwork(platform::ReachableViaWiFi);
        auto& c = ConfigurationCenter::sharedCenter();
        c.setAppVersion(QStringLiteral("3.6.0"));
        c.setSystemVersion(QStringLiteral("12.1"));
        c.setPartnerID(QStringLiteral("1000"));
        c.setProductID(QStringLiteral("prod-key"));
        c.setPlat(QStringLiteral("1"));
        c.setPoid(QStringLiteral("16"));
        c.setHardwarePlatform(QStringLiteral("iPad3,1"));
        c.setIsNewUser(false);
        c.setApplicationWakeUpMode(0);
        c.setUrlBase(QStringLiteral("http://m.test/mobile"));
        c.setDmUrlAction(QStringLiteral("http://s.test/mc.gif?"));
        c.setDmUrlPlaying(QStringLiteral("http://s.test/mvv.gif?"));
        c.setLogURLPlayingQuality(QStringLiteral("http://q.test/caton/video/?"));
        c.setLogURLSearch(QStringLiteral("http://c.test/s.gif?"));
        c.setLogURLScoreWall(QStringLiteral("http://w.test/score/active.json?"));
        DebugCenter::setDebugStore(&debugStore);
        LogCenter::sharedCenter().setDelegate(&delegate);
    }
    void TearDown() override
    {
        LogCenter::sharedCenter().setDelegate(nullptr);
        DebugCenter::setDebugStore(nullptr);
        // A test may have switched to the mobile network, and the monitor outlives the test.
        setNetwork(platform::ReachableViaWiFi);
    }
    static void setNetwork(int status)
    {
        platform::NetworkMonitor::shared().setStatus(status);
        // Lets work that the change queued for the main thread run before the caller goes on.
        platform::mainthread::drain();
    }
    static qlonglong counter(const char* name)
    {
        return DebugCenter::debugCenterForLogCenter()->integerForKey(QString::fromLatin1(name));
    }
    static QString uid() { return ConfigurationCenter::sharedCenter().userID(); }
    static QString startID() { return QString::number(LogCenter::appStartID()); }

    // The order of these members matters: the store's path is built from home, so home must be
    // constructed before the store, and it is destroyed after it.
    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    platform::UserDefaults debugStore{home.path() + QStringLiteral("/debug.plist")};
    PassportDelegate delegate;
};
