// The sample service stopped and started again on its port while the client
// stays open. A detail page opened meanwhile shows its failure; once the
// service is back, its list's retry loads the page whole: the player starts
// and an episode chosen from the list plays. An episode whose video failed
// to load while the service was away plays once it is back, from its own
// number in the list and from the player's play control.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

namespace {

const QPoint kBackSeries(339, 740);
const QPoint kFirstPoster(145, 152);
// The episode list's retry, in place of its numbers.
const QPoint kListRetry(657, 577);
// The play control of the inline player's control bar.
const QPoint kPlayControl(341, 447);
// The failures the screen shows while the service is away: its requests
// fail, and so does the video loading from it.
const QStringList kServiceAway{QStringLiteral("request failed: "), QStringLiteral("nimb\\.media: .* failed ")};

// An episode's number in the list of a detail page (the first row of numbers).
QPoint episodeNumber(int episode)
{
    return QPoint(331 + 46 * (episode - 1), 568);
}

// A segment of the video, answered by the service: the video plays.
QString segmentOf(const QString& vid)
{
    return QStringLiteral("^GET /videos/%1/\\S+\\.ts\\S* 20[06]").arg(vid);
}

} // namespace

TEST(ServiceBackDisplay, ADetailPageOpenedWhileTheServiceWasAwayPlaysAfterItsRetry)
{
    display::DisplayJourney journey(QStringLiteral("ServiceBackDetail"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());
    journey.tap(kBackSeries);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=101&")));
    ASSERT_TRUE(journey.waitForStill());

    // Away: the page opens on its failure.
    ASSERT_TRUE(journey.stopService());
    journey.tap(kFirstPoster);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("MidPageDetailsViewController")));
    ASSERT_TRUE(journey.waitForScreen(
        [&](const QImage&) { return !journey.logLines(QStringLiteral("request failed: GET \\S+/set/info2/")).isEmpty(); },
        20));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("page-failed"), kServiceAway);

    // Back: the retry loads the page, its player starts, and an episode
    // chosen from the list plays.
    ASSERT_TRUE(journey.restartService());
    journey.tap(kListRetry);
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: playing video \\d+ "), 30))
        << "the retried page started no player";
    journey.tap(episodeNumber(3));
    ASSERT_TRUE(journey.waitForRequest(segmentOf(QStringLiteral("500103")), 30)) << "the third episode did not play";
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    journey.step(QStringLiteral("retried-episode-plays"));
}

TEST(ServiceBackDisplay, AnEpisodeThatFailedPlaysByItsNumberAndByThePlayControl)
{
    display::DisplayJourney journey(QStringLiteral("ServiceBackEpisode"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({display::DisplayJourney::seriesDetailAddress()}));
    ASSERT_TRUE(journey.passFirstLaunch(display::DisplayJourney::detailPageVideo()));
    ASSERT_TRUE(journey.waitForRequest(segmentOf(QStringLiteral("\\d+")), 30));

    // An episode chosen while the service is away fails after its tries,
    // its controls shown; once the service is back `retry` plays it.
    const auto failsThenPlays = [&](int episode, const QString& name, const std::function<void()>& retry) {
        const QString vid = QStringLiteral("2001%1").arg(episode, 2, 10, QLatin1Char('0'));
        if (!journey.stopService())
            return false;
        journey.tap(episodeNumber(episode));
        if (!journey.waitForLog(QStringLiteral("nimb\\.player: video %1 failed to load").arg(vid), 60))
            return false;
        if (!journey.waitForLog(QStringLiteral("nimb\\.player: control bar shown "), 10))
            return false;
        journey.waitForStill();
        journey.step(name + QStringLiteral("-failed"), kServiceAway);
        if (!journey.restartService())
            return false;
        retry();
        if (!journey.waitForRequest(segmentOf(vid), 30)) {
            ADD_FAILURE() << "episode " << episode << " did not play again";
            return false;
        }
        journey.waitForStillBesides(display::DisplayJourney::detailPageVideo());
        journey.step(name + QStringLiteral("-plays"));
        return true;
    };
    EXPECT_TRUE(failsThenPlays(5, QStringLiteral("by-its-number"), [&] { journey.tap(episodeNumber(5)); }));
    EXPECT_TRUE(failsThenPlays(7, QStringLiteral("by-the-play-control"), [&] { journey.tap(kPlayControl); }));
}
