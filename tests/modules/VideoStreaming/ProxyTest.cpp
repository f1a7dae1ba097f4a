#include "ProxyTestSupport.h"

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/BackgroundTime.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/ScriptedHttpServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <chrono>
#include <future>
#include <string>

using testing_support::runUntil;

namespace {

std::string seg(int i)
{
    return "/media/seg" + std::to_string(i) + ".ts";
}

// The origin's playlist with each address line replaced by the local entry.
std::string localPlaylist(const QByteArray& remote, int vid)
{
    QByteArrayList lines = remote.split('\n');
    int index = 0;
    for (QByteArray& line : lines)
        if (!line.isEmpty() && !line.startsWith('#'))
            line = "/playing/ts/" + QByteArray::number(vid) + "/segment" + QByteArray::number(index++);
    return lines.join('\n').toStdString();
}

// Bytes of every file below a folder.
qint64 proxyFolderBytes(const QString& folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    return total;
}

} // namespace

TEST_F(ProxyTest, ServesTheRewrittenPlaylistAndSegmentsFromTheWindow)
{
    ASSERT_TRUE(start(1234, "/rooted.m3u8"));
    const QString expectedURL = QStringLiteral("http://127.0.0.1:%1/playing/m3u8/1234.m3u8")
                                    .arg(service().httpServer()->listeningPort());
    EXPECT_EQ(service().m3u8URL(), expectedURL);
    ASSERT_TRUE(runUntil([&] { return !delegate.startedURL.isEmpty(); }));
    EXPECT_EQ(delegate.startedURL, expectedURL);

    const Fetched playlist = fetch(serverURL(), "/playing/m3u8/1234.m3u8");
    EXPECT_EQ(playlist.status, 200);
    EXPECT_EQ(playlist.contentType, "application/x-mpegURL");
    EXPECT_EQ(playlist.serverHeader, "HTTPServer/1.0");
    // "seg1.ts" is a prefix of "seg10.ts" and "seg11.ts": each line is
    // rewritten by itself.
    EXPECT_EQ(playlist.body, localPlaylist(origin.playlist("/rooted.m3u8"), 1234));
    EXPECT_EQ(origin.countRequests("/rooted.m3u8"), 1);

    const Fetched first = fetch(serverURL(), "/playing/ts/1234/segment0");
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.contentType, "video/MP2T");
    EXPECT_TRUE(QByteArray::fromStdString(first.body) == origin.segmentBytes(0));

    // The window: the ten segments after the one asked for, one at a time,
    // each asked for from its first byte.
    auto task = VideoStreaming::sharedInstance().playingTask();
    ASSERT_TRUE(task);
    ASSERT_TRUE(runUntil([&] { return task->tsPool() && !task->tsPool()->filePathForKey(10).isNull(); }, 10000));
    // A bound: a request past the window would go out at once; none arrives.
    runUntil([] { return false; }, 200);
    EXPECT_FALSE(origin.requested(seg(11)));
    for (const OriginRequest& r : origin.requests()) {
        if (r.target.find("/media/seg") == 0) {
            EXPECT_EQ(r.range, "bytes=0-") << r.target;
        }
    }

    // A segment of the window is answered from disk.
    const int before = origin.countRequests(seg(7));
    const Fetched seventh = fetch(serverURL(), "/playing/ts/1234/segment7");
    EXPECT_TRUE(QByteArray::fromStdString(seventh.body) == origin.segmentBytes(7));
    EXPECT_EQ(origin.countRequests(seg(7)), before);

    // The playlist again: from disk, no new fetch.
    EXPECT_EQ(fetch(serverURL(), "/playing/m3u8/1234.m3u8").status, 200);
    EXPECT_EQ(origin.countRequests("/rooted.m3u8"), 1);

    // Only the current video is served.
    for (const char* path : {"/playing/m3u8/999.m3u8", "/playing/ts/999/segment1", "/playing/other", "/"})
        EXPECT_EQ(fetch(serverURL(), path).status, 404) << path;
}

