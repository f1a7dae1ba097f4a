// The operator requests' addresses, refusals and answer readers.
#include "modules/CarrierCooperation/CarrierCooperation/CarrierCooperationManager.h"
#include "modules/CarrierCooperation/CarrierCooperation/CarrierSettings.h"
#include "modules/CarrierCooperation/CarrierCooperation/DataCenter+CarrierNational.h"
#include "modules/CarrierCooperation/CarrierCooperation/DataCenter+CarrierRegional.h"
#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/Utility/Classes/Additions/DeviceAdditions.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "support/TestEnvironment.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks both ends of the operator requests without waiting for an operator's answer. The readers
// are given answer texts and must return the value or a failure. The validate functions write the
// finished address into a RequestItem, which the tests take apart again. The request functions
// return 0 when something they need is missing. The subscriber's number comes from the shared
// CarrierCooperationManager record, so each test that depends on it sets it first.
class OperatorRequestsTest : public ::testing::Test {
protected:
    testing_support::TemporaryHome home;
    DataParser parser;
};

} // namespace

TEST_F(OperatorRequestsTest, AnswersAreReadAsTheOperatorsWrite)
{
    // Cooperator 0 is split by province: 1 gives carrier 1, and 9 gives carrier 2. A missing
    // cooperator must not be read as 0, so the empty object gives no carrier, and neither does an
    // array.
    const QList<std::pair<QString, int>> carriers = {{uR"({"cooperator": 0, "province": 1})"_s, 1},
                                                     {uR"({"cooperator": 0, "province": 9})"_s, 2},
                                                     {uR"({"cooperator": 3})"_s, 0},
                                                     {u"{}"_s, 0},
                                                     {u"[1]"_s, 0}};
    for (const auto& [text, carrier] : carriers)
        EXPECT_EQ(CarrierNational::parseCUMNetServiceProviderData(parser, text), carrier) << text.toStdString();

    EXPECT_EQ(CarrierNational::parseFinalCUUrlRequest(parser, uR"({"isvideo": true, "url": "http://f/1"})"_s),
              u"http://f/1"_s);
    // The url is present, but isvideo is false, so it is not handed on. This failure is an invalid
    // QVariant, while the next line's is the mark that isInvalidData tests for.
    EXPECT_FALSE(CarrierNational::parseFinalCUUrlRequest(parser, uR"({"isvideo": false, "url": "x"})"_s).isValid());
    EXPECT_TRUE(DataParser::isInvalidData(CarrierNational::parseCUMNetPhoneNumberData(parser, uR"({"mob": 1})"_s)));
    // The address is nested under data and counts with status 200; the 500 answer that follows is
    // a failure.
    EXPECT_EQ(CarrierRegional::parseFinalCUShangHaiUrlRequest(
                  parser, uR"({"status": 200, "data": {"videoUrl3G": "http://f/2"}})"_s),
              u"http://f/2"_s);
    EXPECT_TRUE(DataParser::isInvalidData(
        CarrierRegional::parseFinalCUShangHaiUrlRequest(parser, uR"({"status": 500, "data": {}})"_s)));
    // This answer is plain text, not JSON. The address is the first quoted part, so "x" is
    // ignored, and a quote that never closes gives nothing.
    EXPECT_EQ(CarrierRegional::parseFinalCUSHUrlRequest(parser, uR"(ok "http://f/3" "x")"_s), u"http://f/3"_s);
    EXPECT_FALSE(CarrierRegional::parseFinalCUSHUrlRequest(parser, uR"(ok "half)"_s).isValid());
    // The answer is a script assignment, so the address is picked out of the text between its
    // single quotes.
    EXPECT_EQ(CarrierRegional::parseIPAddressRequest(parser, u"var ipInfo={ip:'10.1.2.3',city:'x'}"_s), u"10.1.2.3"_s);
    // The value is random, so the bound is sampled 2000 times; 99999 itself is already out of
    // range.
    for (int i = 0; i < 2000; ++i)
        ASSERT_LT(CarrierRegional::orderRandom(), 99999u);
}

TEST_F(OperatorRequestsTest, RequestsAreSignedAndRefusedWithoutWhatTheyNeed)
{
    auto& dc = DataCenter::sharedCenter();
    auto record = CarrierCooperationManager::sharedInstance()->currentMobilePhoneItem();
    // The record is shared by the whole process, so the number is emptied here rather than assumed
    // to be missing.
    record->mobilePhoneNumber = u""_s;
    // No number: the package states are refused.
    EXPECT_EQ(CarrierNational::requestCUMMobileSubscirbeState(dc, RequestItem::requestItemWithOwner(nullptr)), 0);
    EXPECT_EQ(CarrierRegional::requestCUShangHaiMobileSubscirbeState(dc, RequestItem::requestItemWithOwner(nullptr)), 0);

    // The number lookup is signed with the gateway salt.
    RequestItem lookup;
    // Only the address is built at this point. It can be checked without sending anything.
    ASSERT_TRUE(CarrierNational::validateCUMNetPhoneNumberRequest(dc, lookup));
    const QUrlQuery query(QUrl(lookup.finalUrl).query());
    EXPECT_EQ(query.queryItemValue(u"cpid"_s), u"quma"_s);
    // The signature depends on the time, so the timestamp is read back from the address and the
    // signature computed again from it.
    const quint64 t = query.queryItemValue(u"timestamp"_s).toULongLong();
    EXPECT_EQ(query.queryItemValue(u"response"_s), CarrierNational::numberLookupSignature(t));
    // The salt goes into the signature but must never be sent in the clear.
    EXPECT_FALSE(lookup.finalUrl.contains(CarrierSettings::gatewaySalt()));

    // A live stream's conversion sends the address it redirected to.
    record->mobilePhoneNumber = u"13012345678"_s;
    // userInfo holds the address first asked for and finalUrl the one it redirected to. The
    // validation reads finalUrl and then overwrites it with the conversion request, so the
    // redirected address survives only as the url parameter.
    RequestItem conversion;
    conversion.userInfo = u"http://v/live/1.m3u8"_s;
    conversion.finalUrl = u"http://cdn/live/1.m3u8?k=1"_s;
    conversion.additionalParams = {{u"videoTitle"_s, u"直播 1"_s}};
    ASSERT_TRUE(CarrierNational::validateFinalCUUrlRequest(dc, conversion));
    const QUrlQuery sent(QUrl(conversion.finalUrl).query());
    // The value is an address with a query of its own, so it is compared fully decoded; by default
    // QUrlQuery may leave some escapes in place.
    EXPECT_EQ(sent.queryItemValue(u"url"_s, QUrl::FullyDecoded), u"http://cdn/live/1.m3u8?k=1"_s);
    EXPECT_EQ(sent.queryItemValue(u"uid"_s), u"13012345678"_s);
    EXPECT_EQ(sent.queryItemValue(u"title"_s, QUrl::FullyDecoded), u"直播 1"_s);
    // The address must go out as built: a second round of encoding would turn an escape such as
    // %20 into %2520.
    EXPECT_FALSE(conversion.shouldEncodeUrl);

    // The regional conversion needs a cellular address.
    if (UniqueIdentifier::device3GIPAddr().isEmpty()) {
        // Runs only where the device has no cellular address, since that lack is what causes the
        // refusal.
        auto item = RequestItem::requestItemWithOwner(nullptr);
        item->userInfo = u"http://v/1.mp4"_s;
        EXPECT_EQ(CarrierRegional::requestCUShangHaiFinalUrlWithRequestItem(dc, item), 0);
    }
}

// The proxy address is the host, a slash, the path with its parameters, and an spkey. The key is
// the MD5 of everything between the slash and &spkey=, followed by the salt, so a parameter that
// is moved or added changes it.
TEST_F(OperatorRequestsTest, TheNationalTestProxyAddressIsBuiltAndSignedOnTheClient)
{
    auto& dc = DataCenter::sharedCenter();
    CarrierCooperationManager::sharedInstance()->currentMobilePhoneItem()->mobilePhoneNumber = u"13012345678"_s;
    const QString salt = CarrierSettings::nationalProxySalt();
    // Every text contains the empty text, so with an empty salt the contains check at the end of
    // the loop would fail for the wrong reason.
    ASSERT_FALSE(salt.isEmpty());
    const QString userVideo = QUrl(EndpointSupport::userVideoHost()).host();
    ASSERT_FALSE(userVideo.isEmpty());
    struct Case {
        QString address;
        QString path; // the proxy path: form, address path and query
        QString host;
        QString port;
    };
    // The live stream follows the form directly and keeps its query. An mp4 file goes under nanor,
    // or under shipad when its host is the user video host. An address without a port is given 80.
    const QList<Case> cases = {
        {u"http://cdn.example/live/1.m3u8?k=1"_s, u"if5ax/live/1.m3u8?k=1"_s, u"cdn.example"_s, u"80"_s},
        {u"http://cdn.example:8080/v/2.mp4"_s, u"if5ax/nanor/v/2.mp4"_s, u"cdn.example"_s, u"8080"_s},
        {u"http://%1/u/3.mp4"_s.arg(userVideo), u"if5ax/shipad/u/3.mp4"_s, userVideo, u"80"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        RequestItem item;
        item.userInfo = c.address;
        ASSERT_TRUE(CarrierNational::validateFinalCUUrlRequestTest(dc, item));
        // arg applies to the literal alone, before the joining, so a percent sign in the path
        // could not be taken for a placeholder.
        const QString p = c.path
                          + u"&userid=13012345678&userip=&spid=21126&pid=8031006300&preview=1&portalid=300&spip=%1"
                            "&spport=%2&svctp=1&videoTitle=Test"_s.arg(c.host, c.port);
        EXPECT_EQ(item.finalUrl, CarrierSettings::nationalProxyHost() + u"/"_s + p + u"&spkey="_s
                                     + StringAdditions::md5Hash(p + salt));
        EXPECT_FALSE(item.finalUrl.contains(salt));
        EXPECT_TRUE(item.needsResponseNimbRequest);
    }
    // Neither a stream nor a file: refused.
    auto page = RequestItem::requestItemWithOwner(nullptr);
    // The number and the salt are in place from above, so the kind of address alone causes the
    // refusal.
    page->userInfo = u"http://cdn.example/index.html"_s;
    EXPECT_EQ(CarrierNational::requestCUFinalUrlWithRequestItem_Test(dc, page), 0);
}
