// The user's settings file "UserIDFile" and the previous-version file
// "PreVersionFile" in the user-information folder. Every call reads the
// whole file and writes it back whole and atomically; the settings lock makes
// each read-modify-write one step, so two threads never lose each other's
// updates.
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/Logging.h"

#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include <QDir>

namespace {

// Tests the stored type and does not convert, so a number in the file does not pass as text.
bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

// Accepts every stored value except a null object. A stored false or 0 therefore counts as the
// user's choice and is not replaced by the default.
bool anyValue(const QVariant& v)
{
    return v.isValid() && !Shortcuts::isNullObject(v);
}

// For text settings an empty entry counts as absent, so the getters return their default in its
// place.
bool nonEmptyText(const QVariant& v)
{
    return isText(v) && !v.toString().isEmpty();
}

// Posts without sender or data; listeners read the new value through the getter.
void post(const char* name)
{
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(name));
}

// A missing file, an unreadable one and one whose root is not a dictionary all give nullopt.
std::optional<QVariantMap> readDictionary(const QString& path)
{
    const auto value = platform::plist::readFile(path);
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

} // namespace

QString ConfigurationCenter::userSettingsFilePath()
{
    // The path is built at each call, so it follows userInfoPath() if that changes.
    return QDir(AppInfoAdditions::userInfoPath()).filePath(QStringLiteral("UserIDFile"));
}

QString ConfigurationCenter::prevVersionFilePath()
{
    return QDir(AppInfoAdditions::userInfoPath()).filePath(QStringLiteral("PreVersionFile"));
}

QVariant ConfigurationCenter::readSetting(const QString& path, const QString& key, const QVariant& defaultValue,
                                          const std::function<bool(const QVariant&)>& counts)
{
    // Also needed for reading, because a missing entry turns this call into a write.
    std::lock_guard guard(m_settingsLock);
    // An unreadable file counts as absent and is replaced by the first write.
    QVariantMap dict = readDictionary(path).value_or(QVariantMap());
    const QVariant stored = dict.value(key);
    // `counts` decides whether the stored value is good enough; the check receives an invalid
    // QVariant when the key is missing.
    if (counts(stored))
        return stored;
    // Reading a missing setting stores its default, so the first read fixes the value: a default
    // changed later in the code does not reach users whose file already has the entry. The other
    // entries are written back unchanged.
    dict.insert(key, defaultValue);
    platform::plist::writeFileOrWarn(lcDataCenter(), path, dict);
    return defaultValue;
}

void ConfigurationCenter::writeSetting(const QString& path, const QString& key, const QVariant& value)
{
    // Held from the read to the write. If it were released in between, two threads could start
    // from the same contents and the later write would drop the earlier one's key.
    std::lock_guard guard(m_settingsLock);
    QVariantMap dict = readDictionary(path).value_or(QVariantMap());
    // An invalid value removes the key, which makes the next readSetting() fall back to its
    // default.
    if (value.isValid())
        dict.insert(key, value);
    else
        dict.remove(key);
    platform::plist::writeFileOrWarn(lcDataCenter(), path, dict);
}

QString ConfigurationCenter::getStringValueInUserInfoPathWithValueKey(const QString& key, const QString& defaultValue)
{
    // The default is returned and stored when the entry is missing, empty or not a text.
    return readSetting(userSettingsFilePath(), key, defaultValue, nonEmptyText).toString();
}

void ConfigurationCenter::setStringValueInUserInfoPathWithValueKey(const QString& key, const QString& value)
{
    // A null text removes the entry, while an empty one is stored. Both make the getter return its
    // default.
    writeSetting(userSettingsFilePath(), key, value.isNull() ? QVariant() : QVariant(value));
}

bool ConfigurationCenter::getBoolValueInUserInfoPathWithValueKey(const QString& key, bool defaultValue)
{
    // The stored value may have another type than bool; boolValue() converts it.
    return Shortcuts::boolValue(readSetting(userSettingsFilePath(), key, defaultValue, anyValue));
}

void ConfigurationCenter::setBoolValueInUserInfoPathWithValueKey(const QString& key, bool value)
{
    writeSetting(userSettingsFilePath(), key, value);
}

int ConfigurationCenter::getIntValueInUserInfoPathWithValueKey(const QString& key, int defaultValue)
{
    // The conversion goes through a 64-bit integer and is then narrowed to int, so values have to
    // stay in the range of int.
    return int(Shortcuts::integerValue(readSetting(userSettingsFilePath(), key, defaultValue, anyValue)));
}

