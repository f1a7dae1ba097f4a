// The movie player over the real libmpv, on short clips made by ffmpeg and
// served from a local test server; no video or audio output unless a test
// asks for the picture.
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/media/MoviePlayer.h"
#include "platform/media/MpvFunctions.h"
#include "platform/net/LocalHttpServer.h"
#include "platform/ui/View.h"
#include "support/LogCapture.h"
#include "support/MediaClips.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestEnvironment.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

using namespace platform;
using namespace platform::media;
using testing_support::MediaClips;
using testing_support::runUntil;

namespace {

// Records every notification of one player, in order.
struct NotificationLog {
    explicit NotificationLog(const MoviePlayer* player)
    {
        token = NotificationCenter::defaultCenter().addObserver(QString(), player, [this](const Notification& note) {
            names << note.name;
            if (note.name == MoviePlayerPlaybackDidFinishNotification) {
                finishes << note.userInfo.value(MoviePlayerPlaybackDidFinishReasonUserInfoKey).toInt();
                finishedLoads << static_cast<const MoviePlayer*>(note.object)->generation();
            }
            if (note.name == MoviePlayerLoadStateDidChangeNotification)
                loadStates << static_cast<const MoviePlayer*>(note.object)->loadState();
        });
    }
    int indexOf(const QString& name) const { return int(names.indexOf(name)); }
    QStringList names;
    QList<int> finishes;
    QList<quint64> finishedLoads; // the player's generation at each finish
    QList<int> loadStates;
    ObserverToken token;
};

constexpr int kSmooth = MovieLoadStatePlayable | MovieLoadStatePlaythroughOK;

// The library's own update function, and whether it has said that a frame
// waits to be drawn (the test's wrapper below stands in for it).
decltype(&::mpv_render_context_update) g_libraryUpdate = nullptr;
std::atomic<bool> g_frameWaits{false};

uint64_t notingUpdate(mpv_render_context* context)
{
    const uint64_t flags = g_libraryUpdate(context);
    if (flags & MPV_RENDER_UPDATE_FRAME)
        g_frameWaits = true;
    return flags;
}

class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MoviePlayer::setOutputs({false, false});
        ASSERT_TRUE(MediaClips::shared().ok) << "ffmpeg could not make the test clips";
        server.setHandler([](const testing_support::RecordedRequest& request) {
            return testing_support::serveFile(MediaClips::shared().folder, request);
        });
    }
    void TearDown() override { MoviePlayer::setOutputs(MoviePlayerOutputs::defaults()); }

public:
    QUrl served(const QString& path) const { return QUrl(QString::fromStdString(server.url(path.toStdString()))); }

    testing_support::ScriptedHttpServer server;
};

