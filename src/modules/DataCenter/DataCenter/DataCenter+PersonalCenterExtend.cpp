/*
 * Builds the feedback POST and hands the server's answer back as raw text. The send function gives
 * the DataCenter the item together with its validate and parse functions. The validate step names
 * the notification, copies the form from the item into the POST fields and puts the client's
 * identification into the URL.
 */
#include "modules/DataCenter/DataCenter/DataCenter+PersonalCenterExtend.h"

#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"

using namespace EndpointSupport;

namespace PersonalCenterExtend {

int sendUserFeedBack(DataCenter& dc, const std::shared_ptr<UserInputRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validateUserFeedBackRequest, parseUserFeedBackRequestData);
}

bool validateUserFeedBackRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromLatin1(kNotificationDidSendUserFeedBack), {}, {});
    item.httpType = RequestHttpTypePost;
    item.needsResponseNimbRequest = true;
    // An item of another type is not refused: the cast gives null, and passport, phone, email and
    // content go out as empty strings, so the POST carries the same six fields either way.
    const auto* input = dynamic_cast<UserInputRequestItem*>(&item);
    const auto& c = config();
    item.additionalParams.insert(QStringLiteral("passport"), input ? orEmpty(input->passport) : QStringLiteral(""));
    item.additionalParams.insert(QStringLiteral("uid"), c.userID());
    item.additionalParams.insert(QStringLiteral("unittype"), c.hardwarePlatform());
    item.additionalParams.insert(QStringLiteral("phone"), input ? orEmpty(input->inputPhoneNumber) : QStringLiteral(""));
    item.additionalParams.insert(QStringLiteral("email"), input ? orEmpty(input->inputEmail) : QStringLiteral(""));
    item.additionalParams.insert(QStringLiteral("content"), input ? orEmpty(input->userInput) : QStringLiteral(""));
    setFilledURL(item, QStringLiteral("%@/mobile_user/user/feedback.json?api_key=%@&poid=%@&plat=%@&sver=%@&sysver=%@&partner=%@"),
                 c.openAPIUrlBase(),
                 {c.getOpenApiKey(), c.poid(), c.plat(), c.appVersion(), c.systemVersion(), c.partnerID()});
    return true;
}

QVariant parseUserFeedBackRequestData(DataParser&, const QString& text)
{
    return text;
}

} // namespace PersonalCenterExtend
