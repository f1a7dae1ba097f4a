#pragma once
// Same-day response cache for web content: each answer of a URL that the
// registered filter accepts is kept in a file of its own in Caches and
// served for the rest of the calendar day it was fetched on; when a later
// fetch fails, the stored answer of any day stands in for the network.
// Requests carrying the header "X-Cache" are never taken.
//
// This class holds the records, the filter and the decisions; a loader (the
// HTTP client's cache hook, NimbSameDayCache) asks it before fetching, after
// a failure, and to store a fresh answer.
#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// The received response of a record: its URL, status and headers.
struct CachedHTTPResponse {
    QString url;
    int statusCode = 0;
    QMap<QString, QString> headers;
};

class CachedURLResponse {
public:
    CachedURLResponse() = default;
    CachedURLResponse(CachedHTTPResponse response, QByteArray data)
        : CachedURLResponse(std::move(response), std::move(data), {}, 0) {}
    CachedURLResponse(CachedHTTPResponse response, QByteArray data, QVariantMap userInfo, quint32 storagePolicy)
        : m_response(std::move(response)), m_data(std::move(data)), m_userInfo(std::move(userInfo)),
          m_storagePolicy(storagePolicy) {}

    const QByteArray& data() const { return m_data; }
    const CachedHTTPResponse& response() const { return m_response; }
    const QVariantMap& userInfo() const { return m_userInfo; }
    quint32 storagePolicy() const { return m_storagePolicy; }
    // "savedTime" of the user info in whole seconds since 1970; invalid when absent.
    QDateTime savedTime() const;

    // The archive form: "data", "response", "userInfo", "storagePolicy".
    QVariantMap encode() const;
    static std::optional<CachedURLResponse> decode(const QVariantMap& archive);

private:
    CachedHTTPResponse m_response;
    QByteArray m_data;
    QVariantMap m_userInfo;
    quint32 m_storagePolicy = 0;
};

class CachingURLProtocol {
public:
    using Filter = std::function<bool(const QString& absoluteURL)>;
    inline static const QString kCacheHeader = QStringLiteral("X-Cache");

    // Registers (first call) and replaces the filter; a null filter takes nothing.
    static void registerProtocolWithHandle(Filter filter);
    static bool isRegistered();
    // Whether a request for the URL with these header names is taken.
    static bool canInitWithRequest(const QString& absoluteURL, const QStringList& headerNames);

    // The record file of a URL: Caches/<32-bit hash of the URL text as "%x">.
    static QString cachePathForURL(const QString& absoluteURL);
    // The stored record of exactly this URL; none when missing, unreadable or
    // written for another URL that shares the file name.
    static std::optional<CachedURLResponse> cachedResponseForURL(const QString& absoluteURL);
    // Before fetching: the record when it was saved on today's calendar day.
    static std::optional<CachedURLResponse> sameDayResponseForURL(const QString& absoluteURL);
    // Stores a fresh answer with "savedTime" now; failures are ignored.
    static bool storeCachedResponse(const CachedHTTPResponse& response, const QByteArray& data);
    // Year, month and day equal in the local calendar.
    static bool isEqualIgnoringTime(const QDateTime& a, const QDateTime& b);
    // The stable 32-bit hash the file names use.
    static quint32 urlHash(const QString& absoluteURL);
};
