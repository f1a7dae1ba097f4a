// The on-disk response cache and the expiry-date rules of responses.
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "modules/NimbHTTPRequest/Logging.h"

#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/Utility/Classes/Additions/DataAdditions.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Scheduler.h"
#include "platform/net/HttpDate.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

namespace {

// Keeps each stored answer as two files that share one key, a body and a property list of headers,
// in one of two folders under the storage path. Storing checks the request, writes the body and
// puts the headers file down last. A lookup then counts an entry only when both files are found,
// and judges its age by the expiry kept among the headers. The lock is recursive because the
// cache's methods call one another while holding it.
const QString kSessionStore = QStringLiteral("SessionStore");
const QString kPermanentStore = QStringLiteral("PermanentStore");
const QString kHeadersExtension = QStringLiteral("cachedheaders");
// These two entries are added to the server's own headers in the property list, so they also come
// back from cachedResponseHeadersForURL. The expiry is in seconds since the epoch, with
// milliseconds as the fraction.
const QString kExpiresKey = QStringLiteral("X-NimbHTTPRequest-Expires");
const QString kStatusKey = QStringLiteral("X-NimbHTTPRequest-Response-Status-Code");

// The extension a URL's body is stored under.
QString bodyExtensionForURL(const QUrl& url)
{
    // The encoded form keeps an escaped slash inside its segment. The query plays no part in the
    // extension, though it does in the key.
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    // A dot at the very start does not begin an extension: ".profile" and "page." both end up as
    // "html", while "a.tar.gz" gives "gz".
    const QString extension = dot > 0 ? last.mid(dot + 1) : QString();
    if (extension.isEmpty() || NimbDownloadCache::fileExtensionsToHandleAsHTML().contains(extension.toLower()))
        return QStringLiteral("html");
    return extension;
}

// An empty key gives an empty name, which pathToFile and storePath answer with an empty path.
// Without that check, all unusable URLs would share one file called ".html".
QString bodyFileName(const QUrl& url)
{
    const QString key = NimbDownloadCache::keyForURL(url);
    return key.isEmpty() ? QString() : key + QLatin1Char('.') + bodyExtensionForURL(url);
}

QString headersFileName(const QUrl& url)
{
    const QString key = NimbDownloadCache::keyForURL(url);
    return key.isEmpty() ? QString() : key + QLatin1Char('.') + kHeadersExtension;
}

// Copies a file beside its target and renames it into place, so that the
// target is either the old file or the whole new one.
bool copyFileAtomically(const QString& source, const QString& target)
{
    // The random suffix keeps two copies to one target from sharing a temporary file. Staying in
    // the target's folder keeps the rename within one file system.
    const QString temporary = target + QStringLiteral(".tmp-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!QFile::copy(source, temporary))
        return false;
    // The system's rename replaces an existing target in one step, whereas QFile::rename refuses
    // when the target exists.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        // The target is untouched when the rename fails, so only the temporary copy has to go.
        QFile::remove(temporary);
        return false;
    }
    return true;
}

NimbHeaders headersFromStored(const QVariantMap& stored)
{
    NimbHeaders headers;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const QVariant& v = it.value();
        QString text;
        if (v.typeId() == QMetaType::Double)
            text = QString::number(v.toDouble(), 'f', 3);
        else
            text = v.toString();
        headers.set(it.key(), text);
    }
    return headers;
}

} // namespace

// ---------------------------------------------------------------- dates

QDateTime NimbHTTPRequest::dateFromRFC1123String(const QString& text)
{
    // A weekday stands before the date only with its comma
    // ("Tue, 01 Dec 2026 10:00:00 GMT"); without one the text begins with
    // the day of the month.
    if (!text.contains(QLatin1Char(',')) && !(text.size() > 0 && text.at(0).isDigit()))
        return {};
    // Text such as "-1" or "Tue 01 Dec 2026" has neither a comma nor a leading digit and has
    // already been answered with an invalid date.
    return platform::net::parseHttpDate(text);
}

