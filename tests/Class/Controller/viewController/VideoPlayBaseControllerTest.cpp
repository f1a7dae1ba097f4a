// The base page: poster taps opening the detail page or the player, taps
// during a push, the VIP channel's enter source, the transient network tip,
// memory pressure and rotation. The detail page and the player screen are
// later pages; doubles record what the base page asks of them.
#include "Class/Controller/viewController/VideoPlayBaseController.h"
#include "platform/foundation/Services.h"
#include "Class/View/CustomNetWorkErrTipView.h"
#include "Class/View/VideoViews/VideoPosterView.h"
#include "Class/View/VideoViews/VideoPosterViewFactory.h"
#include "platform/ui/Application.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Checks what the base page asks of the detail page and the player by comparing one ordered list
// of strings. The fixture installs a single object as both the detail page factory and the player
// screen, so openings, closings and plays land in the same log in call order. The detail page
// double calls back into the page when it opens or closes, as a real push and close would. The end
// of a push is reported by the test itself, which lets a test hold the page in its opening state.
// Time is virtual, so nothing here waits on a real clock.
struct Calls {
    std::vector<QString> log;
};

// A detail page that records its calls; opening it starts the push.
struct MidPageDouble : MidPageSkeletonViewController {
    // Both arguments are kept as references to the factory's members. A test can therefore change
    // what isTopViewController answers after the page is open, and the log outlives the double.
    MidPageDouble(Calls& c, bool& top) : calls(c), isTop(top) {}
    void setBaseViewContrller(VideoPlayBaseController* p) override { page = p; }
    void setEnterPlayerSource(const QString& source) override { calls.log.push_back("source " + source); }
    void openWithVideoAlbum(const VideoAlbumPtr& album, bool animated) override
    {
        // The flag is formatted as a number, so an animated opening of Kites is logged as "open
        // Kites 1" and an unanimated one as "open Kites 0".
        calls.log.push_back(QStringLiteral("open %1 %2").arg(album->albumInfo->albumTitle).arg(animated));
        // The push starts inside the open call, so setBaseViewContrller must have run before. No
        // end of the push is reported here: the page stays in its opening state until a test calls
        // navigationControllerDidShowViewController.
        page->navigationControllerWillShowViewController(true);
    }
    void closeWithAnimation(bool animated) override
    {
        calls.log.push_back(QStringLiteral("close %1").arg(animated));
        // Comes last because the page may drop its shared pointer to this object during the call.
        // An unanimated close is reported at once as well.
        page->midPageClosed(this);
    }
    bool isTopViewController() const override { return isTop; }
    Calls& calls;
    bool& isTop;
    VideoPlayBaseController* page = nullptr;
};

// Must outlive the detail pages it makes, since they refer to its log and its flag.
struct PlayerNeighbours : MidPageFactory, VideoPlayerScreen {
    std::shared_ptr<MidPageSkeletonViewController> makeMidPage() override
    {
        return std::make_shared<MidPageDouble>(calls, midPageOnTop);
    }
    void presentVideoPlayerViewControllerWithVideoAlbum(VideoPlayBaseController*, const VideoAlbumPtr& album,
                                                         int playerType) override
    {
        calls.log.push_back(QStringLiteral("play %1 %2").arg(album->albumInfo->albumTitle).arg(playerType));
    }
    bool isBeingShowed() const override { return false; }
    Calls calls;
    bool midPageOnTop = false;
};

// Counts the taps the page logs.
class LoggingPage : public VideoPlayBaseController {
public:
    // Replaces the base method without calling it, so a tap is only counted.
    void loggingVideoViewTouch(View*) override { ++logged; }
    int logged = 0;
};

VideoAlbumPtr album(const QString& title, bool copyright)
{
    auto info = std::make_shared<VideoAlbumInfo>();
    info->albumType = 1;
    info->albumTitle = title;
    // The limit is the inverse of the argument: album("Harbour", false) is limited and goes
    // straight to the player, while album("Kites", true) opens the detail page.
    info->mobileLimit = !copyright;
    return VideoAlbum::videoAlbumWithAlbumInfo(info);
}

class BasePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application::shared().resetForTesting();
        // Both registrations come before the page is made, so the page finds the doubles whenever
        // it looks them up.
        platform::Services::root().install<MidPageFactory>(neighbours);
        platform::Services::root().install<VideoPlayerScreen>(neighbours);
        page = std::make_unique<LoggingPage>();
        auto channel = std::make_shared<ChannelItem>();
        channel->channelID = "100";
        page->setChannelItem(channel);
        // The result is dropped on purpose: asking for the view is what loads it.
        page->view();
    }
    void TearDown() override
    {
        // The page goes first, then the clock moves on so that pending timers run out, and then
        // the deferred deletions are carried out by hand because no event loop is running to do
        // it.
        page.reset();
        time.advance(5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application::shared().resetForTesting();
    }
    void tap(const VideoAlbumPtr& a, const QString& source = "1000020002")
    {
        // The poster lives only for the duration of the tap, and the page is handed a plain
        // pointer to it.
        std::unique_ptr<VideoPosterView> poster(
            VideoPosterViewFactory::getVideoPosterViewWithFrame(Rect(0, 0, 170, 190), 1, false));
        poster->updateVideoPosterView(a);
        page->videoViewTouched(poster.get(), source);
    }
    const std::vector<QString>& log() const { return neighbours->calls.log; }

    testing_support::VirtualTime time;
    std::shared_ptr<PlayerNeighbours> neighbours = std::make_shared<PlayerNeighbours>();
    std::unique_ptr<LoggingPage> page;
};

