/*
 * Reads play-history records from the service or from local dictionaries, writes them back in the
 * local form, and builds the smaller record used to resume playback. Service and local records
 * name the same fields differently, for example "vid" and "video playId", so each source has its
 * own reader. All readers take their values through the helpers below, which narrow numbers to int
 * and supply defaults. View times from either source go through viewTimeFrom.
 */
#include "modules/UserCenter/UserCenter/HistoryItem.h"

#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace {

int historyItemInt(const QVariantMap& map, const char* key, qint64 defaultValue)
{
    return int(Shortcuts::integerForKey(map, QString::fromLatin1(key), defaultValue));
}

int historyItemIntOrNotFound(const QVariantMap& map, const char* key)
{
    return int(Shortcuts::integerOrNotFoundForKey(map, QString::fromLatin1(key)));
}

QString historyItemText(const QVariantMap& map, const char* key, const QString& defaultValue = QString())
{
    return Shortcuts::stringForKey(map, QString::fromLatin1(key), defaultValue);
}

void historyItemPutText(QVariantMap& map, const char* key, const QString& value)
{
    // Null and empty differ here: a null text gets no entry, an empty one does. An item read from
    // the service, whose missing texts default to empty, therefore writes keys that an item read
    // from a local record leaves out.
    if (!value.isNull())
        map.insert(QString::fromLatin1(key), value);
}

void historyItemPutInt(QVariantMap& map, const char* key, int value)
{
    map.insert(QString::fromLatin1(key), qlonglong(value));
}

} // namespace

QDateTime HistoryItem::viewTimeFrom(const QVariant& value)
{
    // A real date is returned as it is, in whatever zone it has. This is the form
    // convertToDictionary stores.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (!Shortcuts::isString(value))
        return {};
    QString text = value.toString();
    // A time without "+" is taken as UTC: "2013-05-01 08:30:00" becomes "2013-05-01 08:30:00
    // +0000" so that one pattern with a required offset can serve both forms.
    if (!text.contains(QLatin1Char('+')))
        text = QStringLiteral("%1 +0000").arg(text);
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2}) (\\d{1,2}):(\\d{1,2}):(\\d{1,2}) ([+-])(\\d{2}):?(\\d{2})$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The offset in seconds east of UTC. For "2013-05-01 08:30:00 +0800" it is 8 * 3600 = 28800,
    // and the result is 00:30:00 UTC on the same day.
    const int offset = (m.captured(8).toInt() * 3600 + m.captured(9).toInt() * 60)
        * (m.captured(7) == QLatin1String("-") ? -1 : 1);
    // The pattern checks only the digits, so an impossible date such as 2013-02-30 matches it and
    // is turned away here.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone(offset)).toUTC();
}

HistoryItemPtr HistoryItem::initWithRemoteRecordingInfo(const QVariant& record)
{
    auto item = std::make_shared<HistoryItem>();
    item->updateWithRemoteRecordingInfo(record);
    return item;
}

HistoryItemPtr HistoryItem::initWithLocalRecordingInfo(const QVariantMap& record)
{
    auto item = std::make_shared<HistoryItem>();
    item->updateWithLocalRecordingInfo(record);
    return item;
}

