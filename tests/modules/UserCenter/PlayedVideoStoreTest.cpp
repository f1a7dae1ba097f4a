// "PlayedVideo.plist": the player's positions, the 100-album limit, the phone
// layout read, written and converted, and writers on two threads at once.
#include "modules/UserCenter/UserCenter/PlayedVideoStore.h"
#include "modules/UserCenter/UserCenter/UserCenterHistoryManager.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/PropertyList.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTimeZone>

#include <sys/inotify.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

namespace {

// Counts the reads and the writes of one file of a folder, as the kernel
// reports them: a read is an opening closed without writing, a write a
// closing after writing or a whole file renamed into its place.
class PlayedFileAccesses {
public:
    // Events from a watched folder carry the bare file name, so only that part of the path is kept
    // for the comparison in take(). The descriptor is non-blocking so that take() can empty the
    // queue and return instead of waiting for a next event.
    explicit PlayedFileAccesses(const QString& path)
        : m_name(QFileInfo(path).fileName().toLocal8Bit()), m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // The folder is watched rather than the file, because a watch on a file follows its inode
        // and would stay with the old one after a rename puts a new file in place. The folder has
        // to exist before inotify_add_watch, which fails on a missing path.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Stays false when either the descriptor or the watch could not be had. Zero counts prove
        // nothing then, so a test asserts watching() before it relies on take().
        m_watching = m_fd >= 0
            && inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                                 IN_CLOSE_NOWRITE | IN_CLOSE_WRITE | IN_MOVED_TO) >= 0;
    }
    // Closing the descriptor also removes its watch, so no separate inotify_rm_watch is needed.
    ~PlayedFileAccesses()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool watching() const { return m_watching; }
    // Reads and writes since the last call.
    std::pair<int, int> take()
    {
        int reads = 0, writes = 0;
        // The bytes are read through inotify_event pointers, hence the alignment. A read returns
        // whole events only and fails if the buffer is too small for the next one.
        alignas(inotify_event) char buffer[64 * 1024];
        // Each read may return several events. Once the queue is empty the non-blocking read gives
        // -1 and the loop ends.
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // Events about the folder itself have len 0 and no name. The name field is padded
                // with zero bytes up to len, so it is compared as a C string, not by length.
                if (event->len > 0 && m_name == event->name) {
                    reads += (event->mask & IN_CLOSE_NOWRITE) ? 1 : 0;
                    // For a file written under a temporary name and then renamed, the closing
                    // carries the other name and is skipped; only the rename counts, so such a
                    // save is one write.
                    writes += (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) ? 1 : 0;
                }
                // Events vary in size: the fixed header is followed by len bytes of padded name,
                // and both must be stepped over to reach the next header.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return {reads, writes};
    }

private:
    QByteArray m_name;
    int m_fd;
    bool m_watching = false;
};

class PlayedVideoStoreTest : public ::testing::Test {
protected:
    // The device's facts are shared by the whole process, so a model set by one test would choose
    // the file layout for the tests after it.
    void TearDown() override { platform::Device::current().mutableFacts().model = m_model; }
    static PlayedVideoStore& store() { return PlayedVideoStore::shared(); }
    // Goes to the disk and not through the store, so the checks see what was really written. A
    // missing or unreadable file comes out as an empty map.
    static QVariantMap file()
    {
        return platform::plist::readFile(PlayedVideoStore::path()).value_or(QVariant()).toMap();
    }
    static void setModel(const char* model) { platform::Device::current().mutableFacts().model = model; }
    // A file of `count` albums (ids 1..count), album n stored n seconds after the start.
    void writeAlbums(int count)
    {
        // Builds the tablet layout, a list with the date first and the records after it, and
        // replaces the whole file. The dates begin at 1600000001, well before the test clock's
        // 1700000000, so album 1 is the oldest and an album saved by a test is newer than all of
        // these.
        QVariantMap albums;
        for (int n = 1; n <= count; ++n)
            albums.insert(QString::number(n), QVariantList{start.addSecs(n), QVariantMap{{"video playId", n}}});
        EXPECT_TRUE(platform::plist::writeFile(PlayedVideoStore::path(), albums));
    }

    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1600000000, QTimeZone::utc());
    // Taken when the fixture is built, before a test body can call setModel(), so TearDown() has
    // the untouched model to put back.
    QString m_model = platform::Device::current().facts().model;
};

