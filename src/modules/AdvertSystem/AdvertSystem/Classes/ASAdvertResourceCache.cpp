/*
 * Keeps a folder of advert media in step with a list fetched from the server. On construction an
 * expired list is requested; an accepted answer replaces the list in memory, deletes stored files
 * it no longer names and schedules a download pass, which queues a request per item. The queue is
 * suspended while the device is off Wi-Fi, and a network change cancels or restarts that work.
 * Other code can queue single downloads through the same queue and cache. Callbacks reach back
 * into the object only while its guard lives.
 */
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertResourceCache.h"

#include "modules/AdvertSystem/Logging.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkMonitor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace {

// Seconds since 1970 at which the last list was accepted.
const QString kAdvertCacheListTimeKey = QStringLiteral("time");
constexpr double kAdvertCacheListLifetime = 86400;
constexpr double kAdvertCacheDownloadDelayAfterList = 5.0;
constexpr double kAdvertCacheDownloadDelayAfterWiFi = 20.0;

// The download cache of advert media, in a folder of its own.
class AdvertMediaDownloadCache : public NimbDownloadCache {
public:
    explicit AdvertMediaDownloadCache(const QString& path) : NimbDownloadCache(QString())
    {
        // A folder that cannot be used is logged here instead of thrown on, so the owning cache
        // can still be constructed.
        try {
            setStoragePath(path);
        } catch (const NimbCacheFolderError& error) {
            qCWarning(lcAdvert) << "advert cache folder unusable:" << error.name();
        }
    }
};

// Media caches of instances that are gone. The requests of an instance's
// queue hold its cache by a plain pointer, as they hold every cache (caches
// live for the process), and one still under way may read it when the
// request thread runs again: so the cache stays. Main thread only.
std::vector<std::unique_ptr<NimbDownloadCache>>& keptMediaCaches()
{
    // Allocated once and never freed, so no static destructor destroys the kept caches at process
    // exit while a request thread may still read them.
    static auto* kept = new std::vector<std::unique_ptr<NimbDownloadCache>>;
    return *kept;
}

bool advertCacheOnWiFi()
{
    return ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::ReachableViaWiFi;
}

} // namespace

// A queued download and who hears of it.
struct ASAdvertResourceCache::Binding {
    std::weak_ptr<NimbHTTPRequest> request;
    platform::GuardRef requester;
    RequestCallback success;
    RequestCallback failed;
};

// ==================================================================== items

ASAdvertResourceItem ASAdvertResourceItem::initWithDic(const QVariantMap& dic)
{
    ASAdvertResourceItem item;
    const QVariant path = dic.value(QStringLiteral("mtpath"));
    const QVariant id = dic.value(QStringLiteral("mtid"));
    // An address that is not a string becomes empty, and the download pass later passes over such
    // an item; an id may be of another type, so the number 17 becomes "17".
    item.iResourceUrl = path.typeId() == QMetaType::QString ? path.toString() : QString();
    item.iResourceId = id.isValid() && !id.isNull() ? id.toString() : QString();
    return item;
}

ASAdvertResourceItem ASAdvertResourceItem::initWithUrl(const QUrl& url)
{
    ASAdvertResourceItem item;
    item.iResourceUrl = url.toString(QUrl::FullyEncoded);
    return item;
}

QVariantMap ASAdvertResourceItem::encode() const
{
    return {{QStringLiteral("id"), iResourceId}, {QStringLiteral("url"), iResourceUrl}};
}

ASAdvertResourceItem ASAdvertResourceItem::decode(const QVariantMap& coded)
{
    ASAdvertResourceItem item;
    item.iResourceId = coded.value(QStringLiteral("id")).toString();
    item.iResourceUrl = coded.value(QStringLiteral("url")).toString();
    return item;
}

QString ASAdvertResourceItem::description() const
{
    // Both values go into one arg() call, which fills the places in a single pass; with chained
    // calls a "%2" inside the id would be replaced as well.
    return QStringLiteral("id =%1, url = %2").arg(iResourceId, iResourceUrl);
}

// ==================================================================== the cache

ASAdvertResourceCache::ASAdvertResourceCache()
    : m_resourceCache(std::make_unique<AdvertMediaDownloadCache>(
          QDir(platform::folders::caches()).filePath(QStringLiteral("advertCache")))),
      m_queue(NimbNetworkQueue::queue())
{
    m_resourceCache->setDefaultCachePolicy(NimbOnlyLoadIfNotCachedCachePolicy);
    m_resourceCache->setShouldRespectCacheControlHeaders(false);
    const platform::GuardRef alive = m_guard.ref();
    m_networkObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(platform::kNetworkReachabilityChangedNotification), nullptr,
        [this, alive](const platform::Notification&) {
            if (alive.alive())
                networkStateDidChange();
        });
    // Set before anything is queued. The list request does not go through this queue, so it can be
    // sent on other networks too.
    m_queue->setSuspended(!advertCacheOnWiFi());
    if (CacheListIsExpired())
        requestResourceCacheList();
}

