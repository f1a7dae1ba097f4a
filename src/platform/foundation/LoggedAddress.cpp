#include "platform/foundation/LoggedAddress.h"

#include <QUrl>

namespace platform {

QString loggedAddress(const QUrl& url)
{
    if (url.isLocalFile())
        return url.fileName();
    // A page or a script given as text: its text is no address.
    if (url.scheme() == QLatin1String("data") || url.scheme() == QLatin1String("javascript"))
        return url.scheme() + QLatin1Char(':');
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
}

} // namespace platform
