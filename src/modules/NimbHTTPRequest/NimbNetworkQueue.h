#pragma once
// A queue of requests: created suspended so that a caller can fill it and
// then start it (go), at most 4 requests running at once. It counts the
// requests not yet ended, tells one delegate about each request's start,
// headers, redirect, end and about the queue running empty, and adds up the
// bytes of all its requests for one batch progress view. With accurate
// progress, a GET added while the queue is suspended first gets a HEAD
// companion that learns the body's size.
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

class NimbNetworkQueue;
class NimbRequestRunQueue;

// The queue's delegate: a request delegate that may also hear that the
// queue ran empty. The queue calls only the operations named by its
// selectors, and passes credential questions on when the delegate answers
// them.
class NimbNetworkQueueDelegate : public NimbHTTPRequestDelegate {
public:
    virtual void queueFinished(NimbNetworkQueue&) {}
};

using NimbQueueRequestSelector = void (NimbNetworkQueueDelegate::*)(NimbHTTPRequest&);
using NimbQueueHeadersSelector = void (NimbNetworkQueueDelegate::*)(NimbHTTPRequest&, const NimbHeaders&);
using NimbQueueURLSelector = void (NimbNetworkQueueDelegate::*)(NimbHTTPRequest&, const QUrl&);
using NimbQueueSelector = void (NimbNetworkQueueDelegate::*)(NimbNetworkQueue&);

// Raised when something that is not a request is added.
class NimbInvalidRequestError : public std::invalid_argument {
public:
    NimbInvalidRequestError()
        : std::invalid_argument("Attempted to add an object that was not an NimbHTTPRequest to an NimbNetworkQueue") {}
    static const char* name() { return "AttemptToAddInvalidRequest"; }
};

class NimbNetworkQueue : public NimbRequestQueueListener {
public:
    using Ptr = std::shared_ptr<NimbNetworkQueue>;

    NimbNetworkQueue();
    // Requests still in the queue no longer report to it; those not yet
    // started never start, running ones run to their end.
    ~NimbNetworkQueue() override;
    NimbNetworkQueue(const NimbNetworkQueue&) = delete;
    NimbNetworkQueue& operator=(const NimbNetworkQueue&) = delete;

    static Ptr queue();
    // A new suspended queue with the same delegate, selectors, progress
    // delegates, flags and user info; no counters, no requests.
    Ptr copy() const;

    void go();
    void setSuspended(bool suspended);
    bool isSuspended() const;
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;

    // Throws NimbInvalidRequestError for a null request.
    void addOperation(const NimbHTTPRequest::Ptr& request);
    // Turns the request into a HEAD request run before the others.
    void addHEADOperation(const NimbHTTPRequest::Ptr& request);
    // Zeroes the byte counters and cancels every request.
    void cancelAllOperations();
    // Cancels the requests not started yet (each reports it and never
    // starts); the running ones go on to their end and report it.
    void cancelWaitingOperations();
    // Cancels everything, forgets the delegate, the progress delegates and
    // every selector but the redirect one, and suspends the queue.
    void reset();
    // The requests added and not yet ended, in the order they were added.
    std::vector<NimbHTTPRequest::Ptr> operations() const;
    int operationCount() const;

    NimbNetworkQueueDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(NimbNetworkQueueDelegate* delegate) { m_delegate = delegate; }
    NimbProgressDelegate* uploadProgressDelegate() const { return m_uploadProgressDelegate.get(); }
    void setUploadProgressDelegate(NimbProgressDelegate* delegate);
    NimbProgressDelegate* downloadProgressDelegate() const { return m_downloadProgressDelegate.get(); }
    void setDownloadProgressDelegate(NimbProgressDelegate* delegate);

    NimbQueueRequestSelector requestDidStartSelector = nullptr;
    NimbQueueHeadersSelector requestDidReceiveResponseHeadersSelector = nullptr;
    NimbQueueURLSelector requestWillRedirectSelector = nullptr;
    NimbQueueRequestSelector requestDidFinishSelector = nullptr;
    NimbQueueRequestSelector requestDidFailSelector = nullptr;
    NimbQueueSelector queueDidFinishSelector = nullptr;

    bool shouldCancelAllRequestsOnFailure() const { return m_shouldCancelAllRequestsOnFailure; }
    void setShouldCancelAllRequestsOnFailure(bool cancel) { m_shouldCancelAllRequestsOnFailure = cancel; }
    bool showAccurateProgress() const { return m_showAccurateProgress; }
    void setShowAccurateProgress(bool accurate) { m_showAccurateProgress = accurate; }
    int requestsCount() const { return m_requestsCount.load(); }
    QVariantMap userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariantMap& info) { m_userInfo = info; }
    quint64 bytesUploadedSoFar() const { return m_bytesUploadedSoFar.load(); }
    quint64 totalBytesToUpload() const { return m_totalBytesToUpload.load(); }
    quint64 bytesDownloadedSoFar() const { return m_bytesDownloadedSoFar.load(); }
    quint64 totalBytesToDownload() const { return m_totalBytesToDownload.load(); }

    // What its requests tell the queue.
    void requestStarted(NimbHTTPRequest& request) override;
    void requestDidReceiveResponseHeaders(NimbHTTPRequest& request, const NimbHeaders& headers) override;
    void requestWillRedirectToURL(NimbHTTPRequest& request, const QUrl& url) override;
    void requestFinished(NimbHTTPRequest& request) override;
    void requestFailed(NimbHTTPRequest& request) override;
    void requestDidReceiveBytes(NimbHTTPRequest& request, qint64 bytes) override;
    void requestDidSendBytes(NimbHTTPRequest& request, qint64 bytes) override;
    void requestIncrementDownloadSizeBy(NimbHTTPRequest& request, qint64 bytes) override;
    void requestIncrementUploadSizeBy(NimbHTTPRequest& request, qint64 bytes) override;
    void authenticationNeededForRequest(NimbHTTPRequest& request) override;
    void proxyAuthenticationNeededForRequest(NimbHTTPRequest& request) override;
    bool answersWillRedirect() const override;
    bool answersAuthenticationNeeded() const override;
    bool answersProxyAuthenticationNeeded() const override;

private:
public:
    struct Entry;

private:
    struct Entries;
    void enqueue(const NimbHTTPRequest::Ptr& request, const std::shared_ptr<Entry>& dependency);
    void forget(const NimbHTTPRequest* request);
    static void resetProgressDelegate(NimbProgressDelegate* delegate);

    // Starts the requests; nothing of the queue waits for one.
    std::shared_ptr<NimbRequestRunQueue> m_operations;
    // Shared with the operations, which drop their entry when they end.
    std::shared_ptr<Entries> m_entries;

    NimbGuardedPtr<NimbNetworkQueueDelegate> m_delegate;
    NimbGuardedPtr<NimbProgressDelegate> m_uploadProgressDelegate;
    NimbGuardedPtr<NimbProgressDelegate> m_downloadProgressDelegate;
    bool m_shouldCancelAllRequestsOnFailure = false;
    bool m_showAccurateProgress = false;
    QVariantMap m_userInfo;
    std::atomic<int> m_requestsCount{0};
    std::atomic<quint64> m_bytesUploadedSoFar{0};
    std::atomic<quint64> m_totalBytesToUpload{0};
    std::atomic<quint64> m_bytesDownloadedSoFar{0};
    std::atomic<quint64> m_totalBytesToDownload{0};
};
