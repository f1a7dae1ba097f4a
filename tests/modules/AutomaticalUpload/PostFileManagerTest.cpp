// The upload records and their store: the list in the user defaults, the
// automatic-upload record, the taken videos, categories and cover pictures.
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostFileManager.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/UploadServiceSupport.h"
#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "support/Files.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs PostFileManager's static functions against a throwaway home and checks what they leave in
// the user defaults and in the upload folder. Tests build records with the two helpers, store them
// through the save functions and read them back through the getters. Where a getter could hide a
// difference, they look at the raw UPDATEARRAY value or at the defaults file itself. Since the
// functions are static, the store is the only state that links one call to the next, so the order
// of calls within a test matters.
class UploadStore : public ::testing::Test {
protected:
    // The size is above 4294967296, so a store that kept only 32 bits would return 705032704
    // instead. No user id or media path is set; tests that depend on one add it themselves.
    PostMediaItem record(const QString& vid, const QString& status)
    {
        PostMediaItem item(QStringLiteral("someone@example.test"));
        item.vid = vid;
        item.name = QStringLiteral("title ") + vid;
        item.categoryID = QStringLiteral("8");
        item.videoStatus = status;
        item.videoSize = 5000000000ull;
        return item;
    }
    // The file really exists inside the upload folder, so a later check that it is gone proves a
    // deletion.
    QString media(const QString& name)
    {
        const QString path = PostFileManager::uploadFolder() + QLatin1Char('/') + name;
        EXPECT_TRUE(testing_support::writeFile(path, "bytes"));
        return path;
    }
    // GoogleTest builds a new fixture for each test, so each one gets its own temporary home
    // before its body runs.
    testing_support::TemporaryHome home;
};

TEST_F(UploadStore, SignsRecordsWithTheSigningSetting)
{
    const PostMediaItem item(QStringLiteral("p@x"));
    EXPECT_EQ(item.typeID, "8");
    EXPECT_TRUE(item.agreePostProtocol);
    bool ok = false;
    // Only the ok flag matters here: the time must be decimal text that fits an int.
    item.time.toInt(&ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(UploadServiceSupport::signingText().size(), 16);
    // The expected value uses the item's own time instead of reading the clock again, so a second
    // passing in between cannot break the comparison.
    EXPECT_EQ(item.sigMD5, UploadServiceSupport::signature(QStringLiteral("p@x"), item.time));
    EXPECT_NE(item.sigMD5, UploadServiceSupport::signature(QStringLiteral("q@x"), item.time));
}

TEST_F(UploadStore, ListStatusesAndPositions)
{
    EXPECT_FALSE(PostFileManager::isCurrentPosting());
    PostFileManager::savePostMediaInfoWithPostMediaItem(record("1", "1"));
    PostFileManager::savePostMediaInfoWithPostMediaItem(record("2", "2"));
    // Neither "1" nor "2" counts as posting; the answer turns true only once a record has status
    // "0".
    EXPECT_FALSE(PostFileManager::isCurrentPosting());
    PostFileManager::changePostingStatus(0, QStringLiteral("1"));
    EXPECT_TRUE(PostFileManager::isCurrentPosting());
    PostFileManager::savePostMediaStreammingIndex({4, 9}, QStringLiteral("2"));
    PostFileManager::saveMediaPath(QStringLiteral("/m.MOV"), QStringLiteral("2"));
    PostFileManager::savePostMediaUrlString(QStringLiteral("http://h/p"), QStringLiteral("2"));
    EXPECT_EQ(*PostFileManager::getPostMediaStreammingIndexWithVid(QStringLiteral("2")), (UploadPosition{4, 9}));
    // Record 1 was saved without a position and reads as {0, 0}, whereas an unknown id gives no
    // position at all.
    EXPECT_EQ(*PostFileManager::getPostMediaStreammingIndexWithVid(QStringLiteral("1")), (UploadPosition{0, 0}));
    EXPECT_FALSE(PostFileManager::getPostMediaStreammingIndexWithVid(QStringLiteral("3")));

    // The raw list is kept so that whole entries can be compared: the stop may change the status
    // and nothing else, including the position, path and address just saved. Record 1 goes from
    // "0" to "1" and record 2 from "2" to "1".
    const QVariantList before = platform::UserDefaults::standard().arrayForKey(QStringLiteral("UPDATEARRAY"));
    PostFileManager::changeAllPostStatusForStop();
    const QVariantList after = platform::UserDefaults::standard().arrayForKey(QStringLiteral("UPDATEARRAY"));
    ASSERT_EQ(after.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QVariantMap expected = before[i].toMap();
        expected.insert(QStringLiteral("status"), QStringLiteral("1"));
        EXPECT_EQ(after[i].toMap(), expected);
    }

    // An unknown id changes nothing but is still announced.
    int announced = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kChangePostVideoStatusNotification), nullptr,
        [&](const platform::Notification&) { ++announced; });
    PostFileManager::changePostingStatus(0, QStringLiteral("7"));
    // The count is read straight after the call, so the notification has to be delivered before
    // changePostingStatus returns.
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(platform::UserDefaults::standard().arrayForKey(QStringLiteral("UPDATEARRAY")), after);

    // Read back: newest first, a fresh signature, the large size intact.
    const auto records = PostFileManager::getPostMediaArray();
    ASSERT_EQ(records.size(), 2);
    // Record 2 was saved last, so it comes first here, although the loop above needs only the
    // stored order to stay the same.
    EXPECT_EQ(records[0]->vid, "2");
    EXPECT_EQ(records[0]->videoSize, 5000000000ull);
    EXPECT_EQ(records[0]->mediaPostUrlString, "http://h/p");
    EXPECT_TRUE(records[0]->description.isEmpty());
    EXPECT_TRUE(records[0]->tag.isEmpty());
    EXPECT_EQ(records[0]->sigMD5, UploadServiceSupport::signature(records[0]->passport, records[0]->time));
}

