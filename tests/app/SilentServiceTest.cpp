// Every kind of request the client makes against a service that takes the
// connection and never answers (a frozen service): each ends, failing,
// within its time-out times its tries, and a request that has to wait for
// another first (a user-centre item held for the channel's timestamp) within
// the bound of what it waited for plus its own. The time-outs run on the
// platform clock, which the test moves on one attempt at a time, once the
// server has taken the attempt's connection.
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostFileManager.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostMediaOperation.h"
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/NetRequestManager.h"
#include "modules/DataCenter/SampleServiceFixture.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadEngineStages.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "modules/ImageDownloader/QVImageLoader.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestShared.h"
#include "modules/UserCenter/UserCenter/DataCenter+UserCenterExtend.h"
#include "modules/UserCenter/UserCenter/UserCenterFiles.h"
#include "modules/UserCenter/UserCenter/UserCenterHistoryManager.h"
#include "modules/UserCenter/UserCenter/UserCenterRequestManager.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "modules/VideoStreaming/QVVideoService.h"
#include "modules/VideoStreaming/VideoStreaming.h"
#include "modules/WirelessShare/WirelessShare/WirelessShareController.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Services.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/net/PeerSession.h"
#include "support/Files.h"
#include "support/RequestWaits.h"
#include "support/ScriptedHttpServer.h"
#include "support/SilentServer.h"
#include "support/TestEnvironment.h"

#include <QString>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

using testing_support::runUntil;
using testing_support::SilentServer;

// The attempts of one request: each waits this long for a sign of life.
// `body`: the request sends a body, whose going out is a sign of life.
// `then`: what happens once the phase's first attempt is on the server.
struct Attempts {
    double timeOut;
    int tries;
    bool body = false;
    std::function<void()> then = {};
};

// One kind of request. `start` sends it to the silent server and answers
// whether it has ended (its failure was told); what the answer holds is
// let go of once the row is done. `phases` are the requests it goes
// through, in order (one that waits for another first lists both).
struct Row {
    const char* kind;
    std::vector<Attempts> phases;
    std::function<std::function<bool()>(SilentServer&)> start;
    // Where the row's requests go, when others may reach the server too.
    std::string path = {};
};

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// Runs `undo` when the last copy goes: what a row set up for itself.
std::shared_ptr<void> onRelease(std::function<void()> undo)
{
    return std::shared_ptr<void>(nullptr, [undo = std::move(undo)](void*) { undo(); });
}

// Whether the request thread has run the work posted to it so far.
void settleRequestThread()
{
    auto ran = std::make_shared<std::atomic<bool>>(false);
    nimbRequestThreadLoop().post([ran] { *ran = true; });
    ASSERT_TRUE(testing_support::blockUntil([&] { return ran->load(); }));
}

// A stored timestamp the channel takes as valid, or none.
void storeValidTimestamp()
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject(QStringLiteral("1700000000"), QStringLiteral("tsKey"));
    defaults.setDouble(platform::Scheduler::shared().now(), QStringLiteral("tsQuestTime"));
    defaults.synchronize();
}

void forgetTimestamp()
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(QStringLiteral("tsKey"));
    defaults.removeObjectForKey(QStringLiteral("tsQuestTime"));
    defaults.synchronize();
}

// A history deletion through the user centre's channel.
std::function<bool()> sendUserCenterItem()
{
    auto owner = std::make_shared<platform::Guard>();
    auto failed = std::make_shared<int>(0);
    auto item = std::make_shared<RequestItem>();
    item->finalUrl = UserCenterExtend::userCenterHost() + QStringLiteral("/his/del.json");
    item->additionalParams = {{QStringLiteral("passport"), QStringLiteral("viewer@example.com")},
                              {QStringLiteral("vs"), QStringLiteral("7|3")}};
    item->validateMethod = &UserCenterExtend::defaultValidateMethod;
    item->setDelegateTarget(
        RequestOwner(*owner), [](const ResponseItemPtr&) {}, [failed](const ResponseItemPtr&) { ++*failed; });
    UserCenterRequestManager::shareInstace().addRequestToManager(item);
    return [owner, failed] { return *failed > 0; };
}

// An item of the request engine.
std::function<bool()> sendDataItem(SilentServer& server)
{
    auto owner = std::make_shared<platform::Guard>();
    auto failed = std::make_shared<int>(0);
    auto item = RequestItem::requestItemWithOwner(RequestOwner(*owner));
    item->setDelegateTarget(
        RequestOwner(*owner), [](const ResponseItemPtr&) {}, [failed](const ResponseItemPtr&) { ++*failed; });
    const QString url = qs(server.url("/openapi/silent.json"));
    DataCenter::sharedCenter().sendRequestWithRequestItem(
        item,
        [url](DataCenter&, RequestItem& copy) {
            copy.finalUrl = url;
            return true;
        },
        [](DataParser&, const QString& text) { return QVariant(text); });
    return [owner, failed] { return *failed > 0; };
}