ASAdvertResourceCache::~ASAdvertResourceCache()
{
    // Scheduled passes and request reports are bound to the guard and are
    // dropped with it; the queue's waiting downloads never start once it is gone.
    m_networkObserver.reset();
    if (m_listRequest)
        m_listRequest->clearDelegatesAndCancel();
    m_queue->cancelAllOperations();
    m_bindings.clear();
    keptMediaCaches().push_back(std::move(m_resourceCache));
}

bool ASAdvertResourceCache::CacheListIsExpired() const
{
    const double last = platform::UserDefaults::standard().doubleForKey(kAdvertCacheListTimeKey);
    // A list accepted at second 1,000,000 counts as expired from second 1,086,400 on, that second
    // included, because the test is >=.
    return platform::Scheduler::shared().now() - last >= kAdvertCacheListLifetime;
}

void ASAdvertResourceCache::saveRequestCacheListTime()
{
    platform::UserDefaults::standard().setDouble(platform::Scheduler::shared().now(), kAdvertCacheListTimeKey);
    platform::UserDefaults::standard().synchronize();
}

void ASAdvertResourceCache::requestResourceCacheList()
{
    const QUrl address(ConfigurationCenter::sharedCenter().advertCacheListUrl(), QUrl::TolerantMode);
    if (!address.isValid() || address.isEmpty())
        return;
    auto request = NimbHTTPRequest::requestWithURL(address);
    request->setCachePolicy(NimbDoNotReadFromCacheCachePolicy | NimbDoNotWriteToCacheCachePolicy);
    request->setShouldContinueWhenAppEntersBackground(true);
    request->setNumberOfTimesToRetryOnTimeout(5);
    const platform::GuardRef alive = m_guard.ref();
    // A plain pointer, because a shared one held by the request's own block would make the request
    // own itself and never be freed.
    NimbHTTPRequest* raw = request.get();
    request->setCompletionBlock([this, alive, raw] {
        if (alive.alive())
            advertResourceCacheListRequestSuccess(*raw);
    });
    // A failed list request changes nothing: the next process asks again.
    m_listRequest = request;
    request->startAsynchronous();
}

void ASAdvertResourceCache::advertResourceCacheListRequestSuccess(NimbHTTPRequest& request)
{
    const QJsonDocument document = QJsonDocument::fromJson(request.responseData());
    // A refused answer returns before the list, the stored files or the accepted time change, so a
    // bad reply costs no stored media.
    if (!document.isObject()) {
        qCWarning(lcAdvert) << "advert media list is not a JSON object";
        return;
    }
    const QVariantMap answer = document.object().toVariantMap();
    // A missing status converts to 0 and is accepted; only -1 refuses.
    if (answer.value(QStringLiteral("status")).toInt() == -1)
        return;
    constructWithDic(answer);
    saveRequestCacheListTime();
    scheduleDownloadPass(kAdvertCacheDownloadDelayAfterList);
}

void ASAdvertResourceCache::constructWithDic(const QVariantMap& dic)
{
    m_dataCacheArray.clear();
    m_cacheTime = dic.value(QStringLiteral("time"));
    // Paths the sweep below must spare. With two listed media of which one is stored together with
    // its headers, it holds two paths; the other medium has no file yet and is left to the
    // download pass. An empty list spares nothing, so the sweep deletes whatever it finds.
    QStringList keep;
    const QVariant entries = dic.value(QStringLiteral("data"));
    if (entries.typeId() == QMetaType::QVariantList) {
        for (const QVariant& entry : entries.toList()) {
            if (entry.typeId() != QMetaType::QVariantMap)
                continue;
            const ASAdvertResourceItem item = ASAdvertResourceItem::initWithDic(entry.toMap());
            m_dataCacheArray.append(item);
            const QUrl address(item.iResourceUrl);
            const QString data = m_resourceCache->pathToCachedResponseDataForURL(address);
            if (data.isEmpty())
                continue;
            // Made absolute like the paths of the sweep, because file() compares whole strings.
            keep.append(QFileInfo(data).absoluteFilePath());
            // The headers stored beside a kept medium are kept too: without
            // them the stored medium would not count as cached.
            const QString headers = m_resourceCache->pathToCachedResponseHeadersForURL(address);
            if (!headers.isEmpty())
                keep.append(QFileInfo(headers).absoluteFilePath());
        }
    }
    const QString permanent = QDir(m_resourceCache->storagePath()).filePath(QStringLiteral("PermanentStore"));
    // The sweep covers the whole permanent store, so files stored by requestResourceCacheViaUrl()
    // for other callers go too when the list does not name them.
    QDirIterator files(permanent, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = QFileInfo(files.next()).absoluteFilePath();
        if (!file(path, keep) && !QFile::remove(path))
            qCWarning(lcAdvert) << "could not delete a stale advert medium";
    }
}

