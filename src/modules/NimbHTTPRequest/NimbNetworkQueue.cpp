// The network queue: its operations, counters and reports.
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"

#include "modules/NimbHTTPRequest/NimbRequestRunQueue.h"
#include "platform/foundation/Shutdown.h"

#include <algorithm>
#include <deque>

// One request of the queue: listed from its adding until its end is
// reported (or it was dropped unstarted).
struct NimbNetworkQueue::Entry {
    NimbHTTPRequest::Ptr request;
    NimbRequestRunQueue::EntryPtr run;
};

struct NimbNetworkQueue::Entries {
    std::mutex lock;
    // Requests mostly end in the order they were added: taking one off near
    // the front moves only the entries before it.
    std::deque<std::shared_ptr<Entry>> list;

    // Called from two sides: forget, when a request reports its end, and the completion callback
    // made in enqueue. Whichever comes second finds no entry and returns, so the order of the two
    // does not matter.
    void remove(const NimbHTTPRequest* request)
    {
        // Declared before the guard, so it is destroyed after the guard has unlocked. The entry
        // may hold the last reference to its request, and a destructor that came back to this list
        // would block on a lock its own thread still held.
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

// Requests still running when their queue went away. They end on their own;
// at the queue stage of the shutdown order those still running are
// cancelled, so that nothing of one test runs into the next.
class RetiredRequests {
public:
    static RetiredRequests& shared()
    {
        static auto* retired = new RetiredRequests; // the shutdown order refers to it
        return *retired;
    }

    void retire(const std::vector<NimbHTTPRequest::Ptr>& running)
    {
        std::lock_guard lock(m_mutex);
        // Requests that have since been destroyed are cleared out at each retirement, so the list
        // does not keep growing as queues come and go. Weak references also mean that retiring a
        // request never prolongs its life.
        std::erase_if(m_running, [](const std::weak_ptr<NimbHTTPRequest>& weak) { return weak.expired(); });
        for (const auto& request : running)
            m_running.push_back(request);
    }

private:
    RetiredRequests()
    {
        // The step is registered once, when shared() is first used, so a program whose queues end
        // with nothing running never adds it.
        platform::shutdown::addStep(platform::shutdown::Queues, "retired request queues", [this] {
            std::vector<std::weak_ptr<NimbHTTPRequest>> running;
            {
                std::lock_guard lock(m_mutex);
                // The list is taken out under the lock and cancelled after it is released, so
                // m_mutex is not held while cancel runs code of the requests.
                running.swap(m_running);
            }
            for (const auto& weak : running)
                if (auto request = weak.lock())
                    request->cancel();
        });
    }

    std::mutex m_mutex;
    std::vector<std::weak_ptr<NimbHTTPRequest>> m_running;
};

} // namespace

NimbNetworkQueue::NimbNetworkQueue()
    : m_operations(NimbRequestRunQueue::create(4)), m_entries(std::make_shared<Entries>())
{
    m_operations->setSuspended(true);
}

NimbNetworkQueue::~NimbNetworkQueue()
{
    // Requests were given a bare pointer to this queue, so they are detached before anything is
    // dropped. In the other order a dropped or ending request could still report to an object that
    // is being destroyed.
    for (const auto& request : operations())
        request->setQueue(nullptr);
    m_operations->dropWaiting();
    // Running requests end on their own; nobody waits for them here.
    if (m_operations->operationCount() > 0)
        RetiredRequests::shared().retire(operations());
}

NimbNetworkQueue::Ptr NimbNetworkQueue::queue()
{
    return std::make_shared<NimbNetworkQueue>();
}

// Starts from a fresh queue, so the copy has the default limit of 4 running requests, whatever
// limit was set here.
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
    // Assigned directly, not through the setters: those would set the progress views, which both
    // queues now share, back to empty while this queue may be in the middle of a batch.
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

// Answers a snapshot that holds its own references. Callers loop over it without the lock, which
// matters when they cancel: a cancelled request's report goes through forget, and that takes the
// same lock.
std::vector<NimbHTTPRequest::Ptr> NimbNetworkQueue::operations() const
{
    std::lock_guard lock(m_entries->lock);
    std::vector<NimbHTTPRequest::Ptr> list;
    for (const auto& entry : m_entries->list)
        list.push_back(entry->request);
    return list;
}

// Counts list entries, so a HEAD companion is included here, while requestsCount is raised only by
// addOperation.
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
    {
        std::lock_guard lock(m_entries->lock);
        m_entries->list.push_back(entry);
    }
    // Weak on both sides. The callback may run after the queue is gone and then finds no list to
    // change. The entry keeps the run queue's handle in `run`, so a callback that owned the entry
    // could keep the two alive in a circle.
    std::weak_ptr<Entries> entries = m_entries;
    // Listed before it may start (and end) on the request thread. An entry
    // whose end was reported is gone from the list already.
    std::weak_ptr<Entry> listed = entry;
    entry->run = m_operations->add(request, dependency ? dependency->run : nullptr, [entries, listed] {
        auto list = entries.lock();
        if (auto stillListed = listed.lock(); list && stillListed)
            list->remove(stillListed->request.get());
    });
}

void NimbNetworkQueue::forget(const NimbHTTPRequest* request)
{
    m_entries->remove(request);
}

