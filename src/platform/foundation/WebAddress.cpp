/*
 * Checks validity and host before the scheme, which QUrl holds in lower case, so plain comparison
 * is enough.
 */
#include "platform/foundation/WebAddress.h"

#include <QUrl>

namespace platform {

bool isWebAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace platform
