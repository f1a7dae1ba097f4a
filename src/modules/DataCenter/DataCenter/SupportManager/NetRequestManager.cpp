/*
 * Takes request items through validation, waiting, sending, parsing and delivery. An item is
 * copied and validated, then waits until fewer than m_maxThreadCount operations are admitted; its
 * operation runs the HTTP request synchronously on a worker, maps the outcome to a return code,
 * parses a successful answer and posts the response to the main thread, where the notification
 * goes out before the delegate call. m_lock guards the waiting, loading and operation lists,
 * m_netLock the list of HTTP requests; m_netLock may be taken while m_lock is held, not the other
 * way round. A cancelled item ends without a response.
 */
#include "modules/DataCenter/DataCenter/SupportManager/NetRequestManager.h"
#include "modules/DataCenter/Logging.h"

#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"
#include "modules/DataCenter/DataManager/PermanentDataCache.h"
#include "platform/foundation/LoggedAddress.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Scheduler.h"
#include "platform/net/NetworkMonitor.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace {

// The platform's legacy escaping of a whole URL text: characters that may
// not stand in a URL (spaces, non-ASCII text, "%", brackets) are escaped as
// UTF-8; letters, digits and the separators stay.
QString legacyEscapedURLString(const QString& text)
{
    // "%" is not in the list of kept characters, so an existing escape is escaped again: "a b"
    // becomes "a%20b", but "a%20b" becomes "a%2520b". An address that is already encoded must
    // therefore arrive with shouldEncodeUrl off.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'();/?:@&=+$,#")));
}

} // namespace

// ---------------------------------------------------------------- CustomNimbRequest

std::shared_ptr<CustomNimbRequest> CustomNimbRequest::requestWithURL(const QUrl& url, int requestID)
{
    return std::make_shared<CustomNimbRequest>(url, requestID);
}

void CustomNimbRequest::addPostDict(const QVariantMap& fields)
{
    // QVariantMap iterates in key order, so the fields are added sorted by name. setPostValue
    // takes the value first and the key second, the reverse of addRequestHeader.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        setPostValue(it.value(), it.key());
}

void CustomNimbRequest::addRequestHeaderDict(const QVariantMap& headers)
{
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        addRequestHeader(it.key(), it.value().toString());
}

// ---------------------------------------------------------------- WaitingRequestItems

RequestItemPtr WaitingRequestItems::findForReuse(const RequestItemPtr& item) const
{
    // The per-address count answers the common miss with one look-up; the list is searched only
    // when some waiting item has the same address. The comparison in RequestItem then decides
    // whether the two really match.
    if (!item || !m_perAddress.contains(item->finalUrl))
        return nullptr;
    return RequestItem::isMutableArrayContainsRequestItem(&m_items, item);
}

void WaitingRequestItems::prepend(const RequestItemPtr& item)
{
    m_items.prepend(item);
    countIn(item);
}

void WaitingRequestItems::append(const RequestItemPtr& item)
{
    m_items.append(item);
    countIn(item);
}

bool WaitingRequestItems::removeOne(const RequestItemPtr& item)
{
    // The result tells the caller whether the item was still waiting, which limitWaitLocked relies
    // on. The count changes only when an entry really left the list.
    if (!m_items.removeOne(item))
        return false;
    countOut(item);
    return true;
}

void WaitingRequestItems::removeAt(qsizetype index)
{
    // Keeps its own reference, because removing the entry drops the list's one and countOut still
    // needs the address.
    const RequestItemPtr item = m_items.at(index);
    m_items.removeAt(index);
    countOut(item);
}

// m_perAddress holds the number of waiting items for each finalUrl. An item's finalUrl must not
// change while it waits, or countOut would look under another address and leave a stale count
// behind.
void WaitingRequestItems::countIn(const RequestItemPtr& item)
{
    if (item)
        ++m_perAddress[item->finalUrl];
}

void WaitingRequestItems::countOut(const RequestItemPtr& item)
{
    if (!item)
        return;
    const auto it = m_perAddress.find(item->finalUrl);
    // Erasing at zero keeps contains() truthful for findForReuse: with two items on one address
    // the count goes 2, 1, then the key is gone.
    if (it != m_perAddress.end() && --it.value() <= 0)
        m_perAddress.erase(it);
}

