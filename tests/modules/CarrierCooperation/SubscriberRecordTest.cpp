// The subscriber record's saved form, the dormant answers of the address
// check, its cache on the virtual clock, and the hot-spot account store.
#include "modules/CarrierCooperation/CarrierCooperation/CarrierCooperationManager.h"
#include "modules/CarrierCooperation/CarrierCooperation/MobilePhoneItem.h"
#include "modules/KeychainMananger/KeychainMananger/KeychainItemWrapper.h"
#include "modules/KeychainMananger/KeychainMananger/KeychainMgr.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkMonitor.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Covers what the carrier code remembers about a subscriber and where it keeps it. MobilePhoneItem
// goes to a property list and back, and CarrierCooperationManager takes the saved record up when
// it is created, so a test that needs one saves it before asking for the manager. The manager also
// keeps converted addresses for a limited time and posts the answers to those waiting. KeychainMgr
// keeps the hot-spot account in a Keychain item.
class SubscriberRecordTest : public ::testing::Test {
protected:
    testing_support::TemporaryHome home;
};

} // namespace

TEST_F(SubscriberRecordTest, RecordRoundTripsThroughItsPrivateFile)
{
    MobilePhoneItem fresh;
    EXPECT_EQ(fresh.currentCarrier, 0);
    // -1 stands for a state not yet known, which differs from the 0 a stored record may hold.
    EXPECT_EQ(fresh.mobilePhoneNumberState, -1);
    EXPECT_EQ(fresh.mobilePhoneSubscribeState, CarrierSubscribeState::Unknown);
    EXPECT_FALSE(fresh.isWapNetwork);
    // Nothing has been saved in this temporary home, so there is no record rather than an empty
    // one.
    EXPECT_EQ(MobilePhoneItem::getLastLoginedMobilePhoneItem(), nullptr);

    // Saved without a number: the number reads back as the empty text.
    fresh.saveAsLastLoginedMobilePhoneItem();
    auto loaded = MobilePhoneItem::getLastLoginedMobilePhoneItem();
    ASSERT_TRUE(loaded);
    // The number was null when saved and is empty but not null when read: the key is in the file.
    // The record further down that lacks the key reads back as null.
    EXPECT_FALSE(loaded->mobilePhoneNumber.isNull());
    EXPECT_TRUE(loaded->mobilePhoneNumber.isEmpty());

    MobilePhoneItem record;
    record.currentCarrier = 2;
    record.mobilePhoneNumber = u"13012345678"_s;
    record.mobilePhoneNumberEncrypted = u"c2VjcmV0"_s;
    record.mobilePhoneNumberState = 0;
    record.mobilePhoneSubscribeState = CarrierSubscribeState::Subscribed;
    // This field and the base address get values unlike their defaults, to show that they are not
    // saved.
    record.isWapNetwork = true;
    record.netPhoneNumberReuqestBaseUrl = u"http://127.0.0.1/x"_s;
    record.saveAsLastLoginedMobilePhoneItem();
    loaded = MobilePhoneItem::getLastLoginedMobilePhoneItem();
    ASSERT_TRUE(loaded);
    // The dictionary leaves out the two unsaved fields, so the records compare equal although the
    // next two checks find those fields back at their defaults.
    EXPECT_EQ(loaded->toDictionary(), record.toDictionary());
    EXPECT_FALSE(loaded->isWapNetwork);
    EXPECT_TRUE(loaded->netPhoneNumberReuqestBaseUrl.isNull());
    // Reads the file itself. The key names, spelled as they are, belong to the saved form;
    // changing one would lose that value from records already stored.
    const QVariantMap onDisk = platform::plist::readFile(MobilePhoneItem::lastLoginPath())->toMap();
    EXPECT_EQ(onDisk.value(u"kMobilePhoneNumber"_s), u"13012345678"_s);
    EXPECT_EQ(onDisk.value(u"kMobilePhoneSubscirbeState"_s), 1);
    // It holds a phone number: the user alone may read it.
    EXPECT_EQ(QFile::permissions(MobilePhoneItem::lastLoginPath()) & 0x0077, 0);
    // Qt reports the owner's rights and the current user's rights separately. The file belongs to
    // the user running the test, so reading and writing appear in both sets, and nothing else may
    // be set.
    EXPECT_EQ(QFile::permissions(MobilePhoneItem::lastLoginPath()),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    // A missing package state reads as 0; an array is no record.
    ASSERT_TRUE(platform::plist::writeFile(MobilePhoneItem::lastLoginPath(),
                                           QVariantMap{{u"kCurrentCarrier"_s, 2}}));
    // The file holds only the carrier. The state becomes 0, NotSubscribed, and not the -1 of a
    // fresh item, while the number stays null.
    loaded = MobilePhoneItem::getLastLoginedMobilePhoneItem();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->mobilePhoneSubscribeState, CarrierSubscribeState::NotSubscribed);
    EXPECT_TRUE(loaded->mobilePhoneNumber.isNull());
    ASSERT_TRUE(platform::plist::writeFile(MobilePhoneItem::lastLoginPath(), QVariantList{1, 2}));
    EXPECT_EQ(MobilePhoneItem::getLastLoginedMobilePhoneItem(), nullptr);
}

