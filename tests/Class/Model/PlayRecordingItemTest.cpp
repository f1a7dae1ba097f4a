// The history view model: the end-of-video rule, watched-time and day texts,
// device names and icons, pictures, and day groups at the UTC-midnight
// reference on a device eight hours ahead of UTC.
#include "Class/Model/PlayRecording/PRPlayRecordingItem.h"
#include "support/TestEnvironment.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Only the length and the watched seconds are set; the other fields keep the defaults of
// HistoryItem.
HistoryItemPtr playRecordingRecord(int length, int watched)
{
    auto record = std::make_shared<HistoryItem>();
    record->videoLength = length;
    record->videoPlayDuration = watched;
    return record;
}

TEST(PlayRecordingItem, TheEndOfTheVideo)
{
    // The limit is 98 percent. 98 of 100 has ended, and its position goes back to 0, so the next
    // play starts from the beginning. 979 of 1000 is 97.9 percent and has not ended, so the share
    // must not be rounded up first. A length of 0 gives no share at all: the item counts as not
    // ended and keeps its 98 seconds.
    const struct {
        int length;
        int watched;
        bool ended;
        int seconds;
    } cases[] = {{100, 98, true, 0}, {100, 97, false, 97}, {1000, 979, false, 979}, {0, 98, false, 98},
                 {100, 0, false, 0}, {100, 100, true, 0}};
    for (const auto& c : cases) {
        const PRPlayRecordingItem item(playRecordingRecord(c.length, c.watched));
        EXPECT_EQ(item.isVideoPlayEnd, c.ended) << c.watched << "/" << c.length;
        EXPECT_EQ(item.videoPlayDuration, c.seconds) << c.watched << "/" << c.length;
    }
    // 97 seconds are a whole minute and more.
    EXPECT_EQ(PRPlayRecordingItem::historyTimeForPlayRecording(97), "观看至1分钟");
    // A null record must be accepted: the item keeps the null pointer and its ids stay 0.
    const PRPlayRecordingItem empty(nullptr);
    EXPECT_FALSE(empty.historyItem);
    EXPECT_EQ(empty.videoID, 0);
}

TEST(PlayRecordingItem, Texts)
{
    // Minutes are cut, not rounded: 3599 / 60 gives 59. From 3600 on the hour form is used even
    // with 0 minutes, and 7260 is 2 * 3600 + 60.
    const struct {
        float seconds;
        const char* text;
    } watched[] = {{59, "观看不足1分钟"}, {3599, "观看至59分钟"}, {3600, "观看至1小时0分钟"}, {7260, "观看至2小时1分钟"}};
    for (const auto& c : watched)
        EXPECT_EQ(PRPlayRecordingItem::historyTimeForPlayRecording(c.seconds), QString::fromUtf8(c.text));
    EXPECT_EQ(PRPlayRecordingItem::historyDescriptionForRecordingDay(0), "今天");
    EXPECT_EQ(PRPlayRecordingItem::historyDescriptionForRecordingDay(1), "昨天");
    // A day index past 1 gets the last text, however large it is here.
    EXPECT_EQ(PRPlayRecordingItem::historyDescriptionForRecordingDay(7), "两天前");

    // Codes 8 and 12 have a name of their own but share the default icon, while 22, 0 and -2 are
    // unknown and fall back in both name and icon.
    const struct {
        int code;
        const char* name;
        const char* icon;
    } devices[] = {{1, "网页", "History-Web.png"},          {2, "平板", "History-Pad.png"},
                   {3, "手机", "History-Phone.png"},        {6, "浏览器", "History-Web.png"},
                   {8, "电脑客户端", "History-Default.png"}, {12, "Quma影音", "History-Default.png"},
                   {21, "浏览器", "History-Web.png"},        {-2, "其他", "History-Default.png"},
                   {22, "其他", "History-Default.png"},      {0, "其他", "History-Default.png"}};
    for (const auto& c : devices) {
        EXPECT_EQ(PRPlayRecordingItem::deviceNameForType(c.code), QString::fromUtf8(c.name)) << c.code;
        EXPECT_EQ(PRPlayRecordingItem::deviceIconForType(c.code), c.icon) << c.code;
    }
    // The fallback name belongs to deviceNameForType; getDeviceType itself answers an unknown code
    // with a null string, which its callers have to handle.
    EXPECT_TRUE(PRPlayRecordingItem::getDeviceType(22).isNull());
}