TEST_F(BasePageTest, APosterTapOpensTheDetailPageOrPlaysAtOnce)
{
    tap(album("Harbour", false));
    EXPECT_EQ(log(), (std::vector<QString>{"play Harbour 2"}));
    // An album that plays at once leaves no detail page behind.
    EXPECT_FALSE(page->midPageViewController());
    tap(album("Kites", true));
    EXPECT_EQ(log(), (std::vector<QString>{"play Harbour 2", "source 1000020002", "open Kites 1"}));
    EXPECT_EQ(page->videoAlbumOnShown()->albumInfo->albumTitle, "Kites");
    EXPECT_EQ(page->logged, 2);
    // A tap without a poster is ignored before it is logged, so the count stays at 2.
    page->videoViewTouched(nullptr, "x");
    EXPECT_EQ(page->logged, 2);
}

TEST_F(BasePageTest, ATapDuringThePushOpensNothing)
{
    tap(album("Kites", true));
    ASSERT_TRUE(page->isOpeningMidPage());
    tap(album("Market", true));
    // The two entries are the source and the opening of Kites; the tap on Market added neither.
    EXPECT_EQ(log().size(), 2u);
    // Ends the push that the double began, which lets taps through again.
    page->navigationControllerDidShowViewController(true, false);
    EXPECT_FALSE(page->isOpeningMidPage());
    // The held page, on top of the stack, is closed without animation first.
    neighbours->midPageOnTop = true;
    tap(album("Market", true));
    EXPECT_EQ(log(), (std::vector<QString>{"source 1000020002", "open Kites 1", "close 0", "source 1000020002",
                                           "open Market 1"}));
}

TEST_F(BasePageTest, TheVipChannelOpensDetailPagesWithItsOwnSource)
{
    // The channel is changed after the view has loaded, so the source has to be worked out at the
    // time of the tap. The page then passes on 1000020004 in place of the 1000020002 it was given.
    page->channelItem()->channelID = "9003";
    tap(album("Kites", true), "1000020002");
    EXPECT_EQ(log().front(), "source 1000020004");
}

TEST_F(BasePageTest, OneNetworkTipAtATime)
{
    page->createNetworkErrTipView();
    CustomNetWorkErrTipView* tip = page->networkErrTipView();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->frame().size, Size(280, 170));
    EXPECT_EQ(tip->eType(), 1);
    time.advance(1);
    page->createNetworkErrTipView();
    EXPECT_EQ(page->networkErrTipView(), tip);
    // The clock now stands 2.1 after the tip was created. The second request at 1 kept the same
    // tip, and that tip is gone by now, so the next request has to make a new one.
    time.advance(1.1);
    EXPECT_FALSE(page->networkErrTipView());
    page->createNetworkErrTipView();
    EXPECT_TRUE(page->networkErrTipView());
}

TEST_F(BasePageTest, MemoryPressureClosesAHiddenDetailPageAndTheNextShowingReopensIt)
{
    tap(album("Kites", true));
    page->navigationControllerDidShowViewController(true, false);
    page->didReceiveMemoryWarning(); // the view is in no window: it unloads
    ASSERT_TRUE(page->viewUnloaded());
    EXPECT_FALSE(page->midPageViewController());
    // The album outlives the closed detail page, because it is what the page opens again on its
    // next appearance.
    ASSERT_TRUE(page->videoAlbumOnShown());
    EXPECT_EQ(log().back(), "close 0");
    page->view();
    page->viewDidAppear(false);
    EXPECT_EQ(log().back(), "open Kites 0");
    EXPECT_FALSE(page->viewUnloaded());

    // A detail page that is the visible screen stays open.
    page->navigationControllerDidShowViewController(true, false);
    neighbours->midPageOnTop = true;
    // Comparing the log's length shows that neither a close nor a reopening took place.
    const size_t before = log().size();
    page->didReceiveMemoryWarning();
    EXPECT_TRUE(page->midPageViewController());
    EXPECT_EQ(log().size(), before);
}

TEST_F(BasePageTest, LandscapeOnly)
{
    EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));
    EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::PortraitUpsideDown));
    EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
    EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeRight));
    EXPECT_EQ(page->supportedInterfaceOrientations(), 24);
}

} // namespace
