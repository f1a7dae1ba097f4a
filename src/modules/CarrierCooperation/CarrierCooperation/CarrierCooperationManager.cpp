/*
 * Connects the manager to the notifications that drive a refresh, and turns video addresses into
 * carrier addresses. A server switch, a network change or a return to the foreground can start a
 * refresh, and its end converts or fails the addresses in m_urls. A caller offers an address
 * through judgeToWaitChinaUnicomUrlNotificationWithUrl, which answers from the cache, sends a
 * conversion, or queues the address until the refresh ends. A conversion's answer takes the
 * address off the list and posts the result. m_current is the record being refreshed and
 * m_lastLogined the last one with a number. startService registers the handlers; endService
 * cancels requests and delayed calls and drops them.
 */
#include "modules/CarrierCooperation/CarrierCooperation/CarrierCooperationManager.h"

#include "modules/CarrierCooperation/CarrierCooperation/DataCenter+CarrierNational.h"
#include "modules/CarrierCooperation/CarrierCooperation/DataCenter+CarrierRegional.h"
#include "modules/CarrierCooperation/CarrierCooperation/OAuthManager.h"
#include "modules/CarrierCooperation/Logging.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/Scheduler.h"
#include "platform/net/NetworkMonitor.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Identifies an entry in the waiting list. Adding and removing both compare this value, so an
// address is listed once.
const QString kCarrierVideoUrlKey = u"videoUrl"_s;
// Used both in the waiting list and as a parameter name of the national conversion request, so
// renaming it would also change what is sent.
const QString kCarrierVideoTitleKey = u"videoTitle"_s;
const QString kCarrierFinalUrlKey = u"finalUrl"_s;
// Holds the scheduler's time at which an entry was cached, from which getCachedFinalUrlByOriUrl
// works out its age.
const QString kCarrierGenerateDateKey = u"kGenerateDate"_s;

} // namespace

CarrierCooperationManager::CarrierCooperationManager()
{
    // Starting from the last saved record makes a number and package state available before the
    // first refresh. The fallback keeps m_current from being null, which most methods here rely on
    // without testing.
    m_current = MobilePhoneItem::getLastLoginedMobilePhoneItem();
    if (!m_current)
        m_current = std::make_shared<MobilePhoneItem>();
    // Has no fallback and may stay null, which is why its users test the pointer before they read
    // it.
    m_lastLogined = MobilePhoneItem::getLastLoginedMobilePhoneItem();
}

CarrierCooperationManager::~CarrierCooperationManager()
{
    // Answers of requests and delayed calls still under way are dropped with
    // the guard. Neither the Data center nor the scheduler is called here: at
    // shutdown the last reference may go while the scheduler drops its calls.
    m_observers.clear();
}

// ------------------------------------------------------------ service

void CarrierCooperationManager::startService()
{
    // A second call must not register the handlers again, or each notification would be handled
    // twice.
    if (isStarted())
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto observe = [&](const QString& name, std::function<void(const platform::Notification&)> handler) {
        // The returned registration is kept so that endService and the destructor can drop it by
        // clearing the list. The handlers hold the manager as a bare pointer and must not outlive
        // it.
        m_observers.push_back(center.addObserver(name, nullptr, std::move(handler)));
    };
    const auto utf8 = [](const char* name) { return QString::fromUtf8(name); };
    observe(utf8(platform::kNetworkReachabilityChangedNotification), [this](const auto&) { networkDidChange(); });
    observe(utf8(kNotificationGotCarrierCooperationSwitch), [this](const auto&) { didGetCarrierCooperationSwitch(); });
    observe(platform::UIApplicationWillEnterForegroundNotification, [this](const auto&) { willEnterForeground(); });
    observe(platform::UIApplicationDidEnterBackgroundNotification, [this](const auto&) { didEnterBackground(); });
    observe(utf8(kCUMPhoneNumberFromSmsFinished),
            [this](const platform::Notification& n) { didGetCUMMobilePhoneNumberFromSms(n.userInfo); });
    observe(utf8(kCUMPhoneNumberFromSmsCanceled), [this](const auto&) { cancelGetCUMMobilePhoneNumberFromSms(); });
    observe(utf8(kCUPurchaseDialogDidCloseNotification), [this](const auto&) { didGetCUMSubscribeResult(true); });
    observe(utf8(kCUMSubscribeRequestingFinished),
            [this](const platform::Notification& n) { CUMSubscribeRequestFinish(n.userInfo); });
    observe(utf8(kCUMSubscribeRequestingCanceled), [this](const auto&) { cancelCUMSubscribeRequest(); });
    observe(utf8(kCUMDissubscribeRequestingFinished),
            [this](const platform::Notification& n) { CUMDissubscribeRequestFinish(n.userInfo); });
    observe(utf8(kCUMDissubscribeRequestingCanceled), [this](const auto&) { cancelCUMDissubscribeRequest(); });
    observe(utf8(kCUMChargingRequestingFinished),
            [this](const platform::Notification& n) { CUMChargingRequestFinish(n.userInfo); });
    observe(utf8(kCUMChargingRequestingCanceled), [this](const auto&) { cancelCUMChargingRequest(); });
}

