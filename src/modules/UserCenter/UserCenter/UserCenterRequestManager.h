#pragma once
// The one channel every user-centre request takes. It keeps a fresh server
// timestamp (refreshed every 3600 s on the platform clock and whenever an
// item needs one while it has expired), holds items while the timestamp is
// missing or being fetched, tracks the items it sent until their answer
// arrives, sends them again when the network returns, delivers the results
// the user-centre code produces itself, and cancels by item, owner or all
// (also on the logout broadcast).
//
// Threads: adding, cancelling, the timer, network changes and the timestamp
// callbacks run on the main thread. Parsers run on the engine's workers:
// they may fail or complete items (the two delivery operations move to the
// main thread and make the caller wait), and an item leaves the list when
// the parse of its own answer begins, so that a logout the parse causes
// does not cancel the answer being parsed. The list is under the channel's
// lock, which is never held while an engine call or a delivery runs.
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/UserCenter/UserCenter/UserCenterNotifications.h"
#include "modules/Utility/Classes/M9/Singleton.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <mutex>


class UserCenterRequestManager : public m9::GuardedSingleton<UserCenterRequestManager> {
    friend class m9::GuardedSingleton<UserCenterRequestManager>;

public:
    // Seconds a timestamp stays valid, and between two refreshes.
    static constexpr double kTimestampLifetime = 3600;

    static UserCenterRequestManager& shareInstace() { return sharedInstance(); }

    // Enters and sends a prepared item (finalUrl, additionalParams,
    // validateMethod, parseMethod, delivery), or holds it until a timestamp
    // is there. An item with the address and owner of a tracked one is sent
    // but not tracked.
    void addRequestToManager(const RequestItemPtr& item);
    // Cancelled requests deliver nothing.
    void cancelRequest(const RequestItemPtr& item);
    void cancelRequestViaOwner(const RequestOwner& owner);
    void cancelAllRequest();

    // Fails the item on the main thread: return code -4 and
    // {"KUserCenterReqestError": code} with the entries of errorInfo.
    void sendErrorCode(int code, const QVariantMap& errorInfo, const RequestItemPtr& item);
    // Delivers a result made outside the engine on the main thread: a
    // dictionary with a true "dataInvalid" as a failure (-500), anything else
    // as a success (0).
    void returnSuccessResult(const QVariant& result, const RequestItemPtr& item);

    // Runs `work` on the main thread with true once a valid timestamp is
    // there (at once when it is), fetching one when needed; with false when
    // the fetch fails. For requests signed when they are built, outside the channel.
    void whenTimestampValid(const platform::GuardRef& owner, std::function<void(bool)> work);

    QString ts() const;
    QString verify() const;
    // Less than 3600 s since the timestamp was stored ("tsQuestTime").
    bool timestampIsValid() const;
    bool isUpdatingTimestamp() const;
    // Items tracked now, in the order they were entered.
    QList<RequestItemPtr> trackedItems() const;

private:
    UserCenterRequestManager();
    ~UserCenterRequestManager();

    void setTimestamp(const QString& ts);
    // Starts a refresh unless one is under way; `replacing` starts one in
    // its place.
    void refreshTimestamp(bool replacing = false);
    // The refresh the answer belongs to ended; whether others are still
    // under way.
    bool endRefresh(const ResponseItemPtr& response);
    void timestampArrived(const ResponseItemPtr& response);
    void timestampFailed(const ResponseItemPtr& response);
    void reportTimestampFailure(const QVariantMap& report);
    // Sends the waiting items, and with the flag the outstanding ones again
    // (the network came back: their requests may have been lost).
    void sendAllRequests(bool outstandingToo);
    // After a refresh that did not store a timestamp: the waiting items go
    // when the stored one is still valid (else they were failed).
    void sendHeldRequests();
    // Cancels the item's earlier engine request, if any, and sends it again.
    void send(const RequestItemPtr& item);
    void observeCompletion(const QString& name);
    void completed(const platform::Notification& note);
    // Takes the item (by identity) off the list; whether it was listed.
    bool untrack(const RequestItem* item);
    void deliver(const ResponseItemPtr& response);
    void runTimestampWaiters(bool valid);

    mutable std::recursive_mutex m_lock;
    QList<RequestItemPtr> m_requestList;
    QString m_ts;
    QString m_verify;
    // The engine's id of the timestamp refresh under way (0: none), ended
    // by its one answer; a refresh refused at the engine's door has none.
    int m_tsRefresh = 0;
    platform::RepeatingTimer m_tsReuqestTimer;
    // Main thread: one observer per notification name of a tracked item.
    std::map<QString, platform::ObserverToken> m_completionObservers;
    // Main thread: work waiting for a valid timestamp.
    std::vector<std::pair<platform::GuardRef, std::function<void(bool)>>> m_timestampWaiters;
    platform::ObserverToken m_logoutObserver;
    platform::ObserverToken m_networkObserver;
    platform::Guard m_guard;
};
