#include "ScrollViewWatcher.h"
#include "UiTestSupport.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/Testing.h"
#include "support/ScreenInput.h"

#include <QRegularExpression>
#include <QStringList>

using namespace platform::ui;

using ScrollViewTest = UiTest;

TEST_F(ScrollViewTest, DraggingMovesTheOffsetAndPagingSnapsToTheNextPage)
{
    ScrollViewWatcher w;
    auto* pages = new ScrollView(Rect(0, 0, 500, 300));
    pages->setContentSize(Size(2000, 300));
    pages->setPagingEnabled(true);
    pages->setDelegate(&w, &w);
    window->addSubview(pages);

    // A slow drag of 150 points settles back on the first page.
    uitest::dragScrollView(pages, Point(150, 0));
    EXPECT_EQ(w.log, QStringList({"willBeginDragging", "didEndDragging:1", "willBeginDecelerating"}));
    time.advance(0.5);
    EXPECT_EQ(pages->contentOffset(), Point(0, 0));
    EXPECT_EQ(w.log.last(), "didEndDecelerating");
    EXPECT_FALSE(pages->isDecelerating());

    // A flick moves on by exactly one page.
    w.log.clear();
    uitest::dragScrollView(pages, Point(150, 0), 5, true);
    time.advance(0.5);
    EXPECT_EQ(pages->contentOffset(), Point(500, 0));
    EXPECT_GT(w.scrolls, 10);
    // It only moves across: a vertical drag on horizontal content changes nothing.
    uitest::dragScrollView(pages, Point(0, 100));
    time.advance(0.5);
    EXPECT_EQ(pages->contentOffset(), Point(500, 0));
}

TEST_F(ScrollViewTest, BouncingPastTheEdgeSpringsBackAndAnimatedOffsetsReportTheirEnd)
{
    ScrollViewWatcher w;
    auto* list = new ScrollView(Rect(0, 0, 300, 300));
    list->setContentSize(Size(300, 1000));
    list->setDelegate(&w, &w);
    window->addSubview(list);

    // Pulling down from the top goes half as far as the finger, then returns.
    const Point start = uitest::screenPointOf(list, Point(150, 10));
    uitest::pressAt(start);
    for (int y = 10; y <= 100; y += 10) {
        time.advance(0.016);
        uitest::moveTo(start + Point(0, y));
    }
    EXPECT_LT(list->contentOffset().y, -40);
    EXPECT_GT(list->contentOffset().y, -60);
    time.advance(0.3);
    uitest::releaseAt(start + Point(0, 100));
    time.advance(1);
    EXPECT_EQ(list->contentOffset(), Point(0, 0));

    // Without bouncing it stops at the edge.
    list->setBounces(false);
    uitest::dragScrollView(list, Point(0, -100));
    EXPECT_EQ(list->contentOffset(), Point(0, 0));

    w.log.clear();
    list->setContentOffset(Point(0, 400), true);
    EXPECT_LT(list->contentOffset().y, 400);
    time.advance(0.35);
    EXPECT_EQ(list->contentOffset(), Point(0, 400));
    EXPECT_EQ(w.log, QStringList({"didEndScrollingAnimation"}));
    list->scrollRectToVisible(Rect(0, 900, 10, 50), false);
    EXPECT_EQ(list->contentOffset(), Point(0, 650));
    // Insets widen the range the content may rest in.
    list->setContentInset(EdgeInsets(0, 0, 65, 0));
    EXPECT_EQ(list->maximumContentOffset(), Point(0, 765));
}