TEST_F(UploadStore, DeletingMediaAndRecords)
{
    // A record whose file is already gone loses only its record.
    auto gone = record("1", "1");
    gone.mediaPath = PostFileManager::uploadFolder() + QStringLiteral("/gone.MOV");
    PostFileManager::savePostMediaInfoWithPostMediaItem(gone);
    // The missing file must not keep the record from being removed.
    PostFileManager::deleteMediaWithPostMediaItem(gone);
    EXPECT_FALSE(PostFileManager::getPostMediaStreammingIndexWithVid(QStringLiteral("1")));

    // Without vid only the file goes.
    auto unregistered = record(QString(), "1");
    // This record is never saved to the list, so the file is all there is to delete.
    unregistered.mediaPath = media(QStringLiteral("a.MOV"));
    PostFileManager::deleteMediaWithPostMediaItem(unregistered);
    EXPECT_FALSE(QFile::exists(unregistered.mediaPath));

    // A file outside the client's folders is never removed.
    QTemporaryDir outside;
    const QString theirs = outside.path() + QStringLiteral("/theirs.MOV");
    ASSERT_TRUE(testing_support::writeFile(theirs, "x"));
    auto foreign = record("3", "1");
    // The text of this path begins with the upload folder, but its four ".." steps lead out to the
    // directory that holds the other temporary one. A check of the unresolved prefix alone would
    // accept it.
    foreign.mediaPath = PostFileManager::uploadFolder() + QStringLiteral("/../../../../")
        + QFileInfo(outside.path()).fileName() + QStringLiteral("/theirs.MOV");
    // Shows that the path really reaches the foreign file; otherwise its survival below would
    // prove nothing.
    ASSERT_TRUE(QFile::exists(foreign.mediaPath));
    PostFileManager::savePostMediaInfoWithPostMediaItem(foreign);
    PostFileManager::deleteMediaWithPostMediaItem(foreign);
    EXPECT_TRUE(QFile::exists(theirs));

    // Logging out removes every record and its media.
    auto mine = record("4", "0");
    mine.mediaPath = media(QStringLiteral("b.MOV"));
    PostFileManager::savePostMediaInfoWithPostMediaItem(mine);
    PostFileManager::deleteAllPostMediaForLogOut();
    EXPECT_FALSE(QFile::exists(mine.mediaPath));
    // The key itself has to be gone; an empty list left under it would still be a valid value.
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(QStringLiteral("UPDATEARRAY")).isValid());
}

TEST_F(UploadStore, ANewRecordIsStoredWithItsFirstPositionInOneWrite)
{
    const QString path = platform::UserDefaults::standard().path();
    PostFileManager::savePostMediaInfoWithPostMediaItem(record("5", "0"), UploadPosition{0, 7});
    EXPECT_EQ(*PostFileManager::getPostMediaStreammingIndexWithVid(QStringLiteral("5")), (UploadPosition{0, 7}));
    // What was written holds the position too.
    const auto stored = platform::plist::readFile(path);
    // Nothing asks the defaults to synchronize first, so the save itself must already have put the
    // record on disk.
    ASSERT_TRUE(stored);
    // value(0) on an empty list yields an invalid variant, so a missing record fails the id check
    // below instead of crashing.
    const QVariantMap written = stored->toMap().value(QStringLiteral("UPDATEARRAY")).toList().value(0).toMap();
    EXPECT_EQ(written.value(QStringLiteral("id")).toString(), "5");
    EXPECT_EQ(written.value(QStringLiteral("POSTMEDIAINDEX")).toInt(), 0);
    EXPECT_EQ(written.value(QStringLiteral("POSTMEDIACount")).toInt(), 7);

    auto automatic = record("6", "0");
    // The automatic record is written only with a user id, as the next test shows.
    automatic.userid = QStringLiteral("4242");
    PostFileManager::saveAutoUploadMediaInfoWithPostMediaItem(automatic, UploadPosition{0, 3});
    EXPECT_EQ(*PostFileManager::getAutoUploadMediaStreammingIndex(), (UploadPosition{0, 3}));
}

