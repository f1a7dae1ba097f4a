/*
 * Decides whether adverts may load, requests them, turns the answers into advert items and sends
 * their tracking. Ordinary adverts are answered by a notification, the start-up picture through
 * its delegate. A pre-roll request also starts a time check: m_preRollLoading stays set until the
 * advert's exposure is tracked or the check ends the wait. Callbacks that use the manager are tied
 * to m_guard, so they do nothing once it is gone.
 */
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertManagerImpl.h"

#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertResourceCache.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/DataCenter+AdvertSystem.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"

#include <QVariantList>

ASAdvertManagerImpl::ASAdvertManagerImpl()
    : m_trackingQueue(NimbNetworkQueue::queue()),
      m_firstReporter([this](const QUrl& address, std::function<void()> failed) {
          // Both reporters send through the manager's own queue and pass a callback by which they
          // learn of a failed request.
          sendTrackingRequest(address, std::move(failed));
      }),
      m_secondReporter([this](const QUrl& address, std::function<void()> failed) {
          sendTrackingRequest(address, std::move(failed));
      })
{
    // Tracking requests run one at a time.
    m_trackingQueue->setMaxConcurrentOperationCount(1);
    m_trackingQueue->go();
    // Measurements of the first service that could not be sent last time.
    platform::Scheduler::shared().schedule(0, [this] { m_firstReporter.resendStored(); }, m_guard.ref());
}

// The manager may outlive the program's shutdown order (the services root
// lets it go at exit): its scheduled calls and answers are bound to its guard
// and are dropped with it, and the tracking queue's waiting requests never
// start once the queue is gone.
ASAdvertManagerImpl::~ASAdvertManagerImpl() = default;

// ==================================================================== may an advert load

bool ASAdvertManagerImpl::shouldLoadAdvertOfType(int type)
{
    ConfigurationCenter& config = ConfigurationCenter::sharedCenter();
    const platform::NetworkStatus network = config.currentReachabilityStatus();
    // The general switch and a reachable network come before every per-type switch.
    if (!config.isLoadAdvert() || network == platform::NotReachable)
        return false;
    switch (type) {
    case ASAdvertTypePreRoll:
    case ASAdvertTypePause: {
        const bool on = type == ASAdvertTypePreRoll ? config.isShowVideoAdvert() : config.isShowPauseAdvert();
        // Off Wi-Fi, pre-roll and pause adverts need a second switch besides their own. With their
        // own switch off the answer is false on any network.
        if (on && network != platform::ReachableViaWiFi)
            return config.isShowVideoAndPausAdvertVia3G();
        return on;
    }
    case ASAdvertTypeBanner:
        return config.isShowBannerAdvert();
    case ASAdvertTypeStartUp:
        return config.isShowInitPicAdvert();
    // A type without a switch of its own is allowed once the general checks have passed.
    default:
        return true;
    }
}

// ==================================================================== advert requests

void ASAdvertManagerImpl::requestAdvertInfo(const AdRequestItem& request)
{
    // The handlers are set on a copy, so the caller's request stays as it was.
    auto item = std::make_shared<AdRequestItem>(request);
    // Dropping the kept request of this type first leaves at most one per type in m_keptRequests.
    cancelAdvertRequestWithAdvertType(item->advertType());
    const platform::GuardRef alive = m_guard.ref();
    const ResponseMethod answered = [this, alive](const ResponseItemPtr& response) {
        if (alive.alive())
            requestAdvertInfoDidFinished(response);
    };
    // Success and failure share one handler, which tells them apart by returnCode; listeners
    // therefore get a notification in either case.
    item->setDelegateTarget(RequestOwner(m_guard), answered, answered);
    AdvertSystem::requestAdvertData(DataCenter::sharedCenter(), item);
    m_keptRequests.append(item);
    if (item->advertType() != ASAdvertTypePreRoll)
        return;
    std::lock_guard lock(m_preRollLock);
    m_preRollLoading = true;
    // Only the newest pre-roll request is timed: an older check must not end
    // the pre-roll of a newer request early.
    if (m_preRollCheck != 0)
        platform::Scheduler::shared().cancel(m_preRollCheck);
    // A negative configured time counts as 0, so the check is then due at once.
    const double limit = std::max(0, ConfigurationCenter::sharedCenter().maxLoadOadAdvertTime());
    m_preRollCheck = platform::Scheduler::shared().schedule(limit, [this] {
        // The check has fired, so its id is cleared before anything else; a later request then
        // does not cancel a spent id.
        m_preRollCheck = 0;
        cancelOadAdvertRequest();
    }, m_guard.ref());
}