TEST_F(ProxyTest, AbsoluteAddressesAndSignedQueriesReachTheOriginUnchanged)
{
    struct Case {
        const char* playlist;
        const char* query;
    };
    int vid = 500;
    for (const Case& c : {Case{"/absolute.m3u8", ""}, Case{"/signed.m3u8", "?sig=a%2Bb%3D%3D&t=1"}}) {
        SCOPED_TRACE(c.playlist);
        ++vid;
        ASSERT_TRUE(start(vid, c.playlist));
        const Fetched playlist = fetch(serverURL(), "/playing/m3u8/" + std::to_string(vid) + ".m3u8");
        EXPECT_EQ(playlist.body, localPlaylist(origin.playlist(c.playlist), vid));
        const Fetched segment = fetch(serverURL(), "/playing/ts/" + std::to_string(vid) + "/segment2");
        EXPECT_TRUE(QByteArray::fromStdString(segment.body) == origin.segmentBytes(2));
        const std::string expected = seg(2) + c.query;
        bool seen = false;
        for (const OriginRequest& r : origin.requests())
            seen = seen || r.target == expected;
        EXPECT_TRUE(seen) << "the origin never saw " << expected;
        service().stop();
    }
}

TEST_F(ProxyTest, AJumpFarAheadCancelsTheWindow)
{
    origin.setDelayMs(150);
    ASSERT_TRUE(start(77, "/rooted.m3u8"));
    ASSERT_EQ(fetch(serverURL(), "/playing/m3u8/77.m3u8").status, 200);
    ASSERT_EQ(fetch(serverURL(), "/playing/ts/77/segment0").status, 200);
    const Fetched far = fetch(serverURL(), "/playing/ts/77/segment11");
    EXPECT_TRUE(QByteArray::fromStdString(far.body) == origin.segmentBytes(11));
    // A bound: the window's fetches, were they still to go out, would come
    // within this time; none arrives.
    runUntil([] { return false; }, 600);
    for (int i = 3; i <= 10; ++i)
        EXPECT_FALSE(origin.requested(seg(i))) << "window segment " << i << " was still fetched";
}

TEST_F(ProxyTest, AMissingSegmentEndsInA404AfterTheDelegatesRetries)
{
    origin.setNotFound(seg(3));
    delegate.retryAnswers = {true, false};
    ASSERT_TRUE(start(88, "/rooted.m3u8"));
    ASSERT_EQ(fetch(serverURL(), "/playing/m3u8/88.m3u8").status, 200);
    const Fetched missing = fetch(serverURL(), "/playing/ts/88/segment3");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.contentType, "text/plain");
    EXPECT_EQ(delegate.retryQuestions, 2);
    EXPECT_EQ(origin.countRequests(seg(3)), 2); // the first load and one retry
    ASSERT_TRUE(runUntil([&] { return delegate.tsErrors.size() == 2; }));
    const auto& e = delegate.tsErrors.front();
    EXPECT_EQ(e.error, 700);
    EXPECT_EQ(e.code, 2);
    EXPECT_EQ(e.httpStatus, 404);
    EXPECT_EQ(e.vid, 88);
    EXPECT_EQ(e.duFile.toStdString(), origin.url(seg(3)));
    EXPECT_TRUE(e.cdnFile.isNull());
}

TEST_F(ProxyTest, AMissingPlaylistEndsInA404AndTheDelegatesFailureAfterFourAttempts)
{
    ASSERT_TRUE(start(99, "/missing.m3u8"));
    const Fetched playlist = fetch(serverURL(), "/playing/m3u8/99.m3u8");
    EXPECT_EQ(playlist.status, 404);
    EXPECT_EQ(origin.countRequests("/missing.m3u8"), 4);
    ASSERT_TRUE(runUntil([&] { return !delegate.playlistFailures.empty(); }));
    EXPECT_EQ(delegate.playlistFailures.front(), std::make_pair(500, 404));
}