void CarrierCooperationManager::endService()
{
    // Matches requests by the owner that makeItem gives them; the next line does the same for
    // delayed retries, which would otherwise still fire after the service has ended.
    DataCenter::sharedCenter().cancelDataRequest(RequestOwner(m_guard));
    platform::cancelPreviousPerformRequests(m_guard);
    m_observers.clear();
}

int CarrierCooperationManager::networkState() const
{
    return ConfigurationCenter::sharedCenter().currentReachabilityStatus();
}

RequestItemPtr CarrierCooperationManager::makeItem()
{
    // Requests are created through this method so that they carry the manager's owner. One made
    // without it would escape the cancel call in endService.
    return RequestItem::requestItemWithOwner(RequestOwner(m_guard));
}

// ------------------------------------------------------------ callers

bool CarrierCooperationManager::shouldRequestCUUrl() const
{
    if (!isCellular() || !m_masterSwitch)
        return false;
    const MobilePhoneItem& record = *m_current;
    // With a number the package state decides. Unknown also gives true, since the conversion path
    // asks for the state itself.
    if (record.hasNumber()) {
        switch (record.mobilePhoneSubscribeState) {
        case CarrierSubscribeState::Unknown:
        case CarrierSubscribeState::Subscribed:
        case CarrierSubscribeState::Cancelled:
            return true;
        case CarrierSubscribeState::NotSubscribed:
            if (record.currentCarrier == MobilePhoneItem::CarrierNational)
                return !ConfigurationCenter::sharedCenter().shouldNotShowCarrierSubscribeAlert();
            // A regional subscriber without a package is prompted at most once a day: 3600 seconds
            // after the last prompt the answer is false, from 86400 on it is true.
            if (record.currentCarrier == MobilePhoneItem::CarrierRegional && m_lastShowMobileSubscribeDate)
                return platform::Scheduler::shared().currentDate().toSecsSinceEpoch()
                           - m_lastShowMobileSubscribeDate->toSecsSinceEpoch()
                       >= 86400;
            return true;
        default:
            return false;
        }
    }
    // During a refresh the record may be half filled, so the last complete one gives the answer.
    if (m_updating)
        return m_lastLogined && m_lastLogined->hasNumber();
    // These are the two number states for which judgeToWaitChinaUnicomUrlNotificationWithUrl
    // starts a refresh. State 2, set for a SIM outside the programme, gives false.
    return record.mobilePhoneNumberState == -1 || record.mobilePhoneNumberState == 1;
}

