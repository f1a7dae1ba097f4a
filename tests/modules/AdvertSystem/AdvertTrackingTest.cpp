// Advert tracking: the advert server's own addresses and the pingbacks of
// the measurement services, sent to the sample service's tracking log, on
// virtual time for the delayed pingbacks.
#include "AdvertFixture.h"

#include "modules/AdvertSystem/AdvertSystem/Classes/ASPingbackData.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

using testing_support::runUntil;

class AdvertTracking : public AdvertFixture {
protected:
    // A pre-roll advert of the sample service's reply, with `pingbacks` at position 7.
    ASAdvertItemPtr preRoll(const char* pingbacks)
    {
        const QString base = QString::fromStdString(service.baseUrl());
        const QString text = QStringLiteral(R"(["%1/videos/1/whole.mp4", 10, "", "%1/adverts/track/e1|%1/adverts/track/e2",
            "", "%1/adverts/track/finish", "%1/adverts/track/click", %2,
            {"mclickstatistics": [{"other": "%1/adverts/track/click-pingback"}]}])")
                                 .arg(base, QString::fromLatin1(pingbacks).replace("{base}", base));
        return std::make_shared<ASAdvertItem>(QJsonDocument::fromJson(text.toUtf8()).toVariant(), ASAdvertTypePreRoll);
    }
    static long count(const std::vector<std::string>& names, const std::string& name)
    {
        return std::count(names.begin(), names.end(), name);
    }
};

const char* kTrackingPingbacks = R"({"mpingback": [{"t": 0, "v": [{"admaster": "{base}/adverts/track/A"}]},
                                                 {"t": 15, "v": [{"other": "{base}/adverts/track/B"}]}]})";

} // namespace

TEST_F(AdvertTracking, ExposureSendsTheAddressesAtOnceAndThePingbacksAtTheirTimes)
{
    testing_support::VirtualTime time;
    const ASAdvertItemPtr advert = preRoll(kTrackingPingbacks);
    manager->postAdvertTrack(advert, ASAdvertTrackExposure);
    // The addresses at once, A on the next pass (through the second reporter).
    ASSERT_TRUE(waitForHits(3));
    EXPECT_EQ(settledHits(), (std::vector<std::string>{"e1", "e2", "A"}));
    time.advance(14.9);
    EXPECT_EQ(settledHits().size(), 3u);
    time.advance(0.1);
    ASSERT_TRUE(waitForHits(4));
    EXPECT_EQ(settledHits().back(), "B");

    // The same exposure again: the addresses again, the pingbacks not.
    // (Requests under way must end before the clock moves on: their time-outs run on it.)
    manager->postAdvertTrack(advert, ASAdvertTrackExposure);
    ASSERT_TRUE(waitForHits(6));
    time.advance(20);
    const auto names = settledHits();
    EXPECT_EQ(names, (std::vector<std::string>{"e1", "e2", "A", "B", "e1", "e2"}));
}

TEST_F(AdvertTracking, TheEndSendsWaitingPingbacksOnceAndTheFinishWithdrawsThem)
{
    testing_support::VirtualTime time;
    const ASAdvertItemPtr advert = preRoll(kTrackingPingbacks);
    manager->postAdvertTrack(advert, ASAdvertTrackExposure);
    time.advance(10);
    ASSERT_TRUE(waitForHits(3));
    // End of a 10 s advert: B at once, then the finish address; B's own send is withdrawn.
    manager->postAdvertTrack(advert, ASAdvertTrackPreRollEnd);
    manager->postAdvertTrack(advert, ASAdvertTrackFinish);
    ASSERT_TRUE(waitForHits(5));
    time.advance(30);
    const auto names = settledHits();
    EXPECT_EQ(names, (std::vector<std::string>{"e1", "e2", "A", "B", "finish"}));
    EXPECT_EQ(count(names, "B"), 1);
}

TEST_F(AdvertTracking, ClicksSendEveryTimeAndPictureAdvertsOnlyTheirPingbacks)
{
    testing_support::VirtualTime time;
    const ASAdvertItemPtr advert = preRoll(R"({"x": 1})");
    manager->postAdvertTrack(advert, ASAdvertTrackClick);
    manager->postAdvertTrack(advert, ASAdvertTrackClick);
    time.advance(0);
    ASSERT_TRUE(waitForHits(4));
    const auto names = settledHits();
    EXPECT_EQ(count(names, "click"), 2);
    EXPECT_EQ(count(names, "click-pingback"), 2);

    // A click on a pause picture calls no address and sends its click pingbacks.
    sample::adverts::reset();
    const QString base = QString::fromStdString(service.baseUrl());
    const auto pause = std::make_shared<ASAdvertItem>(
        QVariantMap{{"pad", base + "/adverts/media/pause.png"},
                    {"padpingback", base + "/adverts/track/pad-exposure"},
                    {"mclickstatistics", QVariantList{QVariantMap{{"other", base + "/adverts/track/pad-click"}}}}},
        ASAdvertTypePause);
    pause->clickURLs = {QUrl(base + "/adverts/track/never")};
    pause->finishedURLs = {QUrl(base + "/adverts/track/never")};
    manager->postAdvertTrack(pause, ASAdvertTrackClick);
    time.advance(0);
    manager->postAdvertTrack(pause, ASAdvertTrackFinish);
    ASSERT_TRUE(waitForHits(1));
    EXPECT_EQ(settledHits(), std::vector<std::string>{"pad-click"});

    // Other kinds and no advert do nothing.
    sample::adverts::reset();
    for (int kind : {0, 3, 5, 16})
        manager->postAdvertTrack(advert, kind);
    manager->postAdvertTrack(nullptr, ASAdvertTrackExposure);
    time.advance(20);
    EXPECT_TRUE(settledHits().empty());
}

TEST_F(AdvertTracking, TheFirstServicesPingbacksGoOnlyToAddressesItsReporterRecognises)
{
    testing_support::VirtualTime time;
    manager->firstReporter().setHosts({QStringLiteral("127.0.0.1")});
    const ASAdvertItemPtr advert = preRoll(R"({"mpingback": [{"t": 2, "v": [
        {"miaozhen": "http://localhost:1/adverts/track/unknown"},
        {"miaozhen": "{base}/adverts/track/known"}]}]})");
    const auto items = advert->pingbackData->exposurePingbackIndexList.first()->pingbackList;
    manager->postAdvertTrack(advert, ASAdvertTrackExposure);
    EXPECT_TRUE(items.at(0)->havePosted);
    EXPECT_FALSE(items.at(1)->havePosted);
    manager->postAdvertTrack(advert, ASAdvertTrackPreRollEnd);
    time.advance(5);
    ASSERT_TRUE(waitForHits(3));
    EXPECT_EQ(settledHits(), (std::vector<std::string>{"e1", "e2", "known"}));

    // A measurement that could not be sent is kept and sent again when asked.
    sample::adverts::reset();
    const QUrl unreachable(QStringLiteral("http://127.0.0.1:1/adverts/track/later"));
    manager->firstReporter().track(unreachable);
    ASSERT_TRUE(runUntil([&] { return !manager->firstReporter().storedAddresses().isEmpty(); }, 8000));
    EXPECT_EQ(manager->firstReporter().storedAddresses(), QStringList{unreachable.toString()});
    EXPECT_FALSE(manager->firstReporter().recognises(QUrl(QStringLiteral("ftp://127.0.0.1/x"))));
}
