// What all requests share: locks, the connection pool, the shared queue,
// defaults copied into new requests, session cookies, the activity
// indicator and a few helpers.
#include "modules/NimbHTTPRequest/NimbCookieRules.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestShared.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainThread.h"
#include "modules/NimbHTTPRequest/NimbRequestRunQueue.h"
#include "platform/foundation/Shutdown.h"

#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStringConverter>

namespace {

// Holds the values that requests on different threads read and change, reached through shared().
// The functions below take the matching lock and hand out copies of the cookie lists and the user
// agent, while the connection pool is returned by reference and needs connectionsLock() held by
// the caller. The time-out, the indicator flags and the request count are atomics, readable
// without a lock. The first use of this state or of the pool registers resetSharedState(), which
// restores the initial values. Where both cookie locks are needed, the session lock is taken
// before the jar's.
struct SharedState {
    std::mutex classLock;
    std::atomic<double> defaultTimeOutSeconds{10.0};
    NimbCacheDelegate* defaultCache = nullptr;
    QString defaultUserAgent;
    bool haveDefaultUserAgent = false;
    std::recursive_mutex sessionCookiesLock;
    QList<NimbCookie> sessionCookies;
    std::mutex sharedCookiesLock;
    QList<NimbCookie> sharedCookies;
    std::atomic<bool> shouldUpdateIndicator{true};
    std::atomic<bool> indicatorVisible{false};
    // Not reset between tests: requests of a test that outlive it still end
    // (or are destroyed) and take themselves off.
    std::atomic<int> unfinishedRequests{0};
};

// Built on first use and never deleted, so a request that ends late in the process can still reach
// it. The registration runs inside the initializer of the static and therefore must not call
// shared() itself; it only stores a callback for later.
SharedState& shared()
{
    static auto* state = [] {
        nimbRegisterSharedStateReset();
        return new SharedState;
    }();
    return *state;
}

} // namespace

// Guards the pool and a request's link to its connection. It is recursive, so a thread that
// already holds it can call functions here that take it again, such as isNetworkInUse().
std::recursive_mutex& NimbHTTPRequest::connectionsLock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

std::recursive_mutex& NimbHTTPRequest::progressLock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

// Returns the live vector without locking: hold connectionsLock() for as long as the reference or
// an iterator into it is used. Erasing an entry drops only the pool's share of the connection;
// another holder of the shared_ptr keeps the object alive.
std::vector<std::shared_ptr<NimbHTTPRequest::Connection>>& NimbHTTPRequest::connectionPool()
{
    static auto* pool = [] {
        nimbRegisterSharedStateReset();
        return new std::vector<std::shared_ptr<Connection>>;
    }();
    return *pool;
}

// Everything requests share goes back to the state of a new process: the
// reset between tests, with the service stage of the shutdown order (the
// request thread has stopped by then).
void nimbRegisterSharedStateReset()
{
    // Both shared() and connectionPool() come here, whichever is used first; the flag keeps the
    // reset step from being added twice.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::shutdown::addStep(platform::shutdown::Services, "HTTP request shared state",
                                    [] { NimbHTTPRequest::resetSharedState(); });
    });
}

// Takes the locks one after another, each released before the next step. The values written here
// repeat the initializers in SharedState, so a changed default has to be changed in both places.
void NimbHTTPRequest::resetSharedState()
{
    {
        auto& s = shared();
        std::lock_guard lock(s.classLock);
        s.defaultTimeOutSeconds = 10.0;
        s.defaultCache = nullptr;
        s.defaultUserAgent.clear();
        s.haveDefaultUserAgent = false;
        s.shouldUpdateIndicator = true;
        s.indicatorVisible = false;
    }
    // Has to stay outside the block below: setSessionCookies() locks sharedCookiesLock itself, and
    // that mutex is not recursive.
    setSessionCookies({});
    {
        std::lock_guard jar(shared().sharedCookiesLock);
        shared().sharedCookies.clear();
    }
    nimbClearSessionCredentials();
    {
        std::lock_guard connections(connectionsLock());
        connectionPool().clear();
    }
    nimbResetBandwidth();
}

NimbRequestRunQueue& NimbHTTPRequest::sharedQueue()
{
    // Lives for the whole process: requests may still run at exit.
    static auto* queue = new std::shared_ptr<NimbRequestRunQueue>(NimbRequestRunQueue::create(4));
    return **queue;
}

double NimbHTTPRequest::defaultTimeOutSeconds()
{
    return shared().defaultTimeOutSeconds.load();
}

void NimbHTTPRequest::setDefaultTimeOutSeconds(double seconds)
{
    shared().defaultTimeOutSeconds = seconds;
}