// Decides what a caller should do with a video address. Requested means that the result comes
// later by notification, the two cached values mean that getCachedFinalUrlByOriUrl already holds
// an answer, and Unchanged means that the original address is to be used.
CarrierUrlWait CarrierCooperationManager::judgeToWaitChinaUnicomUrlNotificationWithUrl(const QString& url,
                                                                                    const QString& title)
{
    if (url.isEmpty() || !m_masterSwitch || !isCellular())
        return CarrierUrlWait::Unchanged;
    const QString name = title.isNull() ? u""_s : title;
    if (m_current->hasNumber()) {
        // Set before startUpdating, which may lead to the step that opens the SMS page. The switch
        // below reads the package state afterwards, because the call can replace it with the
        // cached one.
        m_getNumFromSms = true;
        startUpdating();
        switch (m_current->mobilePhoneSubscribeState) {
        case CarrierSubscribeState::Unknown:
            urlArrayAddObject(url, name);
            requestSubscribeState();
            return CarrierUrlWait::Requested;
        case CarrierSubscribeState::NotSubscribed:
            urlArrayAddObject(url, name);
            if (shouldRequestSubscribe()) {
                requestSubscribe();
                return CarrierUrlWait::Requested;
            }
            return CarrierUrlWait::Unchanged;
        case CarrierSubscribeState::Subscribed:
        case CarrierSubscribeState::Cancelled: {
            const QString cached = getCachedFinalUrlByOriUrl(url);
            // Null and empty differ here: null means no valid entry, so a conversion is needed,
            // while empty means that a conversion was made and gave no address.
            if (!cached.isNull())
                return cached.isEmpty() ? CarrierUrlWait::CachedEmpty : CarrierUrlWait::CachedReady;
            urlArrayAddObject(url, name);
            requestFinalUrlWithUrl(url, name);
            return CarrierUrlWait::Requested;
        }
        default:
            return CarrierUrlWait::Unchanged;
        }
    }
    if (m_updating) {
        // A running refresh goes through the list at its end, so queuing the address is enough.
        urlArrayAddObject(url, name);
        return CarrierUrlWait::Requested;
    }
    const int numberState = m_current->mobilePhoneNumberState;
    if (numberState == -1 || numberState == 1) {
        // Queued before the refresh starts, because startUpdating can end at once and fail the
        // waiting addresses. One added afterwards would miss that and get no notification.
        urlArrayAddObject(url, name);
        m_getNumFromSms = true;
        startUpdating();
        return CarrierUrlWait::Requested;
    }
    return CarrierUrlWait::Unchanged;
}

// Returns null if there is no entry or it is too old, and an empty but non-null string if the
// conversion gave nothing. Callers must test with isNull to tell these apart.
QString CarrierCooperationManager::getCachedFinalUrlByOriUrl(const QString& url) const
{
    const QVariantMap entry = m_finalUrls.value(url).toMap();
    if (entry.isEmpty())
        return {};
    const double stored = entry.value(kCarrierGenerateDateKey).toDouble();
    // An entry whose age equals the lifetime exactly already counts as expired. It is left in the
    // map and overwritten by the next conversion.
    if (platform::Scheduler::shared().now() - stored >= kCacheLifetime)
        return {};
    const QString finalUrl = entry.value(kCarrierFinalUrlKey).toString();
    return finalUrl.isNull() ? u""_s : finalUrl;
}

void CarrierCooperationManager::removeCachedFinalUrlForUrl(const QString& url)
{
    if (!url.isNull())
        m_finalUrls.remove(url);
}

// An empty result is stored as well, so the same address is not sent again while the entry lasts.
// Null is turned into empty, because null stands for "not cached".
void CarrierCooperationManager::cacheFinalUrl(const QString& url, const QString& finalUrl)
{
    m_finalUrls.insert(url, QVariantMap{{kCarrierFinalUrlKey, finalUrl.isNull() ? u""_s : finalUrl},
                                        {kCarrierGenerateDateKey, platform::Scheduler::shared().now()}});
}

void CarrierCooperationManager::clearCache()
{
    m_finalUrls.clear();
}

void CarrierCooperationManager::postUpdateUrlFinishNotificationWithUrl(const QString& url, const QString& finalUrl)
{
    // The reason is derived from the result alone: an empty address is reported as a missing
    // package state, any other as converted.
    postUpdateUrlFinishNotification(url, finalUrl, finalUrl.isEmpty() ? ReasonNoPackageState : ReasonConverted);
}

QString CarrierCooperationManager::nationalPackageTip()
{
    return u"红框内容统一为：您已开通Quma视频包月服务，在3G网络下观看、缓存视频不再收取额外流量费用。注：浏览页面、图片等消耗的流量按照用户套餐资费计算。"_s;
}