TEST_F(MoviePlayerTest, PlaysToTheEndAndReportsPreparedSmoothThenEnded)
{
    const struct {
        const char* name;
        std::function<QUrl(const MoviePlayerTest&)> address;
    } cases[] = {
        {"local file", [](const MoviePlayerTest&) { return QUrl::fromLocalFile(MediaClips::shared().mp4); }},
        {"remote .MP4", [](const MoviePlayerTest& t) { return t.served(QStringLiteral("/CLIP.MP4")); }},
        {"remote HLS", [](const MoviePlayerTest& t) { return t.served(QStringLiteral("/hls/index.m3u8")); }},
    };
    server.setHandler([](const testing_support::RecordedRequest& request) {
        testing_support::RecordedRequest lower = request;
        if (lower.target == "/CLIP.MP4")
            lower.target = "/clip.mp4";
        return testing_support::serveFile(MediaClips::shared().folder, lower);
    });
    // Sound wanted as well: the clips have a tone. A machine without a sound
    // device (a test machine) plays them without sound, to the same end.
    for (const bool sound : {false, true})
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (sound ? ", sound wanted" : ", no sound"));
        MoviePlayer::setOutputs({false, sound});
        testing_support::LogCapture logged;
        MoviePlayer player;
        NotificationLog log(&player);
        player.setCurrentPlaybackRate(4.0); // no outputs: nothing to keep real time with
        player.setContentURL(c.address(*this));
        EXPECT_EQ(player.playbackState(), MoviePlaybackState::Playing);
        ASSERT_TRUE(runUntil([&] { return !log.finishes.isEmpty(); }, 15000));
        EXPECT_EQ(log.finishes, QList<int>{int(MovieFinishReason::PlaybackEnded)});
        const int prepared = log.indexOf(MoviePlayerIsPreparedToPlayDidChangeNotification);
        ASSERT_GE(prepared, 0);
        EXPECT_TRUE(log.loadStates.contains(kSmooth));
        EXPECT_LT(prepared, log.indexOf(MoviePlayerPlaybackDidFinishNotification));
        EXPECT_GE(log.indexOf(MoviePlayerDurationAvailableNotification), 0);
        EXPECT_NEAR(player.duration(), MediaClips::shared().duration, 0.3);
        EXPECT_EQ(player.playbackState(), MoviePlaybackState::Stopped);
        EXPECT_NEAR(player.currentPlaybackTime(), MediaClips::shared().duration, 0.3); // where it ended

        const MovieAccessLog access = player.accessLog();
        ASSERT_EQ(access.events.size(), 1);
        EXPECT_EQ(access.events[0].uri, c.address(*this).toString());
        EXPECT_GT(access.events[0].durationWatched, 0.2);
        EXPECT_TRUE(access.events[0].playbackStartDate.isValid());
        EXPECT_TRUE(logged.lines(QtWarningMsg, QStringLiteral("nimb.media")).empty());
    }
}

TEST_F(MoviePlayerTest, StopOrNewAddressNeverDeliversALateFinishForTheOldOne)
{
    MoviePlayer player;
    NotificationLog log(&player);
    player.setCurrentPlaybackRate(4.0);
    player.setContentURL(QUrl::fromLocalFile(MediaClips::shared().mp4));
    ASSERT_TRUE(runUntil([&] { return player.isPreparedToPlay(); }, 15000));
    player.stop(); // the end of this load is libmpv's to report later, and must be dropped
    EXPECT_EQ(player.playbackState(), MoviePlaybackState::Stopped);
    EXPECT_TRUE(std::isnan(player.currentPlaybackTime()));
    player.setContentURL(QUrl::fromLocalFile(MediaClips::shared().mp4));
    player.setContentURL(served(QStringLiteral("/hls/index.m3u8"))); // replaces the load just started
    // The ends of the loads before it come before its start in libmpv's
    // events, and finishes are delivered in order: with the last load's
    // finish delivered, a late one of theirs would have come before it.
    ASSERT_TRUE(runUntil([&] { return !log.finishes.isEmpty(); }, 15000));
    EXPECT_EQ(log.finishes, QList<int>{int(MovieFinishReason::PlaybackEnded)});
    EXPECT_EQ(player.generation(), 3u);
    EXPECT_EQ(player.accessLog().events.size(), 3);
    EXPECT_EQ(player.accessLog().events.last().uri, served(QStringLiteral("/hls/index.m3u8")).toString());
}

// The end of a load is reported on a later pass of the loop. A play or a
// prepare that comes in between, from an owner that has not heard of the
// end yet, neither starts the content over nor drops the end; a play after
// the owner heard of it plays the content again.
TEST_F(MoviePlayerTest, APlayBeforeTheEndIsReportedNeitherStartsOverNorDropsTheEnd)
{
    MoviePlayer player;
    NotificationLog log(&player);
    player.setCurrentPlaybackRate(4.0);
    player.setContentURL(QUrl::fromLocalFile(MediaClips::shared().mp4));
    // One pass of the loop at a time, to stop between the end and its report.
    ASSERT_TRUE(runUntil([&] { return player.isPreparedToPlay(); }, 15000));
    QElapsedTimer timer;
    timer.start();
    while (player.playbackState() != MoviePlaybackState::Stopped && timer.elapsed() < 15000)
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
    ASSERT_EQ(player.playbackState(), MoviePlaybackState::Stopped);
    ASSERT_TRUE(log.finishes.isEmpty());
    player.prepareToPlay();
    player.play();
    ASSERT_TRUE(runUntil([&] { return !log.finishes.isEmpty(); }, 5000)) << "the end was dropped";
    EXPECT_EQ(log.finishes, QList<int>{int(MovieFinishReason::PlaybackEnded)});
    EXPECT_EQ(player.generation(), 1u) << "the content started over";
    EXPECT_EQ(player.playbackState(), MoviePlaybackState::Stopped);

    player.play();
    EXPECT_EQ(player.generation(), 2u);
    // The next load's finish comes after everything of the first: a second
    // finish of the first would show before it.
    ASSERT_TRUE(runUntil([&] { return log.finishedLoads.contains(2u); }, 15000));
    EXPECT_EQ(log.finishedLoads, (QList<quint64>{1, 2}));
}

