/*
 * Turns a play-history record into the values a history row shows, and holds the rules for
 * labelling, sorting and grouping such rows. adapterWithHistoryItem copies the record's fields,
 * falls back for title and picture, and resets the position of a finished video. Device names and
 * icons come from one table. groupByDay compares view times with a reference such as
 * dayGroupReferenceTime gives, and writes the result into the shared items as well as into the
 * returned groups.
 */
#include "Class/Model/PlayRecording/PRPlayRecordingItem.h"

#include <algorithm>

#include "platform/foundation/Scheduler.h"

#include <QTimeZone>

#include <array>
#include <cmath>

namespace {

struct PRDeviceEntry {
    int code;
    const char* name;
    const char* icon;
};

// Devices are named by kind, except the service's own web page and player.
constexpr std::array<PRDeviceEntry, 15> kPRDevices{{
    {1, "网页", "History-Web.png"},
    {2, "平板", "History-Pad.png"},
    {3, "手机", "History-Phone.png"},
    {5, "手机", "History-Phone.png"},
    {6, "浏览器", "History-Web.png"},
    {7, "平板", "History-Pad.png"},
    {8, "电脑客户端", "History-Default.png"},
    {9, "电脑客户端", "History-Default.png"},
    {10, "手机", "History-Phone.png"},
    {11, "平板", "History-Pad.png"},
    {12, "Quma影音", "History-Default.png"},
    {13, "手机", "History-Phone.png"},
    {14, "平板", "History-Pad.png"},
    {21, "浏览器", "History-Web.png"},
    {-2, "其他", "History-Default.png"},
}};

// The result points into the constant table, so it stays valid; codes without a row, such as 4,
// give null.
const PRDeviceEntry* prDeviceEntry(int code)
{
    for (const PRDeviceEntry& entry : kPRDevices)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

} // namespace

void PRPlayRecordingItem::adapterWithHistoryItem(const HistoryItemPtr& record)
{
    // A null record changes nothing, so an item that is already filled keeps its values.
    if (!record)
        return;
    historyItem = record;
    deviceType = record->deviceType;
    categoryID = record->categoryID;
    videoPlayDuration = record->videoPlayDuration;
    // A row always names what was watched: the album's title when the
    // record has none for the video.
    videoTitle = record->videoTitle.isEmpty() ? record->albumTitle : record->videoTitle;
    videoID = record->videoID;
    videoDefinition = record->version;
    picUrlStr = record->tvHorBigPic;
    // The order is the priority: once a picture is found, the remaining addresses are skipped.
    for (const QString* next : {&record->tvPicture, &record->tvBigPicture, &record->tvVerBigPic})
        if (picUrlStr.isEmpty())
            picUrlStr = *next;
    viewTime = cleanupViewTime(record->viewTime.isValid() ? QVariant(record->viewTime) : QVariant());
    // Both must be at least 1, which keeps the division below away from zero and leaves unplayed
    // records alone.
    if (record->videoLength >= 1 && record->videoPlayDuration >= 1) {
        // The share in single precision, as the screens always computed it:
        // 98 of 100 seconds is 0.98000002 and counts as the end.
        const float share = float(record->videoPlayDuration) / float(record->videoLength);
        // The comparison has to be made in double: against a float 0.98, 98 of 100 would be equal
        // and not count as the end.
        if (double(share) > 0.98) {
            // Only the item's copy is cleared; historyItem still holds the recorded position.
            videoPlayDuration = 0;
            isVideoPlayEnd = true;
        }
    }
}

QDateTime PRPlayRecordingItem::cleanupViewTime(const QVariant& value)
{
    return HistoryItem::viewTimeFrom(value);
}

QString PRPlayRecordingItem::getDeviceType(int code)
{
    const PRDeviceEntry* entry = prDeviceEntry(code);
    return entry ? QString::fromUtf8(entry->name) : QString();
}

QString PRPlayRecordingItem::deviceNameForType(int code)
{
    const QString name = getDeviceType(code);
    return name.isNull() ? QStringLiteral("其他") : name;
}

QString PRPlayRecordingItem::deviceIconForType(int code)
{
    const PRDeviceEntry* entry = prDeviceEntry(code);
    return QString::fromLatin1(entry ? entry->icon : "History-Default.png");
}

QString PRPlayRecordingItem::historyTimeForPlayRecording(float seconds)
{
    // 3725 seconds give 1 hour and 2 minutes. Hours are tested first, so 3600 reads as 1 hour 0
    // minutes and not as less than a minute.
    const int hours = int(seconds / 3600);
    const int minutes = int((seconds - float(hours) * 3600) / 60);
    if (hours >= 1)
        return QStringLiteral("观看至%1小时%2分钟").arg(hours).arg(minutes);
    if (minutes < 1)
        return QStringLiteral("观看不足1分钟");
    return QStringLiteral("观看至%1分钟").arg(minutes);
}

QString PRPlayRecordingItem::historyDescriptionForRecordingDay(int day)
{
    switch (day) {
    case Today:
        return QStringLiteral("今天");
    case Yesterday:
        return QStringLiteral("昨天");
    default:
        return QStringLiteral("两天前");
    }
}

QDateTime PRPlayRecordingItem::dayGroupReferenceTime()
{
    // The date is the local one but its midnight is taken in UTC, so on a device at UTC+8 the
    // reference falls at 08:00 local time.
    const QDate today = platform::Scheduler::shared().currentDate().toLocalTime().date();
    return QDateTime(today, QTime(0, 0), QTimeZone::utc());
}

int PRPlayRecordingItem::dayGroupFor(const QDateTime& viewTime, const QDateTime& reference)
{
    if (!viewTime.isValid())
        return Today;
    const double before = double(viewTime.msecsTo(reference)) / 1000.0;
    if (before <= 0)
        return Today;
    // Started days count as whole ones: 1 second before the reference gives 1, 86400 seconds still
    // give 1, and 86401 give 2. Fractions of a second are dropped.
    qint64 days = qint64(before / 86400);
    if (qint64(before) % 86400 > 0)
        ++days;
    return days >= 2 ? TwoDaysAgo : int(days);
}

std::optional<PRPlayRecordingItem::DayGroups> PRPlayRecordingItem::groupByDay(
    const QList<PRPlayRecordingItemPtr>& items, const QDateTime& reference)
{
    // Only an empty list gives no value; a list of null items gives groups without entries.
    if (items.isEmpty())
        return std::nullopt;
    DayGroups out;
    for (const PRPlayRecordingItemPtr& item : items) {
        if (!item)
            continue;
        item->historyDays = dayGroupFor(item->viewTime, reference);
        // The list is created on its first item, so the key check below finds only groups that
        // hold something.
        out.groups[QString::number(item->historyDays)].append(item);
    }
    for (int day = Today; day <= TwoDaysAgo; ++day)
        if (out.groups.contains(QString::number(day)))
            out.sectionKeys << QString::number(day);
    return out;
}

namespace VideoAlbumPlayRecording {

VideoAlbumPtr videoAlbumWithPlayRecordingItem(const PRPlayRecordingItem& item)
{
    // The values come from the record, not from the item's own copies, and are all 0 without one.
    const HistoryItemPtr& record = item.historyItem;
    return VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(
        {{QStringLiteral("cid"), qlonglong(record ? record->videoType : 0)},
         {QStringLiteral("sid"), qlonglong(record ? record->categoryID : 0)},
         {QStringLiteral("vid"), qlonglong(record ? record->videoID : 0)}});
}

} // namespace VideoAlbumPlayRecording

void PRPlayRecordingItem::sortByViewTime(QList<PRPlayRecordingItemPtr>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const PRPlayRecordingItemPtr& a, const PRPlayRecordingItemPtr& b) {
        const bool aTimed = a && a->viewTime.isValid();
        const bool bTimed = b && b->viewTime.isValid();
        // When only one of the two has a time, that one goes first; a null item counts as having
        // none.
        if (aTimed != bTimed)
            return aTimed;
        // Here both have a time or neither does. Testing aTimed first avoids reading through null
        // and makes two untimed items equal.
        return aTimed && a->viewTime > b->viewTime;
    });
}