// ---------------------------------------------------------------- NetRequestManager

NetRequestManager::NetRequestManager()
{
    // Sets the first width from the current network; the observer below repeats this on each
    // reachability change.
    setMaxThreadCountByReachability();
    m_reachabilityObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(platform::kNetworkReachabilityChangedNotification), nullptr,
        [this](const platform::Notification&) { setMaxThreadCountByReachability(); });
    m_stopStep = platform::shutdown::addStep(platform::shutdown::Queues, "request engine", [this] { stopLoading(); });
}

NetRequestManager::~NetRequestManager()
{
    // The stop step and the observer both hold a bare "this", so they are withdrawn before
    // anything else is torn down.
    platform::shutdown::removeStep(m_stopStep);
    m_reachabilityObserver.reset();
    // The queue's destructor then joins workers that are free at once,
    // instead of waiting for the time-outs of their requests.
    abandonAll();
}

void NetRequestManager::abandonAll()
{
    QList<std::shared_ptr<DataRequestOperation>> admitted;
    {
        // Empties the waiting list under the lock, so that an operation ending afterwards finds
        // nothing to start in its place. Admitted operations are only copied here; each leaves
        // m_operations through loadingFinished.
        std::lock_guard guard(m_lock);
        const auto waiting = m_waitingItems.items();
        for (const auto& item : waiting)
            item->cancelled();
        m_waitingItems.clear();
        admitted = m_operations;
    }
    // Outside the lock: an operation that ends takes it (loadingFinished).
    for (const auto& operation : admitted)
        operation->abandon();
}

void NetRequestManager::stopLoading()
{
    // A worker may wait for the main thread (a recorded failure is posted
    // and waited for), and work served here may hand the engine new items:
    // each round abandons whatever is admitted by then.
    platform::mainthread::serveWhile([this] {
        abandonAll();
        return m_requestQueue.operationCount() > 0;
    }, "the request engine's workers");
    // Reached once the queue reports no operations, so the workers have already been served and
    // nothing is left waiting on the main thread.
    m_requestQueue.stop();
}

void NetRequestManager::setMaxThreadCountByReachability()
{
    // A status other than Wi-Fi or WWAN keeps the width of 10.
    const platform::NetworkStatus status = ConfigurationCenter::sharedCenter().currentReachabilityStatus();
    int width = 10;
    if (status == platform::ReachableViaWiFi)
        width = m_maxThreadConntForWifi;
    else if (status == platform::ReachableViaWWAN)
        width = m_maxThreadConntFor3G;
    // Used for each kind of network despite its name: this setter also resizes the queue and
    // starts waiting items.
    setMaxThreadCountFor3G(width);
}

void NetRequestManager::setMaxThreadCountForWifi(int count)
{
    std::lock_guard guard(m_lock);
    m_maxThreadCount = count;
}

void NetRequestManager::setMaxThreadCountFor3G(int count)
{
    // Narrowing the width stops no running request. Going from 10 to 4 with 10 admitted,
    // loadingFinished starts nothing until seven have ended and the size is 3. The loop below ends
    // because startItemLocked moves an item from the waiting list to m_operations each time.
    std::lock_guard guard(m_lock);
    m_maxThreadCount = count;
    m_requestQueue.setMaxConcurrentOperationCount(count);
    // A wider queue takes waiting items at once instead of one per finished request.
    while (!m_waitingItems.isEmpty() && m_operations.size() < m_maxThreadCount)
        startItemLocked(m_waitingItems.first());
}

int NetRequestManager::maxThreadCount() const
{
    std::lock_guard guard(m_lock);
    return m_maxThreadCount;
}

int NetRequestManager::getCurrentNetRequestCount() const
{
    std::lock_guard guard(m_lock);
    return int(m_loadingItems.size());
}

int NetRequestManager::cancelledRequestCount() const
{
    std::lock_guard guard(m_lock);
    return m_cancelledCount;
}

int NetRequestManager::waitingCount() const
{
    std::lock_guard guard(m_lock);
    return int(m_waitingItems.size());
}

int NetRequestManager::requestArrayCount() const
{
    std::lock_guard guard(m_netLock);
    return int(m_requestArray.size());
}