// Carrier, number, package and cellular network are all in place, so only the fact that the
// manager was not started can explain the answers below.
TEST_F(SubscriberRecordTest, UnstartedManagerLeavesEveryAddressUnchanged)
{
    MobilePhoneItem record;
    record.currentCarrier = 2;
    record.mobilePhoneNumber = u"13012345678"_s;
    record.mobilePhoneNumberState = 0;
    record.mobilePhoneSubscribeState = CarrierSubscribeState::Subscribed;
    // Saved before the manager is first asked for, because the manager's record is expected to
    // come from this file.
    record.saveAsLastLoginedMobilePhoneItem();
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWWAN);
    auto manager = CarrierCooperationManager::sharedInstance();
    EXPECT_EQ(manager->currentMobilePhoneItem()->mobilePhoneSubscribeState, CarrierSubscribeState::Subscribed);
    EXPECT_EQ(manager->getCurrentCarrier(), 2);
    EXPECT_FALSE(manager->isStarted());
    EXPECT_FALSE(manager->carrierMasterSwitch());
    EXPECT_FALSE(manager->shouldRequestCUUrl());
    // A file, a live stream, an empty address and a null one all come back unchanged, and none of
    // them is put on the waiting list checked next.
    for (const QString& url : {u"http://127.0.0.1/v.mp4"_s, u"http://127.0.0.1/live/1.m3u8"_s, u""_s, QString()})
        EXPECT_EQ(manager->judgeToWaitChinaUnicomUrlNotificationWithUrl(url, u"t"_s), CarrierUrlWait::Unchanged);
    EXPECT_TRUE(manager->urlsShouldRequest().isEmpty());
    EXPECT_FALSE(manager->shouldIgnore3GAlert());
    EXPECT_FALSE(manager->shouldShowCarrierInfoInUserSpace());
    // The monitor is shared by the process, so the network is set back for the tests that follow.
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
}

TEST_F(SubscriberRecordTest, CacheHoldsFor1799SecondsAndAnswersArePosted)
{
    auto& clock = platform::Scheduler::shared();
    clock.useVirtualTime();
    auto manager = CarrierCooperationManager::sharedInstance();
    manager->cacheFinalUrl(u"http://a/1.mp4"_s, u"http://free/1.mp4"_s);
    // A null result is remembered too, as the empty text. A caller can thus tell an address known
    // to have no conversion, which is empty, from one not in the cache, which is null.
    manager->cacheFinalUrl(u"http://a/2.mp4"_s, QString());
    clock.advance(1799);
    EXPECT_EQ(manager->getCachedFinalUrlByOriUrl(u"http://a/1.mp4"_s), u"http://free/1.mp4"_s);
    EXPECT_EQ(manager->getCachedFinalUrlByOriUrl(u"http://a/2.mp4"_s), u""_s);
    EXPECT_FALSE(manager->getCachedFinalUrlByOriUrl(u"http://a/2.mp4"_s).isNull());
    // At 1799 seconds the entry still holds; one second more, at 1800, and it reads as null, like
    // an address that was never cached.
    clock.advance(1);
    EXPECT_TRUE(manager->getCachedFinalUrlByOriUrl(u"http://a/1.mp4"_s).isNull());
    EXPECT_TRUE(manager->getCachedFinalUrlByOriUrl(u"http://a/3.mp4"_s).isNull());
    // Cached afresh, so that its absence below comes from the removal and not from its age.
    manager->cacheFinalUrl(u"http://a/1.mp4"_s, u"http://free/1.mp4"_s);
    manager->removeCachedFinalUrlForUrl(QString());
    manager->removeCachedFinalUrlForUrl(u"http://a/1.mp4"_s);
    EXPECT_TRUE(manager->getCachedFinalUrlByOriUrl(u"http://a/1.mp4"_s).isNull());

    QList<QVariantMap> answers;
    // The callback writes to answers by reference; answers is declared first and so outlives the
    // token.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(kNotificationMobilePhoneUpdateChinaUnicomUrlFinishNotification), nullptr,
        [&](const platform::Notification& n) { answers << n.userInfo; });
    manager->postUpdateUrlFinishNotificationWithUrl(u"http://a/1.mp4"_s, QString());
    manager->postUpdateUrlFinishNotificationWithUrl(u"http://a/1.mp4"_s, u"http://free/1.mp4"_s);
    ASSERT_EQ(answers.size(), 2);
    // The maps are compared whole: a failure carries reason 3 and has no finalUrl key at all,
    // while a success carries reason 0 and the address.
    EXPECT_EQ(answers[0], (QVariantMap{{u"orignUrl"_s, u"http://a/1.mp4"_s}, {u"failedReason"_s, 3}}));
    EXPECT_EQ(answers[1], (QVariantMap{{u"orignUrl"_s, u"http://a/1.mp4"_s},
                                       {u"failedReason"_s, 0},
                                       {u"finalUrl"_s, u"http://free/1.mp4"_s}}));
    // A failure broadcast with nothing waiting still announces its end.
    int finished = 0;
    auto token2 = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(kNotificationMobilePhoneUrlUpdateFinish), nullptr,
        [&](const platform::Notification&) { ++finished; });
    // No address is waiting, so the count of answers stays at 2 and only the closing notification
    // comes. The reason passed in does not show up in urlFailedReason, which stays 0.
    manager->failWaitingUrls(CarrierCooperationManager::ReasonNoNumber);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(answers.size(), 2);
    EXPECT_EQ(manager->urlFailedReason(), 0);
}