// A playlist download that fails at every attempt is classed by whether an
// answer's headers had arrived: none (the connection closed unanswered) is
// 501 with no status, a body cut short after them is 500 with their status.
TEST_F(ProxyTest, AFailedPlaylistIsClassedByWhetherItsHeadersArrived)
{
    struct Case {
        const char* name;
        testing_support::ScriptedResponse answer;
        std::pair<int, int> failure;
    };
    testing_support::ScriptedResponse dropped;
    dropped.dropConnection = true;
    testing_support::ScriptedResponse cut;
    cut.body = "#EXTM3U\n#EXTINF:10,\n/media/seg0.ts\n";
    cut.cutBodyAfter = 8;
    int vid = 600;
    for (const Case& c : {Case{"closed unanswered", dropped, {501, 0}}, Case{"body cut short", cut, {500, 200}}}) {
        SCOPED_TRACE(c.name);
        testing_support::ScriptedHttpServer failing;
        failing.setHandler([&](const testing_support::RecordedRequest&) { return c.answer; });
        delegate.playlistFailures.clear();
        ASSERT_TRUE(service().startForCDNWithVid(++vid, 2, QString::fromStdString(failing.url("/list.m3u8")), &delegate));
        EXPECT_EQ(fetch(serverURL(), "/playing/m3u8/" + std::to_string(vid) + ".m3u8").status, 404);
        ASSERT_TRUE(runUntil([&] { return !delegate.playlistFailures.empty(); }));
        EXPECT_EQ(delegate.playlistFailures.front(), c.failure);
        service().stop();
    }
}

// A failure of another kind after the headers arrived (here a compressed
// body that does not inflate) reaches nobody, and the waiting playlist
// request ends by its time-out: also when the main thread is busy while the
// download fails, so that the download's own reports wait for it.
TEST_F(ProxyTest, APlaylistFailingAfterItsHeadersEndsByTheTimeOutEvenWhileTheMainThreadIsBusy)
{
    testing_support::ScriptedHttpServer failing;
    failing.setHandler([](const testing_support::RecordedRequest&) {
        testing_support::ScriptedResponse garbled;
        garbled.headers = {{"Content-Encoding", "gzip"}};
        garbled.body = "#EXTM3U\n#EXTINF:10,\n/media/seg0.ts\n";
        return garbled;
    });
    ASSERT_TRUE(service().startForCDNWithVid(70, 2, QString::fromStdString(failing.url("/list.m3u8")), &delegate));
    auto playlist = fetchAsync(serverURL(), "/playing/m3u8/70.m3u8");
    // The main thread stays busy until every attempt has failed.
    ASSERT_TRUE(testing_support::blockUntil([&] { return failing.requestCount() == 4; }, 20000))
        << "every attempt failed while the main thread was busy";
    ASSERT_TRUE(runUntil([&] { return isReady(playlist); }, 20000));
    EXPECT_EQ(playlist.get().status, 404);
    ASSERT_TRUE(runUntil([&] { return !delegate.playlistFailures.empty(); }));
    EXPECT_EQ(delegate.playlistFailures.front(), std::make_pair(0, 0)) << "answered by the time-out, not a 501";
}

TEST_F(ProxyTest, AStalledOriginEndsTheSegmentWaitAfter15Seconds)
{
    ASSERT_TRUE(start(66, "/rooted.m3u8"));
    ASSERT_EQ(fetch(serverURL(), "/playing/m3u8/66.m3u8").status, 200);
    origin.setStalled(seg(5));
    testing_support::VirtualTime time;
    auto answer = fetchAsync(serverURL(), "/playing/ts/66/segment5");
    ASSERT_TRUE(runUntil([&] { return origin.requested(seg(5)); }));
    // The origin trickles a byte now and then, so the download never times
    // out; the player's wait ends on its own after 15 s. Each virtual
    // second passes after more bytes have trickled.
    const auto trickled = [&] {
        const long long sent = origin.stalledBytesSent();
        return runUntil([&] { return origin.stalledBytesSent() >= sent + 2; });
    };
    for (int second = 0; second < 14; ++second) {
        ASSERT_TRUE(trickled());
        time.advance(1.0);
    }
    ASSERT_TRUE(trickled());
    EXPECT_FALSE(isReady(answer)) << "answered before 15 s";
    time.advance(1.5);
    ASSERT_TRUE(runUntil([&] { return isReady(answer); }, 5000));
    EXPECT_EQ(answer.get().status, 404);
    EXPECT_EQ(delegate.retryQuestions, 1);
    EXPECT_EQ(origin.countRequests(seg(5)), 1);
}

