// The detail page with its information and comments panel installed: the
// panel lies at the left of the body, shows the album's facts once the
// information has arrived and asks for the album's comments.
#include "MidPageSupport.h"

#include "Class/MidPage/BasicInfoCommentPanel.h"
#include "Class/MidPage/Comments/VideoCommentViewController.h"
#include "Class/MidPage/VideoBasicInfoViews/VideoBasicInfoViewController.h"
#include "Class/MidPage/MidPageToolBar.h"
#include "Class/MidPage/VideoListRecommendWindowController.h"
#include "Class/MidPage/VideoListViews/MidPageVideoListBaseView.h"
#include "Class/MidPage/VideoListViews/MidPageVideoListViewControllerImpl.h"
#include "modules/Utility/Classes/GrowlView/QVActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Testing.h"
#include "Class/View/VideoViews/VideoPosterView.h"
#include "Class/View/VideoViews/VideoPosterViewFactory.h"
#include "routes/endpoints.h"
#include "support/ScreenPictures.h"
#include "support/ViewWaits.h"

using namespace platform::ui;
using namespace midpage_test;

namespace {

// Each test installs the parts it needs before it opens the page, because the page is put together
// from whatever MidPageParts is registered at that moment.
class DetailPagePanelTest : public MidPageFixture {
protected:
    // The parts a test installed sit in the root services, outside the fixture, and would
    // otherwise still be there for the next test. Plain MidPageParts therefore go back in before
    // the base fixture takes the rest down.
    void TearDown() override
    {
        platform::Services::root().install<MidPageParts>(std::make_shared<MidPageParts>());
        MidPageFixture::TearDown();
    }
};

// Replaces the information panel alone; the episode list remains the one the base parts make.
struct DetailPagePanelParts : MidPageParts {
    std::unique_ptr<BasicInfoCommentPanelViewController> makeInfoPanel() override
    {
        return std::make_unique<BasicInfoCommentPanel>();
    }
};

// The page as the application builds it: the panel and the episode list.
struct DetailPageAllParts : DetailPagePanelParts {
    std::unique_ptr<MidPageVideoListViewController> makeVideoList() override
    {
        return std::make_unique<MidPageVideoListViewControllerImpl>();
    }
};

// Every spinner of the page that still turns.
int detailPageSpinnersTurning(View* root)
{
    // Two kinds of view can spin here: the activity indicator, and an image view running its
    // frames. The else-if counts a view at most once, even if it should match both casts.
    int turning = 0;
    for (View* view : uitest::allViews()) {
        // The search covers the views of the whole screen, so those outside root are dropped. A
        // spinner that still animates inside a hidden view is not counted either, since the user
        // cannot see it.
        if (!uitest::isShown(view) || !view->isDescendantOfView(root))
            continue;
        if (auto* spinner = dynamic_cast<QVActivityIndicatorView*>(view))
            turning += spinner->isAnimating() ? 1 : 0;
        else if (auto* pictures = dynamic_cast<ImageView*>(view))
            turning += pictures->isAnimating() ? 1 : 0;
    }
    return turning;
}

} // namespace

