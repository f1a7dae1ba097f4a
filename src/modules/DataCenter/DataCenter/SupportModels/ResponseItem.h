#pragma once
// The answer handed to a requester: the queued copy of its request item, the
// return code and the result (parsed data, the raw answer text, or the
// refusal text of a validation).
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class NimbHTTPRequest;

// The key of the response item in an answer notification's user info.
inline constexpr const char* kResponseItem = "kResponseItem";

class ResponseItem {
public:
    ResponseItem() = default;
    ResponseItem(RequestItemPtr requestItem, int returnCode, QVariant responseData)
        : returnCode(returnCode), requestItem(std::move(requestItem)), responseData(std::move(responseData)) {}
    // Rebuilds an item from its dictionary form (a plain request item
    // carrying only the URL).
    static ResponseItemPtr initFromDictionary(const QVariantMap& dict);

    int returnCode = 0;
    RequestItemPtr requestItem;
    QVariant responseData;
    bool hasUpdate = false;
    QDateTime date;
    QString oriResponseString;
    std::shared_ptr<NimbHTTPRequest> responseNimbRequest;

    // {"returnCode", "url", "responseString", "date"}; absent values leave their key out.
    QVariantMap toDictionary() const;
    QString toDebugString() const;

    // responseData when it is a text, an array or a dictionary, else nothing.
    QString responseString() const;
    QVariantList responseArray() const;
    QVariantMap responseDictionary() const;
    bool hasResponseArray() const;
    bool hasResponseDictionary() const;
};

Q_DECLARE_METATYPE(ResponseItemPtr)

// Whether the request got no answer from the service (no connection, or its
// time ran out): what a requester keeps to ask again once the service answers.
bool isUnanswered(const ResponseItem* response);

// The response item stored in a notification's user info, or null.
ResponseItemPtr responseItemFromUserInfo(const QVariantMap& userInfo);
