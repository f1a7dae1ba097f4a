// Shares between two clients over real sockets on 127.0.0.1: a whole share
// of three videos, the wire as a peer sees it, a broken share, the space
// rule, and a hostile peer.
#include "ShareFixture.h"

#include "modules/DownloadCenter/DownloadCenter/DownloadDataManager.h"
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/media/MoviePlayer.h"
#include "platform/ui/Image.h"
#include "support/LogCapture.h"
#include "support/MediaClips.h"
#include "support/RepeatedReferenceList.h"
#include "support/ScriptedHttpServer.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QtEndian>

#include <algorithm>

using namespace Qt::StringLiterals;
using testing_support::runUntil;
namespace msg = WirelessShareMessage;

namespace {

// The seed makes the contents repeatable: the same size and seed give the same bytes on every run,
// so a failing comparison can be reproduced. Different seeds keep the test videos distinguishable,
// so a mix-up between two files shows.
QByteArray shareSessionBytes(qsizetype size, quint32 seed)
{
    // The storage starts uninitialised because the loop below overwrites each byte; bounded(256)
    // excludes its upper end, giving 0 to 255.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// A file that can't be opened reads as empty, exactly like an existing file of zero bytes.
// Comparisons built on this therefore need non-empty expected contents or a separate existence
// check.
QByteArray shareSessionFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below a folder with its digest: what "nothing else touched" compares.
QMap<QString, QByteArray> shareSessionSnapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files are listed too, so a stray dot file would show up in a comparison. Folders
    // themselves are not recorded: creating an empty one leaves the snapshot equal.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, QCryptographicHash::hash(shareSessionFile(path), QCryptographicHash::Md5));
    }
    return files;
}

// An entry as a client announces it, definition 4, keyed by its "downloadUrl".
QVariantMap shareSessionEntry(qint64 aid, qint64 vid, qint64 size)
{
    // The ids and sizes travel as strings while the quality is a number. The URLs are derived from
    // vid alone, so two entries with the same vid share their digests even when their aid differs.
    // videoLocalUrl names a path on the announcing side, which the receiver must replace with one
    // of its own.
    return {{u"video aid"_s, QString::number(aid)},
            {u"video playId"_s, QString::number(vid)},
            {u"videoTitle"_s, u"video %1"_s.arg(vid)},
            {u"downloadQuality"_s, qlonglong(4)},
            {u"downloadUrl"_s, u"http://127.0.0.1:9/%1.mp4"_s.arg(vid)},
            {u"picUrl"_s, u"http://127.0.0.1:9/%1.jpg"_s.arg(vid)},
            {u"videoLocalUrl"_s, u"/elsewhere/download/%1.mp4"_s.arg(vid)},
            {u"tvFileLen10"_s, QString::number(size)},
            {u"fileSize"_s, QString::number(size)},
            {u"downloadStatus"_s, u"700"_s}};
}

// This is the 32-character prefix that ties a data chunk to its video. It comes from downloadUrl,
// whereas a thumbnail message carries the digest of picUrl instead; swapping the two would leave
// the message without a matching video.
QByteArray shareSessionDigest(const QVariantMap& entry)
{
    return msg::digestOf(entry.value(u"downloadUrl"_s).toString()).toLatin1();
}

// A small picture that really decodes, for tests that care where a thumbnail is stored and not
// what it shows.
QByteArray shareSessionJpeg()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return platform::ui::Image(image).jpegData(1.0);
}

} // namespace