// Returns the id under which the request can be cancelled, or 0 when it was refused. A null item
// or a missing validate operation gets no response at all; a failed validation is answered later
// through handleValidateError.
int NetRequestManager::sendRequestWithRequestItem(const RequestItemPtr& item, const ValidateMethod& validateMethod,
                                                  const ParseMethod& parseMethod)
{
    if (!item)
        return 0;
    // The engine works on a copy, so the caller may change or reuse its own item afterwards. The
    // caller's item stops at the Preparing state; later states, the id and the cancel flag belong
    // to the copy.
    const RequestItemPtr copy = item->copy();
    item->requestState = RequestStatePreparing;
    copy->parseMethod = parseMethod;
    copy->requestState = RequestStateValidating;
    if (!validateMethod) {
        DataCenterDebugLog(2, QStringLiteral("request refused: no validate operation"));
        return 0;
    }
    copy->validateMethod = validateMethod;
    // Both checks run even when the first fails. The endpoint's operation goes first because it
    // may fill in the copy, its address included, which the item's own check then sees.
    const bool endpointValid = validateMethod(DataCenter::sharedCenter(), *copy);
    const bool itemValid = copy->validate();
    if (endpointValid && itemValid)
        return addToWaitQueueWithRequestItem(copy);
    DataCenterDebugLog(2, QStringLiteral("request refused by validation: %1").arg(platform::loggedAddress(QUrl(copy->finalUrl))));
    // The failure is reported 0.1 seconds later instead of from inside this call, so the caller is
    // not called back while it is still sending.
    platform::performAfterDelay(this, 0.1, [this, copy] { handleValidateError(copy); });
    return 0;
}

void NetRequestManager::handleValidateError(const RequestItemPtr& item)
{
    if (!item->needsResponse)
        return;
    item->requestState = RequestStatePreparingResponse;
    // The response carries the validation message as its data, or an invalid QVariant when there
    // is none.
    auto response = std::make_shared<ResponseItem>(
        item, RequestReturnCodeValidateFailed,
        item->validateErrorInfo.isNull() ? QVariant() : QVariant(item->validateErrorInfo));
    response->hasUpdate = false;
    platform::mainthread::sync([this, response] { judgeToResponseOnMainThread(response); });
}

int NetRequestManager::generateRequestID()
{
    // addToWaitQueueWithRequestItem calls this with m_lock held, so two requests cannot draw the
    // same id.
    return ++m_lastRequestID;
}

int NetRequestManager::addToWaitQueueWithRequestItem(const RequestItemPtr& item)
{
    std::lock_guard guard(m_lock);
    // Only waiting items are matched; an equal request already on a worker is not joined. On a
    // match the new item is dropped and both callers hold the same id, so cancelling that id ends
    // the request for both.
    if (auto found = m_waitingItems.findForReuse(item);
        found && !found->isCancelled) {
        if (item->loadImdiately) {
            const auto index = m_waitingItems.indexOf(found);
            // The urgent item trades places with the first one, and the others keep their
            // positions: A, B, C with C urgent becomes C, B, A.
            if (index > 0)
                m_waitingItems.swapItemsAt(0, index);
        }
        return found->requestID;
    }
    item->requestState = RequestStateStart;
    item->requestID = generateRequestID();
    if (item->loadImdiately)
        m_waitingItems.prepend(item);
    else
        m_waitingItems.append(item);
    item->requestState = RequestStateWaiting;
    // The item enters the waiting list even when a worker is free, because startItemLocked takes
    // it out from there. The lock is held throughout, so no other holder sees the step between.
    // Otherwise its wait gets a limit.
    if (m_operations.size() < m_maxThreadCount)
        startItemLocked(item);
    else
        limitWaitLocked(item);
    DataCenterDebugLog(3, QStringLiteral("new request %1").arg(item->requestIDString()));
    return item->requestID;
}

double NetRequestManager::waitBound(const RequestItem& item)
{
    // The longest time the item's own attempts could take, in seconds. No time-out counts as 10
    // and a negative retry count as 0: a time-out of 0 with 2 retries gives 10 * 3 = 30, a
    // time-out of 20 without retries gives 20.
    const double timeOut = item.timeOutSeconds > 0 ? item.timeOutSeconds : 10;
    return timeOut * (std::max(0, item.maxRetryCount) + 1);
}

