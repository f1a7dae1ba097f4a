#include "modules/DataCenter/DataCenter/DataCenter+CustomExtend.h"

#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"

namespace CustomExtend {

int requestWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateCustomRequest, parseCustomRequest);
}

bool validateCustomRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromLatin1(kNotificationGotCustomResponse), {}, {});
    return !item.finalUrl.isEmpty();
}

QVariant parseCustomRequest(DataParser&, const QString& text)
{
    return EndpointSupport::parsedJSON(text);
}

} // namespace CustomExtend