TEST_F(ProxyTest, TheStreamCacheFolderIsEmptiedAtCreationAndDefinitionsKeepApart)
{
    const QString cache = QDir(platform::folders::library()).filePath("CDNCache");
    QDir().mkpath(cache + "/1234");
    QFile(cache + "/1234/0.ts").open(QIODevice::WriteOnly);
    VideoStreaming::resetForTesting();
    auto& streaming = VideoStreaming::sharedInstance();
    EXPECT_FALSE(QFile::exists(cache + "/1234/0.ts"));

    const QString url = QString::fromStdString(origin.url("/rooted.m3u8"));
    auto low = streaming.addPlayingTaskWithVid(1234, 1, url);
    EXPECT_EQ(streaming.addPlayingTaskWithVid(1234, 1, url), low);
    QFile(low->localVideoFilePath() + "/0.ts").open(QIODevice::WriteOnly);
    auto preload = streaming.addPreloadPlayingTaskWithVid(1234, 4, url);
    ASSERT_TRUE(preload);
    EXPECT_EQ(streaming.addPreloadPlayingTaskWithVid(1234, 1, url), nullptr);
    EXPECT_NE(preload->localVideoFilePath(), low->localVideoFilePath());
    ASSERT_TRUE(runUntil([&] { return preload->tsPool() && !preload->tsPool()->filePathForKey(3).isNull(); }, 10000));
    // A bound: a fetch past the preload would go out at once; none arrives.
    runUntil([] { return false; }, 200);
    EXPECT_FALSE(origin.requested(seg(4))) << "a preload fetches the first segment and three more";

    // Switching to the preloaded definition retires the other one with its
    // own folder only; the preload's segments come along.
    auto high = streaming.addPlayingTaskWithVid(1234, 4, url);
    EXPECT_EQ(high, preload);
    EXPECT_EQ(high->downloadStrategy()->requestCountLimit(), 10);
    EXPECT_TRUE(low->isStopped());
    EXPECT_FALSE(QDir(low->localVideoFilePath()).exists());
    EXPECT_FALSE(high->tsFilePathForPlayingWithName("segment3").isNull());
    EXPECT_EQ(origin.countRequests("/rooted.m3u8"), 1);
}

TEST_F(ProxyTest, ANewerSegmentRequestEndsTheWaitOfAnOlderOne)
{
    ASSERT_TRUE(start(55, "/rooted.m3u8"));
    ASSERT_EQ(fetch(serverURL(), "/playing/m3u8/55.m3u8").status, 200);
    origin.setDelayMs(400);
    auto older = fetchAsync(serverURL(), "/playing/ts/55/segment6");
    ASSERT_TRUE(runUntil([&] { return origin.requested(seg(6)); }));
    const Fetched newer = fetch(serverURL(), "/playing/ts/55/segment7");
    ASSERT_TRUE(runUntil([&] { return isReady(older); }));
    EXPECT_EQ(older.get().status, 404) << "the delegate declined to try segment6 again";
    EXPECT_EQ(delegate.retryQuestions, 1);
    EXPECT_TRUE(QByteArray::fromStdString(newer.body) == origin.segmentBytes(7));
}