TEST_F(MoviePlayerTest, MissingContentFinishesWithAnError)
{
    MoviePlayer player;
    NotificationLog log(&player);
    QVariantMap info;
    ObserverToken finish = NotificationCenter::defaultCenter().addObserver(
        MoviePlayerPlaybackDidFinishNotification, &player, [&](const Notification& note) { info = note.userInfo; });
    testing_support::LogCapture logged;
    player.setContentURL(served(QStringLiteral("/missing.m3u8?signature=s3cret")));
    ASSERT_TRUE(runUntil([&] { return !log.finishes.isEmpty(); }, 15000));
    EXPECT_EQ(log.finishes, QList<int>{int(MovieFinishReason::PlaybackError)});
    const QString error = info.value(MoviePlayerPlaybackDidFinishErrorUserInfoKey).toString();
    EXPECT_FALSE(error.isEmpty());
    // Logged once, with libmpv's end reason and its text, without the query.
    const auto lines = logged.lines(QtWarningMsg, QStringLiteral("nimb.media"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].text.contains(QStringLiteral("/missing.m3u8"))) << lines[0].text.toStdString();
    EXPECT_TRUE(lines[0].text.contains(QStringLiteral("end reason error"))) << lines[0].text.toStdString();
    EXPECT_TRUE(lines[0].text.contains(error)) << lines[0].text.toStdString();
    EXPECT_FALSE(lines[0].text.contains(QStringLiteral("s3cret"))) << lines[0].text.toStdString();
    EXPECT_EQ(log.indexOf(MoviePlayerIsPreparedToPlayDidChangeNotification), -1);
    EXPECT_TRUE(std::isnan(player.currentPlaybackTime()));
}

// An MP4 whose index is at the front but whose second half is gone ends
// where its media ends, far short of the duration the index announces:
// an error, not a normal end.
TEST_F(MoviePlayerTest, AFileCutShortEndsWithAnError)
{
    QTemporaryDir folder;
    const QString cut = folder.filePath(QStringLiteral("cut.mp4"));
    QByteArray bytes;
    {
        QFile whole(MediaClips::shared().longMp4);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        bytes = whole.readAll();
    }
    QFile file(cut);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.left(bytes.size() / 2));
    file.close();

    MoviePlayer player;
    NotificationLog log(&player);
    QVariantMap info;
    ObserverToken finish = NotificationCenter::defaultCenter().addObserver(
        MoviePlayerPlaybackDidFinishNotification, &player, [&](const Notification& note) { info = note.userInfo; });
    player.setCurrentPlaybackRate(8.0);
    player.setContentURL(QUrl::fromLocalFile(cut));
    ASSERT_TRUE(runUntil([&] { return !log.finishes.isEmpty(); }, 20000));
    EXPECT_EQ(log.finishes, QList<int>{int(MovieFinishReason::PlaybackError)});
    EXPECT_FALSE(info.value(MoviePlayerPlaybackDidFinishErrorUserInfoKey).toString().isEmpty());
    EXPECT_NEAR(player.duration(), MediaClips::shared().longDuration, 0.5);
    EXPECT_LT(player.currentPlaybackTime(), MediaClips::shared().longDuration - 2);
}

