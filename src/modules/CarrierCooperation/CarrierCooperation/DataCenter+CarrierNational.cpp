/*
 * Builds the national programme's requests and reads their answers. Each request function hands
 * the data centre an item with a pair of callbacks: a validate step that names the answering
 * notification and writes the address, and a parse step that turns the answer text into a value. A
 * validate step returns false when it lacks what the address needs. The subscriber's number is
 * taken from the manager's current record when the address is built, so that record must be filled
 * before the package state is asked for.
 */
#include "modules/CarrierCooperation/CarrierCooperation/DataCenter+CarrierNational.h"

#include "modules/CarrierCooperation/CarrierCooperation/CarrierCooperationManager.h"
#include "modules/CarrierCooperation/CarrierCooperation/CarrierSettings.h"
#include "modules/CarrierCooperation/CarrierCooperation/DataCenter+CarrierRegional.h"
#include "modules/CarrierCooperation/CarrierCooperation/OAuthManager.h"
#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "platform/foundation/Scheduler.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace CarrierNational {

namespace {

QString carrierNationalRecordNumber()
{
    const auto record = CarrierCooperationManager::sharedInstance()->currentMobilePhoneItem();
    return record ? record->mobilePhoneNumber : QString();
}

void carrierNationalAnswerBy(RequestItem& item, const char* event)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(event), {}, {});
}

} // namespace

int requesCUMServiceProvider(DataCenter& dc, const RequestItemPtr& item)
{
    if (!item)
        return 0;
    return dc.sendRequestWithRequestItem(item, validateCUMServiceProviderRequest, parseCUMNetServiceProviderData);
}

int requesCUMPhoneNumberFromNetWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    if (!item)
        return 0;
    return dc.sendRequestWithRequestItem(item, validateCUMNetPhoneNumberRequest, parseCUMNetPhoneNumberData);
}

int requestCUMMobileSubscirbeState(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateCUMMobileSubscirbeStateRequest, parseCUMMobileSubscribeStateData);
}

int requestCUFinalUrlWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateFinalCUUrlRequest, parseFinalCUUrlRequest);
}

// Differs from the normal conversion only in the address: it is signed locally for the national
// proxy and does not go through the mobile API. The answer is parsed the same way.
int requestCUFinalUrlWithRequestItem_Test(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateFinalCUUrlRequestTest, parseFinalCUUrlRequest);
}

bool validateCUMServiceProviderRequest(DataCenter&, RequestItem& item)
{
    carrierNationalAnswerBy(item, kNotificationDidGotProviderForUnicomMain);
    item.finalUrl = CarrierSettings::mobileApiHost() + u"/coop/chinaunicom/ipcheck"_s;
    return true;
}

// Hashes the provider id, the timestamp and the gateway salt in exactly this order. For 1700000000
// the hashed text is "quma1700000000" followed by the salt.
QString numberLookupSignature(quint64 timestamp)
{
    return StringAdditions::md5Hash(QString::fromLatin1(CarrierSettings::kContentProviderID) + QString::number(timestamp)
                                    + CarrierSettings::gatewaySalt());
}

bool validateCUMNetPhoneNumberRequest(DataCenter&, RequestItem& item)
{
    carrierNationalAnswerBy(item, kNotificationDidGotNetPhoneForUnicomMain);
    // The time is taken once, because the timestamp in the query must be the one that was hashed.
    const auto t = quint64(platform::Scheduler::shared().now());
    item.finalUrl = CarrierSettings::gatewayHost()
                    + u"/video/netNumber.do?cpid=quma&timestamp=%1&response=%2&apptype=app"_s.arg(t).arg(
                        numberLookupSignature(t));
    return true;
}

bool validateCUMMobileSubscirbeStateRequest(DataCenter&, RequestItem& item)
{
    carrierNationalAnswerBy(item, kNotificationDidGotPhoneSubscribeStateForUnicomMain);
    const QString number = carrierNationalRecordNumber();
    if (number.isEmpty())
        return false;
    item.finalUrl = CarrierSettings::storeHost() + u"/web/checkBjuser.do?mobile="_s
                    + EndpointSupport::encodedComponent(number);
    // The number is already percent-encoded above; a second pass would turn each "%" into "%25".
    item.shouldEncodeUrl = false;
    return true;
}

bool validateFinalCUUrlRequest(DataCenter&, RequestItem& item)
{
    carrierNationalAnswerBy(item, kNotificationDidGotFinalUrl);
    // The caller's userInfo holds the source address. It is left unchanged, while finalUrl is read
    // here and then overwritten with the request's address.
    const QString source = item.userInfo.toString();
    // The item's own address is set only for a live stream's redirect.
    const QString address = item.finalUrl.isEmpty() ? source : item.finalUrl;
    const QString title = item.additionalParams.value(u"videoTitle"_s).toString();
    // All three values go into one arg() call, which fills the places in a single pass. With
    // chained calls, an encoded "%2F" inside the address would be taken for place 2.
    item.finalUrl = CarrierSettings::mobileApiHost()
                    + u"/coop/chinaunicom/urltrans?url=%1&uid=%2&title=%3"_s.arg(
                        URLEncodeExtended::encodedUTF8String(address), carrierNationalRecordNumber(),
                        URLEncodeExtended::encodedUTF8String(title));
    // The title was read above and is now part of the address, so the parameters can be emptied.
    item.additionalParams.clear();
    item.shouldEncodeUrl = false;
    item.needsResponseNimbRequest = true;
    return true;
}