TEST_F(ProxyTest, InTheBackgroundTheServerStopsKeepingItsOpenRequestsAndStartsAgainOnReturn)
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    auto& background = platform::BackgroundTime::shared();
    ASSERT_TRUE(start(77, "/rooted.m3u8"));
    ASSERT_EQ(fetch(serverURL(), "/playing/m3u8/77.m3u8").status, 200);
    origin.setDelayMs(400);
    auto open = fetchAsync(serverURL(), "/playing/ts/77/segment11");
    ASSERT_TRUE(runUntil([&] { return origin.requested(seg(11)); }));

    centre.post(platform::UIApplicationDidEnterBackgroundNotification);
    EXPECT_FALSE(service().isRunning());
    EXPECT_EQ(background.heldCount(), 1);
    ASSERT_TRUE(runUntil([&] { return isReady(open); }));
    EXPECT_TRUE(QByteArray::fromStdString(open.get().body) == origin.segmentBytes(11)) << "the open request is answered";

    origin.setDelayMs(0);
    centre.post(platform::UIApplicationWillEnterForegroundNotification);
    EXPECT_TRUE(service().isRunning());
    EXPECT_EQ(background.heldCount(), 0);
    ASSERT_TRUE(runUntil([&] { return !delegate.changedURL.isEmpty(); }));
    EXPECT_EQ(delegate.changedURL, service().m3u8URL());
    EXPECT_EQ(fetch(serverURL(), "/playing/m3u8/77.m3u8").status, 200);
}

TEST_F(ProxyTest, TheEndOfTheBackgroundTimeEndsTheWaitingRequests)
{
    ASSERT_TRUE(start(78, "/rooted.m3u8"));
    ASSERT_EQ(fetch(serverURL(), "/playing/m3u8/78.m3u8").status, 200);
    origin.setStalled(seg(11));
    auto open = fetchAsync(serverURL(), "/playing/ts/78/segment11");
    ASSERT_TRUE(runUntil([&] { return origin.requested(seg(11)); }));
    platform::NotificationCenter::defaultCenter().post(platform::UIApplicationDidEnterBackgroundNotification);
    platform::BackgroundTime::shared().expireNow();
    EXPECT_EQ(platform::BackgroundTime::shared().heldCount(), 0);
    ASSERT_TRUE(runUntil([&] { return isReady(open); }, 5000)) << "the wait ends before its 15 s";
    EXPECT_EQ(open.get().status, 404) << "the delegate declined to try again";
    EXPECT_EQ(delegate.retryQuestions, 1);
}

TEST_F(ProxyTest, AvailabilityCountsPresentSegmentsFromTheStart)
{
    auto task = VideoStreaming::sharedInstance().addPlayingTaskWithVid(
        31, 2, QString::fromStdString(origin.url("/rooted.m3u8")));
    task->startForPlaying();
    std::atomic<bool> ready{false};
    task->prepareForPlayingWithTSPrefix(QVVideoService::tsPrefixWithVid(31),
                                        [&](int, int, const QString& path, int, int, bool) { ready = !path.isNull(); });
    ASSERT_TRUE(runUntil([&] { return ready.load(); }, 10000));
    ASSERT_EQ(task->taskList().size(), 12u);
    EXPECT_EQ(task->cacheProgressFrom(0), 0) << "segment 0 is missing";
    EXPECT_EQ(task->cacheProgressFrom(3), 3) << "what lies before the position counts";
    for (int i : {0, 1, 2, 3, 4, 5, 7})
        QFile(QStringLiteral("%1/%2.ts").arg(task->localVideoFilePath()).arg(i)).open(QIODevice::WriteOnly);
    EXPECT_EQ(task->cacheProgressFrom(0), 6) << "up to the first missing segment";
    EXPECT_EQ(task->cacheProgressFrom(10), 6) << "10 s less the 5 s margin lies past segment 6";
    EXPECT_EQ(task->cacheProgressFrom(12), 8);
}

