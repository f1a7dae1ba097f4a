/*
 * Fills the shared configuration when the singleton is built and answers questions about the
 * device from it. The constructor fixes the launch time, then load() copies bundle values and
 * device facts into the fields through the locking setters, and later calls such as the open-API
 * query text read them back through the locking getters. Two checks steer much of the rest: tablet
 * or phone picks the addresses and keys, and an old or newer system picks where the device and
 * user ids come from. The launch time lives outside the object, so the static clock functions work
 * without an instance.
 */
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"

#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "modules/Utility/Classes/Additions/DeviceAdditions.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "modules/Utility/Classes/Reachability.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"

#include <QDateTime>
#include <QDir>

#include <atomic>

namespace {

std::once_flag g_launchOnce;
std::atomic<double> g_launchTimestamp{0};

QString bundleText(const QString& key)
{
    return platform::Bundle::main().stringForInfoDictionaryKey(key);
}

} // namespace

ConfigurationCenter::ConfigurationCenter()
{
    // Comes first so that the time spent in load() is not counted into the launch time.
    setupApplicationLaunchTimestamp();
    load();
    registerApplicationNotifications();
    // Set after load(), so these two values replace whatever the switch defaults or cached
    // switches put there.
    setGlobalSearchScope(-1);
    setGlobalSearchFilter(QStringLiteral(""));
}

bool ConfigurationCenter::isTablet()
{
    return platform::Device::current().facts().idiom == platform::InterfaceIdiom::Pad;
}

// The dot belongs to the test: "6.1.3" matches "6.", while "60.0" does not. The version comes from
// the device facts, not from the systemVersion field, so the answer doesn't depend on load()
// having run.
bool ConfigurationCenter::isLegacySystem() const
{
    const QString version = platform::Device::current().facts().systemVersion;
    return version.startsWith(QLatin1String("4.")) || version.startsWith(QLatin1String("5."))
        || version.startsWith(QLatin1String("6."));
}

void ConfigurationCenter::load()
{
    // An installation with no stored previous version counts as a new user.
    setIsNewUser(prevVersion().isNull());
    setDeviceUniqueID(getDeviceUniqueID());
    const auto& facts = platform::Device::current().facts();
    setHardwarePlatform(QStringLiteral("%1").arg(facts.machineName));
    setAppVersion(platform::Bundle::main().bundleVersion());
    setSystemVersion(QStringLiteral("%1").arg(facts.systemVersion));

    QString partner = bundleText(QStringLiteral("APP_PUBLISH_PARTNER"));
    setProductID(bundleText(QStringLiteral("APP_PRODUCT_KEY")));
    // Only a null text falls back to "1"; an empty one is kept, unlike poid below.
    setPartnerID(partner.isNull() ? QStringLiteral("1") : partner);

    if (isTablet()) {
        setFrom(QStringLiteral("65"));
        setPlat(QStringLiteral("1"));
        setUrlBase(bundleText(QStringLiteral("basepath")));
    } else {
        setPlat(QStringLiteral("3"));
        setFrom(QStringLiteral("67"));
        setUrlBase(bundleText(QStringLiteral("MobileWebBase")));
    }

    // Host names are build configuration; the paths belong to the services.
    setUrlBase_yule(bundleText(QStringLiteral("EntertainmentBase")));
    // The path brings its own leading slash, so the configured base must not end in one.
    setSubscribeUrlBase(bundleText(QStringLiteral("UserSiteBase")) + QStringLiteral("/user/a/subscribe"));
    setOpenAPIUrlBase(bundleText(QStringLiteral("OpenAPIBase")));
    const QString statistics = bundleText(QStringLiteral("StatisticsBase"));
    // The trailing question mark lets a query text be appended directly.
    setDmUrlAction(statistics + QStringLiteral("/mc.gif?"));
    setDmUrlPlaying(statistics + QStringLiteral("/mvv.gif?"));
    setLogURLPlayingQuality(bundleText(QStringLiteral("QualityStatisticsBase")) + QStringLiteral("/caton/video/?"));
    setLogURLSearch(bundleText(QStringLiteral("ClickStatisticsBase")) + QStringLiteral("/s.gif?"));
    setLogURLScoreWall(bundleText(QStringLiteral("ScoreWallBase")) + QStringLiteral("/score/active.json?"));

    // Only a non-empty text counts as poid.
    const QVariant poidValue = platform::Bundle::main().objectForInfoDictionaryKey(QStringLiteral("poidKey"));
    const bool poidIsText = poidValue.typeId() == QMetaType::QString && !poidValue.toString().isEmpty();
    setPoid(poidIsText ? poidValue.toString() : QStringLiteral("1"));
    setAdvertUrlBase(bundleText(QStringLiteral("AdvertBase")));

    // Because of this call, running load() again also resets the switches, not just identity and
    // addresses.
    loadSwitchDefaults();
}

QString ConfigurationCenter::getOpenApiKey() const
{
    // The keys are build configuration values, never logged.
    return bundleText(isTablet() ? QStringLiteral("OpenAPIKey_iPad") : QStringLiteral("OpenAPIKey_iPhone"));
}

QString ConfigurationCenter::getOpenAPIParamsString() const
{
    // One arg() call fills all five places in a single pass, so a value that itself contains "%2"
    // is not substituted again. Chained calls would lose that.
    return QStringLiteral("api_key=%1&plat=%2&partner=%3&sver=%4&poid=%5")
        .arg(getOpenApiKey(), plat(), partnerID(), appVersion(), poid());
}

