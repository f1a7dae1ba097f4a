// The movie player of the main video over the real libmpv (no picture, no
// sound), on clips made by ffmpeg and served from local test servers; the
// on-device playback service is a double that serves the same files from a
// local server of its own (PlayerEngineAdaptersTest plays through the real one).
#include "PlayerDoubles.h"
#include "platform/foundation/Services.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/VideoPlayer/QMVideoPlayer.h"
#include "modules/VideoPlayer/QMVideoPlayerUtil.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainThread.h"
#include "support/MediaClips.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <utility>

using namespace platform::media;
using testing_support::MediaClips;
using testing_support::RecordedRequest;
using testing_support::runUntil;
using testing_support::ScriptedResponse;

namespace {

// Plays generated clips through QMVideoPlayer and checks what its delegate hears, from the first
// address to the end or the failure. ItemDouble supplies the address, DelegateDouble notes the
// callbacks as short strings and raises ends on a finish or a failure, and ServiceDouble swaps a
// playlist address for one on its own server. A test makes a player against the origin server,
// spins runUntil until ends grows, then compares the notes. The device version, the local-server
// setting and the movie outputs are shared by the process, so the fixture puts them back
// afterwards. The last two tests need no player and call static functions only.
struct ItemDouble : QMPlayablePlayerItem {
    // The default vid matters to the tests: the service double records it as "1001/2/...", and
    // segment errors are accepted only when they carry it.
    ItemDouble(QUrl address, int videoId = 1001) : url(std::move(address)), id(videoId) {}
    int vid() const override { return id; }
    int type() const override { return kind; }
    int currentVideoDefinition() const override { return 2; }
    // The requested definition is ignored, so one address answers for all of them. A null address
    // makes the item that cannot be played.
    QUrl adapterVideoURL(int) const override { return url; }
    QUrl url;
    int id;
    int kind = 2;
};

// The Guarded base supplies the ref that is handed to the player next to the raw delegate pointer.
struct DelegateDouble : QMVideoPlayerDelegate, platform::Guarded {
    void playerIsPreparedToPlay(QMVideoPlayer*) override { events << "prepared"; }
    void playerLoadStateDidChanged(QMVideoPlayer* player) override
    {
        // The callback carries no state, so it is read from the player at this moment and the note
        // holds what the player answered while telling.
        events << QStringLiteral("load:%1").arg(player->getPlayerLoadState());
    }
    void playerPlaybackDidFinished(QMVideoPlayer* player, int reason, double position) override
    {
        events << QStringLiteral("finished:%1").arg(reason);
        lastEnd = QStringLiteral("%1/%2").arg(position).arg(player->duration());
        ++ends;
    }
    // A failure may come without an error; the optional is stored as it is so a test can tell that
    // case from an error with a code.
    void playerPlaybackDidFailed(QMVideoPlayer*, const std::optional<QMVideoPlayerError>& e) override
    {
        events << "failed";
        error = e;
        ++ends;
    }
    // One callback serves two purposes. With info it reports a segment error, and the answer false
    // is not a decision about a retry. Without info the player asks whether it may start the
    // stream again.
    bool playerPlaybackError(QMVideoPlayer* player, const std::optional<QVariantMap>& info) override
    {
        if (info) {
            segmentErrors << *info;
            return false;
        }
        ++retryAsks;
        // Read while the player asks, so it is the place where the stream broke off and not where
        // the restart begins.
        restartPositions << float(player->currentPlaybackTime());
        return allowRetry;
    }
    QStringList flow() const { return player_test::preparedFlow(events); }
    QStringList events;
    std::optional<QMVideoPlayerError> error;
    QList<QVariantMap> segmentErrors;
    QList<float> restartPositions;
    int retryAsks = 0;
    // Counts finishes and failures alike, so waiting for ends > 0 stops early on a failure too. A
    // test that reuses the delegate has to set it back to 0.
    int ends = 0;
    QString lastEnd;
    bool allowRetry = true;
};

// Serves the playlist it is asked for from a local server of its own.
struct ServiceDouble : PlayerVideoService {
    ServiceDouble()
    {
        // Serves the same folder as the fixture's origin, so a path taken from an origin address
        // finds the same clip here.
        server.setHandler([](const RecordedRequest& r) { return testing_support::serveFile(MediaClips::shared().folder, r); });
    }
    void startForCDN(int vid, int quality, const QString& m3u8URL, PlayerVideoServiceDelegate* delegate,
                     platform::GuardRef delegateAlive) override
    {
        started << QStringLiteral("%1/%2/%3").arg(vid).arg(quality).arg(m3u8URL);
        // Only the path is kept: an origin address ending in /hls/index.m3u8 becomes
        // /hls/index.m3u8 on this server, without the origin's host, port or query.
        const QString local = QString::fromStdString(server.url(QUrl(m3u8URL).path().toStdString()));
        // The answer is queued for the main thread instead of being given inside this call, so the
        // player first returns from starting the service. The lambda holds a bare delegate
        // pointer, which is why the guard goes along with it.
        platform::mainthread::async(delegateAlive,
                                    [delegate, local] { delegate->videoServiceDidStartWithM3U8URL(local); });
    }
    void startForP2P(int, int, PlayerVideoServiceDelegate*, platform::GuardRef) override {}
    void stop() override { ++stops; }
    // Claims 100 s more than the position, which lets ServiceAnswers see the player cap the value
    // at the duration.
    double cacheProgressFrom(double position) const override { return position + 100; }
    QVariantMap currentTSFileStatus() const override { return status; }
    testing_support::ScriptedHttpServer server;
    QStringList started;
    QVariantMap status;
    int stops = 0;
};

struct QMVideoPlayerTest : ::testing::Test {
    void SetUp() override
    {
        // Set before a test makes its player. Without outputs a clip can run faster than real
        // time, which keeps the waits short.
        MoviePlayer::setOutputs({false, false});
        // A fatal failure in SetUp keeps the test body from running, so without clips no test
        // waits for a video that cannot come. TearDown still runs.
        ASSERT_TRUE(MediaClips::shared().ok);
        origin.setHandler([](const RecordedRequest& r) {
            RecordedRequest lower = r;
            // The clip lies on disk in lower case. This one upper-case path is mapped to it so a
            // test can ask for an address ending in .MP4 even where file names are case-sensitive.
            if (lower.target == "/CLIP.MP4")
                lower.target = "/clip.mp4";
            return testing_support::serveFile(MediaClips::shared().folder, lower);
        });
        service = std::make_shared<ServiceDouble>();
        // The fixture keeps its own pointer to the installed service so tests can read started and
        // set status.
        platform::Services::root().install<PlayerVideoService>(service);
        // With the setting on, the system version alone decides for a playlist: 6.1 goes through
        // the service and 7.0 plays directly.
        ConfigurationCenter::sharedCenter().setShouldLoadVideoByLocalServer(true);
    }
    void TearDown() override
    {
        ConfigurationCenter::sharedCenter().setShouldLoadVideoByLocalServer(false);
        // Several tests change the version and leave it changed, for example at 7.0, so it is put
        // back here for whatever runs next.
        platform::Device::current().mutableFacts().systemVersion = QStringLiteral("6.1");
        MoviePlayer::setOutputs(MoviePlayerOutputs::defaults());
    }
    QUrl served(const char* path) const { return QUrl(QString::fromStdString(origin.url(path))); }
    std::unique_ptr<QMVideoPlayer> makePlayer(const QUrl& address, double rate = 4.0)
    {
        // The caller owns the player. As a local of the test body it is gone before TearDown and
        // before the delegate, service and servers it uses.
        auto player = std::make_unique<QMVideoPlayer>(nullptr, &delegate, delegate.guard().ref());
        player->setCurrentPlaybackRate(rate); // no outputs: nothing keeps real time
        player->playVideo(std::make_shared<ItemDouble>(address), -9999);
        return player;
    }