TEST_F(ScrollViewTest, ContentIsDrawnOnlyWithinTheScrollViewsBounds)
{
    // A page of three coloured bands, scrolled so that the first band lies
    // above the visible part and the last below it; beside the scroll view
    // a plain view whose child hangs out of it, as views may.
    auto* root = new View(Rect(0, 0, 200, 200));
    root->setBackgroundColor(Qt::white);
    window->addSubview(root);
    auto* list = new ScrollView(Rect(20, 50, 100, 100));
    list->setContentSize(Size(100, 300));
    root->addSubview(list);
    const QColor bands[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        auto* band = new View(Rect(0, 100 * i, 140, 100)); // wider than the list too
        band->setBackgroundColor(bands[i]);
        list->addSubview(band);
    }
    list->setContentOffset(Point(0, 100));
    auto* plain = new View(Rect(150, 50, 30, 30));
    auto* hanging = new View(Rect(0, -40, 30, 100));
    hanging->setBackgroundColor(Qt::black);
    plain->addSubview(hanging);
    root->addSubview(plain);

    struct Probe {
        int x, y;
        QColor colour;
    };
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const QImage picture = root->snapshot(1.0);
        for (const Probe& p : {Probe{70, 30, Qt::white}, Probe{70, 60, Qt::green}, Probe{70, 140, Qt::green},
                               Probe{70, 170, Qt::white}, Probe{130, 100, Qt::white}, Probe{160, 20, Qt::black}})
            EXPECT_EQ(picture.pixelColor(p.x, p.y), p.colour) << p.x << "," << p.y;
    };
    check("clipping as made");
    // A scroll view's content never shows outside it, even when a caller
    // turns the clipping off.
    list->setClipsToBounds(false);
    check("clipping turned off");
}

