#pragma once
// Listeners of a request: its delegate, its progress delegates, its owning
// queue and its response cache. None of them is owned by the request; each
// carries a guard so that a listener that is gone is simply not called.
#include "platform/foundation/Guard.h"
#include "platform/net/HttpStream.h"

#include <QByteArray>
#include <QDateTime>
#include <QUrl>

#include <memory>

class NimbHTTPRequest;
using NimbHeaders = platform::net::HttpHeaderFields;

// Base of every listener: requests hold listeners through the platform's
// guard, which empties when the listener is destroyed. The names are the
// module's own; the type is the one guard of src/platform/foundation.
using NimbGuarded = platform::Guarded;

// A non-owning pointer that reads null once its target is destroyed.
template <class T>
using NimbGuardedPtr = platform::GuardedPtr<T>;

// The operations a delegate may answer. Whether a delegate answers some of
// them changes what the request does (a delegate that takes the body data
// keeps it out of the request; one that confirms redirects makes the request
// wait for redirectToURL), so the delegate says which ones it answers.
enum class NimbDelegateOperation {
    Started,
    ReceivedResponseHeaders,
    WillRedirect,
    Finished,
    Failed,
    Redirected,
    ReceivedData,
    AuthenticationNeeded,
    ProxyAuthenticationNeeded,
};

class NimbHTTPRequestDelegate : public NimbGuarded {
public:
    virtual void requestStarted(NimbHTTPRequest&) {}
    virtual void requestDidReceiveResponseHeaders(NimbHTTPRequest&, const NimbHeaders&) {}
    virtual void requestWillRedirectToURL(NimbHTTPRequest&, const QUrl&) {}
    virtual void requestFinished(NimbHTTPRequest&) {}
    virtual void requestFailed(NimbHTTPRequest&) {}
    virtual void requestRedirected(NimbHTTPRequest&) {}
    virtual void requestDidReceiveData(NimbHTTPRequest&, const QByteArray&) {}
    virtual void authenticationNeededForRequest(NimbHTTPRequest&) {}
    virtual void proxyAuthenticationNeededForRequest(NimbHTTPRequest&) {}

    // By default a delegate answers the plain reports and none of the
    // operations that change the request's course.
    virtual bool answers(NimbDelegateOperation op) const
    {
        switch (op) {
        case NimbDelegateOperation::WillRedirect:
        case NimbDelegateOperation::ReceivedData:
        case NimbDelegateOperation::AuthenticationNeeded:
        case NimbDelegateOperation::ProxyAuthenticationNeeded:
            return false;
        default:
            return true;
        }
    }
};

// The delegate operations a request calls can be replaced per request by
// other operations of the delegate's class (cast to these types).
using NimbRequestSelector = void (NimbHTTPRequestDelegate::*)(NimbHTTPRequest&);
using NimbHeadersSelector = void (NimbHTTPRequestDelegate::*)(NimbHTTPRequest&, const NimbHeaders&);
using NimbURLSelector = void (NimbHTTPRequestDelegate::*)(NimbHTTPRequest&, const QUrl&);
using NimbDataSelector = void (NimbHTTPRequestDelegate::*)(NimbHTTPRequest&, const QByteArray&);

class NimbProgressDelegate : public NimbGuarded {
public:
    virtual void setProgress(float) {}
    virtual void requestDidReceiveBytes(NimbHTTPRequest&, qint64) {}
    virtual void requestDidSendBytes(NimbHTTPRequest&, qint64) {}
    virtual void requestIncrementDownloadSizeBy(NimbHTTPRequest&, qint64) {}
    virtual void requestIncrementUploadSizeBy(NimbHTTPRequest&, qint64) {}
};