void NetRequestManager::limitWaitLocked(const RequestItemPtr& item)
{
    // Workers held by requests to a service that never answers free up
    // only as those time out: an item behind them would wait for them all
    // before its own attempts began. It waits as long as its own attempts
    // could take, at most, then fails as timed out without going out.
    std::weak_ptr<RequestItem> waiting = item;
    // The timer holds the item weakly, so a request that ended long before the bound is not kept
    // alive by it.
    platform::performAfterDelay(m_deliveryGuard, waitBound(*item), [this, waiting] {
        const RequestItemPtr item = waiting.lock();
        if (!item)
            return;
        {
            std::lock_guard guard(m_lock);
            // Removal decides the race with a worker: an item that was started is no longer in the
            // list, so removeOne fails and the timer leaves it alone. When removal succeeds, no
            // worker can pick the item up any more.
            if (item->isCancelled || !m_waitingItems.removeOne(item))
                return;
        }
        qCInfo(lcDataCenter).noquote() << item->requestIDString()
                                       << "found no free worker within its time-out: failed unsent";
        // Runs after the lock is released. The null text makes the response's data an invalid
        // QVariant.
        handleResultWithReturnCode(RequestReturnCodeTimeOut, QString(), item, nullptr);
    });
}

void NetRequestManager::startItemLocked(const RequestItemPtr& item)
{
    // The caller must hold m_lock: all three lists change here and have to agree.
    auto operation = std::make_shared<DataRequestOperation>(*this, item);
    // The operation keeps its completion, so a strong pointer captured there would form a cycle
    // and the operation would never be freed. m_operations keeps it alive until loadingFinished.
    std::weak_ptr<DataRequestOperation> weak = operation;
    // Every end of an operation, a cancelled one included, finishes it.
    operation->setCompletion([this, weak] {
        if (auto op = weak.lock())
            loadingFinished(op);
    });
    // Must come before the operation is queued: the worker may rewrite finalUrl without taking
    // m_lock, and the waiting list's count is looked up by that address.
    m_waitingItems.removeOne(item);
    m_loadingItems.append(item);
    m_operations.append(operation);
    m_requestQueue.addOperation(operation);
}

void NetRequestManager::loadingFinished(const std::shared_ptr<DataRequestOperation>& operation)
{
    // Frees the slot and hands it on: one ending starts at most one waiting item, and none while
    // the width has been lowered below the number still admitted.
    std::lock_guard guard(m_lock);
    m_loadingItems.removeOne(operation->requestItem);
    m_operations.removeOne(operation);
    if (!m_waitingItems.isEmpty() && m_operations.size() < m_maxThreadCount)
        startItemLocked(m_waitingItems.first());
}

void DataRequestOperation::main()
{
    requestItem->requestState = RequestStateStartInThread;
    // Either flag stops the work before any network use: the operation's own or the item's. Nobody
    // is answered then, but the completion still frees the slot.
    if (isCancelled() || requestItem->isCancelled)
        return;
    requestItem->requestState = RequestStateStartNetRequest;
    m_engine.sendNetRequestWithRequestItem(requestItem);
    requestItem->requestState = RequestStateFinished;
}

void DataRequestOperation::abandon()
{
    cancel();
    // Cancelled first: a worker that puts its HTTP request in the list after
    // the look-up below sees the flag and does not start it.
    requestItem->cancelled();
    m_engine.cancelNetRequestWithRequestID(requestItem->requestID);
}

