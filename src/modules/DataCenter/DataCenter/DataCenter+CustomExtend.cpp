/*
 * Passes a caller-built request to the shared DataCenter together with a validator, which sets the
 * notification name and checks finalUrl, and a parser, which turns text that is not JSON into an
 * invalid QVariant.
 */
#include "modules/DataCenter/DataCenter/DataCenter+CustomExtend.h"

#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/Utility/Classes/JSONObject/JSONText.h"

namespace CustomExtend {

int requestWithRequestItem(const RequestItemPtr& item)
{
    return DataCenter::sharedCenter().sendRequestWithRequestItem(item, &validateCustomRequest, &parseCustomRequest);
}

bool validateCustomRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromLatin1(kNotificationGotCustomResponse), {}, {});
    return !item.finalUrl.isEmpty();
}

QVariant parseCustomRequest(DataParser&, const QString& text)
{
    return JSON::parse(text).value_or(QVariant());
}

} // namespace CustomExtend