// Takes the first source that yields something: the caller's maxAge in seconds, then max-age from
// Cache-Control, then the Expires header. A maxAge of 0 means that the caller sets none. The
// result is invalid when no source gives a date, so callers must test isValid().
QDateTime NimbHTTPRequest::expiryDateForRequest(NimbHTTPRequest& request, double maxAge)
{
    const NimbHeaders headers = request.responseHeaders();
    if (maxAge == 0) {
        const QString cacheControl = headers.value(QStringLiteral("Cache-Control")).toLower();
        const qsizetype at = cacheControl.indexOf(QLatin1String("max-age"));
        if (at >= 0) {
            static const QRegularExpression number(QStringLiteral("^\\s*=?\\s*([-+]?\\d+(?:\\.\\d+)?)"));
            // For "public, max-age=3600" the name is found at 8, the text from 15 on is "=3600",
            // and the capture is "3600".
            const auto m = number.match(cacheControl.mid(at + 7));
            if (m.hasMatch())
                maxAge = m.captured(1).toDouble();
        }
    }
    // Lifetimes count from the Scheduler's clock, the same one isCachedDataCurrentForRequest
    // compares with. 3600 adds 3600000 milliseconds.
    if (maxAge != 0)
        return platform::Scheduler::shared().currentDate().addMSecs(qint64(maxAge * 1000.0));
    const QString expires = headers.value(QStringLiteral("Expires"));
    if (expires.isEmpty())
        return {};
    return dateFromRFC1123String(expires);
}

// ---------------------------------------------------------------- the cache

NimbDownloadCache::NimbDownloadCache()
{
    // Construction already touches the disk and can throw NimbCacheFolderError. The virtual
    // clearing call made inside setStoragePath resolves to this class here, even when a derived
    // object is being built.
    setStoragePath(QDir(platform::folders::caches()).filePath(QStringLiteral("NimbHTTPRequestCache")));
}

NimbDownloadCache::NimbDownloadCache(const QString& storagePath)
{
    // With an empty path m_storagePath stays empty: lookups find nothing, and storing and clearing
    // return early.
    if (!storagePath.isEmpty())
        setStoragePath(storagePath);
}

NimbDownloadCache& NimbDownloadCache::sharedCache()
{
    // The language makes this first initialisation thread-safe, and if the constructor throws, the
    // next call tries again. The object is never deleted, so code running during process exit can
    // still use it.
    static NimbDownloadCache* cache = new NimbDownloadCache; // lives for the process
    return *cache;
}

QString NimbDownloadCache::keyForURL(const QUrl& url)
{
    // Query and fragment are part of this text, so URLs that differ only there get separate
    // entries.
    QString text = url.toString(QUrl::FullyEncoded);
    if (text.isEmpty())
        return {};
    // One slash is dropped, so a URL with and without its final slash shares an entry.
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return NSDataAdditions::md5Hash(text.toUtf8()).toUpper();
}

QStringList NimbDownloadCache::fileExtensionsToHandleAsHTML()
{
    return {"asp", "aspx", "jsp", "php", "rb", "py", "pl", "cgi"};
}

bool NimbDownloadCache::serverAllowsResponseCachingForRequest(NimbHTTPRequest& request)
{
    const NimbHeaders headers = request.responseHeaders();
    const QString cacheControl = headers.value(QStringLiteral("Cache-Control")).toLower();
    const QString pragma = headers.value(QStringLiteral("Pragma")).toLower();
    return cacheControl != QLatin1String("no-cache") && cacheControl != QLatin1String("no-store")
           && pragma != QLatin1String("no-cache");
}

int NimbDownloadCache::defaultCachePolicy() const
{
    std::lock_guard lock(m_accessLock);
    return m_defaultCachePolicy;
}

void NimbDownloadCache::setDefaultCachePolicy(int policy)
{
    std::lock_guard lock(m_accessLock);
    // Zero is replaced before it is stored, so defaultCachePolicy() does not hand it out.
    m_defaultCachePolicy = policy == 0 ? NimbAskServerIfModifiedWhenStaleCachePolicy : policy;
}

QString NimbDownloadCache::storagePath() const
{
    std::lock_guard lock(m_accessLock);
    return m_storagePath;
}

bool NimbDownloadCache::shouldRespectCacheControlHeaders() const
{
    std::lock_guard lock(m_accessLock);
    return m_shouldRespectCacheControlHeaders;
}

void NimbDownloadCache::setShouldRespectCacheControlHeaders(bool respect)
{
    std::lock_guard lock(m_accessLock);
    m_shouldRespectCacheControlHeaders = respect;
}