void CarrierCooperationManager::showTip(const QString& message, const QString& details)
{
    GrowlView::showGrowlViewSetting([&](GrowlView* toast) {
        toast->setMessage(message);
        toast->setDetails(details);
        toast->setDuration(5.0);
    });
}

void CarrierCooperationManager::showPlayCUUrlWeakTip()
{
    switch (getCurrentCarrier()) {
    case MobilePhoneItem::CarrierRegional:
        showTip(u"您正使用视频专享10元包月套餐"_s, u"看视频免流量"_s);
        break;
    case MobilePhoneItem::CarrierNational:
        showTip(QString(), nationalPackageTip());
        break;
    default:
        break;
    }
}

void CarrierCooperationManager::showDownloadCUUrlWeakTip()
{
    showPlayCUUrlWeakTip();
}

void CarrierCooperationManager::showEnterPersonalCenterToSubscribeWeakTip()
{
    showTip(QString(), u"进入个人空间可购买Quma联通视频包月套餐"_s);
}

CarrierSubscribeState CarrierCooperationManager::mobilePhoneSubscribeState() const
{
    return m_current->mobilePhoneSubscribeState;
}

int CarrierCooperationManager::getCurrentCarrier() const
{
    return m_current ? m_current->currentCarrier : 0;
}

// For any carrier but the regional one, having once been confirmed as national is enough, even off
// the cellular network. The regional carrier needs the cellular network and either an earlier
// number or a lookup that failed.
bool CarrierCooperationManager::shouldShowCarrierInfoInUserSpace() const
{
    if (m_current->currentCarrier != MobilePhoneItem::CarrierRegional)
        return m_masterSwitch && hasBeenCUM();
    return isCellular() && m_masterSwitch
           && ((m_lastLogined && m_lastLogined->hasNumber()) || m_current->mobilePhoneNumberState == 1);
}

// True only if the switch is on, a number is known (state 0) and its package is active. A
// subscribed state without a number does not count.
bool CarrierCooperationManager::shouldIgnore3GAlert() const
{
    return m_masterSwitch && m_current->mobilePhoneNumberState == 0
           && MobilePhoneItem::isSubscribed(m_current->mobilePhoneSubscribeState);
}

M9AlertView* CarrierCooperationManager::currentAlert() const
{
    return m_alert.data();
}

void CarrierCooperationManager::showAlert(M9AlertView* alert)
{
    // Stored before show, so that currentAlert already returns this alert while it is being shown.
    m_alert = alert;
    alert->show();
}

// ------------------------------------------------------------ waiting list

QVariantList CarrierCooperationManager::urlsShouldRequest() const
{
    // Hands out a copy made under the lock. Callers walk through it without holding the lock, so
    // handlers they trigger may change the real list meanwhile.
    std::lock_guard lock(m_arrayLock);
    return m_urls;
}

void CarrierCooperationManager::urlArrayAddObject(const QString& url, const QString& title)
{
    std::lock_guard lock(m_arrayLock);
    // An address already waiting is not added again, and the title it came with first is kept.
    // This lets requestFinalUrlWithUrl add it once more without creating a second entry.
    for (const QVariant& entry : std::as_const(m_urls))
        if (entry.toMap().value(kCarrierVideoUrlKey).toString() == url)
            return;
    m_urls.append(QVariantMap{{kCarrierVideoUrlKey, url}, {kCarrierVideoTitleKey, title.isNull() ? u""_s : title}});
}

void CarrierCooperationManager::urlArrayRemoveObject(const QString& url)
{
    std::lock_guard lock(m_arrayLock);
    for (qsizetype i = 0; i < m_urls.size(); ++i)
        if (m_urls.at(i).toMap().value(kCarrierVideoUrlKey).toString() == url) {
            // Returning right after the removal is enough, as urlArrayAddObject admits no
            // duplicates, and it avoids going on with an index that has shifted.
            m_urls.removeAt(i);
            return;
        }
}

