/*
 * Stores web answers as property-list files named by a hash of their URL, and decides which
 * requests and records qualify. canInitWithRequest() applies the registered filter, and
 * storeCachedResponse() stamps and writes a record. sameDayResponseForURL() adds a date check to
 * cachedResponseForURL(), which ignores the age. The filter and its flag are shared between
 * threads under one mutex; the record files are not covered by it.
 */
#include "modules/Utility/Classes/URLProtocol/CachingURLProtocol.h"

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Scheduler.h"

#include <QDir>

#include <cmath>
#include <mutex>

QDateTime CachedURLResponse::savedTime() const
{
    const QVariant saved = m_userInfo.value(QStringLiteral("savedTime"));
    if (!saved.isValid())
        return QDateTime();
    // A damaged record may hold any number: one that is no time at all
    // (beyond some thirty million years either way) reads as none.
    constexpr double kLimit = 1e15;
    const double seconds = std::floor(saved.toDouble());
    if (!std::isfinite(seconds) || seconds > kLimit || seconds < -kLimit)
        return QDateTime();
    // The limit also keeps the cast and Qt's conversion to milliseconds in range: 1e15 seconds are
    // 1e18 milliseconds, below the 64-bit maximum of about 9.2e18.
    return QDateTime::fromSecsSinceEpoch(qint64(seconds));
}

QVariantMap CachedURLResponse::encode() const
{
    QVariantMap headers;
    for (auto it = m_response.headers.cbegin(); it != m_response.headers.cend(); ++it)
        headers.insert(it.key(), it.value());
    const QVariantMap response{{QStringLiteral("URL"), m_response.url},
                               {QStringLiteral("statusCode"), m_response.statusCode},
                               {QStringLiteral("headers"), headers}};
    // The policy is widened to a signed 64-bit number so that the whole unsigned 32-bit range
    // survives; decode() narrows it again.
    return {{QStringLiteral("data"), m_data},
            {QStringLiteral("response"), response},
            {QStringLiteral("userInfo"), m_userInfo},
            {QStringLiteral("storagePolicy"), qint64(m_storagePolicy)}};
}

std::optional<CachedURLResponse> CachedURLResponse::decode(const QVariantMap& archive)
{
    const QVariantMap response = archive.value(QStringLiteral("response")).toMap();
    // Data may be empty but its key must be there. Other missing fields read as empty or 0.
    if (!archive.contains(QStringLiteral("data")) || response.isEmpty())
        return std::nullopt;
    CachedHTTPResponse r;
    r.url = response.value(QStringLiteral("URL")).toString();
    r.statusCode = response.value(QStringLiteral("statusCode")).toInt();
    const QVariantMap headers = response.value(QStringLiteral("headers")).toMap();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        r.headers.insert(it.key(), it.value().toString());
    return CachedURLResponse(r, archive.value(QStringLiteral("data")).toByteArray(),
                             archive.value(QStringLiteral("userInfo")).toMap(),
                             quint32(archive.value(QStringLiteral("storagePolicy")).toLongLong()));
}

namespace {
std::mutex g_filterMutex;
bool g_registered = false;
// Swapped as a whole: a loader still calling the old filter keeps it alive.
std::shared_ptr<const CachingURLProtocol::Filter> g_filter;

std::shared_ptr<const CachingURLProtocol::Filter> currentFilter()
{
    std::lock_guard lock(g_filterMutex);
    return g_filter;
}
} // namespace

void CachingURLProtocol::registerProtocolWithHandle(Filter filter)
{
    std::lock_guard lock(g_filterMutex);
    g_registered = true;
    // An empty function becomes a null pointer, which canInitWithRequest() takes as a refusal;
    // isRegistered() still answers true.
    g_filter = filter ? std::make_shared<const Filter>(std::move(filter)) : nullptr;
}

bool CachingURLProtocol::isRegistered()
{
    std::lock_guard lock(g_filterMutex);
    return g_registered;
}

bool CachingURLProtocol::canInitWithRequest(const QString& absoluteURL, const QStringList& headerNames)
{
    for (const QString& name : headerNames)
        if (name.compare(kCacheHeader, Qt::CaseInsensitive) == 0)
            return false;
    // The filter runs on a copy of the pointer after the mutex is released, so it may itself
    // register a new filter without a deadlock.
    const auto filter = currentFilter();
    return filter && (*filter)(absoluteURL);
}

quint32 CachingURLProtocol::urlHash(const QString& absoluteURL)
{
    // FNV-1a over the UTF-8 text: stable across runs.
    quint32 h = 2166136261u;
    for (const char c : absoluteURL.toUtf8()) {
        // Where char is signed, a byte from 0x80 up would extend its sign into the upper bits and
        // give another file name. The product wraps modulo 2^32; "a" gives e40c292c.
        h ^= quint8(c);
        h *= 16777619u;
    }
    return h;
}

QString CachingURLProtocol::cachePathForURL(const QString& absoluteURL)
{
    return QDir(platform::folders::caches()).filePath(QString::number(urlHash(absoluteURL), 16));
}

std::optional<CachedURLResponse> CachingURLProtocol::cachedResponseForURL(const QString& absoluteURL)
{
    const auto archive = platform::plist::readFile(cachePathForURL(absoluteURL));
    if (!archive)
        return std::nullopt;
    auto record = CachedURLResponse::decode(archive->toMap());
    // Two URLs may share a file name: only the URL's own record counts.
    if (!record || record->response().url != absoluteURL)
        return std::nullopt;
    return record;
}

std::optional<CachedURLResponse> CachingURLProtocol::sameDayResponseForURL(const QString& absoluteURL)
{
    auto record = cachedResponseForURL(absoluteURL);
    // A record without a valid saved time is refused here, since an invalid date equals no day.
    if (!record || !isEqualIgnoringTime(record->savedTime(), platform::Scheduler::shared().currentDate()))
        return std::nullopt;
    return record;
}

bool CachingURLProtocol::storeCachedResponse(const CachedHTTPResponse& response, const QByteArray& data)
{
    const double now = platform::Scheduler::shared().now();
    const CachedURLResponse record(response, data, {{QStringLiteral("savedTime"), now}}, 0);
    platform::folders::ensureFolder(platform::folders::caches());
    // The response's own URL names the file and is compared on reading, so it must be the exact
    // text that later lookups use.
    return platform::plist::writeFile(cachePathForURL(response.url), record.encode(), platform::plist::Format::Binary);
}

bool CachingURLProtocol::isEqualIgnoringTime(const QDateTime& a, const QDateTime& b)
{
    // Needed because two invalid dates would otherwise compare as equal.
    if (!a.isValid() || !b.isValid())
        return false;
    // Calendar days count, not elapsed hours: 00:01 and 23:59 of one day match, 23:59 and 00:01
    // two minutes later do not.
    return a.toLocalTime().date() == b.toLocalTime().date();
}
