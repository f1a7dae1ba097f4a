// The hidden page of the web-page statistics as the client makes it: the
// page a visit asks for loads, never from a cached copy, in a web view on no
// screen, and a minute after its load the Log center drops it.
#include "AppStatisticsPage.h"
#include "SampleService.h"
#include "modules/LogCenter/LogCenter.h"
#include "platform/foundation/Services.h"
#include "platform/ui/web/WebView.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST(AppStatisticsPage, AVisitLoadsThePageOutOfSightAndDropsItAMinuteAfterItsLoad)
{
    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    sample::SampleService service;
    ASSERT_TRUE(service.start());
    platform::Services::root().install<StatisticsWebViewMaker>(std::make_shared<AppStatisticsWebViews>());
    auto& center = LogCenter::sharedCenter();
    const QString address = QString::fromStdString(service.baseUrl()) + QStringLiteral("/static/web/page.html");

    center.requestRandomUrlFinished(QStringLiteral(R"({"url": "%1"})").arg(address));
    auto* page = dynamic_cast<AppStatisticsWebView*>(center.randomWebView());
    ASSERT_TRUE(page);
    platform::ui::WebView* web = page->webView();
    EXPECT_FALSE(web->superview());
    EXPECT_EQ(web->alpha(), 0.0);
    EXPECT_EQ(web->request().cachePolicy, platform::ui::WebCachePolicy::ReloadIgnoringLocalCacheData);
    EXPECT_EQ(web->request().timeoutInterval, 15.0);
    ASSERT_TRUE(testing_support::runUntil(
        [&] { return !web->isLoading() && web->title() == QStringLiteral("Sample activity"); }, 15000));

    time.advance(59);
    EXPECT_EQ(center.randomWebView(), page);
    time.advance(1);
    EXPECT_FALSE(center.randomWebView());
    EXPECT_TRUE(center.lastWebStaticsDate().has_value());
}
