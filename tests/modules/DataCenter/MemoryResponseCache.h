/*
 * Answers are filed under the text of their URL: storing stamps an entry with an expiry on the
 * platform scheduler's clock, and the later questions compare that stamp with the same clock. The
 * channel side works through the delegate overrides, while a test looks in through holds, entry
 * and removed, which hand out copies. Both sides share one mutex, which is not recursive, so a
 * method that holds it must not call another that takes it.
 */
#pragma once
// A response cache held in memory, for the channel tests that hand the
// channel data manager a store of their own to look into: it keeps stored
// answers with their expiry and storage policy and follows the HTTP
// client's cache policy bits when asked whether a stored answer may be used.
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "platform/foundation/Scheduler.h"

#include <QMap>
#include <QStringList>

#include <mutex>

class MemoryResponseCache : public NimbCacheDelegate {
public:
    struct Entry {
        NimbHeaders headers;
        QByteArray body;
        double expires = 0;
        int storagePolicy = 0;
    };

    // The bit that canUseCachedDataForRequest reads as "use the copy while it is current".
    int defaultCachePolicy() const override { return 4; }
    QDateTime expiryDateForRequest(NimbHTTPRequest&, double) override { return {}; }
    void updateExpiryForRequest(NimbHTTPRequest& request, double maxAge) override
    {
        std::lock_guard guard(m_mutex);
        // The check keeps operator[] from inserting an empty entry for an address that was not
        // stored.
        if (m_entries.contains(key(request.url())))
            m_entries[key(request.url())].expires = now() + maxAge;
    }
    bool canUseCachedDataForRequest(NimbHTTPRequest& request) override
    {
        // The order of the tests decides when several bits are set: 1 refuses before anything
        // else, and 32 accepts without looking for an entry. With 4 alone, a copy stored at 100
        // with maxAge 60 is used until 160.
        const int policy = request.cachePolicy();
        if (policy & 1)
            return false;
        if (policy & 32)
            return true;
        std::lock_guard guard(m_mutex);
        const auto it = m_entries.constFind(key(request.url()));
        if (it == m_entries.cend())
            return false;
        if (policy & 16)
            return true;
        if (request.complete() && (policy & 64))
            return true;
        if (policy & 4)
            return it->expires > now();
        return false;
    }
    // Takes no lock itself, since the method it calls locks the same mutex.
    void removeCachedDataForRequest(NimbHTTPRequest& request) override { removeCachedDataForURL(request.url()); }
    bool isCachedDataCurrentForRequest(NimbHTTPRequest& request) override
    {
        std::lock_guard guard(m_mutex);
        const auto it = m_entries.constFind(key(request.url()));
        return it != m_entries.cend() && it->expires > now();
    }
    void storeResponseForRequest(NimbHTTPRequest& request, double maxAge) override
    {
        if (request.cachePolicy() & 2)
            return;
        Entry entry;
        entry.headers = request.responseHeaders();
        // Entry has no field for the status code, so it travels among the headers.
        entry.headers.set(QStringLiteral("X-NimbHTTPRequest-Response-Status-Code"),
                          QString::number(request.responseStatusCode()));
        entry.body = request.responseData();
        entry.expires = now() + maxAge;
        entry.storagePolicy = request.cacheStoragePolicy();
        // Locked only now: the entry is built from the request first, outside the lock.
        std::lock_guard guard(m_mutex);
        m_entries.insert(key(request.url()), entry);
    }
    void removeCachedDataForURL(const QUrl& url) override
    {
        std::lock_guard guard(m_mutex);
        // Noted even when nothing was stored, and once per call, so a test sees each removal asked
        // for.
        m_removed << key(url);
        m_entries.remove(key(url));
    }
    std::optional<NimbHeaders> cachedResponseHeadersForURL(const QUrl& url) override
    {
        std::lock_guard guard(m_mutex);
        const auto it = m_entries.constFind(key(url));
        return it == m_entries.cend() ? std::nullopt : std::optional<NimbHeaders>(it->headers);
    }
    QByteArray cachedResponseDataForURL(const QUrl& url) override
    {
        std::lock_guard guard(m_mutex);
        return m_entries.value(key(url)).body;
    }
    QString pathToCachedResponseDataForURL(const QUrl& url) override
    {
        std::lock_guard guard(m_mutex);
        // Not a real file: what counts is that the text is empty exactly when nothing is stored.
        return m_entries.contains(key(url)) ? QStringLiteral("memory:") + key(url) : QString();
    }
    QString pathToCachedResponseHeadersForURL(const QUrl& url) override { return pathToCachedResponseDataForURL(url); }
    QString pathToStoreCachedResponseHeadersForRequest(NimbHTTPRequest&) override { return {}; }
    QString pathToStoreCachedResponseDataForRequest(NimbHTTPRequest&) override { return {}; }
    void clearCachedResponsesForStoragePolicy(int storagePolicy) override
    {
        std::lock_guard guard(m_mutex);
        // erase returns the next entry, so the loop must not step on again after it.
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = it->storagePolicy == storagePolicy ? m_entries.erase(it) : std::next(it);
    }
    bool shouldSkipCacheWithResponse(const QString&) override { return false; }

    bool holds(const QString& url) const
    {
        std::lock_guard guard(m_mutex);
        return m_entries.contains(key(QUrl(url)));
    }
    Entry entry(const QString& url) const
    {
        std::lock_guard guard(m_mutex);
        return m_entries.value(key(QUrl(url)));
    }
    QStringList removed() const
    {
        std::lock_guard guard(m_mutex);
        return m_removed;
    }

private:
    // Storing, lookup and removal all use this one spelling of a URL, so they agree on the entry.
    static QString key(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }
    static double now() { return platform::Scheduler::shared().now(); }

    mutable std::mutex m_mutex;
    QMap<QString, Entry> m_entries;
    QStringList m_removed;
};
