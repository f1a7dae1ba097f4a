#pragma once
// One HTTP exchange of the client. A request runs once: asynchronously
// through the shared request queue (its network work on the one request
// thread) or synchronously on the caller's thread. Every report reaches the
// delegate, the blocks and the owning queue, in that order, on the main
// thread. Failures are errors of "NimbHTTPRequestErrorDomain"; code 12 means
// an HTTP error status or a body shorter or longer than announced, and the
// status stays readable after the failure.
#include "modules/NimbHTTPRequest/NimbError.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestDelegate.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestSettings.h"
#include "modules/NimbHTTPRequest/NimbPostBody.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/net/HttpStream.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class NimbRequestRunQueue;
class NimbDataDecompressor;
class NimbHTTPAuthentication;

// A credentials dictionary (user name, password and, when the scheme needs
// one, the account domain); entries of the session stores refer to the
// very object a request applied.
using NimbCredentials = std::shared_ptr<const QVariantMap>;

// An entry of a session credentials store: for a server, the URL, scheme
// and realm; for a proxy, its host and port.
struct NimbCredentialEntry {
    std::shared_ptr<NimbHTTPAuthentication> authentication; // may be null (Basic sent unasked)
    NimbCredentials credentials;
    QUrl url;
    QString authenticationScheme;
    QString authenticationRealm;
    QString host;
    int port = 0;
};

// A user name and password kept for a protection space.
struct NimbURLCredential {
    QString user;
    QString password;
};
class NimbInputStream;

inline constexpr const char* kNotificaitonNimbRequestIdle = "kNotificaitonNimbRequestIdle";
inline constexpr const char* NimbHTTPRequestRunLoopMode = "NimbHTTPRequestRunLoopMode";

// Percent escapes of cookie values (UTF-8); decoding also turns "+" into a
// space.
namespace CookieValueEncodingAdditions {
QString encodedCookieValue(const QString& text);
QString decodedCookieValue(const QString& text);
} // namespace CookieValueEncodingAdditions

namespace ValueEncodingAdditions {
QString encodedValue(const NimbCookie& cookie);
QString decodedValue(const NimbCookie& cookie);
} // namespace ValueEncodingAdditions

