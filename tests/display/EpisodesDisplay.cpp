// A detail page opened by its action address plays its episodes one after
// another, each to its natural end, without fetching any episode's playlist
// again and again; its episode posters turn their album page past either
// end of their row, by the mouse and by the wheel, and leave nothing of the
// strip's moving underline behind, on a busy machine too.
#include "driver/DisplayJourney.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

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

namespace {
// The detail page of the sample service's album 2005: a hundred episodes
// shown as posters, fifty an album page, four a screen of the paged row.
const QRect kPosterRow(310, 535, 700, 110);
// The row's page dots (thirteen screens an album page) and the strip's
// underline under 1-50 and 51-100.
QPoint pageDot(int screen)
{
    return QPoint(572 + 14 * screen, 698);
}
const QPoint kStripMarks[] = {QPoint(365, 520), QPoint(460, 520)};

bool orange(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 170 && qBlue(p) < 80;
}

// The album page and its screen show, with posters on it (the row's empty
// leading screen is its plain grey).
bool showsPosters(const QImage& s, int albumPage, int screen)
{
    int drawn = 0;
    for (int y = kPosterRow.top(); y <= kPosterRow.bottom(); y += 4)
        for (int x = kPosterRow.left(); x <= kPosterRow.right(); x += 4)
            drawn += s.pixel(x, y) != qRgb(232, 232, 235);
    return orange(s.pixel(kStripMarks[albumPage])) && orange(s.pixel(pageDot(screen))) && drawn > 2000;
}
} // namespace

// The posters dragged by the mouse past the last screen of the first album
// page and back, ten times, and turned by the wheel past it and back, ten
// times: each turn shows the other album page's posters, never the row's
// empty leading screen.
TEST(EpisodesDisplay, ThePostersTurnTheirAlbumPageByMouseAndWheel)
{
    display::DisplayJourney journey(QStringLiteral("EpisodePostersDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({QStringLiteral("qumavideohd://qva://action.cmd?action=1.1&sid=2005&cid=13")}));
    ASSERT_TRUE(journey.passFirstLaunch(display::DisplayJourney::detailPageVideo()));
    const auto shows = [&](int albumPage, int screen) {
        return journey.waitForScreen([&](const QImage& s) { return showsPosters(s, albumPage, screen); }, 10);
    };
    ASSERT_TRUE(shows(0, 0));
    // A drag back before the first screen turns back when it goes less than
    // half a screen (farther, the row springs back to that screen).
    const QPoint right(950, 590), left(450, 590), back(750, 590);
    for (int screen = 1; screen <= 12; ++screen) {
        journey.drag(right, left);
        ASSERT_TRUE(shows(0, screen)) << "screen " << screen;
    }
    for (int round = 0; round < 10; ++round) {
        journey.drag(right, left);
        ASSERT_TRUE(shows(1, 0)) << "dragged past the end, round " << round;
        if (round == 0)
            journey.step(QStringLiteral("dragged-past-the-end"));
        journey.drag(left, back);
        ASSERT_TRUE(shows(0, 12)) << "dragged back, round " << round;
    }
    for (int round = 0; round < 10; ++round) {
        journey.wheel(left, display::WheelTurn::Right);
        ASSERT_TRUE(shows(1, 0)) << "wheeled past the end, round " << round;
        journey.wheel(left, display::WheelTurn::Left);
        ASSERT_TRUE(shows(0, 12)) << "wheeled back, round " << round;
        if (round == 0)
            journey.step(QStringLiteral("wheeled-back"));
    }
}

namespace {
// Threads that keep processors busy while they live: the client's frames
// and paints come late, as on a loaded machine.
class BusyProcessors {
public:
    explicit BusyProcessors(int threads)
    {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyProcessors()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }
    BusyProcessors(const BusyProcessors&) = delete;
    BusyProcessors& operator=(const BusyProcessors&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};
} // namespace

// The posters turned past the end of the first album page and back, again
// and again with processors kept busy: after each turn the screen is what a
// whole paint of it shows, with no piece of the strip's orange underline
// left between the titles 1-50 and 51-100.
TEST(EpisodesDisplay, ThePostersTurnLeavingNothingOfTheStripsUnderlineBehind)
{
    display::DisplayJourney journey(QStringLiteral("EpisodePostersLeftovers"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({QStringLiteral("qumavideohd://qva://action.cmd?action=1.1&sid=2005&cid=13")},
                                    {QStringLiteral("NIMB_WHOLE_PAINT_ON_SIGNAL=1")}));
    const QRect video = display::DisplayJourney::detailPageVideo();
    ASSERT_TRUE(journey.passFirstLaunch(video));
    // The header's title names each episode as the four-second clips play
    // on: it moves with the video.
    const QRect playing = video.united(QRect(300, 25, 424, 45));
    const auto shows = [&](int albumPage, int screen) {
        return journey.waitForScreen([&](const QImage& s) { return showsPosters(s, albumPage, screen); }, 20);
    };
    ASSERT_TRUE(shows(0, 0));
    const QPoint right(950, 590), left(450, 590), back(750, 590);
    for (int screen = 1; screen <= 12; ++screen) {
        journey.drag(right, left);
        ASSERT_TRUE(shows(0, screen)) << "screen " << screen;
    }
    const BusyProcessors busy(2);
    for (int round = 0; round < 8; ++round) {
        journey.drag(right, left);
        ASSERT_TRUE(shows(1, 0)) << "turned, round " << round;
        EXPECT_TRUE(journey.noLeftovers(QStringLiteral("turned-%1").arg(round), playing));
        journey.drag(left, back);
        ASSERT_TRUE(shows(0, 12)) << "turned back, round " << round;
        EXPECT_TRUE(journey.noLeftovers(QStringLiteral("turned-back-%1").arg(round), playing));
    }
    journey.step(QStringLiteral("turned-back"));
}