struct PictureRequester : QVImageLoaderDelegate {
    int failed = 0;
    void imageLoaderDidLoadImageFailed(QVImageLoader&, const QString&) override { ++failed; }
};

std::function<bool()> loadPicture(SilentServer& server)
{
    auto requester = std::make_shared<PictureRequester>();
    auto loader = std::make_shared<QVImageLoader>(QStringLiteral("silentImages"), nullptr, true, false);
    loader->loadImageWithURL(qs(server.url("/pictures/silent.png")), requester.get());
    // The loader's later tries of the picture are requests of their own.
    auto done = onRelease([loader] { loader->cancelAllRequest(); });
    return [loader, requester, done] { return requester->failed > 0; };
}

std::function<bool()> preparePlaylist(SilentServer& server)
{
    constexpr int vid = 77;
    auto task = VideoStreaming::sharedInstance().addPlayingTaskWithVid(vid, 2, qs(server.url("/media/silent.m3u8")));
    auto failed = std::make_shared<std::atomic<bool>>(false);
    task->startForPlaying();
    task->prepareForPlayingWithTSPrefix(QVVideoService::tsPrefixWithVid(vid),
                                        [failed](int, int, const QString& path, int, int, bool) {
                                            if (path.isNull())
                                                *failed = true;
                                        });
    auto done = onRelease([task] { task->stopForPlaying(); });
    return [failed, done] { return failed->load(); };
}

// The playlist comes from a server that answers; its segments are on the
// silent one. The player asks for the first segment.
std::function<bool()> loadSegment(SilentServer& server)
{
    constexpr int vid = 78;
    auto origin = std::make_shared<testing_support::ScriptedHttpServer>();
    std::string playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n";
    for (int i = 0; i < 3; ++i)
        playlist += "#EXTINF:2.0,\n" + server.url("/media/seg" + std::to_string(i) + ".ts") + "\n";
    playlist += "#EXT-X-ENDLIST\n";
    origin->setHandler([playlist](const testing_support::RecordedRequest&) {
        testing_support::ScriptedResponse answer;
        answer.headers = {{"Content-Type", "application/vnd.apple.mpegurl"}};
        answer.body = playlist;
        return answer;
    });
    auto task = VideoStreaming::sharedInstance().addPlayingTaskWithVid(vid, 2, qs(origin->url("/media/video.m3u8")));
    auto ready = std::make_shared<std::atomic<bool>>(false);
    auto failed = std::make_shared<std::atomic<bool>>(false);
    auto done = onRelease([task] { task->stopForPlaying(); });
    task->startForPlaying();
    task->prepareForPlayingWithTSPrefix(QVVideoService::tsPrefixWithVid(vid),
                                        [ready](int, int, const QString& path, int, int, bool) {
                                            *ready = !path.isNull();
                                        });
    EXPECT_TRUE(runUntil([&] { return ready->load(); }));
    task->loadTSFileForPlayingWithName(QStringLiteral("segment0"),
                                       [failed](int, int, const QString&, const QString& path, bool) {
                                           if (path.isNull())
                                               *failed = true;
                                       });
    return [failed, origin, done] { return failed->load(); };
}

std::function<bool()> askDownloadPlayInformation(SilentServer& server)
{
    auto& root = platform::Services::root();
    root.install<DownloadStages>(std::make_shared<DownloadEngineStages>());
    auto& config = ConfigurationCenter::sharedCenter();
    const QString base = config.openAPIUrlBase();
    config.setOpenAPIUrlBase(qs(server.url("")));
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    auto task = DownloadTask::create();
    task->categoryID = 1001;
    task->videoID = 100101;
    task->videoTitle = QStringLiteral("Ferry Lanterns");
    task->hasAlbumInfo = true;
    task->videoDefinition = 2;
    auto& manager = DownloadManager::sharedInstance();
    manager.addDownloadTask(task);
    auto done = onRelease([task, base] {
        DownloadManager::sharedInstance().removeDownloadTasks({task});
        ConfigurationCenter::sharedCenter().setOpenAPIUrlBase(base);
        platform::Services::root().install<DownloadStages>(nullptr);
    });
    return [task, done] { return DownloadManager::sharedInstance().hasPendingRetry(task); };
}

// The signed-in user the upload engine asks for.
class UploadingUser : public QMPlayerUserCenter {
public:
    bool currentUserIsValid() const override { return true; }
    QString currentUserPassport() const override { return QStringLiteral("someone@example.test"); }
    QString currentUserUid() const override { return QStringLiteral("4242"); }
};