void HistoryItem::updateWithRemoteRecordingInfo(const QVariant& record)
{
    // Kept before the type test, so the raw record is stored even when it is no dictionary. In
    // that case the other fields keep the values they had.
    recordingInfo = record;
    if (!Shortcuts::isDictionary(record))
        return;
    const QVariantMap r = record.toMap();
    const QString empty = QStringLiteral("");
    deviceType = historyItemInt(r, "client", 2);
    tvIsFee = Shortcuts::boolForKey(r, QStringLiteral("tvIsFee"), false);
    videoTitle = historyItemText(r, "title", empty);
    albumTitle = historyItemText(r, "albumTitle", empty);
    categoryID = historyItemInt(r, "sid", 0);
    videoID = historyItemInt(r, "vid", 0);
    nextVid = historyItemInt(r, "nextVid", 0);
    historyID = historyItemInt(r, "hid", 0);
    version = historyItemInt(r, "version", 2);
    videoPlayDuration = historyItemInt(r, "t", 0);
    videoUrl = historyItemText(r, "url", empty);
    tvPicture = historyItemText(r, "pic", empty);
    tvBigPicture = historyItemText(r, "tvBigPic", empty);
    tvHorBigPic = historyItemText(r, "tvHorBigPic", empty);
    tvVerBigPic = historyItemText(r, "tvVerBigPic", empty);
    nextVideoUrl = historyItemText(r, "nextUrl", empty);
    m3u8 = historyItemText(r, "m3u8", empty);
    m3u8High = historyItemText(r, "m3u8High", empty);
    m3u8Supper = historyItemText(r, "m3u8Supper", empty);
    mobileUrl = historyItemText(r, "mobileUrl", empty);
    videoIndex = historyItemInt(r, "channel", -1);
    videoType = historyItemInt(r, "cid", 0);
    videoLength = historyItemInt(r, "tvLength", 0);
    // Only a readable time replaces viewTime; after an update with a missing or malformed one the
    // earlier time stays.
    if (const QDateTime time = viewTimeFrom(r.value(QStringLiteral("viewTime"))); time.isValid())
        viewTime = time;
    status = historyItemIntOrNotFound(r, "status");
}

// Leaves recordingInfo and status alone, since only the service reader fills them. Missing texts
// come out null here, not empty.
void HistoryItem::updateWithLocalRecordingInfo(const QVariantMap& r)
{
    deviceType = historyItemInt(r, "device", 2);
    tvIsFee = Shortcuts::integerForKey(r, QStringLiteral("tvIsFee"), 0) != 0;
    videoTitle = historyItemText(r, "videoTitle");
    // In a local record "title" is the album's title and "videoTitle" the video's own, whereas in
    // a service record "title" is the video's.
    albumTitle = historyItemText(r, "title");
    categoryID = historyItemInt(r, "video aid", 0);
    videoID = historyItemInt(r, "video playId", 0);
    nextVid = historyItemInt(r, "nextVid", 0);
    historyID = historyItemInt(r, "hid", 0);
    version = historyItemInt(r, "videoQuality", 2);
    videoPlayDuration = historyItemInt(r, "videoPlayTimeLength", 0);
    tvPicture = historyItemText(r, "picUrl");
    // The second key is tried only when the first gives null; an empty "picUrl" is kept.
    // convertToDictionary writes the same picture under both keys.
    if (tvPicture.isNull())
        tvPicture = historyItemText(r, "videoImagePath");
    tvBigPicture = historyItemText(r, "tvBigPicture");
    tvHorBigPic = historyItemText(r, "horBigPic");
    tvVerBigPic = historyItemText(r, "verPicUrl");
    m3u8 = historyItemText(r, "videoLowUrl");
    m3u8High = historyItemText(r, "videoUrl");
    m3u8Supper = historyItemText(r, "videoUltraUrl");
    mobileUrl = historyItemText(r, "downloadUrl");
    // The defaults differ from the service reader's: a missing index is 0 here and -1 there, and a
    // missing type is -1 here and 0 there.
    videoIndex = historyItemInt(r, "playOrder", 0);
    videoType = historyItemInt(r, "videoType", -1);
    videoLength = historyItemInt(r, "tvLength", 0);
    // The presence of "videoViewTime" decides, not whether it can be read: if it is there but
    // malformed, "view time" is not tried and viewTime stays as it was.
    const QString timeKey = r.contains(QStringLiteral("videoViewTime")) ? QStringLiteral("videoViewTime")
                                                                        : QStringLiteral("view time");
    if (const QDateTime time = viewTimeFrom(r.value(timeKey)); time.isValid())
        viewTime = time;
}

