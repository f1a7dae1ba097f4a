// The detail page with its information and comments panel installed: the
// panel lies at the left of the body, shows the album's facts once the
// information has arrived and asks for the album's comments.
#include "MidPageSupport.h"

#include "Class/MidPage/BasicInfoCommentPanel.h"
#include "Class/MidPage/Comments/VideoCommentViewController.h"
#include "Class/MidPage/VideoBasicInfoViews/VideoBasicInfoViewController.h"
#include "Class/View/VideoViews/VideoPosterView.h"
#include "Class/View/VideoViews/VideoPosterViewFactory.h"
#include "routes/endpoints.h"
#include "support/ScreenPictures.h"

using namespace platform::ui;
using namespace midpage_test;

namespace {

class DetailPagePanelTest : public MidPageFixture {
protected:
    void TearDown() override
    {
        platform::Services::root().install<MidPageParts>(std::make_shared<MidPageParts>());
        MidPageFixture::TearDown();
    }
};

struct DetailPagePanelParts : MidPageParts {
    std::unique_ptr<BasicInfoCommentPanelViewController> makeInfoPanel() override
    {
        return std::make_unique<BasicInfoCommentPanel>();
    }
};

} // namespace

TEST_F(DetailPagePanelTest, ThePanelShowsTheAlbumsFactsAndAsksForItsComments)
{
    platform::Services::root().install<MidPageParts>(std::make_shared<DetailPagePanelParts>());
    sample::endpoints::resetRequests();
    const VideoAlbumPtr tapped = posterAlbum(2002, 2, QStringLiteral("Harbour Watch"));
    std::unique_ptr<VideoPosterView> poster(
        VideoPosterViewFactory::getVideoPosterViewWithFrame(Rect(0, 0, 177, 135), 1, false));
    poster->updateVideoPosterView(tapped);
    base->videoViewTouched(poster.get(), QStringLiteral("1000020002"));
    ASSERT_TRUE(runUntil([&] { return body() && body()->dataRequestingResultMask() == 0x50000; }, 10000));
    auto* panel = dynamic_cast<BasicInfoCommentPanel*>(body()->infoCommentPanelViewCtrl());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->view()->frame(), Rect(3, 10, BasicInfoCommentPanel::kWidth, BasicInfoCommentPanel::kHeight));
    VideoBasicInfoViewCommon* facts = panel->basicInfoViewCtrl()->videoInfoView();
    ASSERT_TRUE(runUntil([&] { return !facts->labels().empty(); }, 5000));
    EXPECT_EQ(facts->category().className, "VideoBasicInfoViewTV");
    EXPECT_EQ(sample::endpoints::lastRequest("/reply/list.do").params.count("subobjid"), 1u);
    ASSERT_TRUE(runUntil([&] { return !panel->videoCommentVC()->commentTableView()->commentArray().isEmpty(); }));
    runUntil([] { return false; }, 500);
    testing_support::saveScreenPicture(QStringLiteral("detail-page-with-panel"));
}
