#pragma once
// The description of one server request and the answer it gets.
//
// A requester fills a RequestItem (or a subclass), hands it to an endpoint
// operation of DataCenter and keeps the request id that comes back. The
// request engine works on a copy: the endpoint's validate operation completes
// it, validate() fills the remaining defaults, and requestState records its
// progress. Answers are routed by notification (notificationName) and by
// callbacks (succeedMethod / failedMethod) that reach delegateTarget only
// while it exists.
#include "modules/DataCenter/DataCenter/SupportModels/RequestOwner.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

class DataCenter;
class DataParser;
class NimbCacheDelegate;
class ResponseItem;
class RequestItem;

using RequestItemPtr = std::shared_ptr<RequestItem>;
using ResponseItemPtr = std::shared_ptr<ResponseItem>;
// An answer operation of a delegate target; an empty function is a target
// that does not answer to it.
using ResponseMethod = std::function<void(const ResponseItemPtr&)>;
// The validate operation of an endpoint, run on the engine's copy.
using ValidateMethod = std::function<bool(DataCenter&, RequestItem&)>;
// The parse operation of an endpoint: the result, an invalid marker, or nothing.
using ParseMethod = std::function<QVariant(DataParser&, const QString&)>;

enum RequestReturnCode {
    RequestReturnCodeSuccess = 0,
    RequestReturnCodeTimeOut = -1,
    RequestReturnCodeNetworkError = -2,
    RequestReturnCodeNoData = -3,
    RequestReturnCodeCancelled = -4,
    RequestReturnCodeNimbInternalError = -5,
    RequestReturnCodeCacheError = -6,
    RequestReturnCodeUnknownError = -7,
    RequestReturnCodeValidateFailed = -8,
    RequestReturnCodeDataInvalid = -500,
};

enum RequestState {
    RequestStatePreparing = 0,
    RequestStateValidating = 1,
    RequestStateStart = 2,
    RequestStateWaiting = 3,
    RequestStateStartInThread = 4,
    RequestStateLookingForCache = 5,
    RequestStateStartNetRequest = 6,
    RequestStateTransferring = 7,
    RequestStateCaching = 8,
    RequestStateHandlingResult = 9,
    RequestStateParsing = 10,
    RequestStatePreparingResponse = 11,
    RequestStateFinished = 12,
};

enum RequestHttpType { RequestHttpTypeGet = 1, RequestHttpTypePost = 2 };

// The text of a return code; other codes answer their decimal form.
QString requestReturnCodeDescription(int code);
// The text of a request state (the empty text for unknown states).
QString requestStateDescription(int state);

// An atomic value that copies as its current value (the state and cancel
// flag are read by workers while the main thread writes them).
template <class T>
class SharedFlag {
public:
    SharedFlag(T v = T()) : m_value(v) {}
    SharedFlag(const SharedFlag& o) : m_value(o.m_value.load()) {}
    SharedFlag& operator=(const SharedFlag& o)
    {
        m_value.store(o.m_value.load());
        return *this;
    }
    operator T() const { return m_value.load(); }
    SharedFlag& operator=(T v)
    {
        m_value.store(v);
        return *this;
    }

private:
    std::atomic<T> m_value;
};

class RequestItem {
public:
    RequestItem() = default;
    explicit RequestItem(const RequestOwner& owner) : owner(owner) {}
    RequestItem(const RequestItem&) = default;
    RequestItem& operator=(const RequestItem&) = default;
    virtual ~RequestItem() = default;

    // A new plain item with that owner.
    static RequestItemPtr requestItemWithOwner(const RequestOwner& owner);
    // A new item of the same class whose every field equals this one's
    // (request id, state and cancel flag included; objects shared).
    virtual RequestItemPtr copy() const { return std::make_shared<RequestItem>(*this); }

