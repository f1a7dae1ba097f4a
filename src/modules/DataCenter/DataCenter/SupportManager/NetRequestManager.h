#pragma once
// The request engine behind DataCenter. It validates a copy of each request
// item, queues it, runs it as one synchronous HTTP request on a worker of its
// operation queue, parses the answer there and delivers a ResponseItem on
// the main thread (posted, in the order the answers came; the worker does not
// wait for it): first the notification, then the delegate callback. An item
// that finds no free worker waits for one at most as long as its own
// attempts could take (its time-out times its tries), then fails as timed
// out, unsent: so an item ends at most twice that long after it came.
//
// Locks: `lock` guards the waiting and loading lists, admission and the
// cancellation walks; `netLock` guards the HTTP requests in flight. `lock` is
// always taken before `netLock`, never the other way round, and neither is
// held while a request runs or an answer is delivered.
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/NimbHTTPRequest/NimbFormDataRequest.h"
#include "modules/Utility/Classes/M9/Singleton.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Shutdown.h"

#include <QHash>
#include <QList>
#include <QVariantMap>

#include <memory>
#include <mutex>

// The HTTP request the engine sends for one item: a form request whose POST
// fields go out URL-encoded, marked with the id of the item it serves.
class CustomNimbRequest : public NimbFormDataRequest {
public:
    CustomNimbRequest(const QUrl& url, int requestID) : NimbFormDataRequest(url), theRequestID(requestID) {}
    static std::shared_ptr<CustomNimbRequest> requestWithURL(const QUrl& url, int requestID);

    // Each key and value becomes a form field (replacing a field of that key).
    void addPostDict(const QVariantMap& fields);
    // Each name and value becomes a header.
    void addRequestHeaderDict(const QVariantMap& headers);

    int theRequestID = 0;
};

class DataRequestOperation;

// The items waiting for a place in the engine's queue, in their order, with
// a count of waiting items per address. An item can only be reused for one
// of the same address, so adding an item whose address none of the waiting
// items has skips the walk over the list. The engine's own copy of an item
// keeps its address while it waits.
class WaitingRequestItems {
public:
    bool isEmpty() const { return m_items.isEmpty(); }
    qsizetype size() const { return m_items.size(); }
    const RequestItemPtr& first() const { return m_items.first(); }
    const RequestItemPtr& at(qsizetype index) const { return m_items.at(index); }
    const QList<RequestItemPtr>& items() const { return m_items; }
    qsizetype indexOf(const RequestItemPtr& item) const { return m_items.indexOf(item); }

    // The first waiting item that `item` may reuse, or null.
    RequestItemPtr findForReuse(const RequestItemPtr& item) const;
    void prepend(const RequestItemPtr& item);
    void append(const RequestItemPtr& item);
    void swapItemsAt(qsizetype i, qsizetype j) { m_items.swapItemsAt(i, j); }
    bool removeOne(const RequestItemPtr& item);
    void removeAt(qsizetype index);
    void clear()
    {
        m_items.clear();
        m_perAddress.clear();
    }

private:
    void countIn(const RequestItemPtr& item);
    void countOut(const RequestItemPtr& item);

    QList<RequestItemPtr> m_items;
    QHash<QString, int> m_perAddress;
};

class NetRequestManager : public m9::GuardedSingleton<NetRequestManager> {
    friend class m9::GuardedSingleton<NetRequestManager>;
    friend class DataRequestOperation;

public:
    static NetRequestManager& sharedManager() { return sharedInstance(); }

    // The request id, or 0 when the request was refused.
    int sendRequestWithRequestItem(const RequestItemPtr& item, const ValidateMethod& validateMethod,
                                   const ParseMethod& parseMethod);
    void cancelDataRequest(const RequestOwner& owner);
    void cancelDataRequestWithRequestID(int requestID);
    // Ends every item at once and answers none: the waiting ones are
    // dropped, the running ones have their HTTP request cancelled (again at
    // each round of the wait, for as long as one runs), and the workers are
    // joined once they are idle (the main thread's work is served
    // meanwhile). A worker applies the cancel at its next turn, a tenth of
    // a second at most. Main thread; run with the queue stage of the shutdown
    // order. The engine stays usable: the next item starts the workers again.
    void stopLoading();