namespace {

// How the content is set moving before a program moves it: a wheel's notch
// on a paging view (a page on, settling 0.3 s), a finger's flick and the
// touchpad's momentum after its lift (on content that moves freely).
enum class Motion { WheelSettle, TouchDeceleration, TouchpadMomentum };
// How the program moves it.
enum class ProgramMove { Offset, OffsetAnimated, RectToVisible, RectToVisibleAnimated };

struct TakeOverCase {
    const char* name;
    Motion motion;
    ProgramMove move;
};

const TakeOverCase kTakeOverCases[] = {
    {"an offset during a wheel settle", Motion::WheelSettle, ProgramMove::Offset},
    {"an animated offset during a wheel settle", Motion::WheelSettle, ProgramMove::OffsetAnimated},
    {"a rectangle made visible during a wheel settle", Motion::WheelSettle, ProgramMove::RectToVisible},
    {"a rectangle made visible, animated, during a wheel settle", Motion::WheelSettle,
     ProgramMove::RectToVisibleAnimated},
    {"an offset during a touch deceleration", Motion::TouchDeceleration, ProgramMove::Offset},
    {"an animated offset during a touch deceleration", Motion::TouchDeceleration, ProgramMove::OffsetAnimated},
    {"a rectangle made visible during a touch deceleration", Motion::TouchDeceleration, ProgramMove::RectToVisible},
    {"a rectangle made visible, animated, during a touch deceleration", Motion::TouchDeceleration,
     ProgramMove::RectToVisibleAnimated},
    {"an offset during a touchpad momentum", Motion::TouchpadMomentum, ProgramMove::Offset},
    {"an animated offset during a touchpad momentum", Motion::TouchpadMomentum, ProgramMove::OffsetAnimated},
};

void PrintTo(const TakeOverCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string takeOverName(const ::testing::TestParamInfo<TakeOverCase>& info)
{
    QString name = QString::fromUtf8(info.param.name);
    name.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
    return name.toStdString();
}

class ScrollViewTakeOverTest : public UiTest, public ::testing::WithParamInterface<TakeOverCase> {};

} // namespace

// A program's move during a deceleration takes it over: the view is no
// longer decelerating, the content goes where the program says, and the
// delegate hears the deceleration end once, where the content rests.
TEST_P(ScrollViewTakeOverTest, AProgramsMoveEndsTheDecelerationOnce)
{
    const TakeOverCase& c = GetParam();
    ScrollViewWatcher w;
    auto* view = new ScrollView(Rect(100, 100, 500, 400));
    view->setContentSize(Size(3000, 400));
    view->setPagingEnabled(c.motion == Motion::WheelSettle);
    view->setDelegate(&w, &w);
    window->addSubview(view);

    const Point at = uitest::screenPointOf(view);
    switch (c.motion) {
    case Motion::WheelSettle:
        testing_support::wheelAt(at, QPoint(-120, 0));
        break;
    case Motion::TouchDeceleration:
        uitest::dragScrollView(view, Point(150, 0), 5, true);
        break;
    case Motion::TouchpadMomentum:
        testing_support::wheelAt(at, {}, {}, Qt::ScrollBegin);
        testing_support::wheelAt(at, {}, QPoint(-30, 0), Qt::ScrollUpdate);
        testing_support::wheelAt(at, {}, QPoint(-20, 0), Qt::ScrollMomentum);
        break;
    }
    time.advance(0.05);
    ASSERT_TRUE(view->isDecelerating());
    ASSERT_EQ(w.log.count("willBeginDecelerating"), 1);

    // The program brings the content to x 1800 (a rectangle ending at
    // the view's right edge there).
    const Point target(1800, 0);
    const bool animated = c.move == ProgramMove::OffsetAnimated || c.move == ProgramMove::RectToVisibleAnimated;
    if (c.move == ProgramMove::Offset || c.move == ProgramMove::OffsetAnimated)
        view->setContentOffset(target, animated);
    else
        view->scrollRectToVisible(Rect(2200, 100, 100, 50), animated);
    EXPECT_FALSE(view->isDecelerating());
    EXPECT_EQ(w.log.count("didEndDecelerating"), animated ? 0 : 1) << w.log.join(", ").toStdString();
    if (c.motion == Motion::TouchpadMomentum) {
        // The rest of the touchpad's momentum is not the content's any more.
        testing_support::wheelAt(at, {}, QPoint(-20, 0), Qt::ScrollMomentum);
        testing_support::wheelAt(at, {}, {}, Qt::ScrollEnd);
    }
    time.advance(2);
    EXPECT_EQ(view->contentOffset(), target);
    EXPECT_FALSE(view->isDecelerating());
    EXPECT_EQ(w.log.count("didEndDecelerating"), 1) << w.log.join(", ").toStdString();
    EXPECT_EQ(w.log.count("didEndScrollingAnimation"), animated ? 1 : 0);
    if (animated) {
        EXPECT_EQ(w.log.mid(w.log.size() - 2), QStringList({"didEndDecelerating", "didEndScrollingAnimation"}));
    }
    EXPECT_TRUE(view->overlayAreas().empty()) << "the indicators stay shown";
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollViewTakeOverTest, ::testing::ValuesIn(kTakeOverCases), takeOverName);

// A rectangle that the settle under way brings into view leaves the settle
// be: a paging view still comes to rest on its page, and its end is heard once.
TEST_F(ScrollViewTest, ARectangleTheSettleBringsIntoViewLetsItGoOn)
{
    ScrollViewWatcher w;
    auto* pages = new ScrollView(Rect(100, 100, 500, 400));
    pages->setContentSize(Size(3000, 400));
    pages->setPagingEnabled(true);
    pages->setDelegate(&w, &w);
    window->addSubview(pages);
    testing_support::wheelAt(uitest::screenPointOf(pages), QPoint(-120, 0));
    time.advance(0.05);
    ASSERT_TRUE(pages->isDecelerating());
    pages->scrollRectToVisible(Rect(600, 0, 300, 400), true);
    EXPECT_TRUE(pages->isDecelerating());
    time.advance(1);
    EXPECT_EQ(pages->contentOffset(), Point(500, 0));
    EXPECT_FALSE(pages->isDecelerating());
    EXPECT_EQ(w.log.count("didEndDecelerating"), 1);
    EXPECT_EQ(w.log.count("didEndScrollingAnimation"), 0);
}
