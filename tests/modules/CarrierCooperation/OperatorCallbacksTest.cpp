// The operator pages' callback addresses, the number decryption, the partner
// login and the bearer call.
#include "modules/CarrierCooperation/CarrierCooperation/CarrierSettings.h"
#include "modules/CarrierCooperation/CarrierCooperation/OAuthManager.h"
#include "modules/DataCenter/SampleServiceFixture.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"
#include "routes/carrier.h"
#include "support/LogCapture.h"
#include "support/SecureTestServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks how OAuthManager treats addresses that come back from operator pages and from the partner
// login. The fixture starts from the sample service with the carrier routes reset, and records the
// eight operator notifications in the order they arrive. The callback test marks a page as open,
// hands in an address and steps the virtual clock until the result is posted. The login and bearer
// tests wait on the real event loop instead and then look at what was stored.
class OperatorCallbacksTest : public SampleServiceFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function; the macro ends this
        // one too, so nothing below runs on a half-built service.
        ASSERT_NO_FATAL_FAILURE(SampleServiceFixture::SetUp());
        // The login test compares an absolute hit count, so requests counted for an earlier test
        // must not carry over.
        sample::carrier::reset();
        for (const char* name :
             {kCUMPhoneNumberFromSmsCanceled, kCUMPhoneNumberFromSmsFinished, kCUMSubscribeRequestingCanceled,
              kCUMSubscribeRequestingFinished, kCUMChargingRequestingCanceled, kCUMChargingRequestingFinished,
              kCUMDissubscribeRequestingCanceled, kCUMDissubscribeRequestingFinished})
            tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                QString::fromUtf8(name), nullptr,
                [this](const platform::Notification& n) { events << std::make_pair(n.name, n.userInfo); }));
    }
    void TearDown() override
    {
        // The observers write to events through this, so they go before the base class takes the
        // service down.
        tokens.clear();
        SampleServiceFixture::TearDown();
    }
    // Encrypts with the same gateway salt that the decryption is given, so a number can make the
    // round trip.
    static QString encrypted(const std::string& number)
    {
        return QString::fromStdString(
            sample::carrier::encryptNumber(number, CarrierSettings::gatewaySalt().toStdString()));
    }

    std::vector<platform::ObserverToken> tokens;
    // Each entry is the notification's name and its payload, so a test can check both, and the
    // count as well.
    QList<std::pair<QString, QVariantMap>> events;
};

} // namespace

TEST_F(OperatorCallbacksTest, NumberDecryptsAndIsCutToEleven)
{
    const QString mob = encrypted("13012345678"); // 16 bytes with the fill
    // Eleven digits and five bytes of fill make 16. The decryption leaves the fill in place;
    // cutting to eleven is the work of parseCUMNetPhoneNumberDataFromDic.
    EXPECT_EQ(OAuthManager::decyptCUMPhoneNumber(mob, CarrierSettings::gatewaySalt())->size(), 16);
    const auto number = OAuthManager::parseCUMNetPhoneNumberDataFromDic({{u"mob"_s, mob}, {u"flowwarn"_s, 1}});
    ASSERT_TRUE(number);
    EXPECT_EQ(number->value(u"DecryptedPhoneNo"_s), u"13012345678"_s);
    EXPECT_EQ(number->value(u"EncryptedPhoneNo"_s), mob);
    EXPECT_EQ(number->value(u"Flow"_s), 1);
    // Seven digits and their fill decrypt to 8 characters: no number.
    EXPECT_FALSE(OAuthManager::parseCUMNetPhoneNumberDataFromDic({{u"mob"_s, encrypted("1234567")}}));
    // A mob that is not text gives no number, just as one that is too short does.
    EXPECT_FALSE(OAuthManager::parseCUMNetPhoneNumberDataFromDic({{u"mob"_s, 42}}));
    EXPECT_FALSE(OAuthManager::decyptCUMPhoneNumber(u"not base64!"_s, u"k"_s));
    EXPECT_FALSE(OAuthManager::decyptCUMPhoneNumber(u"QUJD"_s, u"k"_s)); // 3 bytes: no whole block
    // The encrypted text is valid here, so the empty key alone causes the refusal.
    EXPECT_FALSE(OAuthManager::decyptCUMPhoneNumber(mob, QString()));
}

