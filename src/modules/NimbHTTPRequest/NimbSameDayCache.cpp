/*
 * Translates between the client's requests and the records of CachingURLProtocol, which are found
 * by the URL's text. takes() decides whether a request may use or store a record; the methods that
 * are given only a URL do not ask it. canUseCachedDataForRequest() is meant to be asked more than
 * once for a request and answers by the stage it has reached, which m_asked remembers under the
 * lock. Headers and body come out of the same record.
 */
#include "modules/NimbHTTPRequest/NimbSameDayCache.h"

#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/Utility/Classes/URLProtocol/CachingURLProtocol.h"

#include <QFile>

#include <algorithm>

NimbSameDayCache& NimbSameDayCache::sharedCache()
{
    static NimbSameDayCache cache;
    return cache;
}

int NimbSameDayCache::defaultCachePolicy() const
{
    return NimbAskServerIfModifiedWhenStaleCachePolicy | NimbFallbackToCacheIfLoadFailsCachePolicy;
}

bool NimbSameDayCache::takes(NimbHTTPRequest& request) const
{
    QStringList names;
    const NimbHeaders headers = request.requestHeaders();
    // Only the names are handed on, so a header counts by its presence, whatever its value.
    for (const auto& field : headers.fields())
        names << field.first;
    return CachingURLProtocol::canInitWithRequest(request.url().toString(), names);
}

bool NimbSameDayCache::firstAsk(NimbHTTPRequest& request)
{
    std::lock_guard lock(m_mutex);
    // Requests that are gone are cleared on each ask, which keeps the list from growing with every
    // request ever made.
    m_asked.erase(std::remove_if(m_asked.begin(), m_asked.end(), [](const auto& w) { return w.expired(); }),
                  m_asked.end());
    const auto self = request.weak_from_this();
    // Two weak pointers of which neither orders before the other belong to the same request.
    // Comparing this way takes no strong reference, which could turn out to be the last one and
    // destroy a request under this lock.
    for (const auto& w : m_asked)
        if (!w.owner_before(self) && !self.owner_before(w))
            return false;
    m_asked.push_back(self);
    return true;
}

bool NimbSameDayCache::canUseCachedDataForRequest(NimbHTTPRequest& request)
{
    if (!takes(request))
        return false;
    const QString url = request.url().toString();
    // firstAsk() also records the request, so it runs once per call and only after takes(). With a
    // record from yesterday the first ask gives false; if the fetch then fails with status 0, the
    // second ask gives true.
    if (firstAsk(request))
        return CachingURLProtocol::sameDayResponseForURL(url).has_value();
    // Asked again: after the answer's headers (a fresh answer wins) or after a failure.
    if (request.responseStatusCode() != 0)
        return false;
    return CachingURLProtocol::cachedResponseForURL(url).has_value();
}

bool NimbSameDayCache::isCachedDataCurrentForRequest(NimbHTTPRequest& request)
{
    // Does not record an ask, so calling it leaves the answer of canUseCachedDataForRequest()
    // unchanged.
    return takes(request) && CachingURLProtocol::sameDayResponseForURL(request.url().toString()).has_value();
}

void NimbSameDayCache::storeResponseForRequest(NimbHTTPRequest& request, double)
{
    if (!takes(request))
        return;
    CachedHTTPResponse response;
    response.url = request.url().toString();
    response.statusCode = request.responseStatusCode();
    const NimbHeaders headers = request.responseHeaders();
    for (const auto& field : headers.fields())
        response.headers.insert(field.first, field.second);
    CachingURLProtocol::storeCachedResponse(response, request.rawResponseData());
}

std::optional<NimbHeaders> NimbSameDayCache::cachedResponseHeadersForURL(const QUrl& url)
{
    const auto record = CachingURLProtocol::cachedResponseForURL(url.toString());
    if (!record)
        return std::nullopt;
    NimbHeaders headers;
    for (auto it = record->response().headers.cbegin(); it != record->response().headers.cend(); ++it)
        headers.set(it.key(), it.value());
    // The stored body is whole and plain.
    headers.set(QStringLiteral("Content-Length"), QString::number(record->data().size()));
    // Left in place, these fields would make a reader inflate or unchunk a body that is already
    // plain.
    headers.remove(QStringLiteral("Content-Encoding"));
    headers.remove(QStringLiteral("Transfer-Encoding"));
    // The record's status travels as an extra field, 200 as the text "200".
    headers.set(QStringLiteral("X-NimbHTTPRequest-Response-Status-Code"), QString::number(record->response().statusCode));
    return headers;
}

QByteArray NimbSameDayCache::cachedResponseDataForURL(const QUrl& url)
{
    const auto record = CachingURLProtocol::cachedResponseForURL(url.toString());
    // An empty array means no record or a record with an empty body; cachedResponseHeadersForURL()
    // tells the two apart.
    return record ? record->data() : QByteArray();
}

QString NimbSameDayCache::pathToCachedResponseDataForURL(const QUrl& url)
{
    // One record file holds the body with the response.
    const QString path = CachingURLProtocol::cachePathForURL(url.toString());
    return QFile::exists(path) ? path : QString();
}

QString NimbSameDayCache::pathToCachedResponseHeadersForURL(const QUrl& url)
{
    // The same file as for the body, so removing or moving one takes the other with it.
    return pathToCachedResponseDataForURL(url);
}

QString NimbSameDayCache::pathToStoreCachedResponseHeadersForRequest(NimbHTTPRequest& request)
{
    // Given whether or not the file exists yet, unlike the lookup paths above.
    return CachingURLProtocol::cachePathForURL(request.url().toString());
}

QString NimbSameDayCache::pathToStoreCachedResponseDataForRequest(NimbHTTPRequest& request)
{
    return CachingURLProtocol::cachePathForURL(request.url().toString());
}

// Records are never deleted here: a new answer overwrites the old one.
QDateTime NimbSameDayCache::expiryDateForRequest(NimbHTTPRequest&, double) { return QDateTime(); }
// The day of the record decides whether it is current, so a maximum age changes nothing.
void NimbSameDayCache::updateExpiryForRequest(NimbHTTPRequest&, double) {}
void NimbSameDayCache::removeCachedDataForRequest(NimbHTTPRequest&) {}
void NimbSameDayCache::removeCachedDataForURL(const QUrl&) {}
void NimbSameDayCache::clearCachedResponsesForStoragePolicy(int) {}
// No answer is kept out of the cache for its text.
bool NimbSameDayCache::shouldSkipCacheWithResponse(const QString&) { return false; }
