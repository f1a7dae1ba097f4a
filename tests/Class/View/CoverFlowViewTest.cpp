// The cover flow: the window of covers around the selection while dragging,
// pictures arriving for waiting covers, taps, and a rendered picture (the
// picture "cover-flow").
#include "Class/View/CoverFlow/CoverFlowView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AnimationClock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"
#include "support/ScreenPictures.h"

#include <QCoreApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::ui;

namespace {

// Drives a CoverFlowView in a window of its own under virtual time and checks what it shows and
// reports. The fixture builds the flow over a Host that is both data source and delegate; the
// flow's calls land in the host's vectors, and the tests compare those with the flow's own state.
// Time moves just when a test advances it, so deferred reports and animations can be looked at
// halfway. A test sets the number of images first, since covers, requests and the selection follow
// from it.
Image drawnCover(int index)
{
    QImage img(540, 300, QImage::Format_ARGB32);
    // Neighbouring indexes get hues 37 degrees apart, so a test can tell pictures by colour: cover
    // 0 has hue 0, cover 3 has 111 and cover 12 wraps from 444 to 84.
    img.fill(QColor::fromHsv((index * 37) % 360, 150, 200));
    QPainter p(&img);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(120);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QString::number(index + 1));
    return Image(img);
}

struct Host : CoverFlowDataSource, CoverFlowDelegate {
    platform::Guard guard;
    Image placeholder{[] {
        QImage img(540, 300, QImage::Format_ARGB32);
        img.fill(QColor(40, 40, 40));
        return img;
    }()};
    std::vector<int> requested;
    std::vector<int> selections;
    std::vector<int> clicks;
    bool takesInfo = false;
    int infoTaps = 0;

    Image defaultImage() override { return placeholder; }
    void requestImageForIndex(CoverFlowView*, int index) override { requested.push_back(index); }
    void selectionDidChange(CoverFlowView*, int index) override { selections.push_back(index); }
    void coverDidClick(CoverFlowView*, CoverItemView* cover) override { clicks.push_back(cover->number()); }
    bool answersInfoButtonDidClick() const override { return takesInfo; }
    void infoButtonDidClick(CoverFlowView*, CoverItemView*) override { ++infoTaps; }
};

class CoverFlowViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application::shared().resetForTesting();
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        flow = new CoverFlowView(Rect(0, 0, 1024, 600));
        flow->setDataSource(&host, host.guard);
        flow->setViewDelegate(&host, host.guard);
        window->addSubview(flow);
    }
    void TearDown() override
    {
        // The window goes while host still lives: host is declared after window, so plain member
        // destruction would take the host first. Advancing the clock then runs out pending timed
        // work, and deferred deletions are delivered by hand because no event loop is running
        // here.
        window.reset();
        time.advance(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application::shared().resetForTesting();
    }
    Point middle() const { return Point(512, 300); }

    testing_support::VirtualTime time;
    std::unique_ptr<Window> window;
    Host host;
    CoverFlowView* flow = nullptr;
};

} // namespace

