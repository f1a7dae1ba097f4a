#include "modules/UserCenter/UserCenter/UserCenterRequestManager.h"

#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"
#include "modules/UserCenter/UserCenter/DataCenter+UserCenterExtend.h"
#include "modules/UserCenter/UserCenter/DataParser+UserCenter.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "modules/Utility/Classes/Reachability.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/UserDefaults.h"

namespace {

const QString kUserCenterTsKey = QStringLiteral("tsKey");
const QString kUserCenterTsTimeKey = QStringLiteral("tsQuestTime");
const QString kUserCenterNetworkChanged = QStringLiteral("kNetworkReachabilityChangedNotification");

QString userCenterDefaultNotificationName(const RequestItem& item)
{
    return QStringLiteral("KDefaultNoti/") + item.finalUrl;
}

} // namespace

UserCenterRequestManager::UserCenterRequestManager()
{
    m_tsReuqestTimer.start(kTimestampLifetime, [this] { refreshTimestamp(); });
    setTimestamp(platform::UserDefaults::standard().stringForKey(kUserCenterTsKey));
    refreshTimestamp();
    auto& center = platform::NotificationCenter::defaultCenter();
    m_logoutObserver = center.addObserver(QString::fromLatin1(kQVUserLogoutNotification), nullptr,
                                          [this](const platform::Notification&) { cancelAllRequest(); });
    m_networkObserver = center.addObserver(kUserCenterNetworkChanged, nullptr, [this](const platform::Notification&) {
        if (Reachability::currentReachabilityStatus() == Reachability::NotReachable)
            return;
        // A refresh under way went out on the network that went: a new one
        // takes its place.
        if (!timestampIsValid())
            refreshTimestamp(true);
        else
            sendAllRequests(true);
    });
}

UserCenterRequestManager::~UserCenterRequestManager() = default;

QString UserCenterRequestManager::ts() const
{
    std::lock_guard lock(m_lock);
    return m_ts;
}

QString UserCenterRequestManager::verify() const
{
    std::lock_guard lock(m_lock);
    return m_verify;
}

bool UserCenterRequestManager::isUpdatingTimestamp() const
{
    std::lock_guard lock(m_lock);
    return m_tsRefresh != 0;
}

QList<RequestItemPtr> UserCenterRequestManager::trackedItems() const
{
    std::lock_guard lock(m_lock);
    return m_requestList;
}

void UserCenterRequestManager::setTimestamp(const QString& ts)
{
    std::lock_guard lock(m_lock);
    if (ts.isEmpty() || ts == m_ts)
        return;
    m_ts = ts;
    m_verify = UserCenterExtend::signatureOf(ts);
}

bool UserCenterRequestManager::timestampIsValid() const
{
    const QVariant stored = platform::UserDefaults::standard().objectForKey(kUserCenterTsTimeKey);
    if (!stored.isValid())
        return false;
    return platform::Scheduler::shared().now() - stored.toDouble() < kTimestampLifetime;
}

void UserCenterRequestManager::refreshTimestamp(bool replacing)
{
    // One refresh at a time: whatever asks for one meanwhile (the hourly
    // timer, an item that found the timestamp expired) waits for the one
    // under way. Refreshes started one after another would each give the
    // last word to the next, and items held for them would wait for as long
    // as new ones kept coming. Only a network's return replaces the one
    // under way, whose answer then no longer has the last word.
    if (isUpdatingTimestamp() && !replacing)
        return;
    auto item = std::make_shared<RequestItem>();
    item->finalUrl = UserCenterExtend::userCenterHost() + QStringLiteral("/getts.json");
    item->validateMethod = &UserCenterExtend::withoutDefaultParamsValidateMethod;
    item->parseMethod = &UserCenterParser::parseTSResult;
    item->setDelegateTarget(
        RequestOwner(m_guard), [this](const ResponseItemPtr& r) { timestampArrived(r); },
        [this](const ResponseItemPtr& r) { timestampFailed(r); });
    item->loadImdiately = true;
    // The engine answers each request once, by its id; a refresh refused
    // at its door gets none (its failure is answered later, and ends
    // nothing under way).
    const int requestID = UserCenterExtend::sendUserCenterRequest(item);
    if (requestID == 0)
        return;
    std::lock_guard lock(m_lock);
    m_tsRefresh = requestID;
}

bool UserCenterRequestManager::endRefresh(const ResponseItemPtr& response)
{
    std::lock_guard lock(m_lock);
    if (response && response->requestItem)
        if (response->requestItem->requestID == m_tsRefresh)
            m_tsRefresh = 0;
    return m_tsRefresh != 0;
}