    // Declared first and so destroyed last: the servers, the service and the delegate go while the
    // temporary home still exists.
    testing_support::TemporaryHome home;
    testing_support::ScriptedHttpServer origin;
    std::shared_ptr<ServiceDouble> service;
    DelegateDouble delegate;
};

// On 6.1 only the playlist takes the way through the service. The local and the remote MP4 play
// directly on the same version, and the playlist does so on 7.0.
TEST_F(QMVideoPlayerTest, PlaysDirectlyOrThroughTheServiceByAddressAndSystemVersion)
{
    const struct {
        const char* name;
        const char* version;
        QUrl address;
        bool throughService;
    } cases[] = {
        {"local MP4", "6.1", QUrl::fromLocalFile(MediaClips::shared().mp4), false},
        {"remote .MP4", "6.1", served("/CLIP.MP4"), false},
        {"HLS on 6.1", "6.1", served("/hls/index.m3u8"), true},
        {"HLS on 7.0", "7.0", served("/hls/index.m3u8"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Device::current().mutableFacts().systemVersion = QString::fromLatin1(c.version);
        // The delegate and the service outlive each case's player, so their notes are emptied
        // before the next one starts.
        delegate.events.clear();
        service->started.clear();
        auto player = makePlayer(c.address);
        // Read without waiting: the player counts as active as soon as playVideo returns, also
        // when the address has still to come from the service.
        EXPECT_EQ(player->playerState(), QMPlayerState::Active);
        // Ends on a failure as well; the flow checks below then show which it was.
        ASSERT_TRUE(runUntil([&] { return delegate.ends > 0; }, 15000)) << delegate.events.join(',').toStdString();
        delegate.ends = 0;
        // Prepared, then smooth, then the end (load states in between as they come).
        const QStringList flow = delegate.flow();
        // Fatal, because first() and last() must not be called on an empty list.
        ASSERT_FALSE(flow.isEmpty()) << delegate.events.join(',').toStdString();
        EXPECT_EQ(flow.first(), "prepared");
        EXPECT_TRUE(flow.contains("load:1")) << flow.join(',').toStdString();
        EXPECT_EQ(flow.last(), "finished:0");
        // Counted in the unfiltered events, so a second "prepared" anywhere in the play would be
        // seen.
        EXPECT_EQ(delegate.events.count("prepared"), 1);
        EXPECT_EQ(service->started.size(), c.throughService ? 1 : 0);
        if (c.throughService) {
            EXPECT_EQ(service->started[0], "1001/2/" + c.address.toString());
            EXPECT_EQ(player->accessLog().events[0].uri.left(22), QString::fromStdString(service->server.url("/")).left(22));
            EXPECT_NE(player->accessLog().events[0].uri, c.address.toString());
        } else {
            EXPECT_EQ(player->accessLog().events[0].uri, c.address.toString());
        }
        // After its end the player is stopped and has let go of the item, so nothing may ask it
        // for the item any more.
        EXPECT_EQ(player->playerState(), QMPlayerState::Stopped);
        EXPECT_EQ(player->playerItem(), nullptr);
    }
}

TEST_F(QMVideoPlayerTest, ABrokenStreamIsRetriedUpToTheCountThenFails)
{
    // The origin goes down halfway through the video: from the seventh
    // segment on it answers nothing any more.
    auto down = std::make_shared<std::atomic<bool>>(false);
    // The flag is captured by value as a shared pointer because the handler stays in the fixture's
    // origin after this test body has returned.
    origin.setHandler([down](const RecordedRequest& r) {
        const QString path = QString::fromStdString(r.target);
        // "/longhls/seg" has 12 characters, so "/longhls/seg6.ts" leaves "6.ts" and, less the last
        // three, the number 6. Counting starts at 0, which makes this the seventh segment.
        if (path.startsWith("/longhls/seg") && path.mid(12).chopped(3).toInt() >= 6)
            *down = true;
        // Once set, the flag stays set: the playlist and the early segments answer 503 too, so no
        // restart can succeed.
        if (*down) {
            ScriptedResponse gone;
            gone.status = 503;
            return gone;
        }
        return testing_support::serveFile(MediaClips::shared().folder, r);
    });
    // On 6.1 the playlist would come from the service double's own server, which never goes down.
    platform::Device::current().mutableFacts().systemVersion = QStringLiteral("7.0"); // directly
    auto player = makePlayer(served("/longhls/index.m3u8"), 8.0);
    ASSERT_TRUE(runUntil([&] { return delegate.ends > 0; }, 20000)) << delegate.events.join(',').toStdString();
    // The player asks before each of its three restarts and fails after the third without asking a
    // fourth time.
    EXPECT_EQ(delegate.retryAsks, 3) << delegate.events.join(',').toStdString();
    EXPECT_EQ(delegate.events.last(), "failed");
    EXPECT_FALSE(delegate.events.contains("finished:0"));
    // The failure also clears the retry count, so a later play would not begin with its retries
    // used up.
    EXPECT_EQ(player->retryTimes(), 0);
    EXPECT_FALSE(player->isRetrying());
    // The first play and three restarts, each from where the stream broke off.
    EXPECT_EQ(player->accessLog().events.size(), 4);
    // With 2 s segments the six that are served reach 12 s. A position past 5 s at each break
    // shows that the restarts went on from there and not from the beginning.
    for (float position : delegate.restartPositions)
        EXPECT_GT(position, 5.0f);
}

// The test holds one segment back and moves virtual time past the player's check. At 29 s nothing
// may change. At 35 s the player seeks back 5 s and a new stall period begins, and after the
// release the video must play to its end.
TEST_F(QMVideoPlayerTest, BufferingPastThirtySecondsResumesOnceAFewSecondsBack)
{
    // The sixth segment (10 s to 12 s) comes the first time only once the
    // test has seen the stall out to its check at 35 s (or after 30 s).
    std::atomic<int> held{0};
    std::promise<void> release;
    // A shared_future can be copied together with the handler; a plain future would make the
    // lambda move-only.
    origin.setHandler([&held, arrival = release.get_future().share()](const RecordedRequest& r) {
        ScriptedResponse response = testing_support::serveFile(MediaClips::shared().folder, r);
        // Only the first request waits. The requests after the seek back are answered at once, or
        // the video could not go on.
        if (r.target == "/longhls/seg5.ts" && held++ == 0)
            arrival.wait_for(std::chrono::seconds(30));
        return response;
    });
    // Opens the gate from its destructor too, so a failed ASSERT that leaves the test early does
    // not keep the server waiting for the full 30 s.
    struct Release {
        std::promise<void>& promise;
        bool done = false;
        // Called once by the test and again by the destructor. The exchange lets only the first
        // call through, because a second set_value on a promise throws.
        void operator()() { if (!std::exchange(done, true)) promise.set_value(); }
        ~Release() { (*this)(); }
    } releaseSegment{release};
    platform::Device::current().mutableFacts().systemVersion = QStringLiteral("7.0"); // directly
    // Made before the player, whose 35 s check then waits for time.advance and not for real
    // seconds.
    testing_support::VirtualTime time;
    auto player = makePlayer(served("/longhls/index.m3u8"), 8.0);
    // All three must hold: the load state alone does not show that the first loading is over and
    // that a stall period has been dated.
    ASSERT_TRUE(runUntil([&] { return player->getPlayerLoadState() == 4 && player->preLoadDidFinsih()
                                      && player->accessBuffer().stalledDate() > 0; },
                         10000));
    // Kept before time moves, as the measure for the jump back below.
    const double stalledAt = player->currentPlaybackTime();
    EXPECT_GT(stalledAt, 5.0);
    EXPECT_TRUE(player->printMovieLogAccess().startsWith(QStringLiteral("\n\n\t\t当前播放缓冲中\n=====")));
    EXPECT_GE(player->accessLog().events[0].numberOfStalls, 1);
    const double periodStart = player->accessBuffer().stalledDate();
    // 29 s is short of the limit, so the video must still count as playing and the period must
    // keep its start.
    time.advance(29);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Playing);
    EXPECT_EQ(player->accessBuffer().stalledDate(), periodStart);
    time.advance(7); // the check at 35 s: pause, seek back 5 s, play, watch again
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::SeekingBackward);
    // 36 s have passed, but the new period starts at 35: the check ran at its own due time while
    // the clock moved on.
    EXPECT_EQ(player->accessBuffer().stalledDate(), periodStart + 35); // a new period
    // Released only after the seeking state has been seen; earlier, the seek might already be over
    // when it is checked.
    releaseSegment();
    ASSERT_TRUE(runUntil([&] { return player->playbackState() != MoviePlaybackState::SeekingBackward; }));
    // A stall at 10 s resumes near 5 s. The tolerance of 1 s leaves room for what plays before the
    // position is read.
    EXPECT_NEAR(player->currentPlaybackTime(), stalledAt - 5.0, 1.0);
    ASSERT_TRUE(runUntil([&] { return delegate.ends > 0; }, 15000)) << delegate.events.join(',').toStdString();
    EXPECT_EQ(delegate.events.last(), "finished:0");
    // Shows that the held segment was asked for at all, so the stall came from the gate.
    EXPECT_GE(held.load(), 1);
}

TEST_F(QMVideoPlayerTest, AnItemWithoutAddressFailsWithoutStarting)
{
    // Built without makePlayer, which would already have called playVideo, so that the state
    // before it can be seen.
    auto player = std::make_unique<QMVideoPlayer>(nullptr, &delegate, delegate.guard().ref());
    EXPECT_EQ(player->playerState(), QMPlayerState::NotStarted);
    player->playVideo(std::make_shared<ItemDouble>(QUrl()), -9999);
    // No waiting: the failure arrives inside playVideo, and it is the only event.
    EXPECT_EQ(delegate.events, QStringList{"failed"});
    EXPECT_EQ(delegate.error, std::nullopt);
    EXPECT_TRUE(player->contentURL().isEmpty());
}

// Calls the player's answers to the service directly, so no server has to produce the errors.
TEST_F(QMVideoPlayerTest, ServiceAnswers)
{
    auto player = makePlayer(served("/hls/index.m3u8"));
    // Segment errors: only for the current vid and a positive code.
    player->videoServiceDidFoundTSError(1, 700, "http://o/a.ts", "http://cdn.example/a.ts?cip=10.1.2.3&x=1", 404, 77);
    // The vid is right, but code 0 is not taken as an error.
    player->videoServiceDidFoundTSError(1, 0, "http://o/a.ts", "", 404, 1001);
    EXPECT_TRUE(delegate.segmentErrors.isEmpty());
    // The same report as the first one, now with the current vid, so the vid alone made the
    // difference.
    player->videoServiceDidFoundTSError(1, 700, "http://o/a.ts", "http://cdn.example/a.ts?cip=10.1.2.3&x=1", 404, 1001);
    ASSERT_EQ(delegate.segmentErrors.size(), 1);
    const QVariantMap& info = delegate.segmentErrors[0];
    EXPECT_EQ(info.size(), 7);
    EXPECT_EQ(info.value(QMVideoPlayerServiceErrorCode), "700");
    EXPECT_EQ(info.value(QMVideoPlayerServiceErrorHttpStatus), "404");
    // Neither address was passed by itself: the host of the segment's address becomes this entry,
    // and its cip value up to the "&" becomes the next.
    EXPECT_EQ(info.value(QMVideoPlayerServiceCDNIPKey), "cdn.example");
    EXPECT_EQ(info.value(QMVideoPlayerServiceClientIPKey), "10.1.2.3");

    // Three segment retries per local playlist, then no, then three again.
    QList<bool> answers;
    for (int i = 0; i < 5; ++i)
        answers << player->videoServiceShouldRetryLoadingCurrentTS();
    EXPECT_EQ(answers, (QList<bool>{true, true, true, false, true}));

    // The first number becomes the error's code; the second, the HTTP status, goes into userInfo
    // as text.
    player->videoServiceDidFailToLoadM3U8(500, 403);
    ASSERT_TRUE(delegate.error.has_value());
    EXPECT_EQ(delegate.error->domain, "com.videoPlayer");
    EXPECT_EQ(delegate.error->code, 500);
    EXPECT_EQ(delegate.error->userInfo.value("HttpCode"), "403");

    // The service names only the two files. The addresses checked below are worked out by the
    // player from cdnFile.
    service->status = {{"duFile", "http://o/b.ts"}, {"cdnFile", "http://cdn2.example/b.ts?cip=1.2.3.4"}};
    const auto status = player->loaclServiceTSFileStatusInfo();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->value(QMVideoPlayerServiceCDNIPKey), "cdn2.example");
    EXPECT_EQ(status->value(QMVideoPlayerServiceClientIPKey), "1.2.3.4");
    EXPECT_EQ(player->downloadDuration(), player->duration()); // capped at the duration
}