// Each address is handed in four times: with no page open, with another page open, with its own
// page open, and once more after that. Only the third may post a notification. handleOpenURL
// answers true all four times, so its result says that the address is recognised, not that it had
// an effect.
TEST_F(OperatorCallbacksTest, ResultAddressesCountOnlyForThePageThisClientOpened)
{
    auto& clock = platform::Scheduler::shared();
    clock.useVirtualTime();
    // Base64 text can hold +, / and =, so it is escaped before it goes into a query. The expected
    // payload holds the text unescaped again.
    const QString mob = QString::fromLatin1(QUrl::toPercentEncoding(encrypted("13012345678")));
    struct Case {
        QString url;
        QString page;
        QString event;
        QVariantMap payload;
    };
    const QString phoneKey = QString::fromUtf8(kCUMSubscribeRequestingResultDataKeyPhoneNo);
    const QString payKey = QString::fromUtf8(kCUMSubscribeRequestingResultDataKeyPay);
    // The value of canceled decides, not its presence: canceled=0 is a finish with an empty
    // payload. The value of pay decides nothing here: dissub with pay=0 still finishes and passes
    // the "0" on as text.
    const QList<Case> cases = {
        {u"qumavideo://cum/subscribe?pay=1&usermob=13012345678"_s, OAuthManager::kPageSubscribe,
         u"kCUMSubscribeRequestingFinished"_s, {{payKey, u"1"_s}, {phoneKey, u"13012345678"_s}}},
        {u"qumavideo://cum/subscribe?canceled=1"_s, OAuthManager::kPageSubscribe,
         u"kCUMSubscribeRequestingCanceled"_s, {}},
        {u"qumavideo://cum/subscribe?canceled=0"_s, OAuthManager::kPageSubscribe,
         u"kCUMSubscribeRequestingFinished"_s, {}},
        {u"qumavideo://cum/dissub?pay=0&usermob=13012345678"_s, OAuthManager::kPageDissub,
         u"kCUMDissubscribeRequestingFinished"_s, {{payKey, u"0"_s}, {phoneKey, u"13012345678"_s}}},
        {u"qumavideo://cum/charge?pay=1"_s, OAuthManager::kPageCharge, u"kCUMChargingRequestingFinished"_s,
         {{payKey, u"1"_s}}},
        {u"qumavideo://cum/charge?canceled=1"_s, OAuthManager::kPageCharge, u"kCUMChargingRequestingCanceled"_s, {}},
        {u"qumavideo://cum/phonenoquery?mob="_s + mob + u"&flowwarn=2"_s, OAuthManager::kPagePhoneNoQuery,
         u"kCUMPhoneNumberFromSmsFinished"_s,
         {{u"EncryptedPhoneNo"_s, encrypted("13012345678")}, {u"DecryptedPhoneNo"_s, u"13012345678"_s},
          {u"Flow"_s, 2}}},
        {u"qumavideo://cum/phonenoquery?canceled=1"_s, OAuthManager::kPagePhoneNoQuery,
         u"kCUMPhoneNumberFromSmsCanceled"_s, {}},
    };
    auto oauth = OAuthManager::defaultOAuthManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        events.clear();
        // No matching page open: accepted as an address, no effect.
        EXPECT_TRUE(oauth->handleOpenURL(c.url));
        // Lets the whole delay pass, so a result scheduled by mistake shows up here and not in a
        // later step.
        clock.advance(0.4);
        EXPECT_TRUE(events.isEmpty());
        // Opens a page other than the case's own: the cancelling page for the subscribe cases, the
        // subscribe page for the rest.
        oauth->openedOperatorPage(c.page == OAuthManager::kPageSubscribe ? OAuthManager::kPageDissub
                                                                          : OAuthManager::kPageSubscribe);
        EXPECT_TRUE(oauth->handleOpenURL(c.url));
        clock.advance(0.4);
        EXPECT_TRUE(events.isEmpty());
        // Marks outlive a case. The dissub mark set in the first case would still stand at the
        // fourth, whose first call expects no page to be open.
        oauth->forgetOpenPages();

        oauth->openedOperatorPage(c.page);
        EXPECT_TRUE(oauth->handleOpenURL(c.url));
        // 0.39 and then 0.02 seconds bracket the 0.4 second delay: nothing has come at 0.39, and
        // the one event is there by 0.41. This avoids testing exactly on the limit.
        clock.advance(0.39);
        EXPECT_TRUE(events.isEmpty());
        clock.advance(0.02);
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events[0].first, c.event);
        EXPECT_EQ(events[0].second, c.payload);
        // The page reported once: a replay changes nothing.
        EXPECT_TRUE(oauth->handleOpenURL(c.url));
        clock.advance(0.4);
        EXPECT_EQ(events.size(), 1);
    }
    events.clear();
    // An unknown page under cum is still accepted as an address, while another scheme is declined.
    // None of the three may use up the subscribe mark, which the last check finds still set.
    oauth->openedOperatorPage(OAuthManager::kPageSubscribe);
    EXPECT_TRUE(oauth->handleOpenURL(u"qumavideo://cum/unknown?pay=1"_s));
    EXPECT_FALSE(oauth->handleOpenURL(u"qumavideohd://cum/subscribe?pay=1"_s));
    EXPECT_FALSE(oauth->handleOpenURL(u"http://127.0.0.1/cum/subscribe"_s));
    clock.advance(1);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(oauth->isAwaitingPage(OAuthManager::kPageSubscribe));
}