void UserCenterRequestManager::timestampArrived(const ResponseItemPtr& response)
{
    const bool othersUnderWay = endRefresh(response);
    const auto checked = UserCenterParser::checkAnswer(response->responseData);
    const QVariant ts = checked.attachment ? checked.attachment->value(QStringLiteral("ts")) : QVariant();
    const QString text = Shortcuts::descriptionText(ts);
    if (text.isEmpty()) {
        // Refused, or accepted without a timestamp: the stored one stays,
        // and a refresh still under way may bring one.
        if (othersUnderWay)
            return;
        const QVariant report = checked.attachment ? QVariant(*checked.attachment) : checked.refused;
        reportTimestampFailure(Shortcuts::isDictionary(report) ? report.toMap() : QVariantMap());
        sendHeldRequests();
        runTimestampWaiters(timestampIsValid());
        return;
    }
    setTimestamp(text);
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject(text, kUserCenterTsKey);
    defaults.synchronize();
    defaults.setDouble(platform::Scheduler::shared().now(), kUserCenterTsTimeKey);
    defaults.synchronize();
    // Items already on their way are not sent again by a second timestamp.
    sendAllRequests(false);
    runTimestampWaiters(true);
}

void UserCenterRequestManager::timestampFailed(const ResponseItemPtr& response)
{
    // The failure of a refresh refused at the engine's door, or of one a
    // network's return replaced, comes later: the refresh under way has
    // the last word.
    if (endRefresh(response))
        return;
    if (!timestampIsValid())
        reportTimestampFailure(response->hasResponseDictionary() ? response->responseDictionary() : QVariantMap());
    sendHeldRequests();
    runTimestampWaiters(timestampIsValid());
}

void UserCenterRequestManager::whenTimestampValid(const platform::GuardRef& owner, std::function<void(bool)> work)
{
    if (timestampIsValid() && !isUpdatingTimestamp()) {
        work(true);
        return;
    }
    m_timestampWaiters.emplace_back(owner, std::move(work));
    if (!isUpdatingTimestamp())
        refreshTimestamp();
}

void UserCenterRequestManager::runTimestampWaiters(bool valid)
{
    auto waiters = std::exchange(m_timestampWaiters, {});
    for (auto& [owner, work] : waiters)
        if (owner.alive())
            work(valid);
}

void UserCenterRequestManager::reportTimestampFailure(const QVariantMap& report)
{
    if (timestampIsValid())
        return;
    for (const RequestItemPtr& item : trackedItems())
        sendErrorCode(32, report, item);
}

void UserCenterRequestManager::sendAllRequests(bool outstandingToo)
{
    if (!timestampIsValid()) {
        refreshTimestamp();
        return;
    }
    for (const RequestItemPtr& item : trackedItems())
        if (outstandingToo || item->requestID == 0)
            send(item);
}

void UserCenterRequestManager::sendHeldRequests()
{
    // A refresh that failed while the stored timestamp is still valid: the
    // items held for it go signed with the stored one. Held on, they would
    // wait for the next refresh (an hour) or a change of the network, and
    // a service that came back meanwhile would never see them.
    if (timestampIsValid())
        sendAllRequests(false);
}

void UserCenterRequestManager::send(const RequestItemPtr& item)
{
    // A request sent earlier is cancelled first: its answer would carry an
    // id the item no longer has, and the item would answer twice.
    if (item->requestID != 0)
        DataCenter::sharedCenter().cancelDataRequestWithRequestID(item->requestID);
    const ParseMethod parse = item->parseMethod;
    const RequestItem* identity = item.get();
    // The item is complete once the parse of its own answer begins.
    item->requestID = UserCenterExtend::sendUserCenterRequest(
        item, [this, identity, parse](DataParser& parser, const QString& text) {
            untrack(identity);
            return parse ? parse(parser, text) : QVariant(text);
        });
    // Refused at the engine's door: the engine answers the refusal itself,
    // through the item's routes. Kept, the item would look held and go
    // again with the next timestamp, to be answered once more.
    if (item->requestID == 0)
        untrack(identity);
}

void UserCenterRequestManager::addRequestToManager(const RequestItemPtr& item)
{
    if (!item)
        return;
    const bool sendNow = timestampIsValid() && !isUpdatingTimestamp();
    bool tracked = false;
    {
        std::lock_guard lock(m_lock);
        bool listed = false;
        bool sameRequest = false;
        for (const RequestItemPtr& other : m_requestList) {
            listed = listed || other == item;
            sameRequest = sameRequest
                || (other->finalUrl == item->finalUrl && other->additionalParams == item->additionalParams
                    && other->owner == item->owner);
        }
        // A copy of a tracked request is only sent; one that has to wait is
        // tracked too, or nothing would ever send it. A request to the same
        // address with other parameters (a second removal while the first is
        // unanswered) is no copy: untracked it would have no answer route,
        // the engine would refuse it and it would be lost.
        if (!listed && (!sameRequest || !sendNow)) {
            m_requestList.append(item);
            if (!item->useNotification) {
                item->useNotification = true;
                item->notificationName = userCenterDefaultNotificationName(*item);
            }
        }
        tracked = listed || m_requestList.contains(item);
    }
    if (tracked && item->useNotification)
        observeCompletion(item->notificationName);
    if (sendNow) {
        send(item);
        return;
    }
    if (item->requestID != 0)
        DataCenter::sharedCenter().cancelDataRequestWithRequestID(item->requestID);
    item->requestID = 0;
    if (!timestampIsValid())
        refreshTimestamp();
}