std::function<bool()> uploadVideo(SilentServer&)
{
    auto user = std::make_shared<UploadingUser>();
    platform::Services::root().install<QMPlayerUserCenter>(user);
    auto failed = std::make_shared<bool>(false);
    auto token = std::make_shared<platform::ObserverToken>(platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kNotificationPostMediaEndRequestFailed), nullptr,
        [failed](const platform::Notification&) { *failed = true; }));
    const QString path = PostFileManager::uploadFolder() + QStringLiteral("/clip.MOV");
    EXPECT_TRUE(testing_support::writeFile(path, QByteArray(5000, 'v')));
    auto item = std::make_shared<PostMediaItem>(user->currentUserPassport());
    item->name = QStringLiteral("silent");
    item->categoryID = QStringLiteral("8");
    item->mediaPath = path;
    item->videoSize = 5000;
    item->videoStatus = QStringLiteral("0");
    item->userid = user->currentUserUid();
    PostMediaOperation::sharedPostMediaOperationWithPassport(user->currentUserPassport())
        ->postMedioWithItem(item, PostMediaTypeManual);
    auto done = onRelease([] {
        PostMediaOperation::endPostMediaOperation();
        platform::Services::root().install<QMPlayerUserCenter>(nullptr);
    });
    return [failed, token, done] { return *failed; };
}

struct ShareScreen : WirelessShareControllerDelegate {
    bool failed = false;
    void didConnectToPeer(const QString&, bool successful, int) override { failed = !successful; }
};

std::function<bool()> connectToSharePeer(SilentServer& server)
{
    auto discovery = std::make_shared<platform::net::LoopbackPeerRegistry>();
    discovery->advertise({QStringLiteral("silent-peer"), QStringLiteral("silent"),
                          QHostAddress(QHostAddress::LocalHost), server.port()});
    auto screen = std::make_shared<ShareScreen>();
    auto share = std::make_shared<WirelessShareController>(discovery, std::make_shared<WirelessShareLibrary>(),
                                                           QStringLiteral("me"));
    share->setDelegate(screen.get());
    share->startService();
    EXPECT_TRUE(runUntil([&] { return share->availableList().contains(QStringLiteral("silent-peer")); }));
    share->connectToPeer(QStringLiteral("silent-peer"));
    auto done = onRelease([share] { share->endService(); });
    return [screen, share, done] { return screen->failed; };
}

std::vector<Row> rows()
{
    const Attempts engine{10, 4}; // the request engine's defaults: 10 s, three retries
    return {
        {"data: an item of the request engine", {engine}, sendDataItem},
        {"user centre: an item held while the timestamp's refresh is under way",
         {engine, engine},
         [](SilentServer&) {
             storeValidTimestamp();
             UserCenterRequestManager::autoreleaseSingleton(); // a new channel refreshes at once
             return sendUserCenterItem();
         }},
        // The loader tries a picture again later, each try a request of its own.
        {"pictures: a picture of a page", {{10, 1}}, loadPicture},
        {"streams: the playlist of a video", {{10, 4}}, preparePlaylist}, // fetched again three times
        {"streams: a segment the player waits for", {{5, 1}}, loadSegment},
        {"downloads: the play information of a task", {{10, 1}}, askDownloadPlayInformation},
        {"uploads: the form of a video", {{15, 31, true}}, uploadVideo},
        {"share: a connection to a peer", {{5, 1}}, connectToSharePeer},
    };
}

class SilentServiceTest : public ::testing::Test {
protected:
    testing_support::TemporaryHome home;
    testing_support::VirtualTime clock;
};

// Sends the row's request to a silent server of its own and moves the
// clock on one attempt at a time; checks it ended within its bound.
void runRow(const Row& row, testing_support::VirtualTime& clock)
{
    SCOPED_TRACE(row.kind);
    SilentServer server;
    ServiceBaseOverride base(qs(server.url("")));
    const double startedAt = platform::Scheduler::shared().now();
    double bound = 0;
    for (const Attempts& phase : row.phases)
        bound += phase.timeOut * phase.tries;
    const auto connections = [&] {
        return row.path.empty() ? server.connectionCount() : server.connectionCount(row.path);
    };
    std::function<bool()> ended = row.start(server);
    int attempts = 0;
    for (const Attempts& phase : row.phases) {
        for (int attempt = 0; attempt < phase.tries; ++attempt) {
            ++attempts;
            // The attempt is on the server: its time-out counts from before it connected.
            ASSERT_TRUE(runUntil([&] { return connections() >= attempts; })) << "attempt " << attempts << " never came";
            ASSERT_FALSE(ended()) << "ended before attempt " << attempts << " timed out";
            if (attempt == 0 && phase.then)
                phase.then();
            double waited = 0;
            if (phase.body) {
                // The body went out: the request notes it at its next look.
                ASSERT_TRUE(runUntil([&] { return server.sentCount() >= attempts; }));
                clock.advance(0.25);
                settleRequestThread();
                waited = 0.25;
            }
            clock.advance(phase.timeOut + 0.5 - waited);
        }
    }
    ASSERT_TRUE(runUntil(ended)) << "still waiting after " << attempts << " attempts";
    EXPECT_EQ(connections(), attempts);
    EXPECT_LE(platform::Scheduler::shared().now() - startedAt, bound + 0.5 * attempts);
    ended = nullptr; // what the row set up goes
    ASSERT_TRUE(testing_support::runUntilRequestsEnd());
    ASSERT_TRUE(testing_support::runUntilNetworkRequestsEnd());
}

