/*
 * Checks the shared configuration center against the things it reads from: the bundle's
 * information file, the facts about the device, the network state, the user defaults and a
 * settings file in the home folder. A test changes one of these, calls `load` where the value is
 * taken at loading time, and then compares the getters or the file on disk. The center, the
 * bundle, the device and the network monitor are shared by the whole process, so the fixture puts
 * them back after each test. Many getters also write, storing a default on the first read, so the
 * order of reads within a test matters.
 */
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/Additions/DeviceAdditions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkMonitor.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Each test runs in a fresh installation; bundle and device changes are undone.
class Configuration : public ::testing::Test {
protected:
    void SetUp() override { savedResources = platform::Bundle::main().resourcePath(); }
    void TearDown() override
    {
        // The resource path goes back first and the overridden values are cleared, so that
        // `reload` reads the real information file. Loading the center comes last, because it
        // takes its values from the bundle and the device as they are then.
        auto& bundle = platform::Bundle::main();
        bundle.setResourcePath(savedResources);
        bundle.setInfoValue("poidKey", QVariant());
        bundle.setInfoValue("APP_PUBLISH_PARTNER", QVariant());
        bundle.reload();
        platform::Device::current().reset();
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        center().load();
    }
    ConfigurationCenter& center() { return ConfigurationCenter::sharedCenter(); }
    // Reads the file from disk each time, past anything the center may hold in memory. A missing
    // or damaged file gives an empty map.
    QVariantMap settingsFile()
    {
        return platform::plist::readFile(ConfigurationCenter::userSettingsFilePath()).value_or(QVariant()).toMap();
    }
    // Built with the fixture, before SetUp runs, so the settings path already lies in the new home
    // when a test first uses the center.
    testing_support::TemporaryHome home;
    QString savedResources;
};

TEST_F(Configuration, IdentityAndCommonQueryFromTheBundle)
{
    // An information file without the partner key.
    auto& bundle = platform::Bundle::main();
    const QString resources = bundle.resourcePath();
    QVariantMap info = bundle.infoDictionary();
    info.remove("APP_PUBLISH_PARTNER");
    // Deleted at the end of the test, so the bundle must not still point into it when others read
    // it.
    QTemporaryDir folder;
    ASSERT_TRUE(platform::plist::writeFile(folder.filePath("Info.plist"), info));
    bundle.setResourcePath(folder.path());
    bundle.reload();
    // Present but empty. The poid falls back to "1" just as the partner does when its key is
    // absent.
    bundle.setInfoValue("poidKey", QString(""));
    center().load();
    EXPECT_EQ(center().partnerID(), "1");
    EXPECT_EQ(center().poid(), "1");
    EXPECT_EQ(center().plat(), "1");
    EXPECT_EQ(center().from(), "65");
    // The key for the tablet is used, as the device counts as one until the idiom is changed
    // further down.
    EXPECT_EQ(center().getOpenAPIParamsString(),
              QStringLiteral("api_key=%1&plat=1&partner=1&sver=%2&poid=1")
                  .arg(bundle.stringForInfoDictionaryKey("OpenAPIKey_iPad"), bundle.bundleVersion()));

    bundle.setResourcePath(resources);
    bundle.reload();
    // A number where a text is expected: the poid stays "1" after loading and does not become
    // "16".
    bundle.setInfoValue("poidKey", 16);
    bundle.setInfoValue("APP_PUBLISH_PARTNER", QString("1000"));
    center().load();
    EXPECT_EQ(center().poid(), "1");
    EXPECT_EQ(center().partnerID(), "1000");
    EXPECT_TRUE(center().urlBase().startsWith(bundle.serviceBase()));
    // The configured base ends in a slash; joined to "/path" it must not
    // make an empty segment.
    EXPECT_EQ(center().urlBase(), bundle.serviceBase() + "/mobile");
    EXPECT_TRUE(center().dmUrlPlaying().endsWith("/mvv.gif?"));
    EXPECT_TRUE(center().subscribeUrlBase().endsWith("/user/a/subscribe"));

    // The platform number, the source number and the API key all follow the device idiom, and need
    // a new load to change.
    platform::Device::current().mutableFacts().idiom = platform::InterfaceIdiom::Phone;
    center().load();
    EXPECT_EQ(center().plat(), "3");
    EXPECT_EQ(center().from(), "67");
    EXPECT_EQ(center().getOpenApiKey(), bundle.stringForInfoDictionaryKey("OpenAPIKey_iPhone"));
}