// The lock covers the pointer only. The cache is not owned, so whoever sets it must keep it alive
// while requests may still use it.
NimbCacheDelegate* NimbHTTPRequest::defaultCache()
{
    std::lock_guard lock(shared().classLock);
    return shared().defaultCache;
}

void NimbHTTPRequest::setDefaultCache(NimbCacheDelegate* cache)
{
    std::lock_guard lock(shared().classLock);
    shared().defaultCache = cache;
}

// Builds the string once and keeps it; later calls return the kept copy. classLock is held
// throughout, so two threads cannot build it at the same time. Without a bundle name the result is
// a null string and nothing is kept, so the next call looks the name up again.
QString NimbHTTPRequest::defaultUserAgentString()
{
    std::lock_guard lock(shared().classLock);
    auto& s = shared();
    if (s.haveDefaultUserAgent)
        return s.defaultUserAgent;
    auto& bundle = platform::Bundle::main();
    QString name = bundle.stringForInfoDictionaryKey(QStringLiteral("CFBundleDisplayName"));
    if (name.isEmpty())
        name = bundle.stringForInfoDictionaryKey(QStringLiteral("CFBundleName"));
    if (name.isEmpty())
        return {};
    // The name's UTF-8 bytes, one character each, as a header carries them.
    name = QString::fromLatin1(name.toUtf8());
    const QString shortVersion = bundle.stringForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString"));
    const QString bundleVersion = bundle.stringForInfoDictionaryKey(QStringLiteral("CFBundleVersion"));
    // The short version is preferred, and the bundle version is added only when both exist and
    // differ: "2.1" and "214" give "2.1 rv:214", "2.1" twice gives "2.1", and "214" alone gives
    // "214".
    QString version = !shortVersion.isEmpty() ? shortVersion : bundleVersion;
    if (!shortVersion.isEmpty() && !bundleVersion.isEmpty() && shortVersion != bundleVersion)
        version = QStringLiteral("%1 rv:%2").arg(shortVersion, bundleVersion);
    const auto& facts = platform::Device::current().facts();
    // One arg() call with all the values fills the places in a single pass, so a "%2" inside the
    // bundle name is not taken for a place to fill.
    s.defaultUserAgent = QStringLiteral("%1 %2 (%3; %4 %5; %6)")
                             .arg(name, version, facts.model, facts.systemName, facts.systemVersion, QLocale().name());
    s.haveDefaultUserAgent = true;
    return s.defaultUserAgent;
}

// A null string drops the override, and the next read builds the default again. An empty but
// non-null string counts as a set value and is returned as it is.
void NimbHTTPRequest::setDefaultUserAgentString(const QString& agent)
{
    std::lock_guard lock(shared().classLock);
    shared().defaultUserAgent = agent;
    shared().haveDefaultUserAgent = !agent.isNull();
}

// ---------------------------------------------------------------- cookies

QList<NimbCookie> NimbHTTPRequest::sessionCookies()
{
    std::lock_guard lock(shared().sessionCookiesLock);
    return shared().sessionCookies;
}

// Replaces the list and takes the cookies of the old session out of the shared jar as well. The
// removal must come before the assignment, which discards the list it works from. The new cookies
// are not put into the jar here.
void NimbHTTPRequest::setSessionCookies(const QList<NimbCookie>& cookies)
{
    std::lock_guard lock(shared().sessionCookiesLock);
    {
        std::lock_guard jar(shared().sharedCookiesLock);
        for (const NimbCookie& old : shared().sessionCookies)
            shared().sharedCookies.removeAll(old);
    }
    shared().sessionCookies = cookies;
}

void NimbHTTPRequest::addSessionCookie(const NimbCookie& cookie)
{
    addSessionCookies({cookie});
}

// Changes the session list only; the shared jar is filled separately by storeSharedCookies().
void NimbHTTPRequest::addSessionCookies(const QList<NimbCookie>& cookies)
{
    std::lock_guard lock(shared().sessionCookiesLock);
    NimbCookieRules::mergeCookies(shared().sessionCookies, cookies);
}

// Ends the session without a full reset: jar cookies that do not belong to the session list stay,
// as do the defaults and the connection pool.
void NimbHTTPRequest::clearSession()
{
    setSessionCookies({});
    nimbClearSessionCredentials();
    // defaultCache() has released classLock by the time the cache is called, so the cache may
    // itself use functions that take that lock.
    if (auto* cache = defaultCache())
        cache->clearCachedResponsesForStoragePolicy(0);
}

