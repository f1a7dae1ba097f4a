// The search overlay with the real results page: the return key in the
// overlay's field opens the results for the word below the overlay's header
// bar, and a second search reuses the same page. The screen is written to
// the picture "search-overlay-results".
#include "Class/Controller/Search/SearchBackgroundView.h"
#include "Class/Controller/Search/SearchInputViewController.h"
#include "Class/Search/SearchResViewController.h"
#include "SampleService.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/ImageDownloader/QVWebImageCache.h"
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "platform/foundation/Services.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "routes/endpoints.h"
#include "routes/search.h"
#include "support/ScreenPictures.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace platform::ui;
using testing_support::runUntil;

// The fixture puts a page with a header bar in a key window, points the client at a started sample
// service and installs the two openings through which the overlay and its results are made.
// input() and results() look these up from the page on each call and give null until they exist,
// so a test opens the overlay first and then calls searched().
class SearchOverlayResultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QVWebImageCache::releaseShared();
        Application::shared().resetForTesting();
        View::setAnimationsEnabled(false);
        // The cache object is shared by the whole process, so its old path is saved before the
        // change and TearDown puts it back.
        previousCachePath = NimbDownloadCache::sharedCache().storagePath();
        NimbDownloadCache::sharedCache().setStoragePath(home.path() + "/ResponseCache");
        ASSERT_TRUE(service.start());
        sample::endpoints::resetRequests();
        ConfigurationCenter::sharedCenter().setOpenAPIUrlBase(QString::fromStdString(service.baseUrl()));
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        platform::Services::root().install<SearchOverlayOpening>(std::make_shared<SearchBackgroundOpening>());
        platform::Services::root().install<SearchResultsOpening>(std::make_shared<SearchResultsPages>());
        window.makeKeyAndVisible();
        window.setRootViewController(&page);
        page.addHeaderBar();
    }
    void TearDown() override
    {
        // Requests still running get a bounded time to end while the page they report to exists.
        // The outcome is ignored, so a timeout here does not fail the test.
        if (SearchResViewController* r = results())
            runUntil([&] { return r->accurateSearchRequestID() == 0 && r->ambiguouseSearchRequestID() == 0; }, 2000);
        // Members are destroyed in reverse order, so `page` goes before `window`; the window has
        // to let go of it here first.
        window.setRootViewController(nullptr);
        page.setSearchBgView(nullptr);
        time.advance(10);
        // Objects given to deleteLater() are freed only when this event is delivered, and no event
        // loop runs between tests to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        View::setAnimationsEnabled(true);
        QVWebImageCache::releaseShared();
        NimbDownloadCache::sharedCache().setStoragePath(previousCachePath);
        ConfigurationCenter::sharedCenter().load();
        Application::shared().resetForTesting();
    }
    SearchInputViewController* input()
    {
        // The cast gives null both when no overlay is set and when the view is of another class.
        auto* overlay = qobject_cast<SearchBackgroundView*>(page.searchBgView());
        return overlay ? overlay->searchInputVC() : nullptr;
    }
    SearchResViewController* results()
    {
        return input() ? dynamic_cast<SearchResViewController*>(input()->searchResViewController()) : nullptr;
    }
    // Needs an open overlay, since input() is used unchecked. It fails if the return key made no
    // results page or if either request id is still set when the wait runs out.
    bool searched(const QString& keyword)
    {
        // The field is tapped again after the first search took the keyboard away.
        TextField* field = input()->searchField();
        field->becomeFirstResponder();
        field->setText(keyword);
        field->returnKeyPressed();
        SearchResViewController* r = results();
        return r && runUntil([&] { return r->accurateSearchRequestID() == 0 && r->ambiguouseSearchRequestID() == 0; });
    }

    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    QString previousCachePath;
    sample::SampleService service;
    Window window;
    VideoPlayBaseController page;
};

TEST_F(SearchOverlayResultsTest, TheReturnKeyOpensTheResultsBelowTheOverlaysHeaderBar)
{
    page.searchBtnOnClick(nullptr);
    ASSERT_TRUE(input());
    ASSERT_TRUE(searched(QString::fromUtf8(sample::search::kFoundKeyword)));
    SearchResViewController* shown = results();
    EXPECT_EQ(shown->view()->superview(), input()->containerView());
    EXPECT_GE(shown->view()->frame().y(), 54);
    EXPECT_FALSE(shown->view()->isHidden());
    EXPECT_EQ(sample::endpoints::requestsOn("/search2/keyword/video.json").size(), 1u);
    time.advance(1);
    testing_support::saveScreenPicture("search-overlay-results");

    ASSERT_TRUE(searched(QString::fromUtf8(sample::search::kNothingKeyword)));
    // The same pointer proves the page was reused, and the second album request proves it really
    // searched again instead of keeping the old rows.
    EXPECT_EQ(results(), shown);
    EXPECT_EQ(sample::endpoints::requestsOn("/search2/keyword/album.json").size(), 2u);
}
