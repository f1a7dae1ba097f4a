// The older service addresses and statistics reports, and the category codes
// of a channel page's filter positions.
#include "Class/Utility/CommVideoUrlGenerator.h"
#include "Class/Utility/userDefaultUtility.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "platform/foundation/Bundle.h"
#include "platform/net/NetworkMonitor.h"
#include "support/TestEnvironment.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Checks the exact addresses the generator builds and the category codes it looks up. The setup
// puts a base address, two report hosts and a site host into the shared configuration center and
// bundle, and the expected strings are built on these. The generator, the center and the network
// status outlive a test, so the teardown puts the network back, drops the generator and reloads
// the center. The temporary home and virtual clock last through both steps, since gtest destroys
// members after teardown.
class OlderAddresses : public ::testing::Test {
protected:
    void SetUp() override
    {
        center().setUrlBase("http://older.example.invalid/mobile");
        platform::Bundle::main().setInfoValue("BufferStatisticsBaseOdd", "http://odd.example.invalid");
        platform::Bundle::main().setInfoValue("BufferStatisticsBaseEven", "http://even.example.invalid");
        platform::Bundle::main().setInfoValue("MobileSiteHost", "m.example.invalid");
    }
    void TearDown() override
    {
        // The report test switches to the cellular network; left so, a later test that expects
        // isnet=1 or fver=wifi would fail.
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        // The instance keeps the category lists it has loaded, so the next test must start with a
        // new one.
        CommVideoUrlGenerator::releaseInstance();
        center().load();
    }
    static ConfigurationCenter& center() { return ConfigurationCenter::sharedCenter(); }
    static std::shared_ptr<CommVideoUrlGenerator> generator() { return CommVideoUrlGenerator::sharedInstance(); }

    testing_support::TemporaryHome home;
    // With this start the report's t comes out as 1000, the clock less 978307200.
    testing_support::VirtualTime clock{978307200.0 + 1000.0};
};

TEST_F(OlderAddresses, SearchEscapesTheKeywordAndLeavesCategoryZeroEmpty)
{
    const QString url = generator()->getSearchUrlString(0, QStringLiteral("中国"), 2);
    EXPECT_TRUE(url.startsWith("http://older.example.invalid/mobile/api/jsp.action?c=&o=2&wd=%E4%B8%AD%E5%9B%BD&"))
        << url.toStdString();
    EXPECT_TRUE(url.endsWith(QStringLiteral("&tvType=-1&plat=1&sver=%1&mtype=1&mq=0&v=4").arg(center().appVersion())));
    // Escapes already in a keyword are never read as placeholders.
    EXPECT_TRUE(generator()->getSearchUrlString(7, "a%2b", 1).contains("?c=7&o=1&wd=a%2b&tvType=-1&"));
    // This one returns a QUrl. The fully encoded form is asked for because QUrl's default text
    // form shows %20 as a plain space.
    EXPECT_EQ(generator()->getSuggestionUrl("a b").toString(QUrl::FullyEncoded),
              "http://older.example.invalid/mobile/api/suggest.action?wd=a%20b");
    // The key %2 must come through unchanged: a further QString::arg call on text that holds it
    // would take it for a placeholder.
    EXPECT_TRUE(generator()->getSearchSuggestionVideoUrl("%2", 6).endsWith("/api/searchRecommend.action?key=%2&plat=1&sver="
                                                                             + center().appVersion() + "&p=1&s=6"));
    EXPECT_EQ(generator()->getActivityZoneUrl(),
              "http://older.example.invalid/mobile/api/activateZone.action?platform=1&product=1&p=1&s=10&plat=1&sver="
                  + center().appVersion());
}