TEST_F(PlayedVideoStoreTest, ThePlayersPositions)
{
    store().savePosition(5, 0, 120, 2, false, 11);
    QVariantMap stored = file();
    ASSERT_EQ(stored.keys(), QStringList{"5"});
    QVariantList album = stored.value("5").toList();
    // One date plus one record. The record was saved with order 0 and is stored with playOrder 1.
    ASSERT_EQ(album.size(), 2);
    EXPECT_EQ(album.at(0).typeId(), QMetaType::QDateTime);
    const QVariantMap first = album.at(1).toMap();
    EXPECT_EQ(first, QVariantMap({{"videoPlayTimeLength", 120.0}, {"videoQuality", 2}, {"playOrder", 1},
                                  {"video play ended", false}, {"video playId", 11}}));
    // QVariant equality compares numbers across types, so the map comparison above would pass with
    // an integer length or an int quality. The stored types need checks of their own.
    EXPECT_EQ(first.value("videoPlayTimeLength").typeId(), QMetaType::Double);
    EXPECT_EQ(first.value("videoQuality").typeId(), QMetaType::LongLong);
    EXPECT_EQ(first.value("video play ended").typeId(), QMetaType::Bool);

    time.advance(10);
    store().savePosition(5, 2, 30, 1, true, 12);
    // Video 11 is saved a second time. It replaces its own record, so the album has the date and
    // two records, not three, and 11 stands ahead of 12.
    store().savePosition(5, 1, 200, 2, false, 11);
    album = file().value("5").toList();
    ASSERT_EQ(album.size(), 3);
    EXPECT_EQ(album.at(1).toMap().value("video playId"), 11);
    EXPECT_EQ(album.at(1).toMap().value("videoPlayTimeLength"), 200.0);
    EXPECT_EQ(album.at(2).toMap().value("video playId"), 12);
    // The album's date is that of its latest save: the clock started at 1700000000 and was
    // advanced by 10.
    EXPECT_EQ(album.at(0).toDateTime(), QDateTime::fromSecsSinceEpoch(1700000010, QTimeZone::utc()));

    // Readers leave the file as it is; nothing to resume is none.
    const auto records = store().positionRecords(5);
    ASSERT_TRUE(records);
    // The date is left out of what readers get: three stored entries give two records.
    EXPECT_EQ(records->size(), 2);
    EXPECT_EQ(records->first().toMap().value("video playId"), 11);
    EXPECT_FALSE(store().positionRecords(6));
    for (int aid : {0, -3})
        store().savePosition(aid, 1, 1, 1, false, 1);
    EXPECT_EQ(file().keys(), QStringList{"5"});
    // An album with a date and no record. The reader reports nothing for it, yet must not remove
    // or rewrite the entry.
    EXPECT_TRUE(platform::plist::writeFile(PlayedVideoStore::path(), QVariantMap{{"9", QVariantList{start}}}));
    EXPECT_FALSE(store().positionRecords(9));
    EXPECT_EQ(file().value("9").toList().size(), 1);
}

TEST_F(PlayedVideoStoreTest, AtMostAHundredAlbums)
{
    writeAlbums(100);
    // Album 500 would be the 101st, so the one with the oldest date, album 1 at start plus 1
    // second, makes room for it.
    store().savePosition(500, 1, 1, 1, false, 1);
    QVariantMap stored = file();
    EXPECT_EQ(stored.size(), 100);
    EXPECT_FALSE(stored.contains("1")); // stored longest ago
    EXPECT_TRUE(stored.contains("500"));
    store().savePosition(2, 1, 1, 1, false, 9); // present: nothing goes
    EXPECT_EQ(file().size(), 100);
    EXPECT_TRUE(file().contains("3"));

    // The boundary from below: 99 albums and a new one make exactly 100, so nothing has to go.
    writeAlbums(99);
    store().savePosition(500, 1, 1, 1, false, 1);
    EXPECT_EQ(file().size(), 100);
}

