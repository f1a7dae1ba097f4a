// Play-history entries and continue-play positions built from service
// records, local records and values, and turned back into local records.
#include "modules/UserCenter/UserCenter/HistoryItem.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Checks how HistoryItem and VideoContinuePlayItem fill their fields from keyed maps, in
// particular which value a field gets when its key is absent. The service form and the local form
// use different keys and different defaults, so each has its own test. One test then chains the
// two forms: service map to item, item to local map, local map back to item. No state is shared
// between tests, and expected times are built as UTC instants by one helper.
QDateTime historyRecordsUtc(int y, int mo, int d, int h, int mi, int s)
{
    // The explicit UTC zone keeps the expected instants the same whatever time zone the test
    // machine runs in.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

TEST(HistoryRecords, ServiceRecordDefaults)
{
    // The vid is given as text and the sid as a number, since both must end up as integers.
    const HistoryItemPtr bare = HistoryItem::initWithRemoteRecordingInfo(QVariantMap{{"sid", 5}, {"vid", "11"}});
    EXPECT_EQ(bare->deviceType, 2);
    EXPECT_EQ(bare->version, 2);
    EXPECT_EQ(bare->videoIndex, -1);
    EXPECT_EQ(bare->status, 2147483647);
    EXPECT_EQ(bare->categoryID, 5);
    EXPECT_EQ(bare->videoID, 11);
    EXPECT_TRUE(bare->videoTitle.isEmpty());
    // A missing title is empty but not null here, while the local form leaves it null; both checks
    // are needed because isEmpty() is true for either.
    EXPECT_FALSE(bare->videoTitle.isNull());
    EXPECT_FALSE(bare->viewTime.isValid());

    // No record: kept as it is, nothing else changes.
    HistoryItem none;
    // A value set beforehand shows that an invalid record leaves the item alone instead of
    // resetting it to defaults.
    none.videoID = 3;
    none.updateWithRemoteRecordingInfo(QVariant());
    EXPECT_EQ(none.videoID, 3);
    EXPECT_FALSE(none.recordingInfo.isValid());
}

TEST(HistoryRecords, LocalRecordDefaultsAndConversion)
{
    const HistoryItemPtr bare = HistoryItem::initWithLocalRecordingInfo({{"video aid", 7}});
    EXPECT_EQ(bare->videoType, -1);
    EXPECT_EQ(bare->videoIndex, 0);
    EXPECT_TRUE(bare->videoTitle.isNull());
    const QVariantMap out = bare->convertToDictionary();
    // Fields that were never set must be left out of the map, not written as empty values.
    EXPECT_FALSE(out.contains("videoTitle"));
    EXPECT_FALSE(out.contains("videoViewTime"));
    // The id went in as an int and comes out as a 64-bit integer, so the stored type is fixed by
    // the conversion, not by the input.
    EXPECT_EQ(out.value("video aid").typeId(), QMetaType::LongLong);
    EXPECT_EQ(out.value("tvIsFee").typeId(), QMetaType::Bool);

    // With both picture keys present picUrl wins; videoImagePath counts only when picUrl is
    // absent.
    EXPECT_EQ(HistoryItem::initWithLocalRecordingInfo({{"picUrl", "a.jpg"}, {"videoImagePath", "b.jpg"}})->tvPicture,
              "a.jpg");
    EXPECT_EQ(HistoryItem::initWithLocalRecordingInfo({{"videoImagePath", "b.jpg"}})->tvPicture, "b.jpg");

    // A time read from the "view time" key is written back under both that key and
    // "videoViewTime", as the same instant.
    const HistoryItemPtr old = HistoryItem::initWithLocalRecordingInfo({{"view time", "2013-05-01 20:15:00"}});
    const QVariantMap both = old->convertToDictionary();
    EXPECT_EQ(both.value("videoViewTime").toDateTime(), historyRecordsUtc(2013, 5, 1, 20, 15, 0));
    EXPECT_EQ(both.value("view time").toDateTime(), historyRecordsUtc(2013, 5, 1, 20, 15, 0));
}

TEST(HistoryRecords, ViewTimes)
{
    // Text without an offset is read as UTC; with +0800, 20:15 becomes 12:15 UTC. An invalid
    // expected time marks input that can't be read as a time.
    const struct {
        QVariant value;
        QDateTime expected;
    } cases[] = {
        {"2013-05-01 20:15:00", historyRecordsUtc(2013, 5, 1, 20, 15, 0)},
        {"2013-05-01 20:15:00 +0800", historyRecordsUtc(2013, 5, 1, 12, 15, 0)},
        {historyRecordsUtc(2001, 1, 1, 0, 0, 0), historyRecordsUtc(2001, 1, 1, 0, 0, 0)},
        {"no time at all", QDateTime()},
        {42, QDateTime()},
    };
    for (const auto& c : cases) {
        HistoryItem item;
        // The starting time differs from every expected one, so a value that was ignored can be
        // told from one that was applied.
        item.viewTime = historyRecordsUtc(1999, 9, 9, 9, 9, 9);
        item.updateWithRemoteRecordingInfo(QVariantMap{{"viewTime", c.value}});
        EXPECT_EQ(item.viewTime, c.expected.isValid() ? c.expected : historyRecordsUtc(1999, 9, 9, 9, 9, 9))
            << c.value.toString().toStdString();
    }
}

TEST(HistoryRecords, ServiceRecordThroughTheLocalFormKeepsTheLocalFields)
{
    const QVariantMap service{{"client", 3}, {"tvIsFee", true}, {"title", "第3集"}, {"albumTitle", "剧"},
                              {"sid", 5}, {"vid", 11}, {"nextVid", 12}, {"hid", 99}, {"version", 21}, {"t", 300},
                              {"url", "http://page"}, {"pic", "p"}, {"tvBigPic", "b"}, {"tvHorBigPic", "h"},
                              {"tvVerBigPic", "v"}, {"nextUrl", "n"}, {"m3u8", "l"}, {"m3u8High", "hi"},
                              {"m3u8Supper", "s"}, {"mobileUrl", "d"}, {"channel", 3}, {"cid", 2},
                              {"tvLength", 2400}, {"viewTime", "2013-05-20 14:30:00"}, {"status", 1}};
    const HistoryItemPtr first = HistoryItem::initWithRemoteRecordingInfo(service);
    // Only what convertToDictionary() writes and the local reader understands can survive this
    // step.
    const HistoryItemPtr back = HistoryItem::initWithLocalRecordingInfo(first->convertToDictionary());
    EXPECT_EQ(back->deviceType, 3);
    EXPECT_TRUE(back->tvIsFee);
    EXPECT_EQ(back->videoTitle, "第3集");
    EXPECT_EQ(back->albumTitle, "剧");
    EXPECT_EQ(back->categoryID, 5);
    EXPECT_EQ(back->videoID, 11);
    EXPECT_EQ(back->nextVid, 12);
    EXPECT_EQ(back->historyID, 99);
    EXPECT_EQ(back->version, 21);
    EXPECT_EQ(back->videoPlayDuration, 300);
    EXPECT_EQ(back->tvPicture, "p");
    EXPECT_EQ(back->tvBigPicture, "b");
    EXPECT_EQ(back->tvHorBigPic, "h");
    EXPECT_EQ(back->tvVerBigPic, "v");
    EXPECT_EQ(back->m3u8, "l");
    EXPECT_EQ(back->m3u8High, "hi");
    EXPECT_EQ(back->m3u8Supper, "s");
    EXPECT_EQ(back->mobileUrl, "d");
    EXPECT_EQ(back->videoIndex, 3);
    EXPECT_EQ(back->videoType, 2);
    EXPECT_EQ(back->videoLength, 2400);
    EXPECT_EQ(back->viewTime, historyRecordsUtc(2013, 5, 20, 14, 30, 0));
    // Not carried by the local form.
    EXPECT_TRUE(back->videoUrl.isNull());
    EXPECT_TRUE(back->nextVideoUrl.isNull());
    // The local default is 0, not the 2147483647 that a service record without a status gives.
    EXPECT_EQ(back->status, 0);
    EXPECT_FALSE(back->recordingInfo.isValid());
}

TEST(HistoryRecords, ContinuePlayPositions)
{
    // Only status 2 among these counts as played to the end; a record with no status does not.
    const struct {
        QVariantMap record;
        bool ended;
    } statuses[] = {{{{"status", 1}}, false}, {{{"status", 2}}, true}, {{}, false}};
    for (const auto& c : statuses)
        EXPECT_EQ(VideoContinuePlayItem::initWithRemoteRecordingInfo(c.record).isPlayEnd, c.ended);

    const VideoContinuePlayItem remote = VideoContinuePlayItem::initWithRemoteRecordingInfo(QVariantMap{{"vid", 11}});
    EXPECT_EQ(remote.playOrder, 2147483647);
    EXPECT_EQ(remote.playVideoQuality, 2147483647);
    EXPECT_TRUE(remote.videoTitle.isNull());

    // Numbers given as text are converted, and an absent id becomes 2147483647.
    const VideoContinuePlayItem phone =
        VideoContinuePlayItem::initWithLocalRecordingInfo(QVariantMap{{"PlayOrder", "3"}, {"VideoTitle", "三"}});
    EXPECT_EQ(phone.playOrder, 3);
    EXPECT_EQ(phone.videoTitle, "三");
    EXPECT_EQ(phone.playId, 2147483647);
    // A list is not a keyed record at all, and then the id stays 0 instead of taking the
    // missing-key value.
    EXPECT_EQ(VideoContinuePlayItem::initWithLocalRecordingInfo(QVariantList{}).playId, 0);

    // The -1 passed in must not show up in any of the numbers checked below.
    const VideoContinuePlayItem none = VideoContinuePlayItem::initWithValues(0, 0, -1, 0, true, QString());
    EXPECT_EQ(none.playId, 0);
    EXPECT_EQ(none.playOrder, 0);
    EXPECT_EQ(none.playTime, 0);
    EXPECT_EQ(none.playVideoQuality, 0);
    EXPECT_TRUE(none.isPlayEnd);
    EXPECT_FALSE(none.shouldContinuePlay());
}

} // namespace