void ConfigurationCenter::setIntValueInUserInfoPathWithValueKey(const QString& key, int value)
{
    // Stored as a 64-bit integer, the type that the getter converts from.
    writeSetting(userSettingsFilePath(), key, qlonglong(value));
}

double ConfigurationCenter::getDoubleValueInUserInfoPathWithValueKey(const QString& key, double defaultValue)
{
    return Shortcuts::doubleValue(readSetting(userSettingsFilePath(), key, defaultValue, anyValue));
}

void ConfigurationCenter::setDoubleValueInUserInfoPathWithValueKey(const QString& key, double value)
{
    writeSetting(userSettingsFilePath(), key, value);
}

// ---------------------------------------------------------------- settings

#define NIMB_BOOL_SETTING(getter, setter, key, defaultValue)                                                           \
    bool ConfigurationCenter::getter() { return getBoolValueInUserInfoPathWithValueKey(QStringLiteral(key), defaultValue); } \
    void ConfigurationCenter::setter(bool v) { setBoolValueInUserInfoPathWithValueKey(QStringLiteral(key), v); }

// Each line creates a getter and a setter over the same key, with the default in the last place.
// The keys are those in users' files, odd spellings such as "shouShowHugeFlowAlert" included: a
// corrected key would no longer find the stored choice, and the default would take its place.
NIMB_BOOL_SETTING(wantReceivePush, setWantReceivePush, "wantReceivePush", true)
NIMB_BOOL_SETTING(shouldShowAutoLockTip, setShouldShowAutoLockTip, "showAutolock", true)
NIMB_BOOL_SETTING(shouldAutoPlayInWiFi, setShouldAutoPlayInWiFi, "autoPlay", true)
NIMB_BOOL_SETTING(shouldSkipHeadAndTail, setShouldSkipHeadAndTail, "skipHead", true)
NIMB_BOOL_SETTING(shouldAutoPlayNextVideo, setShouldAutoPlayNextVideo, "autoPlayNextVideo", true)
NIMB_BOOL_SETTING(shouldShowHugeFlowActionAlert, setShouldShowHugeFlowActionAlert, "shouShowHugeFlowAlert", true)

bool ConfigurationCenter::isShowInitPicAdvert()
{
    // In debug mode the tester's advert switch decides and the file is neither read nor given a
    // default.
    if (debugMasterOn())
        return isLoadAdvert();
    return getBoolValueInUserInfoPathWithValueKey(QStringLiteral("isShowInitPicAdvert"), true);
}

void ConfigurationCenter::setIsShowInitPicAdvert(bool v)
{
    setBoolValueInUserInfoPathWithValueKey(QStringLiteral("isShowInitPicAdvert"), v);
}
// Phrased as a negative, so its default is false: the alert is shown until the user declines it.
NIMB_BOOL_SETTING(shouldNotShowCarrierSubscribeAlert, setShouldNotShowCarrierSubscribeAlert, "carrierAlert", false)
#undef NIMB_BOOL_SETTING

QString ConfigurationCenter::pushStartHour()
{
    // A time of day kept as text. It is not checked on the way in or out, so whoever splits it
    // must cope with other contents.
    return getStringValueInUserInfoPathWithValueKey(QStringLiteral("pushStartHour"), QStringLiteral("9:00"));
}

void ConfigurationCenter::setPushStartHour(const QString& v)
{
    setStringValueInUserInfoPathWithValueKey(QStringLiteral("pushStartHour"), v);
}

QString ConfigurationCenter::pushEndHour()
{
    return getStringValueInUserInfoPathWithValueKey(QStringLiteral("pushEndHour"), QStringLiteral("22:00"));
}

void ConfigurationCenter::setPushEndHour(const QString& v)
{
    setStringValueInUserInfoPathWithValueKey(QStringLiteral("pushEndHour"), v);
}

bool ConfigurationCenter::shouldDisableAutoLockDuringDownload()
{
    // Tablets get false without touching the file. The setter still stores a value there, which
    // this getter does not use.
    if (isTablet())
        return false;
    return getBoolValueInUserInfoPathWithValueKey(QStringLiteral("autolock"), true);
}

void ConfigurationCenter::setShouldDisableAutoLockDuringDownload(bool v)
{
    setBoolValueInUserInfoPathWithValueKey(QStringLiteral("autolock"), v);
}

int ConfigurationCenter::defaultDownloadQuality()
{
    // The spelling of the key is part of the file format. The default is 1, while the playing
    // quality below starts with 2.
    return getIntValueInUserInfoPathWithValueKey(QStringLiteral("defualtDownloadQuality"), 1);
}

