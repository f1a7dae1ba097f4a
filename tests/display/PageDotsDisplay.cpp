// The page dots under a detail page's episode posters are drawn whole: the
// selected dot is as tall as it is wide, not cut by the bottom edge of the
// view that holds it.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

namespace {

bool dotsOrange(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 170 && qBlue(p) < 80;
}

// The orange pixels' bounding box within `area` (empty when none).
QRect dotsOrangeBox(const QImage& screen, const QRect& area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (dotsOrange(screen.pixel(x, y)))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

} // namespace

TEST(PageDotsDisplay, TheEpisodePostersDotsAreWhole)
{
    display::DisplayJourney journey(QStringLiteral("PageDotsDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    // The sample service's album 2005: its episodes as posters, four a
    // screen, the first dot (the screen shown) orange.
    ASSERT_TRUE(journey.startClient({QStringLiteral("qumavideohd://qva://action.cmd?action=1.1&sid=2005&cid=13")}));
    ASSERT_TRUE(journey.passFirstLaunch(display::DisplayJourney::detailPageVideo()));
    const QRect firstDot(562, 680, 20, 40);
    ASSERT_TRUE(journey.waitForScreen([&](const QImage& s) { return !dotsOrangeBox(s, firstDot).isEmpty(); }))
        << "no selected dot under the posters";
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    journey.step(QStringLiteral("dots"));
    const QRect dot = dotsOrangeBox(journey.screen(), firstDot);
    EXPECT_GE(dot.width(), 6);
    EXPECT_EQ(dot.height(), dot.width()) << "the selected dot shows " << dot.width() << " x " << dot.height()
                                         << " pixels at (" << dot.x() << ", " << dot.y() << ")";
}
