#pragma once
// The response cache of the HTTP client: answers of GET requests kept on
// disk, two files per URL (the body, and its headers as a property list)
// in a session store emptied at every start and a permanent store. The
// request asks the cache, through NimbCacheDelegate, whether a stored answer
// may be used and hands it good answers to keep; the cache decides from the
// request's cache policy bits, the stored expiry and the server's caching
// headers. Every operation may be called from any thread.
#include "modules/NimbHTTPRequest/NimbHTTPRequestDelegate.h"

#include <QStringList>

#include <mutex>
#include <stdexcept>

// Raised when the cache's folders cannot be made or its files not removed:
// the cache cannot work at all then.
class NimbCacheFolderError : public std::runtime_error {
public:
    NimbCacheFolderError(QString name, QString reason)
        : std::runtime_error(reason.toStdString()), m_name(std::move(name)), m_reason(std::move(reason)) {}
    const QString& name() const { return m_name; }
    const QString& reason() const { return m_reason; }

private:
    QString m_name;
    QString m_reason;
};

class NimbDownloadCache : public NimbCacheDelegate {
public:
    // A cache in the folder "NimbHTTPRequestCache" of the Caches directory;
    // its session store starts empty.
    NimbDownloadCache();
    ~NimbDownloadCache() override = default;
    NimbDownloadCache(const NimbDownloadCache&) = delete;
    NimbDownloadCache& operator=(const NimbDownloadCache&) = delete;

    // The one cache shared by the client, created on first use.
    static NimbDownloadCache& sharedCache();
    // 32 upper-case hexadecimal digits of the MD5 of the URL text (a final
    // "/" dropped); empty for an empty URL.
    static QString keyForURL(const QUrl& url);
    // Path extensions stored under the extension "html".
    static QStringList fileExtensionsToHandleAsHTML();
    // False when the response says "no-cache" or "no-store" (the whole
    // Cache-Control value) or its Pragma says "no-cache".
    static bool serverAllowsResponseCachingForRequest(NimbHTTPRequest& request);

    int defaultCachePolicy() const override;
    // 0 stands for the usual policy, 4.
    void setDefaultCachePolicy(int policy);
    QString storagePath() const;
    // Empties the session store under the old and the new path and makes the
    // folders; throws NimbCacheFolderError when they cannot be made.
    void setStoragePath(const QString& path);
    bool shouldRespectCacheControlHeaders() const;
    void setShouldRespectCacheControlHeaders(bool respect);

    QDateTime expiryDateForRequest(NimbHTTPRequest& request, double maxAge) override;
    void updateExpiryForRequest(NimbHTTPRequest& request, double maxAge) override;
    bool canUseCachedDataForRequest(NimbHTTPRequest& request) override;
    void removeCachedDataForRequest(NimbHTTPRequest& request) override;
    bool isCachedDataCurrentForRequest(NimbHTTPRequest& request) override;
    void storeResponseForRequest(NimbHTTPRequest& request, double maxAge) override;
    void removeCachedDataForURL(const QUrl& url) override;
    std::optional<NimbHeaders> cachedResponseHeadersForURL(const QUrl& url) override;
    QByteArray cachedResponseDataForURL(const QUrl& url) override;
    QString pathToCachedResponseDataForURL(const QUrl& url) override;
    QString pathToCachedResponseHeadersForURL(const QUrl& url) override;
    QString pathToStoreCachedResponseHeadersForRequest(NimbHTTPRequest& request) override;
    QString pathToStoreCachedResponseDataForRequest(NimbHTTPRequest& request) override;
    // Deletes every entry of the session store (0) or the permanent store
    // (any other value); throws NimbCacheFolderError when that fails.
    void clearCachedResponsesForStoragePolicy(int storagePolicy) override;
    // True for a service answer that carries a failure: it holds "status":
    // and "statusText": but not "status":200.
    bool shouldSkipCacheWithResponse(const QString& responseText) override;

    // The stored file of that name, session store first; empty when none.
    QString pathToFile(const QString& fileName);

protected:
    // A cache kept in `storagePath` from the start (no folder at all when it
    // is empty), leaving the default folder and its session store alone.
    explicit NimbDownloadCache(const QString& storagePath);

private:
    std::optional<QVariantMap> storedHeadersForURL(const QUrl& url);
    QString storePath(NimbHTTPRequest& request, const QString& fileName);
    void clearStore(const QString& folder);

    mutable std::recursive_mutex m_accessLock;
    int m_defaultCachePolicy = 4;
    QString m_storagePath;
    bool m_shouldRespectCacheControlHeaders = true;
};