bool validateFinalCUUrlRequestTest(DataCenter&, RequestItem& item)
{
    carrierNationalAnswerBy(item, kNotificationDidGotFinalUrl);
    const QString address = item.finalUrl.isEmpty() ? item.userInfo.toString() : item.finalUrl;
    // Only addresses that contain "m3u8" or "mp4" can be put into the proxy's form.
    if (!address.contains(u"m3u8"_s) && !address.contains(u"mp4"_s))
        return false;
    const QUrl url(address);
    const QString host = url.host();
    // QUrl gives -1 when the address names no port, and 80 is sent then.
    const QString port = url.port() > 0 ? QString::number(url.port()) : u"80"_s;
    // The leading slash is dropped because each form prefix already ends with one. The encoded
    // form is kept, so that escaped characters reach the proxy unchanged.
    QString path = url.path(QUrl::FullyEncoded).mid(1);
    if (url.hasQuery())
        path += u"?"_s + url.query(QUrl::FullyEncoded);
    QString form = u"if5ax/"_s;
    // The host is tested before the file type, so an mp4 from the user video host takes the
    // "shipad" form, not "nanor". An m3u8 from elsewhere keeps the plain prefix.
    if (host == QUrl(EndpointSupport::userVideoHost()).host())
        form = u"if5ax/shipad/"_s;
    else if (address.contains(u"mp4"_s))
        form = u"if5ax/nanor/"_s;
    // For "/a/b.mp4?k=1" on another host this starts with "if5ax/nanor/a/b.mp4?k=1&userid=". The
    // single arg() call again protects percent signs in the path.
    const QString p = form
                      + u"%1&userid=%2&userip=%3&spid=21126&pid=8031006300&preview=1&portalid=300&spip=%4&spport=%5"
                        "&svctp=1&videoTitle=Test"_s.arg(path, carrierNationalRecordNumber(),
                                                         CarrierCooperationManager::sharedInstance()->ipInfo(), host,
                                                         port);
    // The key covers exactly the text p, without the proxy host and the slash before it. Any later
    // change to p, even in the order of its parameters, makes the key no longer match.
    const QString key = StringAdditions::md5Hash(p + CarrierSettings::nationalProxySalt());
    item.finalUrl = CarrierSettings::nationalProxyHost() + u"/"_s + p + u"&spkey="_s + key;
    item.needsResponseNimbRequest = true;
    return true;
}

QVariant parseCUMNetServiceProviderData(DataParser&, const QString& text)
{
    const QVariant json = EndpointSupport::parsedJSON(text);
    if (json.typeId() != QMetaType::QVariantMap)
        return 0;
    const QVariantMap answer = json.toMap();
    // The key's presence is checked as well, since a missing value would also read as 0 and pass
    // for a cooperating operator.
    if (!answer.contains(u"cooperator"_s) || answer.value(u"cooperator"_s).toInt() != 0)
        return 0;
    // Gives the manager's carrier codes: cooperator 0 with province 1 is the regional programme
    // (1), and with any other province the national one (2). Cooperator 1 has already left with 0.
    return answer.value(u"province"_s).toInt() == 1 ? 1 : 2;
}

QVariant parseCUMNetPhoneNumberData(DataParser&, const QString& text)
{
    const QVariant json = EndpointSupport::parsedJSON(text);
    if (json.typeId() != QMetaType::QVariantMap)
        return DataParser::getInvalidDataDict();
    const auto number = OAuthManager::parseCUMNetPhoneNumberDataFromDic(json.toMap());
    // An object without a usable number ends in the same invalid-data answer as text that is no
    // JSON object.
    if (!number)
        return DataParser::getInvalidDataDict();
    return *number;
}

QVariant parseCUMMobileSubscribeStateData(DataParser& parser, const QString& text)
{
    return CarrierRegional::parseJSONObjectOrInvalid(parser, text);
}

// An answer that is no object, or whose "isvideo" is not true, gives an invalid QVariant. With
// "isvideo" true but no "url", the result is a valid variant with an empty text.
QVariant parseFinalCUUrlRequest(DataParser&, const QString& text)
{
    const QVariant json = EndpointSupport::parsedJSON(text);
    if (json.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap answer = json.toMap();
    if (!answer.value(u"isvideo"_s).toBool())
        return {};
    return answer.value(u"url"_s).toString();
}

} // namespace CarrierNational