TEST_F(CoverFlowViewTest, ThirtyCoversKeepAWindowOfAtMostThirteenWhileDragging)
{
    flow->setNumberOfImages(30);
    EXPECT_EQ(flow->selectedIndex(), 0);
    EXPECT_EQ(flow->lowerVisibleCover(), 0);
    EXPECT_EQ(flow->upperVisibleCover(), 6);
    // The window reaches six covers to each side of the selection, cut off at the ends of the row,
    // so index 0 gives 0 to 6 and a selection in the middle gives 13. Requests go out within the
    // call, in ascending order.
    EXPECT_EQ(host.requested, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    // The selection report is deferred: nothing has arrived until the clock moves.
    EXPECT_TRUE(host.selections.empty());
    time.advance(0.1);  // highlighted a moment later
    EXPECT_EQ(host.selections, std::vector<int>{0});
    ASSERT_TRUE(flow->highlightLayer());
    EXPECT_TRUE(flow->selectedCoverView()->viewWithTag(CoverItemView::CaptionBarTag));

    // Side covers stand turned, pushed aside and behind.
    CoverItemView* right = flow->onscreenCovers().at(2);
    EXPECT_EQ(right->layer()->transform(), flow->rightTransform());
    EXPECT_EQ(right->layer()->zPosition(), -20);
    // Content coordinates: the middle 512, two steps of 120 and the side push of 400 make 1152.
    EXPECT_EQ(right->layer()->position(), Point(512 + 2 * 120 + 400, 300));

    // Drag forward in rounds of small moves through the whole row.
    int most = 0;
    for (int round = 0; round < 6; ++round) {
        uitest::pressAt(Point(1000, 300));
        for (int step = 1; step <= 30; ++step) {
            // Thirty steps of 32.5 cover 975 points and end at x 25, where the release follows.
            // The finger travels 1.5 points for each point of content, so a round moves 650 points
            // and six rounds 3900, more than the 3480 needed to reach cover 29.
            uitest::moveTo(Point(1000 - step * 32.5, 300));
            time.advance(0.016);
            most = std::max(most, flow->coverObjectCount());
            EXPECT_LE(flow->upperVisibleCover() - flow->lowerVisibleCover() + 1, 13);
        }
        uitest::releaseAt(Point(25, 300));
        time.advance(0.5);
    }
    EXPECT_LE(most, 13);
    EXPECT_EQ(flow->selectedIndex(), 29);
    EXPECT_EQ(flow->lowerVisibleCover(), 23);
    EXPECT_EQ(flow->upperVisibleCover(), 29);
    EXPECT_EQ(flow->scrollView()->contentOffset(), Point(29 * 120, 0));
    EXPECT_EQ(host.selections.back(), 29);

    // Back one cover: the selection follows only past the whole previous cover.
    uitest::pressAt(middle());
    // 150 finger points are 100 of content, short of the 120 between covers; the 181.5 of the next
    // move are 121, just past it.
    uitest::moveTo(Point(middle().x + 1.5 * 100, middle().y));
    EXPECT_EQ(flow->selectedIndex(), 29);
    uitest::moveTo(Point(middle().x + 1.5 * 121, middle().y));
    EXPECT_EQ(flow->selectedIndex(), 28);
    uitest::releaseAt(Point(middle().x + 1.5 * 121, middle().y));
    EXPECT_LE(flow->coverObjectCount(), 13);
}

TEST_F(CoverFlowViewTest, APictureForAWaitingCoverFadesInAndPicturesAreKeptByIndex)
{
    flow->setNumberOfImages(30);
    time.advance(0.2);
    CoverItemView* first = flow->onscreenCovers().at(0);
    EXPECT_EQ(first->state(), CoverItemView::Waiting);
    View* panel = first->viewWithTag(CoverItemView::WaitingPanelTag);
    ASSERT_TRUE(panel);

    flow->setImage(host.placeholder, 0);  // the default picture changes nothing
    EXPECT_FALSE(flow->hasImageForIndex(0));

    flow->setImage(drawnCover(0), 0);
    EXPECT_EQ(first->state(), CoverItemView::ShowingPicture);
    EXPECT_NEAR(animatedAlphaOnClock(panel), 1.0, 1e-9);
    time.advance(0.25);
    // Half of a fade of 0.5 s; the further 0.3 s below carry it past its end, when the panel is
    // taken out.
    EXPECT_NEAR(animatedAlphaOnClock(panel), 0.5, 0.05);
    time.advance(0.3);
    EXPECT_EQ(first->viewWithTag(CoverItemView::WaitingPanelTag), nullptr);

    // A cover that already shows its picture takes no other.
    flow->setImage(drawnCover(5), 0);
    // Pixel (10, 10) lies in the plain background, where hue 0 and the hue 185 of cover 5 cannot
    // be confused.
    EXPECT_EQ(first->imageView()->image().pixels().pixelColor(10, 10), drawnCover(0).pixels().pixelColor(10, 10));

    // A picture for a cover outside the window waits for it; no request follows.
    flow->setImage(drawnCover(12), 12);
    // Cleared so that what follows counts just the requests made by the move to cover 10, whose
    // window of 4 to 16 takes in 12.
    host.requested.clear();
    flow->selectANewCover(10, false);
    EXPECT_EQ(std::count(host.requested.begin(), host.requested.end(), 12), 0);
    EXPECT_EQ(flow->onscreenCovers().at(12)->state(), CoverItemView::ShowingPicture);
}

TEST_F(CoverFlowViewTest, TapsSelectSideCoversReachTheHostAndWatchOutsideWhenScrollingIsOff)
{
    flow->setNumberOfImages(8);
    for (int i = 0; i < 8; ++i)
        flow->setImage(drawnCover(i), i);
    time.advance(0.6);

    uitest::tapAt(middle());
    EXPECT_EQ(host.clicks, std::vector<int>{0});

    // A tap on the cover to the right brings it to the middle.
    const QPointF side = flow->onscreenCovers().at(1)->layer()->projectiveToAncestor(nullptr).map(QPointF(100, 150));
    // The projection gives a point in content coordinates and the touch needs one on screen, so
    // the scroll offset is taken off; it is 0 while cover 0 is selected.
    uitest::tapAt(Point(side.x() - flow->scrollView()->contentOffset().x, side.y()));
    // The covers move to their new places over 0.4 s.
    const LayerPtr& moving = flow->onscreenCovers().at(1)->layer();
    const double from = 512 + 120 + 400, to = 512 + 120;
    // The layer's own position jumps to its final value at once; only the presentation position
    // travels from 1032 to 632 over the 0.4 s.
    EXPECT_EQ(moving->position().x, to);
    time.advance(0.2);
    EXPECT_GT(moving->presentationPosition().x, to);
    EXPECT_LT(moving->presentationPosition().x, from);
    time.advance(0.3);
    EXPECT_EQ(moving->presentationPosition().x, to);
    EXPECT_EQ(flow->selectedIndex(), 1);
    EXPECT_EQ(host.selections.back(), 1);

    // The info button flips the cover only for a host that takes the call.
    View* info = flow->selectedCoverView()->viewWithTag(CoverItemView::InfoButtonTag);
    ASSERT_TRUE(info);
    const QPointF onInfo = flow->selectedCoverView()->layer()->projectiveToAncestor(nullptr).map(
        info->convertPointToView(Point(15, 15), flow->selectedCoverView()).toQt());
    EXPECT_EQ(flow->hitTest(Point(onInfo.x() - flow->scrollView()->contentOffset().x, onInfo.y())), info);
    flow->flip();
    EXPECT_EQ(flow->selectedCoverView()->state(), CoverItemView::ShowingPicture);
    host.takesInfo = true;
    flow->flip();
    EXPECT_EQ(host.infoTaps, 1);
    EXPECT_EQ(flow->selectedCoverView()->state(), CoverItemView::Flipped);
    uitest::tapAt(middle());
    EXPECT_EQ(host.clicks.size(), 1u);  // a flipped cover takes no click

    int flipBacks = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kAutoFlipBackNotification, flow, [&](const platform::Notification&) { ++flipBacks; });
    flow->setScrollEnabled(false);
    uitest::tapAt(middle());
    EXPECT_EQ(flipBacks, 0);
    // With scrolling off, a tap in the corner, clear of the covers, posts the notification, while
    // the one on the middle cover did not.
    uitest::tapAt(Point(20, 20));
    EXPECT_EQ(flipBacks, 1);

    flow->setIgnoresEvents(true);
    EXPECT_EQ(flow->hitTest(middle()), nullptr);
}

