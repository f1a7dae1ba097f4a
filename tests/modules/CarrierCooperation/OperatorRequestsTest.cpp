// The operator requests' addresses, refusals and answer readers.
#include "modules/CarrierCooperation/CarrierCooperation/CarrierCooperationManager.h"
#include "modules/CarrierCooperation/CarrierCooperation/CarrierSettings.h"
#include "modules/CarrierCooperation/CarrierCooperation/DataCenter+CarrierNational.h"
#include "modules/CarrierCooperation/CarrierCooperation/DataCenter+CarrierRegional.h"
#include "modules/Utility/Classes/Additions/DeviceAdditions.h"
#include "support/TestEnvironment.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class OperatorRequestsTest : public ::testing::Test {
protected:
    testing_support::TemporaryHome home;
    DataParser parser;
};

} // namespace

TEST_F(OperatorRequestsTest, AnswersAreReadAsTheOperatorsWrite)
{
    const QList<std::pair<QString, int>> carriers = {{uR"({"cooperator": 0, "province": 1})"_s, 1},
                                                     {uR"({"cooperator": 0, "province": 9})"_s, 2},
                                                     {uR"({"cooperator": 3})"_s, 0},
                                                     {u"{}"_s, 0},
                                                     {u"[1]"_s, 0}};
    for (const auto& [text, carrier] : carriers)
        EXPECT_EQ(CarrierNational::parseCUMNetServiceProviderData(parser, text), carrier) << text.toStdString();

    EXPECT_EQ(CarrierNational::parseFinalCUUrlRequest(parser, uR"({"isvideo": true, "url": "http://f/1"})"_s),
              u"http://f/1"_s);
    EXPECT_FALSE(CarrierNational::parseFinalCUUrlRequest(parser, uR"({"isvideo": false, "url": "x"})"_s).isValid());
    EXPECT_TRUE(DataParser::isInvalidData(CarrierNational::parseCUMNetPhoneNumberData(parser, uR"({"mob": 1})"_s)));
    EXPECT_EQ(CarrierRegional::parseFinalCUShangHaiUrlRequest(
                  parser, uR"({"status": 200, "data": {"videoUrl3G": "http://f/2"}})"_s),
              u"http://f/2"_s);
    EXPECT_TRUE(DataParser::isInvalidData(
        CarrierRegional::parseFinalCUShangHaiUrlRequest(parser, uR"({"status": 500, "data": {}})"_s)));
    EXPECT_EQ(CarrierRegional::parseFinalCUSHUrlRequest(parser, uR"(ok "http://f/3" "x")"_s), u"http://f/3"_s);
    EXPECT_FALSE(CarrierRegional::parseFinalCUSHUrlRequest(parser, uR"(ok "half)"_s).isValid());
    EXPECT_EQ(CarrierRegional::parseIPAddressRequest(parser, u"var ipInfo={ip:'10.1.2.3',city:'x'}"_s), u"10.1.2.3"_s);
    for (int i = 0; i < 2000; ++i)
        ASSERT_LT(CarrierRegional::orderRandom(), 99999u);
}

TEST_F(OperatorRequestsTest, RequestsAreSignedAndRefusedWithoutWhatTheyNeed)
{
    auto& dc = DataCenter::sharedCenter();
    auto record = CarrierCooperationManager::sharedInstance()->currentMobilePhoneItem();
    record->mobilePhoneNumber = u""_s;
    // No number: the package states are refused.
    EXPECT_EQ(CarrierNational::requestCUMMobileSubscirbeState(dc, RequestItem::requestItemWithOwner(nullptr)), 0);
    EXPECT_EQ(CarrierRegional::requestCUShangHaiMobileSubscirbeState(dc, RequestItem::requestItemWithOwner(nullptr)), 0);

    // The number lookup is signed with the gateway salt.
    RequestItem lookup;
    ASSERT_TRUE(CarrierNational::validateCUMNetPhoneNumberRequest(dc, lookup));
    const QUrlQuery query(QUrl(lookup.finalUrl).query());
    EXPECT_EQ(query.queryItemValue(u"cpid"_s), u"quma"_s);
    const quint64 t = query.queryItemValue(u"timestamp"_s).toULongLong();
    EXPECT_EQ(query.queryItemValue(u"response"_s), CarrierNational::numberLookupSignature(t));
    EXPECT_FALSE(lookup.finalUrl.contains(CarrierSettings::gatewaySalt()));

    // A live stream's conversion sends the address it redirected to.
    record->mobilePhoneNumber = u"13012345678"_s;
    RequestItem conversion;
    conversion.userInfo = u"http://v/live/1.m3u8"_s;
    conversion.finalUrl = u"http://cdn/live/1.m3u8?k=1"_s;
    conversion.additionalParams = {{u"videoTitle"_s, u"直播 1"_s}};
    ASSERT_TRUE(CarrierNational::validateFinalCUUrlRequest(dc, conversion));
    const QUrlQuery sent(QUrl(conversion.finalUrl).query());
    EXPECT_EQ(sent.queryItemValue(u"url"_s, QUrl::FullyDecoded), u"http://cdn/live/1.m3u8?k=1"_s);
    EXPECT_EQ(sent.queryItemValue(u"uid"_s), u"13012345678"_s);
    EXPECT_EQ(sent.queryItemValue(u"title"_s, QUrl::FullyDecoded), u"直播 1"_s);
    EXPECT_FALSE(conversion.shouldEncodeUrl);

    // The regional conversion needs a cellular address.
    if (UniqueIdentifier::device3GIPAddr().isEmpty()) {
        auto item = RequestItem::requestItemWithOwner(nullptr);
        item->userInfo = u"http://v/1.mp4"_s;
        EXPECT_EQ(CarrierRegional::requestCUShangHaiFinalUrlWithRequestItem(dc, item), 0);
    }
}
