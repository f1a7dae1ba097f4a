// The started cooperation against the sample service's operator routes: the
// carrier check, the number lookup, the package state, conversions with their
// answers and cache, the failure reasons and the offer alerts.
#include "modules/CarrierCooperation/CarrierCooperation/CarrierCooperationManager.h"
#include "modules/CarrierCooperation/CarrierCooperation/OAuthManager.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/SampleServiceFixture.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "routes/carrier.h"
#include "routes/endpoints.h"
#include "support/RequestWaits.h"
#include "support/ScreenPictures.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testing_support::runUntil;

namespace {

// Puts the device on mobile data with a partner SIM and records what the manager posts. A test
// usually adjusts the route settings or the cached defaults, calls start(), asks for an address
// and compares the collected answers with answer() and finish().
class CarrierServiceTest : public SampleServiceFixture {
protected:
    void SetUp() override
    {
        // The wrapper stops this SetUp when the base one fails; a plain call would carry on
        // without a running service.
        ASSERT_NO_FATAL_FAILURE(SampleServiceFixture::SetUp());
        // The tests compare absolute hit counts, so counters and settings must start fresh.
        sample::carrier::reset();
        sample::endpoints::resetRequests();
        platform::ui::Application::shared().resetForTesting();
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        platform::ui::Application::shared().becomeActive();
        // A SIM of the partner operator (network code "01").
        auto facts = platform::Device::current().facts();
        // The device is shared by the whole process, so its facts are kept for TearDown to put
        // back.
        savedFacts = facts;
        facts.carrierName = u"partner"_s;
        facts.carrierMobileCountryCode = u"460"_s;
        facts.carrierMobileNetworkCode = u"01"_s;
        platform::Device::current().setFacts(facts);
        auto& config = ConfigurationCenter::sharedCenter();
        // Comes after setFacts so that the configuration is refreshed with the SIM set above.
        config.updateSimCardInfo();
        // Only the first of these two switches is on. The regional offer tests do not depend on
        // detection: they set currentCarrier to 1 on the record by hand.
        config.setCarrierCooperationCNUnicomMasterSwitch(true);
        config.setCarrierCooperationSHUnicomMasterSwitch(false);
        config.setIsCMUBusinessChanged(false);
        // Conversion is a matter of mobile data; on Wi-Fi the manager hands addresses back
        // unchanged, as ConversionsAnswerEachAddressOnce checks.
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWWAN);
        auto& center = platform::NotificationCenter::defaultCenter();
        // Answers for single addresses and the closing "finish" go into the same list, so a test
        // can check their order as well as their content.
        tokens.push_back(center.addObserver(
            QString::fromUtf8(kNotificationMobilePhoneUpdateChinaUnicomUrlFinishNotification), nullptr,
            [this](const platform::Notification& n) { answers << n.userInfo; }));
        tokens.push_back(center.addObserver(QString::fromUtf8(kNotificationMobilePhoneUrlUpdateFinish), nullptr,
                                            [this](const platform::Notification&) {
                                                answers << QVariantMap{{u"finish"_s, true}};
                                            }));
        for (const char* name : {kShowPurchaseDialogNotification, kClosePurchaseDialogNotification,
                                 kNotificationDidGotCarrierType})
            tokens.push_back(center.addObserver(QString::fromUtf8(name), nullptr,
                                                [this](const platform::Notification& n) { events << n.name; }));
    }
    void TearDown() override
    {
        // Dropped first, so that nothing posted while the service ends is written into the lists
        // of a finished test.
        tokens.clear();
        manager()->endService();
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        platform::Device::current().setFacts(savedFacts);
        window.reset();
        // Objects given to deleteLater wait for an event loop; sending the events here destroys
        // them before the base fixture is torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SampleServiceFixture::TearDown();
        platform::ui::Application::shared().resetForTesting();
    }
    static std::shared_ptr<CarrierCooperationManager> manager() { return CarrierCooperationManager::sharedInstance(); }
    void start()
    {
        // The switch notification follows startService, so whatever that call subscribes is in
        // place to receive it.
        manager()->startService();
        platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kNotificationGotCarrierCooperationSwitch));
    }
    QString url(const QString& path) const { return QString::fromStdString(service.baseUrl()) + path; }
    static QVariantMap answer(const QString& source, int reason, const QString& finalUrl = {})
    {
        // The comparison is of whole maps, so leaving finalUrl out for an empty argument also
        // demands that a failed answer has no such key. For example, answer(video, 1) is just
        // orignUrl = video and failedReason = 1.
        QVariantMap info{{u"orignUrl"_s, source}, {u"failedReason"_s, reason}};
        if (!finalUrl.isEmpty())
            info.insert(u"finalUrl"_s, finalUrl);
        return info;
    }
    static QVariantMap finish() { return {{u"finish"_s, true}}; }
    // A device already known as a national subscriber with a number cached this month.
    void knownSubscriber(int cachedState)
    {
        // A negative cachedState leaves the package state unwritten, for a number that is known
        // with a state that is not. In these tests 0 goes with NotSubscribed, 1 with Subscribed
        // and 2 with Cancelled.
        auto& defaults = platform::UserDefaults::standard();
        defaults.setBool(true, u"kHasBeenCUIndeedKey"_s);
        defaults.setObject(u"13012345678"_s, u"kLocalCUMNumber"_s);
        defaults.setObject(u"ZW5j"_s, u"kEncryptedLocalCUMNumber"_s);
        // The month is taken from the scheduler's clock, not the system's, so that it also fits
        // under virtual time. Another month here makes the manager look the number up again.
        defaults.setObject(platform::Scheduler::shared().currentDate().toLocalTime().toString(u"yyyy-MM"_s),
                           u"kLocalCUMNumberSaveTime"_s);
        if (cachedState >= 0)
            defaults.setInteger(cachedState, u"kLocalCUMNumberSubscribe"_s);
    }
    // Taps the button of the open alert and waits until that alert has left the screen.
    static void tapAndWait(const QString& title)
    {
        // A QPointer turns null when the alert is destroyed, so the wait below can test it without
        // touching a dead object.
        QPointer<M9AlertView> shown = manager()->currentAlert();
        // A failed ASSERT leaves only this helper; callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that the test stops too.
        ASSERT_TRUE(platform::ui::uitest::tap(platform::ui::uitest::findButtonWithTitle(title)));
        // The alert counts as gone once it is destroyed, has no superview or is hidden. Under
        // virtual time nothing timed moves by itself, so each round advances the clock by 0.1
        // seconds.
        ASSERT_TRUE(runUntil([&] {
            if (platform::Scheduler::shared().isVirtual())
                platform::Scheduler::shared().advance(0.1);
            return !shown || !shown->superview() || shown->isHidden();
        }));
    }
    // Answers the open alert with the button of that title, as a tap does.
    static void press(const QString& title)
    {
        // Calls the alert's click handler directly, without finding a view on screen and without
        // waiting for the alert to leave.
        M9AlertView* alert = manager()->currentAlert();
        ASSERT_TRUE(alert);
        for (int i = 0; i < alert->callbackCount(); ++i)
            if (alert->buttonTitleAtIndex(i) == title) {
                // Return at once after the click: its handler may open another alert or let this
                // one go, so the loop must not look at it again.
                alert->alertViewClickedButtonAtIndex(alert, i);
                return;
            }
        FAIL() << "no button " << title.toStdString();
    }
    // The update is already marked as running when start() returns, so waiting for this after
    // start() waits for the whole refresh.
    bool idle() const { return !manager()->isUpdatingMobilePhoneNumberAndSubscribeState(); }

    std::unique_ptr<platform::ui::Window> window;
    platform::DeviceFacts savedFacts;
    std::vector<platform::ObserverToken> tokens;
    // Holds both address answers and finish markers, in the order in which they were posted.
    QList<QVariantMap> answers;
    QStringList events;
};

} // namespace