// The value is matched whole, not as a set of bits: 3 gives the empty text, not a mix of 1 and 2.
QString ConfigurationCenter::getVideoQualityDesc(int quality)
{
    switch (quality) {
    case 1: return QStringLiteral("超清");
    case 2: return QStringLiteral("高清");
    case 4: return QStringLiteral("低清");
    case 8: return QStringLiteral("原画");
    default: return QStringLiteral("");
    }
}

platform::NetworkStatus ConfigurationCenter::currentReachabilityStatus() const
{
    return Reachability::currentReachabilityStatus();
}

QString ConfigurationCenter::getInitNetWorkParams() const
{
    return Reachability::currentReachabilityStatus() == Reachability::ReachableViaWiFi ? QStringLiteral("1")
                                                                                        : QStringLiteral("2");
}

void ConfigurationCenter::startReachabilityNotifier()
{
    // Stopping first turns a repeated start into a restart.
    stopReachablityNotifier();
    Reachability::sharedReachability().startNotifier();
}

void ConfigurationCenter::stopReachablityNotifier()
{
    Reachability::sharedReachability().stopNotifier();
}

void ConfigurationCenter::updateSimCardInfo()
{
    // The lock is held for the whole update, so no getter sees the cleared values in between. The
    // fields are assigned directly because the setters take this same non-recursive mutex and
    // would deadlock here.
    std::lock_guard guard(m_fieldsLock);
    m_providerName = QString();
    m_providerMobieCountryCode = QString();
    m_providerMobileNetworkCode = QString();
    const auto& facts = platform::Device::current().facts();
    // All three or nothing: if one carrier fact is empty, the three fields stay null, so a name
    // never appears without its codes.
    if (!facts.carrierName.isEmpty() && !facts.carrierMobileNetworkCode.isEmpty()
        && !facts.carrierMobileCountryCode.isEmpty()) {
        m_providerName = facts.carrierName;
        m_providerMobieCountryCode = facts.carrierMobileCountryCode;
        m_providerMobileNetworkCode = facts.carrierMobileNetworkCode;
    }
}

double ConfigurationCenter::applicationLaunchTimestamp()
{
    // Threads racing on the first call wait here until the value is stored. The clock counts from
    // 1970, so a reading of 978307260 is stored as 60.
    std::call_once(g_launchOnce, [] {
        g_launchTimestamp.store(platform::Scheduler::shared().now() - ConfigurationCenter::kReferenceDateOffset);
    });
    return g_launchTimestamp.load();
}

void ConfigurationCenter::setupApplicationLaunchTimestamp()
{
    // Called for its side effect; the returned time is not needed.
    applicationLaunchTimestamp();
}

double ConfigurationCenter::applicationLaunchTimestampSince1970()
{
    return applicationLaunchTimestamp() + ConfigurationCenter::kReferenceDateOffset;
}

QString ConfigurationCenter::convertLocalDateStringInDifferentTimeZoneWithDateString(const QString& dateString,
                                                                                     const QString& dateFormat,
                                                                                     const QTimeZone& timeZone)
{
    const QTimeZone utc = QTimeZone::utc();
    QDateTime parsed = QDateTime::fromString(dateString, dateFormat);
    if (!parsed.isValid())
        return QStringLiteral("");
    // Keeps the clock digits and only relabels them as UTC, so that addSecs() below isn't bent by
    // a daylight-saving change of the device's zone.
    parsed.setTimeZone(utc);
    const QDateTime now = platform::Scheduler::shared().currentDate();
    // With the device at UTC+8 and the target at UTC+9 the shift is 32400 - 28800 = 3600, so
    // "10:00" becomes "11:00". Both offsets are those in force now.
    const int shift = timeZone.offsetFromUtc(now) - QTimeZone::systemTimeZone().offsetFromUtc(now);
    return parsed.addSecs(shift).toString(dateFormat);
}

QString ConfigurationCenter::getDeviceUniqueID() const
{
    if (isLegacySystem())
        return UniqueIdentifier::uniqueGlobalDeviceIdentifier();
    return platform::Device::current().facts().identifierForVendor;
}

// Must branch the same way as getDeviceUniqueID(), since the type describes the id returned there;
// 3 goes with the vendor identifier.
int ConfigurationCenter::userIDGenerateType() const
{
    if (isLegacySystem())
        return UniqueIdentifier::uniqueGlobalDeviceIdentifierGenerateType();
    return 3;
}

// Newer systems answer just the saved identifier. Older ones try the settings file first, then the
// place that fits the edition. Null becomes the empty text on both paths.
QString ConfigurationCenter::oldUserID()
{
    if (!isLegacySystem()) {
        const QString saved = UniqueIdentifier::savedUniqueGlobalDeviceIdentifier();
        return saved.isNull() ? QStringLiteral("") : saved;
    }
    QString value = getUserIDFormUniversalLocation();
    if (StringAdditions::isEmptyOrWhitespace(value) || StringAdditions::isWhitespaceAndNewlines(value)) {
        value = isTablet() ? platform::UserDefaults::standard().stringForKey(QStringLiteral("userID"))
                           : getUserIDFromIPhone();
        // Copies the found id into the settings file, so the next call stops at the first lookup.
        // Blank values are ignored there, so a failed search is repeated next time.
        saveUserID(value);
    }
    return value.isNull() ? QStringLiteral("") : value;
}

QString ConfigurationCenter::getUserIDFromIPhone()
{
    const auto value = platform::plist::readFile(QDir(AppInfoAdditions::documentPath()).filePath("App_Info.plist"));
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return QStringLiteral("");
    const QVariant uid = value->toMap().value(QStringLiteral("App_Uid"));
    // A number stored under this key is not converted; it counts as absent.
    return uid.typeId() == QMetaType::QString ? uid.toString() : QStringLiteral("");
}