TEST_F(OperatorCallbacksTest, LoginCodeCountsOnlyForAPendingLoginAndStaysInTheKeychain)
{
    auto oauth = OAuthManager::defaultOAuthManager();
    // No login has been started, so the code is dropped although the address is accepted.
    EXPECT_TRUE(oauth->handleOpenURL(u"qumavideo://callback?code=forged"_s));
    EXPECT_TRUE(oauth->storedAuthorizationCode().isEmpty());
    oauth->startAuth();
    EXPECT_TRUE(oauth->isLoginPending());
    // A wrong state neither stores the code nor ends the login: the next address succeeds without
    // another startAuth.
    EXPECT_TRUE(oauth->handleOpenURL(u"qumavideo://callback?code=other&state=XXXX"_s));
    EXPECT_TRUE(oauth->storedAuthorizationCode().isEmpty());
    EXPECT_TRUE(oauth->handleOpenURL(u"qumavideo://callback?code=abc123&state=QVCU"_s));
    EXPECT_FALSE(oauth->isLoginPending());
    EXPECT_EQ(oauth->storedAuthorizationCode(), u"abc123"_s);
    auto& defaults = platform::UserDefaults::standard();
    // The code is stored at once, but the phone number depends on requests to the sample service,
    // so the event loop has to run until it arrives.
    ASSERT_TRUE(testing_support::runUntil([&] { return !defaults.stringForKey(u"UserPhone"_s).isEmpty(); }));
    EXPECT_EQ(defaults.stringForKey(u"UserPhone"_s), u"13500001111"_s);
    // One token request in all: the two ignored addresses caused none.
    EXPECT_EQ(sample::carrier::hits("/oauth2/access_token"), 1);
    // The code must be absent from the defaults in memory and from their file. A file that cannot
    // be read counts as not holding it.
    EXPECT_FALSE(defaults.objectForKey(u"code"_s).isValid());
    EXPECT_FALSE(platform::plist::readFile(defaults.path()).value_or(QVariant()).toMap().contains(u"code"_s));
}

TEST_F(OperatorCallbacksTest, BearerCallRefusesASelfSignedServer)
{
    // Declared first, so the directory outlives the identity and the server that are made after
    // it.
    QTemporaryDir dir;
    testing_support::SelfSignedIdentity id(dir);
    // The body holds a token and a user id that would be stored if the answer were read, so the
    // empty values below show that it was not.
    testing_support::SecureServer server(id, {}, R"({"access_token": "planted", "douban_user_id": 7})");
    auto oauth = OAuthManager::defaultOAuthManager();
    // Capturing starts before the call, so the warning cannot be missed. Waiting for that warning
    // also ensures that the checks on stored values run after the call has ended.
    testing_support::LogCapture log;
    oauth->makeCall(server.url().toString());
    // The call fails; the token and the user id stay as they were.
    ASSERT_TRUE(testing_support::runUntil([&] { return !log.lines(QtWarningMsg, u"nimb.carrier"_s).empty(); }));
    EXPECT_EQ(log.lines(QtWarningMsg, u"nimb.carrier"_s).front().text, u"the bearer call failed"_s);
    EXPECT_TRUE(oauth->storedAccessToken().isEmpty());
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(u"uid"_s).isValid());
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(u"access_token"_s).isValid());
}