QVariantMap HistoryItem::convertToDictionary() const
{
    QVariantMap d;
    historyItemPutInt(d, "device", deviceType);
    d.insert(QStringLiteral("tvIsFee"), tvIsFee);
    historyItemPutText(d, "videoTitle", videoTitle);
    historyItemPutText(d, "title", albumTitle);
    historyItemPutInt(d, "video aid", categoryID);
    historyItemPutInt(d, "video playId", videoID);
    historyItemPutInt(d, "nextVid", nextVid);
    historyItemPutInt(d, "hid", historyID);
    historyItemPutInt(d, "videoQuality", version);
    historyItemPutInt(d, "videoPlayTimeLength", videoPlayDuration);
    historyItemPutText(d, "picUrl", tvPicture);
    historyItemPutText(d, "videoImagePath", tvPicture);
    historyItemPutText(d, "tvBigPicture", tvBigPicture);
    historyItemPutText(d, "horBigPic", tvHorBigPic);
    historyItemPutText(d, "verPicUrl", tvVerBigPic);
    historyItemPutText(d, "nextUrl", nextVideoUrl);
    historyItemPutText(d, "videoLowUrl", m3u8);
    historyItemPutText(d, "videoUrl", m3u8High);
    historyItemPutText(d, "videoUltraUrl", m3u8Supper);
    historyItemPutText(d, "downloadUrl", mobileUrl);
    historyItemPutInt(d, "playOrder", videoIndex);
    historyItemPutInt(d, "videoType", videoType);
    historyItemPutInt(d, "tvLength", videoLength);
    // Both keys that the local reader knows get the same UTC time. Without a valid time neither is
    // written, so a reader finds no time instead of a wrong one.
    if (viewTime.isValid()) {
        d.insert(QStringLiteral("videoViewTime"), viewTime.toUTC());
        d.insert(QStringLiteral("view time"), viewTime.toUTC());
    }
    return d;
}

VideoContinuePlayItem VideoContinuePlayItem::initWithLocalRecordingInfo(const QVariant& record)
{
    VideoContinuePlayItem item;
    // Anything but a dictionary gives an item with its default values, not an error.
    if (!Shortcuts::isDictionary(record))
        return item;
    const QVariantMap r = record.toMap();
    item.playId = historyItemIntOrNotFound(r, "video playId");
    item.playTime = Shortcuts::floatForKey(r, QStringLiteral("videoPlayTimeLength"), 0);
    item.isPlayEnd = Shortcuts::boolForKey(r, QStringLiteral("video play ended"), false);
    item.playVideoQuality = historyItemIntOrNotFound(r, "videoQuality");
    item.playOrder = historyItemIntOrNotFound(r, "playOrder");
    // The not-found marker, not 0, triggers the second spelling, so a stored play order of 0 is
    // kept.
    if (item.playOrder == Shortcuts::NSNotFound)
        item.playOrder = historyItemIntOrNotFound(r, "PlayOrder"); // the phone layout's text
    item.videoTitle = historyItemText(r, "videoTitle");
    if (item.videoTitle.isNull())
        item.videoTitle = historyItemText(r, "VideoTitle", QStringLiteral(""));
    return item;
}

VideoContinuePlayItem VideoContinuePlayItem::initWithRemoteRecordingInfo(const QVariant& record)
{
    VideoContinuePlayItem item;
    if (!Shortcuts::isDictionary(record))
        return item;
    const QVariantMap r = record.toMap();
    item.playId = historyItemIntOrNotFound(r, "vid");
    item.playTime = Shortcuts::floatForKey(r, QStringLiteral("t"), 0);
    // A service record has no flag for a finished video; status 2 stands for it. A missing status
    // gives the not-found marker and so counts as not finished.
    item.isPlayEnd = historyItemIntOrNotFound(r, "status") == 2;
    item.playVideoQuality = historyItemIntOrNotFound(r, "version");
    item.playOrder = historyItemIntOrNotFound(r, "channel");
    item.videoTitle = historyItemText(r, "title");
    return item;
}

VideoContinuePlayItem VideoContinuePlayItem::initWithValues(int vid, int playOrder, float seconds, int quality,
                                                            bool ended, const QString& videoTitle)
{
    VideoContinuePlayItem item;
    // Arguments outside their range are skipped and leave the member's default in place: a vid or
    // play order below 1, negative seconds, a quality of 0 or a null title. Zero seconds is a
    // valid position and is taken, and the ended flag is copied in every case.
    if (vid >= 1)
        item.playId = vid;
    if (playOrder >= 1)
        item.playOrder = playOrder;
    if (seconds >= 0) // a value that is no number is skipped
        item.playTime = seconds;
    if (quality != 0)
        item.playVideoQuality = quality;
    if (!videoTitle.isNull())
        item.videoTitle = videoTitle;
    item.isPlayEnd = ended;
    return item;
}
