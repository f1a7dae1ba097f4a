/*
 * Pins down the arithmetic and text forms of points, sizes and rectangles by comparing results
 * with literal values. The tests share no state and need no window. Much of the care goes into
 * edge cases: a null rectangle is distinct from an empty one, and unreadable text gives zeros.
 */
#include "platform/ui/Geometry.h"

#include <gtest/gtest.h>

using namespace platform::ui;

TEST(Geometry, ContainmentUsesInclusiveMinimumAndExclusiveMaximumEdges)
{
    const Rect r(10, 20, 100, 50);
    struct Case {
        Point p;
        bool inside;
    } cases[] = {
        {{10, 20}, true}, {{109.9, 69.9}, true}, {{110, 30}, false}, {{50, 70}, false}, {{9.9, 30}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << "," << c.p.y;
    // With a width of 0 the minimum and the excluded maximum edge coincide, so not even a point on
    // that edge is inside.
    EXPECT_FALSE(Rect(0, 0, 0, 10).contains(Point(0, 5)));
    EXPECT_TRUE(r.contains(Rect(10, 20, 100, 50)));
    EXPECT_FALSE(r.contains(Rect(10, 20, 101, 50)));
}

TEST(Geometry, IntersectionOfDisjointRectanglesIsTheNullRectangle)
{
    const Rect a(0, 0, 100, 100);
    EXPECT_EQ(a.intersected(Rect(50, 50, 100, 100)), Rect(50, 50, 50, 50));
    const Rect none = a.intersected(Rect(200, 0, 10, 10));
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(a.intersects(Rect(200, 0, 10, 10)));
    // Touching edges meet in an empty, not a null, rectangle.
    const Rect edge = a.intersected(Rect(100, 0, 10, 10));
    EXPECT_FALSE(edge.isNull());
    EXPECT_TRUE(edge.isEmpty());
    // The null rectangle swallows everything in an intersection and changes nothing in a union, so
    // it can serve as the start value when uniting a series.
    EXPECT_TRUE(Rect::null().intersected(a).isNull());
    EXPECT_EQ(Rect::null().united(a), a);
    EXPECT_FALSE(Rect().isNull());
}

TEST(Geometry, InsetsOffsetsAndIntegralRectangles)
{
    const Rect r(10, 10, 100, 40);
    EXPECT_EQ(r.insetBy(5, 10), Rect(15, 20, 90, 20));
    EXPECT_EQ(r.insetBy(-5, -5), Rect(5, 5, 110, 50));
    // Taking 60 from both sides needs 120 of a width of 100, which gives null, not a negative
    // width.
    EXPECT_TRUE(r.insetBy(60, 0).isNull());
    // The insets are top, left, bottom, right: x = 10 + 2, y = 10 + 1, width = 100 - 2 - 4, height
    // = 40 - 1 - 3.
    EXPECT_EQ(r.inset(EdgeInsets(1, 2, 3, 4)), Rect(12, 11, 94, 36));
    EXPECT_EQ(r.offsetBy(-10, 5), Rect(0, 15, 100, 40));
    // Edges round outwards: x runs from 0.5 to 10.7 and becomes 0 to 11, y from 0.2 to 10.2 and
    // becomes 0 to 11.
    EXPECT_EQ(Rect(0.5, 0.2, 10.2, 10).integral(), Rect(0, 0, 11, 11));
    EXPECT_EQ(Rect(10, 10, -5, -5).standardized(), Rect(5, 5, 5, 5));
    EXPECT_EQ(Rect(0, 0, 10, 20).center(), Point(5, 10));
}

TEST(Geometry, TextFormsOfRectanglesPointsAndSizesReadBack)
{
    EXPECT_EQ(toString(Rect(10, 20.5, 300, 40)), "{{10, 20.5}, {300, 40}}");
    EXPECT_EQ(toString(Size(320, 471)), "{320, 471}");
    EXPECT_EQ(rectFromString("{{10, 20.5}, {300, 40}}"), Rect(10, 20.5, 300, 40));
    EXPECT_EQ(rectFromString("{{-5, 0}, {1e2, .5}}"), Rect(-5, 0, 100, 0.5));
    EXPECT_EQ(pointFromString("{3, -4}"), Point(3, -4));
    EXPECT_EQ(sizeFromString("{320, 471}"), Size(320, 471));
    // Anything else reads as zeros.
    EXPECT_EQ(rectFromString("{1, 2}"), Rect());
    EXPECT_EQ(sizeFromString("garbage"), Size());
}
