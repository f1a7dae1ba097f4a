#include "platform/foundation/LoggedAddress.h"

#include <QUrl>

namespace platform {

QString loggedAddress(const QUrl& url)
{
    if (url.isLocalFile())
        return url.fileName();
    if (url.scheme() == QLatin1String("data"))
        return QStringLiteral("data:");
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
}

} // namespace platform
