/*
 * Converts an answer to and from a dictionary and gives typed views of its parsed data. The
 * dictionary form keeps the return code, URL, raw text and date; responseData, hasUpdate and
 * responseNimbRequest are not written, so a rebuilt item has the raw text but no parsed data.
 */
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"

#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

ResponseItemPtr ResponseItem::initFromDictionary(const QVariantMap& dict)
{
    auto item = std::make_shared<ResponseItem>();
    auto request = std::make_shared<RequestItem>();
    request->finalUrl = Shortcuts::stringForKey(dict, QStringLiteral("url"));
    item->requestItem = request;
    item->returnCode = int(Shortcuts::integerForKey(dict, QStringLiteral("returnCode")));
    item->oriResponseString = Shortcuts::stringForKey(dict, QStringLiteral("responseString"));
    item->date = Shortcuts::dateForKey(dict, QStringLiteral("date"));
    return item;
}

QVariantMap ResponseItem::toDictionary() const
{
    QVariantMap dict;
    dict.insert(QStringLiteral("returnCode"), returnCode);
    // A null URL leaves the key out, while an empty but non-null one is written.
    if (requestItem && !requestItem->finalUrl.isNull())
        dict.insert(QStringLiteral("url"), requestItem->finalUrl);
    if (!oriResponseString.isNull())
        dict.insert(QStringLiteral("responseString"), oriResponseString);
    if (date.isValid())
        dict.insert(QStringLiteral("date"), date);
    return dict;
}

QString ResponseItem::toDebugString() const
{
    // The four values go in through one arg call, so a "%1" inside the answer text is not taken
    // for a placeholder.
    return QStringLiteral("[Error Request]%1\nUrl: %2 \nReason:%3\nData:%4")
        .arg(date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
             requestItem ? requestItem->finalUrl : QString(), requestReturnCodeDescription(returnCode),
             oriResponseString);
}

QString ResponseItem::responseString() const
{
    return Shortcuts::isString(responseData) ? responseData.toString() : QString();
}

QVariantList ResponseItem::responseArray() const
{
    return hasResponseArray() ? responseData.toList() : QVariantList();
}

QVariantMap ResponseItem::responseDictionary() const
{
    return hasResponseDictionary() ? responseData.toMap() : QVariantMap();
}

bool ResponseItem::hasResponseArray() const
{
    return Shortcuts::isArray(responseData);
}

bool ResponseItem::hasResponseDictionary() const
{
    return Shortcuts::isDictionary(responseData);
}

ResponseItemPtr responseItemFromUserInfo(const QVariantMap& userInfo)
{
    // A missing key yields an invalid variant, which cannot be converted and so ends as null.
    const QVariant value = userInfo.value(QString::fromLatin1(kResponseItem));
    return value.canConvert<ResponseItemPtr>() ? value.value<ResponseItemPtr>() : nullptr;
}

bool isUnanswered(const ResponseItem* response)
{
    // A null response gives false here, the same as an answered one.
    return response
        && (response->returnCode == RequestReturnCodeNetworkError || response->returnCode == RequestReturnCodeTimeOut);
}