TEST_F(CarrierServiceTest, NewSubscriberIsDetectedAndItsAddressesConverted)
{
    auto& clock = platform::Scheduler::shared();
    // Set before start(), so that the timers of the manager run on the virtual clock from the
    // beginning.
    clock.useVirtualTime();
    start();
    EXPECT_TRUE(manager()->carrierMasterSwitch());
    EXPECT_TRUE(manager()->isUpdatingMobilePhoneNumberAndSubscribeState());
    // While the carrier check runs, a caller waits.
    const QString video = url(u"/v/1.mp4"_s);
    // Both calls are told to wait, but the address is queued once: the second finds it already
    // there, which keeps urlsShouldRequest() at 1.
    EXPECT_EQ(manager()->judgeToWaitChinaUnicomUrlNotificationWithUrl(video, u"片名"_s), CarrierUrlWait::Requested);
    EXPECT_EQ(manager()->judgeToWaitChinaUnicomUrlNotificationWithUrl(video, u"片名"_s), CarrierUrlWait::Requested);
    EXPECT_EQ(manager()->urlsShouldRequest().size(), 1);
    ASSERT_TRUE(runUntil([&] { return events.contains(u"kNotificationDidGotCarrierType"_s); }));
    EXPECT_EQ(manager()->getCurrentCarrier(), 2);
    EXPECT_EQ(sample::carrier::hits("/ipcheck"), 1);
    EXPECT_TRUE(manager()->hasBeenCUM());
    // The address information need not be there yet when the carrier type is announced, so it gets
    // a wait of its own.
    ASSERT_TRUE(runUntil([&] { return !manager()->ipInfo().isEmpty(); }));
    EXPECT_EQ(manager()->ipInfo(), u"10.20.30.40"_s);

    // Two seconds later the welcome offer.
    EXPECT_EQ(manager()->currentAlert(), nullptr);
    // No alert can appear before this line however slow the requests were, since only advance()
    // moves the clock.
    clock.advance(2.0);
    M9AlertView* welcome = manager()->currentAlert();
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->title(), u"温馨提示"_s);
    const QString picture = testing_support::saveScreenPicture(u"carrier-welcome-offer"_s);
    ASSERT_FALSE(picture.isEmpty());
    // The mark is set by showing the offer, not by answering it: no button has been tapped yet.
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(u"kChinaUnicomAlert"_s), u"done"_s);
    EXPECT_FALSE(manager()->shouldShowChinaUnicomAlert());

    // Declined: the refresh looks the number up and asks the package state.
    ASSERT_TRUE(platform::ui::uitest::tap(platform::ui::uitest::findButtonWithTitle(u"取消"_s)));
    // The address queued at the top has waited through the carrier check and the welcome offer; it
    // was queued once, so one answer is expected.
    ASSERT_TRUE(runUntil([&] { return answers.size() == 1; }));
    auto record = manager()->currentMobilePhoneItem();
    EXPECT_EQ(record->mobilePhoneNumber, u"13012345678"_s);
    // State 0 goes with a number that was found; compare 2 in the test where the carrier check
    // finds no operator.
    EXPECT_EQ(record->mobilePhoneNumberState, 0);
    EXPECT_EQ(record->mobilePhoneSubscribeState, CarrierSubscribeState::Subscribed);
    EXPECT_EQ(sample::carrier::hits("/netNumber.do"), 1);
    EXPECT_EQ(sample::carrier::hits("/checkBjuser.do"), 1);
    // The answer carries the address as it was asked for, so that a caller can recognise its own,
    // and next to it the converted one: /v/1.mp4 becomes /carrier/free/1.mp4.
    EXPECT_EQ(answers[0], answer(video, 0, url(u"/carrier/free/1.mp4"_s)));
    EXPECT_EQ(MobilePhoneItem::getLastLoginedMobilePhoneItem()->mobilePhoneNumber, u"13012345678"_s);
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(u"kLocalCUMNumber"_s), u"13012345678"_s);
    // The number is kept as it was, in files the user alone may read.
    ASSERT_TRUE(platform::UserDefaults::standard().synchronize());
    // In Qt's permission flags the last two hex digits are group and other. 0x6600 passes, while
    // 0x6644 would leave 0x0044 and fail.
    EXPECT_EQ(QFile::permissions(platform::UserDefaults::standard().path()) & 0x0077, 0);
    EXPECT_EQ(QFile::permissions(MobilePhoneItem::lastLoginPath()) & 0x0077, 0);

    // Cached now; on a network change the cache is emptied.
    EXPECT_EQ(manager()->judgeToWaitChinaUnicomUrlNotificationWithUrl(video, {}), CarrierUrlWait::CachedReady);
    EXPECT_EQ(manager()->getCachedFinalUrlByOriUrl(video), url(u"/carrier/free/1.mp4"_s));
    EXPECT_TRUE(manager()->shouldRequestCUUrl());
    EXPECT_TRUE(manager()->shouldIgnore3GAlert());
    manager()->networkDidChange();
    // Null is asked for, not just empty, because a conversion that gave no address is remembered
    // too, as CachedEmpty in the next test shows.
    EXPECT_TRUE(manager()->getCachedFinalUrlByOriUrl(video).isNull());
    // The network change may have started another refresh; it is waited out so that it does not
    // run on into TearDown.
    ASSERT_TRUE(runUntil([&] { return idle(); }));
}

