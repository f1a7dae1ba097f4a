// The network queue: its operations, counters and reports.
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"

#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Shutdown.h"
#include "platform/foundation/WorkerThread.h"

#include <condition_variable>

// One request of the queue and the operation that runs it. An operation
// waits for the one it depends on (a HEAD companion) to end first.
struct NimbNetworkQueue::Entry {
    NimbHTTPRequest::Ptr request;
    std::shared_ptr<Entry> dependency;
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;

    void markDone()
    {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        changed.notify_all();
    }
    void waitDone()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return done; });
    }
};

struct NimbNetworkQueue::Entries {
    std::mutex lock;
    std::vector<std::shared_ptr<Entry>> list;

    void remove(const NimbHTTPRequest* request)
    {
        std::shared_ptr<Entry> gone; // released outside the lock
        std::lock_guard guard(lock);
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const std::shared_ptr<Entry>& e) { return e->request.get() == request; });
        if (it == list.end())
            return;
        gone = *it;
        list.erase(it);
    }
};

namespace {

// Runs a queued request on a worker of the queue; it counts as running
// until the request has ended.
class QueuedRequestOperation : public platform::Operation {
public:
    explicit QueuedRequestOperation(std::shared_ptr<NimbNetworkQueue::Entry> entry) : m_entry(std::move(entry)) {}

protected:
    void main() override
    {
        if (m_entry->dependency)
            m_entry->dependency->waitDone();
        m_entry->request->start();
        m_entry->request->waitUntilFinished();
    }

private:
    std::shared_ptr<NimbNetworkQueue::Entry> m_entry;
};

} // namespace

namespace {

// Queues whose requests still run when their owner goes away. Nobody waits
// for such requests; each queue is destroyed (its threads joined) on this
// thread once they have ended. At the queue stage of the shutdown order the
// requests still running are cancelled and the thread is joined.
class RetiredQueues {
public:
    static RetiredQueues& shared()
    {
        static auto* retired = new RetiredQueues; // the shutdown order refers to it
        return *retired;
    }

    void retire(std::shared_ptr<platform::OperationQueue> queue, const std::vector<NimbHTTPRequest::Ptr>& running)
    {
        std::lock_guard lock(m_mutex);
        for (const auto& request : running)
            m_running.push_back(request);
        m_thread.start();
        m_thread.post([queue = std::move(queue)]() mutable { queue.reset(); });
    }

private:
    RetiredQueues()
    {
        platform::shutdown::addStep(platform::shutdown::Queues, "retired request queues", [this] {
            std::vector<std::weak_ptr<NimbHTTPRequest>> running;
            {
                std::lock_guard lock(m_mutex);
                running.swap(m_running);
            }
            for (const auto& weak : running)
                if (auto request = weak.lock())
                    request->cancel();
            // Joined without the lock: destroying a queue may release the
            // last owner of another queue, which then retires here.
            m_thread.shutdown();
        });
    }

    std::mutex m_mutex;
    std::vector<std::weak_ptr<NimbHTTPRequest>> m_running;
    platform::WorkerThread m_thread{"nimb-queue-reap"};
};

} // namespace

NimbNetworkQueue::NimbNetworkQueue()
    : m_operations(std::make_shared<platform::OperationQueue>(4)), m_entries(std::make_shared<Entries>())
{
    m_operations->setSuspended(true);
}

NimbNetworkQueue::~NimbNetworkQueue()
{
    for (const auto& request : operations())
        request->setQueue(nullptr);
    const auto running = operations();
    m_operations->cancelAllOperations();
    if (m_operations->operationCount() > 0) {
        // Running requests end on their own; nobody waits for them here.
        RetiredQueues::shared().retire(std::move(m_operations), running);
    }
}

NimbNetworkQueue::Ptr NimbNetworkQueue::queue()
{
    return std::make_shared<NimbNetworkQueue>();
}

NimbNetworkQueue::Ptr NimbNetworkQueue::copy() const
{
    auto other = queue();
    other->m_delegate = m_delegate;
    other->requestDidStartSelector = requestDidStartSelector;
    other->requestDidReceiveResponseHeadersSelector = requestDidReceiveResponseHeadersSelector;
    other->requestWillRedirectSelector = requestWillRedirectSelector;
    other->requestDidFinishSelector = requestDidFinishSelector;
    other->requestDidFailSelector = requestDidFailSelector;
    other->queueDidFinishSelector = queueDidFinishSelector;
    other->m_uploadProgressDelegate = m_uploadProgressDelegate;
    other->m_downloadProgressDelegate = m_downloadProgressDelegate;
    other->m_shouldCancelAllRequestsOnFailure = m_shouldCancelAllRequestsOnFailure;
    other->m_showAccurateProgress = m_showAccurateProgress;
    other->m_userInfo = m_userInfo;
    return other;
}

