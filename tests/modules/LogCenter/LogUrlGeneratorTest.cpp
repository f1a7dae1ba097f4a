// Addresses of the watch, play-error, buffer and upgrade statistics.
#include "LogFixture.h"
#include "modules/LogCenter/LogUrlGenerator.h"
#include "platform/foundation/Bundle.h"

namespace {

// Adds a fixed service base, the host of the buffer statistic, to the fixed configuration. The
// main bundle is shared by the whole process, so the old base is kept and put back.
class StatisticsUrls : public LogFixture {
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        previousBase = platform::Bundle::main().serviceBase();
        platform::Bundle::main().setServiceBase(QStringLiteral("http://b.test"));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: first the base set here, then the state of the
        // parent fixture.
        platform::Bundle::main().setServiceBase(previousBase);
        LogFixture::TearDown();
    }
    // The middle part of the watch address. net is empty even on Wi-Fi, where isnet=1 marks the
    // connection.
    QString identity() const
    {
        return "plat=1&sysver=12.1&uid=" + uid() + "&sver=3.6.0&partner=1000&isnet=1&net=&poid=16";
    }
    QString previousBase;
};

TEST_F(StatisticsUrls, Watch)
{
    // The dictionary's names differ from those in the address: cateid becomes type, playlistid
    // becomes aid and logItem_onTime becomes ontime.
    QVariantMap d{{"cateid", 1}, {"cateCode", "100"}, {"vid", 55},     {"playlistid", 7}, {"code", 2},
                  {"logItem_onTime", 30}, {"wt", 1},     {"ct", 0}, {"st", 3}};
    // The comma of the device name is escaped here as %2C, while the record addresses keep it.
    const QString head = "http://m.test/mobile/stat/video/?type=1&code=2&vid=55&aid=7&ontime=30&" + identity()
        + "&wt=1&ct=0&st=3&pn=iPad3%2C1";
    EXPECT_EQ(LogUrlGenerator::getUserWatchVideoUrl(d),
              head + "&cateCode=100&api_key=" + ConfigurationCenter::sharedCenter().getOpenApiKey());
    // An empty category code drops api_key together with cateCode.
    d.insert("cateCode", "");
    EXPECT_EQ(LogUrlGenerator::getUserWatchVideoUrl(d), head);
    // The form with plain arguments has no category, so it ends like the case above. 30.9 seconds
    // are cut to 30.
    EXPECT_EQ(LogUrlGenerator::getUserWatchVideoUrl(1, 2, 55, 7, 30.9f, 1, 0, 3), head);
}

TEST_F(StatisticsUrls, PlayErrorEncodesTheTitleAndMapsTheReason)
{
    EXPECT_EQ(LogUrlGenerator::getVideoPlayErrFeedBackUrlWithErrorReason(4, "猫 & #1", 55, 7),
              "http://m.test/mobile/expire/record.action?uid=" + uid()
                  + "&sver=3.6.0&sysver=12.1&plat=1&vid=55&aid=7&etype=2&vname=%E7%8C%AB%20%26%20%231&isnet=1"
                    "&pn=iPad3%2C1");
    // Reasons 0 to 4 have their own etype; 5 and -1 fall back to 0. The closing "&" in the search
    // string makes sure the whole value is matched, not just its beginning.
    const std::pair<int, const char*> reasons[] = {{0, "3"}, {1, "4"}, {2, "5"}, {3, "6"}, {4, "2"}, {5, "0"}, {-1, "0"}};
    for (const auto& [reason, etype] : reasons)
        EXPECT_TRUE(LogUrlGenerator::getVideoPlayErrFeedBackUrlWithErrorReason(reason, "t", 1, 1)
                        .contains(QStringLiteral("&etype=%1&").arg(etype)))
            << reason;
}

TEST_F(StatisticsUrls, BufferChoosesTheHostByVideoIdParity)
{
    // Video id 3 is odd and selects the odd path. Buffering gives code=5 and allbufno=1, and bd
    // repeats the on-time of 30. t counts seconds from the start of 2001: 1700000000 - 978307200 =
    // 721692800.
    const QVariantMap buffering{{"vid", 3},   {"logItem_pid", 9}, {"cateid", 9001}, {"playlistid", 7},
                                {"td", 600},  {"cateCode", "100"}, {"logItem_quality", 8}, {"logItem_playDuration", 12},
                                {"logItem_onTime", 30}};
    EXPECT_EQ(LogUrlGenerator::getVideoPlayBufferUrlWithDictionary(buffering, true),
              "http://b.test/stat/odd/dov.do?method=stat&t=721692800&uid=" + uid()
                  + "&vid=3&pid=9&caid=9001&playerListId=7&type=my&isHD=31&vt=12&allbufno=1&totTime=600&ontime=30"
                    "&ref=m.example.invalid&code=5&drag=-1&seekto=0&pt=7&vvmark=1&pver=3.6.0&fver=wifi&bd=30"
                    "&cateCode=100");
    // Id 0 selects the even path but is itself sent empty, as are the missing ids. vt is sent as 0
    // when missing, bd is empty without buffering, and cateCode is left out altogether.
    const QVariantMap played{{"vid", 0}, {"logItem_quality", 4}, {"logItem_onTime", 30}};
    EXPECT_EQ(LogUrlGenerator::getVideoPlayBufferUrlWithDictionary(played, false),
              "http://b.test/stat/even/dov.do?method=stat&t=721692800&uid=" + uid()
                  + "&vid=&pid=&caid=&playerListId=&type=vrs&isHD=0&vt=0&allbufno=0&totTime=&ontime=30"
                    "&ref=m.example.invalid&code=2&drag=-1&seekto=0&pt=7&vvmark=1&pver=3.6.0&fver=wifi&bd=");
    const std::pair<int, const char*> qualities[] = {{8, "31"}, {2, "1"}, {1, "21"}, {4, "0"}};
    for (const auto& [q, isHD] : qualities)
        EXPECT_TRUE(LogUrlGenerator::getVideoPlayBufferUrlWithDictionary({{"logItem_quality", q}}, false)
                        .contains(QStringLiteral("&isHD=%1&").arg(isHD)));
}

TEST_F(StatisticsUrls, UpgradeAndRandomPage)
{
    // The arguments are the new version and partner, then the old ones; the address names the old
    // pair first.
    EXPECT_EQ(LogUrlGenerator::getUpdatingStatisticUrl("3.7", "1001", "3.6.0", "1000"),
              "http://m.test/mobile/stat/upgradeAction/index.html?poid=16&plat=1&osver=3.6.0&opartner=1000&sver=3.7"
              "&partner=1001");
    EXPECT_EQ(LogUrlGenerator::getRandomWebUrl(),
              "http://m.test/mobile/random/randomUrl.action?poid=16&partner=1000&plat=1&sver=3.6.0");
    EXPECT_EQ(LogUrlGenerator::getBlankStringWhenValueIsZero(QVariant()), "");
    // Negative numbers become blank too, not just zero.
    EXPECT_EQ(LogUrlGenerator::getBlankStringWhenValueIsZero("-3"), "");
    EXPECT_EQ(LogUrlGenerator::getBlankStringWhenValueIsZero("12"), "12");
}

} // namespace
