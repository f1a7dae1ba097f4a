#pragma once
// Who the client is and where the services are: identity of the installation
// and device, base addresses, the open-API key and common query text, the
// network state, the SIM card's carrier, launch time and wake-up mode; and
// the user's settings file "UserIDFile" with the previous-version file
// "PreVersionFile" (ConfigurationCenter+UserSettings.cpp).
//
// Parse operations on the request engine's workers read and write this object
// while the main thread does too: every field is guarded by the object's
// lock, and every settings call reads, changes and writes its file under the
// settings lock, so no update of one thread is lost to another.
#include "modules/Utility/Classes/M9/Singleton.h"

#include <QString>
#include <QTimeZone>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <optional>

class ConfigurationCenter : public m9::GuardedSingleton<ConfigurationCenter> {
    friend class m9::GuardedSingleton<ConfigurationCenter>;

public:
    static ConfigurationCenter& sharedCenter() { return sharedInstance(); }

    // ------------------------------------------------------------ identity
    QString deviceUniqueID() const { return get(m_deviceUniqueID); }
    void setDeviceUniqueID(const QString& v) { set(m_deviceUniqueID, v); }
    QString hardwarePlatform() const { return get(m_hardwarePlatform); }
    void setHardwarePlatform(const QString& v) { set(m_hardwarePlatform, v); }
    QString appVersion() const { return get(m_appVersion); }
    void setAppVersion(const QString& v) { set(m_appVersion, v); }
    QString systemVersion() const { return get(m_systemVersion); }
    void setSystemVersion(const QString& v) { set(m_systemVersion, v); }
    QString partnerID() const { return get(m_partnerID); }
    void setPartnerID(const QString& v) { set(m_partnerID, v); }
    QString productID() const { return get(m_productID); }
    void setProductID(const QString& v) { set(m_productID, v); }
    QString plat() const { return get(m_plat); }
    void setPlat(const QString& v) { set(m_plat, v); }
    QString from() const { return get(m_from); }
    void setFrom(const QString& v) { set(m_from, v); }
    QString poid() const { return get(m_poid); }
    void setPoid(const QString& v) { set(m_poid, v); }
    bool isNewUser() const { return get(m_isNewUser); }
    void setIsNewUser(bool v) { set(m_isNewUser, v); }

    // ------------------------------------------------------------ addresses
    QString urlBase() const { return get(m_urlBase); }
    void setUrlBase(const QString& v) { set(m_urlBase, v); }
    QString urlBase_yule() const { return get(m_urlBase_yule); }
    void setUrlBase_yule(const QString& v) { set(m_urlBase_yule, v); }
    QString subscribeUrlBase() const { return get(m_subscribeUrlBase); }
    void setSubscribeUrlBase(const QString& v) { set(m_subscribeUrlBase, v); }
    QString openAPIUrlBase() const { return get(m_openAPIUrlBase); }
    void setOpenAPIUrlBase(const QString& v) { set(m_openAPIUrlBase, v); }
    QString dmUrlAction() const { return get(m_dmUrlAction); }
    void setDmUrlAction(const QString& v) { set(m_dmUrlAction, v); }
    QString dmUrlPlaying() const { return get(m_dmUrlPlaying); }
    void setDmUrlPlaying(const QString& v) { set(m_dmUrlPlaying, v); }
    QString logURLPlayingQuality() const { return get(m_logURLPlayingQuality); }
    void setLogURLPlayingQuality(const QString& v) { set(m_logURLPlayingQuality, v); }
    QString logURLSearch() const { return get(m_logURLSearch); }
    void setLogURLSearch(const QString& v) { set(m_logURLSearch, v); }
    QString logURLScoreWall() const { return get(m_logURLScoreWall); }
    void setLogURLScoreWall(const QString& v) { set(m_logURLScoreWall, v); }
    QString advertUrlBase() const { return get(m_advertUrlBase); }
    void setAdvertUrlBase(const QString& v) { set(m_advertUrlBase, v); }

