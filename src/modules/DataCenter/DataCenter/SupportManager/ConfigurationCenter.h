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
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkStatus.h"

#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {
class UserDefaults;
}

// What a large play, download or upload needs before it starts: nothing (not
// on the cellular network), the user's consent asked now, nothing but a note
// (the user allowed it), or nothing at all while the question is on screen.
enum class HugeFlowAlertStyle { NotCellular = 0, AskNow = 1, GoAhead = 2, AlertShowing = 3 };

class ConfigurationCenter : public m9::GuardedSingleton<ConfigurationCenter> {
    friend class m9::GuardedSingleton<ConfigurationCenter>;

public:
    // Seconds between 1970-01-01 and the reference date 2001-01-01 (UTC).
    static constexpr double kReferenceDateOffset = 978307200.0;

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
    // In debug mode a test address may be answered instead.
    QString urlBase() const;
    void setUrlBase(const QString& v) { set(m_urlBase, v); }
    QString urlBase_yule() const;
    void setUrlBase_yule(const QString& v) { set(m_urlBase_yule, v); }
    QString subscribeUrlBase() const;
    void setSubscribeUrlBase(const QString& v) { set(m_subscribeUrlBase, v); }
    QString openAPIUrlBase() const;
    void setOpenAPIUrlBase(const QString& v) { set(m_openAPIUrlBase, v); }
    QString dmUrlAction() const;
    void setDmUrlAction(const QString& v) { set(m_dmUrlAction, v); }
    QString dmUrlPlaying() const;
    void setDmUrlPlaying(const QString& v) { set(m_dmUrlPlaying, v); }
    QString logURLPlayingQuality() const;
    void setLogURLPlayingQuality(const QString& v) { set(m_logURLPlayingQuality, v); }
    QString logURLSearch() const { return get(m_logURLSearch); }
    void setLogURLSearch(const QString& v) { set(m_logURLSearch, v); }
    QString logURLScoreWall() const { return get(m_logURLScoreWall); }
    void setLogURLScoreWall(const QString& v) { set(m_logURLScoreWall, v); }
    QString advertUrlBase() const;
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
    // Switching debug mode on writes the debug defaults first.
    void setIsDebug(bool v);

    // ------------------------------------------------------------ operations
    // The open-API key of this edition (tablet or phone).
    QString getOpenApiKey() const;
    // "api_key=%@&plat=%@&partner=%@&sver=%@&poid=%@".
    QString getOpenAPIParamsString() const;
    static QString getVideoQualityDesc(int quality);
    // 0 no network, 1 Wi-Fi, 2 cellular.
    platform::NetworkStatus currentReachabilityStatus() const;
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

