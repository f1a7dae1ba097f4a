// A film watched to its end, opened again by the same account on a client
// started in a new home: the account logs in, its history comes back from
// the service with the film's place at its end, and the film plays again
// from its beginning (a place past 95 % of the length the service gives
// starts the film over), not from its last second.
#include "driver/DisplayJourney.h"
#include "routes/media.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const QPoint kFilmAgainFilmsIcon(224, 740);
const QPoint kFilmAgainFirstFilmPoster(145, 152);
const QPoint kFilmAgainComposerCancel(240, 165);
// The films tab's first film and its one video.
const QString kFilmAgainPlaying = QStringLiteral("nimb\\.player: playing video 500001 ");

// Logs the sample account in at the comment field of the detail page the
// client opened with its address, and closes the composer.
bool filmAgainLogIn(display::DisplayJourney& journey)
{
    if (!journey.passFirstLaunch(display::DisplayJourney::detailPageVideo())
        || !journey.waitForAppearedSinceStart(QStringLiteral("MidPageDetailsViewController"))
        || !journey.logInAtTheCommentField())
        return false;
    journey.tap(kFilmAgainComposerCancel);
    return journey.waitForStillBesides(display::DisplayJourney::detailPageVideo());
}

// The films tab, then its first film's detail page, where the film starts.
bool filmAgainOpenTheFilm(display::DisplayJourney& journey)
{
    const qsizetype started = journey.logLines(kFilmAgainPlaying).size();
    journey.tap(kFilmAgainFilmsIcon);
    if (!journey.waitForAppeared(QStringLiteral("VLayoutVideoViewController"))
        || !journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json")) || !journey.waitForStill())
        return false;
    journey.tap(kFilmAgainFirstFilmPoster);
    return journey.waitForAppeared(QStringLiteral("MidPageDetailsViewController"))
           && journey.waitForScreen([&](const QImage&) { return journey.logLines(kFilmAgainPlaying).size() > started; },
                                    30);
}

} // namespace

TEST(FilmAgainDisplay, AFilmWatchedToItsEndStartsOverInANewHome)
{
    display::DisplayJourney journey(QStringLiteral("FilmAgainDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    // The film's place at its last second or its end (the ping's parameters
    // come in the order of their names).
    const QString watchedToTheEnd =
        QStringLiteral("^GET /passport/his/ping\\.json\\S*[?&]time=(%1|%2)&\\S*vid=500001(&|\\s)")
            .arg(sample::kClipSeconds - 1)
            .arg(sample::kClipSeconds);
    const QString lists = QStringLiteral("^GET /passport/his/list\\.json\\S* 200$");

    // The account logs in, then watches the films tab's first film to its
    // end: its place goes to the account's history on the service.
    ASSERT_TRUE(journey.startClient({display::DisplayJourney::seriesDetailAddress()}));
    ASSERT_TRUE(filmAgainLogIn(journey));
    ASSERT_TRUE(filmAgainOpenTheFilm(journey));
    ASSERT_TRUE(journey.waitForRequest(watchedToTheEnd, 30)) << "the film's place at its end did not reach the service";
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    journey.step(QStringLiteral("film-watched"));
    ASSERT_TRUE(journey.stopClient());

    // The client in a new home: nothing of the first one's history there.
    const QString newHome = journey.clientHome() + QStringLiteral("-new");
    ASSERT_TRUE(QDir().mkpath(newHome));
    ASSERT_TRUE(journey.startClient({display::DisplayJourney::seriesDetailAddress()},
                                    {QStringLiteral("NIMB_HOME=") + newHome}));
    const qsizetype listsBefore = journey.serviceRequests(lists).size();
    ASSERT_TRUE(filmAgainLogIn(journey));
    // The history comes back from the service once the account is in.
    ASSERT_TRUE(journey.waitForRequest(lists, 20, int(listsBefore) + 1)) << "the account's history was not asked for";
    ASSERT_TRUE(filmAgainOpenTheFilm(journey));
    const QStringList started = journey.logLines(kFilmAgainPlaying);
    ASSERT_FALSE(started.isEmpty());
    ::testing::Test::RecordProperty("started", started.last().toStdString());
    EXPECT_TRUE(started.last().contains(QLatin1String("from the start"))
                || started.last().contains(QLatin1String("from 0 s")))
        << started.last().toStdString();
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    journey.step(QStringLiteral("film-again"));
}