TEST_F(CoverFlowViewTest, ACoverFlowRendersInPerspective)
{
    flow->setBackgroundColor(Qt::black);
    flow->setNumberOfImages(12);
    // Cover 5 gets no picture but lies in the window of 0 to 9, so the saved picture also holds a
    // waiting cover.
    for (int i = 0; i < 12; ++i)
        if (i != 5)
            flow->setImage(drawnCover(i), i);
    flow->selectANewCover(3, false);
    flow->setTitle(QStringLiteral("第四集 Ferry Lanterns"), 3);
    time.advance(0.7);
    EXPECT_EQ(host.selections.back(), 3);
    // Every cover of the window stands on its side of the selection.
    for (const auto& [index, cover] : flow->onscreenCovers()) {
        const Transform3D expected = index < 3 ? flow->leftTransform()
                                     : index > 3 ? flow->rightTransform() : Transform3D();
        EXPECT_EQ(cover->layer()->transform(), expected) << index;
        EXPECT_EQ(cover->layer()->zPosition(), index == 3 ? 0 : -20) << index;
    }

    const QImage shot = flow->snapshot();
    // The selected cover faces the viewer in the middle with its own colour.
    const QColor centre = shot.pixelColor(512, 200);
    // The corner holds plain background, and the sample at y 200 is above the number in the middle
    // of the cover. Just the hue is compared, 111 with a tolerance of 12, not brightness or
    // saturation.
    const QColor expected = drawnCover(3).pixels().pixelColor(5, 5);
    EXPECT_NEAR(centre.hue(), expected.hue(), 12);
    EXPECT_FALSE(testing_support::saveViewPicture("cover-flow", flow).isEmpty());
}

TEST_F(CoverFlowViewTest, AnEmptyRowSelectsNothingAndALaterCountOnlyRelaysTheWindow)
{
    flow->setNumberOfImages(0);
    time.advance(0.2);
    EXPECT_EQ(flow->selectedCoverView(), nullptr);
    EXPECT_EQ(flow->coverObjectCount(), 0);
    EXPECT_TRUE(host.selections.empty());

    flow->setNumberOfImages(5);
    time.advance(0.2);
    CoverItemView* first = flow->selectedCoverView();
    ASSERT_TRUE(first);
    const int created = flow->coverObjectCount();
    flow->setNumberOfImages(20);
    EXPECT_EQ(flow->selectedCoverView(), first);
    EXPECT_EQ(flow->coverObjectCount(), created);
    // One screen width beyond twenty steps: 3424 less the visible 1024 leaves offsets up to 2400,
    // enough for the last cover at 2280.
    EXPECT_EQ(flow->scrollView()->contentSize(), Size(20 * 120 + 1024, 600));

    // The pulse restarts from its first, shorter run.
    flow->resumeAllAnimations();
    ASSERT_TRUE(flow->highlightLayer());
    ASSERT_TRUE(flow->highlightLayer()->animationForKey(""));
    EXPECT_EQ(flow->highlightLayer()->animationForKey("")->duration, 0.8);
    time.advance(1.7);
    EXPECT_EQ(flow->highlightLayer()->animationForKey("")->duration, 1.0);
}
