/*
 * Asks the store service whether an account may play a video. The request function fills and signs
 * the POST fields before it sends; the validate function adds only the notification, the address
 * and the sending options, so an item sent without the request function would carry no signature.
 */
#include "modules/DataCenter/DataCenter/DataCenter+PlayerExtend.h"

#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"

using namespace EndpointSupport;

namespace PlayerExtend {

QString videoPermissionSign(const QString& passport, const VideoRequestItem& item)
{
    // The parts are joined without separators, so their order is part of the signature.
    return StringAdditions::md5Hash(passport + item.subjectID + item.playID + item.categoryID
                                    + permissionSigningText());
}

int requestVideoPermision(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item, const QString& passport)
{
    if (passport.isNull() || !item)
        return 0;
    auto& fields = item->additionalParams;
    fields.insert(QStringLiteral("passport"), passport);
    // A null ID is sent as an empty string, which agrees with the signature, where a null QString
    // adds nothing.
    fields.insert(QStringLiteral("pid"), item->subjectID.isNull() ? QStringLiteral("") : item->subjectID);
    fields.insert(QStringLiteral("vid"), item->playID.isNull() ? QStringLiteral("") : item->playID);
    fields.insert(QStringLiteral("channel"), item->categoryID.isNull() ? QStringLiteral("") : item->categoryID);
    fields.insert(QStringLiteral("sign"), videoPermissionSign(passport, *item));
    return dc.sendRequestWithRequestItem(item, validateVideoPermisionRequest, parseVideoPermisionRequestData);
}

bool validateVideoPermisionRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromLatin1(kNotificationVideoPlayCheckPermission), {}, {});
    item.finalUrl = storeServiceHost() + QStringLiteral("/view/checkpermission");
    item.httpType = RequestHttpTypePost;
    item.loadImdiately = true;
    return true;
}

QVariant parseVideoPermisionRequestData(DataParser&, const QString& text)
{
    // Anything before the first brace is dropped: xx{"a":1} is parsed as {"a":1}. With the brace
    // at index 0, or none (-1), the text is parsed whole.
    const qsizetype brace = text.indexOf(QLatin1Char('{'));
    return parsedJSON(brace > 0 ? text.mid(brace) : text);
}

} // namespace PlayerExtend
