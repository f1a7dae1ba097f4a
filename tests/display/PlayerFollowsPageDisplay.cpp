// The shared player follows the detail page it plays on, heard on the
// journey's own sound server: hidden by another tab, the page's video pauses
// and nothing after it starts; the page closed by the home icon or by its
// back button, no sound is left; and the play history holds only episodes
// the page showed.
#include "driver/DisplayJourney.h"

#include "support/Files.h"
#include "support/SoundServer.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const QPoint kFollowHomeIcon(109, 740);
const QPoint kFollowFilmsIcon(224, 740);
const QPoint kFollowSeriesIcon(339, 740);
const QPoint kFollowFirstFilmPoster(145, 152);
const QPoint kFollowBackButton(50, 45);
const QString kFollowPlaying = QStringLiteral("nimb\\.player: playing video (\\d+) ");

// The videos the log says started, in order.
QStringList followStartedVideos(const display::DisplayJourney& journey)
{
    static const QRegularExpression started(kFollowPlaying);
    QStringList vids;
    for (const QString& line : journey.logLines(kFollowPlaying))
        vids << started.match(line).captured(1);
    return vids;
}

// The videos the client's play history files name.
QSet<QString> followRecordedVideos(const QString& home)
{
    static const QRegularExpression played(QStringLiteral("<key>video playId</key>\\s*<integer>(\\d+)</integer>"));
    QSet<QString> vids;
    for (const QString& name : {QStringLiteral("UserPlayHistory.plist"), QStringLiteral("PlayedVideo.plist")}) {
        const QString text = QString::fromUtf8(testing_support::readFile(QDir(home).filePath(QStringLiteral("Documents/") + name)));
        for (auto it = played.globalMatch(text); it.hasNext();)
            vids << it.next().captured(1);
    }
    return vids;
}

} // namespace

TEST(PlayerFollowsPageDisplay, HiddenByAnotherTabItPausesAndItGoesWithItsPage)
{
    display::DisplayJourney journey(QStringLiteral("PlayerFollowsPage"));
    const testing_support::PrivateSoundServer& sound = journey.sound();
    if (!sound.ready())
        GTEST_SKIP() << "no sound server of the test's own on this machine: " << sound.whyNot().toStdString();
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({display::DisplayJourney::seriesDetailAddress()}));
    // The page opened by the address may come before the first launch is passed.
    ASSERT_TRUE(journey.passFirstLaunch(display::DisplayJourney::detailPageVideo()));
    ASSERT_TRUE(journey.waitForAppearedSinceStart(QStringLiteral("MidPageDetailsViewController")));
    const auto streams = [&] { return sound.playingStreams(journey.clientPid()); };
    const auto soundIs = [&](const std::function<bool(int)>& test, double seconds) {
        return journey.waitForScreen([&](const QImage&) { return test(streams()); }, seconds);
    };
    const auto silent = [](int n) { return n == 0; };
    const auto heard = [](int n) { return n >= 1; };
    const auto closings = [&] { return journey.logLines(QStringLiteral("nimb\\.player: closed$")).size(); };
    const QString held =
        QStringLiteral("nimb\\.player: held (video \\d+|the player \\(no video yet\\)) while its page is hidden");
    QStringList shownVideos;
    // Another tab hides the page: its video waits, silent, and no video
    // starts while an episode's four seconds and more go by.
    const auto hideByTab = [&](QPoint icon, const QString& page, const QString& stepName) {
        journey.tap(icon);
        ASSERT_TRUE(journey.waitForLog(held, 5));
        ASSERT_TRUE(journey.waitForAppeared(page));
        EXPECT_TRUE(soundIs(silent, 10)) << streams() << " streams play while the page is hidden";
        shownVideos = followStartedVideos(journey);
        journey.pass(8);
        EXPECT_EQ(streams(), 0);
        EXPECT_EQ(followStartedVideos(journey).join(u' ').toStdString(), shownVideos.join(u' ').toStdString())
            << "a video started while its page was hidden";
        journey.step(stepName);
    };
    // The page gone: its player closed, silent, and nothing starts after it.
    const auto expectGone = [&](qsizetype closedBefore, const QString& stepName) {
        EXPECT_TRUE(journey.waitForScreen([&](const QImage&) { return closings() > closedBefore; }, 10))
            << "the player was not closed";
        EXPECT_TRUE(soundIs(silent, 10)) << streams() << " streams play after the page went";
        journey.pass(3);
        EXPECT_EQ(streams(), 0);
        EXPECT_EQ(followStartedVideos(journey).join(u' ').toStdString(), shownVideos.join(u' ').toStdString())
            << "a video started after its page went";
        journey.step(stepName);
    };
    // A film's detail page, opened from the films page, plays and is heard.
    const auto openFilm = [&](const QString& stepName) {
        ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json")));
        ASSERT_TRUE(journey.waitForStill());
        const qsizetype started = followStartedVideos(journey).size();
        journey.tap(kFollowFirstFilmPoster);
        ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("MidPageDetailsViewController")));
        ASSERT_TRUE(journey.waitForScreen([&](const QImage&) { return followStartedVideos(journey).size() > started; }, 30));
        EXPECT_TRUE(soundIs(heard, 20)) << "no sound of the film";
        journey.step(stepName);
    };

    // The detail page of the address plays its episode, heard.
    ASSERT_TRUE(soundIs(heard, 30)) << "no sound of the detail page's video";
    ASSERT_FALSE(followStartedVideos(journey).isEmpty());
    journey.step(QStringLiteral("detail-page-plays"));

    // 电影 hides it (the first tap of a tab builds the tab bar again with
    // the channels the service sent, and the page goes then).
    qsizetype closedBefore = closings();
    hideByTab(kFollowFilmsIcon, QStringLiteral("VLayoutVideoViewController"), QStringLiteral("films-tab-paused"));
    // The home icon shows the home page: the detail page is gone.
    journey.tap(kFollowHomeIcon);
    ASSERT_TRUE(journey.waitForScreen(display::DisplayJourney::homeHeaderShown));
    expectGone(closedBefore, QStringLiteral("home-icon-closed"));

    // A film's page hidden by 电视剧; 电影 again takes the films tab back to
    // its first page, and the film's page goes.
    journey.tap(kFollowFilmsIcon);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("VLayoutVideoViewController")));
    openFilm(QStringLiteral("film-plays"));
    hideByTab(kFollowSeriesIcon, QStringLiteral("VLayoutVideoViewController"), QStringLiteral("series-tab-paused"));
    closedBefore = closings();
    journey.tap(kFollowFilmsIcon);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("VLayoutVideoViewController")));
    expectGone(closedBefore, QStringLiteral("films-icon-closed"));

    // A film's page left by its back button.
    openFilm(QStringLiteral("film-plays-again"));
    shownVideos = followStartedVideos(journey);
    closedBefore = closings();
    journey.tap(kFollowBackButton);
    expectGone(closedBefore, QStringLiteral("back-button-closed"));

    // The play history names only videos a page showed.
    const QSet<QString> shown(shownVideos.begin(), shownVideos.end());
    const QSet<QString> recorded = followRecordedVideos(journey.clientHome());
    EXPECT_FALSE(recorded.isEmpty()) << "no play history written";
    for (const QString& vid : recorded)
        EXPECT_TRUE(shown.contains(vid)) << "play history of video " << vid.toStdString() << ", which no page showed";
}