TEST_F(SilentServiceTest, EveryKindOfRequestEndsWithinItsTimeOutTimesItsTries)
{
    for (const Row& row : rows())
        ASSERT_NO_FATAL_FAILURE(runRow(row, clock));
}

// A history deletion waits for the channel's timestamp refresh that a new
// channel starts, then goes: whatever is asked meanwhile, it ends within
// the two bounds. A deletion made while it waits follows it: the first
// failed, the second is kept for later with it and not sent; a page of the
// history asked meanwhile goes once the deletion ended, and ends within its
// own bound after that. With the engine busy and no valid timestamp, the
// deletion ends with the refresh it waits for. The network's return sends
// it again, and it ends within its bound from then.
TEST_F(SilentServiceTest, AHistoryDeletionEndsWithinItsBoundWhateverFollowsIt)
{
    const QString passport = QStringLiteral("viewer@example.com");
    const Attempts engine{10, 4};
    // `busy`: the engine's one worker runs a data item, and the stored
    // timestamp has expired.
    const auto deletion = [passport](bool second, bool page, bool busy = false) {
        return [passport, second, page, busy](SilentServer& server) {
            platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
            std::shared_ptr<void> narrowed;
            std::function<bool()> blocker;
            if (busy) {
                NetRequestManager::sharedManager().setMaxThreadCountFor3G(1);
                narrowed = onRelease([] { NetRequestManager::sharedManager().setMaxThreadCountByReachability(); });
                blocker = sendDataItem(server);
                forgetTimestamp();
            } else {
                storeValidTimestamp();
            }
            UserCenterRequestManager::autoreleaseSingleton(); // a new channel refreshes at once
            auto& history = UserCenterHistoryManager::sharedInstance();
            history.removeHistoryRecords({QVariantMap{{"vid", 7}, {"sid", 3}}}, passport);
            if (second)
                history.removeHistoryRecords({QVariantMap{{"vid", 8}, {"sid", 3}}}, passport);
            auto owner = std::make_shared<platform::Guard>();
            auto listFailed = std::make_shared<bool>(false);
            if (page) {
                auto item = std::make_shared<RequestItem>();
                item->setDelegateTarget(
                    RequestOwner(*owner), [](const ResponseItemPtr&) {},
                    [listFailed](const ResponseItemPtr&) { *listFailed = true; });
                history.getHistoryListWithRequestItem(item, 1, 20, passport);
            }
            return std::function<bool()>([owner, listFailed, page, narrowed, blocker] {
                if (page)
                    return *listFailed;
                for (const RequestItemPtr& item : UserCenterRequestManager::shareInstace().trackedItems())
                    if (item->finalUrl.contains(QLatin1String("/his/")))
                        return false;
                return true;
            });
        };
    };
    const Row rows[] = {
        {"a deletion", {engine, engine}, deletion(false, false)},
        {"a second deletion while the first waits", {engine, engine}, deletion(true, false)},
        {"the page asked while the deletion waits", {engine, engine, engine}, deletion(false, true)},
        // The refresh waits behind the data item for as long as its tries
        // could take and fails unsent; the deletion held for it fails with
        // it (a second refresh the deletion asked for merged into it).
        {"a deletion while the engine is busy", {engine}, deletion(false, false, true)},
        // The network comes back while the deletion is on its way: it goes
        // again, and ends within its bound from then. (The network's return
        // sends other requests of the client too.)
        {"the network's return while the deletion is on its way",
         {engine, {0, 1, false, [] {
              // Each change told before the next, so that it is sent again once.
              platform::NetworkMonitor::shared().setStatus(platform::NotReachable);
              platform::mainthread::drain();
              platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
              platform::mainthread::drain();
          }},
          engine},
         deletion(false, false),
         "/passport/"},
    };
    for (const Row& row : rows)
        ASSERT_NO_FATAL_FAILURE(runRow(row, clock));
    // Every deletion waits for the next listing or the network's return.
    EXPECT_EQ(UserCenterFiles::readList(HistoryRemovalQueue::path(passport)).size(), 6);
}

} // namespace