QList<NimbCookie> NimbHTTPRequest::sharedCookiesForURL(const QUrl& url)
{
    std::lock_guard lock(shared().sharedCookiesLock);
    QList<NimbCookie> result;
    const QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    for (const NimbCookie& c : shared().sharedCookies)
        if (NimbCookieRules::domainCovers(c.domain, url.host()) && path.startsWith(c.path))
            result.append(c);
    return result;
}

void NimbHTTPRequest::storeSharedCookies(const QList<NimbCookie>& cookies)
{
    std::lock_guard lock(shared().sharedCookiesLock);
    NimbCookieRules::mergeCookies(shared().sharedCookies, cookies);
}

// Turns the Set-Cookie fields of an answer into cookies and stores nothing; the caller decides
// where they go. An entry without a usable name, or with a domain the host may not set, is left
// out and the others are still returned.
QList<NimbCookie> NimbHTTPRequest::cookiesFromResponseHeaders(const NimbHeaders& headers, const QUrl& url)
{
    QList<NimbCookie> cookies;
    for (const auto& f : headers.fields()) {
        if (f.first.compare(QLatin1String("Set-Cookie"), Qt::CaseInsensitive) != 0)
            continue;
        // Repeated fields arrive joined; a cookie starts with "name=".
        for (const QString& one : f.second.split(QRegularExpression(QStringLiteral(",\\s*(?=[^;,=\\s]+=)")))) {
            // The split above cuts "a=1; path=/, b=2" before "b=", because a name and "=" follow
            // the comma. The comma after the weekday in an expires attribute is followed by a day
            // and a space, so that cookie stays whole.
            const QStringList parts = one.split(QLatin1Char(';'));
            // Only the first "=" separates name and value, so "a=b=c" gives the name "a" and the
            // value "b=c". An index of -1 (no "=") or 0 (nothing before it) skips the entry.
            const qsizetype eq = parts.value(0).indexOf(QLatin1Char('='));
            if (eq <= 0)
                continue;
            NimbCookie cookie;
            cookie.name = parts[0].left(eq).trimmed();
            cookie.value = parts[0].mid(eq + 1).trimmed();
            // The answering host is the domain unless a domain attribute below replaces it.
            cookie.domain = url.host();
            bool acceptable = true;
            for (qsizetype i = 1; i < parts.size(); ++i) {
                const QString attribute = parts[i].trimmed();
                if (attribute.startsWith(QLatin1String("domain="), Qt::CaseInsensitive)) {
                    // A host may only set cookies for its own domain.
                    cookie.domain = attribute.mid(7).trimmed();
                    // A refused domain drops the whole cookie; it does not fall back to the host.
                    acceptable = NimbCookieRules::hostMaySetDomain(url.host(), cookie.domain);
                } else if (attribute.startsWith(QLatin1String("path="), Qt::CaseInsensitive)) {
                    cookie.path = attribute.mid(5);
                }
            }
            if (acceptable)
                cookies.append(cookie);
        }
    }
    return cookies;
}

// ---------------------------------------------------------------- activity indicator

bool nimbShouldUpdateNetworkActivityIndicator()
{
    return shared().shouldUpdateIndicator.load();
}

void nimbCountStartedRequest()
{
    ++shared().unfinishedRequests;
}

void nimbCountFinishedRequest()
{
    // Reports a thread holds back (HeldPosts) go to the main thread when it
    // lets them go: the request leaves the count after them, in order.
    platform::mainthread::async([] { --shared().unfinishedRequests; });
}

// Includes requests that have finished but whose decrement the main thread has not run yet. Code
// on the main thread that waits for zero must let posted work run, or the number cannot fall.
int NimbHTTPRequest::unfinishedRequestCount()
{
    return shared().unfinishedRequests.load();
}

bool NimbHTTPRequest::isNetworkInUse()
{
    std::lock_guard lock(connectionsLock());
    return nimbIsNetworkInUse();
}

void NimbHTTPRequest::setShouldUpdateNetworkActivityIndicator(bool update)
{
    // The flag is atomic, but taking the lock keeps it from changing in the middle of work done
    // under connectionsLock().
    std::lock_guard lock(connectionsLock());
    shared().shouldUpdateIndicator = update;
}

bool NimbHTTPRequest::isNetworkActivityIndicatorVisible()
{
    return shared().indicatorVisible.load();
}

void NimbHTTPRequest::showNetworkActivityIndicator()
{
    shared().indicatorVisible = true;
}

void NimbHTTPRequest::hideNetworkActivityIndicator()
{
    shared().indicatorVisible = false;
}

void NimbHTTPRequest::hideNetworkActivityIndicatorAfterDelay()
{
    // Only the address matters: it identifies this delayed call and stays valid for the whole
    // process, independent of any request.
    static const char owner = 0;
    // Use is checked when the delay ends, not now, so a request that is using the network by then
    // keeps the indicator visible.
    platform::performAfterDelay(&owner, 0.5, [] { hideNetworkActivityIndicatorIfNeeeded(); });
}