// A playlist that names itself as its only stream never opens: libmpv
// keeps fetching it. The load fails once its time is up, and destroying
// the player does not wait for the library to let go.
TEST_F(MoviePlayerTest, APlaylistThatNamesItselfFailsInTimeAndItsPlayerGoesAtOnce)
{
    httplib::Server origin;
    std::atomic<int> asked{0};
    std::atomic<bool> refusing{false};
    platform::net::ServerLoop loop(origin);
    int port = 0;
    origin.Get(R"(/(relative|absolute)\.m3u8)", [&](const httplib::Request& request, httplib::Response& response) {
        ++asked;
        if (refusing) {
            response.status = 404;
            return;
        }
        const std::string self = request.matches[1] == "absolute"
            ? "http://127.0.0.1:" + std::to_string(port) + "/absolute.m3u8"
            : "relative.m3u8";
        response.set_content("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=100000\n" + self + "\n",
                             "application/x-mpegURL");
    });
    port = loop.start();
    ASSERT_GT(port, 0);

    for (const char* name : {"relative", "absolute"}) {
        SCOPED_TRACE(name);
        refusing = false;
        testing_support::VirtualTime time;
        auto player = std::make_unique<MoviePlayer>();
        NotificationLog log(player.get());
        player->setContentURL(QUrl(QStringLiteral("http://127.0.0.1:%1/%2.m3u8").arg(port).arg(QLatin1String(name))));
        // The library asking again and again is the witness that the load
        // goes on: an end would stop the asking, and its finish would come
        // while the loop runs for the asks that follow.
        const auto askedMore = [&](int more) {
            const int now = asked;
            return runUntil([&] { return asked - now >= more; }, 10000);
        };
        ASSERT_TRUE(askedMore(20));
        ASSERT_TRUE(askedMore(10));
        EXPECT_TRUE(log.finishes.isEmpty());
        time.advance(MoviePlayer::kOpenTimeLimit - 1);
        ASSERT_TRUE(askedMore(10));
        EXPECT_TRUE(log.finishes.isEmpty()) << "failed before its time";
        time.advance(1.5);
        ASSERT_TRUE(runUntil([&] { return !log.finishes.isEmpty(); }, 5000));
        EXPECT_EQ(log.finishes, QList<int>{int(MovieFinishReason::PlaybackError)});
        EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);

        const auto destroying = std::chrono::steady_clock::now();
        player.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - destroying, std::chrono::milliseconds(500));
        refusing = true; // lets the library's loop end, off the main thread
    }
}

TEST_F(MoviePlayerTest, PositionPauseAndSeek)
{
    MoviePlayer player;
    NotificationLog log(&player);
    EXPECT_TRUE(std::isnan(player.currentPlaybackTime()));
    EXPECT_EQ(player.duration(), 0);
    player.setShouldAutoplay(false);
    player.setContentURL(served(QStringLiteral("/clip.mp4")));
    player.setCurrentPlaybackTime(1.0); // before the file is open: applied once it is
    EXPECT_EQ(player.playbackState(), MoviePlaybackState::Paused);
    ASSERT_TRUE(runUntil([&] { return player.isPreparedToPlay() && player.loadState() == kSmooth; }, 15000));
    ASSERT_TRUE(runUntil([&] { return player.playbackState() == MoviePlaybackState::Paused; }));
    EXPECT_NEAR(player.currentPlaybackTime(), 1.0, 0.05);
    EXPECT_TRUE(runUntil([&] { return player.playableDuration() > 0; })); // the cache fills while paused
    EXPECT_LE(player.playableDuration(), player.duration());

    player.setCurrentPlaybackTime(0.5);
    EXPECT_EQ(player.playbackState(), MoviePlaybackState::SeekingBackward);
    ASSERT_TRUE(runUntil([&] { return player.playbackState() == MoviePlaybackState::Paused; }));
    EXPECT_NEAR(player.currentPlaybackTime(), 0.5, 0.05);
    player.setCurrentPlaybackTime(1.5);
    EXPECT_EQ(player.playbackState(), MoviePlaybackState::SeekingForward);
    ASSERT_TRUE(runUntil([&] { return player.playbackState() == MoviePlaybackState::Paused; }));

    player.setCurrentPlaybackRate(4.0); // the last half second in an eighth of one
    const double playFrom = platform::Scheduler::shared().now();
    player.play();
    EXPECT_EQ(player.playbackState(), MoviePlaybackState::Playing);
    ASSERT_TRUE(runUntil([&] { return !log.finishes.isEmpty(); }, 10000));
    // Time watched is time on the clock, not the half second of the video
    // (bounded by the time that passed, which a busy machine stretches).
    const double watched = player.accessLog().events[0].durationWatched;
    EXPECT_GT(watched, 0);
    EXPECT_LE(watched, platform::Scheduler::shared().now() - playFrom + 0.01);
    EXPECT_EQ(log.finishes, QList<int>{int(MovieFinishReason::PlaybackEnded)});
}