// A playlist reached through a redirect to another origin: its "/"-rooted
// segment addresses resolve against the origin that answered it, also when
// the main thread is busy while the playlist arrives.
TEST_F(ProxyTest, RootedAddressesOfARedirectedPlaylistResolveAgainstTheFinalOrigin)
{
    testing_support::ScriptedHttpServer redirecting;
    redirecting.setHandler([&](const testing_support::RecordedRequest&) {
        testing_support::ScriptedResponse moved;
        moved.status = 302;
        moved.headers = {{"Location", origin.url("/rooted.m3u8")}};
        return moved;
    });
    ASSERT_TRUE(service().startForCDNWithVid(44, 2, QString::fromStdString(redirecting.url("/moved.m3u8")), &delegate));
    auto playlist = fetchAsync(serverURL(), "/playing/m3u8/44.m3u8");
    // The main thread stays busy until the player has the playlist.
    ASSERT_TRUE(testing_support::blockUntil([&] { return isReady(playlist); }, 10000))
        << "the playlist came while the main thread was busy";
    ASSERT_TRUE(origin.requested("/rooted.m3u8"));
    ASSERT_TRUE(runUntil([&] { return isReady(playlist); }, 10000));
    EXPECT_EQ(playlist.get().body, localPlaylist(origin.playlist("/rooted.m3u8"), 44));

    auto task = VideoStreaming::sharedInstance().playingTask();
    ASSERT_TRUE(task);
    EXPECT_EQ(task->m3u8RedirectURL().toStdString(), origin.url("/rooted.m3u8"));
    const auto templates = task->taskList();
    ASSERT_FALSE(templates.empty());
    EXPECT_EQ(templates.front()->url().port(), origin.port());

    const Fetched first = fetch(serverURL(), "/playing/ts/44/segment0");
    EXPECT_TRUE(QByteArray::fromStdString(first.body) == origin.segmentBytes(0));
    EXPECT_TRUE(origin.requested(seg(0)));
    EXPECT_EQ(redirecting.requestCount(), 1) << "only the playlist was asked of the first origin";
}

// Segment addresses that redirect to the origin: a segment whose target
// answers is served, one whose target is missing is reported as a failure
// after a redirect (error 800, code 3, both addresses).
TEST_F(ProxyTest, ARedirectedSegmentIsServedAndItsFailureReportedAsRedirected)
{
    testing_support::ScriptedHttpServer redirecting;
    redirecting.setHandler([&](const testing_support::RecordedRequest& request) {
        testing_support::ScriptedResponse moved;
        moved.status = 302;
        moved.headers = {{"Location", origin.url("/media" + request.target)}};
        return moved;
    });
    QByteArray playlist = origin.playlist("/rooted.m3u8");
    playlist.replace("/media/", QByteArray::fromStdString(redirecting.url("/")));
    origin.serve("/moved-segments.m3u8", playlist);
    origin.setNotFound(seg(2));
    ASSERT_TRUE(start(47, "/moved-segments.m3u8"));
    ASSERT_EQ(fetch(serverURL(), "/playing/m3u8/47.m3u8").status, 200);

    // Far from segment 2, so that the window after it never reaches it.
    const Fetched served = fetch(serverURL(), "/playing/ts/47/segment6");
    EXPECT_EQ(served.status, 200);
    EXPECT_TRUE(QByteArray::fromStdString(served.body) == origin.segmentBytes(6));

    EXPECT_EQ(fetch(serverURL(), "/playing/ts/47/segment2").status, 404);
    ASSERT_TRUE(runUntil([&] { return !delegate.tsErrors.empty(); }));
    const auto& e = delegate.tsErrors.front();
    EXPECT_EQ(e.error, 800);
    EXPECT_EQ(e.code, 3);
    EXPECT_EQ(e.httpStatus, 404);
    EXPECT_EQ(e.duFile.toStdString(), redirecting.url("/seg2.ts"));
    EXPECT_EQ(e.cdnFile.toStdString(), origin.url(seg(2)));
}