TEST_F(OlderAddresses, WatchAndBufferReportsFollowTheNetwork)
{
    const QUrlQuery watch(generator()->getUserWatchVideoUrl(1, 2, 1001, 77, 12.9f, 4, 5, 6));
    EXPECT_EQ(watch.queryItemValue("vid"), "1001");
    EXPECT_EQ(watch.queryItemValue("aid"), "77");
    // 12.9 is cut to 12, not rounded to 13.
    EXPECT_EQ(watch.queryItemValue("ontime"), "12");
    EXPECT_EQ(watch.queryItemValue("isnet"), "1");
    EXPECT_EQ(watch.queryItemValue("uid"), center().userID());
    EXPECT_EQ(watch.queryItemValue("pn"), center().hardwarePlatform());
    EXPECT_EQ(watch.queryItemValue("st"), "6");

    // The first list item is 1001 here and the report goes to the base stored as Odd; the later
    // call passes 1002 and goes to Even.
    const QUrl odd = generator()->getVideoPlayBufferTimesUrl(3, 2, 300, 40, true, {1001, 20, 9001, 4, 1});
    EXPECT_EQ(odd.host(), "odd.example.invalid");
    EXPECT_EQ(odd.path(), "/dov.do");
    const QUrlQuery oddQuery(odd);
    EXPECT_EQ(oddQuery.queryItemValue("t"), "1000");
    EXPECT_EQ(oddQuery.queryItemValue("type"), "my");
    EXPECT_EQ(oddQuery.queryItemValue("caid"), "9001");
    EXPECT_EQ(oddQuery.queryItemValue("isHD"), "1");
    EXPECT_EQ(oddQuery.queryItemValue("code"), "5");
    EXPECT_EQ(oddQuery.queryItemValue("ref"), "m.example.invalid");
    EXPECT_EQ(oddQuery.queryItemValue("fver"), "wifi");

    // The same generator answers differently from here on, so the network is read at each call and
    // not kept: fver goes from wifi to 3g and isnet from 1 to 2.
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWWAN);
    const QUrl even = generator()->getVideoPlayBufferTimesUrl(3, 2, 300, 40, false, {"1002", 20, 2, 4, 0});
    EXPECT_EQ(even.host(), "even.example.invalid");
    const QUrlQuery evenQuery(even);
    EXPECT_EQ(evenQuery.queryItemValue("type"), "vrs");
    EXPECT_EQ(evenQuery.queryItemValue("code"), "2");
    EXPECT_EQ(evenQuery.queryItemValue("fver"), "3g");
    EXPECT_EQ(QUrlQuery(generator()->getUserWatchVideoUrl(1, 2, 3, 4, 5, 6, 7, 8)).queryItemValue("isnet"), "2");
}

TEST_F(OlderAddresses, CategoryCodesForFilterPositions)
{
    auto group = [](const QStringList& codes) {
        QVariantList list;
        for (const QString& code : codes)
            list.append(QVariantMap{{"name", code + "-name"}, {"code", code}});
        return list;
    };
    // The same instance finds the lists stored below, so an empty first look must not be
    // remembered as the result.
    EXPECT_FALSE(generator()->getMovieCategoryArray(0, 1, 0)); // nothing stored yet
    EXPECT_EQ(generator()->getNewsreelCategoryArray(0), QVariantList());
    userDefaultUtility::setMovieChannelCategory(
        {group({"a0", "a1"}), group({"c0", "c1", "c2"}), group({"y0", "y1"})});
    userDefaultUtility::setOriginalChannelCategory({group({"o0", "o1"})});

    // Positions go with the groups in stored order, and position 0 yields an empty string, not the
    // code a0 or y0. So (0, 2, 0) gives only c2, from the second group.
    EXPECT_EQ(*generator()->getMovieCategoryArray(0, 2, 0), (QVariantList{"", "c2", ""}));
    EXPECT_EQ(*generator()->getChanelVideoCategories(QVariantList{1, 0, 1}, 1), (QVariantList{"a1", "", "y1"}));
    // Two lookups have run by now; had the second appended the three groups again, the size would
    // be 6.
    EXPECT_EQ(generator()->movieDefaultCategory.size(), 3); // loaded once
    EXPECT_FALSE(generator()->getChanelVideoCategories(QVariantList{1}, 6)); // no lookup for type 6
    EXPECT_FALSE(generator()->getChanelVideoCategories(std::nullopt, 1));
    EXPECT_FALSE(generator()->getChanelVideoCategories(QVariantList{0}, 9001));
    EXPECT_FALSE(generator()->getChanelVideoCategories(QVariantList{0, 0}, 2));
    EXPECT_EQ(generator()->getDefaultCategoryArray(3), nullptr);
}

} // namespace