void NimbDownloadCache::setStoragePath(const QString& path)
{
    std::lock_guard lock(m_accessLock);
    // m_storagePath still names the old folder here, so this empties the old session store. On the
    // first call the path is empty and nothing happens.
    clearCachedResponsesForStoragePolicy(0);
    m_storagePath = path;
    // The root comes before its two stores, so an ordinary file standing in its place is reported
    // under the root's own path.
    for (const QString& folder : {path, QDir(path).filePath(kSessionStore), QDir(path).filePath(kPermanentStore)}) {
        const QFileInfo info(folder);
        if (info.exists() && !info.isDir())
            throw NimbCacheFolderError(
                QStringLiteral("FileExistsAtCachePath"),
                QStringLiteral("Cannot create a directory for the cache at '%1', because a file already exists").arg(folder));
        if (!info.exists()) {
            // Success is judged by a new look at the disk, not by mkpath's result, so a folder
            // that another process made meanwhile is accepted. The `info` above may hold cached
            // answers.
            QDir().mkpath(folder);
            if (!QFileInfo(folder).isDir())
                throw NimbCacheFolderError(QStringLiteral("FailedToCreateCacheDirectory"),
                                           QStringLiteral("Failed to create a directory for the cache at '%1'").arg(folder));
        }
    }
    // The new location may still hold session entries from an earlier run.
    clearCachedResponsesForStoragePolicy(0);
}

void NimbDownloadCache::clearCachedResponsesForStoragePolicy(int storagePolicy)
{
    std::lock_guard lock(m_accessLock);
    // Without this check the store's name would become a path relative to the working directory,
    // and that folder would be emptied.
    if (m_storagePath.isEmpty())
        return;
    clearStore(QDir(m_storagePath).filePath(storagePolicy == 0 ? kSessionStore : kPermanentStore));
}

// Empties the folder but keeps the folder itself, because storing expects it to exist.
void NimbDownloadCache::clearStore(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return;
    // A folder or an entry that went meanwhile (another program, or the
    // user, emptying the caches) holds nothing left to clear.
    QDir dir(folder);
    // A folder that has just vanished is unreadable too, so existence is tested again before this
    // counts as a failure.
    if (!dir.isReadable()) {
        if (!QFileInfo::exists(folder))
            return;
        throw NimbCacheFolderError(QStringLiteral("FailedToTraverseCacheDirectory"),
                                   QStringLiteral("Listing cache directory failed at path '%1'").arg(folder));
    }
    // Hidden and System bring in dot files and broken symbolic links, which the default listing
    // would leave behind.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // A link to a directory is removed as a link. Recursing into it would delete files outside
        // the cache.
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                                 : QFile::remove(entry.filePath());
        // A new QFileInfo is needed because the listed one may answer from its cache. exists()
        // follows links and is false for a broken one, hence the second test.
        const QFileInfo now(entry.filePath());
        if (!removed && (now.exists() || now.isSymLink()))
            throw NimbCacheFolderError(QStringLiteral("FailedToRemoveCacheFile"),
                                       QStringLiteral("Failed to remove cached data at path '%1'").arg(folder));
    }
}

// ---------------------------------------------------------------- paths