TEST_F(CarrierServiceTest, ConversionsAnswerEachAddressOnce)
{
    knownSubscriber(1);
    // Marks the welcome offer as already shown, so that no alert comes between the start and the
    // conversions.
    platform::UserDefaults::standard().setObject(u"done"_s, u"kChinaUnicomAlert"_s);
    start();
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    // A device already known as a subscriber skips the carrier check altogether.
    EXPECT_EQ(sample::carrier::hits("/ipcheck"), 0);
    EXPECT_EQ(manager()->mobilePhoneSubscribeState(), CarrierSubscribeState::Subscribed);

    // No address from the conversion: reason 6, and 3 from the cache after.
    auto settings = sample::carrier::settings();
    settings.convert = false;
    // settings is a copy, so a change reaches the service only through setSettings.
    sample::carrier::setSettings(settings);
    const QString plain = url(u"/v/2.mp4"_s);
    EXPECT_EQ(manager()->judgeToWaitChinaUnicomUrlNotificationWithUrl(plain, u"t"_s), CarrierUrlWait::Requested);
    ASSERT_TRUE(runUntil([&] { return answers.size() == 1; }));
    // takeFirst empties the list again, so each following wait for size 1 means exactly the next
    // answer.
    EXPECT_EQ(answers.takeFirst(), answer(plain, 6));
    EXPECT_EQ(manager()->judgeToWaitChinaUnicomUrlNotificationWithUrl(plain, u"t"_s), CarrierUrlWait::CachedEmpty);

    // A live stream is converted at the address it redirects to.
    settings.convert = true;
    sample::carrier::setSettings(settings);
    // Three addresses are involved: /carrier/live/ redirects to /carrier/cdn/, that one is
    // converted to /carrier/free/, and the answer still names the first as its original.
    const QString live = url(u"/carrier/live/ch1.m3u8"_s);
    EXPECT_EQ(manager()->judgeToWaitChinaUnicomUrlNotificationWithUrl(live, u"直播"_s), CarrierUrlWait::Requested);
    ASSERT_TRUE(runUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers.takeFirst(), answer(live, 0, url(u"/carrier/free/ch1.m3u8"_s)));
    EXPECT_EQ(sample::carrier::hits("/carrier/cdn/ch1.m3u8"), 1);

    // One that does not redirect is answered at once with reason 3.
    const QString fixed = url(u"/carrier/live-fixed/ch2.m3u8"_s);
    EXPECT_EQ(manager()->judgeToWaitChinaUnicomUrlNotificationWithUrl(fixed, {}), CarrierUrlWait::Requested);
    ASSERT_TRUE(runUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers.takeFirst(), answer(fixed, 3));
    EXPECT_TRUE(manager()->urlsShouldRequest().isEmpty());
    // One conversion for the refused address and one for the redirected stream. The cached repeat
    // and the stream without a redirect add none.
    EXPECT_EQ(sample::carrier::hits("/urltrans"), 2);

    // Wi-Fi: every address unchanged.
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    EXPECT_FALSE(manager()->shouldRequestCUUrl());
    // The failure cached for this address no longer matters: off mobile data the result is
    // Unchanged, not CachedEmpty.
    EXPECT_EQ(manager()->judgeToWaitChinaUnicomUrlNotificationWithUrl(plain, {}), CarrierUrlWait::Unchanged);
}