    RequestOwner owner;
    RequestOwner delegateTarget;
    int requestID = 0;
    QString finalUrl;
    QString page;
    QString size;
    // Unset reads as the empty text.
    QString categoryID;
    int orderType = 0;
    QVariantMap additionalParams; // form fields of a POST
    QVariantMap requestHeader;
    bool shouldEncodeUrl = true;
    int httpType = RequestHttpTypeGet;
    bool useDelegate = false;
    bool useNotification = false;
    ResponseMethod succeedMethod;
    ResponseMethod failedMethod;
    QString notificationName;
    bool getDataFromCache = false;
    bool needsCacheResponse = false;
    int maxRetryCount = 0;
    bool loadImdiately = false;
    int cacheSecond = 0;
    NimbCacheDelegate* customerCache = nullptr; // not owned; caches live for the process
    bool shouldParseResult = true;
    bool needsResponse = true;
    int timeOutSeconds = 0;
    QVariant userInfo;
    SharedFlag<int> requestState{RequestStatePreparing};
    ValidateMethod validateMethod;
    ParseMethod parseMethod;
    SharedFlag<bool> isCancelled{false};
    ResponseMethod defaultSucceedMethod;
    ResponseMethod defaultFailedMethod;
    QString defaultNotificationName;
    int cachePolicy = 0; // 0 plain, 1 load with a permanent fallback copy, 2 use a current stored copy
    QString validateErrorInfo;
    bool needsResponseNimbRequest = false;

    // Sets delegateTarget and owner to the target and answers by callbacks.
    void setDelegateTarget(const RequestOwner& target, ResponseMethod succeed, ResponseMethod failed);
    // Answers by the named notification; the sender becomes the owner.
    void setNotificationName(const QString& name, const RequestOwner& sender);
    void setDefaultResponseSettingWithNotifyName(const QString& name, ResponseMethod success, ResponseMethod failed);

    bool validate();
    bool validateResponseSetting();
    bool validateNetWorkSetting();
    bool validateCacheSetting();
    bool validateWithDefaultPageAndSize();
    bool validatePageAndSizeWithPage(const QString& defaultPage, const QString& defaultSize);

    // The order parameter of orderType; a null text for values without one.
    QString getOrderTypeString_iPhone() const;
    QString getOrderTypeString_iPad() const;
    QString getOrderTypeStringForSearching_iPad() const;

    void cancelled() { isCancelled = true; }
    QString requestIDString() const;
    QString requestStateString() const { return requestStateDescription(requestState); }

    // Whether `other` asks for what this item asks for: same final URL, same
    // owner, and `other` is not a POST.
    bool matchesForReuse(const RequestItem& other) const;
    // The first item of the list that matches `item` for reuse, or null.
    template <class List>
    static RequestItemPtr isMutableArrayContainsRequestItem(const List* list, const RequestItemPtr& item)
    {
        if (!list || !item)
            return nullptr;
        for (const auto& candidate : *list)
            if (candidate && candidate->matchesForReuse(*item))
                return candidate;
        return nullptr;
    }
};

class ChannelTopicItem;

// Channel and column lists.
class ChannelRequestItem : public RequestItem {
public:
    using RequestItem::RequestItem;
    static std::shared_ptr<ChannelRequestItem> requestItemWithOwner(const RequestOwner& owner);
    RequestItemPtr copy() const override { return std::make_shared<ChannelRequestItem>(*this); }

    QString categoryFilter;
    QString areaFilter;
    QString yearFilter;
    QString commicVideoTypeFliter;
    QString ageFliter;
    bool vipOnly = false;
    QString topicID;
    QString layout;
    QString cateCode;
    QVariantMap filterDict;
    bool isFee = false;
    QString orderValue;
    QString searchKey;
    std::shared_ptr<ChannelTopicItem> topicItem;

    bool validateChannelParams_iPad();
    bool validateChannelParams_iPhone();
};

// Album and video requests. Unset ids read as the empty text.
class VideoRequestItem : public RequestItem {
public:
    using RequestItem::RequestItem;
    static std::shared_ptr<VideoRequestItem> requestItemWithOwner(const RequestOwner& owner);
    RequestItemPtr copy() const override { return std::make_shared<VideoRequestItem>(*this); }

    QString videoID;
    QString subjectID;
    QString videoDefinition;
    QString mtType;
    QString tvType;
    QString playID;
    QString videoTypeID;
    QString videoSubTypeID;
    QString cRFlag;
    bool orderReverse = false;
};

// Requests that carry what the user typed.
class UserInputRequestItem : public VideoRequestItem {
public:
    using VideoRequestItem::VideoRequestItem;
    static std::shared_ptr<UserInputRequestItem> requestItemWithOwner(const RequestOwner& owner);
    RequestItemPtr copy() const override { return std::make_shared<UserInputRequestItem>(*this); }

    QString passport;
    QString userInput;
    int voteID = 0;
    int subType = 0;
    int checkitemId = 0;
    QString inputEmail;
    QString inputPhoneNumber;
    QString siteIds;
    int feeType = 0;
    int searchOrderType = 0;

    bool validateSearchParams();
    bool calculateScore();
};

Q_DECLARE_METATYPE(RequestItemPtr)