// Builds the adverts from an answer and posts them. It leaves m_preRollLoading set even when a
// pre-roll advert arrived, because the wait ends with the exposure, not with the answer.
void ASAdvertManagerImpl::requestAdvertInfoDidFinished(const ResponseItemPtr& response)
{
    // An answer that does not carry an AdRequestItem has no advert type to report and is dropped
    // without a notification.
    const auto* request = response ? dynamic_cast<const AdRequestItem*>(response->requestItem.get()) : nullptr;
    if (!request)
        return;
    const int type = request->advertType();
    ASAdvertItemList adverts;
    const QVariant data = response->responseData;
    if (response->returnCode == RequestReturnCodeSuccess && data.isValid() && !data.isNull()) {
        if (type == ASAdvertTypePreRoll) {
            // A reply that is not a dictionary, or whose entries are not
            // arrays of at least seven values, yields no advert.
            const QVariant entries =
                data.typeId() == QMetaType::QVariantMap ? data.toMap().value(advertTypeText(type)) : QVariant();
            if (entries.typeId() == QMetaType::QVariantList)
                for (const QVariant& entry : entries.toList())
                    if (ASAdvertItem::isPreRollEntry(entry))
                        adverts.append(std::make_shared<ASAdvertItem>(entry, type));
        } else if (type == ASAdvertTypePause || type == ASAdvertTypeBanner) {
            auto advert = std::make_shared<ASAdvertItem>(data, type);
            // An answer without a usable picture address is still tracked as an exposure, but
            // listeners are told of no advert.
            if (!advert->advertURL.isEmpty())
                adverts.append(advert);
            else
                postAdvertTrack(advert, ASAdvertTrackExposure);
        }
    }
    QVariantMap info{{QString::fromLatin1(ASAdvertManagerNotificationKeyAdvertType), type}};
    if (!adverts.isEmpty())
        info.insert(QString::fromLatin1(ASAdvertManagerNotificationKeyAdvertInfo), QVariant::fromValue(adverts));
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(ASAdvertManagerNotificationAdRequestFinished), this, info);
}

// Removing the first match is enough, since requestAdvertInfo() clears the type before it appends.
// Returning at once also avoids going on with an index that the removal has shifted.
void ASAdvertManagerImpl::cancelAdvertRequestWithAdvertType(int type)
{
    for (qsizetype i = 0; i < m_keptRequests.size(); ++i) {
        if (m_keptRequests.at(i)->advertType() == type) {
            m_keptRequests.removeAt(i);
            return;
        }
    }
}

void ASAdvertManagerImpl::cancelAdvertRequest()
{
    // This leaves the pre-roll time check and m_preRollLoading alone, so a pending check can still
    // post the exit notification.
    m_keptRequests.clear();
}

bool ASAdvertManagerImpl::isPreRollLoading() const
{
    std::lock_guard lock(m_preRollLock);
    return m_preRollLoading;
}

// Ends the wait for a pre-roll advert. The flag is tested and cleared under one lock, so a wait is
// ended once; if the exposure was tracked first, nothing is posted.
void ASAdvertManagerImpl::cancelOadAdvertRequest()
{
    {
        std::lock_guard lock(m_preRollLock);
        if (!m_preRollLoading)
            return;
        m_preRollLoading = false;
    }
    // Posted after the lock is released, because a listener may call isPreRollLoading(), which
    // takes the same lock.
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(ASAdvertManagerNotificationAdvertExit), this);
    cancelAdvertRequestWithAdvertType(ASAdvertTypePreRoll);
}

// ==================================================================== the start-up picture

void ASAdvertManagerImpl::startRequestInitADPic()
{
    // A nonzero id marks a request under way, and a second start is ignored until it has finished,
    // failed or been cancelled.
    if (m_initPicRequestID != 0)
        return;
    // The previous picture is forgotten at the start, so after a failure m_ADPicItem is null and
    // not out of date.
    m_ADPicItem.reset();
    auto item = AdRequestItem::requestItemWithOwner(RequestOwner(m_guard));
    item->timeOutSeconds = 3;
    const platform::GuardRef alive = m_guard.ref();
    item->setDelegateTarget(
        RequestOwner(m_guard),
        [this, alive](const ResponseItemPtr& response) {
            if (alive.alive())
                initADPicRequestFinished(response);
        },
        [this, alive](const ResponseItemPtr& response) {
            if (alive.alive())
                initADPicRequestFailed(response);
        });
    m_initPicRequestID = AdvertSystem::requestInitADPicWithItem(DataCenter::sharedCenter(), item);
}

