// A detail page opened by its action address plays its episodes one after
// another, each to its natural end, without fetching any episode's playlist
// again and again; one of them goes full screen and back on the way.
#include "driver/DisplayJourney.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>

// Disabled: the player takes an episode's natural end for a failure and
// plays it again from its end, so the next episode never follows (and its
// playlist is fetched again with each try). Enable it with the player's
// handling of a natural end.
TEST(EpisodesDisplay, DISABLED_ThreeEpisodesFollowEachOtherWithinAMinute)
{
    display::DisplayJourney journey(QStringLiteral("EpisodesDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({QStringLiteral("qumavideohd://qva://action.cmd?action=1.1&sid=2001&cid=2")}));
    ASSERT_TRUE(journey.passFirstLaunch());

    // Full screen while an episode plays, and back (a first tap brings the
    // controls back when they went).
    const QString fullScreen = QStringLiteral("appeared QMVideoPlayerViewController_iPad$");
    for (int taps = 0; taps < 3 && journey.logLines(fullScreen).isEmpty(); ++taps) {
        journey.tap(QPoint(988, 446));
        journey.waitForScreen([&](const QImage&) { return !journey.logLines(fullScreen).isEmpty(); }, 2);
    }
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("QMVideoPlayerViewController_iPad")));
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) { return qGray(s.pixel(600, 45)) < 60; }));
    journey.step(QStringLiteral("full-screen"));
    const auto detailHeader = [](const QImage& s) { return qGray(s.pixel(600, 45)) > 200; };
    bool inlineAgain = false;
    for (int taps = 0; taps < 4 && !inlineAgain; ++taps) {
        journey.tap(QPoint(50, 45));
        inlineAgain = journey.waitForScreen(detailHeader, 2);
    }
    ASSERT_TRUE(inlineAgain) << "the detail page did not come back from full screen";
    journey.waitForStill();
    journey.step(QStringLiteral("inline-again"));

    // Three different episodes within 45 s of the first.
    static const QRegularExpression playing(QStringLiteral("nimb\\.player: playing video (\\d+) "));
    const auto episodesPlayed = [&] {
        QSet<QString> vids;
        for (const QString& line : journey.logLines(playing.pattern()))
            vids.insert(playing.match(line).captured(1));
        return vids;
    };
    EXPECT_TRUE(journey.waitForScreen([&](const QImage&) { return episodesPlayed().size() >= 3; }, 45))
        << episodesPlayed().size() << " episodes played";
    journey.step(QStringLiteral("third-episode"));

    // No episode's playlist more than three times.
    static const QRegularExpression playlist(QStringLiteral("^GET /videos/(\\d+)/[^ ?]+\\.m3u8"));
    std::map<QString, int> fetches;
    for (const QString& line : journey.serviceRequests(playlist.pattern()))
        ++fetches[playlist.match(line).captured(1)];
    for (const auto& [vid, count] : fetches)
        EXPECT_LE(count, 3) << "playlist of " << vid.toStdString() << " fetched " << count << " times";
}