TEST_F(PlayedVideoStoreTest, PhoneLayoutEntriesAreReadAndConvertedNotLost)
{
    // The phone layout is a map with the date and the records under names, and its record keys
    // PlayOrder and VideoTitle begin with capitals. Reading and converting both have to rename
    // them.
    const QVariantMap phone{{"Create_Date", start},
                            {"History_List", QVariantList{QVariantMap{{"video playId", 21}, {"PlayOrder", "3"},
                                                                      {"videoPlayTimeLength", 50.0}},
                                                          QVariantMap{{"video playId", 22}, {"VideoTitle", "二"}}}}};
    EXPECT_TRUE(platform::plist::writeFile(PlayedVideoStore::path(),
                                           QVariantMap{{"7", phone},
                                                       {"8", QVariantList{start, QVariantMap{{"video playId", 31}}}},
                                                       {"9", "not an album"}}));
    // Readers take the phone entry and treat other values as absent.
    const auto records = store().positionRecords(7);
    ASSERT_TRUE(records);
    EXPECT_EQ(records->size(), 2);
    // Only the key is renamed; the value stays the text "3" and is not turned into a number.
    EXPECT_EQ(records->first().toMap().value("playOrder"), "3");
    EXPECT_FALSE(store().positionRecords(9));
    const auto item = UserCenterHistoryManager::sharedInstance().getVideoContinuePlayItemWithAid(7, 22);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->videoTitle, "二");
    EXPECT_FALSE(UserCenterHistoryManager::sharedInstance().getVideoContinuePlayItemWithAid(7, 0));

    // The player's store converts the file first; the tablet album stays.
    store().savePosition(8, 1, 60, 2, false, 32);
    const QVariantMap stored = file();
    // Conversion drops "9", whose value is neither layout, while the phone album 7 survives
    // although the save was for album 8.
    EXPECT_EQ(stored.keys(), QStringList({"7", "8"}));
    const QVariantList converted = stored.value("7").toList();
    ASSERT_EQ(converted.size(), 3);
    EXPECT_EQ(converted.at(0).toDateTime(), start);
    EXPECT_EQ(converted.at(1).toMap().value("playOrder"), "3");
    EXPECT_EQ(converted.at(2).toMap().value("videoTitle"), "二");
    // The date, the old record 31 and the new record 32: the save added to the tablet album
    // instead of replacing it.
    EXPECT_EQ(stored.value("8").toList().size(), 3);
}

TEST_F(PlayedVideoStoreTest, TheUserCentresLayoutsFollowTheDevice)
{
    auto& history = UserCenterHistoryManager::sharedInstance();
    const VideoContinuePlayItem item = VideoContinuePlayItem::initWithRemoteRecordingInfo(
        QVariantMap{{"vid", 11}, {"t", 300}, {"status", 2}, {"version", 21}, {"channel", 3}, {"title", "三"}});
    setModel("iPod touch 4G");
    history.playedHistoryListSyncWithAid(5, item);
    // On this model a service record is not stored at all, so the file is not even created.
    EXPECT_FALSE(QFile::exists(PlayedVideoStore::path()));

    setModel("iPhone 4");
    history.playedHistoryListSyncWithAid(5, item);
    const QVariantMap phone = file().value("5").toMap();
    EXPECT_TRUE(phone.value("Create_Date").toDateTime().isValid());
    ASSERT_EQ(phone.value("History_List").toList().size(), 1);
    // The record's channel number 3 becomes the text "3" in the phone layout; the tablet layout
    // below keeps it as the number 3.
    EXPECT_EQ(phone.value("History_List").toList().first().toMap().value("PlayOrder"), "3");
    EXPECT_EQ(phone.value("History_List").toList().first().toMap().value("VideoTitle"), "三");

    // The save with the title turns the whole file into the tablet layout.
    setModel("Tablet");
    history.saveVideoContinuePlayItemWithAid(6, VideoContinuePlayItem::initWithValues(40, 2, 10, 1, false, "四"));
    EXPECT_TRUE(file().value("5").typeId() == QMetaType::QVariantList);
    EXPECT_EQ(file().value("6").toList().at(1).toMap().value("videoTitle"), "四");

    // A service record on this device: the tablet layout, the version kept as the definition.
    history.playedHistoryListSyncWithAid(5, item);
    // Every key is compared: t 300 gives the length, version 21 the quality, channel 3 the order
    // and status 2 the ended flag. The item has a title, but this path does not store it in the
    // tablet layout.
    EXPECT_EQ(file().value("5").toList().at(1).toMap(),
              QVariantMap({{"videoPlayTimeLength", 300.0}, {"videoQuality", 21}, {"playOrder", 3},
                           {"video play ended", true}, {"video playId", 11}}));
    history.playedHistoryListSyncWithAid(5, VideoContinuePlayItem::initWithRemoteRecordingInfo(QVariantMap{{"vid", 12}}));
    // A record without a channel gets the largest int as its order.
    EXPECT_EQ(file().value("5").toList().at(1).toMap().value("playOrder"), 2147483647);

    EXPECT_FALSE(history.getPlayHistoryByAid(404));
    EXPECT_TRUE(platform::plist::writeFile(PlayedVideoStore::path(), QVariantMap{{"9", QVariantList{start}}}));
    // Unlike positionRecords(), which gives no value here, this call tells an album without
    // records (an empty list) from an absent album (no value).
    const auto onlyDate = history.getPlayHistoryByAid(9);
    ASSERT_TRUE(onlyDate);
    EXPECT_TRUE(onlyDate->isEmpty());
}

