#include "modules/DataCenter/DataCenter/SupportItems/LiveItems.h"

#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/Utility/Classes/Additions/DateAdditions.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <QDateTime>

#include <cmath>

using namespace Shortcuts;
using EndpointSupport::S;

namespace {

bool hasContent(const QString& text)
{
    return !text.isEmpty() && !StringAdditions::isWhitespaceAndNewlines(text);
}

} // namespace

void LiveVideoItem::fromDictionary(const QVariantMap& d)
{
    tvId = int(integerForKey(d, S("tvId")));
    name = stringForKey(d, S("name"));
    enName = stringForKey(d, S("enName"));
    icoBigPic = stringForKey(d, S("icoBigPic"));
    icoSmallPic = stringForKey(d, S("icoSmallPic"));
    liveLowUrl = stringForKey(d, S("lowerUrl"));
    liveHighUrl = stringForKey(d, S("liveUrl"));
    now = stringForKey(d, S("now"));
    soon = stringForKey(d, S("soon"));
    ipLimit = integerForKey(d, S("ipLimit")) != 0;
    action = int(integerForKey(d, S("action")));
    nowTime = stringForKey(d, S("nowTime"));
    soonTime = stringForKey(d, S("soonTime"));
    const QVariantList web = arrayForKey(d, S("webUrl"));
    if (!web.isEmpty() && isDictionary(web.first())) {
        const QVariant url = web.first().toMap().value(S("webUrl"));
        if (isString(url))
            webUrl = url.toString();
    }
    if (hasContent(liveHighUrl))
        m3u8Url = liveHighUrl;
    else if (hasContent(liveLowUrl))
        m3u8Url = liveLowUrl;
}

void LiveProgramItem::fromDictionary(const QVariantMap& d)
{
    programId = int(integerForKey(d, S("id")));
    tvId = int(integerForKey(d, S("tvId")));
    name = stringForKey(d, S("name"));
    const QString start = stringForKey(d, S("startDate"));
    stringTime = start.mid(10, 6);
    stringDate = QString(start).remove(S(".0"));
    intDate = intDateFromStringDate(stringDate);
}

void LiveProgramItem::fillTVMsg(const QVariantMap& d)
{
    now = stringForKey(d, S("now"));
    nowTime = stringForKey(d, S("nowTime"));
    soon = stringForKey(d, S("soon"));
    soonTime = stringForKey(d, S("soonTime"));
}

void LiveProgramItem::getProgramTypeWithServerDate(int serverDate, int nextProgramDate, int lastProgramDate)
{
    qint64 start = 0, end = 0;
    if (lastProgramDate != 0) {
        if (nextProgramDate != 0) {
            start = intDate;
            end = nextProgramDate;
        } else {
            start = lastProgramDate;
            end = qint64(intDate) - intDate % 86400 + 86400;
        }
    } else {
        start = qint64(intDate / 86400) * 86400;
        end = nextProgramDate;
    }
    if (start > serverDate)
        status = LiveProgramStatusComing;
    else
        status = end >= serverDate ? LiveProgramStatusOnAir : LiveProgramStatusEnded;
}

int LiveProgramItem::intDateFromStringDate(const QString& text)
{
    QDateTime date = QDateTime::fromString(text, S("yyyy-M-d HH:mm:ss"));
    if (!date.isValid())
        return 0;
    date = QDateTime(date.date(), date.time(), EndpointSupport::serviceTimeZone());
    return int(date.toSecsSinceEpoch());
}

QString LiveProgramItem::stringDateFromIntDate(int seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, EndpointSupport::serviceTimeZone()).toString(S("yyyy-M-d"));
}

int LiveProgramItem::intDateFromLocal()
{
    return int(std::floor(DateAdditions::timeIntervalSince1970()));
}