class WirelessShareSessionTest : public ShareFixture {
protected:
    DownloadManager& engine() { return DownloadManager::sharedInstance(); }
    // Looks among completed downloads only, so a partly transferred video gives null just like an
    // unknown one. Both ids have to match.
    DownloadTaskPtr received(qint64 aid, qint64 vid)
    {
        for (const auto& task : engine().getAllCompletedDownloadTasks())
            if (task->categoryID == aid && task->videoID == vid)
                return task;
        return nullptr;
    }
    // The sender connects to a raw peer, which accepts, and announces all
    // its downloads to it; `entries` are those of the announcement.
    void offerTo(ShareRawPeer& raw, QVariantList& entries)
    {
        // Each wait below is a precondition of the next call: the invitation has to reach the raw
        // peer before it can accept, and the sender has to see the acceptance before it shares.
        // The helper returns void because the ASSERT macros need that, hence the result through a
        // reference and the ASSERT_NO_FATAL_FAILURE around calls to it.
        sender->connectToPeer(raw.session.peerID());
        ASSERT_TRUE(runUntil([&] { return !raw.requests.isEmpty(); }));
        ASSERT_TRUE(raw.session.acceptConnectionFromPeer(senderID()));
        ASSERT_TRUE(runUntil([&] { return senderScreen.connected; }));
        sender->shareVideos(sender->getDownloadedTaskArray(), raw.session.peerID());
        ASSERT_TRUE(runUntil([&] { return !raw.ofType(msg::TypeVideoInfo).empty(); }));
        // An announcement that can't be parsed becomes an empty list here, which the next
        // assertion reports as a failure.
        entries = msg::readEntries(raw.ofType(msg::TypeVideoInfo).front()).value_or(QVariantList());
        ASSERT_FALSE(entries.isEmpty());
    }
    // The sender holds one video of `size` bytes, offers it to a raw peer
    // that accepts it, and sends its first chunk; `entry` is the video's.
    void streamTo(ShareRawPeer& raw, qint64 aid, qint64 vid, qsizetype size, QVariantMap& entry)
    {
        // Leaves the transfer paused at a known point: the first chunk has arrived and nothing has
        // acknowledged it, so the calling test decides which acknowledgements the sender gets.
        senderLibrary->addVideo(aid, vid, 4, QByteArray(size, 'v'));
        QVariantList entries;
        ASSERT_NO_FATAL_FAILURE(offerTo(raw, entries));
        entry = entries.first().toMap();
        // Sending the announced entry back under the same message type is how a receiver accepts;
        // the sender starts streaming on it.
        raw.send(senderID(), msg::TypeVideoInfo, msg::writeEntries({entry}));
        ASSERT_TRUE(runUntil([&] { return !raw.ofType(msg::TypeDataChunk).empty(); }));
    }
    // The receiver already holds a finished video, so its list and folder are not empty.
    void holdVideo(qint64 aid, qint64 vid, int definition)
    {
        // The ids and the definition are set before savePathVideoFile() is asked for, and the
        // folder is made before the file is opened, since QFile does not create missing folders.
        auto task = DownloadTask::create();
        task->categoryID = aid;
        task->videoID = vid;
        task->videoDefinition = definition;
        task->downloadState = DownloadTaskStateFinished;
        task->lowMp4UrlString = u"http://127.0.0.1:9/%1.mp4"_s.arg(vid);
        QDir().mkpath(downloadFolder());
        QFile file(task->savePathVideoFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("held");
        file.close();
        engine().addDownloadTasks({task});
        // Saving puts the download list on disk now, so a snapshot taken afterwards already
        // contains it.
        ASSERT_TRUE(engine().saveDownloadTasks());
    }
};

TEST_F(WirelessShareSessionTest, ThreeVideosArriveWholeAsFinishedDownloadsThatPlay)
{
    ASSERT_TRUE(testing_support::MediaClips::shared().ok);
    // A real clip is needed for the first video because it is played at the end; the other videos
    // are random bytes compared by content.
    const QByteArray clip = shareSessionFile(testing_support::MediaClips::shared().mp4);
    senderLibrary->addVideo(11, 111, 4, clip);
    // The two sizes end differently at 80000 bytes a chunk: 200001 is two full chunks and a rest
    // of 40001, while 160000 is exactly two full chunks and so has no short chunk to mark its end.
    senderLibrary->addVideo(11, 112, 2, shareSessionBytes(200001, 2));
    senderLibrary->addVideo(12, 121, 8, shareSessionBytes(160000, 3));
    // The receiver holds this one in another definition: it is not offered.
    senderLibrary->addVideo(13, 131, 4, shareSessionBytes(10, 4));
    // Same ids as the sender's fourth video but definition 2 instead of 4, which shows that the
    // offer is filtered by video and not by definition.
    holdVideo(13, 131, 2);

    connectSender();
    // The receiver has to be asked first: its answer is what reduces the four videos to the three
    // in senderScreen.offered, and that list is what gets shared below.
    sender->getAvailableListFromPeer(receiverID());
    ASSERT_TRUE(runUntil([&] { return senderScreen.gotList; }));
    ASSERT_EQ(senderScreen.offered.size(), 3);
    // The third video is stored with definition 8 and must be announced as quality 1, so the
    // number on the wire is not the stored one.
    EXPECT_EQ(senderScreen.offered.at(2).toMap().value(u"downloadQuality"_s).toInt(), 1);

    sender->shareVideos(senderScreen.offered, receiverID());
    // Both sides are waited for because each reports the end on its own; checking after just one
    // could read the other's results too early.
    ASSERT_TRUE(runUntil([&] { return senderScreen.sessionsDone == 1 && receiverScreen.sessionsDone == 1; }, 20000));
    EXPECT_EQ(receiverScreen.filesDone.size(), 3);
    // Compares the keys and their order, so the two sides must agree on which video finished when.
    EXPECT_EQ(senderScreen.filesDone, receiverScreen.filesDone);
    EXPECT_EQ(receiverScreen.filesDone.at(2),
              u"http://127.0.0.1:9/yule/client/tv/downloadUrl.action?subjectId=12&playId=121&type=21"_s);
    // The first three tasks are the offered ones; the fourth stayed with the sender and has no
    // received counterpart to compare.
    for (const auto& task : senderLibrary->tasks.mid(0, 3)) {
        const auto got = received(*task->categoryID, *task->videoID);
        ASSERT_TRUE(got) << *task->videoID;
        EXPECT_EQ(got->downloadState, DownloadTaskStateFinished);
        EXPECT_EQ(shareSessionFile(got->savePathVideoFile()), shareSessionFile(senderLibrary->videoFileOf(*task)));
        // Pictures are stored under the digest of their URL, so the expected name can be computed
        // from the sender's task.
        EXPECT_TRUE(QFileInfo::exists(caches() + u'/' + msg::digestOf(task->defaultThumbnailURL) + u".jpg"_s));
    }
    EXPECT_EQ(receiverScreen.pictures.size(), 3);
    EXPECT_EQ(receiver->shareState(), 0);
    EXPECT_EQ(sender->shareState(), 0);

    // The first video plays from the receiver's download folder.
    platform::media::MoviePlayer::setOutputs({false, false});
    {
        // The inner scope ends the player and its observer before the process-wide outputs are put
        // back to their defaults.
        platform::media::MoviePlayer player;
        bool ended = false;
        platform::ObserverToken finish = platform::NotificationCenter::defaultCenter().addObserver(
            platform::media::MoviePlayerPlaybackDidFinishNotification, &player, [&](const platform::Notification& note) {
                // The finish notification carries a reason, and any reason other than
                // PlaybackEnded leaves the flag false. A file that fails to play therefore runs
                // into the timeout instead of passing.
                ended = note.userInfo.value(platform::media::MoviePlayerPlaybackDidFinishReasonUserInfoKey).toInt()
                    == int(platform::media::MovieFinishReason::PlaybackEnded);
            });
        // At four times the speed the clip of about two seconds needs roughly half a second;
        // duration() is still expected in normal clip time.
        player.setCurrentPlaybackRate(4.0);
        player.setContentURL(QUrl::fromLocalFile(received(11, 111)->savePathVideoFile()));
        ASSERT_TRUE(runUntil([&] { return ended; }, 20000));
        EXPECT_NEAR(player.duration(), 2.0, 0.3);
    }
    platform::media::MoviePlayer::setOutputs(platform::media::MoviePlayerOutputs::defaults());
}

// The download page keeps its posters in the HTTP client's cache only: the
// receiver gets the poster itself, not the placeholder.
TEST_F(WirelessShareSessionTest, APosterKnownOnlyToTheHttpCacheIsThePictureTheReceiverGets)
{
    // Size and colour both identify this poster, so another picture stored under the same name
    // would not pass for it.
    QImage green(40, 60, QImage::Format_RGB32);
    green.fill(Qt::green);
    testing_support::ScriptedHttpServer posters;
    // The JPEG is captured by value because the handler runs later, when the request comes in, and
    // the temporary image is gone by then.
    posters.setHandler([jpeg = platform::ui::Image(green).jpegData(1.0).toStdString()](const auto&) {
        testing_support::ScriptedResponse response;
        response.headers = {{"Content-Type", "image/jpeg"}, {"Cache-Control", "max-age=600"}, {"Connection", "close"}};
        response.body = jpeg;
        return response;
    });
    NimbDownloadCache& cache = NimbDownloadCache::sharedCache();
    const QString previousCachePath = cache.storagePath();
    // The cache is shared by the whole process, so its path is pointed into the sender's temporary
    // home and put back once the share is over.
    cache.setStoragePath(senderLibrary->home.path() + u"/ResponseCache"_s);
    const QUrl poster(QString::fromStdString(posters.url("/poster.jpg")));
    // Reading from the cache is switched off so that this request really goes to the server; what
    // matters is the copy it stores, which is the only place the share can find the poster
    // locally.
    auto request = NimbHTTPRequest::requestWithURL(poster, &cache, NimbDoNotReadFromCacheCachePolicy);
    request->setCacheStoragePolicy(1);
    request->setSecondsToCache(600);
    request->startSynchronous();
    ASSERT_FALSE(request->error().isValid());

    // Replaces the default thumbnail URL of the new task, so that the sender looks for the picture
    // under the URL just cached.
    senderLibrary->addVideo(41, 411, 4, shareSessionBytes(1000, 41))->defaultThumbnailURL = poster.toString();
    connectSender();
    sender->getAvailableListFromPeer(receiverID());
    ASSERT_TRUE(runUntil([&] { return senderScreen.gotList; }));
    sender->shareVideos(senderScreen.offered, receiverID());
    ASSERT_TRUE(runUntil([&] { return receiverScreen.sessionsDone == 1; }, 20000));
    cache.setStoragePath(previousCachePath);

    const QString stored = caches() + u'/' + msg::digestOf(poster.toString()) + u".jpg"_s;
    ASSERT_EQ(receiverScreen.announced.size(), 1);
    EXPECT_EQ(receiverScreen.announced.first().toMap().value(u"picPath"_s).toString(), stored);
    const QImage got(stored);
    // This has to be fatal: a file that is missing or doesn't decode gives a null image, and
    // reading pixel (20, 30) from it would be invalid.
    ASSERT_EQ(got.size(), green.size());
    const QColor middle = got.pixelColor(20, 30);
    // JPEG is lossy, so the pixel is checked against thresholds and not for pure green.
    EXPECT_TRUE(middle.green() > 200 && middle.red() < 60 && middle.blue() < 60) << middle.name().toStdString();
}

// The sender as a hostile receiver sees it: the acceptance names another
// file of the sender, yet only the queued video's own bytes are sent, in
// chunks of 80000 bytes closed by an empty one.
TEST_F(WirelessShareSessionTest, TheSenderReadsOnlyItsOwnQueuedFileWhateverTheEchoSays)
{
    const QByteArray video = shareSessionBytes(160000, 7);
    senderLibrary->addVideo(21, 211, 4, video);
    // The file lies in the sender's own home and is readable, so a sender that followed the path
    // in the echo would really deliver its contents.
    QFile secret(senderLibrary->home.path() + u"/secret.txt"_s);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("private");
    secret.close();

    ShareRawPeer raw(discovery);
    QVariantList entries;
    ASSERT_NO_FATAL_FAILURE(offerTo(raw, entries));
    QVariantMap echoed = entries.first().toMap();
    // Everything else in the echo stays as announced, so the acceptance still matches the queued
    // video and the sender goes on to stream.
    echoed.insert(u"kVideoLocalPath_2_4"_s, secret.fileName());
    raw.send(senderID(), msg::TypeVideoInfo, msg::writeEntries({echoed}));

    QByteArray got;
    std::vector<qsizetype> sizes;
    for (int i = 0; i < 3; ++i) {
        // sizes.size() is the number of chunks handled so far, so this waits for one more than
        // that. Taking back() as the next chunk relies on the sender holding each chunk until the
        // previous one is acknowledged.
        ASSERT_TRUE(runUntil([&] { return raw.ofType(msg::TypeDataChunk).size() > sizes.size(); }));
        const QByteArray chunk = raw.ofType(msg::TypeDataChunk).back();
        // The raw peer keeps messages without their 4-byte type, so 4 is added to get the size on
        // the wire. A full chunk is 4 + 32 + 80000 = 80036 bytes, and the closing one, with no
        // data after the digest, is 36.
        sizes.push_back(chunk.size() + 4);
        EXPECT_EQ(chunk.left(32), shareSessionDigest(echoed));
        got += chunk.mid(32);
        QVariantMap ack = echoed;
        // The count is that of this chunk alone, not a running total: 80000, 80000 and then 0. The
        // acknowledgement goes back under the same message type as the chunk itself.
        ack.insert(u"receivedVideoDataSize"_s, qlonglong(chunk.size() - 32));
        raw.send(senderID(), msg::TypeDataChunk, *platform::plist::serialize(ack, platform::plist::Format::Binary));
    }
    EXPECT_EQ(got, video);
    EXPECT_EQ(sizes, (std::vector<qsizetype>{80036, 80036, 36}));
    ASSERT_EQ(raw.ofType(msg::TypeThumbnail).size(), 1u);
    EXPECT_EQ(raw.ofType(msg::TypeThumbnail).front().left(32), msg::digestOf(u"http://127.0.0.1:9/211.jpg"_s).toLatin1());

    // The receiver's word that the file is complete, not the last acknowledgement, is what the
    // test sends to finish the video. It is the only one queued, so the session ends with it.
    raw.send(senderID(), msg::TypeFileDone, msg::videoKey(echoed, senderLibrary->keyBase()).toUtf8());
    ASSERT_TRUE(runUntil([&] { return !raw.ofType(msg::TypeSessionDone).empty(); }));
    EXPECT_EQ(senderScreen.sessionsDone, 1);
}

TEST_F(WirelessShareSessionTest, AcknowledgementsAheadOfWhatWasReadOnlyMoveTheCount)
{
    ShareRawPeer raw(discovery);
    QVariantMap entry;
    // The file is larger than what the loop below can ask for: 200 chunks of 80000 bytes are
    // 16,000,000, against 16,777,216 in the file. Reaching the end of the file thus can't be what
    // keeps the queue short.
    ASSERT_NO_FATAL_FAILURE(streamTo(raw, 22, 221, 16 * 1024 * 1024, entry));

    // 200 acknowledgements at once, as from a receiver that does not read:
    // the sender holds no more than a few MiB of the file for it.
    QVariantMap ack = entry;
    ack.insert(u"receivedVideoDataSize"_s, qlonglong(msg::kChunkDataLimit));
    const QByteArray packet =
        msg::make(msg::TypeDataChunk, *platform::plist::serialize(ack, platform::plist::Format::Binary));
    // Handing the packets over directly keeps the event loop from running in between, so the
    // socket gets no chance to drain and the queue shows its full growth.
    for (int i = 0; i < 200; ++i)
        sender->receiveData(packet, raw.session.peerID());
    // The slack above 4 MiB is one message, which may still be added when the queue is just below
    // the mark, plus its 5-byte frame header: four bytes of length and one of kind.
    EXPECT_LE(sender->session()->bytesToWrite(raw.session.peerID()), 4 * 1024 * 1024 + msg::kChunkMessageLimit + 5);
    // Acknowledgements that release no further data are still counted and reported.
    EXPECT_EQ(senderScreen.sentReports, 200);
}

TEST_F(WirelessShareSessionTest, AnAcknowledgementLargerThanOneVideosEntryEndsTheShare)
{
    ShareRawPeer raw(discovery);
    QVariantMap entry;
    ASSERT_NO_FATAL_FAILURE(streamTo(raw, 23, 231, 400000, entry));

    // The entry with a title long enough to make the whole message `size` bytes.
    const auto ackOfSize = [&](qsizetype size) {
        // Finds the title length by trial: it encodes, measures the miss and corrects the title by
        // it. If the first try comes out 500 bytes too long, the title shrinks by 500. More than
        // one round can be needed because the plist's own length and offset fields may change
        // width; the 4 stands for the message type. After 20 tries it gives up, which the size
        // assertions on the results catch.
        QVariantMap ack = entry;
        ack.insert(u"receivedVideoDataSize"_s, qlonglong(msg::kChunkDataLimit));
        QByteArray payload;
        for (qsizetype title = size, tries = 0; title > 0 && tries < 20; ++tries) {
            ack.insert(u"videoTitle"_s, QString(title, u'x'));
            payload = *platform::plist::serialize(ack, platform::plist::Format::Binary);
            if (payload.size() + 4 == size)
                break;
            title += size - (payload.size() + 4);
        }
        return payload;
    };
    const QByteArray atTheLimit = ackOfSize(msg::kAcknowledgementMessageLimit);
    ASSERT_EQ(atTheLimit.size() + 4, msg::kAcknowledgementMessageLimit);
    // The limit itself is still allowed: this acknowledgement has to be processed like any other,
    // so the failure of the next one can only come from its one extra byte.
    raw.send(senderID(), msg::TypeDataChunk, atTheLimit);
    ASSERT_TRUE(runUntil([&] { return senderScreen.sentReports == 1; }));

    const QByteArray oneOver = ackOfSize(msg::kAcknowledgementMessageLimit + 1);
    ASSERT_EQ(oneOver.size() + 4, msg::kAcknowledgementMessageLimit + 1);
    raw.send(senderID(), msg::TypeDataChunk, oneOver);
    ASSERT_TRUE(runUntil([&] { return raw.disconnected; }));
    // Still 1: the oversized message closes the connection without being counted as progress.
    EXPECT_EQ(senderScreen.sentReports, 1);
}

TEST_F(WirelessShareSessionTest, TheAcceptanceEchoesTheAnnouncementAndTheSpaceRuleCountsEveryVideo)
{
    const QVariantList entries{shareSessionEntry(31, 311, 1000), shareSessionEntry(31, 312, 2000)};
    const QByteArray announcement = msg::writeEntries(entries);
    // The needed space is 524288000 bytes in reserve plus 1000 + 2000 for both videos. Exactly
    // that much free is refused and one byte more is accepted. Had just one video been counted,
    // the first round would already have been accepted.
    for (const qint64 extra : {0, 1}) {
        receiverLibrary->free = 524288000 + 3000 + extra;
        ShareRawPeer raw(discovery);
        connectRaw(raw);
        raw.send(receiverID(), msg::TypeVideoInfo, announcement);
        ASSERT_TRUE(runUntil([&] { return !raw.ofType(msg::TypeVideoInfo).empty(); }));
        const QByteArray answer = raw.ofType(msg::TypeVideoInfo).front();
        if (extra == 0) {
            // Refusal uses the same message type as acceptance, with an empty body.
            EXPECT_TRUE(answer.isEmpty());
            EXPECT_EQ(receiverScreen.noSpace, 1);
        } else {
            // The answer equals the announcement byte for byte, so the paths the receiver has
            // chosen for itself, checked next, are not in what it sends back.
            EXPECT_EQ(answer, announcement);
            ASSERT_EQ(receiverScreen.announced.size(), 2);
            // The receiver's own copy names its own files.
            EXPECT_EQ(receiverScreen.announced.at(1).toMap().value(u"videoLocalUrl"_s).toString(),
                      downloadFolder() + u"/31_312.mp4"_s);
            EXPECT_EQ(receiverScreen.announced.at(1).toMap().value(u"picPath"_s).toString(),
                      caches() + u'/' + msg::digestOf(u"http://127.0.0.1:9/312.jpg"_s) + u".jpg"_s);
        }
        raw.session.disconnectFromAllPeers();
        // The receiver has to be idle again before the next round connects, because during a share
        // it turns other clients away.
        ASSERT_TRUE(runUntil([&] { return receiver->shareState() == 0 && receiver->isPeerConnected(raw.session.peerID()) == false; }));
    }
}

TEST_F(WirelessShareSessionTest, AnAnnouncementOfMoreVideosThanAListHoldsIsRefusedAtOnce)
{
    const auto announcementOf = [](int count) {
        QVariantList entries;
        entries.reserve(count);
        // Distinct video ids make each entry a different video, so the count can't shrink through
        // duplicates.
        for (int i = 0; i < count; ++i)
            entries.append(shareSessionEntry(71, 100000 + i, 10));
        return msg::writeEntries(entries);
    };
    struct Case {
        const char* name;
        QByteArray announcement;
        // How many entries the screen must be shown; 0 stands for a refusal of the whole
        // announcement, not for a shortened list.
        int accepted;
    };
    const Case cases[] = {
        {"as many as a list holds", announcementOf(msg::kMaxEntries), msg::kMaxEntries},
        {"one more", announcementOf(msg::kMaxEntries + 1), 0},
        {"250,000 entries", testing_support::repeatedReferenceList(250000), 0},
        {"100 entries of a million values", testing_support::repeatedReferenceList(100, 3), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen belongs to the fixture and outlives the round, so entries of an accepted case
        // would otherwise be counted in the next one.
        receiverScreen.announced.clear();
        ShareRawPeer raw(discovery);
        connectRaw(raw);
        // Read on the main thread as the session hands it over; one over the
        // bound is refused before its entries are looked at.
        QElapsedTimer clock;
        clock.start();
        // Called directly and not sent through the socket, so the clock measures the handling of
        // the message without the transfer, and the result can be checked as soon as the call
        // returns.
        receiver->receiveData(msg::make(msg::TypeVideoInfo, c.announcement), raw.session.peerID());
        if (c.accepted > 0) {
            EXPECT_EQ(receiverScreen.announced.size(), c.accepted);
            ASSERT_TRUE(runUntil([&] { return !raw.ofType(msg::TypeVideoInfo).empty(); }));
            raw.session.disconnectFromAllPeers();
        } else {
            EXPECT_LT(clock.elapsed(), 1000);
            EXPECT_TRUE(receiverScreen.announced.isEmpty());
            // A refusal is visible to the peer as a cancel message followed by the loss of the
            // connection; after an acceptance it is the raw peer that has to disconnect.
            ASSERT_TRUE(runUntil([&] { return !raw.ofType(msg::TypeCancel).empty() && raw.disconnected; }));
        }
        ASSERT_TRUE(runUntil([&] { return receiver->shareState() == 0 && !receiver->isPeerConnected(raw.session.peerID()); }));
    }
}

TEST_F(WirelessShareSessionTest, ABreakInTheSecondOfThreeKeepsTheFirstAndDeletesOnlyWhatTheShareMade)
{
    holdVideo(40, 400, 4);
    QDir().mkpath(caches());
    // The name is the one the share would use for the third video's picture, so cleaning up by
    // name alone would delete a file that was there before.
    const QString ownPicture = caches() + u'/' + msg::digestOf(u"http://127.0.0.1:9/413.jpg"_s) + u".jpg"_s;
    QFile own(ownPicture);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(shareSessionJpeg());
    own.close();
    // Taken after the held video and the picture are in place, so both count as things the share
    // must leave alone.
    const auto before = shareSessionSnapshot(home.path());

    // The sizes set the three stages: 100 bytes fit in one chunk and finish, 200000 need more than
    // the single chunk sent below, and the third video is never begun.
    const QVariantList entries{shareSessionEntry(41, 411, 100), shareSessionEntry(41, 412, 200000),
                               shareSessionEntry(41, 413, 50)};
    ShareRawPeer raw(discovery);
    connectRaw(raw);
    raw.send(receiverID(), msg::TypeVideoInfo, msg::writeEntries(entries));
    ASSERT_TRUE(runUntil([&] { return !raw.ofType(msg::TypeVideoInfo).empty(); }));
    for (const QVariant& e : entries)
        raw.send(receiverID(), msg::TypeThumbnail,
                 msg::digestOf(e.toMap().value(u"picUrl"_s).toString()).toLatin1() + shareSessionJpeg());
    const QByteArray first = shareSessionBytes(100, 9);
    // These 100 bytes are the whole announced size, so the receiver completes the file and says so
    // without needing an empty chunk.
    raw.send(receiverID(), msg::TypeDataChunk, shareSessionDigest(entries.at(0).toMap()) + first);
    ASSERT_TRUE(runUntil([&] { return !raw.ofType(msg::TypeFileDone).empty(); }));
    raw.send(receiverID(), msg::TypeDataChunk, shareSessionDigest(entries.at(1).toMap()) + QByteArray(80000, 'p'));
    // Two acknowledgements, one for each video's chunk. The second shows that the 80000 bytes have
    // been taken in before the connection is cut.
    ASSERT_TRUE(runUntil([&] { return raw.ofType(msg::TypeDataChunk).size() == 2; }));
    // Unfinished data lives under its own suffix, so the final name appears only for the video
    // that was completed.
    EXPECT_TRUE(QFileInfo::exists(downloadFolder() + u"/41_412.mp4.sharing"_s));
    raw.session.disconnectFromAllPeers();
    ASSERT_TRUE(runUntil([&] { return receiverScreen.disconnects == 1; }));

    const auto kept = received(41, 411);
    ASSERT_TRUE(kept);
    EXPECT_EQ(shareSessionFile(kept->savePathVideoFile()), first);
    EXPECT_FALSE(received(41, 412));
    auto after = shareSessionSnapshot(home.path());
    // The finished first video accounts for three changes: its file, its picture and the rewritten
    // download list. The first two are taken out of the new snapshot, and the list out of both,
    // because it existed before with other contents.
    after.remove(kept->savePathVideoFile());
    after.remove(caches() + u'/' + msg::digestOf(u"http://127.0.0.1:9/411.jpg"_s) + u".jpg"_s);
    after.remove(DownloadDataManager::downloadTaskInfoSavingPath());
    auto expected = before;
    expected.remove(DownloadDataManager::downloadTaskInfoSavingPath());
    // The partial second file and the second picture are gone; the third
    // picture was there before the share and stays.
    EXPECT_EQ(after, expected);
    EXPECT_TRUE(QFileInfo::exists(ownPicture));
}

TEST_F(WirelessShareSessionTest, OnlyThePictureOfAnAcceptedVideoIsKeptAndOnlyWhenItArrives)
{
    const QVariantList entries{shareSessionEntry(81, 811, 4), shareSessionEntry(81, 812, 4)};
    const auto pictureOf = [](const QVariant& entry) {
        return msg::digestOf(entry.toMap().value(u"picUrl"_s).toString()) + u".jpg"_s;
    };
    ShareRawPeer raw(discovery);
    connectRaw(raw);
    raw.send(receiverID(), msg::TypeVideoInfo, msg::writeEntries(entries));
    ASSERT_TRUE(runUntil([&] { return !raw.ofType(msg::TypeVideoInfo).empty(); }));
    // Pictures naming no offered video, then one of each offered video.
    for (int i = 0; i < 200; ++i)
        raw.send(receiverID(), msg::TypeThumbnail, msg::digestOf(QString::number(i)).toLatin1() + shareSessionJpeg());
    // left(32) drops the ".jpg" again and leaves the bare digest that a thumbnail message starts
    // with.
    for (const QVariant& entry : entries)
        raw.send(receiverID(), msg::TypeThumbnail, pictureOf(entry).left(32).toLatin1() + shareSessionJpeg());
    raw.send(receiverID(), msg::TypeDataChunk, shareSessionDigest(entries.at(0).toMap()) + "abcd");
    // Messages are handled in the order sent, so once the first video is reported done the
    // pictures sent before its data have been dealt with as well.
    ASSERT_TRUE(runUntil([&] { return !raw.ofType(msg::TypeFileDone).empty(); }));
    const auto pictures = [] { return QDir(caches()).entryList({u"*.jpg"_s}, QDir::Files, QDir::Name); };
    QStringList both{pictureOf(entries.at(0)), pictureOf(entries.at(1))};
    both.sort();
    // The folder holds exactly these two names, so none of the 200 others was written. Both lists
    // are sorted because digests don't follow the order of the entries.
    EXPECT_EQ(pictures(), both);
    EXPECT_EQ(receiverScreen.pictures.size(), 2);

    // The share ends before the second video: its picture goes with it.
    raw.session.disconnectFromAllPeers();
    ASSERT_TRUE(runUntil([&] { return receiverScreen.disconnects == 1; }));
    // The first video was imported, so its picture now belongs to a finished download and survives
    // the end of the share.
    EXPECT_EQ(pictures(), QStringList{pictureOf(entries.at(0))});
}

// What a hostile sender tries; in every case no file of the receiver
// changes and nothing is imported (but the one case that names a proper
// file from its ids).
TEST_F(WirelessShareSessionTest, AHostilePeerReachesNoOtherFile)
{
    holdVideo(50, 500, 4);
    QDir().mkpath(caches());
    // Each case runs on a connection of its own: `entry` is announced, `send` follows if the
    // connection is still up, and `imports` tells whether a finished download is the right
    // outcome.
    struct Case {
        const char* name;
        QVariantMap entry;
        std::function<void(ShareRawPeer&, const QVariantMap&)> send;
        bool imports;
    };
    // Builds a `send` step that delivers one chunk under the entry's correct digest. The data is
    // captured by value because the step runs long after this call has returned.
    const auto chunk = [this](const QByteArray& data) {
        return [this, data](ShareRawPeer& raw, const QVariantMap& entry) {
            raw.send(receiverID(), msg::TypeDataChunk, shareSessionDigest(entry) + data);
        };
    };
    // The paths vary while the ids stay 51 and 511, so the import must end up at 51_511.mp4
    // whatever the announcement suggests.
    auto target = [](const QString& path) {
        QVariantMap e = shareSessionEntry(51, 511, 4);
        e.insert(u"videoLocalUrl"_s, path);
        e.insert(u"picPath"_s, path);
        e.insert(u"picVerPath"_s, u"../Download_Task.plist"_s);
        return e;
    };
    // Here the id itself carries the path. As file names are built from the ids, there is no
    // proper name to fall back on and the video has to be refused.
    auto named = [](const QString& aid) {
        QVariantMap e = shareSessionEntry(51, 512, 4);
        e.insert(u"video aid"_s, aid);
        return e;
    };
    // Some sizes are chosen so that a single rule applies. Eight bytes against an announced 4
    // break the total, while 80001 against 100000 stay within the total and break just the chunk
    // limit. The thumbnail's prefix is 7 + 25 = 32 characters, the length of a digest, so it fails
    // on content and not on length.
    const std::vector<Case> cases{
        {"target Download_Task.plist", target(u"/x/Download_Task.plist"_s), chunk("abcd"), true},
        {"target ../x", target(u"../x"_s), chunk("abcd"), true},
        {"target empty", target(QString()), chunk("abcd"), true},
        {"ids that are a path", named(u"../x"_s), chunk("abcd"), false},
        {"ids of a file in use", shareSessionEntry(50, 500, 4), chunk("abcd"), false},
        {"thumbnail ../../x", shareSessionEntry(52, 521, 4),
         [this](ShareRawPeer& raw, const QVariantMap&) {
             raw.send(receiverID(), msg::TypeThumbnail, "../../x" + QByteArray(25, 'a') + shareSessionJpeg());
         },
         false},
        {"chunk past the total", shareSessionEntry(53, 531, 4), chunk("abcdefgh"), false},
        {"oversized frame", shareSessionEntry(54, 541, 100000), chunk(QByteArray(80001, 'o')), false},
        {"a message of no known type", shareSessionEntry(55, 551, 4),
         [this](ShareRawPeer& raw, const QVariantMap&) { raw.send(receiverID(), 42, "abcd"); }, false},
    };
    testing_support::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = shareSessionSnapshot(home.path());
        const int tasksBefore = int(engine().getAllCompletedDownloadTasks().size());
        ShareRawPeer raw(discovery);
        connectRaw(raw);
        raw.send(receiverID(), msg::TypeVideoInfo, msg::writeEntries({c.entry}));
        // Either outcome is fine here, because some entries are already refused at the
        // announcement; the checks after the disconnection decide the case.
        runUntil([&] { return !raw.ofType(msg::TypeVideoInfo).empty() || raw.disconnected; });
        if (!raw.disconnected) {
            c.send(raw, c.entry);
            // The status question is answered after everything sent before it.
            raw.send(receiverID(), msg::TypeStatusRequest);
        }
        // The status answer shows that the messages before it have been processed, so an unchanged
        // folder means they had no effect and not that they were still on their way.
        runUntil([&] { return !raw.ofType(msg::TypeStatusAnswer).empty() || raw.disconnected; });
        raw.session.disconnectFromAllPeers();
        ASSERT_TRUE(runUntil([&] { return receiver->shareState() == 0 && !receiver->isPeerConnected(raw.session.peerID()); }));
        auto after = shareSessionSnapshot(home.path());
        if (c.imports) {
            const auto task = received(51, 511);
            ASSERT_TRUE(task);
            EXPECT_EQ(task->savePathVideoFile(), downloadFolder() + u"/51_511.mp4"_s);
            EXPECT_EQ(shareSessionFile(task->savePathVideoFile()), "abcd");
            after.remove(task->savePathVideoFile());
            after.remove(DownloadDataManager::downloadTaskInfoSavingPath());
            // The three importing cases share the same ids, so the task and its file have to go
            // before the next one; otherwise the video would already be held. The task pointer
            // stays valid after removal and still supplies the path.
            engine().removeDownloadTasks({task});
            QFile::remove(task->savePathVideoFile());
            auto expected = before;
            expected.remove(DownloadDataManager::downloadTaskInfoSavingPath());
            EXPECT_EQ(after, expected);
            // Writes the list without the removed task, so the next round's snapshot starts from a
            // list that matches the engine.
            EXPECT_TRUE(engine().saveDownloadTasks());
        } else {
            // Nothing is set aside here: even the download list must be unchanged, as a refused
            // video gives no reason to save it.
            EXPECT_EQ(after, before);
            EXPECT_EQ(int(engine().getAllCompletedDownloadTasks().size()), tasksBefore);
        }
    }
    // What was refused or dropped left a line saying so.
    const auto refused = log.lines(QtWarningMsg, QStringLiteral("nimb.share"));
    EXPECT_TRUE(std::any_of(refused.begin(), refused.end(),
                            [](const auto& line) { return line.text.contains(QStringLiteral("no known type")); }));
    EXPECT_TRUE(std::any_of(refused.begin(), refused.end(),
                            [](const auto& line) { return line.text.contains(QStringLiteral("past the announced size")); }));
}

TEST_F(WirelessShareSessionTest, DataFromAPeerNotAcceptedIsDropped)
{
    const auto before = shareSessionSnapshot(home.path());
    QTcpSocket socket;
    // A plain socket is used because a regular peer session would hold its data back until
    // accepted, and the test needs to send before that.
    socket.connectToHost(QHostAddress::LocalHost, receiver->session()->port());
    ASSERT_TRUE(runUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    // A frame is a 4-byte little-endian length, a kind byte and the body, and the length counts
    // the kind byte too. A body of "abcd" thus has length 5 and takes 9 bytes in total.
    const auto frame = [](quint8 kind, const QByteArray& body) {
        QByteArray bytes(5, Qt::Uninitialized);
        qToLittleEndian<quint32>(quint32(body.size() + 1), bytes.data());
        bytes[4] = char(kind);
        return bytes + body;
    };
    // The introduction is a peer id and a name separated by a newline. State 2 means the receiver
    // has an invitation waiting for an answer, and the test deliberately leaves it unanswered.
    socket.write(frame(1, "4242\nintruder"));
    ASSERT_TRUE(runUntil([&] { return receiver->shareState() == 2; }));
    // Not accepted: an announcement and a chunk go nowhere.
    const QVariantMap entry = shareSessionEntry(61, 611, 4);
    socket.write(frame(4, msg::make(msg::TypeVideoInfo, msg::writeEntries({entry}))));
    socket.write(frame(4, msg::make(msg::TypeDataChunk, shareSessionDigest(entry) + "abcd")));
    ASSERT_TRUE(runUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    // The test never reads from the socket, so anything the receiver had sent would still be
    // buffered here; zero means it closed without a reply.
    EXPECT_EQ(socket.bytesAvailable(), 0);
    EXPECT_TRUE(receiverScreen.announced.isEmpty());
    EXPECT_EQ(shareSessionSnapshot(home.path()), before);
}

TEST_F(WirelessShareSessionTest, InvitationsAreAnsweredOnceAndACancelledPeersDisconnectionIsNotReported)
{
    int ends = 0;
    int requests = 0;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The tokens stay in scope to the end of the test, so the counters cover the declined
    // invitation as well as the later share.
    platform::ObserverToken end = center.addObserver(QString::fromLatin1(kWirelessShareDidEndNotification), nullptr,
                                                     [&](const platform::Notification&) { ++ends; });
    platform::ObserverToken request = center.addObserver(
        QString::fromLatin1(kWirelessShareDidReceiveConnectionRequestNotification), nullptr,
        [&](const platform::Notification&) { ++requests; });

    // Declined: the sender hears 30502, the receiver is idle again.
    sender->connectToPeer(receiverID());
    // The invitation has to be pending before it can be answered, and state 2 is the sign of that.
    ASSERT_TRUE(runUntil([&] { return receiver->shareState() == 2; }));
    receiver->respondToInvitationFromPeer(senderID(), false);
    ASSERT_TRUE(runUntil([&] { return senderScreen.connectAnswers == 1; }));
    EXPECT_EQ(senderScreen.connectError, int(platform::net::PeerSessionErrorConnectionRefused));
    EXPECT_EQ(receiver->shareState(), 0);
    EXPECT_EQ(sender->shareState(), 0);
    EXPECT_EQ(ends, 1);

    // During a share a second client is turned away without a question.
    connectSender();
    ShareRawPeer other(discovery);
    other.session.connectToPeer(receiverID(), 5);
    ASSERT_TRUE(runUntil([&] { return other.failure != 0; }));
    EXPECT_EQ(other.failure, int(platform::net::PeerSessionErrorConnectionRefused));
    // The declined and the accepted invitation make two; the third client's attempt raised no
    // request, so its refusal came without involving the user.
    EXPECT_EQ(requests, 2);

    // The side that cancels is not told of the disconnection; the other is.
    sender->cancelCommunicationWithPeer(receiverID());
    // Waiting for the receiver's report gives the sender time to be told as well, so the zero
    // checked next is meaningful.
    ASSERT_TRUE(runUntil([&] { return receiverScreen.disconnects == 1; }));
    EXPECT_EQ(senderScreen.disconnects, 0);
    EXPECT_EQ(senderScreen.cancels, 1);
    EXPECT_EQ(sender->shareState(), 0);
    EXPECT_EQ(receiver->shareState(), 0);
}

TEST_F(WirelessShareSessionTest, AClientSeenUnderANewIdReplacesItsOldEntry)
{
    ShareRawPeer first(discovery);
    // The first peer is already listed without any waiting; it stays alive for the whole test, so
    // its entry can't vanish just because the peer went away.
    ASSERT_TRUE(sender->availableList().contains(first.session.peerID()));
    const int before = int(sender->availableList().size());
    ShareRawPeer again(discovery); // the same display name, "raw peer"
    // An unchanged count together with the new id present and the old one absent proves a
    // replacement, and not an addition or a plain removal.
    EXPECT_EQ(int(sender->availableList().size()), before);
    EXPECT_TRUE(sender->availableList().contains(again.session.peerID()));
    EXPECT_FALSE(sender->availableList().contains(first.session.peerID()));
    EXPECT_EQ(senderScreen.found.last(), again.session.peerID());
}