void ASAdvertManagerImpl::initADPicRequestFinished(const ResponseItemPtr& response)
{
    // Cleared before the delegate is called, so that the delegate can start a new request from its
    // callback.
    m_initPicRequestID = 0;
    const QVariant data = response ? response->responseData : QVariant();
    // A missing response leaves data invalid and so takes this path too.
    if (data.typeId() != QMetaType::QVariantMap) {
        if (ASAdvertInitPicDelegate* delegate = initPicDelegate())
            delegate->requestInitADItemFailed();
        return;
    }
    auto item = std::make_shared<ASAdvertItem>(data, ASAdvertTypeStartUp);
    m_ADPicItem = item;
    // The picture itself is not fetched here; only the cache is asked for its file.
    if (!item->advertURL.isEmpty())
        item->localURL = ASAdvertResourceCache::shareInstance().getCachePathViaAdvertUrl(QUrl(item->advertURL));
    else
        postAdvertTrack(item, ASAdvertTrackExposure);
    if (ASAdvertInitPicDelegate* delegate = initPicDelegate())
        delegate->receiveADItem(item);
}

void ASAdvertManagerImpl::initADPicRequestFailed(const ResponseItemPtr&)
{
    m_initPicRequestID = 0;
    if (ASAdvertInitPicDelegate* delegate = initPicDelegate())
        delegate->requestInitADItemFailed();
}

void ASAdvertManagerImpl::cancelInitADPicRequest()
{
    if (m_initPicRequestID == 0)
        return;
    DataCenter::sharedCenter().cancelDataRequestWithRequestID(m_initPicRequestID);
    // Without this reset startRequestInitADPic() would keep returning early.
    m_initPicRequestID = 0;
}

// ==================================================================== tracking

void ASAdvertManagerImpl::postAdvertTrack(const ASAdvertItemPtr& item, int trackType)
{
    if (!item)
        return;
    QList<QUrl> addresses;
    const bool preRoll = item->advertType == ASAdvertTypePreRoll;
    switch (trackType) {
    case ASAdvertTrackExposure:
        addresses = item->exposureURLs;
        item->postPingbackAdvertPreparedTrack();
        if (preRoll) {
            std::lock_guard lock(m_preRollLock);
            // Exposure ends the wait, so a time check that fires later finds the flag cleared and
            // posts nothing.
            m_preRollLoading = false;
        }
        break;
    case ASAdvertTrackClick:
        // Only pre-roll adverts send click addresses; for the other types a click goes to the
        // pingbacks alone.
        if (preRoll)
            addresses = item->clickURLs;
        item->postPingbackAdvertClickedTrack();
        break;
    case ASAdvertTrackFinish:
        if (preRoll)
            addresses = item->finishedURLs;
        item->cancelPingbackAdvertTrack();
        break;
    case ASAdvertTrackPreRollEnd:
        item->postOverPreparedPingbackTrack();
        break;
    default:
        return;
    }
    for (const QUrl& address : addresses)
        sendTrackingRequest(address);
}

void ASAdvertManagerImpl::sendTrackingRequest(const QUrl& address, std::function<void()> failed)
{
    // An unusable address is dropped silently, and `failed` is not called for it.
    if (!address.isValid() || address.isEmpty())
        return;
    auto request = NimbHTTPRequest::requestWithURL(address);
    // Every hit has to reach the server to be counted, so the cache is neither read nor written.
    request->setCachePolicy(NimbDoNotReadFromCacheCachePolicy | NimbDoNotWriteToCacheCachePolicy);
    if (failed) {
        // The request may finish after the manager is gone. The callback can lead back into it, so
        // the guard is tested first.
        const platform::GuardRef alive = m_guard.ref();
        request->setFailedBlock([alive, failed = std::move(failed)] {
            if (alive.alive())
                failed();
        });
    }
    m_trackingQueue->addOperation(request);
}

// ==================================================================== the neutral manager

void ASAdvertManager::startRequestInitADPic()
{
    platform::Scheduler::shared().schedule(0, [this] {
        // The delegate is looked up when the call runs, so one set after the start is still told
        // and one whose guard has gone is not.
        if (ASAdvertInitPicDelegate* delegate = initPicDelegate())
            delegate->requestInitADItemFailed();
    }, m_defaultGuard.ref());
}