TEST(QMVideoPlayerRules, PrematureEndsAndTheLocalServiceRule)
{
    // For 600 s an end is accepted from 590 s on, for 2000 s from 1950 s on. Anything earlier is
    // premature, except in a file, where 589.9 s of 600 s is accepted.
    const struct {
        double position, duration;
        bool isFile, premature;
    } ends[] = {{590, 600, false, false}, {589.9, 600, false, true}, {589.9, 600, true, false},
                {1950, 2000, false, false}, {1949, 2000, false, true}};
    for (const auto& e : ends)
        EXPECT_EQ(QMVideoPlayer::isPrematureEnd(e.position, e.duration, e.isFile), e.premature)
            << e.position << "/" << e.duration;

    // The setting changed in the loop below belongs to this temporary home.
    testing_support::TemporaryHome home;
    // With the setting on, the service is used from 5.0 up to but not including 7.0, and 6.10 lies
    // inside that range. With it off, 6.1 does not use it either.
    const struct {
        const char* version;
        bool localServer;
        bool used;
    } rules[] = {{"4.3", true, false}, {"5.0", true, true}, {"6.1", true, true},  {"6.1", false, false},
                 {"7.0", true, false}, {"10.2", true, false}, {"6.10", true, true}};
    for (const auto& r : rules) {
        platform::Device::current().mutableFacts().systemVersion = QString::fromLatin1(r.version);
        ConfigurationCenter::sharedCenter().setShouldLoadVideoByLocalServer(r.localServer);
        EXPECT_EQ(QMVideoPlayerUtil::shouldLoadVideoByLocalService(), r.used) << r.version;
    }
    ConfigurationCenter::sharedCenter().setShouldLoadVideoByLocalServer(false);
    platform::Device::current().mutableFacts().systemVersion = QStringLiteral("6.1");

    // The value runs up to the next "&"; an address without cip gives an empty text.
    EXPECT_EQ(QMVideoPlayer::clientAddressInText("http://a/b?cip=10.0.0.1&k=2"), "10.0.0.1");
    EXPECT_EQ(QMVideoPlayer::clientAddressInText("http://a/b"), "");
    // Each pair is the argument and its expected value. Two arguments may share a value, as 2 and
    // 16 do with 1.
    const int qualities[][2] = {{1, 21}, {2, 1}, {4, 0}, {8, 31}, {16, 1}};
    for (const auto& q : qualities)
        EXPECT_EQ(QMVideoPlayerUtil::videoQualityVersionValue(q[0]), q[1]);
}