void ConfigurationCenter::setDefaultDownloadQuality(int v)
{
    setIntValueInUserInfoPathWithValueKey(QStringLiteral("defualtDownloadQuality"), v);
}

bool ConfigurationCenter::shouldAllowAutoUpload()
{
    return getBoolValueInUserInfoPathWithValueKey(QStringLiteral("autoUpload"), false);
}

void ConfigurationCenter::setShouldAllowAutoUpload(bool v)
{
    setBoolValueInUserInfoPathWithValueKey(QStringLiteral("autoUpload"), v);
    // Posted after the write, so a listener that asks shouldAllowAutoUpload() gets the new value.
    // It is posted even when the value has not changed.
    post("autoUploadNoti");
}

bool ConfigurationCenter::onlyUploadViaCharging()
{
    return false;
}

void ConfigurationCenter::setOnlyUploadViaCharging(bool v)
{
    setBoolValueInUserInfoPathWithValueKey(QStringLiteral("onlyUploadViaCharing"), v);
    post("uploadViaCharging");
}

bool ConfigurationCenter::onlyUploadViaWifi()
{
    // Uploads stay on Wi-Fi until the user chooses otherwise, because a missing entry reads as
    // true.
    return getBoolValueInUserInfoPathWithValueKey(QStringLiteral("onlyUploadViaWifi"), true);
}

void ConfigurationCenter::setOnlyUploadViaWifi(bool v)
{
    setBoolValueInUserInfoPathWithValueKey(QStringLiteral("onlyUploadViaWifi"), v);
    post("uploadViaWifi");
}

double ConfigurationCenter::uploadTimeInterval()
{
    // The file is the source and the field a copy, refreshed on each read so that code using the
    // field directly sees the same value.
    const double value = getDoubleValueInUserInfoPathWithValueKey(QStringLiteral("uploadTimeInterval"), 60.0);
    set(m_uploadTimeInterval, value);
    return value;
}

void ConfigurationCenter::setUploadTimeInterval(double v)
{
    set(m_uploadTimeInterval, v);
    // loadSwitchDefaults() also calls this setter with 60, so the interval in the file is reset at
    // load and then replaced by the cached or new server answer, if that has one.
    setDoubleValueInUserInfoPathWithValueKey(QStringLiteral("uploadTimeInterval"), v);
}

int ConfigurationCenter::defaultPlayQuality()
{
    return getIntValueInUserInfoPathWithValueKey(QStringLiteral("defualtQuality"), 2);
}

void ConfigurationCenter::setDefaultPlayQuality(int v)
{
    setIntValueInUserInfoPathWithValueKey(QStringLiteral("defualtQuality"), v);
}

bool ConfigurationCenter::shouldAllowHugeFlowActionVia3G()
{
    // True by default, but that alone does not let traffic through:
    // shouldShowHugeFlowActionAlert() is true by default as well, and
    // getHugeFlowActionAlertStyle() then asks the user first.
    return getBoolValueInUserInfoPathWithValueKey(QStringLiteral("allowHugeAcitonVia3G"), true);
}

void ConfigurationCenter::setShouldAllowHugeFlowActionVia3G(bool v)
{
    setBoolValueInUserInfoPathWithValueKey(QStringLiteral("allowHugeAcitonVia3G"), v);
    // Only the withdrawal of the permission is announced; granting it, as the alert's buttons do,
    // stays silent.
    if (!v)
        post("hugeFlowActionStatus");
}

int ConfigurationCenter::initAdvertPlayTimeLimit()
{
    // The key says "Load" where the method says "Play"; getter and setter must go on using the
    // same one. The field is refreshed as for the upload interval.
    const int value = getIntValueInUserInfoPathWithValueKey(QStringLiteral("initAdvertLoadTimeLimit"), 3);
    set(m_initAdvertPlayTimeLimit, value);
    return value;
}

void ConfigurationCenter::setInitAdvertPlayTimeLimit(int v)
{
    set(m_initAdvertPlayTimeLimit, v);
    setIntValueInUserInfoPathWithValueKey(QStringLiteral("initAdvertLoadTimeLimit"), v);
}

double ConfigurationCenter::playURLsExpiringTimeInterval()
{
    // In the debug case the period comes from the user defaults, where turning debug mode on
    // writes 5. The settings file is not touched, so the normal value returns as soon as the
    // switch is off.
    if (isDebugTheftproofURL()) {
        const double period = debugDefaults().doubleForKey(QStringLiteral("Debug_TheftproofUrlVaildPeriod"));
        set(m_playURLsExpiringTimeInterval, period);
        return period;
    }
    const double value =
        getDoubleValueInUserInfoPathWithValueKey(QStringLiteral("playURLsExpiringTimeInterval"), 18000.0);
    set(m_playURLsExpiringTimeInterval, value);
    return value;
}

