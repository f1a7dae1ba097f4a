#pragma once
// The view model of one play-history record, as the history screens and the
// home page's continue-watching reminder show it: title, picture, watched
// time, the device it was watched on, whether it was watched to the end, when,
// and its day group. Also the rules both history screens share: the device
// name and icon of a record, the watched-time and day-group texts, and the
// grouping of records by day.
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "modules/UserCenter/UserCenter/HistoryItem.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class PRPlayRecordingItem;
using PRPlayRecordingItemPtr = std::shared_ptr<PRPlayRecordingItem>;

class PRPlayRecordingItem {
public:
    // Day groups: "今天", "昨天", and everything viewed earlier, "两天前".
    enum Day { Today = 0, Yesterday = 1, TwoDaysAgo = 2 };

    PRPlayRecordingItem() = default;
    // Every field stays empty without a record.
    explicit PRPlayRecordingItem(const HistoryItemPtr& record) { adapterWithHistoryItem(record); }
    void adapterWithHistoryItem(const HistoryItemPtr& record);

    // A date as it is, a "yyyy-MM-dd HH:mm:ss Z" text (UTC without a zone), else none.
    static QDateTime cleanupViewTime(const QVariant& value);
    // The name of a device code of the table, or a null text.
    static QString getDeviceType(int code);
    // The table's name, "其他" for codes it lacks.
    static QString deviceNameForType(int code);
    // "History-Web.png", "History-Pad.png", "History-Phone.png" or "History-Default.png".
    static QString deviceIconForType(int code);
    // "观看至%d小时%d分钟", "观看至%d分钟" or "观看不足1分钟".
    static QString historyTimeForPlayRecording(float seconds);
    static QString historyDescriptionForRecordingDay(int day);

    // 00:00:00 UTC of today's date on the device's calendar, the reference
    // of the day groups.
    static QDateTime dayGroupReferenceTime();
    // The day group of a view time: 0 without one or at or after the
    // reference, else the days before it counted up (2 for two or more).
    static int dayGroupFor(const QDateTime& viewTime, const QDateTime& reference);

    // Records grouped by day: each model's historyDays set, the lists under
    // "0", "1" and "2" in input order, the keys of the non-empty groups in
    // ascending order; none for an empty input.
    struct DayGroups {
        QMap<QString, QList<PRPlayRecordingItemPtr>> groups;
        QStringList sectionKeys;
    };
    static std::optional<DayGroups> groupByDay(const QList<PRPlayRecordingItemPtr>& items,
                                               const QDateTime& reference);
    // The most recent first. The order is stable, and records without a view
    // time go after every record with one (in their original order), so the
    // order is a strict weak one whatever the list holds.
    static void sortByViewTime(QList<PRPlayRecordingItemPtr>& items);

    HistoryItemPtr historyItem;
    int videoPlayDuration = 0; // 0 when watched to the end
    int categoryID = 0;
    int videoDefinition = 0;
    QDateTime viewTime;
    int historyDays = 0;
    int videoID = 0;
    bool isVideoPlayEnd = false;
    QString videoTitle;
    QString picUrlStr;
    int deviceType = 0;
};

namespace VideoAlbumPlayRecording {
// The album of the record ("cid", "sid", "vid") for the detail page.
VideoAlbumPtr videoAlbumWithPlayRecordingItem(const PRPlayRecordingItem& item);
} // namespace VideoAlbumPlayRecording