void NetRequestManager::applyCacheSettings(CustomNimbRequest& request, const RequestItem& item) const
{
    // A plain item leaves the request without a cache, as sendNetRequestWithRequestItem set it up.
    if (!item.getDataFromCache && !item.needsCacheResponse && item.cachePolicy == 0)
        return;
    // The item's own cache wins over the shared one. The cast gives both branches of the
    // conditional the same pointer type.
    request.setDownloadCache(item.customerCache ? item.customerCache
                                                : static_cast<NimbCacheDelegate*>(&NimbDownloadCache::sharedCache()));
    // Policy 2 asks the server only once the stored copy is stale, after cacheSecond; policy 1
    // asks each time. Both fall back to the stored copy when loading fails. Another value than 0,
    // 1 or 2 attaches the cache but leaves the request's own policies alone.
    switch (item.cachePolicy) {
    case 2:
        request.setCachePolicy(NimbFallbackToCacheIfLoadFailsCachePolicy | NimbAskServerIfModifiedWhenStaleCachePolicy);
        request.setCacheStoragePolicy(NimbCachePermanentlyCacheStoragePolicy);
        request.setSecondsToCache(item.cacheSecond);
        break;
    case 1:
        request.setCachePolicy(NimbFallbackToCacheIfLoadFailsCachePolicy | NimbAskServerIfModifiedCachePolicy);
        request.setCacheStoragePolicy(NimbCachePermanentlyCacheStoragePolicy);
        request.setSecondsToCache(0.1);
        break;
    case 0:
        // Under policy 0 reading and storing are separate choices: getDataFromCache allows
        // reading, needsCacheResponse asks for storing. An item with only the second refreshes the
        // cache without reading from it.
        request.setCachePolicy(item.getDataFromCache
                                   ? NimbFallbackToCacheIfLoadFailsCachePolicy | NimbAskServerIfModifiedWhenStaleCachePolicy
                                   : NimbDoNotReadFromCacheCachePolicy);
        if (item.needsCacheResponse) {
            request.setCacheStoragePolicy(NimbCachePermanentlyCacheStoragePolicy);
            request.setSecondsToCache(item.cacheSecond);
        }
        break;
    default:
        break;
    }
}

void NetRequestManager::sendNetRequestWithRequestItem(const RequestItemPtr& item)
{
    item->requestState = RequestStateStartNetRequest;
    // Changes the item itself, so the later log lines and the response show the address as it was
    // sent.
    if (item->shouldEncodeUrl)
        item->finalUrl = legacyEscapedURLString(item->finalUrl);

    auto request = CustomNimbRequest::requestWithURL(QUrl(item->finalUrl), item->requestID);
    request->setDefaultResponseEncoding(QByteArrayLiteral("UTF-8"));
    request->setShouldContinueWhenAppEntersBackground(false);
    // The starting value; a GET with its own time-out replaces it below, a POST keeps the 10
    // seconds. The cache is likewise empty until applyCacheSettings attaches one, which happens
    // for GET only.
    request->setTimeOutSeconds(10);
    request->setDownloadCache(nullptr);
    if (item->maxRetryCount != 0)
        request->setNumberOfTimesToRetryOnTimeout(item->maxRetryCount);
    if (item->httpType == RequestHttpTypeGet) {
        if (item->timeOutSeconds != 0)
            request->setTimeOutSeconds(item->timeOutSeconds);
        applyCacheSettings(*request, *item);
    } else {
        request->setRequestMethod(QStringLiteral("POST"));
        request->addPostDict(item->additionalParams);
    }
    if (!item->requestHeader.isEmpty())
        request->addRequestHeaderDict(item->requestHeader);

    // The request is listed before the item's flag is read. A canceller does the reverse, setting
    // the flag and then searching the list, so at least one side notices the other.
    addObjectToRequestArray(request);
    int code = RequestReturnCodeSuccess;
    QString responseString;
    if (item->isCancelled) {
        code = RequestReturnCodeCancelled;
    } else {
        item->requestState = RequestStateTransferring;
        DataCenter::changeNimbUserAgent(*request);
        // Blocks this worker until the request ends, whether by answer, error, time-out or
        // cancellation.
        request->startSynchronous();
        responseString = request->responseString();
        if (const NimbError error = request->error()) {
            // Only a failed request drops the stored answers for its address. A time-out or lost
            // connection leaves them in place for a later fallback.
            if (error.code() == NimbRequestFailedErrorType)
                clearNimbCacheWithUrl(request->url().toString(QUrl::FullyEncoded));
            code = mapReturnCodeWithNimbHttpRequest(*request);
        }
    }
    // Reached on the cancelled path too, so no ended request stays in the list.
    removeObjectInRequestArray(request);
    // The HTTP request is passed on only when the item asks for it; otherwise it is released when
    // this method returns.
    handleResultWithReturnCode(code, responseString, item,
                               item->needsResponseNimbRequest ? std::shared_ptr<NimbHTTPRequest>(request) : nullptr);
}