TEST_F(CarrierServiceTest, NotASubscriberFailsTheWaitingAddressesWithReasonOne)
{
    auto settings = sample::carrier::settings();
    // This provider answer leads to currentCarrier 0, where the default one of the first test
    // leads to 2.
    settings.providerAnswer = R"({"cooperator": 3})";
    sample::carrier::setSettings(settings);
    start();
    const QString video = url(u"/v/3.mp4"_s);
    // Asked straight after start(), while the carrier check is still open, so the address has to
    // wait and then shares the fate of the check.
    EXPECT_EQ(manager()->judgeToWaitChinaUnicomUrlNotificationWithUrl(video, {}), CarrierUrlWait::Requested);
    ASSERT_TRUE(runUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (QList<QVariantMap>{answer(video, 1), finish()}));
    auto record = manager()->currentMobilePhoneItem();
    EXPECT_EQ(record->currentCarrier, 0);
    EXPECT_EQ(record->mobilePhoneNumberState, 2);
    EXPECT_EQ(record->mobilePhoneSubscribeState, CarrierSubscribeState::Unknown);
    // With the check settled on no operator, the same address is no longer queued and the caller
    // plays it as it is.
    EXPECT_EQ(manager()->judgeToWaitChinaUnicomUrlNotificationWithUrl(video, {}), CarrierUrlWait::Unchanged);
}

