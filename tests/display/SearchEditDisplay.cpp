// A search word mended in its middle on a real display: typed, a click
// between two of its letters, one letter typed there, and the search sent
// with the return key asks the service for the mended word, whose results
// the page shows.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The search field's text line while the search overlay shows.
const QRect kSearchText(676, 36, 280, 24);

// The columns of the area that hold the grey ink of letters (not the blue
// of the caret), as runs [first, last]: one run a letter.
std::vector<std::pair<int, int>> inkRuns(const QImage& screen, const QRect& area)
{
    std::vector<std::pair<int, int>> runs;
    bool inRun = false;
    for (int x = area.left(); x <= area.right(); ++x) {
        bool ink = false;
        for (int y = area.top(); y <= area.bottom() && !ink; ++y) {
            const QRgb pixel = screen.pixel(x, y);
            ink = qGray(pixel) < 200 && qBlue(pixel) < qRed(pixel) + 40;
        }
        if (ink && !inRun)
            runs.push_back({x, x});
        if (ink)
            runs.back().second = x;
        inRun = ink;
    }
    return runs;
}

} // namespace

TEST(SearchEditDisplay, AWordMendedInItsMiddleIsSearchedForMended)
{
    display::DisplayJourney journey(QStringLiteral("SearchEditDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());

    journey.tap(QPoint(743, 47)); // 搜索
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /searcher/hot\\.json")));
    ASSERT_TRUE(journey.waitForStill());
    // A word with a letter missing from its middle.
    journey.type(QStringLiteral("Mosy"));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /searcher/hint\\.json\\S*key=Mosy")));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("typed"));

    // Its four letters stand apart on the screen: a click in the gap
    // between the second and the third puts the caret there.
    const auto letters = inkRuns(journey.screen(), kSearchText);
    ASSERT_EQ(letters.size(), 4u) << "the letters of Mosy are not where the field's text is";
    const QPoint between((letters[1].second + letters[2].first + 1) / 2, kSearchText.center().y());
    journey.tap(between);
    journey.type(QStringLiteral("s"));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /searcher/hint\\.json\\S*key=Mossy")));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("mended"));
    EXPECT_EQ(inkRuns(journey.screen(), kSearchText).size(), 5u);

    journey.key("Return");
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/keyword/video\\.json\\S*[?&]key=Mossy&")));
    EXPECT_TRUE(journey.serviceRequests(QStringLiteral("^GET /search2/keyword/\\S*[?&]key=(Mosy|Mossys|sMosy)")).isEmpty());
    ASSERT_TRUE(journey.waitForStill(10, 800));
    journey.step(QStringLiteral("results"));
    // The results page lists the album the mended word names: "[电视剧]
    // Mossy Ford" in its first row.
    EXPECT_GT(display::DisplayJourney::darkPixels(journey.screen(), QRect(170, 95, 300, 30)), 100);
}

// While the search field edits, its caret blinks: the client's log tells
// where, in the field's text line, and the screen changes there and only
// there (so a wait for stillness that leaves that place out holds, and
// still sees anything else that moves).
TEST(SearchEditDisplay, TheCaretBlinksWhereTheLogSaysAndNothingElseMoves)
{
    display::DisplayJourney journey(QStringLiteral("SearchCaretDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());

    journey.tap(QPoint(743, 47)); // 搜索
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /searcher/hot\\.json")));
    journey.type(QStringLiteral("Mosy"));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /searcher/hint\\.json\\S*key=Mosy")));
    ASSERT_TRUE(journey.waitForStill());
    const QRect caret = journey.selfMovingPart(QStringLiteral("caret"));
    ASSERT_FALSE(caret.isEmpty()) << "the log does not tell where the editing field's caret blinks";
    EXPECT_TRUE(kSearchText.contains(caret)) << "the caret is told at " << caret.x() << ',' << caret.y() << ' '
                                             << caret.width() << 'x' << caret.height();

    // The first picture that differs from this one (the caret's blink,
    // every half second) differs in the told place, with the margin of its
    // blended edges.
    const QRect changed = journey.nextChange(journey.screen(), 5);
    ASSERT_FALSE(changed.isEmpty()) << "the editing field's caret does not blink";
    EXPECT_TRUE(caret.adjusted(-2, -2, 2, 2).contains(changed))
        << "the screen changed at " << changed.x() << ',' << changed.y() << ' ' << changed.width() << 'x'
        << changed.height() << ", outside the caret's place";
}