// ---------------------------------------------------------------- running

void NimbNetworkQueue::go()
{
    setSuspended(false);
}

void NimbNetworkQueue::setSuspended(bool suspended)
{
    m_operations->setSuspended(suspended);
}

bool NimbNetworkQueue::isSuspended() const
{
    return m_operations->isSuspended();
}

void NimbNetworkQueue::setMaxConcurrentOperationCount(int count)
{
    m_operations->setMaxConcurrentOperationCount(count);
}

int NimbNetworkQueue::maxConcurrentOperationCount() const
{
    return m_operations->maxConcurrentOperationCount();
}

std::vector<NimbHTTPRequest::Ptr> NimbNetworkQueue::operations() const
{
    std::lock_guard lock(m_entries->lock);
    std::vector<NimbHTTPRequest::Ptr> list;
    for (const auto& entry : m_entries->list)
        list.push_back(entry->request);
    return list;
}

int NimbNetworkQueue::operationCount() const
{
    std::lock_guard lock(m_entries->lock);
    return int(m_entries->list.size());
}

void NimbNetworkQueue::enqueue(const NimbHTTPRequest::Ptr& request, const std::shared_ptr<Entry>& dependency)
{
    request->setShowAccurateProgress(m_showAccurateProgress);
    request->setQueue(this);
    auto entry = std::make_shared<Entry>();
    entry->request = request;
    entry->dependency = dependency;
    {
        std::lock_guard lock(m_entries->lock);
        m_entries->list.push_back(entry);
    }
    auto op = std::make_shared<QueuedRequestOperation>(entry);
    std::weak_ptr<Entries> entries = m_entries;
    const NimbHTTPRequest* key = request.get();
    op->setCompletion([entry, entries, key] {
        entry->markDone();
        if (auto list = entries.lock())
            list->remove(key);
    });
    m_operations->addOperation(op);
}

void NimbNetworkQueue::forget(const NimbHTTPRequest* request)
{
    m_entries->remove(request);
}

void NimbNetworkQueue::addOperation(const NimbHTTPRequest::Ptr& request)
{
    if (!request)
        throw NimbInvalidRequestError();
    ++m_requestsCount;
    std::shared_ptr<Entry> head;
    if (m_showAccurateProgress) {
        request->buildPostBody();
        if (request->requestMethod() == QLatin1String("GET") && isSuspended()) {
            auto companion = request->HEADRequest();
            addHEADOperation(companion);
            {
                std::lock_guard lock(m_entries->lock);
                for (const auto& e : m_entries->list)
                    if (e->request == companion)
                        head = e;
            }
            if (request->shouldResetDownloadProgress()) {
                resetProgressDelegate(downloadProgressDelegate());
                request->setShouldResetDownloadProgress(false);
            }
        }
        request->buildPostBody();
        m_totalBytesToUpload += request->postLength();
    } else {
        m_totalBytesToDownload += 1;
        m_totalBytesToUpload += 1;
    }
    if (request->shouldResetUploadProgress()) {
        resetProgressDelegate(uploadProgressDelegate());
        request->setShouldResetUploadProgress(false);
    }
    enqueue(request, head);
}

void NimbNetworkQueue::addHEADOperation(const NimbHTTPRequest::Ptr& request)
{
    if (!request)
        return;
    request->setRequestMethod(QStringLiteral("HEAD"));
    request->setQueuePriority(10);
    request->setShowAccurateProgress(true);
    request->setQueue(this);
    enqueue(request, nullptr);
    request->setShowAccurateProgress(true);
}

void NimbNetworkQueue::cancelAllOperations()
{
    m_bytesUploadedSoFar = 0;
    m_totalBytesToUpload = 0;
    m_bytesDownloadedSoFar = 0;
    m_totalBytesToDownload = 0;
    m_operations->cancelAllOperations();
    for (const auto& request : operations())
        request->cancel();
}

void NimbNetworkQueue::reset()
{
    cancelAllOperations();
    m_delegate = nullptr;
    m_uploadProgressDelegate = nullptr;
    m_downloadProgressDelegate = nullptr;
    requestDidStartSelector = nullptr;
    requestDidReceiveResponseHeadersSelector = nullptr;
    requestDidFailSelector = nullptr;
    requestDidFinishSelector = nullptr;
    queueDidFinishSelector = nullptr;
    setSuspended(true);
}