TEST_F(CarrierServiceTest, CancelledSmsVerificationFailsWithReasonTwo)
{
    auto& clock = platform::Scheduler::shared();
    clock.useVirtualTime();
    knownSubscriber(-1);
    // Taking the number and its month away again leaves a device known as a subscriber but without
    // a number, so the carrier check is passed over and the number must be looked up.
    platform::UserDefaults::standard().removeObjectForKey(u"kLocalCUMNumber"_s);
    platform::UserDefaults::standard().removeObjectForKey(u"kLocalCUMNumberSaveTime"_s);
    auto settings = sample::carrier::settings();
    // Both lookups have to fail before the manager turns to the verification page; with a single
    // failure the second would find the number.
    settings.numberFailures = 2;
    sample::carrier::setSettings(settings);
    start();
    const QString video = url(u"/v/4.mp4"_s);
    EXPECT_EQ(manager()->judgeToWaitChinaUnicomUrlNotificationWithUrl(video, {}), CarrierUrlWait::Requested);
    ASSERT_TRUE(runUntil([&] { return sample::carrier::hits("/netNumber.do") == 1; }));
    ASSERT_TRUE(runUntil([&] {
        // The clock moves in small steps between which the real requests are served, so the retry
        // can come due without running far ahead of the service.
        testing_support::advanceWhileRequestsRest(0.1);
        return OAuthManager::defaultOAuthManager()->isAwaitingPage(OAuthManager::kPagePhoneNoQuery);
    }));
    EXPECT_EQ(sample::carrier::hits("/netNumber.do"), 2);
    // The address stays queued as long as the page is open, because the user may still verify the
    // number.
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_TRUE(OAuthManager::defaultOAuthManager()->handleOpenURL(u"qumavideo://cum/phonenoquery?canceled=1"_s));
    // The result of the page is acted on after a short delay on the scheduler, so the clock must
    // move before the answers are checked.
    clock.advance(0.4);
    EXPECT_EQ(answers, (QList<QVariantMap>{answer(video, 2), finish()}));
    // The text of this notification starts with a capital K, unlike the name of its constant.
    EXPECT_TRUE(events.contains(u"KClosePurchaseDialogNotification"_s));
}

TEST_F(CarrierServiceTest, UnknownPackageStateFailsWithReasonThree)
{
    knownSubscriber(-1);
    auto settings = sample::carrier::settings();
    // Without a payresult the package state cannot be told, even though play is true.
    settings.packageAnswer = R"({"play": true})";
    sample::carrier::setSettings(settings);
    start();
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    // The refresh after start() may post results of its own; they are dropped so that the list
    // begins with the request below.
    answers.clear();
    const QString video = url(u"/v/5.mp4"_s);
    EXPECT_EQ(manager()->mobilePhoneSubscribeState(), CarrierSubscribeState::Unknown);
    EXPECT_EQ(manager()->judgeToWaitChinaUnicomUrlNotificationWithUrl(video, {}), CarrierUrlWait::Requested);
    ASSERT_TRUE(runUntil([&] { return answers.size() >= 2; }));
    // Only the first two entries are fixed, the address answer and then the finish; more may have
    // arrived by the time the wait ends.
    EXPECT_EQ(answers.mid(0, 2), (QList<QVariantMap>{answer(video, 3), finish()}));
}

