#pragma once
// The carrier cooperation: for subscribers of the partner operator who have
// ordered its monthly video package, a video address is exchanged for the
// operator's free-traffic address before the player or the download engine
// uses it. The manager keeps the subscriber record, decides for each caller
// whether an address must be converted, converts it through the operator
// requests, caches the results for 1800 s and answers every waiting caller
// with one named event ("kNotificationMobilePhoneUpdateChinaUnicomUrlFinishNotification").
//
// Dormant until startService(): unstarted, the master switch stays off and
// every address is used unchanged (shouldRequestCUUrl NO, judgement 0).
//
// Two operator programmes are served: the national one (carrier 2) and the
// regional one with a partner site for login and ordering (carrier 1).
// The refresh of the number and package state lives in
// CarrierCooperationManager+Refresh.cpp, the package offers and order pages
// in CarrierCooperationManager+Offers.cpp.
//
// Main thread only; the waiting list has a lock of its own besides.
#include "modules/CarrierCooperation/CarrierCooperation/MobilePhoneItem.h"
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/Utility/Classes/M9/Singleton.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// Posted after every failure broadcast (no object, no payload).
inline constexpr const char* kNotificationMobilePhoneUrlUpdateFinish = "kNotificationMobilePhoneUrlUpdateFinish";
// After every carrier decision: {"carrier": code}.
inline constexpr const char* kNotificationDidGotCarrierType = "kNotificationDidGotCarrierType";
// At the end of a refresh; object: the current record.
inline constexpr const char* kNotificaitonMobilePhoneSubscribeStateUpdateFinsih =
    "kNotificaitonMobilePhoneSubscribeStateUpdateFinsih";
// The purchase dialogue of the application.
inline constexpr const char* kShowPurchaseDialogNotification = "ShowPurchaseDialogNotification";
inline constexpr const char* kClosePurchaseDialogNotification = "KClosePurchaseDialogNotification";
inline constexpr const char* kCUPurchaseDialogDidCloseNotification = "kCUPurchaseDialogDidCloseNotification";
// Results of the operator's pages: {"key": "Success"} or no payload.
inline constexpr const char* kCUMSubscribeFinished = "kCUMSubscribeFinished";
inline constexpr const char* kCUMDissubscribeFinished = "kCUMDissubscribeFinished";
inline constexpr const char* kCUMChargeFinished = "kCUMChargeFinished";

class M9AlertView;