    // ------------------------------------------------------------ server switches
    // (ConfigurationCenter+Switches.cpp)
#define CONFIG_FIELD(Type, name, Setter)                  \
    Type name() const { return get(m_##name); }           \
    void Setter(const Type& v) { set(m_##name, v); }
    CONFIG_FIELD(int, limitVideoPlayMode, setLimitVideoPlayMode)
    CONFIG_FIELD(bool, shouldLoadVideoByLocalServer, setShouldLoadVideoByLocalServer)
    CONFIG_FIELD(int, maxLoadOadAdvertTime, setMaxLoadOadAdvertTime)
    CONFIG_FIELD(bool, isShowVideoAndPausAdvertVia3G, setIsShowVideoAndPausAdvertVia3G)
    CONFIG_FIELD(bool, carrierCooperationSHUnicomMasterSwitch, setCarrierCooperationSHUnicomMasterSwitch)
    CONFIG_FIELD(int, cacheDurationMinute, setCacheDurationMinute)
    CONFIG_FIELD(bool, isCMUBusinessChanged, setIsCMUBusinessChanged)
    CONFIG_FIELD(bool, carrierCooperationCNUnicomMasterSwitch, setCarrierCooperationCNUnicomMasterSwitch)
    CONFIG_FIELD(bool, showThemes, setShowThemes)
    CONFIG_FIELD(QString, rurodAvuvuIconUrl, setRurodAvuvuIconUrl)
    CONFIG_FIELD(QString, rurodAvuvuFeatureListWebUrl, setRurodAvuvuFeatureListWebUrl)
    CONFIG_FIELD(int, globalSearchScope, setGlobalSearchScope)
    CONFIG_FIELD(QString, globalSearchFilter, setGlobalSearchFilter)
    CONFIG_FIELD(bool, globalSearchIncludingUgc, setGlobalSearchIncludingUgc)
    CONFIG_FIELD(bool, isLimitedIP, setIsLimitedIP)
    CONFIG_FIELD(bool, shareEnable, setShareEnable)
    CONFIG_FIELD(bool, isAllow3GDownload, setIsAllow3GDownload)
    CONFIG_FIELD(bool, needsShow3GDownloadAlert, setNeedsShow3GDownloadAlert)
    CONFIG_FIELD(bool, severAutoUploadControl, setSeverAutoUploadControl)
    CONFIG_FIELD(bool, shouldRequestIPAnd3GInfoWhenNetworkBecomeAvaliable,
                 setShouldRequestIPAnd3GInfoWhenNetworkBecomeAvaliable)
    CONFIG_FIELD(bool, shouldRequestUpdateInfoWhenNetworkBecomeAvaliable,
                 setShouldRequestUpdateInfoWhenNetworkBecomeAvaliable)
    CONFIG_FIELD(bool, shouldSendStartupInfoWhenNetworkBecomeAvaliable,
                 setShouldSendStartupInfoWhenNetworkBecomeAvaliable)
    CONFIG_FIELD(bool, isShowing3GAlert, setIsShowing3GAlert)
    // Whether the version check got a readable answer: only then does the
    // update state say whether an update is offered.
    CONFIG_FIELD(bool, hasUpdateAnswer, setHasUpdateAnswer)
#undef CONFIG_FIELD

    // Fields that debug mode can override (ConfigurationCenter+Debug.cpp).
    bool isLoadAdvert() const;
    void setIsLoadAdvert(bool v) { set(m_isLoadAdvert, v); }
    bool isShowBannerAdvert() const;
    void setIsShowBannerAdvert(bool v) { set(m_isShowBannerAdvert, v); }
    bool isShowVideoAdvert() const;
    void setIsShowVideoAdvert(bool v) { set(m_isShowVideoAdvert, v); }
    bool isShowPauseAdvert() const;
    void setIsShowPauseAdvert(bool v) { set(m_isShowPauseAdvert, v); }
    bool playVideoOn3G() const;
    void setPlayVideoOn3G(bool v) { set(m_playVideoOn3G, v); }
    int updateState() const;
    void setUpdateState(int v) { set(m_updateState, v); }
    QString updateTip() const;
    void setUpdateTip(const QString& v) { set(m_updateTip, v); }
    QString updateUrl() const;
    void setUpdateUrl(const QString& v) { set(m_updateUrl, v); }
    QString latestVersion() const;
    void setLatestVersion(const QString& v) { set(m_latestVersion, v); }
    bool isDeubgUserGuidance() const;
    void setIsDeubgUserGuidance(bool v) { set(m_isDeubgUserGuidance, v); }

    // Applies a switch answer field by field; answers the change report.
    // With store2File the answer (local-server switch forced off) goes to the
    // cache file.
    QVariantMap storeNewRootControlResult(const QVariantMap& result, bool store2File);
    void storeGlobalGlobalSearchControlData(const QVariantMap& result);
    bool storeRootControlDataToFile(const QVariantMap& dict);
    std::optional<QVariantMap> restoreRootControlDataFromFile();
    static QString rootControlDataCachePath();
    // The older flat switch form.
    void storeRootControlResult(const QVariantMap& result);

    // Start-up answers, called by the parse operations on a worker thread.
    void storeIPAnd3GInfo(const QVariantMap& result, bool failed);
    void storeUpdateInfo(const QVariantMap& result, bool failed);
    void storeStartupInfo(const QVariantMap& result, bool failed);

    // Application life cycle and network changes.
    void registerApplicationNotifications();
    void didFinishLaunching();
    void didBecomeActive();
    void didResignActive();
    void didEnterBackground();
    void willEnterForeground() {}
    void networkStateDidChange();

    void reset3GDownloadControl();
    HugeFlowAlertStyle getHugeFlowActionAlertStyle();
    bool shouldProcessHugeFlowActionWhenWiFiTo3G();
    // Asks the user about cellular traffic; the callback gets the answer.
    // Nothing happens (and the callback is never called) while the alert is up.
    void showHugeAction3GAlertWithCallBack(std::function<void(bool)> callback);
    bool hasHugeFlowActionAlert() const;
    // The alert presenter (not owned; the UI layer sets it).
    class AlertPresenter;
    void setAlertPresenter(AlertPresenter* presenter);

    // ------------------------------------------------------------ debug overrides
    // (ConfigurationCenter+Debug.cpp)
    void resetDefaultDebugServerUrlForAll();
    void resetDefaultDebugServerUrlForIPad();
    void resetDefaultDebugServerUrlForIPhone();
    void resetMasterSwitch();
    bool playerStreamDebugSwitch() const;
    int playerStreasmType() const;
    bool noLimitDownloadSwitch() const;
    bool isMonitorPlayerRequestTime() const;
    bool isDebugPlayerReqortLog() const;
    bool isDebugTheftproofURL() const;
    bool isDebugPlayerIPLimit() const;
    QString theftproofUrlTestDomainStr() const;
    QString dmUrlActionTest() const;
    QString dmUrlPlayingTest() const;
    QString logURLPlayingQualityTest() const;
    QString advertCacheListUrl() const;
    QString replacVideoURLDomainForDebugTheftproofURL(const QString& url) const;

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
    // The switch defaults of every launch, then the cached switches.
    void loadSwitchDefaults();
    // Sends, with a network, every start-up request still pending.
    void sendPendingStartupRequests();
    // A start-up request ended: one the service gave no answer to is asked
    // again once it answers again; any other end lets it go.
    void startupRequestEnded(const char* notification, const platform::Notification& note);
    // Debug mode with the master switch on.
    bool debugMasterOn() const;
    static platform::UserDefaults& debugDefaults();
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

    // Server switches and start-up answers.
    int m_limitVideoPlayMode = 0;
    bool m_shouldLoadVideoByLocalServer = false;
    int m_maxLoadOadAdvertTime = 0;
    bool m_isShowVideoAndPausAdvertVia3G = false;
    bool m_carrierCooperationSHUnicomMasterSwitch = true;
    int m_cacheDurationMinute = 1440;
    bool m_isCMUBusinessChanged = false;
    bool m_carrierCooperationCNUnicomMasterSwitch = true;
    bool m_showThemes = false;
    QString m_rurodAvuvuIconUrl, m_rurodAvuvuFeatureListWebUrl;
    int m_globalSearchScope = -1;
    QString m_globalSearchFilter = QStringLiteral("");
    bool m_globalSearchIncludingUgc = false;
    bool m_isLimitedIP = false;
    bool m_shareEnable = false;
    bool m_isAllow3GDownload = false;
    bool m_needsShow3GDownloadAlert = true;
    bool m_severAutoUploadControl = false;
    bool m_shouldRequestIPAnd3GInfoWhenNetworkBecomeAvaliable = false;
    bool m_shouldRequestUpdateInfoWhenNetworkBecomeAvaliable = false;
    bool m_shouldSendStartupInfoWhenNetworkBecomeAvaliable = false;
    bool m_isShowing3GAlert = false;
    bool m_hasUpdateAnswer = false;
    bool m_isLoadAdvert = true;
    bool m_isShowBannerAdvert = true;
    bool m_isShowVideoAdvert = true;
    bool m_isShowPauseAdvert = true;
    bool m_playVideoOn3G = true;
    int m_updateState = 0;
    QString m_updateTip, m_updateUrl, m_latestVersion;
    bool m_isDeubgUserGuidance = false;
    bool m_hasHugeFlowActionAlert = false;
    AlertPresenter* m_alertPresenter = nullptr;
    std::vector<platform::ObserverToken> m_applicationObservers;
    // The owner of the start-up requests kept to be asked again.
    platform::Guard m_startupGuard;

    // Copies of four settings, kept in memory by their getters and setters.
    double m_uploadTimeInterval = 60.0;
    int m_initAdvertPlayTimeLimit = 3;
    double m_playURLsExpiringTimeInterval = 18000.0;
    bool m_showRurodAvuvu = false;
};

// Shows the cellular-traffic alert for the configuration: a title, a
// message and buttons in order (the last one cancels); `pressed` gets the
// index of the button the user chose. The UI layer provides it.
class ConfigurationCenter::AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual void showAlert(const QString& title, const QString& message, const QStringList& buttons,
                           std::function<void(int)> pressed) = 0;
};

inline constexpr const char* kNotificationGotRootControlData = "kNotificationGotRootControlData";
inline constexpr const char* kNotificationGotCarrierCooperationSwitch = "kNotificationGotCarrierCooperationSwitch";
inline constexpr const char* kNotificationClientShouldReload = "kNotificationClientShouldReload";
