/*
 * Compares dotted versions, maps definitions to statistics codes, builds the device text and keeps
 * the player's settings. All settings live in one dictionary of the user defaults, so a write
 * reads the whole dictionary, changes one key, stores it and synchronizes. The named settings are
 * thin layers over the general getter and setter, and the new-user one is stored inverted.
 */
#include "modules/VideoPlayer/QMVideoPlayerUtil.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/PublicAddress.h"

#include <QStringList>

namespace {

const QString kRootPath = QStringLiteral("QMVideoPlayerRootPath");
const QString kShowVideoList = QStringLiteral("kQMVPShowVideoList");
const QString kNewPlayerUser = QStringLiteral("KQMVPNewPlayerUser");

QString baseInfo()
{
    const platform::DeviceFacts& facts = platform::Device::current().facts();
    return QStringLiteral("系统基本信息:") + QStringLiteral("\n设备类型 - %1").arg(facts.machineName)
           + QStringLiteral("\n系统版本 - %1").arg(facts.systemVersion)
           + QStringLiteral("\n客户端版本 - %1").arg(platform::Bundle::main().bundleVersion())
           + QStringLiteral("\n当前使用的公网IP - %1").arg(platform::net::PublicAddress::shared().address());
}

} // namespace

int QMVideoPlayerUtil::compareVersions(const QString& a, const QString& b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    // Parts are compared as numbers, so 5.10 is newer than 5.9. A missing or non-numeric part
    // counts as 0, which makes 5 equal to 5.0.
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const int x = left.value(i).toInt();
        const int y = right.value(i).toInt();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool QMVideoPlayerUtil::shouldLoadVideoByLocalService()
{
    const QString version = platform::Device::current().facts().systemVersion;
    if (compareVersions(version, QStringLiteral("5.0")) < 0 || compareVersions(version, QStringLiteral("7.0")) >= 0)
        return false;
    ConfigurationCenter& configuration = ConfigurationCenter::sharedCenter();
    return configuration.playerStreamDebugSwitch() || configuration.shouldLoadVideoByLocalServer();
}

int QMVideoPlayerUtil::videoQualityVersionValue(int definition)
{
    // Matches one definition at a time; an unknown value or a combination of bits gets the code of
    // definition 2.
    switch (definition) {
    case 1: return 21;
    case 2: return 1;
    case 4: return 0;
    case 8: return 31;
    default: return 1;
    }
}

QString QMVideoPlayerUtil::deviceBaseInfo()
{
    return baseInfo() + QStringLiteral("\n\n\t\t\t\t============");
}

QString QMVideoPlayerSetting::deviceBaseInfo()
{
    return baseInfo();
}

QVariant QMVideoPlayerSetting::playerSettingVaule(const QString& key)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    if (!defaults.objectForKey(kRootPath).isValid()) {
        defaults.setObject(QVariantMap(), kRootPath);
        defaults.synchronize();
    }
    return defaults.dictionaryForKey(kRootPath).value(key);
}

void QMVideoPlayerSetting::setPlayerSetting(const QString& key, const QVariant& value)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // The first write to an empty store also turns the video list on. The caller's key is inserted
    // afterwards, so its own value wins when it is that same key.
    QVariantMap domain = defaults.objectForKey(kRootPath).isValid() ? defaults.dictionaryForKey(kRootPath)
                                                                    : QVariantMap{{kShowVideoList, true}};
    domain.insert(key, value);
    defaults.setObject(domain, kRootPath);
    defaults.synchronize();
}

void QMVideoPlayerSetting::setRemmberVideoListShowState(bool show)
{
    setPlayerSetting(kShowVideoList, show);
}

bool QMVideoPlayerSetting::shouldShowVideoList()
{
    return playerSettingVaule(kShowVideoList).toBool();
}

void QMVideoPlayerSetting::setNewPlayerUserState(bool isNew)
{
    // The entry means "no longer new", the opposite of the argument: setNewPlayerUserState(false)
    // stores true.
    setPlayerSetting(kNewPlayerUser, !isNew);
}

bool QMVideoPlayerSetting::isNewPlayerUser()
{
    const QVariant stored = playerSettingVaule(kNewPlayerUser);
    // With the inverted entry a missing value reads as a new user, so nothing has to be stored at
    // installation.
    return !stored.isValid() || !stored.toBool();
}
