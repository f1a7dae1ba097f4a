// A queued video streamed whole to a receiving client over real sockets on
// 127.0.0.1, without waiting for acknowledgements; and the videos a sender
// refuses to stream.
#include "ShareFixture.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;
using testing_support::runUntil;
namespace msg = WirelessShareMessage;

namespace {

QByteArray shareStreamBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

QByteArray shareStreamFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ShareDataOperationTest : public ShareFixture {
protected:
    // Connects, and listens between each controller and its session: the
    // receiver's chunks are written down; the sender never hears the
    // acceptance (else it would start its chunk-by-chunk transfer) nor the
    // file-done message (else that would clear its records, not the stream).
    void connectAndListen()
    {
        connectSender();
        receiver->session()->setDataHandler([this](const QByteArray& packet, const QString& peer) {
            if (msg::typeOf(packet) == msg::TypeDataChunk)
                chunks.push_back(packet);
            receiver->receiveData(packet, peer);
        });
        sender->session()->setDataHandler([this](const QByteArray& packet, const QString& peer) {
            const auto type = msg::typeOf(packet);
            if (type == msg::TypeVideoInfo)
                ++heldAcceptances;
            else if (type == msg::TypeFileDone)
                ++heldFilesDone;
            else
                sender->receiveData(packet, peer);
        });
    }

    // The sender announces its queue and the receiver accepts it.
    void queue(const QVariantList& videos)
    {
        sender->shareVideos(videos, receiverID());
        ASSERT_TRUE(runUntil([&] { return heldAcceptances == 1; }));
        ASSERT_EQ(receiverScreen.announced.size(), videos.size());
    }

    QString keyOf(const QVariantMap& entry) const { return msg::videoKey(entry, senderLibrary->keyBase()); }

    std::vector<QByteArray> chunks;
    int heldAcceptances = 0;
    int heldFilesDone = 0;
};

TEST_F(ShareDataOperationTest, AStreamedVideoArrivesWholeInOrderAndLeavesTheSendersRecords)
{
    // Definition 2: the chunks are named by the video key, not the "downloadUrl".
    const QByteArray video = shareStreamBytes(200001, 5);
    senderLibrary->addVideo(51, 511, 2, video);
    connectAndListen();
    queue(sender->getDownloadedTaskArray());
    const QVariantMap entry = sender->queuedVideos(receiverID()).first().toMap();
    const QString key = keyOf(entry);
    ASSERT_NE(key, entry.value(u"downloadUrl"_s).toString());

    ASSERT_TRUE(sender->streamVideoToPeer(entry, receiverID()));
    EXPECT_TRUE(sender->isReadingVideo(receiverID(), key));
    EXPECT_EQ(senderScreen.begun, QStringList{key});
    ASSERT_TRUE(runUntil([&] { return !receiverScreen.filesDone.isEmpty() && !sender->isReadingVideo(receiverID(), key); }));

    std::vector<qsizetype> sizes;
    QByteArray got;
    for (const QByteArray& chunk : chunks) {
        sizes.push_back(chunk.size());
        EXPECT_EQ(chunk.mid(4, 32), msg::digestOf(key).toLatin1());
        got += chunk.mid(36);
    }
    EXPECT_EQ(sizes, (std::vector<qsizetype>{80036, 80036, 40037}));
    EXPECT_EQ(got, video);
    EXPECT_EQ(receiverScreen.filesDone, QStringList{key});
    DownloadTaskPtr imported;
    for (const auto& task : DownloadManager::sharedInstance().getAllCompletedDownloadTasks())
        if (task->categoryID == 51 && task->videoID == 511)
            imported = task;
    ASSERT_TRUE(imported);
    EXPECT_EQ(shareStreamFile(imported->savePathVideoFile()), video);

    // The stream itself took the entry out of the queue and the reading record.
    ASSERT_TRUE(runUntil([&] { return heldFilesDone == 1; }));
    EXPECT_TRUE(sender->queuedVideos(receiverID()).isEmpty());
    EXPECT_FALSE(sender->isReadingVideo(receiverID(), key));
}

TEST_F(ShareDataOperationTest, OnlyTheSendersOwnQueuedFileInItsDownloadFolderIsStreamed)
{
    const QByteArray video = shareStreamBytes(1000, 6);
    senderLibrary->addVideo(61, 611, 4, video);
    QFile secret(senderLibrary->home.path() + u"/secret.txt"_s);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("private");
    secret.close();
    ASSERT_TRUE(QFile::link(secret.fileName(), senderLibrary->downloadFolder() + u"/link.mp4"_s));

    const QVariantMap own = sender->getDownloadedTaskArray().first().toMap();
    auto another = [&](qint64 vid, const QString& path) {
        QVariantMap entry = own;
        entry.insert(u"video playId"_s, QString::number(vid));
        entry.insert(u"downloadUrl"_s, u"http://127.0.0.1:9/%1.mp4"_s.arg(vid));
        entry.insert(u"kVideoLocalPath_2_4"_s, path);
        entry.insert(u"tvFileLen10"_s, u"7"_s);
        entry.insert(u"fileSize"_s, u"7"_s);
        return entry;
    };
    const QVariantMap outside = another(612, secret.fileName());
    const QVariantMap linked = another(613, senderLibrary->downloadFolder() + u"/link.mp4"_s);
    connectAndListen();
    queue({own, outside, linked});

    // Another device's copy of the own entry: only the own path is read.
    QVariantMap echoed = own;
    echoed.insert(u"kVideoLocalPath_2_4"_s, secret.fileName());
    ASSERT_TRUE(sender->streamVideoToPeer(echoed, receiverID()));

    const struct {
        const char* why;
        QVariantMap video;
        QString peer;
    } refused[] = {
        {"being streamed already", own, receiverID()},
        {"not queued", another(614, QString()), receiverID()},
        {"outside the download folder", outside, receiverID()},
        {"a link out of the download folder", linked, receiverID()},
        {"not the peer of the share", own, u"someone else"_s},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(sender->streamVideoToPeer(c.video, c.peer)) << c.why;

    ASSERT_TRUE(runUntil([&] { return !receiverScreen.filesDone.isEmpty() && !sender->isReadingVideo(receiverID(), keyOf(own)); }));
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks.front().mid(4, 32), msg::digestOf(keyOf(own)).toLatin1());
    EXPECT_EQ(chunks.front().mid(36), video);
    // The refused entries stay queued, untouched.
    EXPECT_EQ(sender->queuedVideos(receiverID()), (QVariantList{outside, linked}));
}