TEST_F(CarrierServiceTest, NationalOfferDeclinedFailsWithReasonFive)
{
    knownSubscriber(0);
    auto settings = sample::carrier::settings();
    settings.packageAnswer = R"({"play": false, "payresult": 0})";
    sample::carrier::setSettings(settings);
    start();
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    EXPECT_EQ(manager()->mobilePhoneSubscribeState(), CarrierSubscribeState::NotSubscribed);
    const QString video = url(u"/v/6.mp4"_s);
    EXPECT_EQ(manager()->judgeToWaitChinaUnicomUrlNotificationWithUrl(video, {}), CarrierUrlWait::Requested);
    // The offer opens inside the call above, so it can be checked without a wait.
    M9AlertView* offer = manager()->currentAlert();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->title(), u"Quma视频联通包月服务"_s);
    ASSERT_FALSE(testing_support::saveScreenPicture(u"carrier-national-offer"_s).isEmpty());
    ASSERT_TRUE(platform::ui::uitest::tap(platform::ui::uitest::findButtonWithTitle(u"下次提示"_s)));
    // The tap answers the queue directly: the refused address comes first, then the finish.
    EXPECT_EQ(answers, (QList<QVariantMap>{answer(video, 5), finish()}));
    EXPECT_FALSE(manager()->isRequestingSubcribeForChinaUnicom());

    // "不再提示": no further offer, the address is used unchanged.
    answers.clear();
    // Declining with "下次提示" holds for that one time, so the same address is queued again and
    // brings the offer back.
    EXPECT_EQ(manager()->judgeToWaitChinaUnicomUrlNotificationWithUrl(video, {}), CarrierUrlWait::Requested);
    ASSERT_TRUE(platform::ui::uitest::tap(platform::ui::uitest::findButtonWithTitle(u"不再提示"_s)));
    EXPECT_TRUE(ConfigurationCenter::sharedCenter().shouldNotShowCarrierSubscribeAlert());
    // A different address, so that neither the queue nor a cached entry can explain the result.
    EXPECT_EQ(manager()->judgeToWaitChinaUnicomUrlNotificationWithUrl(url(u"/v/7.mp4"_s), {}),
              CarrierUrlWait::Unchanged);
}