// A segment the player waits for is answered from the download's own
// thread as soon as its file is in place: the main thread, busy here for
// the whole wait, is not on the way. Both a segment fetched for the player
// and one the download window already has on its way.
TEST_F(ProxyTest, AWaitingSegmentIsAnsweredWhileTheMainThreadIsBusy)
{
    ASSERT_TRUE(start(45, "/rooted.m3u8"));
    ASSERT_EQ(fetch(serverURL(), "/playing/m3u8/45.m3u8").status, 200);
    origin.setDelayMs(100);
    struct Case {
        const char* name;
        int segment;
    };
    // Segment 3 is fetched for the player; asking for it queues the window
    // behind it, so segment 4 is on its way when the player asks next.
    for (const Case& c : {Case{"fetched for the player", 3}, Case{"on its way in the window", 4}}) {
        SCOPED_TRACE(c.name);
        auto answer = fetchAsync(serverURL(), "/playing/ts/45/segment" + std::to_string(c.segment));
        ASSERT_TRUE(testing_support::blockUntil([&] { return isReady(answer); }, 10000))
            << "the answer waited for the main thread";
        const Fetched segment = answer.get();
        EXPECT_EQ(segment.status, 200);
        EXPECT_TRUE(QByteArray::fromStdString(segment.body) == origin.segmentBytes(c.segment));
        // The main thread catches up with the queue's reports: the window
        // goes on with the segment after.
        ASSERT_TRUE(runUntil([&] { return origin.requested(seg(c.segment + 1)); }, 10000));
    }
    EXPECT_EQ(origin.countRequests(seg(4)), 1) << "the window's download served the player";
    EXPECT_EQ(delegate.retryQuestions, 0);
}

// Segments are answered from their files in pieces, whole or by range.
TEST_F(ProxyTest, SegmentFilesAreAnsweredWholeOrByRange)
{
    ASSERT_TRUE(start(46, "/rooted.m3u8"));
    ASSERT_EQ(fetch(serverURL(), "/playing/m3u8/46.m3u8").status, 200);
    ASSERT_EQ(fetch(serverURL(), "/playing/ts/46/segment0").status, 200);
    const QByteArray whole = origin.segmentBytes(0);
    ASSERT_GT(whole.size(), 1000);

    auto ranged = std::async(std::launch::async, [base = serverURL().toStdString()] {
        httplib::Client client(base);
        return client.Get("/playing/ts/46/segment0", {{"Range", "bytes=100-199"}});
    });
    ASSERT_TRUE(runUntil([&] { return ranged.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }));
    auto part = ranged.get();
    ASSERT_TRUE(part);
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 100-199/" + std::to_string(whole.size()));
    EXPECT_TRUE(QByteArray::fromStdString(part->body) == whole.mid(100, 100));

    // And whole again after the range.
    EXPECT_TRUE(QByteArray::fromStdString(fetch(serverURL(), "/playing/ts/46/segment0").body) == whole);
}

// Only the segments of the playlist are served: a name whose number is
// negative, too large to read or past the last entry answers 404, never
// another segment's bytes.
TEST_F(ProxyTest, SegmentNumbersOutsideThePlaylistAnswer404)
{
    ASSERT_TRUE(start(47, "/rooted.m3u8"));
    ASSERT_EQ(fetch(serverURL(), "/playing/m3u8/47.m3u8").status, 200);
    ASSERT_EQ(fetch(serverURL(), "/playing/ts/47/segment0").status, 200); // segment 0 is on disk now
    const std::string past = "segment" + std::to_string(origin.segmentCount());
    for (const std::string& name : {std::string("segment-3"), std::string("segment2147483648"),
                                    std::string("segment4294967296"), std::string("segment99999999999"),
                                    std::string("segment"), past}) {
        const Fetched answer = fetch(serverURL(), "/playing/ts/47/" + name);
        EXPECT_EQ(answer.status, 404) << name;
        EXPECT_FALSE(QByteArray::fromStdString(answer.body) == origin.segmentBytes(0)) << name;
    }
}

// "#EXTINF" values that are no usable number count as no time at all: the
// cached amount the player is told stays between 0 and the usable total.
TEST_F(ProxyTest, UnusableDurationsNeverMakeTheCachedAmountNegative)
{
    QByteArray list = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n";
    const char* values[] = {"1e300", "nan", "inf", "-inf", "99999999999", "1.0"};
    for (int i = 0; i < 6; ++i)
        list += QByteArray("#EXTINF:") + values[i] + ",\n/media/seg" + QByteArray::number(i) + ".ts\n";
    list += "#EXT-X-ENDLIST\n";
    origin.serve("/durations.m3u8", list);
    ASSERT_TRUE(start(48, "/durations.m3u8"));
    ASSERT_EQ(fetch(serverURL(), "/playing/m3u8/48.m3u8").status, 200);
    auto task = VideoStreaming::sharedInstance().playingTask();
    ASSERT_TRUE(task);
    ASSERT_EQ(task->taskList().size(), 6u);
    for (int i = 0; i < 6; ++i)
        QFile(QStringLiteral("%1/%2.ts").arg(task->localVideoFilePath()).arg(i)).open(QIODevice::WriteOnly);
    for (double position : {0.0, 3.0, 100.0}) {
        EXPECT_EQ(task->cacheProgressFrom(position), 1.0) << position;
        EXPECT_EQ(service().cacheProgressFrom(position), 1.0) << position;
    }
}