TEST(PlayRecordingItem, PictureTimeAndAlbum)
{
    auto record = std::make_shared<HistoryItem>();
    record->tvHorBigPic = "";
    // With both of these pictures present, the item takes tvPicture and not the big one.
    record->tvPicture = "plain.jpg";
    record->tvBigPicture = "big.jpg";
    record->viewTime = HistoryItem::viewTimeFrom(QStringLiteral("2013-05-20 14:30:00"));
    record->categoryID = 5;
    record->videoID = 11;
    record->videoType = 2;
    const PRPlayRecordingItem item(record);
    EXPECT_EQ(item.picUrlStr, "plain.jpg");
    // A time text without an offset is read as UTC, so 14:30 stays 14:30.
    EXPECT_EQ(item.viewTime, QDateTime(QDate(2013, 5, 20), QTime(14, 30), QTimeZone::utc()));
    // A written offset is taken off: 14:30 at +0800 is 06:30 UTC.
    EXPECT_EQ(PRPlayRecordingItem::cleanupViewTime(QStringLiteral("2013-05-20 14:30:00 +0800")),
              QDateTime(QDate(2013, 5, 20), QTime(6, 30), QTimeZone::utc()));
    EXPECT_FALSE(PRPlayRecordingItem::cleanupViewTime(QVariantList{}).isValid());

    const VideoAlbumPtr album = VideoAlbumPlayRecording::videoAlbumWithPlayRecordingItem(item);
    ASSERT_TRUE(album);
    // The album's aid comes from categoryID (5), not from videoID (11).
    EXPECT_EQ(album->aid, 5);
}

TEST(PlayRecordingItem, DayGroupsAtTheUtcMidnightReference)
{
    testing_support::DeviceTimeZone zone("Asia/Shanghai");
    // 2023-11-15 10:00 local (02:00 UTC): the reference is 2023-11-15 00:00 UTC, 08:00 local.
    testing_support::VirtualTime time(QDateTime(QDate(2023, 11, 15), QTime(2, 0), QTimeZone::utc()).toSecsSinceEpoch());
    const QDateTime reference = PRPlayRecordingItem::dayGroupReferenceTime();
    EXPECT_EQ(reference, QDateTime(QDate(2023, 11, 15), QTime(0, 0), QTimeZone::utc()));
    const QDateTime local0730 = QDateTime(QDate(2023, 11, 15), QTime(7, 30), QTimeZone(8 * 3600));
    // 07:30 local is 23:30 UTC of the day before, so it is in group 1 although the local date is
    // the same. Group 1 includes its far edge: 86400 seconds back is still 1, one second more is
    // 2. Half a second before the reference is still 0, since only whole seconds count. An invalid
    // time also lands in group 0.
    const struct {
        QDateTime viewTime;
        int group;
    } cases[] = {{local0730, 1},
                 {QDateTime(QDate(2023, 11, 15), QTime(8, 0), QTimeZone(8 * 3600)), 0},
                 {reference.addSecs(-86400), 1},
                 {reference.addSecs(-86401), 2},
                 {reference.addMSecs(-500), 0},
                 {reference.addDays(-30), 2},
                 {QDateTime(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PRPlayRecordingItem::dayGroupFor(c.viewTime, reference), c.group) << c.viewTime.toString().toStdString();

    auto make = [](const QDateTime& when) {
        auto item = std::make_shared<PRPlayRecordingItem>();
        item->viewTime = when;
        return item;
    };
    const auto old = make(reference.addDays(-5));
    const auto today = make(reference.addSecs(60));
    const auto older = make(reference.addDays(-9));
    const auto groups = PRPlayRecordingItem::groupByDay({old, today, older}, reference);
    ASSERT_TRUE(groups);
    // The input begins with an item of group 2, yet the keys come out in ascending order, and a
    // group without items ("1") has no key. Within a group the items keep their input order.
    EXPECT_EQ(groups->sectionKeys, QStringList({"0", "2"}));
    EXPECT_EQ(groups->groups.value("2"), QList<PRPlayRecordingItemPtr>({old, older}));
    // Grouping also writes to the items: historyDays of the shared objects is set to their group.
    EXPECT_EQ(old->historyDays, 2);
    EXPECT_EQ(today->historyDays, 0);
    // No items give a null pointer, not an empty result, so callers must check it before use.
    EXPECT_FALSE(PRPlayRecordingItem::groupByDay({}, reference));
}

} // namespace
