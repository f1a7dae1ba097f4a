/*
 * Fills a comment row from either of two answer shapes whose keys differ, so both end in the same
 * five texts; adaptive is left as it was.
 */
#include "modules/DataCenter/DataCenter/SupportItems/CommentItem.h"

#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <QDateTime>
#include <QTimeZone>

using namespace Shortcuts;

void CommentItem::fromCommentDictionary(const QVariantMap& d)
{
    comment = stringForKey(d, QStringLiteral("content"));
    const qint64 ms = longLongForKey(d, QStringLiteral("time"));
    // UTC is fixed so the day does not depend on the device: 86399999 gives "1970-01-01" and
    // 86400000 gives "1970-01-02".
    numberTime = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd"));
    time = stringForKey(d, QStringLiteral("createTime"));
    name = stringForKey(d, QStringLiteral("nickname"));
    avatar = stringForKey(d, QStringLiteral("smallphoto"));
}

void CommentItem::fromCriticsDictionary(const QVariantMap& d)
{
    comment = stringForKey(d, QStringLiteral("content"));
    const QString published = stringForKey(d, QStringLiteral("publishedTime"));
    const qsizetype space = published.indexOf(QLatin1Char(' '));
    // Keeps what stands before the first space, so "2015-03-02 10:20:30" becomes "2015-03-02"; a
    // text without a space stays whole.
    numberTime = space < 0 ? published : published.left(space);
    time = stringForKey(d, QStringLiteral("timeFrom"));
    name = stringForKey(d, QStringLiteral("nickName"));
    avatar = stringForKey(d, QStringLiteral("userPic"));
}