TEST_F(DetailPagePanelTest, ThePanelShowsTheAlbumsFactsAndAsksForItsComments)
{
    platform::Services::root().install<MidPageParts>(std::make_shared<DetailPagePanelParts>());
    // Forgets the requests of earlier tests, so that the lastRequest check below can only find one
    // made by this page.
    sample::endpoints::resetRequests();
    const VideoAlbumPtr tapped = posterAlbum(2002, 2, QStringLiteral("Harbour Watch"));
    // The page is entered as a tap would do it: the poster carries the album, and the touch
    // handler receives the poster, not the album. The test keeps ownership of the poster and
    // passes a bare pointer.
    std::unique_ptr<VideoPosterView> poster(
        VideoPosterViewFactory::getVideoPosterViewWithFrame(Rect(0, 0, 177, 135), 1, false));
    poster->updateVideoPosterView(tapped);
    base->videoViewTouched(poster.get(), QStringLiteral("1000020002"));
    // The whole mask is compared, not one bit: 0x50000 is 0x40000 and 0x10000 together. If the
    // 0x20000 bit that the unknown album's test waits for were set, the mask could not be equal
    // and this wait would run out.
    ASSERT_TRUE(runUntil([&] { return body() && body()->dataRequestingResultMask() == 0x50000; }, 10000));
    auto* panel = dynamic_cast<BasicInfoCommentPanel*>(body()->infoCommentPanelViewCtrl());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->view()->frame(), Rect(3, 10, BasicInfoCommentPanel::kWidth, BasicInfoCommentPanel::kHeight));
    VideoBasicInfoViewCommon* facts = panel->basicInfoViewCtrl()->videoInfoView();
    // The labels are empty until the information has been handled, so their presence is the signal
    // that the category can be checked.
    ASSERT_TRUE(runUntil([&] { return !facts->labels().empty(); }, 5000));
    EXPECT_EQ(facts->category().className, "VideoBasicInfoViewTV");
    // Checks that the parameter was sent exactly once; its value is not looked at.
    EXPECT_EQ(sample::endpoints::lastRequest("/reply/list.do").params.count("subobjid"), 1u);
    ASSERT_TRUE(runUntil([&] { return !panel->videoCommentVC()->commentTableView()->commentArray().isEmpty(); }));
    ASSERT_TRUE(requestsEnded());
    // Requests end first, then the animations their answers may have started; only then is the
    // picture the same from run to run.
    ASSERT_TRUE(testing_support::runUntilAnimationsEnd(topPage()->view()));
    testing_support::saveScreenPicture(QStringLiteral("detail-page-with-panel"));
}

TEST_F(DetailPagePanelTest, AnAlbumTheServiceDoesNotKnowShowsItsFailureWithEverySpinnerStopped)
{
    // Both the panel and the real list are needed, as the checks below cast each of them to its
    // concrete class.
    platform::Services::root().install<MidPageParts>(std::make_shared<DetailPageAllParts>());
    base->enterMidPageWithVideoAlbum(posterAlbum(987654, 2, QStringLiteral("Lost Album")), false,
                                     QStringLiteral("1000020002"));
    // Only the 0x20000 bit is tested here, whatever other bits the remaining requests have set by
    // then. That is why requestsEnded must follow before spinners are counted: a request still
    // running could rightly keep one turning.
    ASSERT_TRUE(runUntil([&] { return body() && (body()->dataRequestingResultMask() & 0x20000); }, 10000));
    // Every other request of the page has ended too, its answer handled.
    ASSERT_TRUE(requestsEnded());
    MidPageSkeletonPage* page = topPage();
    // The information block says there is nothing to show; nothing spins.
    auto* panel = dynamic_cast<BasicInfoCommentPanel*>(body()->infoCommentPanelViewCtrl());
    ASSERT_TRUE(panel);
    VideoBasicInfoViewCommon* facts = panel->basicInfoViewCtrl()->videoInfoView();
    EXPECT_TRUE(facts->isShowingNoDataView());
    EXPECT_FALSE(facts->isShowingLoadingView());
    EXPECT_EQ(detailPageSpinnersTurning(page->view()), 0);
    // The episode list offers its retry.
    auto* list = dynamic_cast<MidPageVideoListViewControllerImpl*>(body()->videoListRcmdWndCtrl()->videoListViewCtrl());
    // The list view is checked before its reminder is asked for, because a failed ASSERT leaves
    // the test instead of following a null pointer.
    ASSERT_TRUE(list && list->listView());
    ASSERT_TRUE(list->listView()->errRemindView());
    EXPECT_TRUE(uitest::isShown(list->listView()->errRemindView()));
    // The play window offers nothing to play and says why.
    PlayWindowController* window = body()->playWindowCtrl();
    EXPECT_FALSE(window->playButton()->isEnabled());
    EXPECT_TRUE(window->playButton()->isHidden());
    ASSERT_TRUE(window->failureView());
    EXPECT_TRUE(uitest::isShown(window->failureView()));
    // With no information from the service, the title is still the one the album was opened with.
    EXPECT_EQ(page->headerTitle(), QStringLiteral("Lost Album"));
    // The tool bar offers no download of it.
    auto* bar = dynamic_cast<MidPageToolBar*>(page->operationBarCtrl());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->downloadState(), ToolBarDownload::Unavailable);
    testing_support::saveScreenPicture(QStringLiteral("detail-page-unknown-album"));
}