void ConfigurationCenter::setPlayURLsExpiringTimeInterval(double v)
{
    set(m_playURLsExpiringTimeInterval, v);
    if (isDebugTheftproofURL()) {
        debugDefaults().setDouble(v, QStringLiteral("playURLsExpiringTimeInterval"));
        return;
    }
    setDoubleValueInUserInfoPathWithValueKey(QStringLiteral("playURLsExpiringTimeInterval"), v);
}

bool ConfigurationCenter::showRurodAvuvu()
{
    // Under the master switch the answer is true whatever is stored. The field follows, but the
    // file keeps the user's value for the time after debugging.
    if (debugMasterOn()) {
        set(m_showRurodAvuvu, true);
        return true;
    }
    const bool value = getBoolValueInUserInfoPathWithValueKey(QStringLiteral("kShowRurodAvuvu"), false);
    set(m_showRurodAvuvu, value);
    return value;
}

void ConfigurationCenter::setShowRurodAvuvu(bool v)
{
    set(m_showRurodAvuvu, v);
    setBoolValueInUserInfoPathWithValueKey(QStringLiteral("kShowRurodAvuvu"), v);
}

// ---------------------------------------------------------------- legacy user id

QString ConfigurationCenter::getUserIDFormUniversalLocation()
{
    std::lock_guard guard(m_settingsLock);
    // Reads the file directly and not through readSetting(), so a missing id is not written back
    // as a default. The result is an empty text, not a null one, when there is no id or it is not
    // a text.
    const QVariant value = readDictionary(userSettingsFilePath()).value_or(QVariantMap()).value(QStringLiteral("userID"));
    return isText(value) ? value.toString() : QStringLiteral("");
}

void ConfigurationCenter::saveUserID(const QString& userID)
{
    // A null, empty or blank id is ignored and the stored one stays, so this method cannot be used
    // to clear the id.
    if (userID.isNull() || StringAdditions::isEmptyOrWhitespace(userID)
        || StringAdditions::isWhitespaceAndNewlines(userID))
        return;
    writeSetting(userSettingsFilePath(), QStringLiteral("userID"), userID);
}

// ---------------------------------------------------------------- previous version

std::optional<QVariantMap> ConfigurationCenter::getPrevVersionDictFormUniversalLocation()
{
    // The same lock guards both files, so this read does not fall into the middle of a write by
    // setPrevVersion() or setPrevPartner().
    std::lock_guard guard(m_settingsLock);
    return readDictionary(prevVersionFilePath());
}

QString ConfigurationCenter::prevVersion()
{
    const QVariant stored = getPrevVersionDictFormUniversalLocation().value_or(QVariantMap()).value("prevVersion");
    // Any valid entry wins, even an empty text. Otherwise the user defaults are asked, under a key
    // that differs between tablet and phone. The value found there is returned but not copied into
    // the file.
    if (stored.isValid())
        return stored.toString();
    return platform::UserDefaults::standard().stringForKey(
        isTablet() ? QStringLiteral("previous software version") : QStringLiteral("CFBundleVersion"));
}

void ConfigurationCenter::setPrevVersion(const QString& v)
{
    // A null version removes the entry, after which prevVersion() goes back to the user defaults.
    // The partner in the same file is kept.
    writeSetting(prevVersionFilePath(), QStringLiteral("prevVersion"), v.isNull() ? QVariant() : QVariant(v));
}

QString ConfigurationCenter::prevPartner()
{
    const QVariant stored = getPrevVersionDictFormUniversalLocation().value_or(QVariantMap()).value("prevPartner");
    // Works like prevVersion(): the file first, then the user defaults under the key for this kind
    // of device.
    if (stored.isValid())
        return stored.toString();
    return platform::UserDefaults::standard().stringForKey(
        isTablet() ? QStringLiteral("previous partner") : QStringLiteral("APP_PUBLISH_PARTNER"));
}

void ConfigurationCenter::setPrevPartner(const QString& v)
{
    // Shares the file with the version, so both setters rely on writeSetting() to preserve the
    // other's entry.
    writeSetting(prevVersionFilePath(), QStringLiteral("prevPartner"), v.isNull() ? QVariant() : QVariant(v));
}