TEST_F(PlayedVideoStoreTest, APageOfHistoryIsStoredWithOneReadAndOneWriteAsRecordByRecord)
{
    // 300 records over 120 albums (more than the file keeps, so albums of
    // the page itself go and come again), each album answered more than
    // once, some stored already (album n of the file holds video n).
    QJsonArray videos;
    // Albums 1 to 60 occur three times and 61 to 120 twice. Every seventh record uses its album's
    // number as the video, as the stored file does: i = 7 gives album 8 and video 8, while i = 1
    // gives album 2 and video 1001.
    for (int i = 0; i < 300; ++i)
        videos.append(QJsonObject{{"sid", 1 + i % 120}, {"vid", i % 7 == 0 ? 1 + i % 120 : 1000 + i % 250}, {"t", 10 + i},
                                  {"status", i % 3 == 0 ? 2 : 1}, {"version", 1 + i % 4}, {"channel", 1 + i % 30},
                                  {"title", QStringLiteral("第%1集").arg(i)}});
    const QJsonObject attachment{{"status", 0}, {"count", 300}, {"page", 2}, {"videos", videos}};
    const QString page = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"status", 200}, {"attachment", attachment}}).toJson(QJsonDocument::Compact));

    auto& history = UserCenterHistoryManager::sharedInstance();
    for (const char* model : {"Tablet", "iPhone 4"}) {
        SCOPED_TRACE(model);
        setModel(model);
        writeAlbums(60);
        // A page stands for each album by its first (newest) record only.
        QSet<int> albumsSeen;
        // The expected file is built through the single-record call, taking just the first record
        // of each album: i = 120 is album 1 again and is skipped.
        for (const QJsonValue& video : videos) {
            const QVariantMap record = video.toObject().toVariantMap();
            const int sid = record.value("sid").toInt();
            if (albumsSeen.contains(sid))
                continue;
            albumsSeen.insert(sid);
            history.playedHistoryListSyncWithAid(sid, VideoContinuePlayItem::initWithRemoteRecordingInfo(record));
        }
        const QVariantMap recordByRecord = file();

        writeAlbums(60);
        // Created after writeAlbums(), whose own write would otherwise be counted.
        PlayedFileAccesses accesses(PlayedVideoStore::path());
        ASSERT_TRUE(accesses.watching());
        history.parseHistoryList(page, QStringLiteral("viewer"));
        // Must come before the next file(), which opens the file and would add a read.
        const auto [reads, writes] = accesses.take();
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(writes, 1);
        // The album dates are compared too, so the clock must not move between the two passes.
        EXPECT_EQ(file(), recordByRecord);
        // The page names 120 different albums, the 60 stored ones among them, so the limit is
        // really reached.
        EXPECT_EQ(file().size(), PlayedVideoStore::kMaxAlbums);
    }
}

TEST_F(PlayedVideoStoreTest, WritersOnTwoThreadsLoseNothing)
{
    // The player on one thread, history answers on another: every album stays.
    std::thread worker([] {
        // The two threads use separate ids, 1 to 40 and 41 to 80. The total stays under the limit
        // of 100, so a missing album can only be a lost write, not one pushed out.
        for (int aid = 1; aid <= 40; ++aid)
            UserCenterHistoryManager::sharedInstance().playedHistoryListSyncWithAid(
                aid, VideoContinuePlayItem::initWithValues(aid, 1, 5, 2, false, QString()));
    });
    for (int aid = 41; aid <= 80; ++aid)
        store().savePosition(aid, 1, 5, 2, false, aid);
    // Joined before the file is read, so that all writes are done. No fatal assertion may stand
    // between the start and this line: leaving the test with a joinable thread ends the process.
    worker.join();
    EXPECT_EQ(file().size(), 80);
}

} // namespace
