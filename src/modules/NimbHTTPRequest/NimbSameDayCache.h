#pragma once
// The same-day web-content cache as a cache of the HTTP client: a request
// given this cache (setDownloadCache) is answered from the stored record
// when that was saved today, fetched and stored otherwise, and answered
// from a record of any day when the fetch fails. Only URLs that the
// registered filter accepts (CachingURLProtocol) are taken; a request with
// the header "X-Cache" never is.
#include "modules/NimbHTTPRequest/NimbHTTPRequestDelegate.h"

#include <memory>
#include <mutex>
#include <vector>

class NimbSameDayCache : public NimbCacheDelegate {
public:
    static NimbSameDayCache& sharedCache();

    // Use a current record, fall back to any record when loading fails.
    int defaultCachePolicy() const override;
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
    void clearCachedResponsesForStoragePolicy(int storagePolicy) override;
    bool shouldSkipCacheWithResponse(const QString& responseText) override;

private:
    bool takes(NimbHTTPRequest& request) const;
    // Requests already asked before their fetch: a later ask without an
    // answer is the fallback after a failure.
    bool firstAsk(NimbHTTPRequest& request);

    std::mutex m_mutex;
    std::vector<std::weak_ptr<NimbHTTPRequest>> m_asked;
};
