#include "ScrollViewWatcher.h"
#include "UiTestSupport.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/Testing.h"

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