// Plain accessors: `name()` and `setName()`.
#define NIMB_PROPERTY(Type, name, Setter, initial)                                                                     \
public:                                                                                                                \
    Type name() const { return m_##name; }                                                                             \
    void Setter(const Type& value) { m_##name = value; }                                                               \
                                                                                                                       \
protected:                                                                                                             \
    Type m_##name = initial

// Accessors of values that other threads read while the request runs.
#define NIMB_ATOMIC_PROPERTY(Type, name, Setter, initial)                                                              \
public:                                                                                                                \
    Type name() const { return m_##name.load(); }                                                                      \
    void Setter(Type value) { m_##name.store(value); }                                                                 \
                                                                                                                       \
protected:                                                                                                             \
    std::atomic<Type> m_##name{initial}

// Accessors of a setting (a field of NimbHTTPRequestSettings): `name()` and
// `setName()`; the setter is checked against a change from another thread
// while the request runs.
#define NIMB_SETTING(Type, group, name, Setter)                                                                        \
    Type name() const { return m_settings.group.name; }                                                                \
    void Setter(Type const& value)                                                                                     \
    {                                                                                                                  \
        checkSettingChange(#Setter);                                                                                   \
        m_settings.group.name = value;                                                                                 \
    }

// Credentials are settings that may also be supplied while the request waits
// for them (before retryUsingSuppliedCredentials), from the thread that was
// asked for them.
#define NIMB_CREDENTIAL_SETTING(Type, name, Setter)                                                                    \
    Type name() const { return m_settings.exchange.name; }                                                             \
    void Setter(Type const& value) { m_settings.exchange.name = value; }

class NimbHTTPRequest : public std::enable_shared_from_this<NimbHTTPRequest> {
public:
    using Ptr = std::shared_ptr<NimbHTTPRequest>;
    using Block = std::function<void()>;
    using HeadersBlock = std::function<void(const NimbHeaders&)>;
    using DataBlock = std::function<void(const QByteArray&)>;
    using ProgressBlock = std::function<void(qint64 amount, qint64 total)>;
    using SizeBlock = std::function<void(qint64 size)>;

    explicit NimbHTTPRequest(const QUrl& url);
    virtual ~NimbHTTPRequest();
    NimbHTTPRequest(const NimbHTTPRequest&) = delete;
    NimbHTTPRequest& operator=(const NimbHTTPRequest&) = delete;

    static Ptr requestWithURL(const QUrl& url);
    static Ptr requestWithURL(const QUrl& url, NimbCacheDelegate* cache, int cachePolicy = 0);

    // ------------------------------------------------------------ running
    void startSynchronous();
    void startAsynchronous();
    // What a request queue calls: runs main() on the request thread.
    void start();
    // Asks the request to end as cancelled; applied on the thread that runs
    // it. Waits for the request's lock, so that once it returns nothing more
    // is written to the request's files. Must not be called by code that
    // holds a lock the request thread may want with a request's lock held.
    void cancel();
    void clearDelegatesAndCancel();
    bool isCancelled() const { return m_cancelled.load(); }
    bool isConcurrent() const { return true; }
    bool isExecuting() const { return m_inProgress.load(); }
    bool isFinished() const { return m_finished.load(); }
    // Runs once when the request is marked finished, on the thread that
    // marks it (at once when it is finished already). A request queue starts
    // its next request from here; it must not block.
    void setFinishHandler(std::function<void()> handler);

    Ptr HEADRequest();
    virtual Ptr copy() const;

    // ------------------------------------------------------------ content
    void addRequestHeader(const QString& name, const QString& value);
    NimbHeaders requestHeaders() const;
    void setRequestHeaders(const NimbHeaders& headers);
    void appendPostData(const QByteArray& data);
    void appendPostDataFromFile(const QString& path);
    void setupPostBody();
    QByteArray postBody() const { return m_postBody.joined(); }
    void setPostBody(const QByteArray& body)
    {
        m_postBody.clear();
        m_postBody.append(body);
        m_hasPostBody = true;
    }
    NIMB_SETTING(QList<NimbCookie>, exchange, requestCookies, setRequestCookies)

    // ------------------------------------------------------------ response
    QByteArray responseData() const;
    QString responseString() const;
    bool isResponseCompressed() const;
    QByteArray rawResponseData() const;
    NimbHeaders responseHeaders() const;
    // Whether the response's status line and headers have been read (or
    // taken from the cache).
    bool haveResponseHeaders() const;
    QList<NimbCookie> responseCookies() const;
    NimbError error() const;
    void setError(const NimbError& error);

    // ------------------------------------------------------------ locked accessors
    QUrl url() const;
    void setURL(const QUrl& url);
    QString requestMethod() const;
    void setRequestMethod(const QString& method);
    NimbHTTPRequestDelegate* delegate() const;
    void setDelegate(NimbHTTPRequestDelegate* delegate);
    NimbRequestQueueListener* queue() const;
    void setQueue(NimbRequestQueueListener* queue);
    NimbProgressDelegate* uploadProgressDelegate() const;
    void setUploadProgressDelegate(NimbProgressDelegate* delegate);
    NimbProgressDelegate* downloadProgressDelegate() const;
    void setDownloadProgressDelegate(NimbProgressDelegate* delegate);
    NIMB_SETTING(NimbCacheDelegate*, local, downloadCache, setDownloadCache)
    NimbHTTPRequest* mainRequest() const { return m_mainRequest.lock().get(); }

    // ------------------------------------------------------------ blocks
    void setStartedBlock(Block b);
    void setHeadersReceivedBlock(HeadersBlock b);
    void setCompletionBlock(Block b);
    void setFailedBlock(Block b);
    void setBytesReceivedBlock(ProgressBlock b);
    void setBytesSentBlock(ProgressBlock b);
    void setDownloadSizeIncrementedBlock(SizeBlock b);
    void setUploadSizeIncrementedBlock(SizeBlock b);
    void setDataReceivedBlock(DataBlock b);
    void setAuthenticationNeededBlock(Block b);
    void setProxyAuthenticationNeededBlock(Block b);
    void setRequestRedirectedBlock(Block b);

    // ------------------------------------------------------------ redirects
    // For a delegate that was asked to confirm a redirect.
    void redirectToURL(const QUrl& url);

    // ------------------------------------------------------------ files
    bool removeTemporaryDownloadFile();
    bool removeTemporaryUncompressedDownloadFile();
    bool removeTemporaryUploadFile();
    bool removeTemporaryCompressedUploadFile();
    static bool removeFileAtPath(const QString& path, NimbError* error);
    // Finishes successfully without any network traffic.
    void removeSelfFromQueueAsFinished();

    // ------------------------------------------------------------ shared state
    static NimbRequestRunQueue& sharedQueue();
    static double defaultTimeOutSeconds();
    static void setDefaultTimeOutSeconds(double seconds);
    // The most bytes an answer body may take in memory or inflate to; a
    // larger answer fails (code 11). Generous by default.
    static qint64 maximumResponseBodySize();
    static void setMaximumResponseBodySize(qint64 bytes);
    static NimbCacheDelegate* defaultCache();
    static void setDefaultCache(NimbCacheDelegate* cache);
    static QString defaultUserAgentString();
    static void setDefaultUserAgentString(const QString& agent);
    static QList<NimbCookie> sessionCookies();
    static void setSessionCookies(const QList<NimbCookie>& cookies);
    static void addSessionCookie(const NimbCookie& cookie);
    static void addSessionCookies(const QList<NimbCookie>& cookies);
    static void clearSession();
    // Everything requests share (defaults, cookies, session credentials, the
    // connection pool, bandwidth figures) back to the state of a new process;
    // run between tests by the shutdown order, after the request thread stopped.
    static void resetSharedState();
    // The cookies kept for the whole program, by URL.
    static QList<NimbCookie> sharedCookiesForURL(const QUrl& url);
    static void storeSharedCookies(const QList<NimbCookie>& cookies);
    static QList<NimbCookie> cookiesFromResponseHeaders(const NimbHeaders& headers, const QUrl& url);
    static bool isNetworkInUse();
    // Requests of the process started and not finished yet, synchronous ones
    // too. A request counts until the main thread has run the work posted
    // before it was marked finished (its end reports among them) and after
    // the handler run then (where a queue starts its next request): none
    // counted, with the main thread's posted work done, means every request
    // started has ended and told so.
    static int unfinishedRequestCount();
    static void setShouldUpdateNetworkActivityIndicator(bool update);
    static bool isNetworkActivityIndicatorVisible();
    static void showNetworkActivityIndicator();
    static void hideNetworkActivityIndicator();
    static void hideNetworkActivityIndicatorAfterDelay();
    static void hideNetworkActivityIndicatorIfNeeeded();
    static void expirePersistentConnections();
    static int persistentConnectionCount();
    static bool isMultitaskingSupported();
    static QString mimeTypeForFileAtPath(const QString& path);
    // When a response may be used until: now plus maxAge seconds, or the
    // "max-age" of its Cache-Control header when maxAge is 0, else its
    // "Expires" header; null when none of these gives a date.
    static QDateTime expiryDateForRequest(NimbHTTPRequest& request, double maxAge);
    // An HTTP date such as "Tue, 01 Dec 2026 10:00:00 GMT" (weekday and
    // seconds optional); null when the text does not read as one.
    static QDateTime dateFromRFC1123String(const QString& text);
    static void parseMimeType(QString* mimeType, QByteArray* encoding, const QString& contentType);
    QVariant connectionID() const;

    // ------------------------------------------------------------ credentials
    // Credentials that worked, kept for the rest of the run.
    static QList<NimbCredentialEntry> sessionCredentialsStore();
    static QList<NimbCredentialEntry> sessionProxyCredentialsStore();
    static void storeAuthenticationCredentialsInSessionStore(const NimbCredentialEntry& entry);
    static void storeProxyAuthenticationCredentialsInSessionStore(const NimbCredentialEntry& entry);
    // Removes the entry holding that very credentials object.
    static void removeAuthenticationCredentialsFromSessionStore(const NimbCredentials& credentials);
    static void removeProxyAuthenticationCredentialsFromSessionStore(const NimbCredentials& credentials);
    // Credentials kept in the keychain for a protection space.
    static void saveCredentials(const NimbURLCredential& credential, const QString& host, int port,
                                const QString& protocol, const QString& realm);
    static void saveCredentialsForProxy(const NimbURLCredential& credential, const QString& host, int port,
                                        const QString& realm);
    static std::optional<NimbURLCredential> savedCredentialsForHost(const QString& host, int port,
                                                                    const QString& protocol, const QString& realm);
    static std::optional<NimbURLCredential> savedCredentialsForProxy(const QString& host, int port,
                                                                     const QString& protocol, const QString& realm);
    static void removeCredentialsForHost(const QString& host, int port, const QString& protocol, const QString& realm);
    static void removeCredentialsForProxy(const QString& host, int port, const QString& realm);
    static QString base64forData(const QByteArray& data);
    // Shows the credentials dialog for a request (true: shown); set by the
    // user interface, none by default.
    using AuthenticationDialogPresenter = std::function<void(const Ptr& request, bool proxy)>;
    static void setAuthenticationDialogPresenter(AuthenticationDialogPresenter presenter);
    // For a caller asked for credentials: try again with the username and
    // password (or the proxy ones) now set, or give up.
    void retryUsingSuppliedCredentials();
    void cancelAuthentication();

    // ------------------------------------------------------------ bandwidth
    // All requests share one budget of bytes per second. Every byte read
    // from a response or sent in a body counts into the current one-second
    // window; while throttling is on and the window's budget is spent,
    // requests stop reading until a common wake-up time. Throttling is on
    // with a maximum set, or (WWAN rule) only while the device is on the
    // mobile network.
    static bool isBandwidthThrottled();
    static unsigned long maxBandwidthPerSecond();
    static void setMaxBandwidthPerSecond(unsigned long bytes);
    static void incrementBandwidthUsedInLastSecond(quint64 bytes);
    static void measureBandwidthUsage();
    static unsigned long averageBandwidthUsedPerSecond();
    // The slice of a body that may be read now.
    static unsigned long maxUploadReadLength();
    static void setShouldThrottleBandwidthForWWAN(bool throttle);
    static void throttleBandwidthForWWANUsingLimit(unsigned long limit);
    static void registerForNetworkReachabilityNotifications();
    static void unsubscribeFromNetworkReachabilityNotifications();
    static void reachabilityChanged();
    static bool isNetworkReachableViaWWAN();
    // The moment throttled streams may move again (0: none), platform clock.
    static double bandwidthThrottleWakeUpTime();
    // Pauses or resumes this request's stream by the shared budget; run
    // after each network event and status check.
    void performThrottling();

    // Sends a fraction to a progress listener on the main thread.
    static void updateProgressIndicator(NimbProgressDelegate* indicator, quint64 progress, quint64 total);

    // ------------------------------------------------------------ settings
    // What the caller sets before starting the request. Ownership: until the
    // request starts, the thread that configures it; while it runs, the
    // thread that runs it (the request thread, or the caller's thread of a
    // synchronous request), which also adjusts some of them (proxy found by
    // a script, headers and cookies of a redirect, persistent-connection
    // rules learnt from the answer); after it ends, the caller's again. A
    // setter called from another thread while the request runs stops the
    // program (thread checks on). Credentials are the one exception (above).
    // A copy of them all: read before the start, after the end, or on the
    // thread that runs the request.
    NimbHTTPRequestSettings settings() const { return m_settings; }

    // shared with a HEAD companion and copied
    NIMB_SETTING(bool, exchange, useCookiePersistence, setUseCookiePersistence)
    NIMB_SETTING(bool, exchange, allowCompressedResponse, setAllowCompressedResponse)
    NIMB_SETTING(bool, exchange, useHTTPVersionOne, setUseHTTPVersionOne)
    NIMB_CREDENTIAL_SETTING(QString, username, setUsername)
    NIMB_CREDENTIAL_SETTING(QString, password, setPassword)
    NIMB_CREDENTIAL_SETTING(QString, domain, setDomain)
    NIMB_CREDENTIAL_SETTING(QString, proxyUsername, setProxyUsername)
    NIMB_CREDENTIAL_SETTING(QString, proxyPassword, setProxyPassword)
    NIMB_CREDENTIAL_SETTING(QString, proxyDomain, setProxyDomain)
    NIMB_SETTING(bool, exchange, useKeychainPersistence, setUseKeychainPersistence)
    NIMB_SETTING(bool, exchange, useSessionPersistence, setUseSessionPersistence)
    NIMB_SETTING(bool, exchange, shouldPresentAuthenticationDialog, setShouldPresentAuthenticationDialog)
    NIMB_SETTING(bool, exchange, shouldPresentProxyAuthenticationDialog, setShouldPresentProxyAuthenticationDialog)
    NIMB_SETTING(bool, exchange, shouldPresentCredentialsBeforeChallenge, setShouldPresentCredentialsBeforeChallenge)
    NIMB_SETTING(QString, exchange, proxyHost, setProxyHost)
    NIMB_SETTING(int, exchange, proxyPort, setProxyPort)
    NIMB_SETTING(QString, exchange, proxyType, setProxyType)
    NIMB_SETTING(QUrl, exchange, PACurl, setPACurl)
    NIMB_SETTING(double, exchange, timeOutSeconds, setTimeOutSeconds)
    NIMB_SETTING(int, exchange, numberOfTimesToRetryOnTimeout, setNumberOfTimesToRetryOnTimeout)
    NIMB_SETTING(bool, exchange, shouldUseRFC2616RedirectBehaviour, setShouldUseRFC2616RedirectBehaviour)
    NIMB_SETTING(bool, exchange, shouldAttemptPersistentConnection, setShouldAttemptPersistentConnection)
    NIMB_SETTING(double, exchange, persistentConnectionTimeoutSeconds, setPersistentConnectionTimeoutSeconds)
    NIMB_SETTING(bool, exchange, validatesSecureCertificate, setValidatesSecureCertificate)
    NIMB_SETTING(QString, exchange, clientCertificateIdentity, setClientCertificateIdentity)
    NIMB_SETTING(QString, exchange, clientCertificateKey, setClientCertificateKey)
    NIMB_SETTING(QStringList, exchange, clientCertificates, setClientCertificates)

    // copied
    NIMB_SETTING(QString, handling, downloadDestinationPath, setDownloadDestinationPath)
    NIMB_SETTING(QString, handling, temporaryFileDownloadPath, setTemporaryFileDownloadPath)
    NIMB_SETTING(bool, handling, allowResumeForFileDownloads, setAllowResumeForFileDownloads)
    NIMB_SETTING(QByteArray, handling, defaultResponseEncoding, setDefaultResponseEncoding)
    NIMB_SETTING(bool, handling, shouldRedirect, setShouldRedirect)
    NIMB_SETTING(QString, handling, authenticationScheme, setAuthenticationScheme)
    NIMB_SETTING(bool, handling, showAccurateProgress, setShowAccurateProgress)
    NIMB_SETTING(bool, handling, shouldResetUploadProgress, setShouldResetUploadProgress)
    NIMB_SETTING(bool, handling, shouldResetDownloadProgress, setShouldResetDownloadProgress)
    NIMB_SETTING(NimbRequestSelector, handling, didStartSelector, setDidStartSelector)
    NIMB_SETTING(NimbRequestSelector, handling, didFinishSelector, setDidFinishSelector)
    NIMB_SETTING(NimbRequestSelector, handling, didFailSelector, setDidFailSelector)
    NIMB_SETTING(int, handling, tag, setTag)
    NIMB_SETTING(QVariantMap, handling, userInfo, setUserInfo)

    // this request only
    NIMB_SETTING(int, local, cachePolicy, setCachePolicy)
    NIMB_SETTING(int, local, cacheStoragePolicy, setCacheStoragePolicy)
    NIMB_SETTING(double, local, secondsToCache, setSecondsToCache)
    NIMB_SETTING(QString, local, userAgent, setUserAgent)
    NIMB_SETTING(bool, local, shouldPlusRangeInRequestHeader, setShouldPlusRangeInRequestHeader)
    NIMB_SETTING(bool, local, shouldCompressRequestBody, setShouldCompressRequestBody)
    NIMB_SETTING(bool, local, shouldWaitToInflateCompressedResponses, setShouldWaitToInflateCompressedResponses)
    NIMB_SETTING(bool, local, shouldContinueWhenAppEntersBackground, setShouldContinueWhenAppEntersBackground)
    NIMB_SETTING(bool, local, isPACFileRequest, setIsPACFileRequest)
    NIMB_SETTING(int, local, queuePriority, setQueuePriority)
    NIMB_SETTING(qint64, local, maximumDownloadSize, setMaximumDownloadSize)
    NIMB_SETTING(NimbHeadersSelector, local, didReceiveResponseHeadersSelector, setDidReceiveResponseHeadersSelector)
    NIMB_SETTING(NimbURLSelector, local, willRedirectSelector, setWillRedirectSelector)
    NIMB_SETTING(NimbDataSelector, local, didReceiveDataSelector, setDidReceiveDataSelector)

    // ------------------------------------------------------------ run state
    NIMB_PROPERTY(QUrl, originalURL, setOriginalURL, QUrl());
    NIMB_PROPERTY(QUrl, redirectURL, setRedirectURL, QUrl());
    NIMB_PROPERTY(bool, haveBuiltRequestHeaders, setHaveBuiltRequestHeaders, false);
    NIMB_PROPERTY(QByteArray, compressedPostBody, setCompressedPostBody, QByteArray());
    NIMB_ATOMIC_PROPERTY(quint64, postLength, setPostLength, 0);
    NIMB_PROPERTY(bool, shouldStreamPostDataFromDisk, setShouldStreamPostDataFromDisk, false);
    NIMB_PROPERTY(QString, postBodyFilePath, setPostBodyFilePath, QString());
    NIMB_PROPERTY(QString, compressedPostBodyFilePath, setCompressedPostBodyFilePath, QString());
    NIMB_PROPERTY(bool, didCreateTemporaryPostDataFile, setDidCreateTemporaryPostDataFile, false);
    NIMB_PROPERTY(bool, haveBuiltPostBody, setHaveBuiltPostBody, false);

    NIMB_ATOMIC_PROPERTY(int, responseStatusCode, setResponseStatusCode, 0);
    NIMB_PROPERTY(QString, responseStatusMessage, setResponseStatusMessage, QString());
    NIMB_PROPERTY(QByteArray, responseEncoding, setResponseEncoding, QByteArray());
    NIMB_ATOMIC_PROPERTY(quint64, contentLength, setContentLength, 0);
    NIMB_ATOMIC_PROPERTY(quint64, partialDownloadSize, setPartialDownloadSize, 0);
    NIMB_ATOMIC_PROPERTY(quint64, totalBytesRead, setTotalBytesRead, 0);
    NIMB_ATOMIC_PROPERTY(quint64, lastBytesRead, setLastBytesRead, 0);

    NIMB_PROPERTY(QString, temporaryUncompressedDataDownloadPath, setTemporaryUncompressedDataDownloadPath, QString());

    NIMB_PROPERTY(bool, updatedProgress, setUpdatedProgress, false);
    NIMB_ATOMIC_PROPERTY(quint64, totalBytesSent, setTotalBytesSent, 0);
    NIMB_ATOMIC_PROPERTY(quint64, lastBytesSent, setLastBytesSent, 0);
    NIMB_PROPERTY(quint64, uploadBufferSize, setUploadBufferSize, 0);

    NIMB_ATOMIC_PROPERTY(bool, inProgress, setInProgress, false);
    NIMB_ATOMIC_PROPERTY(bool, complete, setComplete, false);
    NIMB_ATOMIC_PROPERTY(bool, downloadComplete, setDownloadComplete, false);
    NIMB_ATOMIC_PROPERTY(bool, isSynchronous, setSynchronous, false);
    NIMB_PROPERTY(bool, needsRedirect, setNeedsRedirect, false);
    NIMB_ATOMIC_PROPERTY(int, redirectCount, setRedirectCount, 0);
    NIMB_ATOMIC_PROPERTY(int, retryCount, setRetryCount, 0);
    NIMB_PROPERTY(bool, willRetryRequest, setWillRetryRequest, false);
    NIMB_ATOMIC_PROPERTY(bool, didUseCachedResponse, setDidUseCachedResponse, false);
    NIMB_ATOMIC_PROPERTY(int, authenticationNeeded, setAuthenticationNeeded, 0);
    NIMB_ATOMIC_PROPERTY(double, lastActivityTime, setLastActivityTime, 0); // platform clock seconds, 0 unset
    NIMB_PROPERTY(QString, runLoopMode, setRunLoopMode, QStringLiteral("default"));

    NIMB_PROPERTY(bool, connectionCanBeReused, setConnectionCanBeReused, false);

    NIMB_PROPERTY(QString, authenticationRealm, setAuthenticationRealm, QString());
    NIMB_PROPERTY(QString, proxyAuthenticationScheme, setProxyAuthenticationScheme, QString());
    NIMB_PROPERTY(QString, proxyAuthenticationRealm, setProxyAuthenticationRealm, QString());
    NIMB_PROPERTY(QVariantMap, requestCredentials, setRequestCredentials, QVariantMap());
    NIMB_PROPERTY(QVariantMap, proxyCredentials, setProxyCredentials, QVariantMap());
    NIMB_PROPERTY(int, authenticationRetryCount, setAuthenticationRetryCount, 0);
    NIMB_PROPERTY(int, proxyAuthenticationRetryCount, setProxyAuthenticationRetryCount, 0);

public:
    unsigned requestID() const { return m_requestID; }

    // Builds the body once (a built body is kept); run before sending, and
    // by a queue that needs the body's length in advance.
    virtual void buildPostBody();

protected:
    // ------------------------------------------------------------ life cycle
    virtual void main();
    void failWithError(const NimbError& error);
    void cancelOnRequestThread();
    void cancelLoad();
    void markAsFinished();
    // Sets whether the request runs, counting it among the unfinished ones.
    void setRunning(bool running);
    void checkRequestStatus();
    void updateStatus();
    bool shouldTimeOut();
    void releaseBlocksOnMainThread();

    // ------------------------------------------------------------ message and stream
    void buildRequestHeaders();
    void applyCookieHeader();
    void updatePartialDownloadSize();
    void startRequest();
    void scheduleReadStream();
    void unscheduleReadStream();
    void destroyReadStream();

    // Called on the thread that runs the request, with the request's lock
    // held, once it has finished successfully and its download (if any) is at
    // its destination, before any report of its end (progress, the idle
    // notification, the end itself) is handed to the main thread. A subclass
    // may tell those waiting for it at once there; it must take no lock that
    // is held elsewhere while this request's lock is wanted.
    virtual void finishedOnRequestThread() {}

    // Whether the start and the response headers are reported. A subclass
    // whose listeners have no use for them (its own flags read the request's
    // state instead) answers false, and neither report wakes the main thread.
    virtual bool reportsStartAndHeaders() const { return true; }

    // ------------------------------------------------------------ response
    void handleNetworkEvent(platform::net::HttpStream::Event type);
    bool readResponseHeaders();
    bool willRedirect();
    void performRedirect();
    bool willAskDelegateToConfirmRedirect();
    void handleBytesAvailable();
    // Whether `more` body bytes would take the request past its download
    // limit; then it fails and its temporary files go.
    bool exceedsDownloadLimit(qint64 more) const;
    void abandonOversizedDownload();
    void handleStreamComplete();
    void handleStreamError();
    bool retryUsingNewConnection();
    void useDataFromCache();
    void parseStringEncodingFromHeaders();

    // ------------------------------------------------------------ reports
    // request...: on the request thread, when the event happens; each posts
    // its report...: to the main thread.
    void requestStarted();
    void requestReceivedResponseHeaders(const NimbHeaders& headers);
    void requestRedirected();
    void requestWillRedirectToURL(const QUrl& url);
    void requestFinished();
    void reportStarted();
    void reportResponseHeaders(const NimbHeaders& headers);
    void reportRedirected();
    void reportWillRedirectToURL(const QUrl& url);
    void reportFinished();
    void reportFailure();
    void passOnReceivedData(const QByteArray& data);
    void updateProgressIndicators();
    void updateUploadProgress();
    void updateDownloadProgress();
    void incrementUploadSizeBy(qint64 length);
    void incrementDownloadSizeBy(qint64 length);
    void removeUploadProgressSoFar();
    void reportSizeChange(bool upload, qint64 length);

    // ------------------------------------------------------------ proxies
    // Answers whether the connection can start now (false: the request
    // failed, or starts itself once its proxy script has been handled).
    bool configureProxies();
    void fetchPACFile();
    void runPACScript(const QString& script);
    void finishedDownloadingPACFile(NimbHTTPRequest& scriptRequest);

    // ------------------------------------------------------------ credentials
    // Credentials sent before any challenge.
    void applyAuthorizationHeader();
    void addBasicAuthenticationHeaderWithUsername(const QString& username, const QString& password);
    std::optional<NimbCredentialEntry> findSessionAuthenticationCredentials();
    std::optional<NimbCredentialEntry> findSessionProxyAuthenticationCredentials();
    NimbCredentials findCredentials();
    NimbCredentials findProxyCredentials();
    bool applyCredentials(const NimbCredentials& credentials);
    bool applyProxyCredentials(const NimbCredentials& credentials);
    void saveCredentialsToKeychain(const NimbCredentials& credentials);
    void saveProxyCredentialsToKeychain(const NimbCredentials& credentials);
    // Answers a 401 or 407 once its body has ended.
    void attemptToApplyCredentialsAndResume();
    void attemptToApplyProxyCredentialsAndResume();
    bool willAskDelegateForCredentials();
    bool willAskDelegateForProxyCredentials();
    void askDelegateForCredentials();
    void askDelegateForProxyCredentials();
    bool showAuthenticationDialog();
    bool showProxyAuthenticationDialog();
    void failAuthentication();
    // Basic credentials that passed without a challenge are remembered for
    // the session.
    void credentialsAcceptedWithoutChallenge();

    // The size of the next response read under throttling.
    qint64 throttledReadLength(qint64 readSize);

    // Runs a report fn on the main thread: at once on it, else queued in
    // order. The request stays alive until fn has run. Dropped when the
    // request has no listener at all (delegate, block, queue, progress).
    void performOnMainThread(std::function<void()> fn);
    bool anyoneListens() const;
    // Runs a report where the request's end is reported: at once for a
    // PAC-file request (it reports its end on the thread that runs it),
    // else as performOnMainThread does.
    void performWhereTheEndIsReported(std::function<void()> fn);
    // Runs fn on the thread the request works on, without waiting.
    void performOnRequestThread(std::function<void(NimbHTTPRequest&)> fn);
    // Copies this request's transferable settings into a new request.
    void copyInto(NimbHTTPRequest& other) const;

    // The request's own lock: its state changes under it on the request
    // thread, and the accessors read under it. Lock order, always: this lock
    // first, then the class-wide locks (authentication, connections,
    // progress); never the other way round.
    mutable std::recursive_mutex m_cancelledLock;

private:
    struct Connection;
    struct AuthenticationSide;
    AuthenticationSide authenticationSide(bool proxy);
    void answerChallenge(bool proxy);
    bool applyCredentialsOnSide(bool proxy, const NimbCredentials& credentials);
    bool willAskDelegate(bool proxy);
    void askDelegate(bool proxy);
    bool showDialog(bool proxy);
    static std::recursive_mutex& connectionsLock();
    static std::recursive_mutex& progressLock();
    static std::vector<std::shared_ptr<Connection>>& connectionPool();
    platform::net::HttpStreamLoop& workLoop();
    struct SynchronousWait;
    // Whether a synchronous request's wait is over: it has completed, a
    // cancel was asked (applied here), or nothing moved for longer than its
    // time-out allows on the real clock (failed here as timed out).
    bool synchronousWaitEnds(SynchronousWait& wait);
    void callDelegate(NimbDelegateOperation op, const std::function<void(NimbHTTPRequestDelegate&)>& call);
    bool delegateAnswers(NimbDelegateOperation op) const;
    NimbError fileError(const QString& text, const QString& underlying = {}) const;
    QString uniqueTemporaryPath() const;
    void writePostBodyBytes(const QByteArray& data);

    QUrl m_url;
    QString m_requestMethod = QStringLiteral("GET");
    unsigned m_requestID = 0;
    NimbGuardedPtr<NimbHTTPRequestDelegate> m_delegate;
    NimbGuardedPtr<NimbRequestQueueListener> m_queue;
    NimbGuardedPtr<NimbProgressDelegate> m_uploadProgressDelegate;
    NimbGuardedPtr<NimbProgressDelegate> m_downloadProgressDelegate;
    std::weak_ptr<NimbHTTPRequest> m_mainRequest;

    struct Blocks {
        Block started, completion, failure, authenticationNeeded, proxyAuthenticationNeeded, redirected;
        HeadersBlock headersReceived;
        ProgressBlock bytesReceived, bytesSent;
        SizeBlock downloadSizeIncremented, uploadSizeIncremented;
        DataBlock dataReceived;
    };
    // Set on the main thread, read where reports run, released from any
    // thread: under m_cancelledLock.
    Blocks m_blocks;
    template <class B>
    B block(B Blocks::*member) const
    {
        std::lock_guard lock(m_cancelledLock);
        return m_blocks.*member;
    }
    static bool anyBlock(const Blocks& b);
    // The blocks may hold objects of the main thread: their last release
    // happens there (at once when called on it).
    static void handBlocksToMainThread(Blocks blocks);

    NimbHTTPRequestSettings m_settings;
    // The thread that runs the request while it runs (see settings).
    platform::ThreadOwner m_runner;
    // Stops the program when a setting changes off that thread while the
    // request runs (thread checks on).
    void checkSettingChange(const char* setter) const;

    NimbPostBody m_postBody;
    bool m_hasPostBody = false;
    std::unique_ptr<QFile> m_postBodyWriteStream;
    std::shared_ptr<NimbInputStream> m_postBodyReadStream;

    NimbHeaders m_responseHeaders;
    bool m_haveResponseHeaders = false;
    QList<NimbCookie> m_responseCookies;
    QByteArray m_rawResponseData;
    bool m_hasRawResponseData = false;
    // A compressed body held in memory, inflated once: `m_inflatedFrom`
    // shares its bytes with the body it was inflated from, so any change of
    // the body (which then stops sharing them) leaves the copy unused.
    // Under m_cancelledLock.
    mutable QByteArray m_inflatedFrom;
    mutable QByteArray m_inflatedResponseData;
    void keepInflatedResponse(QByteArray inflated) const;
    std::unique_ptr<NimbDataDecompressor> m_dataDecompressor;
    std::unique_ptr<QFile> m_fileDownloadOutputStream;
    std::unique_ptr<QFile> m_inflatedFileDownloadOutputStream;
    NimbError m_error;

    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_cancelled{false};
    // Set by cancel() at once, on the caller's thread, before the cancel is
    // posted to the thread that runs the request: that thread applies it
    // wherever it finds it first (a synchronous request at each turn of its
    // wait), so no cancel is lost to a post that went elsewhere.
    std::atomic<bool> m_cancelAsked{false};
    std::mutex m_finishedMutex;
    std::function<void()> m_finishHandler; // guarded by m_finishedMutex

    platform::net::HttpStreamMessage m_requestMessage;
    bool m_haveRequestMessage = false;
    std::unique_ptr<platform::net::HttpStream> m_readStream;
    bool m_readStreamIsScheduled = false;
    std::shared_ptr<Connection> m_connectionInfo;
    std::atomic<platform::net::HttpStreamLoop*> m_loop{nullptr};
    platform::RepeatingTimer m_statusTimer;

    std::shared_ptr<NimbHTTPAuthentication> m_requestAuthentication;
    std::shared_ptr<NimbHTTPAuthentication> m_proxyAuthentication;
    NimbCredentials m_requestCredentialsRef;
    NimbCredentials m_proxyCredentialsRef;
    std::shared_ptr<NimbHTTPRequest> m_PACFileRequest;
};