void CarrierCooperationManager::resetUrlArray()
{
    std::lock_guard lock(m_arrayLock);
    m_urls.clear();
}

// Ends the wait of all listed addresses with one reason. The reason passes through a member, which
// the method below sets back to 0 when it is done.
void CarrierCooperationManager::failWaitingUrls(int reason)
{
    m_urlFailedReason = reason;
    checkAndPostAllUrlRequestFailedNotification();
}

void CarrierCooperationManager::checkAndPostAllUrlRequestFailedNotification()
{
    const QVariantList waiting = urlsShouldRequest();
    for (const QVariant& entry : waiting)
        postUpdateUrlFinishNotification(entry.toMap().value(kCarrierVideoUrlKey).toString(), QString(),
                                        m_urlFailedReason);
    resetUrlArray();
    m_urlFailedReason = 0;
    // Sent after the notifications for single addresses, and also when the list was empty, so
    // observers can take it as the end of the batch.
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kNotificationMobilePhoneUrlUpdateFinish));
}

void CarrierCooperationManager::convertWaitingUrls()
{
    // The list is read again after each address: a conversion may answer at once.
    for (qsizetype i = 0; i < urlsShouldRequest().size(); ++i) {
        const QVariantMap entry = urlsShouldRequest().at(i).toMap();
        requestFinalUrlWithUrl(entry.value(kCarrierVideoUrlKey).toString(),
                               entry.value(kCarrierVideoTitleKey).toString());
    }
}

// ------------------------------------------------------------ conversion

bool CarrierCooperationManager::isLiveUrl(const QString& url)
{
    // The text may stand anywhere in the address, so "/live/1" and "/lives" both match. A null
    // address counts as live too, while an empty one does not.
    return url.isNull() || url.contains(u"/live"_s);
}

// Starts the conversion of one address for the carrier in the record. Live addresses first have
// their redirect resolved, others are sent directly; with any other carrier nothing is queued or
// sent.
void CarrierCooperationManager::requestFinalUrlWithUrl(const QString& url, const QString& title)
{
    const int carrier = m_current->currentCarrier;
    if (carrier != MobilePhoneItem::CarrierNational && carrier != MobilePhoneItem::CarrierRegional)
        return;
    urlArrayAddObject(url, carrier == MobilePhoneItem::CarrierNational ? title : u""_s);
    if (isLiveUrl(url))
        fetchLiveRedirect(url, title);
    else
        sendConversion(url, title, QString());
}

void CarrierCooperationManager::sendConversion(const QString& url, const QString& title, const QString& redirected)
{
    auto item = makeItem();
    // The original address travels with the request, because the answer handlers need it to find
    // the list entry and to fill the cache under the right key.
    item->userInfo = url;
    // Empty for ordinary videos; for live ones it is the address the redirect led to.
    item->finalUrl = redirected;
    const platform::GuardRef guard = m_guard.ref();
    item->setDelegateTarget(
        RequestOwner(m_guard),
        [this, guard](const ResponseItemPtr& r) {
            if (guard.alive())
                didGetFinalUrl(r);
        },
        [this, guard](const ResponseItemPtr& r) {
            if (guard.alive())
                didFailToGetFinalUrl(r);
        });
    if (m_current->currentCarrier == MobilePhoneItem::CarrierNational) {
        item->additionalParams = {{kCarrierVideoTitleKey, title.isNull() ? u""_s : title}};
        CarrierNational::requestCUFinalUrlWithRequestItem(DataCenter::sharedCenter(), item);
    } else {
        CarrierRegional::requestCUShangHaiFinalUrlWithRequestItem(DataCenter::sharedCenter(), item);
    }
}

