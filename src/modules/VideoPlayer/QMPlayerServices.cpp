/*
 * Broadcasts the carrier service's answer for one address.
 */
#include "modules/VideoPlayer/QMPlayerServices.h"

#include "platform/foundation/NotificationCenter.h"

void QMPlayerCarrierService::postUpdateUrlFinishNotification(const QString& url, const QString& finalUrl,
                                                             int failedReason)
{
    // Receivers look the key up by this exact spelling.
    QVariantMap info{{QStringLiteral("orignUrl"), url}, {QStringLiteral("failedReason"), failedReason}};
    // On an empty address the key is left out, so receivers can test for its presence.
    if (!finalUrl.isEmpty())
        info.insert(QStringLiteral("finalUrl"), finalUrl);
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kNotificationMobilePhoneUpdateChinaUnicomUrlFinishNotification), nullptr, info);
}