int NetRequestManager::mapReturnCodeWithNimbHttpRequest(const NimbHTTPRequest& request)
{
    // Called when the request has an error. A failed request is mapped by its HTTP status, an
    // authentication error becomes 403, and a code without a case here is passed on unchanged.
    const NimbError error = request.error();
    switch (error.code()) {
    case NimbConnectionFailureErrorType: return RequestReturnCodeNetworkError;
    case NimbRequestTimedOutErrorType: return RequestReturnCodeTimeOut;
    case NimbAuthenticationErrorType: return 403;
    case NimbRequestCancelledErrorType: return RequestReturnCodeCancelled;
    case NimbFileManagementError: return RequestReturnCodeCacheError;
    case NimbUnhandledExceptionError: return RequestReturnCodeNimbInternalError;
    case NimbRequestFailedErrorType: return mapReturnCodeWithHttpStateCode(request.responseStatusCode());
    default: return error.code();
    }
}

void NetRequestManager::handleResultWithReturnCode(int code, const QString& responseString, const RequestItemPtr& item,
                                                   const std::shared_ptr<NimbHTTPRequest>& request)
{
    item->requestState = RequestStateHandlingResult;
    // A cancelled item ends here silently, and one that needs no response is not even parsed.
    if (code == RequestReturnCodeCancelled || item->isCancelled)
        return;
    if (!item->needsResponse)
        return;
    // A null text becomes an invalid QVariant, while an empty answer stays an empty string. This
    // raw text remains the data when the request failed or no parsing is wanted.
    QVariant data = responseString.isNull() ? QVariant() : QVariant(responseString);
    if (code == RequestReturnCodeSuccess && item->shouldParseResult) {
        if (item->isCancelled)
            return;
        item->requestState = RequestStateParsing;
        if (item->parseMethod) {
            DataParser parser;
            data = item->parseMethod(parser, responseString);
            // The marker turns a successful transfer into a failure, so the delegate's failed
            // method is called. The marker dictionary itself stays in the response as its data.
            if (DataParser::isInvalidData(data)) {
                code = RequestReturnCodeDataInvalid;
                qCWarning(lcDataCenter).noquote() << item->requestIDString() << "answer could not be read:"
                                                  << platform::loggedAddress(QUrl(item->finalUrl));
            }
        }
    }
    item->requestState = RequestStatePreparingResponse;
    auto response = std::make_shared<ResponseItem>(item, code, data);
    response->responseNimbRequest = request;
    if (ConfigurationCenter::sharedCenter().isDebug()) {
        response->oriResponseString = responseString;
        DataCenter::sharedCenter().judgeToAddErrorResponseItem(response);
    }
    DataCenterDebugLog(4, QStringLiteral("%1 answered %2").arg(item->requestIDString()).arg(code));
    // The worker does not wait for the main thread: answers reach it in the
    // order they were posted, and the worker is free for the next request.
    platform::mainthread::async(m_deliveryGuard.ref(), [this, response] { judgeToResponseOnMainThread(response); });
}

void NetRequestManager::judgeToResponseOnMainThread(const ResponseItemPtr& response)
{
    // Checked again because the item may have been cancelled while its answer was on the way to
    // the main thread.
    if (response->requestItem->isCancelled)
        return;
    responseToNotification(response);
    responseToDelegate(response);
}

void NetRequestManager::responseToNotification(const ResponseItemPtr& response)
{
    // Observers find the ResponseItemPtr in the user info under kResponseItem. Failures are posted
    // under the same name as successes, so an observer has to look at the return code.
    const RequestItem& item = *response->requestItem;
    if (!item.useNotification)
        return;
    const QVariantMap userInfo{{QString::fromLatin1(kResponseItem), QVariant::fromValue(response)}};
    const QString name = item.notificationName;
    platform::mainthread::sync(
        [name, userInfo] { platform::NotificationCenter::defaultCenter().post(name, nullptr, userInfo); });
}

void NetRequestManager::responseToDelegate(const ResponseItemPtr& response)
{
    const RequestItem& item = *response->requestItem;
    if (!item.useDelegate || !item.delegateTarget.isAlive())
        return;
    // Only return code 0 goes to the succeed method; any other, unreadable data included, goes to
    // the failed one. Without a method for the outcome the delegate hears nothing.
    const ResponseMethod method = response->returnCode == 0 ? item.succeedMethod : item.failedMethod;
    if (!method)
        return;
    // Capturing by reference works because sync returns only after the block has run.
    platform::mainthread::sync([&] {
        // The target may have gone while the answer travelled here.
        if (item.delegateTarget.isAlive())
            method(response);
    });
}