QString NimbDownloadCache::pathToFile(const QString& fileName)
{
    std::lock_guard lock(m_accessLock);
    if (m_storagePath.isEmpty() || fileName.isEmpty())
        return {};
    // If both stores hold the name, the session copy wins.
    for (const QString& store : {kSessionStore, kPermanentStore}) {
        const QString path = QDir(m_storagePath).filePath(store + QLatin1Char('/') + fileName);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

QString NimbDownloadCache::storePath(NimbHTTPRequest& request, const QString& fileName)
{
    std::lock_guard lock(m_accessLock);
    if (m_storagePath.isEmpty() || fileName.isEmpty())
        return {};
    // The request's storage policy picks the store: 0 is the session store, any other value the
    // permanent one. The path is returned whether or not a file is there.
    const QString& store = request.cacheStoragePolicy() == 0 ? kSessionStore : kPermanentStore;
    return QDir(m_storagePath).filePath(store + QLatin1Char('/') + fileName);
}

QString NimbDownloadCache::pathToCachedResponseDataForURL(const QUrl& url)
{
    return pathToFile(bodyFileName(url));
}

QString NimbDownloadCache::pathToCachedResponseHeadersForURL(const QUrl& url)
{
    return pathToFile(headersFileName(url));
}

QString NimbDownloadCache::pathToStoreCachedResponseHeadersForRequest(NimbHTTPRequest& request)
{
    return storePath(request, headersFileName(request.url()));
}

QString NimbDownloadCache::pathToStoreCachedResponseDataForRequest(NimbHTTPRequest& request)
{
    return storePath(request, bodyFileName(request.url()));
}

// ---------------------------------------------------------------- reading

std::optional<QVariantMap> NimbDownloadCache::storedHeadersForURL(const QUrl& url)
{
    // Held over both the lookup and the read, so that a store or removal by another thread using
    // this cache cannot come between them.
    std::lock_guard lock(m_accessLock);
    const QString path = pathToCachedResponseHeadersForURL(url);
    if (path.isEmpty())
        return std::nullopt;
    const auto value = platform::plist::readFile(path);
    // A headers file that cannot be read, or that holds something other than a dictionary, counts
    // as no entry.
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

std::optional<NimbHeaders> NimbDownloadCache::cachedResponseHeadersForURL(const QUrl& url)
{
    const auto stored = storedHeadersForURL(url);
    if (!stored)
        return std::nullopt;
    return headersFromStored(*stored);
}

QByteArray NimbDownloadCache::cachedResponseDataForURL(const QUrl& url)
{
    // An empty result can mean no file, a failed read or an empty body. The path functions tell
    // whether a body is stored.
    const QString path = pathToCachedResponseDataForURL(url);
    if (path.isEmpty())
        return {};
    return platform::readWholeFile(path).value_or(QByteArray());
}

// ---------------------------------------------------------------- tests

bool NimbDownloadCache::canUseCachedDataForRequest(NimbHTTPRequest& request)
{
    // The order of these tests is the rule: a ban on reading beats every other bit, and the
    // don't-load bit answers true without looking at the disk, so true does not promise that an
    // entry exists.
    const int policy = request.cachePolicy();
    if (policy & NimbDoNotReadFromCacheCachePolicy)
        return false;
    if (policy & NimbDontLoadCachePolicy)
        return true;
    std::lock_guard lock(m_accessLock);
    // From here on both files must be present, whatever the policy.
    if (!storedHeadersForURL(request.url()) || pathToCachedResponseDataForURL(request.url()).isEmpty())
        return false;
    if (policy & NimbOnlyLoadIfNotCachedCachePolicy)
        return true;
    // The fallback bit counts only once the request is complete. Before that it gives no right to
    // the stored answer.
    if (request.complete() && (policy & NimbFallbackToCacheIfLoadFailsCachePolicy))
        return true;
    // The when-stale bit may be answered from the stored expiry before anything is loaded. The
    // plain ask-server bit has to wait for response headers, since only they can bring a 304.
    if ((policy & NimbAskServerIfModifiedWhenStaleCachePolicy)
        || ((policy & NimbAskServerIfModifiedCachePolicy) && request.haveResponseHeaders()))
        return isCachedDataCurrentForRequest(request);
    return false;
}

bool NimbDownloadCache::isCachedDataCurrentForRequest(NimbHTTPRequest& request)
{
    std::lock_guard lock(m_accessLock);
    if (m_storagePath.isEmpty())
        return false;
    const auto stored = storedHeadersForURL(request.url());
    if (!stored || pathToCachedResponseDataForURL(request.url()).isEmpty())
        return false;
    // A 304 is the server's word that the stored copy still holds, so its expiry no longer
    // matters.
    if (request.responseStatusCode() == 304)
        return true;
    // With caching headers ignored, an entry does not age: being stored is enough.
    if (!m_shouldRespectCacheControlHeaders)
        return true;
    const auto expires = stored->find(kExpiresKey);
    // An answer stored without an expiry is treated as stale.
    if (expires == stored->end())
        return false;
    // Both sides are in seconds. An expiry of 1000.0 is still current at 1000.0 and stale at
    // 1000.1.
    return expires->toDouble() >= platform::Scheduler::shared().now();
}

bool NimbDownloadCache::shouldSkipCacheWithResponse(const QString& responseText)
{
    if (responseText.isNull())
        return false;
    const QString a = QStringLiteral("\"status\":");
    const QString b = QStringLiteral("\"statusText\":");
    // This is a text search, not a JSON parse, so the order and depth of the keys do not matter.
    // "status":404 with a "statusText": beside it gives true, "status":200 gives false.
    return responseText.contains(a) && responseText.contains(b) && !responseText.contains(a + QStringLiteral("200"));
}

// ---------------------------------------------------------------- storing

QDateTime NimbDownloadCache::expiryDateForRequest(NimbHTTPRequest& request, double maxAge)
{
    return NimbHTTPRequest::expiryDateForRequest(request, maxAge);
}

void NimbDownloadCache::storeResponseForRequest(NimbHTTPRequest& request, double maxAge)
{
    // Held to the end, so that canUseCachedDataForRequest on another thread does not see the entry
    // between the steps below.
    std::lock_guard lock(m_accessLock);
    if (request.error() || !request.haveResponseHeaders() || (request.cachePolicy() & NimbDoNotWriteToCacheCachePolicy))
        return;
    const int status = request.responseStatusCode();
    // A 304 ends here and leaves the stored entry alone. updateExpiryForRequest renews an expiry
    // without a new body.
    if (status != 200 && status != 301 && status != 302 && status != 303 && status != 307)
        return;
    if (m_shouldRespectCacheControlHeaders && !serverAllowsResponseCachingForRequest(request))
        return;
    const QString headersPath = pathToStoreCachedResponseHeadersForRequest(request);
    const QString dataPath = pathToStoreCachedResponseDataForRequest(request);
    if (headersPath.isEmpty() || dataPath.isEmpty())
        return;

    QVariantMap stored = request.responseHeaders().toVariantMap();
    // Otherwise a reader of the stored headers would be told to decode the stored body again.
    if (request.isResponseCompressed())
        stored.remove(QStringLiteral("Content-Encoding"));
    const QDateTime expires = expiryDateForRequest(request, maxAge);
    // 1700000000500 milliseconds are stored as 1700000000.5. With no valid date the key is left
    // out, and the entry is stale from the start while caching headers are respected.
    if (expires.isValid())
        stored.insert(kExpiresKey, double(expires.toMSecsSinceEpoch()) / 1000.0);
    stored.insert(kStatusKey, qlonglong(status));

    // The old headers go first, then the body, then the new headers, each
    // whole: an entry counts only once both files are there, so an
    // interrupted store never leaves a cut body, nor a new body beside the
    // headers of the old one, that reads as a good answer.
    if (QFileInfo::exists(headersPath) && !QFile::remove(headersPath))
        return;
    // The body comes from memory when the request has no download file, and otherwise from that
    // file.
    const QString downloaded = request.downloadDestinationPath();
    bool bodyWritten = false;
    if (downloaded.isEmpty()) {
        bodyWritten = platform::writeFileAtomically(dataPath, request.responseData());
    } else if (QFileInfo(downloaded).absoluteFilePath() != QFileInfo(dataPath).absoluteFilePath()) {
        bodyWritten = copyFileAtomically(downloaded, dataPath);
    } else {
        // The download went straight to the cache's own path, so there is nothing to copy and the
        // file only has to exist.
        bodyWritten = QFileInfo::exists(dataPath);
    }
    // The old headers are already gone, so after a failed body write the URL has no usable entry
    // in this store.
    if (!bodyWritten)
        return;
    platform::plist::writeFileOrWarn(lcHttp(), headersPath, stored);
}

void NimbDownloadCache::updateExpiryForRequest(NimbHTTPRequest& request, double maxAge)
{
    std::lock_guard lock(m_accessLock);
    // Looks only in the store named by the request's storage policy. An entry in the other store
    // keeps its expiry.
    const QString headersPath = pathToStoreCachedResponseHeadersForRequest(request);
    if (headersPath.isEmpty() || !QFileInfo::exists(headersPath))
        return;
    const auto value = platform::plist::readFile(headersPath);
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return;
    const QDateTime expires = expiryDateForRequest(request, maxAge);
    // With no new date, the old expiry stays in force.
    if (!expires.isValid())
        return;
    QVariantMap stored = value->toMap();
    // Replaces this one key. The stored status, the other headers and the body stay as they were.
    stored.insert(kExpiresKey, double(expires.toMSecsSinceEpoch()) / 1000.0);
    platform::plist::writeFileOrWarn(lcHttp(), headersPath, stored);
}

// ---------------------------------------------------------------- removing

void NimbDownloadCache::removeCachedDataForURL(const QUrl& url)
{
    std::lock_guard lock(m_accessLock);
    if (m_storagePath.isEmpty())
        return;
    // Headers first: without them the entry no longer counts.
    const QString headers = pathToCachedResponseHeadersForURL(url);
    if (!headers.isEmpty())
        QFile::remove(headers);
    // Looked up separately from the headers, so a body left without headers is removed too.
    const QString data = pathToCachedResponseDataForURL(url);
    if (!data.isEmpty())
        QFile::remove(data);
}

void NimbDownloadCache::removeCachedDataForRequest(NimbHTTPRequest& request)
{
    removeCachedDataForURL(request.url());
}