TEST_F(MoviePlayerTest, OneVolumeForTheApplication)
{
    MoviePlayer first;
    MoviePlayer::setApplicationVolume(0.25);
    MoviePlayer second;
    EXPECT_DOUBLE_EQ(MoviePlayer::applicationVolume(), 0.25);
    MoviePlayer::setApplicationVolume(1.5);
    EXPECT_DOUBLE_EQ(MoviePlayer::applicationVolume(), 1.0);
    MoviePlayer::setApplicationVolume(-1);
    EXPECT_DOUBLE_EQ(MoviePlayer::applicationVolume(), 0.0);
    MoviePlayer::setApplicationVolume(1.0);
}

// A page deleted with its views takes the player's view with it; the view
// the player makes next follows its superview's size as the first did, so
// the picture drawn in it grows and shrinks with the area it is shown in.
TEST_F(MoviePlayerTest, AViewMadeAfterTheLastWasDeletedFollowsItsSuperviewAsTheLastDid)
{
    MoviePlayer player;
    const unsigned fills = ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight;
    player.setViewAutoresizingMask(fills);
    ui::View* first = player.view();
    EXPECT_EQ(first->autoresizingMask(), fills);
    auto* page = new ui::View(ui::Rect(0, 0, 400, 300));
    page->addSubview(first);
    delete page;

    ui::View* next = player.view();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->autoresizingMask(), fills);
    ui::View area(ui::Rect(0, 0, 400, 300));
    next->setFrame(area.bounds());
    area.addSubview(next);
    area.setFrame(ui::Rect(0, 0, 1024, 768));
    EXPECT_EQ(next->frame(), ui::Rect(0, 0, 1024, 768));
    area.setFrame(ui::Rect(0, 0, 400, 300));
    EXPECT_EQ(next->frame(), ui::Rect(0, 0, 400, 300));
    next->removeFromSuperview();
}

TEST_F(MoviePlayerTest, AirPlayIsSupportedButNeverActive)
{
    MoviePlayer player;
    EXPECT_TRUE(MoviePlayer::isAirPlaySupported());
    player.setAllowsAirPlay(true);
    EXPECT_FALSE(player.isAirPlayVideoActive());
    EXPECT_TRUE(MoviePlayer::airPlayRoutes().isEmpty());
}

TEST_F(MoviePlayerTest, DrawsTheVideoIntoItsView)
{
    MoviePlayer::setOutputs({true, false});
    MoviePlayer player;
    ui::View* view = player.view();
    view->setFrame(ui::Rect(0, 0, 160, 120));
    player.setShouldAutoplay(false);
    player.setContentURL(QUrl::fromLocalFile(MediaClips::shared().mp4));
    ASSERT_TRUE(runUntil([&] { return player.loadState() == kSmooth; }, 15000));
    QImage picture(160, 120, QImage::Format_RGB32);
    // The first frame may need a few passes of the event loop to be decoded.
    const bool drawn = runUntil([&] {
        picture.fill(Qt::black);
        QPainter painter(&picture);
        view->render(painter);
        painter.end();
        return picture.pixelColor(40, 30) != QColor(Qt::black);
    }, 15000);
    picture.save(QStringLiteral("/tmp/movie-player-frame.png"));
    EXPECT_TRUE(drawn);
}

