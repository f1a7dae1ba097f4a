/*
 * Decides whether a guidance item is due by keeping, in a property list file, the application
 * version that last showed it. Queries and marks read the file anew, so a written mark counts at
 * the next query without any cache. The general guide has a fixed key, while an overlay's key
 * comes from its picture names, so other pictures or another order make a new hint.
 */
#include "Class/UserGuidance/UGUtil.h"
#include "Class/UserGuidance/Logging.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/PropertyList.h"

#include <QDir>
#include <QUrl>

namespace {
// The prefix keeps overlays apart from the general guide, for example
// "UGHaveShowUserGuidance-a.png&b.png".
QString flagKey(const QString& overlayKey)
{
    return QString::fromLatin1(kUGHaveShowUserGuidance) + QLatin1Char('-') + overlayKey;
}
} // namespace

QString UGUtil::domainPath()
{
    return QDir(platform::folders::preferences()).filePath(QString::fromLatin1(kUGUserGuidanceDomain) + ".plist");
}

QVariantMap UGUtil::domain()
{
    const std::optional<QVariant> stored = platform::plist::readFile(domainPath());
    return stored ? stored->toMap() : QVariantMap();
}

bool UGUtil::isDue(const QString& key)
{
    const QVariantMap d = domain();
    if (!d.contains(key))
        return true;
    // Compared for equality only, so going back to an older version makes the item due again too.
    return d.value(key).toString() != ConfigurationCenter::sharedCenter().appVersion();
}

// Rewrites the whole map so that the marks of other items survive. Unmarking removes the key,
// which makes the item due again.
void UGUtil::mark(bool shown, const QString& key)
{
    QVariantMap d = domain();
    if (shown)
        d.insert(key, ConfigurationCenter::sharedCenter().appVersion());
    else
        d.remove(key);
    platform::folders::ensureFolder(platform::folders::preferences());
    platform::plist::writeFileOrWarn(lcGuidance(), domainPath(), d);
}

bool UGUtil::shouldShowUserGuidance()
{
    if (ConfigurationCenter::sharedCenter().isDeubgUserGuidance())
        return true;
    return isDue(QString::fromLatin1(kUGHaveShowUserGuidance));
}

bool UGUtil::shouldShowOverlay(const QString& overlayKey)
{
    return isDue(flagKey(overlayKey));
}

void UGUtil::markHaveShowUserGuidance(bool shown)
{
    mark(shown, QString::fromLatin1(kUGHaveShowUserGuidance));
}

void UGUtil::markHaveShowOverlay(bool shown, const QString& overlayKey)
{
    mark(shown, flagKey(overlayKey));
}

QString UGUtil::lightSpotImageName(int index)
{
    return index == 0 ? QStringLiteral("LightSpot_intro_1.png") : QString();
}

QString UGUtil::overlayKey(const QStringList& imageNames)
{
    // Escapes what may not stand in an address; the joining "&" and the
    // other reserved characters stay as they are.
    return QString::fromLatin1(QUrl::toPercentEncoding(imageNames.join(QLatin1Char('&')), "!#$&'()*+,/:;=?@[]~"));
}