TEST_F(UploadStore, AutomaticUploadRecordAndTakenVideos)
{
    auto item = record("9", "0");
    item.autoUrlString = QStringLiteral("library-video://a.mp4");
    PostFileManager::saveAutoUploadMediaInfoWithPostMediaItem(item); // no user id: not written
    EXPECT_FALSE(PostFileManager::getAutoUploadMediaInfo());
    // With no record stored, there is nothing for a position to attach to, and it is dropped.
    PostFileManager::saveAutoUploadMediaStreammingIndex({1, 2});
    EXPECT_FALSE(PostFileManager::getAutoUploadMediaStreammingIndex());
    item.userid = QStringLiteral("4242");
    PostFileManager::saveAutoUploadMediaInfoWithPostMediaItem(item);
    PostFileManager::saveAutoUploadMediaStreammingIndex({1, 2});
    const auto back = PostFileManager::getAutoUploadMediaInfo();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->autoUrlString, item.autoUrlString);
    EXPECT_EQ(back->videoSize, item.videoSize);
    EXPECT_EQ(*PostFileManager::getAutoUploadMediaStreammingIndex(), (UploadPosition{1, 2}));
    PostFileManager::deleteAutoUploadMediaInfo();
    EXPECT_FALSE(PostFileManager::getAutoUploadMediaInfo());

    // Saving and deleting the automatic record with this address did not mark the video as taken;
    // only the explicit call below does.
    EXPECT_TRUE(PostFileManager::canAutomaticalUploadWithURlString(item.autoUrlString));
    PostFileManager::saveAutomaticalUploadVideoWithUrlString(item.autoUrlString);
    // An empty address is ignored, which is why the list still holds one entry.
    PostFileManager::saveAutomaticalUploadVideoWithUrlString(QString());
    EXPECT_FALSE(PostFileManager::canAutomaticalUploadWithURlString(item.autoUrlString));
    EXPECT_EQ(PostFileManager::getAutomaticalUploadVideoWithURlStringList()->size(), 1);
}

TEST_F(UploadStore, CategoriesAndCoverPictures)
{
    const auto defaults = PostFileManager::getCategoryUploadArray();
    ASSERT_EQ(defaults.size(), 5);
    EXPECT_EQ(defaults[2].toMap().value("id").toString(), "20");
    EXPECT_EQ(defaults[4].toMap().value("name").toString(), QString::fromUtf8("八卦"));
    // An empty list does not replace the built-in categories, whereas a list with even one entry
    // replaces them all.
    PostFileManager::saveCategoryUploadArray({});
    EXPECT_EQ(PostFileManager::getCategoryUploadArray(), defaults);
    const QVariantList mine = {QVariantMap{{"id", "1"}, {"name", "x"}}};
    PostFileManager::saveCategoryUploadArray(mine);
    EXPECT_EQ(PostFileManager::getCategoryUploadArray(), mine);

    QImage cover(8, 6, QImage::Format_RGB32);
    cover.fill(Qt::blue);
    EXPECT_TRUE(PostFileManager::savePostMediaImageWithVid(QStringLiteral("123"), cover));
    // Only the dimensions are compared, so the check does not depend on the pixels surviving
    // storage exactly.
    EXPECT_EQ(PostFileManager::getPostMediaImageWithVid(QStringLiteral("123")).size(), cover.size());
    PostFileManager::deletePostMediaImageWithVid(QStringLiteral("123"));
    EXPECT_TRUE(PostFileManager::getPostMediaImageWithVid(QStringLiteral("123")).isNull());
    // An id from outside never names a file outside the upload folder.
    for (const char* vid : {"../123", "a/b", "..", "", "1.png"}) {
        EXPECT_TRUE(PostFileManager::getPostMediaImagePathWithVid(QString::fromUtf8(vid)).isEmpty()) << vid;
        EXPECT_FALSE(PostFileManager::savePostMediaImageWithVid(QString::fromUtf8(vid), cover)) << vid;
    }
}

} // namespace