TEST_F(CarrierServiceTest, RegionalOfferAlertsAndOrderVerdicts)
{
    // The record is filled in by hand and start() is not called, which leads straight to the
    // regional offer without any detection.
    auto record = manager()->currentMobilePhoneItem();
    record->currentCarrier = 1;
    record->mobilePhoneNumber = u"13987654321"_s;
    record->mobilePhoneNumberState = 0;
    record->mobilePhoneSubscribeState = CarrierSubscribeState::NotSubscribed;
    const QString video = url(u"/v/8.mp4"_s);
    // The purchase needs a waiting address, or its failure would have nothing to answer with
    // reason 4.
    manager()->urlArrayAddObject(video, {});
    manager()->requestSubscribe();
    ASSERT_TRUE(manager()->currentAlert());
    ASSERT_FALSE(testing_support::saveScreenPicture(u"carrier-regional-offer"_s).isEmpty());
    // Buying takes two alerts. Waiting until the first has left keeps it out of the next picture
    // and out of the search for the next button.
    ASSERT_NO_FATAL_FAILURE(tapAndWait(u"购买"_s));
    ASSERT_TRUE(manager()->currentAlert());
    ASSERT_FALSE(testing_support::saveScreenPicture(u"carrier-regional-confirm"_s).isEmpty());
    // The partner's verdict "pay=0": the purchase failed.
    auto settings = sample::carrier::settings();
    settings.orderVerdict = 0;
    sample::carrier::setSettings(settings);
    ASSERT_NO_FATAL_FAILURE(tapAndWait(u"确定"_s));
    // The order goes over the network, so its outcome needs a wait, unlike a declined offer.
    ASSERT_TRUE(runUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(sample::carrier::hits("/netjifei/"), 1);
    EXPECT_EQ(answers, (QList<QVariantMap>{answer(video, 4), finish()}));
    ASSERT_TRUE(manager()->currentAlert());
    EXPECT_EQ(manager()->currentAlert()->message(), u"很抱歉！购买失败，请稍后重试"_s);
    ASSERT_FALSE(testing_support::saveScreenPicture(u"carrier-regional-failed"_s).isEmpty());
    ASSERT_TRUE(platform::ui::uitest::tap(platform::ui::uitest::findButtonWithTitle(u"确定"_s)));
    // Closing the failure alert must not answer the address again; the finish stays the last
    // entry.
    EXPECT_EQ(answers.last(), finish());
    EXPECT_EQ(record->mobilePhoneSubscribeState, CarrierSubscribeState::NotSubscribed);
}

TEST_F(CarrierServiceTest, FourFailedCarrierChecksEndAsNoOperator)
{
    auto& clock = platform::Scheduler::shared();
    clock.useVirtualTime();
    auto settings = sample::carrier::settings();
    // Simply more than the number of tries, so that each carrier check fails.
    settings.providerFailures = 100;
    sample::carrier::setSettings(settings);
    start();
    const QString video = url(u"/v/9.mp4"_s);
    EXPECT_EQ(manager()->judgeToWaitChinaUnicomUrlNotificationWithUrl(video, {}), CarrierUrlWait::Requested);
    ASSERT_TRUE(runUntil([&] {
        testing_support::advanceWhileRequestsRest(0.2);
        return events.contains(u"kNotificationDidGotCarrierType"_s);
    }));
    // One check and three repeats, after which the manager gives up and reports carrier 0.
    EXPECT_EQ(sample::carrier::hits("/ipcheck"), 4);
    EXPECT_EQ(manager()->getCurrentCarrier(), 0);
    // The outcome for a waiting address is the same as when the check succeeds but names no
    // partner.
    EXPECT_EQ(answers, (QList<QVariantMap>{answer(video, 1), finish()}));
}

TEST_F(CarrierServiceTest, CachedStatesDecideWhatIsAskedAgain)
{
    // The four fields after the name say what is cached and what the store would answer; the last
    // three say what must follow from it.
    struct Case {
        const char* name;
        bool earlierMonth;  // the number was cached in an earlier month
        int cachedState;
        bool stampedToday;  // the package state was cached today
        std::string answer; // the store's answer
        int lookups;
        int stateRequests;
        CarrierSubscribeState state;
    };
    using enum CarrierSubscribeState;
    // A subscription stamped today is taken from the cache, so the differing answer of row one is
    // never fetched. A cached 0 is asked again even when stamped today. An old month costs a
    // lookup and a state request. Payresult 5 is not understood, so the cached 2 stands as
    // Cancelled.
    const QList<Case> cases = {
        {"fresh subscription", false, 1, true, R"({"play": true, "payresult": 2})", 0, 0, Subscribed},
        {"fresh but not subscribed", false, 0, true, R"({"play": true, "payresult": 1})", 0, 1, Subscribed},
        {"number of an earlier month", true, 1, true, R"({"play": true, "payresult": 1})", 1, 1, Subscribed},
        {"unknown payment keeps the cache", false, 2, false, R"({"play": true, "payresult": 5})", 0, 1, Cancelled},
    };
    auto& defaults = platform::UserDefaults::standard();
    const QDate today = platform::Scheduler::shared().currentDate().toLocalTime().date();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Inside the loop, because the hit counts expected below are those of one row.
        sample::carrier::reset();
        auto settings = sample::carrier::settings();
        settings.packageAnswer = c.answer;
        sample::carrier::setSettings(settings);
        // Writes the current month as the save time, so the earlier month below has to be set
        // after it.
        knownSubscriber(c.cachedState);
        if (c.earlierMonth)
            defaults.setObject(u"2001-01"_s, u"kLocalCUMNumberSaveTime"_s);
        // The stamp is year and month followed by the day of the year, not of the month, with at
        // least two digits: 5 January 2025 gives "2025-01-05" and 1 March 2025 gives "2025-03-60".
        defaults.setObject(c.stampedToday ? today.toString(u"yyyy-MM-"_s)
                                                + u"%1"_s.arg(today.dayOfYear(), 2, 10, QLatin1Char('0'))
                                          : u"2001-01-01"_s,
                           u"kLocalCUMNumberSubscribeSaveTime"_s);
        manager()->endService();
        // The old instance still holds the state of the previous row; a new one has to start from
        // the defaults written above.
        CarrierCooperationManager::releaseInstance();
        start();
        ASSERT_TRUE(runUntil([&] { return idle(); }));
        EXPECT_EQ(sample::carrier::hits("/netNumber.do"), c.lookups);
        EXPECT_EQ(sample::carrier::hits("/checkBjuser.do"), c.stateRequests);
        EXPECT_EQ(manager()->mobilePhoneSubscribeState(), c.state);
    }
}

