// Performing promotion action texts: theme pages through the client's own
// 1.18 address, the detail page, in-app and outside pages, the application
// page, playing videos and live streams, and texts that do nothing.
#include "Class/Utility/ActivityZoneUtility.h"
#include "PromotionPagesRecorder.h"

#include <gtest/gtest.h>

namespace {

// Feeds promotion action texts to the ActivityZoneUtility singleton and reads the outcome from two
// recorders. The pages recorder is installed as a service and logs player and page calls in order
// as text, while the URL recorder keeps addresses in the client's own scheme apart from outside
// ones. Both are new for each test, but the singleton is not: it remembers the title of the last
// action, which later in-app pages use.
class ActivityZoneUtilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ui::Application::shared().resetForTesting();
        urls = std::make_unique<PromotionURLRecorder>();
        platform::Services::root().install<PromotionPages>(pages);
    }
    void TearDown() override { urls.reset(); }
    void perform(const QString& text, const QString& title = QString())
    {
        ActivityZoneUtility::sharedInstance()->doActionWithActivityZoneInfo(text, title);
    }

    std::shared_ptr<PromotionPagesRecorder> pages = std::make_shared<PromotionPagesRecorder>();
    std::unique_ptr<PromotionURLRecorder> urls;
};

TEST_F(ActivityZoneUtilityTest, ThemePageGoesThroughTheClientsOwnAddress)
{
    // urlFlag=1 takes precedence: action=6 with vid=12 would otherwise start a video, yet the page
    // log stays empty.
    perform("qv://action.cmd?urlFlag=1&action=6&vid=12&url=http%3A%2F%2Fwww.example.com%2Ftheme%3Fid%3D3",
            "夏日 专题/精选");
    ASSERT_EQ(urls->own.size(), 1);
    // The theme address stays percent-escaped inside the new one, and the title is escaped as a
    // whole, its slash becoming %2F, so neither can break up the parameters.
    EXPECT_EQ(urls->own.first(),
              "qumavideohd://qva://action.cmd?action=1.18&urls=http%3A%2F%2Fwww.example.com%2Ftheme%3Fid%3D3"
              "&open=1&ex1=1&ex3=%E5%A4%8F%E6%97%A5%20%E4%B8%93%E9%A2%98%2F%E7%B2%BE%E9%80%89&more=1");
    // "action" is never looked at.
    EXPECT_TRUE(pages->log.isEmpty());
    EXPECT_EQ(ActivityZoneUtility::sharedInstance()->webTitle(), "夏日 专题/精选");

    // Without an address nothing happens.
    perform("qv://action.cmd?urlFlag=1&action=6&vid=12");
    EXPECT_EQ(urls->own.size(), 1);
    EXPECT_TRUE(pages->log.isEmpty());
}

TEST_F(ActivityZoneUtilityTest, ActionTable)
{
    struct Case {
        const char* text;
        QStringList pages;
        QStringList outside;
    };
    // Each row gives a text, the expected page log and the expected outside addresses. Parameter
    // names are case-sensitive: catecode is ignored. A missing vid becomes -1 on the detail page,
    // and category 9002 is passed on as 0. Playing needs a vid above zero, so vid=0 and no vid
    // both do nothing.
    const Case cases[] = {
        {"qv://a?action=1&sid=9&vid=0&cateCode=9001", {"closePlayer", "detail aid=9 vid=0 cid=9001"}, {}},
        {"qv://a?action=1&sid=9&vid=0&cateCode=9002", {"closePlayer", "detail aid=9 vid=0 cid=0"}, {}},
        {"qv://a?action=1&sid=9&catecode=9001", {"closePlayer", "detail aid=9 vid=-1 cid=0"}, {}},
        {"qv://a?action=2&url=http%3A%2F%2Fwww.example.com%2F%E6%B4%BB%E5%8A%A8",
         {"closePlayer", "web http://www.example.com/活动 title=海报"}, {}},
        {"qv://a?action=3&url=http%3A%2F%2Fwww.example.com%2Fout", {}, {"http://www.example.com/out"}},
        {"qv://a?action=3&url=", {}, {}},
        {"qv://a?action=4&url=https%3A%2F%2Fapps.example.com%2Fapp%2Fid123456789",
         {},
         {"https://apps.example.com/app/id123456789"}},
        {"qv://a?action=5", {"closePlayer", "hotApp"}, {}},
        {"qv://a?action=6&vid=0&sid=3", {}, {}},
        {"qv://a?action=6&sid=3", {}, {}},
        {"qv://a?action=6&vid=12&sid=3", {"play aid=3 vid=12 cid=0 type=130 source=0"}, {}},
        {"qv://a?action=8&sid=7&url=https%3A%2F%2Flive.example.com%2F7.m3u8", {}, {}},
        {"qv://a?action=9&sid=7&url=", {}, {}},
        {"qv://a?action=0&vid=12", {}, {}},
        {"qv://a?action=7&vid=12", {}, {}},
        {"qv://a?action=10&vid=12", {}, {}},
        {"qv://a?vid=12", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The recorders only append, so both lists are emptied to keep one row's results out of
        // the next.
        pages->log.clear();
        urls->outside.clear();
        perform(QString::fromUtf8(c.text), "海报");
        EXPECT_EQ(pages->log, c.pages);
        EXPECT_EQ(urls->outside, c.outside);
        EXPECT_TRUE(urls->own.isEmpty());
    }
}

TEST_F(ActivityZoneUtilityTest, LiveStreamsPlayOnlyPlainHttp)
{
    // The same text with an https address does nothing in the table above. Here sid=7 ends up as
    // the album's singleVid, and the album gets category 9002.
    perform("qv://a?action=8&sid=7&url=http%3A%2F%2Flive.example.com%2F7.m3u8");
    ASSERT_EQ(pages->log.size(), 1);
    EXPECT_TRUE(pages->log.first().endsWith("type=132 source=1000010001")) << pages->log.first().toStdString();
    ASSERT_TRUE(pages->lastAlbum);
    EXPECT_EQ(pages->lastAlbum->cid(), 9002);
    EXPECT_EQ(pages->lastAlbum->singleVid, 7);
}

TEST_F(ActivityZoneUtilityTest, PagesOpenOnlyAfterThePlayerHasClosed)
{
    // While held, the recorder keeps what should follow the closing of the player, so requests
    // pile up and no page opens.
    pages->holdPlayer = true;
    perform("qv://a?action=5");
    perform("qv://a?action=2&url=http%3A%2F%2Fwww.example.com%2Fp", "第一");
    EXPECT_EQ(pages->log, QStringList({"closePlayer", "closePlayer"}));
    // A later in-app page from a push keeps the title of the last action.
    ActivityZoneUtility::sharedInstance()->enterInternalWeb("http://www.example.com/q");
    // The waiting pages open in the order they were asked for. The third closePlayer was logged
    // before this call, by enterInternalWeb, which waits for the player just like the actions do.
    pages->releasePlayer();
    EXPECT_EQ(pages->log, QStringList({"closePlayer", "closePlayer", "closePlayer", "hotApp",
                                       "web http://www.example.com/p title=第一",
                                       "web http://www.example.com/q title=第一"}));
}

} // namespace