void ASAdvertResourceCache::downloadResourceCache()
{
    m_downloadPass = 0;
    for (const ASAdvertResourceItem& item : m_dataCacheArray)
        requestResourceCacheViaUrl(QUrl(item.iResourceUrl), m_guard.ref(), {}, {});
}

void ASAdvertResourceCache::requestResourceCacheViaUrl(const QUrl& url, const platform::GuardRef& requester,
                                                       RequestCallback success, RequestCallback failed)
{
    // Returns without calling either callback, so a requester must not rely on hearing back.
    if (!url.isValid() || url.isEmpty())
        return;
    auto request = NimbHTTPRequest::requestWithURL(url, m_resourceCache.get());
    request->setCacheStoragePolicy(NimbCachePermanentlyCacheStoragePolicy);
    request->setNumberOfTimesToRetryOnTimeout(3);
    request->setShouldContinueWhenAppEntersBackground(true);
    // m_bindings holds the only lasting reference; the blocks hold a weak one, so clearing the
    // list silences the reports still to come.
    auto binding = std::make_shared<Binding>(Binding{request, requester, std::move(success), std::move(failed)});
    m_bindings.append(binding);
    const platform::GuardRef alive = m_guard.ref();
    const std::weak_ptr<Binding> weak = binding;
    NimbHTTPRequest* raw = request.get();
    auto finish = [this, alive, weak, raw](bool ok) {
        if (!alive.alive())
            return;
        // The local strong reference keeps the callbacks valid after removeOne() has dropped the
        // list's own.
        const auto bound = weak.lock();
        if (!bound)
            return;
        m_bindings.removeOne(bound);
        // Read at finish time, not captured earlier, so that RemoveRequestDelegate() takes effect
        // on downloads already queued.
        const RequestCallback& callback = ok ? bound->success : bound->failed;
        if (callback && bound->requester.alive())
            callback(*raw);
    };
    request->setCompletionBlock([finish] { finish(true); });
    request->setFailedBlock([finish] { finish(false); });
    m_queue->addOperation(request);
}

void ASAdvertResourceCache::RemoveRequestDelegate(const platform::GuardRef& requester)
{
    // Only the callbacks are cleared. The binding stays until its request finishes and the
    // download is not cancelled, so the medium can still be stored.
    for (const auto& binding : m_bindings) {
        if (binding->requester.sameOwner(requester)) {
            binding->success = nullptr;
            binding->failed = nullptr;
        }
    }
}

QString ASAdvertResourceCache::getCachePathViaAdvertUrl(const QUrl& url)
{
    if (url.isEmpty() || url.toString().isEmpty())
        return QString();
    const QString path = m_resourceCache->pathToCachedResponseDataForURL(url);
    if (!path.isEmpty())
        return path;
    // Nobody is told when this download ends: the callbacks are empty, so the caller has to ask
    // again later to get the path.
    requestResourceCacheViaUrl(url, m_guard.ref(), {}, {});
    return QString();
}

void ASAdvertResourceCache::removeLocalCacheFileViaUrl(const QUrl& url)
{
    // The item stays in m_dataCacheArray, so a later pass requests a listed medium again.
    m_resourceCache->removeCachedDataForURL(url);
}

void ASAdvertResourceCache::networkStateDidChange()
{
    // Withdrawn on either kind of change: off Wi-Fi the pass has no use, and on Wi-Fi the 20
    // second wait starts anew.
    withdrawDownloadPass();
    if (advertCacheOnWiFi()) {
        m_queue->setSuspended(false);
        scheduleDownloadPass(kAdvertCacheDownloadDelayAfterWiFi);
        return;
    }
    // Cancelled downloads are not resumed; those on the list are queued again by the pass that
    // follows the return of Wi-Fi.
    m_queue->cancelAllOperations();
    m_queue->setSuspended(true);
}

void ASAdvertResourceCache::scheduleDownloadPass(double delay)
{
    // Withdrawing first keeps at most one pass pending, as m_downloadPass can hold a single
    // handle.
    withdrawDownloadPass();
    m_downloadPass = platform::Scheduler::shared().schedule(delay, [this] { downloadResourceCache(); }, m_guard.ref());
}

void ASAdvertResourceCache::withdrawDownloadPass()
{
    if (m_downloadPass != 0)
        platform::Scheduler::shared().cancel(m_downloadPass);
    m_downloadPass = 0;
}

bool ASAdvertResourceCache::isDownloadPassScheduled() const
{
    return m_downloadPass != 0 && platform::Scheduler::shared().isScheduled(m_downloadPass);
}
