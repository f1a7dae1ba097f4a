// The intro view: pages, page dots, the close button and closing by pulling
// the last page past its end.
#include "Class/View/CustomView/CustomPageControl.h"
#include "Class/View/OtherViews/IntroView.h"
#include "platform/ui/AnimationClock.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/ScrollPulls.h"
#include "support/TestEnvironment.h"
#include "support/ScreenPictures.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// One flat colour at the size of the view, so one picture fills exactly one page. A new QImage has
// undefined pixels until it is filled.
Image page(QColor colour)
{
    QImage img(1024, 768, QImage::Format_ARGB32);
    img.fill(colour);
    return Image(img);
}

// The picture pages: image views placed directly in the scroll view.
std::vector<ImageView*> pagesOf(ScrollView* scroll)
{
    std::vector<ImageView*> out;
    // Direct children are taken in subview order, and the tests rely on this to use the position
    // in the result as the page number.
    for (View* v : scroll->subviews())
        if (auto* page = qobject_cast<ImageView*>(v))
            out.push_back(page);
    return out;
}

class IntroViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application::shared().resetForTesting();
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        intro = new IntroView(Rect(0, 0, 1024, 768));
        window->addSubview(intro);
        // The raw pointer would dangle once the view has closed and deleted itself. QPointer turns
        // null at that moment, which is what gone() reads.
        watched = intro;
        pictures = {page(Qt::darkBlue), page(Qt::darkGreen), page(Qt::darkRed)};
        intro->setImages(pictures);
        intro->setPageControlPageNumbers(3);
    }
    void TearDown() override
    {
        // The window goes first; then ten seconds on the virtual clock let running animations end,
        // and the deletions they post are carried out before the application is reset for the next
        // test.
        window.reset();
        time.advance(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application::shared().resetForTesting();
    }
    bool gone()
    {
        // The test runs no event loop of its own here, so a view that was scheduled with
        // deleteLater would stay alive until its deferred delete is sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return watched.isNull();
    }

    // Declared first, so the virtual clock is in place before the window exists and is destroyed
    // after it.
    testing_support::VirtualTime time;
    std::unique_ptr<Window> window;
    IntroView* intro = nullptr;
    QPointer<IntroView> watched;
    QList<Image> pictures;
};

} // namespace

TEST_F(IntroViewTest, PagesCarryACloseButtonAndTheSameArrayChangesNothing)
{
    ScrollView* scroll = intro->introScrollView();
    // Three pages of 1024 points side by side make 3072, and page i starts at i * 1024.
    EXPECT_EQ(scroll->contentSize(), Size(3072, 768));
    const auto pages = pagesOf(scroll);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[2]->frame(), Rect(2048, 0, 1024, 768));
    auto buttons = findSubviewsOfType<Button>(pages[0]);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->frame(), Rect(928, 53, 44, 44));
    // Made 160 wide and centred; its dots then set its width from the left edge.
    CustomPageControl* dots = intro->pageControl();
    // Centred while 160 wide: (1024 - 160) / 2 = 432. The origin stays there when the dots change
    // the width.
    EXPECT_EQ(dots->frame().origin, Point(432, 700));
    EXPECT_EQ(dots->frame().height(), 40);
    EXPECT_EQ(dots->numberOfPages(), 3);
    ASSERT_EQ(dots->dotArray().size(), 3u);
    EXPECT_EQ(dots->selectedIndex(), 0);
    EXPECT_EQ(dots->highlightImageView()->center(), dots->dotArray()[0]->center());

    // A second call with the same list must leave three pages, not add another three.
    intro->setImages(pictures);
    EXPECT_EQ(pagesOf(scroll).size(), 3u);
    EXPECT_FALSE(testing_support::saveViewPicture("intro", intro).isEmpty());

    auto* empty = new IntroView(Rect(0, 0, 1024, 768));
    window->addSubview(empty);
    empty->setImages({});
    EXPECT_EQ(empty->introScrollView()->contentSize().width, 0);
    EXPECT_TRUE(pagesOf(empty->introScrollView()).empty());
}

TEST_F(IntroViewTest, DotsSwitchAtHalfAPageAndFollowThePageControl)
{
    ScrollView* scroll = intro->introScrollView();
    // The page is the offset rounded to the nearest one: 511 is still under half of 1024 and gives
    // page 0, while 512 is exactly half and gives page 1.
    scroll->setContentOffset(Point(511, 0));
    EXPECT_EQ(intro->pageControl()->selectedIndex(), 0);
    scroll->setContentOffset(Point(512, 0));
    EXPECT_EQ(intro->pageControl()->selectedIndex(), 1);

    intro->pageControl()->setSelectedIndex(2);
    // Setting the index sends no event by itself, so the test sends the one a tap would send, and
    // the scroll view follows that.
    intro->pageControl()->sendActionsForControlEvents(ControlEventValueChanged);
    time.advance(1);
    EXPECT_EQ(scroll->contentOffset(), Point(2048, 0));
}

TEST_F(IntroViewTest, PullingTheLastPageSixtyPointsPastItsEndCloses)
{
    ScrollView* scroll = intro->introScrollView();
    // The last page rests at 2048. A pull of 59 points leaves the view open and 60 is enough to
    // close it.
    scroll->setContentOffset(Point(2048 + 59, 0));
    // Setting the offset is not a drag, so the end of the drag is reported by hand; false says
    // that no deceleration follows.
    intro->scrollViewDidEndDragging(scroll, false);
    time.advance(1);
    EXPECT_FALSE(gone());

    scroll->setContentOffset(Point(2048 + 60, 0));
    intro->scrollViewDidEndDragging(scroll, false);
    time.advance(0.25);
    // Half the opacity after 0.25 s means a fade of about half a second, so the further 0.3 s
    // carry the clock past its end.
    EXPECT_NEAR(animatedAlphaOnClock(intro), 0.5, 0.1);
    time.advance(0.3);
    EXPECT_TRUE(gone());
}

namespace {
using testing_support::PullWay;

class IntroViewWaysTest : public IntroViewTest, public ::testing::WithParamInterface<PullWay> {};
} // namespace

// Pulled well past the last page, the view closes: the same for a finger, a
// wheel's burst and a touchpad.
TEST_P(IntroViewWaysTest, EveryWayPastTheLastPageCloses)
{
    ScrollView* scroll = intro->introScrollView();
    scroll->setContentOffset(Point(2048, 0));
    testing_support::pullScrollView(scroll, GetParam(), Point(160, 0));
    time.advance(1);
    // The message is evaluated when the check fails, which means the view still exists and its
    // scroll view can still be read.
    EXPECT_TRUE(gone()) << scroll->contentOffset().x;
}

INSTANTIATE_TEST_SUITE_P(Ways, IntroViewWaysTest, testing_support::pullWays(), testing_support::wayName);

TEST_F(IntroViewTest, TheCloseButtonFadesTheViewOut)
{
    const auto pages = pagesOf(intro->introScrollView());
    Button* close = findSubviewsOfType<Button>(pages[0]).front();
    EXPECT_TRUE(uitest::tap(close));
    time.advance(0.6);
    EXPECT_TRUE(gone());
}
