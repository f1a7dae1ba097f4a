/*
 * Turns a header's date text into UTC through curl_getdate; blank text and its failure value -1
 * both give an invalid QDateTime.
 */
#include "platform/net/HttpDate.h"

#include <curl/curl.h>

namespace platform::net {

QDateTime parseHttpDate(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return {};
    const time_t seconds = curl_getdate(bytes.constData(), nullptr);
    if (seconds == time_t(-1))
        return {};
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
}

} // namespace platform::net
