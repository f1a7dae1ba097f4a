// Advert requests (the two address templates), the reply readers and the
// advert and pingback records built from replies.
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertItem.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/ASPingbackData.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/DataCenter+AdvertSystem.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "platform/foundation/MainThread.h"
#include "platform/net/NetworkMonitor.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Text that does not parse comes back as an invalid QVariant instead of failing the test, so a
// typo in a literal would look like an empty reply to the record under test.
QVariant advertRecordsJson(const char* text)
{
    // fromJson reads the bytes as UTF-8 and gives a null document on a syntax error, which
    // toVariant turns into the invalid value.
    return QJsonDocument::fromJson(QByteArray(text)).toVariant();
}

// The monitor is shared by the whole process, so a status set here outlasts the test that set it.
// Draining afterwards lets main-thread work queued by the change run before the caller builds an
// address.
void advertRecordsSetNetwork(int status)
{
    platform::NetworkMonitor::shared().setStatus(status);
    platform::mainthread::drain();
}

// The expected template A address for an item, built field by field.
QString advertRecordsTemplateA(const AdRequestItem& item, const QString& wt, const QString& tail)
{
    // The device and application values are read from the same center at call time, so the
    // expected address follows the machine the test runs on. The base address has to be set before
    // this is called.
    const ConfigurationCenter& c = ConfigurationCenter::sharedCenter();
    // Values go through the project's own encoder, so comparing against this address proves names,
    // order and placement. The encoding itself is pinned by the literal "&st=" check in the first
    // test.
    const auto e = [](const QString& v) { return EndpointSupport::encodedComponent(v); };
    // The whole string is compared, so parameter order and the double "&&" after "c=tv" both
    // count. wt and tail are appended unencoded, which lets tail bring its own "&poscode="
    // parameter after an empty "vu".
    return c.advertUrlBase() + "/m?c=tv&&plat=" + e(c.plat()) + "&sver=" + e(c.appVersion()) + "&partner="
        + e(c.partnerID()) + "&tuv=" + e(c.deviceUniqueID()) + "&poid=" + e(c.poid()) + "&pn="
        + e(c.hardwarePlatform()) + "&sysver=" + e(c.systemVersion()) + "&vc=" + e(item.cateCode) + "&ag="
        + e(item.videoAge) + "&al=" + e(item.categoryID) + "&st=" + e(item.videoActors) + "&du="
        + e(item.videoDuration) + "&ar=" + e(item.videoArea) + "&pt=" + e(item.adTypeStr) + "&res="
        + e(item.resourceID) + "&videoType=" + e(item.videoFileFormat) + "&vid=" + e(item.videoID) + "&source="
        + e(item.source) + "&wt=" + wt + "&vu=" + tail;
}

} // namespace

