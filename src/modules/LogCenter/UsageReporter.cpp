/*
 * Builds the launch report's address from the bundle's base address, the caller's key and the
 * client version, and leaves the sending to the Log center.
 */
#include "modules/LogCenter/UsageReporter.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/LogCenter.h"
#include "platform/foundation/Bundle.h"

#include <QUrl>

namespace UsageReporter {

QString reporterAddress()
{
    return platform::Bundle::main().stringForInfoDictionaryKey(QStringLiteral("UsageReporterBase"));
}

QString applicationKey()
{
    return platform::Bundle::main().stringForInfoDictionaryKey(QStringLiteral("UsageReporterAppKey"));
}

void reportLaunch(const QString& appKey)
{
    const QString base = reporterAddress();
    if (base.isEmpty() || appKey.isEmpty())
        return;
    const QString version = ConfigurationCenter::sharedCenter().appVersion();
    // Key and version are encoded so that a character such as "&" cannot split the query. The base
    // goes in as it stands and must not bring a "?" of its own.
    LogCenter::sharedCenter().sendStatisticUrl(
        base + QStringLiteral("?appkey=") + QString::fromLatin1(QUrl::toPercentEncoding(appKey))
        + QStringLiteral("&event=launch&sver=") + QString::fromLatin1(QUrl::toPercentEncoding(version)));
}

} // namespace UsageReporter