// Follows a live address to its redirect target and converts that. Without a redirect, or on
// failure, the address is taken off the list and reported without a result, so its caller does not
// wait on.
void CarrierCooperationManager::fetchLiveRedirect(const QString& url, const QString& title)
{
    auto request = NimbHTTPRequest::requestWithURL(QUrl(url));
    // The completion block uses the bare pointer, since a request whose own block held a shared
    // one would keep itself alive.
    NimbHTTPRequest* raw = request.get();
    const platform::GuardRef guard = m_guard.ref();
    request->setCompletionBlock([this, guard, raw, url, title] {
        if (!guard.alive())
            return;
        // Read on completion, when the request's address reflects any redirect it followed; a
        // difference from the original is the sign that there was one.
        const QString redirected = raw->url().toString();
        if (redirected != url) {
            sendConversion(url, title, redirected);
            return;
        }
        // No redirect: nothing to convert, and the caller must not wait on.
        urlArrayRemoveObject(url);
        postUpdateUrlFinishNotification(url, QString(), ReasonNoPackageState);
    });
    request->setFailedBlock([this, guard, url] {
        if (!guard.alive())
            return;
        // The message leaves out the address that was being fetched.
        qCWarning(lcCarrier) << "a live stream's redirect could not be fetched";
        urlArrayRemoveObject(url);
        postUpdateUrlFinishNotification(url, QString(), ReasonNoPackageState);
    });
    request->startAsynchronous();
}

void CarrierCooperationManager::didGetFinalUrl(const ResponseItemPtr& response)
{
    const QString url = response->requestItem->userInfo.toString();
    const QString finalUrl = response->responseData.toString();
    // Removal and caching both come before the post. An observer that asks for the same address
    // again from its handler then finds the cached result, not a stale waiting entry.
    urlArrayRemoveObject(url);
    cacheFinalUrl(url, finalUrl);
    // A request that succeeds but brings an empty address is still reported as a failed
    // conversion.
    postUpdateUrlFinishNotification(url, finalUrl, finalUrl.isEmpty() ? ReasonConversionFailed : ReasonConverted);
}

// Nothing is cached here, unlike after an empty answer, so the next call for this address sends a
// new request.
void CarrierCooperationManager::didFailToGetFinalUrl(const ResponseItemPtr& response)
{
    const QString url = response->requestItem->userInfo.toString();
    urlArrayRemoveObject(url);
    postUpdateUrlFinishNotification(url, QString(), ReasonConversionFailed);
}

// ------------------------------------------------------------ server switches and life cycle

void CarrierCooperationManager::didGetCarrierCooperationSwitch()
{
    auto& config = ConfigurationCenter::sharedCenter();
    m_supportRegional = config.carrierCooperationSHUnicomMasterSwitch();
    m_supportNational = config.carrierCooperationCNUnicomMasterSwitch();
    // This setting overrides both switches just read, so it must be checked after them and before
    // the master switch is computed.
    if (config.isCMUBusinessChanged()) {
        m_supportRegional = false;
        m_supportNational = false;
        // Only someone whose last record shows a subscription is affected by the change, so the
        // mark is not set for others.
        if (m_lastLogined && MobilePhoneItem::isSubscribed(m_lastLogined->mobilePhoneSubscribeState))
            m_businessChanged = true;
    }
    // Either programme is enough to turn the feature on. It must be set before startUpdating,
    // which refuses to run without it.
    m_masterSwitch = m_supportRegional || m_supportNational;
    if (isCellular() && m_masterSwitch) {
        startUpdating();
        requestIPAddress();
    }
}

// Fetches text into m_ipInfo. There is no failure handler, so a failed request leaves the earlier
// value in place.
void CarrierCooperationManager::requestIPAddress()
{
    auto item = makeItem();
    const platform::GuardRef guard = m_guard.ref();
    item->setDelegateTarget(
        RequestOwner(m_guard),
        [this, guard](const ResponseItemPtr& r) {
            if (guard.alive())
                m_ipInfo = r->responseData.toString();
        },
        {});
    CarrierRegional::requestIPAddressWithRequestItem(DataCenter::sharedCenter(), item);
}

void CarrierCooperationManager::networkDidChange()
{
    if (!m_updating && isCellular())
        startUpdating();
    // Runs on any change, also away from the cellular network, so an address converted on one
    // connection is not handed out on another.
    clearCache();
}

void CarrierCooperationManager::willEnterForeground()
{
    // Treated like a network change, so a switch of network that happened in the background is
    // still picked up.
    networkDidChange();
}

void CarrierCooperationManager::didEnterBackground()
{
    clearCache();
}