// One item is reused throughout, so the order of steps matters: later checks rely on the type
// text, position code and network left by earlier ones.
TEST(AdvertRecords, TemplateAAddressesEveryTypeWithPositionCodesOnlyForBannersAndStartUpPictures)
{
    ConfigurationCenter::sharedCenter().setAdvertUrlBase(QStringLiteral("http://ads.test"));
    advertRecordsSetNetwork(platform::ReachableViaWiFi);
    AdRequestItem item;
    // A null and an empty QString compare equal, so this holds for either.
    EXPECT_EQ(item.adTypeStr, QStringLiteral(""));
    EXPECT_EQ(item.videoFileFormat, QStringLiteral("m3u8"));
    EXPECT_EQ(item.productID, QStringLiteral("1"));
    // Never set: an empty "pt".
    const QString untyped = AdvertSystem::advertRequestURL(item);
    EXPECT_TRUE(untyped.startsWith(QStringLiteral("http://ads.test/m?c=tv&&plat="))) << untyped.toStdString();
    EXPECT_TRUE(untyped.contains(QStringLiteral("&pt=&res="))) << untyped.toStdString();

    item.cateCode = QStringLiteral("100");
    item.categoryID = QStringLiteral("2002");
    item.videoID = QStringLiteral("300145");
    // "%f" writes six decimals, so 95 seconds is sent as "95.000000".
    item.videoDuration = QString::asprintf("%f", 95.0);
    item.videoArea = QStringLiteral("6");
    item.source = QStringLiteral("10001");
    // The text mixes non-ASCII letters, spaces and an ampersand; an unencoded "&" would end the
    // value early and start a new parameter.
    item.videoActors = QStringLiteral("甲 & 乙");
    struct Case {
        int type;
        const char* pt;
        QString poscode;
        // What follows "&vu=" at the end of the address.
        QString tail;
    };
    // The type, not the presence of a code, decides whether "poscode" is sent: the pre-roll case
    // has a code and sends none, while a banner without a code still sends an empty "&poscode=".
    // The start-up case stays last because the type 7 check below expects "open" to be left over.
    const Case cases[] = {
        {ASAdvertTypePreRoll, "oad", QStringLiteral("ba_ipad_1"), QStringLiteral("")},
        {ASAdvertTypePause, "pad", QString(), QStringLiteral("")},
        {ASAdvertTypeBanner, "banner", QString(), QStringLiteral("&poscode=")},
        {ASAdvertTypeBanner, "banner", QStringLiteral("ba_ipad_1"), QStringLiteral("&poscode=ba_ipad_1")},
        {ASAdvertTypeStartUp, "open", QStringLiteral("op_ipad_1"), QStringLiteral("&poscode=op_ipad_1")},
    };
    for (const Case& c : cases) {
        item.setAdvertType(c.type);
        // Assigned on each pass, null included, so that a code from the previous case cannot leak
        // into the next.
        item.poscode = c.poscode;
        EXPECT_EQ(item.adTypeStr, QString::fromLatin1(c.pt));
        EXPECT_EQ(AdvertSystem::advertRequestURL(item), advertRecordsTemplateA(item, "wifi", c.tail)) << c.pt;
    }
    // The performers' text stays one value.
    EXPECT_TRUE(AdvertSystem::advertRequestURL(item).contains(QStringLiteral("&st=%E7%94%B2%20%26%20%E4%B9%99&")));
    // Another type keeps the type text.
    item.setAdvertType(7);
    // The number is stored even though no text belongs to it, so advertType and adTypeStr can
    // disagree after such a call.
    EXPECT_EQ(item.advertType(), 7);
    EXPECT_EQ(item.adTypeStr, QStringLiteral("open"));

    // "wt" follows the network; no user logged in sends an empty "vu".
    const std::pair<int, const char*> networks[] = {
        {platform::ReachableViaWiFi, "wifi"}, {platform::ReachableViaWWAN, "3G"}, {platform::NotReachable, "Unkown"}};
    for (const auto& [status, wt] : networks) {
        advertRecordsSetNetwork(status);
        EXPECT_EQ(AdRequestItem::webType(), QString::fromLatin1(wt));
        // A pause address ends right after "&vu=", even though the item still holds the start-up
        // position code, so endsWith can check "wt" and the empty "vu" together.
        item.setAdvertType(ASAdvertTypePause);
        EXPECT_TRUE(AdvertSystem::advertRequestURL(item).endsWith(QStringLiteral("&wt=") + wt + "&vu="));
    }
    // Template B below expects "wt=wifi", and the loop ended with the network unreachable.
    advertRecordsSetNetwork(platform::ReachableViaWiFi);

    // The start-up picture: template B with the tablet's position code.
    auto startUp = std::make_shared<AdRequestItem>();
    startUp->poscode = EndpointSupport::isTablet() ? QStringLiteral("op_ipad_1") : QStringLiteral("op_iphone_1");
    const QString b = AdvertSystem::initADPicRequestURL(*startUp);
    // Template B starts with "pt=open" where template A starts with "c=tv". The type was never set
    // on this item, so the text does not depend on it.
    EXPECT_TRUE(b.startsWith(QStringLiteral("http://ads.test/m?pt=open&plat="))) << b.toStdString();
    EXPECT_TRUE(b.contains(QStringLiteral("&res=&poscode=op_ipad_1&wt=wifi&vu="))) << b.toStdString();
    // A copy carries every advert field.
    item.resourceID = QStringLiteral("r9");
    const auto copy = std::dynamic_pointer_cast<AdRequestItem>(item.copy());
    ASSERT_TRUE(copy);
    // Addresses are compared instead of fields, so this covers the fields that a pause address
    // contains.
    EXPECT_EQ(AdvertSystem::advertRequestURL(*copy), AdvertSystem::advertRequestURL(item));
}