// The answer about the list depends on whether the settings were first written or first read, so
// the two orders need separate homes.
TEST(QMVideoPlayerSettings, NewUserAndVideoListState)
{
    {
        // Lives only in this block, so the second part does not find the settings made here.
        testing_support::TemporaryHome home;
        // Settings made by a first change start with the list shown.
        QMVideoPlayerSetting::setNewPlayerUserState(false);
        EXPECT_TRUE(QMVideoPlayerSetting::shouldShowVideoList());
    }
    testing_support::TemporaryHome home;
    // This read has to be the first access in the new home. It makes the settings, and the list
    // stays hidden from then on.
    EXPECT_TRUE(QMVideoPlayerSetting::isNewPlayerUser());
    EXPECT_FALSE(QMVideoPlayerSetting::shouldShowVideoList()); // read first: the settings start empty
    // The same call showed the list in the first block. Here the settings already exist, so it
    // changes only the new-user state.
    QMVideoPlayerSetting::setNewPlayerUserState(false);
    EXPECT_FALSE(QMVideoPlayerSetting::isNewPlayerUser());
    EXPECT_FALSE(QMVideoPlayerSetting::shouldShowVideoList());
    QMVideoPlayerSetting::setNewPlayerUserState(true);
    EXPECT_TRUE(QMVideoPlayerSetting::isNewPlayerUser());
    QMVideoPlayerSetting::setRemmberVideoListShowState(false);
    EXPECT_FALSE(QMVideoPlayerSetting::shouldShowVideoList());
}

} // namespace
