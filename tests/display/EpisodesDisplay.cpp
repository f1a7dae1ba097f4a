// A detail page opened by its action address plays its episodes one after
// another, each to its natural end, without fetching any episode's playlist
// again and again.
#include "driver/DisplayJourney.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>

TEST(EpisodesDisplay, ThreeEpisodesFollowEachOtherWithinAMinute)
{
    display::DisplayJourney journey(QStringLiteral("EpisodesDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({display::DisplayJourney::seriesDetailAddress()}));
    ASSERT_TRUE(journey.passFirstLaunch(display::DisplayJourney::detailPageVideo()));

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