// Both readers get the same texts, so the table shows where they part: at status 0 and at a list,
// the advert reader hands back the whole reply and the start-up reader hands back nothing.
TEST(AdvertRecords, RepliesDecodeWithSingleQuotesAndStatusOne)
{
    DataParser parser;
    const QVariantMap inner{{QStringLiteral("pad"), QStringLiteral("http://a/p.png")}};
    struct Case {
        QString text;
        QVariant advert;  // parseAdvertData
        QVariant startUp; // parseInitADPicData
    };
    // QVariant compares numbers by value, so the int 0 here matches whichever numeric type the
    // JSON reader produces.
    const QVariantMap whole0{{QStringLiteral("status"), 0}, {QStringLiteral("data"), inner}};
    // An invalid QVariant stands for no result. Status 1 counts as a number or as text, and in
    // both cases only the "data" part is returned.
    const Case cases[] = {
        {QStringLiteral(R"({"status": 1, "data": {"pad": "http://a/p.png"}})"), inner, inner},
        {QStringLiteral(R"({"status": "1", "data": {"pad": "http://a/p.png"}})"), inner, inner},
        {QStringLiteral("{'status': 1, 'data': {'pad': 'http://a/p.png'}}"), inner, inner},
        {QStringLiteral(R"({"status": 0, "data": {"pad": "http://a/p.png"}})"), whole0, QVariant()},
        {QStringLiteral("[1, 2]"), QVariantList{1, 2}, QVariant()},
        {QStringLiteral("not json"), QVariant(), QVariant()},
        {QString(), QVariant(), QVariant()},
        {QStringLiteral(""), QVariant(), QVariant()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AdvertSystem::parseAdvertData(parser, c.text), c.advert) << c.text.toStdString();
        EXPECT_EQ(AdvertSystem::parseInitADPicData(parser, c.text), c.startUp) << c.text.toStdString();
    }
    // Only the last character keeps its single quote.
    EXPECT_FALSE(AdvertSystem::parseAdvertData(parser, QStringLiteral("{'status': 1}'")).isValid());
}

// Text is split at "|" and each piece is judged by its scheme; a rejected piece does not stop
// those after it.
TEST(AdvertRecords, AddressListsKeepHttpAndHttpsPiecesInOrder)
{
    const auto texts = [](const QList<QUrl>& urls) {
        QStringList out;
        for (const QUrl& url : urls)
            out << url.toString();
        return out;
    };
    EXPECT_EQ(texts(ASAdvertItem::urlListFromText(QStringLiteral("http://a/1|https://b/2"))),
              (QStringList{"http://a/1", "https://b/2"}));
    EXPECT_EQ(texts(ASAdvertItem::urlListFromText(QStringLiteral("ftp://c/3|http://a/1|https://b/2"))),
              (QStringList{"http://a/1", "https://b/2"}));
    EXPECT_EQ(texts(ASAdvertItem::urlListFromText(QStringLiteral("ftp://c/3"))), QStringList());
    EXPECT_TRUE(ASAdvertItem::urlListFromText(QString()).isEmpty());
    // A single media address follows the same scheme rule, but a refusal gives an empty string
    // instead of an empty list.
    EXPECT_EQ(ASAdvertItem::mediaAddressFromText(QStringLiteral("ftp://x/v.mp4")), QString());
    EXPECT_EQ(ASAdvertItem::mediaAddressFromText(QStringLiteral("https://x/v.mp4")), QStringLiteral("https://x/v.mp4"));
}

TEST(AdvertRecords, PreRollEntriesCarryPingbacksOnlyWithNineEntries)
{
    // Entries are read by position: 0 media address, 1 duration, 2 jump address, 3 exposure, 5
    // finished and 6 click addresses, 7 exposure pingbacks, 8 click pingbacks. Moving one entry
    // shifts the meaning of those after it.
    const QVariant nine = advertRecordsJson(R"(["http://m/b.mp4", "15", "http://jump", "http://e/1|http://e/2", "",
        "http://f/1", "http://c/1",
        {"mpingback": [{"t": 0, "v": [{"admaster": "http://pa"}]}, {"t": 15, "v": [{"miaozhen": "http://pb"}]}]},
        {"mclickstatistics": [{"other": "http://pc"}]}])");
    const ASAdvertItem nineItem(nine, ASAdvertTypePreRoll);
    EXPECT_EQ(nineItem.advertURL, QStringLiteral("http://m/b.mp4"));
    // The duration arrives as the text "15" and is converted to a number.
    EXPECT_EQ(nineItem.duration, 15.0);
    EXPECT_EQ(nineItem.jumpURLStr, QStringLiteral("http://jump"));
    EXPECT_EQ(nineItem.exposureURLs.size(), 2);
    EXPECT_EQ(nineItem.finishedURLs.size(), 1);
    EXPECT_EQ(nineItem.clickURLs.size(), 1);
    ASSERT_TRUE(nineItem.pingbackData);
    ASSERT_EQ(nineItem.pingbackData->exposurePingbackIndexList.size(), 2);
    // Groups keep the order of the reply, so index 1 is the one with "t" 15.
    const auto later = nineItem.pingbackData->exposurePingbackIndexList.at(1);
    EXPECT_EQ(later->time, 15.0);
    ASSERT_EQ(later->pingbackList.size(), 1);
    // The single key of each item becomes the source name, and its value becomes the address to
    // call.
    EXPECT_EQ(later->pingbackList.first()->sourceName, QStringLiteral("miaozhen"));
    EXPECT_FALSE(later->pingbackList.first()->havePosted);
    ASSERT_TRUE(nineItem.pingbackData->clickPingbackIndex);
    // The click group has no "t" of its own and gets time 0.
    EXPECT_EQ(nineItem.pingbackData->clickPingbackIndex->time, 0.0);
    EXPECT_EQ(nineItem.pingbackData->clickPingbackIndex->pingbackList.size(), 1);

    // Keeps entries 0 to 6, which cuts off both pingback dictionaries while leaving the plain
    // address lists in place.
    QVariantList seven = nine.toList().mid(0, 7);
    const ASAdvertItem sevenItem(seven, ASAdvertTypePreRoll);
    EXPECT_FALSE(sevenItem.pingbackData);
    EXPECT_EQ(sevenItem.exposureURLs.size(), 2);

    // Values of the wrong kind are left out; pingback parts that are not
    // dictionaries of one key, and items that are not, are skipped.
    const QVariant odd = advertRecordsJson(R"([42, {"x": 1}, ["j"], null, "", "http://f/1", 7,
        {"mpingback": [{"v": [{"a": "http://1", "b": "http://2"}, "text", {"other": 5}, {"other": "http://3"}]}],
         "second": 1},
        {"mclickstatistics": [{"other": "http://pc"}]}])");
    const ASAdvertItem oddItem(odd, ASAdvertTypePreRoll);
    EXPECT_TRUE(oddItem.advertURL.isEmpty());
    EXPECT_EQ(oddItem.duration, 0.0);
    EXPECT_TRUE(oddItem.jumpURLStr.isEmpty());
    EXPECT_TRUE(oddItem.exposureURLs.isEmpty());
    // The one good value among wrong ones is still read, so a bad entry does not discard the rest.
    EXPECT_EQ(oddItem.finishedURLs.size(), 1);
    EXPECT_TRUE(oddItem.clickURLs.isEmpty());
    ASSERT_TRUE(oddItem.pingbackData);
    EXPECT_TRUE(oddItem.pingbackData->exposurePingbackIndexList.isEmpty());
    ASSERT_TRUE(oddItem.pingbackData->clickPingbackIndex);
    const auto pingbacks = ASPingbackData::cleanupPingbackData(advertRecordsJson(
        R"({"mpingback": [{"t": 3, "v": [{"a": "http://1", "b": "http://2"}, {"other": 5}, {"other": "http://3"}]}]})"));
    ASSERT_TRUE(pingbacks);
    const ASPingbackData data(*pingbacks);
    ASSERT_EQ(data.exposurePingbackIndexList.size(), 1);
    EXPECT_EQ(data.exposurePingbackIndexList.first()->time, 3.0);
    ASSERT_EQ(data.exposurePingbackIndexList.first()->pingbackList.size(), 1);
    EXPECT_EQ(data.exposurePingbackIndexList.first()->pingbackList.first()->pingbackStr, QStringLiteral("http://3"));
    // Being a list is not enough to count as a pre-roll entry; this one of six values is refused.
    EXPECT_FALSE(ASAdvertItem::isPreRollEntry(advertRecordsJson(R"(["a", 1, "", "", "", ""])")));
}

TEST(AdvertRecords, PictureAdvertsReadTheirKeys)
{
    // For picture types the reply is a dictionary, and the type picks the key prefix: "pad",
    // "banner" or "open". Click pingbacks use the same "mclickstatistics" key as in the pre-roll
    // list.
    const ASAdvertItem pause(advertRecordsJson(R"({"pad": "http://p/x.png", "padpingback": "http://e/1",
        "padclickurl": "http://jump", "mclickstatistics": [{"admaster": "http://c"}]})"), ASAdvertTypePause);
    EXPECT_EQ(pause.advertURL, QStringLiteral("http://p/x.png"));
    EXPECT_EQ(pause.exposureURLs.size(), 1);
    EXPECT_EQ(pause.jumpURLStr, QStringLiteral("http://jump"));
    ASSERT_TRUE(pause.pingbackData);
    EXPECT_TRUE(pause.pingbackData->clickPingbackIndex);

    const ASAdvertItem banner(advertRecordsJson(R"({"banner": "file:///x.png", "bannerclickurl": ""})"),
                              ASAdvertTypeBanner);
    // A "file" address is refused just like "ftp" in the address lists.
    EXPECT_TRUE(banner.advertURL.isEmpty());
    EXPECT_TRUE(banner.jumpURLStr.isEmpty());
    // Without pingback keys the pointer stays null, so code using it has to check first.
    EXPECT_FALSE(banner.pingbackData);

    const ASAdvertItem open(advertRecordsJson(R"({"open": "http://o/s.png", "openclickurl": "http://j",
        "opendelay": "4", "openpingback": "http://e/o"})"), ASAdvertTypeStartUp);
    EXPECT_EQ(open.advertURL, QStringLiteral("http://o/s.png"));
    EXPECT_EQ(open.showSeconds, 4);
    EXPECT_EQ(open.exposureURLs.size(), 1);
    // The delay is accepted as a number as well as text, but a number in place of an address or
    // pingback is ignored.
    const ASAdvertItem openNumber(advertRecordsJson(R"({"open": 5, "opendelay": 6, "openpingback": 7})"),
                                  ASAdvertTypeStartUp);
    EXPECT_TRUE(openNumber.advertURL.isEmpty());
    EXPECT_EQ(openNumber.showSeconds, 6);
    EXPECT_TRUE(openNumber.exposureURLs.isEmpty());
    // A list reply for a picture type, and an unknown type, read nothing.
    EXPECT_TRUE(ASAdvertItem(advertRecordsJson(R"(["http://p/x.png"])"), ASAdvertTypePause).advertURL.isEmpty());
    // The "pad" key is valid here, but type 9 selects no prefix, so it is never looked up.
    EXPECT_TRUE(ASAdvertItem(advertRecordsJson(R"({"pad": "http://p/x.png"})"), 9).advertURL.isEmpty());
}