void NimbHTTPRequest::hideNetworkActivityIndicatorIfNeeeded()
{
    std::lock_guard lock(connectionsLock());
    if (!nimbIsNetworkInUse())
        hideNetworkActivityIndicator();
}

// ---------------------------------------------------------------- connections

void NimbHTTPRequest::expirePersistentConnections()
{
    std::lock_guard lock(connectionsLock());
    // Read once, so that all entries are compared with the same moment; it must be the clock that
    // `expires` was set from.
    const double now = platform::Scheduler::shared().now();
    // Removes only idle connections whose expiry is set and reached. With now at 100, an idle
    // entry expiring at 100 goes; one expiring at 130, one with 0 and one in use with 90 stay.
    std::erase_if(connectionPool(), [now](const std::shared_ptr<Connection>& c) {
        return c->requestID == 0 && c->expires > 0 && c->expires <= now;
    });
}

// Counts the whole pool, connections in use included. Expired ones count until
// expirePersistentConnections() removes them.
int NimbHTTPRequest::persistentConnectionCount()
{
    std::lock_guard lock(connectionsLock());
    return int(connectionPool().size());
}

// An invalid QVariant means the request has no connection. The lock spans both the test and the
// read of the id.
QVariant NimbHTTPRequest::connectionID() const
{
    std::lock_guard lock(connectionsLock());
    return m_connectionInfo ? QVariant(m_connectionInfo->id) : QVariant();
}

// ---------------------------------------------------------------- helpers

bool NimbHTTPRequest::isMultitaskingSupported()
{
    // Requests need no background task here: the process keeps running.
    return false;
}

// A null string means there is no such path; a file whose type is not recognised gives
// "application/octet-stream" instead.
QString NimbHTTPRequest::mimeTypeForFileAtPath(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty())
        return QStringLiteral("application/octet-stream");
    // Only the suffix is looked up, behind a made-up base name, so neither the real file name nor
    // the content affects the result: "archive.tar.gz" is looked up as "x.gz". If several types
    // claim the suffix, the first is taken.
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + suffix);
    if (types.isEmpty() || types.first().isDefault())
        return QStringLiteral("application/octet-stream");
    return types.first().name();
}

// Writes only what it finds, so callers can put their defaults into the outputs beforehand; either
// pointer may be null. A null contentType changes nothing, while an empty one sets an empty type.
void NimbHTTPRequest::parseMimeType(QString* mimeType, QByteArray* encoding, const QString& contentType)
{
    if (contentType.isNull())
        return;
    const qsizetype semicolon = contentType.indexOf(QLatin1Char(';'));
    if (semicolon > 0) {
        if (mimeType)
            *mimeType = contentType.left(semicolon).trimmed();
        const qsizetype charset = contentType.indexOf(QLatin1String("charset="), semicolon);
        if (charset < 0)
            return;
        // In "text/html; charset=utf-8" the semicolon is at 9 and "charset=" at 11, so the name
        // starts at 19 and, with no further semicolon, runs to the end at 24.
        const qsizetype start = charset + 8;
        qsizetype end = contentType.indexOf(QLatin1Char(';'), start);
        if (end < 0)
            end = contentType.size();
        const QByteArray name = contentType.mid(start, end - start).toLatin1();
        // A name that Qt has no decoder for is ignored and the caller's encoding stays, so a name
        // written here can be used for decoding.
        if (!name.isEmpty() && QStringDecoder(name.constData()).isValid() && encoding)
            *encoding = name;
        return;
    }
    if (mimeType)
        *mimeType = contentType.trimmed();
}

// ---------------------------------------------------------------- cookie values

QString CookieValueEncodingAdditions::encodedCookieValue(const QString& text)
{
    // The encoded form is pure ASCII, so the Latin-1 conversion loses nothing: "a b;" becomes
    // "a%20b%3B". Other characters are encoded as their UTF-8 bytes.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString CookieValueEncodingAdditions::decodedCookieValue(const QString& text)
{
    return QUrl::fromPercentEncoding(text.toUtf8()).replace(QLatin1Char('+'), QLatin1Char(' '));
}

// Returns the encoded text of the value alone; the cookie is left unchanged.
QString ValueEncodingAdditions::encodedValue(const NimbCookie& cookie)
{
    return CookieValueEncodingAdditions::encodedCookieValue(cookie.value);
}

QString ValueEncodingAdditions::decodedValue(const NimbCookie& cookie)
{
    return CookieValueEncodingAdditions::decodedCookieValue(cookie.value);
}