void UserCenterRequestManager::observeCompletion(const QString& name)
{
    if (m_completionObservers.count(name))
        return;
    m_completionObservers.emplace(
        name, platform::NotificationCenter::defaultCenter().addObserver(
                  name, nullptr, [this](const platform::Notification& note) { completed(note); }));
}

void UserCenterRequestManager::completed(const platform::Notification& note)
{
    const ResponseItemPtr response = responseItemFromUserInfo(note.userInfo);
    if (!response || !response->requestItem)
        return;
    bool nameStillUsed = false;
    {
        std::lock_guard lock(m_lock);
        const RequestItem* answered = response->requestItem.get();
        qsizetype index = -1;
        for (qsizetype i = 0; i < m_requestList.size() && index < 0; ++i)
            if (m_requestList.at(i).get() == answered)
                index = i;
        for (qsizetype i = 0; i < m_requestList.size() && index < 0 && answered->requestID != 0; ++i)
            if (m_requestList.at(i)->requestID == answered->requestID)
                index = i;
        if (index >= 0)
            m_requestList.removeAt(index);
        for (const RequestItemPtr& other : m_requestList)
            nameStillUsed = nameStillUsed || other->notificationName == note.name;
    }
    if (nameStillUsed)
        return;
    // Not from inside the observer's own call.
    platform::mainthread::async(m_guard.ref(), [this, name = note.name] {
        std::lock_guard lock(m_lock);
        for (const RequestItemPtr& other : m_requestList)
            if (other->notificationName == name)
                return;
        m_completionObservers.erase(name);
    });
}

bool UserCenterRequestManager::untrack(const RequestItem* item)
{
    std::lock_guard lock(m_lock);
    for (qsizetype i = 0; i < m_requestList.size(); ++i) {
        if (m_requestList.at(i).get() == item) {
            m_requestList.removeAt(i);
            return true;
        }
    }
    return false;
}

void UserCenterRequestManager::cancelRequest(const RequestItemPtr& item)
{
    if (!item)
        return;
    if (item->requestID != 0)
        DataCenter::sharedCenter().cancelDataRequestWithRequestID(item->requestID);
    untrack(item.get());
}

void UserCenterRequestManager::cancelRequestViaOwner(const RequestOwner& owner)
{
    DataCenter::sharedCenter().cancelDataRequest(owner);
    std::lock_guard lock(m_lock);
    m_requestList.removeIf([&](const RequestItemPtr& item) { return item->owner == owner; });
}

void UserCenterRequestManager::cancelAllRequest()
{
    QList<RequestItemPtr> items;
    {
        std::lock_guard lock(m_lock);
        items.swap(m_requestList);
    }
    for (const RequestItemPtr& item : items)
        if (item->requestID != 0)
            DataCenter::sharedCenter().cancelDataRequestWithRequestID(item->requestID);
}

void UserCenterRequestManager::deliver(const ResponseItemPtr& response)
{
    const RequestItem& item = *response->requestItem;
    if (item.useDelegate && item.delegateTarget.isAlive()) {
        const ResponseMethod& method = response->returnCode == 0 ? item.succeedMethod : item.failedMethod;
        if (method)
            method(response);
    }
    if (item.useNotification)
        platform::NotificationCenter::defaultCenter().post(
            item.notificationName, nullptr, {{QString::fromLatin1(kResponseItem), QVariant::fromValue(response)}});
}

void UserCenterRequestManager::sendErrorCode(int code, const QVariantMap& errorInfo, const RequestItemPtr& item)
{
    if (!item)
        return;
    platform::mainthread::sync([&] {
        untrack(item.get());
        QVariantMap info{{QString::fromLatin1(kUserCenterReqestError), code}};
        for (auto it = errorInfo.cbegin(); it != errorInfo.cend(); ++it)
            info.insert(it.key(), it.value());
        deliver(std::make_shared<ResponseItem>(item, RequestReturnCodeCancelled, info));
    });
}

void UserCenterRequestManager::returnSuccessResult(const QVariant& result, const RequestItemPtr& item)
{
    if (!item)
        return;
    platform::mainthread::sync([&] {
        untrack(item.get());
        const int code = DataParser::isInvalidData(result) ? RequestReturnCodeDataInvalid : RequestReturnCodeSuccess;
        deliver(std::make_shared<ResponseItem>(item, code, result));
    });
}