void NetRequestManager::cancelDataRequest(const RequestOwner& owner)
{
    std::lock_guard guard(m_lock);
    // A copy, since the loop removes entries from the real list.
    const auto waiting = m_waitingItems.items();
    for (const auto& item : waiting) {
        if (item->owner == owner) {
            item->cancelled();
            ++m_cancelledCount;
            m_waitingItems.removeOne(item);
        }
    }
    if (m_loadingItems.isEmpty())
        return;
    for (const auto& operation : m_operations) {
        const RequestItemPtr& item = operation->requestItem;
        if (!(item->owner == owner))
            continue;
        // A running item is only flagged here. It stays in the lists, and its slot stays taken,
        // until its worker ends and loadingFinished removes it.
        item->cancelled();
        ++m_cancelledCount;
        // Past this state an HTTP request may be holding the worker, so that request has to be
        // cancelled; before it, cancelling the operation is enough to stop main() early.
        if (item->requestState > RequestStateLookingForCache)
            cancelNetRequestWithRequestID(item->requestID);
        else
            operation->cancel();
    }
}

void NetRequestManager::cancelDataRequestWithRequestID(int requestID)
{
    std::lock_guard guard(m_lock);
    // Waiting items are searched first: one found there has no operation yet, so flagging and
    // removing it is all that is needed. An id belongs to one item, so the search ends at the
    // first match.
    for (qsizetype i = 0; i < m_waitingItems.size(); ++i) {
        if (m_waitingItems.at(i)->requestID == requestID) {
            m_waitingItems.at(i)->cancelled();
            ++m_cancelledCount;
            m_waitingItems.removeAt(i);
            return;
        }
    }
    if (m_loadingItems.isEmpty())
        return;
    for (const auto& operation : m_operations) {
        const RequestItemPtr& item = operation->requestItem;
        if (item->requestID != requestID)
            continue;
        item->cancelled();
        ++m_cancelledCount;
        if (item->requestState > RequestStateLookingForCache)
            cancelNetRequestWithRequestID(requestID);
        // Unlike cancelling by owner, this cancels the operation in either state.
        operation->cancel();
        return;
    }
}

void NetRequestManager::cancelNetRequestWithRequestID(int requestID)
{
    // The pointer keeps the request alive after m_netLock is released, even if its worker unlists
    // it meanwhile. The cancel call thus runs without that lock, which the worker needs to finish.
    std::shared_ptr<CustomNimbRequest> found;
    {
        std::lock_guard guard(m_netLock);
        for (const auto& request : m_requestArray) {
            if (request->theRequestID == requestID) {
                found = request;
                break;
            }
        }
    }
    if (!found)
        return;
    // The request stays listed until its worker has ended it: a later
    // round of abandoning (stopLoading) finds it and cancels it again.
    found->clearDelegatesAndCancel();
}

void NetRequestManager::addObjectToRequestArray(const std::shared_ptr<CustomNimbRequest>& request)
{
    std::lock_guard guard(m_netLock);
    m_requestArray.append(request);
}

void NetRequestManager::removeObjectInRequestArray(const std::shared_ptr<CustomNimbRequest>& request)
{
    std::lock_guard guard(m_netLock);
    m_requestArray.removeOne(request);
}

void NetRequestManager::clearCache()
{
    // Clears the shared download cache's permanently stored answers, the policy applyCacheSettings
    // stores under. Caches that items brought themselves and PermanentDataCache are not touched.
    NimbDownloadCache::sharedCache().clearCachedResponsesForStoragePolicy(NimbCachePermanentlyCacheStoragePolicy);
}

void NetRequestManager::clearNimbCacheWithUrl(const QString& url)
{
    if (url.isEmpty())
        return;
    // The address must be in the form the answer was stored under; the caller passes the request's
    // fully encoded URL. Both caches are cleared, so neither can still serve the removed answer.
    const QUrl target(url);
    NimbDownloadCache::sharedCache().removeCachedDataForURL(target);
    PermanentDataCache::sharedCache().removeCachedDataForURL(target);
}