// A segment that never ends is abandoned once it outgrows the pool's byte
// limit: its part is removed, the player's wait ends at once, and nothing
// more is fetched of it.
TEST_F(ProxyTest, ASegmentLargerThanThePoolIsAbandonedAndItsPartRemoved)
{
    origin.setEndless(seg(2));
    ASSERT_TRUE(start(49, "/rooted.m3u8"));
    ASSERT_EQ(fetch(serverURL(), "/playing/m3u8/49.m3u8").status, 200);
    auto task = VideoStreaming::sharedInstance().playingTask();
    ASSERT_TRUE(task);
    auto strategy = VideoDownloadStrategyFactory::getVideoDownloadStrategyViaType(0);
    const unsigned limit = 4u << 20;
    strategy->setCacheCapacity(limit);
    task->setVideoDownloadStrategy(strategy);

    const auto asked = std::chrono::steady_clock::now();
    const Fetched endless = fetch(serverURL(), "/playing/ts/49/segment2");
    EXPECT_EQ(endless.status, 404);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10)) << "the wait ran to its end";
    ASSERT_TRUE(runUntil([&] { return origin.endlessAnswersOpen() == 0; })) << "the download was not ended";
    const long long sent = origin.endlessBytesSent();
    EXPECT_LT(sent, 3LL * limit) << "the download went on past the limit";
    for (const QString& name : QDir(task->localVideoFilePath()).entryList(QDir::Files))
        EXPECT_FALSE(name.startsWith(QLatin1String("2.ts"))) << name.toStdString();
    // A bound: a fetch of the segment again would begin within this time; none arrives.
    runUntil([] { return false; }, 300);
    EXPECT_EQ(origin.endlessBytesSent(), sent) << "the segment is still being fetched";
}

// A playlist that never ends fails at the largest size a playlist may have,
// at each attempt, and leaves nothing of itself in the stream cache.
TEST_F(ProxyTest, APlaylistThatNeverEndsFailsAtItsLargestSizeAndLeavesNothingOnDisk)
{
    origin.setEndless("/endless.m3u8");
    ASSERT_TRUE(start(57, "/endless.m3u8"));
    auto playlist = fetchAsync(serverURL(), "/playing/m3u8/57.m3u8");
    const long long limit = CDNDataLoadingTaskMgr::kLargestPlaylist;
    // Four attempts of the limit, each with what the sockets between take
    // on top (a few MiB over the loopback): more is a download that went on
    // past it.
    const long long tooMuch = 8 * limit;
    // The player's request waits for a playlist until its time-out.
    ASSERT_TRUE(runUntil([&] { return isReady(playlist) || origin.endlessBytesSent() > tooMuch; }, 60000));
    EXPECT_LE(origin.endlessBytesSent(), tooMuch);
    if (isReady(playlist))
        EXPECT_EQ(playlist.get().status, 404);
    EXPECT_EQ(origin.countRequests("/endless.m3u8"), 4);
    // On a busy machine the player's wait can end while the last attempt
    // still runs: what it holds goes when it fails at the limit.
    EXPECT_TRUE(runUntil([] { return proxyFolderBytes(VideoStreaming::getCDNPlayingCacheFilePath()) < 64 * 1024; },
                         30000))
        << proxyFolderBytes(VideoStreaming::getCDNPlayingCacheFilePath()) << " bytes left in the stream cache";
}