TEST_F(Configuration, SmallTextsNetworkAndTime)
{
    EXPECT_EQ(ConfigurationCenter::getVideoQualityDesc(2), "高清");
    EXPECT_EQ(ConfigurationCenter::getVideoQualityDesc(3), "");
    auto& monitor = platform::NetworkMonitor::shared();
    monitor.setStatus(platform::NotReachable);
    EXPECT_EQ(center().currentReachabilityStatus(), platform::NotReachable);
    // "1" is given for Wi-Fi alone; being offline and being on the mobile network give the same
    // "2".
    EXPECT_EQ(center().getInitNetWorkParams(), "2");
    monitor.setStatus(platform::ReachableViaWWAN);
    EXPECT_EQ(center().getInitNetWorkParams(), "2");
    monitor.setStatus(platform::ReachableViaWiFi);
    EXPECT_EQ(center().getInitNetWorkParams(), "1");
    // The two values count from 1970 and from 2001. The 31 years between hold 11323 days, which at
    // 86400 seconds each makes 978307200.
    EXPECT_DOUBLE_EQ(ConfigurationCenter::applicationLaunchTimestampSince1970()
                         - ConfigurationCenter::applicationLaunchTimestamp(),
                     978307200.0);
    // Two calls must agree, so the launch time is fixed once and not read from the clock at each
    // call.
    EXPECT_EQ(ConfigurationCenter::applicationLaunchTimestamp(), ConfigurationCenter::applicationLaunchTimestamp());

    // 09:00 of the device's zone is the same instant's wall clock in the other zone.
    const QTimeZone target(8 * 3600);
    const QDateTime now = QDateTime::currentDateTime();
    // For a device one hour ahead of UTC the shift is 28800 - 3600 = 25200 seconds, which turns
    // 09:00 into 16:00. `QTime` wraps at midnight, so a shift into another day still gives a valid
    // time.
    const int shift = target.offsetFromUtc(now) - QTimeZone::systemTimeZone().offsetFromUtc(now);
    const QString expected = QTime(9, 0).addSecs(shift).toString("HH:mm");
    EXPECT_EQ(ConfigurationCenter::convertLocalDateStringInDifferentTimeZoneWithDateString("09:00", "HH:mm", target),
              expected);
}

TEST_F(Configuration, CarrierNeedsAllThreeValues)
{
    auto& facts = platform::Device::current().mutableFacts();
    facts.carrierName = "Carrier";
    facts.carrierMobileNetworkCode = "01";
    // Name and network code are there but the country code is not, and the name stays null: the
    // three are taken together or not at all.
    center().updateSimCardInfo();
    EXPECT_TRUE(center().providerName().isNull());
    facts.carrierMobileCountryCode = "460";
    center().updateSimCardInfo();
    EXPECT_EQ(center().providerName(), "Carrier");
    EXPECT_EQ(center().providerMobieCountryCode(), "460");
}

TEST_F(Configuration, UserIdsFollowTheSystemVersion)
{
    auto& facts = platform::Device::current().mutableFacts();
    facts.systemVersion = "6.1";
    // Forgets how an earlier identifier was made, so that the type read below belongs to the one
    // made here.
    UniqueIdentifier::resetUniqueGlobalDeviceIdentifierGenerateType();
    EXPECT_EQ(center().userID(), UniqueIdentifier::uniqueGlobalDeviceIdentifier());
    EXPECT_GE(center().userIDGenerateType(), 0);
    EXPECT_LE(center().userIDGenerateType(), 2);

    // Legacy tablet: the user-defaults id moves into the settings file.
    platform::UserDefaults::standard().setObject(QString("abc"), "userID");
    // Reading the old identifier is what moves it, so the file is checked only after this call.
    EXPECT_EQ(center().oldUserID(), "abc");
    EXPECT_EQ(settingsFile().value("userID").toString(), "abc");

    facts.systemVersion = "7.0";
    // Type 3 stands for the vendor identifier used from this system version on; the older ways of
    // making one give 0 to 2.
    EXPECT_EQ(center().userIDGenerateType(), 3);
    EXPECT_EQ(center().userID(), facts.identifierForVendor);
    EXPECT_EQ(QUuid::fromString(center().userID()).isNull(), false);
}