// What a request tells the queue that runs it (fixed operations).
class NimbRequestQueueListener : public NimbGuarded {
public:
    virtual void requestStarted(NimbHTTPRequest&) {}
    virtual void requestDidReceiveResponseHeaders(NimbHTTPRequest&, const NimbHeaders&) {}
    virtual void requestWillRedirectToURL(NimbHTTPRequest&, const QUrl&) {}
    virtual void requestFinished(NimbHTTPRequest&) {}
    virtual void requestFailed(NimbHTTPRequest&) {}
    virtual void requestDidReceiveBytes(NimbHTTPRequest&, qint64) {}
    virtual void requestDidSendBytes(NimbHTTPRequest&, qint64) {}
    virtual void requestIncrementDownloadSizeBy(NimbHTTPRequest&, qint64) {}
    virtual void requestIncrementUploadSizeBy(NimbHTTPRequest&, qint64) {}
    virtual void authenticationNeededForRequest(NimbHTTPRequest&) {}
    virtual void proxyAuthenticationNeededForRequest(NimbHTTPRequest&) {}
    // Whether the queue confirms redirects and answers credential questions
    // (it does when its own delegate does).
    virtual bool answersWillRedirect() const { return false; }
    virtual bool answersAuthenticationNeeded() const { return false; }
    virtual bool answersProxyAuthenticationNeeded() const { return false; }
};

// The response cache a request consults (its operations in the order the
// cache keeps them). Cache policy bits: 1 never read stored data, 2 never
// store, 4 use stored data while current, 8 revalidate, 16 use any stored
// entry, 32 never load, 64 answer from the cache when loading fails.
class NimbCacheDelegate {
public:
    virtual ~NimbCacheDelegate() = default;
    virtual int defaultCachePolicy() const = 0;
    virtual QDateTime expiryDateForRequest(NimbHTTPRequest& request, double maxAge) = 0;
    virtual void updateExpiryForRequest(NimbHTTPRequest& request, double maxAge) = 0;
    virtual bool canUseCachedDataForRequest(NimbHTTPRequest& request) = 0;
    virtual void removeCachedDataForRequest(NimbHTTPRequest& request) = 0;
    virtual bool isCachedDataCurrentForRequest(NimbHTTPRequest& request) = 0;
    virtual void storeResponseForRequest(NimbHTTPRequest& request, double maxAge) = 0;
    virtual void removeCachedDataForURL(const QUrl& url) = 0;
    virtual std::optional<NimbHeaders> cachedResponseHeadersForURL(const QUrl& url) = 0;
    virtual QByteArray cachedResponseDataForURL(const QUrl& url) = 0;
    virtual QString pathToCachedResponseDataForURL(const QUrl& url) = 0;
    virtual QString pathToCachedResponseHeadersForURL(const QUrl& url) = 0;
    virtual QString pathToStoreCachedResponseHeadersForRequest(NimbHTTPRequest& request) = 0;
    virtual QString pathToStoreCachedResponseDataForRequest(NimbHTTPRequest& request) = 0;
    virtual void clearCachedResponsesForStoragePolicy(int storagePolicy) = 0;
    virtual bool shouldSkipCacheWithResponse(const QString& responseText) = 0;
};

enum NimbCachePolicy {
    NimbUseDefaultCachePolicy = 0,
    NimbDoNotReadFromCacheCachePolicy = 1,
    NimbDoNotWriteToCacheCachePolicy = 2,
    NimbAskServerIfModifiedWhenStaleCachePolicy = 4,
    NimbAskServerIfModifiedCachePolicy = 8,
    NimbOnlyLoadIfNotCachedCachePolicy = 16,
    NimbDontLoadCachePolicy = 32,
    NimbFallbackToCacheIfLoadFailsCachePolicy = 64,
};

// Where a response cache keeps an answer: the session store, emptied when
// the cache is set up, or the permanent store (any value but 0).
enum NimbCacheStoragePolicy {
    NimbCacheForSessionDurationCacheStoragePolicy = 0,
    NimbCachePermanentlyCacheStoragePolicy = 1,
};