// libmpv's video output waits up to 200 ms for each frame it hands over to
// be drawn. A player let go of while it plays, with such a frame undrawn (at
// the program's end nothing draws any more), goes without waiting for it:
// the middle one of three such goes takes under half of that wait.
TEST_F(MoviePlayerTest, APlayerLetGoOfWithAFrameWaitingToBeDrawnGoesAtOnce)
{
    MpvFunctions& library = libmpvForReplacing();
    g_libraryUpdate = library.mpv_render_context_update;
    library.mpv_render_context_update = &notingUpdate;
    MoviePlayer::setOutputs({true, false});
    std::vector<std::chrono::steady_clock::duration> goes;
    for (int round = 0; round < 3; ++round) {
        g_frameWaits = false;
        auto player = std::make_unique<MoviePlayer>();
        player->view()->setFrame(ui::Rect(0, 0, 160, 120));
        player->setContentURL(QUrl::fromLocalFile(MediaClips::shared().mp4));
        player->play();
        // The first frame is handed over; the view is on no screen, so
        // nothing draws it.
        const bool handedOver = runUntil([] { return g_frameWaits.load(); }, 15000);
        const auto letGo = std::chrono::steady_clock::now();
        player.reset();
        goes.push_back(std::chrono::steady_clock::now() - letGo);
        if (!handedOver) {
            ADD_FAILURE() << "no frame was handed over";
            break;
        }
    }
    library.mpv_render_context_update = g_libraryUpdate;
    std::sort(goes.begin(), goes.end());
    ASSERT_EQ(goes.size(), 3u);
    EXPECT_LT(goes[1], std::chrono::milliseconds(100))
        << "took " << std::chrono::duration_cast<std::chrono::milliseconds>(goes[0]).count() << ", "
        << std::chrono::duration_cast<std::chrono::milliseconds>(goes[1]).count() << " and "
        << std::chrono::duration_cast<std::chrono::milliseconds>(goes[2]).count() << " ms";
}

} // namespace

namespace {

// A live channel: a playlist without an end whose window of three segments
// (the long clip's) moves on by one each time it is loaded. Once cut, it
// answers as `cut` says; the player's own check of the source (any asker
// but the stream's reader, libmpv) may be held until released.
class LiveOrigin {
public:
    enum class Cut { None, ServiceGone, PlaylistRefused, PlaylistEnded };

    LiveOrigin()
    {
        const QString segments = QFileInfo(MediaClips::shared().longHlsPlaylist).absolutePath();
        m_server.Get("/live.m3u8", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string agent = request.get_header_value("User-Agent");
            const bool reader = agent.find("mpv") != std::string::npos || agent.find("Lavf") != std::string::npos;
            if (m_cut != Cut::None && !reader) {
                ++checks;
                std::unique_lock lock(m_mutex);
                m_released.wait_for(lock, std::chrono::seconds(20), [this] { return !m_holdChecks; });
            }
            if (m_cut == Cut::PlaylistRefused) {
                response.status = 404;
                return;
            }
            const int first = loads++;
            std::string text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:"
                               + std::to_string(first) + "\n";
            for (int n = first; n < first + 3; ++n)
                text += "#EXTINF:2.0,\nseg" + std::to_string(n % 12) + ".ts\n";
            if (m_cut == Cut::PlaylistEnded)
                text += "#EXT-X-ENDLIST\n";
            response.set_content(text, "application/vnd.apple.mpegurl");
        });
        m_server.Get(R"(/(seg\d+\.ts))", [segments](const httplib::Request& request, httplib::Response& response) {
            QFile segment(segments + QLatin1Char('/') + QString::fromStdString(request.matches[1]));
            if (!segment.open(QIODevice::ReadOnly)) {
                response.status = 404;
                return;
            }
            response.set_content(segment.readAll().toStdString(), "video/mp2t");
        });
        m_loop = std::make_unique<platform::net::ServerLoop>(m_server);
        m_port = m_loop->start();
    }
    ~LiveOrigin() { release(); }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/live.m3u8").arg(m_port)); }
    bool started() const { return m_port > 0; }
    void holdChecks() { m_holdChecks = true; }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_holdChecks = false;
        }
        m_released.notify_all();
    }
    void cut(Cut how)
    {
        m_cut = how;
        if (how == Cut::ServiceGone)
            m_loop.reset();
    }

    std::atomic<int> loads{0};
    std::atomic<int> checks{0};