    // ------------------------------------------------------------ carrier, wake-up, clocks
    QString providerName() const { return get(m_providerName); }
    void setProviderName(const QString& v) { set(m_providerName, v); }
    QString providerMobileNetworkCode() const { return get(m_providerMobileNetworkCode); }
    void setProviderMobileNetworkCode(const QString& v) { set(m_providerMobileNetworkCode, v); }
    QString providerMobieCountryCode() const { return get(m_providerMobieCountryCode); }
    void setProviderMobieCountryCode(const QString& v) { set(m_providerMobieCountryCode, v); }
    int applicationWakeUpMode() const { return get(m_applicationWakeUpMode); }
    void setApplicationWakeUpMode(int v) { set(m_applicationWakeUpMode, v); }
    QString sourceApplication() const { return get(m_sourceApplication); }
    void setSourceApplication(const QString& v) { set(m_sourceApplication, v); }
    double timeIntervalSinceLastResignActive() const { return get(m_timeIntervalSinceLastResignActive); }
    void setTimeIntervalSinceLastResignActive(double v) { set(m_timeIntervalSinceLastResignActive, v); }
    double timeDifferenceFromServer() const { return get(m_timeDifferenceFromServer); }
    void setTimeDifferenceFromServer(double v) { set(m_timeDifferenceFromServer, v); }
    bool isDebug() const { return get(m_isDebug); }
    void setIsDebug(bool v) { set(m_isDebug, v); }

    // ------------------------------------------------------------ operations
    // The open-API key of this edition (tablet or phone).
    QString getOpenApiKey() const;
    // "api_key=%@&plat=%@&partner=%@&sver=%@&poid=%@".
    QString getOpenAPIParamsString() const;
    static QString getVideoQualityDesc(int quality);
    // 0 no network, 1 Wi-Fi, 2 cellular.
    int currentReachabilityStatus() const;
    // "1" on Wi-Fi, else "2".
    QString getInitNetWorkParams() const;
    void startReachabilityNotifier();
    void stopReachablityNotifier();
    void updateSimCardInfo();

    // Seconds since 2001-01-01 00:00:00 UTC; the first call fixes it.
    static double applicationLaunchTimestamp();
    static void setupApplicationLaunchTimestamp();
    static double applicationLaunchTimestampSince1970();
    // The wall-clock time of the device's zone as the same instant's wall
    // clock in `timeZone`; the empty text when the text does not parse.
    static QString convertLocalDateStringInDifferentTimeZoneWithDateString(const QString& dateString,
                                                                            const QString& dateFormat,
                                                                            const QTimeZone& timeZone);

    QString getDeviceUniqueID() const;
    QString userID() const { return getDeviceUniqueID(); }
    int userIDGenerateType() const;
    QString oldUserID();

    // Reads identity and addresses from the bundle and the device again.
    void load();

    // ------------------------------------------------------------ settings file
    QString getStringValueInUserInfoPathWithValueKey(const QString& key, const QString& defaultValue);
    // A null text removes the key.
    void setStringValueInUserInfoPathWithValueKey(const QString& key, const QString& value);
    bool getBoolValueInUserInfoPathWithValueKey(const QString& key, bool defaultValue);
    void setBoolValueInUserInfoPathWithValueKey(const QString& key, bool value);
    int getIntValueInUserInfoPathWithValueKey(const QString& key, int defaultValue);
    void setIntValueInUserInfoPathWithValueKey(const QString& key, int value);
    double getDoubleValueInUserInfoPathWithValueKey(const QString& key, double defaultValue);
    void setDoubleValueInUserInfoPathWithValueKey(const QString& key, double value);

