#pragma once
// The advert media cache: once a day it fetches the list of media the
// advert server wants the client to hold, downloads them over Wi-Fi only
// (into the permanent store of a download cache of its own, "advertCache"
// in the Caches folder) and deletes stored media no longer on the list. It
// also fetches the pictures of the picture advert views and answers the
// file of a stored start-up picture.
//
// One shared cache for the process. Owned by the main thread; the HTTP
// client runs the requests on its own threads and reports on the main one.
#include "modules/Utility/Classes/M9/Singleton.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class NimbDownloadCache;
class NimbHTTPRequest;
class NimbNetworkQueue;

// One medium of the list.
struct ASAdvertResourceItem {
    ASAdvertResourceItem() = default;
    // "mtpath" (the address) and "mtid" (the id).
    static ASAdvertResourceItem initWithDic(const QVariantMap& dic);
    static ASAdvertResourceItem initWithUrl(const QUrl& url);
    // Keyed form ("id", "url") and back.
    QVariantMap encode() const;
    static ASAdvertResourceItem decode(const QVariantMap& coded);
    QString description() const;

    QString iResourceUrl;
    QString iResourceId;
};

class ASAdvertResourceCache : public m9::GuardedSingleton<ASAdvertResourceCache> {
    friend class m9::GuardedSingleton<ASAdvertResourceCache>;

public:
    static ASAdvertResourceCache& shareInstance() { return sharedInstance(); }

    // What a fetch tells its requester: the request (its data, its error).
    using RequestCallback = std::function<void(NimbHTTPRequest& request)>;

    // The file of the stored medium; empty when not stored, and then its
    // download is queued (it runs on Wi-Fi only).
    QString getCachePathViaAdvertUrl(const QUrl& url);
    // Queues a download through the cache (Wi-Fi only). The callbacks run
    // while the requester's guard lives and until RemoveRequestDelegate().
    void requestResourceCacheViaUrl(const QUrl& url, const platform::GuardRef& requester, RequestCallback success,
                                    RequestCallback failed);
    // Detaches the requester from the queued downloads.
    void RemoveRequestDelegate(const platform::GuardRef& requester);
    // Removes what the download cache stores for the address.
    void removeLocalCacheFileViaUrl(const QUrl& url);

    // The list is asked for when the last accepted one is a day old or more.
    bool CacheListIsExpired() const;
    void saveRequestCacheListTime();
    void requestResourceCacheList();
    void constructWithDic(const QVariantMap& dic);
    void downloadResourceCache();
    static bool file(const QString& path, const QStringList& paths) { return paths.contains(path); }
    void networkStateDidChange();
    void advertResourceCacheListRequestSuccess(NimbHTTPRequest& request);

    QList<ASAdvertResourceItem> iDataCacheArray() const { return m_dataCacheArray; }
    QVariant iCacheTime() const { return m_cacheTime; }
    NimbDownloadCache& iResourceCache() const { return *m_resourceCache; }
    std::shared_ptr<NimbNetworkQueue> requestQueue() const { return m_queue; }
    // Whether a download pass is scheduled.
    bool isDownloadPassScheduled() const;

private:
    ASAdvertResourceCache();
    ~ASAdvertResourceCache();
    void scheduleDownloadPass(double delay);
    void withdrawDownloadPass();

    struct Binding;
    std::unique_ptr<NimbDownloadCache> m_resourceCache;
    std::shared_ptr<NimbNetworkQueue> m_queue;
    std::shared_ptr<NimbHTTPRequest> m_listRequest;
    QList<ASAdvertResourceItem> m_dataCacheArray;
    QVariant m_cacheTime;
    QList<std::shared_ptr<Binding>> m_bindings;
    unsigned long long m_downloadPass = 0;
    platform::ObserverToken m_networkObserver;
    platform::Guard m_guard;
};