TEST_F(CarrierServiceTest, OperatorPagesOpenInTheBrowserAndTheirResultsSetThePackage)
{
    auto& clock = platform::Scheduler::shared();
    clock.useVirtualTime();
    QStringList opened;
    // The handler keeps a reference to the local list opened, so it must be removed before the
    // test returns. Returning true reports the address as opened.
    platform::ui::Application::shared().setOpenURLHandler([&](const QString& u) {
        opened << u;
        return true;
    });
    start();
    QList<QVariantMap> results;
    // Declared after results, so the token is destroyed first and no callback meets a dead list.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(kCUMSubscribeFinished), nullptr,
        [&](const platform::Notification& n) { results << n.userInfo; });
    // Set before the page is opened, because it becomes the userid in the order address.
    manager()->currentMobilePhoneItem()->mobilePhoneNumberEncrypted = u"ZW5j"_s;
    manager()->openCUMSubscribingPage();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(u"qumavideo://action.cmd?action=1.18&urls="_s));
    // The page address is itself a parameter, so its punctuation must be escaped or it would split
    // the outer address. Unescaped, this part reads order.do?cpid=quma&userid=ZW5j.
    EXPECT_TRUE(opened[0].contains(u"order%2Edo%3Fcpid%3Dquma%26userid%3DZW5j"_s)) << opened[0].toStdString();
    // Whatever the payment says, a result with a payload counts as ordered.
    EXPECT_TRUE(OAuthManager::defaultOAuthManager()->handleOpenURL(u"qumavideo://cum/subscribe?pay=0"_s));
    // As with the verification page, the result takes effect after a short scheduler delay.
    clock.advance(0.41);
    EXPECT_EQ(manager()->mobilePhoneSubscribeState(), CarrierSubscribeState::Subscribed);
    EXPECT_EQ(results, (QList<QVariantMap>{{{u"key"_s, u"Success"_s}}}));
    // The new state is also written to the defaults, where a later start can find it.
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(u"kLocalCUMNumberSubscribe"_s), 1);

    manager()->openCUMDissubscribingPage();
    EXPECT_TRUE(OAuthManager::defaultOAuthManager()->handleOpenURL(u"qumavideo://cum/dissub?pay=1"_s));
    clock.advance(0.41);
    EXPECT_EQ(manager()->mobilePhoneSubscribeState(), CarrierSubscribeState::Cancelled);
    platform::ui::Application::shared().setOpenURLHandler({});
}

TEST_F(CarrierServiceTest, RegionalOfferPostponedUntilTomorrowAndAnOrderThatSucceeds)
{
    auto& clock = platform::Scheduler::shared();
    clock.useVirtualTime();
    auto record = manager()->currentMobilePhoneItem();
    record->currentCarrier = 1;
    record->mobilePhoneNumber = u"13987654321"_s;
    record->mobilePhoneNumberState = 0;
    record->mobilePhoneSubscribeState = CarrierSubscribeState::NotSubscribed;
    manager()->urlArrayAddObject(url(u"/v/10.mp4"_s), {});
    // An offer is due here: a regional subscriber without the package has an address waiting.
    ASSERT_TRUE(manager()->shouldRequestSubscribe());
    manager()->requestSubscribe();
    ASSERT_NO_FATAL_FAILURE(press(u"明天再询问我"_s));
    // Postponing counts as declining for the address at hand, hence reason 5.
    EXPECT_EQ(answers, (QList<QVariantMap>{answer(url(u"/v/10.mp4"_s), 5), finish()}));
    // The answer has emptied the queue, so the address is added again; now only the postponement
    // can be why no offer is due.
    manager()->urlArrayAddObject(url(u"/v/10.mp4"_s), {});
    EXPECT_FALSE(manager()->shouldRequestSubscribe());
    // 86400 seconds are 24 hours, which lands on the next day whatever time the test starts at.
    clock.advance(86400);
    EXPECT_TRUE(manager()->shouldRequestSubscribe());

    // The partner's verdict "pay=2" is a successful order.
    answers.clear();
    manager()->requestSubscribe();
    // The confirming alert must already be the current one when this returns, since the next press
    // looks for its button at once.
    ASSERT_NO_FATAL_FAILURE(press(u"购买"_s));
    ASSERT_NO_FATAL_FAILURE(press(u"确定"_s));
    ASSERT_TRUE(runUntil([&] {
        // There may be no current alert while the order is under way, so the pointer is checked
        // before its message.
        return manager()->currentAlert() && manager()->currentAlert()->message().startsWith(u"恭喜"_s);
    }));
    ASSERT_NO_FATAL_FAILURE(press(u"确定"_s));
    // The record fetched at the start is the one the manager updates, so it shows the new state
    // without being fetched again.
    EXPECT_EQ(record->mobilePhoneSubscribeState, CarrierSubscribeState::Subscribed);
    EXPECT_FALSE(manager()->isRequestingSubcribeForChinaUnicom());
}