TEST_F(Configuration, SettingsGetTheirDefaultsOnFirstRead)
{
    // Has to come before the first use of the center, because creating it writes the
    // server-controlled values to this file.
    EXPECT_FALSE(QFile::exists(ConfigurationCenter::userSettingsFilePath()));
    EXPECT_FALSE(center().shouldAllowAutoUpload());
    // The getter has stored the default it answered with, so the second read below finds a value
    // in the file.
    EXPECT_EQ(settingsFile().value("autoUpload"), QVariant(false));
    EXPECT_FALSE(center().shouldAllowAutoUpload());
    EXPECT_EQ(center().pushStartHour(), "9:00");
    EXPECT_EQ(settingsFile().value("pushStartHour").toString(), "9:00");
    EXPECT_EQ(center().defaultPlayQuality(), 2);
    EXPECT_DOUBLE_EQ(center().playURLsExpiringTimeInterval(), 18000.0);
    // Creating the configuration wrote the five server-controlled values too;
    // the expiry interval is both one of them and one of the settings read.
    const QStringList readSettings{"autoUpload", "pushStartHour", "defualtQuality", "playURLsExpiringTimeInterval"};
    const QStringList serverControlled{"initAdvertLoadTimeLimit", "isShowInitPicAdvert", "kShowRurodAvuvu",
                                       "playURLsExpiringTimeInterval", "uploadTimeInterval"};
    // Four read and five server-controlled keys share one, which leaves eight. They are sorted
    // because a QVariantMap returns its keys in order.
    QStringList expectedKeys = readSettings + serverControlled;
    expectedKeys.removeDuplicates();
    expectedKeys.sort();
    EXPECT_EQ(settingsFile().keys(), expectedKeys);

    // An empty text counts as unset; any stored value converts by its integer value.
    EXPECT_TRUE(platform::plist::writeFile(ConfigurationCenter::userSettingsFilePath(),
                                           QVariantMap{{"pushEndHour", QString("")}, {"defualtQuality", QString("4")}}));
    // The empty text is replaced in the file by the default, while the "4" next to it is a text
    // that converts to the number 4.
    EXPECT_EQ(center().pushEndHour(), "22:00");
    EXPECT_EQ(settingsFile().value("pushEndHour").toString(), "22:00");
    EXPECT_EQ(center().defaultPlayQuality(), 4);

    // A damaged file reads as absent and is replaced.
    QFile damaged(ConfigurationCenter::userSettingsFilePath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a property list");
    damaged.close();
    EXPECT_TRUE(center().wantReceivePush());
    EXPECT_EQ(settingsFile().value("wantReceivePush"), QVariant(true));
}

TEST_F(Configuration, SettersStoreAndPostTheirNotifications)
{
    // Declared before the tokens and so destroyed after them, since the callbacks write into it by
    // reference.
    QStringList posted;
    auto& nc = platform::NotificationCenter::defaultCenter();
    std::vector<platform::ObserverToken> tokens;
    for (const char* name : {"autoUploadNoti", "uploadViaCharging", "uploadViaWifi", "hugeFlowActionStatus"})
        tokens.push_back(nc.addObserver(name, nullptr, [&](const platform::Notification& n) { posted << n.name; }));

    center().setShouldAllowHugeFlowActionVia3G(true);
    EXPECT_TRUE(posted.isEmpty());
    // This flag posts its notice when it is switched off; switching it on, just before, posted
    // nothing.
    center().setShouldAllowHugeFlowActionVia3G(false);
    center().setShouldAllowAutoUpload(true);
    center().setOnlyUploadViaCharging(true);
    center().setOnlyUploadViaWifi(false);
    EXPECT_EQ(posted, QStringList({"hugeFlowActionStatus", "autoUploadNoti", "uploadViaCharging", "uploadViaWifi"}));
    EXPECT_FALSE(center().onlyUploadViaCharging());
    EXPECT_EQ(settingsFile().value("onlyUploadViaCharing"), QVariant(true));
    EXPECT_TRUE(center().shouldAllowAutoUpload());

    // The whole file is replaced, so the stored flag is the same for both checks and the idiom
    // alone changes the answer.
    EXPECT_TRUE(platform::plist::writeFile(ConfigurationCenter::userSettingsFilePath(), QVariantMap{{"autolock", true}}));
    EXPECT_FALSE(center().shouldDisableAutoLockDuringDownload());
    platform::Device::current().mutableFacts().idiom = platform::InterfaceIdiom::Phone;
    EXPECT_TRUE(center().shouldDisableAutoLockDuringDownload());

    // A null text removes the key instead of storing an empty value, and an identifier made of
    // spaces is not stored either.
    center().setPushStartHour(QString());
    EXPECT_FALSE(settingsFile().contains("pushStartHour"));
    center().saveUserID("   ");
    EXPECT_FALSE(settingsFile().contains("userID"));
    EXPECT_EQ(center().getUserIDFormUniversalLocation(), "");
}

TEST_F(Configuration, ConcurrentUpdatesFromTwoThreadsAreAllKept)
{
    constexpr int perThread = 40;
    // Each call changes one key in a file that is read and written as a whole. If two updates
    // overlapped, the later write would drop the other thread's key.
    auto writer = [this](const char* prefix) {
        for (int i = 0; i < perThread; ++i)
            center().setIntValueInUserInfoPathWithValueKey(QStringLiteral("%1%2").arg(prefix).arg(i), i);
    };
    std::thread first(writer, "a"), second(writer, "b");
    first.join();
    second.join();
    const QVariantMap file = settingsFile();
    // Besides the five server-controlled values written at load.
    const int serverControlledCount = 5;
    // The prefixes keep the 40 keys of each thread apart, so one lost update would show: 80 + 5 =
    // 85.
    EXPECT_EQ(file.size(), 2 * perThread + serverControlledCount);
    EXPECT_EQ(file.value("b39").toInt(), 39);
}

TEST_F(Configuration, PreviousVersionFileAndFallbacks)
{
    EXPECT_TRUE(center().prevVersion().isNull());
    platform::UserDefaults::standard().setObject(QString("3.0"), "previous software version");
    // With nothing in the settings yet, the version is taken from the key in the user defaults.
    EXPECT_EQ(center().prevVersion(), "3.0");
    center().setPrevVersion("3.5");
    center().setPrevPartner("88");
    // The stored "3.5" now wins, although "3.0" is still in the user defaults.
    EXPECT_EQ(center().prevVersion(), "3.5");
    EXPECT_EQ(center().prevPartner(), "88");
    // Loaded again so that the new-user answer is taken with a previous version already stored.
    center().load();
    EXPECT_FALSE(center().isNewUser());
}

} // namespace