    bool wantReceivePush();
    void setWantReceivePush(bool v);
    QString pushStartHour();
    void setPushStartHour(const QString& v);
    QString pushEndHour();
    void setPushEndHour(const QString& v);
    bool shouldDisableAutoLockDuringDownload();
    void setShouldDisableAutoLockDuringDownload(bool v);
    bool shouldShowAutoLockTip();
    void setShouldShowAutoLockTip(bool v);
    int defaultDownloadQuality();
    void setDefaultDownloadQuality(int v);
    bool shouldAllowAutoUpload();
    void setShouldAllowAutoUpload(bool v);
    bool onlyUploadViaCharging();
    void setOnlyUploadViaCharging(bool v);
    bool onlyUploadViaWifi();
    void setOnlyUploadViaWifi(bool v);
    double uploadTimeInterval();
    void setUploadTimeInterval(double v);
    bool shouldAutoPlayInWiFi();
    void setShouldAutoPlayInWiFi(bool v);
    bool shouldSkipHeadAndTail();
    void setShouldSkipHeadAndTail(bool v);
    bool shouldAutoPlayNextVideo();
    void setShouldAutoPlayNextVideo(bool v);
    int defaultPlayQuality();
    void setDefaultPlayQuality(int v);
    bool shouldAllowHugeFlowActionVia3G();
    void setShouldAllowHugeFlowActionVia3G(bool v);
    bool shouldShowHugeFlowActionAlert();
    void setShouldShowHugeFlowActionAlert(bool v);
    bool isShowInitPicAdvert();
    void setIsShowInitPicAdvert(bool v);
    int initAdvertPlayTimeLimit();
    void setInitAdvertPlayTimeLimit(int v);
    bool shouldNotShowCarrierSubscribeAlert();
    void setShouldNotShowCarrierSubscribeAlert(bool v);
    double playURLsExpiringTimeInterval();
    void setPlayURLsExpiringTimeInterval(double v);
    bool showRurodAvuvu();
    void setShowRurodAvuvu(bool v);

    // The legacy user id of earlier versions ("userID"); the empty text when absent.
    QString getUserIDFormUniversalLocation();
    // Ignores absent and blank values.
    void saveUserID(const QString& userID);
    // "App_Uid" of Documents/App_Info.plist, or the empty text.
    static QString getUserIDFromIPhone();

    std::optional<QVariantMap> getPrevVersionDictFormUniversalLocation();
    QString prevVersion();
    void setPrevVersion(const QString& v);
    QString prevPartner();
    void setPrevPartner(const QString& v);

    static QString userSettingsFilePath();
    static QString prevVersionFilePath();

private:
    ConfigurationCenter();
    ~ConfigurationCenter() = default;

    template <class T>
    T get(const T& field) const
    {
        std::lock_guard guard(m_fieldsLock);
        return field;
    }
    template <class T>
    void set(T& field, const T& value)
    {
        std::lock_guard guard(m_fieldsLock);
        field = value;
    }

    static bool isTablet();
    bool isLegacySystem() const;
    // Typed access to a settings file: `convert` answers the stored value or
    // nothing when it does not count; nothing stores `defaultValue`.
    QVariant readSetting(const QString& path, const QString& key, const QVariant& defaultValue,
                         const std::function<bool(const QVariant&)>& counts);
    void writeSetting(const QString& path, const QString& key, const QVariant& value);

    mutable std::mutex m_fieldsLock;
    // One lock for every read-modify-write of the settings files.
    std::mutex m_settingsLock;

    QString m_deviceUniqueID, m_hardwarePlatform, m_appVersion, m_systemVersion, m_partnerID, m_productID, m_plat,
        m_from, m_poid;
    bool m_isNewUser = false;
    QString m_urlBase, m_urlBase_yule, m_subscribeUrlBase, m_openAPIUrlBase, m_dmUrlAction, m_dmUrlPlaying,
        m_logURLPlayingQuality, m_logURLSearch, m_logURLScoreWall, m_advertUrlBase;
    QString m_providerName, m_providerMobileNetworkCode, m_providerMobieCountryCode;
    int m_applicationWakeUpMode = 0;
    QString m_sourceApplication;
    double m_timeIntervalSinceLastResignActive = 0;
    double m_timeDifferenceFromServer = 0;
    bool m_isDebug = false;

    // Copies of four settings, kept in memory by their getters and setters.
    double m_uploadTimeInterval = 60.0;
    int m_initAdvertPlayTimeLimit = 3;
    double m_playURLsExpiringTimeInterval = 18000.0;
    bool m_showRurodAvuvu = false;
};