class CarrierCooperationManager : public QMPlayerCarrierService,
                                  public m9::PlainSingleton<CarrierCooperationManager> {
    friend class m9::PlainSingleton<CarrierCooperationManager>;

public:
    // Failure reasons carried as "failedReason".
    enum FailedReason {
        ReasonConverted = 0,
        ReasonNotSubscriber = 1,
        ReasonNoNumber = 2,
        ReasonNoPackageState = 3,
        ReasonOrderFailed = 4,
        ReasonDeclined = 5,
        ReasonConversionFailed = 6,
    };
    // Seconds a cached conversion stays valid.
    static constexpr double kCacheLifetime = 1800.0;

    // ------------------------------------------------------------ service
    void startService();
    void endService();
    bool isStarted() const { return !m_observers.empty(); }

    // ------------------------------------------------------------ callers (QMPlayerCarrierService)
    bool shouldRequestCUUrl() const override;
    CarrierUrlWait judgeToWaitChinaUnicomUrlNotificationWithUrl(const QString& url, const QString& title) override;
    // The converted address stored less than 1800 s ago (the empty text for a
    // cached failure); a null text when none.
    QString getCachedFinalUrlByOriUrl(const QString& url) const override;
    void removeCachedFinalUrlForUrl(const QString& url) override;
    // failedReason 0 with a converted address, 3 without.
    void postUpdateUrlFinishNotificationWithUrl(const QString& url, const QString& finalUrl);
    void showPlayCUUrlWeakTip() override;
    void showDownloadCUUrlWeakTip() override;
    void showEnterPersonalCenterToSubscribeWeakTip() override;
    CarrierSubscribeState mobilePhoneSubscribeState() const override;

    MobilePhoneItemPtr currentMobilePhoneItem() const { return m_current; }
    MobilePhoneItemPtr lastLoginedMobielPhoneItem() const { return m_lastLogined; }
    int getCurrentCarrier() const;
    bool shouldShowCarrierInfoInUserSpace() const;
    bool shouldIgnore3GAlert() const;
    void requestSubscribeStateWithoutCache();
    void clearCache();

    // ------------------------------------------------------------ state
    bool carrierMasterSwitch() const { return m_masterSwitch; }
    bool isCarrierSupportCNUnicom() const { return m_supportNational; }
    bool isCarrierSupportSHUnicom() const { return m_supportRegional; }
    bool isCUMBusinessChanged() const { return m_businessChanged; }
    bool isUpdatingMobilePhoneNumberAndSubscribeState() const { return m_updating; }
    bool isRequestingSubcribeForChinaUnicom() const { return m_requestingSubscribe; }
    bool shouldGetNumFromSms() const { return m_getNumFromSms; }
    bool shouldGetResultWithoutCache() const { return m_withoutCache; }
    QString ipInfo() const { return m_ipInfo; }
    // The waiting list: {"videoUrl", "videoTitle"} per address.
    QVariantList urlsShouldRequest() const;
    int urlFailedReason() const { return m_urlFailedReason; }
    // The open offer or result alert, if any (tests tap its buttons).
    M9AlertView* currentAlert() const;

    // ------------------------------------------------------------ waiting list and conversion
    void urlArrayAddObject(const QString& url, const QString& title);
    void urlArrayRemoveObject(const QString& url);
    void resetUrlArray();
    void requestFinalUrlWithUrl(const QString& url, const QString& title);
    void cacheFinalUrl(const QString& url, const QString& finalUrl);
    // Answers every waiting address with `reason`, empties the list and posts
    // "kNotificationMobilePhoneUrlUpdateFinish".
    void failWaitingUrls(int reason);
    void checkAndPostAllUrlRequestFailedNotification();
    static bool isLiveUrl(const QString& url);

    // ------------------------------------------------------------ server switches and life cycle
    void didGetCarrierCooperationSwitch();
    void networkDidChange();
    void willEnterForeground();
    void didEnterBackground();

    // ------------------------------------------------------------ refresh
    void startUpdating();
    bool shouldStartRefreshMobileInfo() const;
    void getCUMServiceProvider();
    void finishUpdateCurrentCarrier();
    void startUpdateMobilePhoneNumber();
    void updateMobilePhoneNumber();
    void finishUpdateCurrentCarrierWithMobilePhoneNumber(const QString& number, bool requestFailed);
    void finishUpdateCurrentCarrierNumberButNoResult();
    bool shouldShowLoginFailedAlert() const;
    void didGetCUMMobilePhoneNumberFromSms(const QVariantMap& payload);
    void cancelGetCUMMobilePhoneNumberFromSms();
    void requestSubscribeState();
    void finishUpdateSubscribeState();
    void postCheckPhoneSubscribeStateFinishUpdateNotifciaton();
    // The local cache in the user defaults.
    bool hasBeenCUM() const;
    void setCUM(bool value);
    bool isCUMSimCard() const;
    QString getLocalNumer() const;
    QString getEncryptedLocalNumer() const;
    void setLocalNumber(const QString& number, const QString& encrypted);
    bool isLocalNumberExpired();
    CarrierSubscribeState getLocalNumberSubscribe() const;
    void setLocalNumberSubscribe(CarrierSubscribeState state);
    bool isLocalNumberSubscribeExpired() const;
    void getResultWithoutCache(bool value) { m_withoutCache = value; }
    void showMobilePhoneUserLoginSuccessAlert();
    void showLoginSuccessAlert();
    void showLoginFaliedAlert();
    void showRequireCUSHAnd3GAlert();

    // ------------------------------------------------------------ offers
    bool shouldRequestSubscribe() const;
    void requestSubscribe();
    void requestSubscribeForCUShangHai();
    void showMobilePhoneSubscribeStateAlert();
    void showCUSHSubscribeConfirmAlertView();
    void subscribeCUSH();
    void didSubscribeCUShangHai();
    // A response item, or null when the user declined.
    void didFailToSubscribeCUShangHai(const ResponseItemPtr& response);
    void showBuySuccessAlert();
    void showBuyFailAlert();
    void requestSubscribeForCUM();
    void showCUMSubscribeAlert();
    void showCUMSubscribeViewController();
    void closeCUMSubscribeViewController();
    // `closed`: the dialogue's closing event arrived (false: no event).
    void didGetCUMSubscribeResult(bool closed);
    bool shouldShowChinaUnicomAlert() const;
    void showChinaUnicomAlert();
    void openCUMSubscribingPage();
    void openCUMDissubscribingPage();
    void openCUMChargingPage();
    void openCUMGettingPhoneNoPage();
    void CUMSubscribeRequestFinish(const QVariantMap& payload);
    void cancelCUMSubscribeRequest();
    void CUMDissubscribeRequestFinish(const QVariantMap& payload);
    void cancelCUMDissubscribeRequest();
    void CUMChargingRequestFinish(const QVariantMap& payload);
    void cancelCUMChargingRequest();
    // The action address that opens an operator page in the in-app browser.
    static QString operatorPageActionUrl(const QString& pageAddress, const QString& title);

    ~CarrierCooperationManager() override;

private:
    CarrierCooperationManager();

    int networkState() const;
    bool isCellular() const { return networkState() == 2; }
    void requestIPAddress();
    void convertWaitingUrls();
    void sendConversion(const QString& url, const QString& title, const QString& redirected);
    void fetchLiveRedirect(const QString& url, const QString& title);
    void didGetFinalUrl(const ResponseItemPtr& response);
    void didFailToGetFinalUrl(const ResponseItemPtr& response);
    // Toasts of 5 s.
    void showTip(const QString& message, const QString& details);
    static QString nationalPackageTip();
    void showAlert(M9AlertView* alert);
    void requestNationalSubscribeState();
    void requestRegionalSubscribeState();
    void getMobilePhoneNoForCUMFromNet();
    void getCUShangHaiMobilePhoneNumber();
    void getShangHaiNetMobilePhone();
    void showRetryAlert(std::function<void()> onCancel, std::function<void()> onRetry);
    void pageResult(const QVariantMap& payload, CarrierSubscribeState state, const char* finishedEvent);
    void pageCancelled(const char* finishedEvent, bool failWaiting);
    void openOperatorPage(const QString& path, const QString& pageAddress, const QString& title);
    QString monthStamp() const;
    QString dayStamp() const;
    RequestItemPtr makeItem();

    platform::Guard m_guard;
    std::vector<platform::ObserverToken> m_observers;
    MobilePhoneItemPtr m_current;
    MobilePhoneItemPtr m_lastLogined;
    bool m_masterSwitch = false;
    bool m_supportNational = false;
    bool m_supportRegional = false;
    bool m_businessChanged = false;
    bool m_updating = false;
    bool m_withoutCache = false;
    bool m_getNumFromSms = true;
    bool m_showLoginWeakTip = true;
    bool m_requestingSubscribe = false;
    bool m_notShowRegionalOffer = false;
    bool m_numberSubscribeExpire = false;
    int m_retryCount = 0;
    int m_phoneRequestID = 0;
    int m_urlFailedReason = 0;
    QString m_ipInfo;
    std::optional<QDateTime> m_lastShowMobileSubscribeDate;
    std::optional<QDateTime> m_lastShowLoginAlertDate;
    mutable std::mutex m_arrayLock;
    QVariantList m_urls;
    QVariantMap m_finalUrls; // source address -> {"finalUrl", "kGenerateDate" (seconds)}
    QPointer<M9AlertView> m_alert;
};