void NimbNetworkQueue::addOperation(const NimbHTTPRequest::Ptr& request)
{
    // Checked before any counter changes, so a refused null leaves the queue as it was.
    if (!request)
        throw NimbInvalidRequestError();
    // Raised before the request is handed over, because on a queue that is not suspended it may
    // start and end on another thread before this method returns. Counted later, its end would
    // take the count from 0 to -1 and the test for 0 would miss it.
    ++m_requestsCount;
    std::shared_ptr<Entry> head;
    if (m_showAccurateProgress) {
        request->buildPostBody();
        if (request->requestMethod() == QLatin1String("GET") && isSuspended()) {
            auto companion = request->HEADRequest();
            addHEADOperation(companion);
            {
                // addHEADOperation returns nothing, so the companion's entry is looked up by its
                // request pointer. It becomes the dependency of the GET, which then waits for it.
                // If the companion has already left the list, head stays null and the GET is
                // queued without a dependency.
                std::lock_guard lock(m_entries->lock);
                for (const auto& e : m_entries->list)
                    if (e->request == companion)
                        head = e;
            }
            // The flag is cleared after use, so one request sets the view back once, even if it is
            // added again later.
            if (request->shouldResetDownloadProgress()) {
                resetProgressDelegate(downloadProgressDelegate());
                request->setShouldResetDownloadProgress(false);
            }
        }
        request->buildPostBody();
        m_totalBytesToUpload += request->postLength();
    } else {
        // Without accurate progress each request weighs one unit in both totals, whatever its
        // size: three requests added to a new queue make both totals 3.
        m_totalBytesToDownload += 1;
        m_totalBytesToUpload += 1;
    }
    // Done before enqueue, since afterwards the request may already be running and reporting bytes
    // to the same view.
    if (request->shouldResetUploadProgress()) {
        resetProgressDelegate(uploadProgressDelegate());
        request->setShouldResetUploadProgress(false);
    }
    enqueue(request, head);
}

void NimbNetworkQueue::addHEADOperation(const NimbHTTPRequest::Ptr& request)
{
    // A null request is ignored here, whereas addOperation throws for it.
    if (!request)
        return;
    request->setRequestMethod(QStringLiteral("HEAD"));
    request->setQueuePriority(10);
    request->setShowAccurateProgress(true);
    request->setQueue(this);
    // Once queued the companion may be running: its settings are set above.
    enqueue(request, nullptr);
}

void NimbNetworkQueue::cancelAllOperations()
{
    // The byte counters go to zero first, so bytes reported during the cancelling count from
    // there. m_requestsCount is left alone: the reports of the cancelled requests bring it down.
    m_bytesUploadedSoFar = 0;
    m_totalBytesToUpload = 0;
    m_bytesDownloadedSoFar = 0;
    m_totalBytesToDownload = 0;
    // Every request listed is cancelled (and reports it), the ones not
    // started yet too; those never start.
    const auto listed = operations();
    // The snapshot above comes first because dropping takes unstarted requests off the list.
    // Dropping comes before cancelling so that a place freed by a cancelled request is not filled
    // by one that was waiting.
    m_operations->dropWaiting();
    for (const auto& request : listed)
        request->cancel();
}

void NimbNetworkQueue::cancelWaitingOperations()
{
    // Works by comparing two snapshots. With A to F listed and A to D running, the list after the
    // drop holds A to D, so E and F are cancelled. The byte totals are not touched.
    const auto listed = operations();
    m_operations->dropWaiting();
    // What is listed still after the drop is running. A request that ended
    // meanwhile is cancelled too, which does nothing to an ended request.
    const auto running = operations();
    for (const auto& request : listed)
        if (std::find(running.begin(), running.end(), request) == running.end())
            request->cancel();
}

void NimbNetworkQueue::reset()
{
    // Cancelling comes before the delegate is cleared, so reports made during this call still
    // reach it. Reports that arrive later find no delegate and go nowhere. The flags and the user
    // info stay as they are.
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
    // 0 of 1 shows an empty bar without handing the view a total of zero.
    if (delegate)
        NimbHTTPRequest::updateProgressIndicator(delegate, 0, 1);
}

void NimbNetworkQueue::setUploadProgressDelegate(NimbProgressDelegate* delegate)
{
    // A view set in the middle of a batch starts out empty. The byte counters are kept, so the
    // next report of sent bytes brings it to the real position.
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
    // Negative corrections work too, because unsigned addition wraps: 500 plus quint64(-100) gives
    // 400. The view is not redrawn here; the new total shows at the next report of received bytes.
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
    // Taken off the list and the count before the delegate hears of it, so a delegate that looks
    // at the queue no longer finds this request.
    forget(&request);
    --m_requestsCount;
    if (auto* d = delegate(); d && requestDidFinishSelector)
        (d->*requestDidFinishSelector)(request);
    // The count is read again after the delegate's turn. If the last request ends and the delegate
    // adds another one, the count goes 1, 0, 1 and the queue is not reported as finished yet.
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
    // Cancelled requests may fail in turn and come back here. Each has left the list by then, so a
    // nested cancelAllOperations works on a shorter list and the recursion ends.
    if (m_shouldCancelAllRequestsOnFailure && m_requestsCount > 0)
        cancelAllOperations();
}

void NimbNetworkQueue::authenticationNeededForRequest(NimbHTTPRequest& request)
{
    // Credential questions have no selector; the delegate itself says through answers() whether it
    // takes them.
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
    // Tests the same two conditions as requestWillRedirectToURL, so it is true exactly when that
    // method would pass the redirect on. The two must change together.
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