    static QString getReturnCodeDesc(int code) { return requestReturnCodeDescription(code); }
    static int mapReturnCodeWithNimbHttpRequest(const NimbHTTPRequest& request);
    static int mapReturnCodeWithHttpStateCode(int status) { return status; }

    // Empties the permanent store of the shared response cache.
    void clearCache();
    // Removes the stored answer of the URL from the shared response cache
    // and from the permanent data store.
    void clearNimbCacheWithUrl(const QString& url);

    void setMaxThreadCountByReachability();
    void setMaxThreadCountForWifi(int count);
    void setMaxThreadCountFor3G(int count);
    int maxThreadCount() const;
    int maxThreadConntForWifi() const { return m_maxThreadConntForWifi; }
    int maxThreadConntFor3G() const { return m_maxThreadConntFor3G; }
    int requestQueueWidth() const { return m_requestQueue.maxConcurrentOperationCount(); }

    int logLevel() const { return m_logLevel.load(); }
    void setLogLevel(int level) { m_logLevel.store(level); }

    // Items whose operation is in the queue.
    int getCurrentNetRequestCount() const;
    int waitingCount() const;
    // HTTP requests in flight: each is listed from before it starts until
    // its worker has ended it, a cancelled one included.
    int requestArrayCount() const;
    // Items cancelled so far, waiting or running (for diagnostics and tests).
    int cancelledRequestCount() const;

private:
    NetRequestManager();
    ~NetRequestManager();

    void handleValidateError(const RequestItemPtr& item);
    int addToWaitQueueWithRequestItem(const RequestItemPtr& item);
    int generateRequestID();
    // Starts an operation for a waiting item; `lock` is held.
    void startItemLocked(const RequestItemPtr& item);
    // The longest an item's attempts can take: its time-out times its tries.
    static double waitBound(const RequestItem& item);
    // Fails the item as timed out, unsent, when no worker took it within
    // its bound; `lock` is held.
    void limitWaitLocked(const RequestItemPtr& item);
    void loadingFinished(const std::shared_ptr<DataRequestOperation>& operation);
    void sendNetRequestWithRequestItem(const RequestItemPtr& item);
    void handleResultWithReturnCode(int code, const QString& responseString, const RequestItemPtr& item,
                                    const std::shared_ptr<NimbHTTPRequest>& request);
    void judgeToResponseOnMainThread(const ResponseItemPtr& response);
    void responseToNotification(const ResponseItemPtr& response);
    void responseToDelegate(const ResponseItemPtr& response);
    void cancelNetRequestWithRequestID(int requestID);
    // Drops the waiting items and abandons every admitted operation.
    void abandonAll();
    void addObjectToRequestArray(const std::shared_ptr<CustomNimbRequest>& request);
    void removeObjectInRequestArray(const std::shared_ptr<CustomNimbRequest>& request);
    void applyCacheSettings(CustomNimbRequest& request, const RequestItem& item) const;

    QList<std::shared_ptr<CustomNimbRequest>> m_requestArray;
    mutable std::mutex m_netLock;
    int m_maxThreadCount = 10;
    mutable std::mutex m_lock;
    WaitingRequestItems m_waitingItems;
    QList<RequestItemPtr> m_loadingItems;
    // Operations admitted to the queue and not finished yet (guarded by m_lock).
    QList<std::shared_ptr<DataRequestOperation>> m_operations;
    platform::OperationQueue m_requestQueue{10};
    int m_maxThreadConntFor3G = 4;
    int m_cancelledCount = 0; // guarded by m_lock
    int m_maxThreadConntForWifi = 8;
    std::atomic<int> m_logLevel{1};
    int m_lastRequestID = 0; // guarded by m_lock
    platform::ObserverToken m_reachabilityObserver;
    platform::shutdown::StepId m_stopStep = 0;
    // Answers on their way to the main thread are dropped with the engine.
    // Declared last: gone before the queue waits for its running operations.
    platform::Guard m_deliveryGuard;
};

// The queue operation that runs one item.
class DataRequestOperation : public platform::Operation {
public:
    DataRequestOperation(NetRequestManager& engine, RequestItemPtr item)
        : requestItem(std::move(item)), m_engine(engine)
    {
    }
    const RequestItemPtr requestItem;

    // The engine stops: the item is cancelled and its HTTP request, if one
    // runs, is cancelled too, so that the worker is free at once.
    void abandon() override;

protected:
    void main() override;

private:
    NetRequestManager& m_engine;
};