// ---------------------------------------------------------------- progress

void NimbNetworkQueue::resetProgressDelegate(NimbProgressDelegate* delegate)
{
    if (delegate)
        NimbHTTPRequest::updateProgressIndicator(delegate, 0, 1);
}

void NimbNetworkQueue::setUploadProgressDelegate(NimbProgressDelegate* delegate)
{
    m_uploadProgressDelegate = delegate;
    resetProgressDelegate(delegate);
}

void NimbNetworkQueue::setDownloadProgressDelegate(NimbProgressDelegate* delegate)
{
    m_downloadProgressDelegate = delegate;
    resetProgressDelegate(delegate);
}

void NimbNetworkQueue::requestDidReceiveBytes(NimbHTTPRequest&, qint64 bytes)
{
    m_bytesDownloadedSoFar += quint64(bytes);
    if (auto* p = downloadProgressDelegate())
        NimbHTTPRequest::updateProgressIndicator(p, m_bytesDownloadedSoFar, m_totalBytesToDownload);
}

void NimbNetworkQueue::requestDidSendBytes(NimbHTTPRequest&, qint64 bytes)
{
    m_bytesUploadedSoFar += quint64(bytes);
    if (auto* p = uploadProgressDelegate())
        NimbHTTPRequest::updateProgressIndicator(p, m_bytesUploadedSoFar, m_totalBytesToUpload);
}

void NimbNetworkQueue::requestIncrementDownloadSizeBy(NimbHTTPRequest&, qint64 bytes)
{
    m_totalBytesToDownload += quint64(bytes);
}

void NimbNetworkQueue::requestIncrementUploadSizeBy(NimbHTTPRequest&, qint64 bytes)
{
    m_totalBytesToUpload += quint64(bytes);
}

// ---------------------------------------------------------------- reports

void NimbNetworkQueue::requestStarted(NimbHTTPRequest& request)
{
    if (auto* d = delegate(); d && requestDidStartSelector)
        (d->*requestDidStartSelector)(request);
}

void NimbNetworkQueue::requestDidReceiveResponseHeaders(NimbHTTPRequest& request, const NimbHeaders& headers)
{
    if (auto* d = delegate(); d && requestDidReceiveResponseHeadersSelector)
        (d->*requestDidReceiveResponseHeadersSelector)(request, headers);
}

void NimbNetworkQueue::requestWillRedirectToURL(NimbHTTPRequest& request, const QUrl& url)
{
    if (auto* d = delegate(); d && requestWillRedirectSelector)
        (d->*requestWillRedirectSelector)(request, url);
}

void NimbNetworkQueue::requestFinished(NimbHTTPRequest& request)
{
    forget(&request);
    --m_requestsCount;
    if (auto* d = delegate(); d && requestDidFinishSelector)
        (d->*requestDidFinishSelector)(request);
    if (m_requestsCount == 0)
        if (auto* d = delegate(); d && queueDidFinishSelector)
            (d->*queueDidFinishSelector)(*this);
}

void NimbNetworkQueue::requestFailed(NimbHTTPRequest& request)
{
    forget(&request);
    --m_requestsCount;
    if (auto* d = delegate(); d && requestDidFailSelector)
        (d->*requestDidFailSelector)(request);
    if (m_requestsCount == 0)
        if (auto* d = delegate(); d && queueDidFinishSelector)
            (d->*queueDidFinishSelector)(*this);
    if (m_shouldCancelAllRequestsOnFailure && m_requestsCount > 0)
        cancelAllOperations();
}

void NimbNetworkQueue::authenticationNeededForRequest(NimbHTTPRequest& request)
{
    if (auto* d = delegate(); d && d->answers(NimbDelegateOperation::AuthenticationNeeded))
        d->authenticationNeededForRequest(request);
}

void NimbNetworkQueue::proxyAuthenticationNeededForRequest(NimbHTTPRequest& request)
{
    if (auto* d = delegate(); d && d->answers(NimbDelegateOperation::ProxyAuthenticationNeeded))
        d->proxyAuthenticationNeededForRequest(request);
}

bool NimbNetworkQueue::answersWillRedirect() const
{
    return requestWillRedirectSelector && delegate();
}

bool NimbNetworkQueue::answersAuthenticationNeeded() const
{
    auto* d = delegate();
    return d && d->answers(NimbDelegateOperation::AuthenticationNeeded);
}

bool NimbNetworkQueue::answersProxyAuthenticationNeeded() const
{
    auto* d = delegate();
    return d && d->answers(NimbDelegateOperation::ProxyAuthenticationNeeded);
}
