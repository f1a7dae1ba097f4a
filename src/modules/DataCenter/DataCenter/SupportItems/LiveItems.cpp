/*
 * Turns live TV dictionaries into channel and programme items and works out whether a programme is
 * over, on air or still to come. A programme's start text is parsed once into intDate, and
 * getProgramTypeWithServerDate builds on that number, so fromDictionary has to run first.
 * Conversions between text and seconds go through the service's time zone rather than the
 * device's.
 */
#include "modules/DataCenter/DataCenter/SupportItems/LiveItems.h"

#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/Utility/Classes/Additions/DateAdditions.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

using namespace Qt::StringLiterals;

using namespace Shortcuts;

namespace {

bool hasContent(const QString& text)
{
    return !text.isEmpty() && !StringAdditions::isWhitespaceAndNewlines(text);
}

} // namespace

void LiveVideoItem::fromDictionary(const QVariantMap& d)
{
    tvId = int(integerForKey(d, u"tvId"_s));
    name = stringForKey(d, u"name"_s);
    enName = stringForKey(d, u"enName"_s);
    icoBigPic = stringForKey(d, u"icoBigPic"_s);
    icoSmallPic = stringForKey(d, u"icoSmallPic"_s);
    liveLowUrl = stringForKey(d, u"lowerUrl"_s);
    liveHighUrl = stringForKey(d, u"liveUrl"_s);
    now = stringForKey(d, u"now"_s);
    soon = stringForKey(d, u"soon"_s);
    ipLimit = integerForKey(d, u"ipLimit"_s) != 0;
    action = int(integerForKey(d, u"action"_s));
    nowTime = stringForKey(d, u"nowTime"_s);
    soonTime = stringForKey(d, u"soonTime"_s);
    const QVariantList web = arrayForKey(d, u"webUrl"_s);
    // Only the first element of the list is looked at; if it is not a dictionary holding a text,
    // webUrl keeps its earlier value.
    if (!web.isEmpty() && isDictionary(web.first())) {
        const QVariant url = web.first().toMap().value(u"webUrl"_s);
        if (isString(url))
            webUrl = url.toString();
    }
    // A high address made only of blanks falls through to the low one, which a plain isEmpty test
    // would not do.
    if (hasContent(liveHighUrl))
        m3u8Url = liveHighUrl;
    else if (hasContent(liveLowUrl))
        m3u8Url = liveLowUrl;
}

void LiveProgramItem::fromDictionary(const QVariantMap& d)
{
    programId = int(integerForKey(d, u"id"_s));
    tvId = int(integerForKey(d, u"tvId"_s));
    name = stringForKey(d, u"name"_s);
    const QString start = stringForKey(d, u"startDate"_s);
    // Takes six characters after a ten-character date: "2015-03-02 08:30:00.0" gives " 08:30",
    // leading space included.
    stringTime = start.mid(10, 6);
    // The fraction has to go before parsing, because the format in intDateFromStringDate has none
    // and the result would be 0.
    stringDate = QString(start).remove(u".0"_s);
    intDate = intDateFromStringDate(stringDate);
}

void LiveProgramItem::fillTVMsg(const QVariantMap& d)
{
    now = stringForKey(d, u"now"_s);
    nowTime = stringForKey(d, u"nowTime"_s);
    soon = stringForKey(d, u"soon"_s);
    soonTime = stringForKey(d, u"soonTime"_s);
}

void LiveProgramItem::getProgramTypeWithServerDate(int serverDate, int nextProgramDate, int lastProgramDate)
{
    // Days are the service's days: programme times are its wall clock, so
    // the last programme runs to the service's next midnight.
    const QTimeZone zone = EndpointSupport::serviceTimeZone();
    const QDate day = QDateTime::fromSecsSinceEpoch(intDate, zone).date();
    qint64 start = 0, end = 0;
    // lastProgramDate serves as a flag and, for the last programme, as the start. When it is 0 the
    // programme is taken to begin at the midnight that opens its day.
    if (lastProgramDate != 0) {
        if (nextProgramDate != 0) {
            start = intDate;
            end = nextProgramDate;
        } else {
            start = lastProgramDate;
            // The date is advanced rather than adding 86400 seconds, so the end is a real midnight
            // even on a day when the clocks change.
            end = QDateTime(day.addDays(1), QTime(0, 0), zone).toSecsSinceEpoch();
        }
    } else {
        start = QDateTime(day, QTime(0, 0), zone).toSecsSinceEpoch();
        end = nextProgramDate;
    }
    // Both ends count as on air: with start 1000 and end 2000, server time 999 is coming, 1000 and
    // 2000 are on air, and 2001 is ended.
    if (start > serverDate)
        status = LiveProgramStatusComing;
    else
        status = end >= serverDate ? LiveProgramStatusOnAir : LiveProgramStatusEnded;
}

int LiveProgramItem::intDateFromStringDate(const QString& text)
{
    QDateTime date = QDateTime::fromString(text, u"yyyy-M-d HH:mm:ss"_s);
    if (!date.isValid())
        return 0;
    // Parsing yields a value in the device's zone. Rebuilding it from its date and time keeps the
    // clock digits and changes only the zone; converting it would keep the instant and shift the
    // digits.
    date = QDateTime(date.date(), date.time(), EndpointSupport::serviceTimeZone());
    return int(date.toSecsSinceEpoch());
}

QString LiveProgramItem::stringDateFromIntDate(int seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, EndpointSupport::serviceTimeZone()).toString(u"yyyy-M-d"_s);
}

int LiveProgramItem::intDateFromLocal()
{
    return int(std::floor(DateAdditions::timeIntervalSince1970()));
}