private:
    httplib::Server m_server;
    std::unique_ptr<platform::net::ServerLoop> m_loop;
    int m_port = 0;
    std::atomic<Cut> m_cut{Cut::None};
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_holdChecks = false;
};

// Plays the origin's channel until it played a while and its playlist was
// loaded again (it is live).
bool playingLive(MoviePlayer& player, const LiveOrigin& origin)
{
    player.setContentURL(origin.url());
    return runUntil([&] { return player.currentPlaybackTime() > 1 && origin.loads >= 2; }, 20000);
}

} // namespace

// A live stream whose service goes away, or answers its playlist with an
// error, comes to the end of what it had: a failure of its source, not the
// end of the content. One whose playlist says it ended has really ended.
TEST_F(MoviePlayerTest, ALiveStreamWhoseSourceFailsEndsWithAnErrorAndOneThatEndsEnds)
{
    using Cut = LiveOrigin::Cut;
    const struct {
        const char* name;
        Cut cut;
        MovieFinishReason finish;
    } cases[] = {
        {"service gone", Cut::ServiceGone, MovieFinishReason::PlaybackError},
        {"playlist refused", Cut::PlaylistRefused, MovieFinishReason::PlaybackError},
        {"playlist ended", Cut::PlaylistEnded, MovieFinishReason::PlaybackEnded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LiveOrigin origin;
        ASSERT_TRUE(origin.started());
        MoviePlayer player;
        NotificationLog log(&player);
        QVariantMap info;
        ObserverToken finish = NotificationCenter::defaultCenter().addObserver(
            MoviePlayerPlaybackDidFinishNotification, &player, [&](const Notification& note) { info = note.userInfo; });
        ASSERT_TRUE(playingLive(player, origin));
        ASSERT_TRUE(log.finishes.isEmpty());
        origin.cut(c.cut);
        ASSERT_TRUE(runUntil([&] { return !log.finishes.isEmpty(); }, 30000));
        EXPECT_EQ(log.finishes, QList<int>{int(c.finish)});
        EXPECT_EQ(info.value(MoviePlayerPlaybackDidFinishErrorUserInfoKey).toString().isEmpty(),
                  c.finish == MovieFinishReason::PlaybackEnded);
        EXPECT_EQ(player.playbackState(), MoviePlaybackState::Stopped);
    }
}

// While the source is asked, the end's finish waits. A stop meanwhile drops
// it, so that the address loaded next hears only of its own end; a player
// let go of meanwhile goes at once.
TEST_F(MoviePlayerTest, ALiveEndWaitingForItsSourceIsDroppedByAStopAndLetGoOfAtOnce)
{
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "let go of" : "stopped");
        LiveOrigin origin;
        ASSERT_TRUE(origin.started());
        auto player = std::make_unique<MoviePlayer>();
        NotificationLog log(player.get());
        ASSERT_TRUE(playingLive(*player, origin));
        origin.holdChecks();
        origin.cut(LiveOrigin::Cut::PlaylistRefused);
        ASSERT_TRUE(runUntil([&] { return origin.checks > 0; }, 30000)) << "the source was not asked";
        EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
        if (destroy) {
            const auto letGo = std::chrono::steady_clock::now();
            player.reset();
            EXPECT_LT(std::chrono::steady_clock::now() - letGo, std::chrono::seconds(1));
            continue;
        }
        player->stop();
        origin.release();
        player->setCurrentPlaybackRate(8.0);
        player->setContentURL(QUrl::fromLocalFile(MediaClips::shared().mp4));
        ASSERT_TRUE(runUntil([&] { return !log.finishes.isEmpty(); }, 20000));
        EXPECT_EQ(log.finishes, QList<int>{int(MovieFinishReason::PlaybackEnded)});
        EXPECT_EQ(log.finishedLoads, QList<quint64>{player->generation()});
    }
}