TEST_F(SubscriberRecordTest, HotSpotAccountLivesInKeychainItemsOfTheBundle)
{
    KeychainMgr keychain;
    // A null name gives no item, while asking for the same name twice gives the same object, so
    // its users share one state.
    EXPECT_EQ(keychain.getKeychainItem(QString()), nullptr);
    EXPECT_EQ(keychain.getKeychainItem(u"a"_s), keychain.getKeychainItem(u"a"_s));
    EXPECT_TRUE(keychain.getCMCCWifiAccount().isNull());
    // An account without a password is not saved, not even in part: the account still reads as
    // null.
    keychain.saveCMCCWifiAccount(u"user1"_s, QString());
    EXPECT_TRUE(keychain.getCMCCWifiAccount().isNull());
    keychain.saveCMCCWifiAccount(u"user1"_s, u"pa55"_s);

    // The Keychain name is the bundle identifier followed by a fixed text. A change to either part
    // would leave accounts already saved out of reach.
    const QString key = platform::Bundle::main().bundleIdentifier() + u"--quma cmcc wifi account and password."_s;
    EXPECT_EQ(keychain.getKeychainItem(KeychainMgr::kHotSpotItemName)->identifier(), key);
    ASSERT_TRUE(platform::Keychain::shared().item(key));
    // A second manager has nothing in memory from the first, so what it returns must come from the
    // Keychain.
    KeychainMgr again;
    EXPECT_EQ(again.getCMCCWifiAccount(), u"user1"_s);
    EXPECT_EQ(again.getCMCCWifiPassword(), u"pa55"_s);
    again.clearCMCCWifiInfo();
    EXPECT_FALSE(platform::Keychain::shared().item(key));
    // The first manager must also see the account gone, although the second one cleared it.
    EXPECT_TRUE(keychain.getCMCCWifiPassword().isNull());
}

// These numbers are written to the record file and to the user defaults, so they are a storage
// format: renumbering the enumerators would make saved states read as different ones.
TEST_F(SubscriberRecordTest, PackageStatesKeepTheirNumbersWhereTheyAreStored)
{
    const QList<std::pair<CarrierSubscribeState, int>> states = {{CarrierSubscribeState::Unknown, -1},
                                                                 {CarrierSubscribeState::NotSubscribed, 0},
                                                                 {CarrierSubscribeState::Subscribed, 1},
                                                                 {CarrierSubscribeState::Cancelled, 2}};
    auto manager = CarrierCooperationManager::sharedInstance();
    for (const auto& [state, number] : states) {
        SCOPED_TRACE(number);
        EXPECT_EQ(int(state), number);
        MobilePhoneItem record;
        record.mobilePhoneSubscribeState = state;
        record.saveAsLastLoginedMobilePhoneItem();
        const QVariantMap onDisk = platform::plist::readFile(MobilePhoneItem::lastLoginPath())->toMap();
        EXPECT_EQ(onDisk.value(u"kMobilePhoneSubscirbeState"_s), number);
        EXPECT_EQ(MobilePhoneItem::getLastLoginedMobilePhoneItem()->mobilePhoneSubscribeState, state);
        // The local state is kept apart from the record, in the user defaults under its own key,
        // and has to come back as the same enumerator.
        manager->setLocalNumberSubscribe(state);
        EXPECT_EQ(platform::UserDefaults::standard().integerForKey(u"kLocalCUMNumberSubscribe"_s), number);
        EXPECT_EQ(manager->getLocalNumberSubscribe(), state);
        // Cancelled, 2, counts as subscribed just as 1 does; -1 and 0 do not.
        EXPECT_EQ(MobilePhoneItem::isSubscribed(state), number == 1 || number == 2);
    }
    // A number an answer carries outside these is kept as it came.
    manager->setLocalNumberSubscribe(CarrierSubscribeState(5));
    EXPECT_EQ(int(manager->getLocalNumberSubscribe()), 5);
    EXPECT_FALSE(MobilePhoneItem::isSubscribed(manager->getLocalNumberSubscribe()));
}
