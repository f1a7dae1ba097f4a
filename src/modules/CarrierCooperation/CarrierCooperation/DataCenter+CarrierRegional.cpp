/*
 * Builds and reads the regional programme's HTTP requests for the shared request engine. Each
 * request function pairs a validator, which fills the item or returns false to refuse it, with a
 * parser, which turns the answer's text into a value. The number lookup takes two steps, and the
 * second posts to an address held in the manager's current subscriber record. The package check
 * and the open API conversion read the number from that same record, so it has to be there before
 * they are asked for. Signatures are MD5 hashes over the sent values and a salt, joined in a fixed
 * order.
 */
#include "modules/CarrierCooperation/CarrierCooperation/DataCenter+CarrierRegional.h"

#include "modules/CarrierCooperation/CarrierCooperation/CarrierCooperationManager.h"
#include "modules/CarrierCooperation/CarrierCooperation/CarrierSettings.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/Utility/Classes/Additions/DeviceAdditions.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "platform/foundation/Scheduler.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace CarrierRegional {

namespace {

// Read anew by each validator that needs it. The result can be null, so callers test it before
// use.
MobilePhoneItemPtr carrierRegionalRecord()
{
    return CarrierCooperationManager::sharedInstance()->currentMobilePhoneItem();
}

// The validators that use this call it first, so an item they refuse already carries its
// notification name.
void carrierRegionalAnswerBy(RequestItem& item, const char* event)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(event), {}, {});
}

// Takes a list and not a map so that the parameters keep the caller's order. Only the values are
// percent-encoded, so the keys must be plain text that needs no encoding.
QString carrierRegionalQuery(const QList<std::pair<QString, QString>>& pairs)
{
    QStringList parts;
    for (const auto& [key, value] : pairs)
        parts << key + u"="_s + EndpointSupport::encodedComponent(value);
    return parts.join(u"&"_s);
}

} // namespace

int requestCUShangHaiWapPhoneOrNetUrlRequestWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateWapPhoneOrNetUrlRequest, parseJSONObjectOrInvalid);
}

int requestCUSHangHaiNetPhoneNumberRequestWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateNetPhoneNumberRequest, parseJSONObjectOrInvalid);
}

int requestCUShangHaiMobileSubscirbeState(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateCUShangHaiMobileSubscirbeStateRequest, parseJSONObjectOrInvalid);
}

int requestSubscribeForCUShangHai(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateSubscribeForCUShangHai, parseJSONObjectOrInvalid);
}

int requestCUShangHaiFinalUrlWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateFinalCUShangHaiUrlRequest, parseFinalCUShangHaiUrlRequest);
}

int requestCUSHFinalUrlWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateFinalCUSHUrlRequest, parseFinalCUSHUrlRequest);
}

int requestIPAddressWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateIPAddressRequest, parseIPAddressRequest);
}

bool validateWapPhoneOrNetUrlRequest(DataCenter&, RequestItem& item)
{
    carrierRegionalAnswerBy(item, kNotificationDidGotWapPhoneOrNetUrl);
    const QString spID = CarrierSettings::spID();
    const QString timestamp = QString::number(qint64(platform::Scheduler::shared().now()));
    // The parts are joined without separators, so their order is part of the signature.
    const QString response =
        StringAdditions::md5Hash(spID + QString::number(qint32(timestamp.toLongLong())) + CarrierSettings::partnerSalt());
    item.finalUrl = CarrierSettings::partnerSiteHost() + u"/net?"_s
                    + carrierRegionalQuery({{u"spID"_s, spID}, {u"timestamp"_s, timestamp}, {u"response"_s, response}});
    // The query values are already percent-encoded; encoding the address again would turn %2F into
    // %252F.
    item.shouldEncodeUrl = false;
    item.additionalParams = {{u"spID"_s, spID}, {u"timestamp"_s, timestamp}, {u"response"_s, response}};
    item.httpType = RequestHttpTypeGet;
    return true;
}

// Second step of the number lookup. It refuses when the record is missing or holds no address, so
// that address has to be stored before this is called.
bool validateNetPhoneNumberRequest(DataCenter&, RequestItem& item)
{
    carrierRegionalAnswerBy(item, kNotificationDidGotNetPhone);
    const auto record = carrierRegionalRecord();
    if (!record || record->netPhoneNumberReuqestBaseUrl.isEmpty())
        return false;
    const QString spID = CarrierSettings::spID();
    // Formatted once, with six decimals (1700000000.5 becomes 1700000000.500000), because the same
    // characters are both sent and hashed.
    const QString timestamp = QString::number(platform::Scheduler::shared().now(), 'f', 6);
    item.finalUrl = record->netPhoneNumberReuqestBaseUrl;
    item.httpType = RequestHttpTypePost;
    item.additionalParams = {
        {u"spID"_s, spID},
        {u"timestamp"_s, timestamp},
        {u"response"_s, StringAdditions::md5Hash(spID + timestamp + CarrierSettings::partnerSalt())}};
    return true;
}

bool validateCUShangHaiMobileSubscirbeStateRequest(DataCenter&, RequestItem& item)
{
    carrierRegionalAnswerBy(item, kNotificationDidGotPhoneSubscribeState);
    const auto record = carrierRegionalRecord();
    // The number is the sole key of the package check, so there is nothing to ask without it.
    if (!record || record->mobilePhoneNumber.isEmpty())
        return false;
    item.finalUrl = CarrierSettings::storeHost() + u"/web/checkShuser.do?mobile="_s
                    + EndpointSupport::encodedComponent(record->mobilePhoneNumber);
    item.shouldEncodeUrl = false;
    return true;
}

// The remainder runs from 0 to 99998: 99999 gives 0 and 100000 gives 1. The bound is excluded, and
// callers get no zero padding.
quint32 orderRandom()
{
    return QRandomGenerator::global()->generate() % 99999u;
}

bool validateSubscribeForCUShangHai(DataCenter&, RequestItem& item)
{
    carrierRegionalAnswerBy(item, kNotificationDidGotPhoneSubscribeResult);
    const auto record = carrierRegionalRecord();
    // With no record at all the order takes the net path, as it does for a number that did not
    // come over WAP.
    const QString base =
        CarrierSettings::partnerSiteHost() + (record && record->isWapNetwork ? u"/wapjifei/"_s : u"/netjifei/"_s);
    const QString spID = CarrierSettings::spID();
    const QString product = QString::fromLatin1(CarrierSettings::kRegionalProductID);
    const QString gettime = QString::number(qint64(platform::Scheduler::shared().now()));
    const QString rand = QString::number(orderRandom());
    // Here the random text follows the salt, while the number lookups end with the salt. The
    // hashed texts are the ones sent below, so each is made once and reused.
    const QString key = StringAdditions::md5Hash(spID + product + gettime + CarrierSettings::partnerSalt() + rand);
    item.finalUrl = base + u"?"_s
                    + carrierRegionalQuery({{u"spID"_s, spID},
                                            {u"productid"_s, product},
                                            {u"gettime"_s, gettime},
                                            {u"rand"_s, rand},
                                            {u"key"_s, key},
                                            {u"backurl"_s, u"http://"_s}});
    item.shouldEncodeUrl = false;
    item.needsResponseNimbRequest = true;
    return true;
}

bool validateFinalCUShangHaiUrlRequest(DataCenter&, RequestItem& item)
{
    carrierRegionalAnswerBy(item, kNotificationDidGotFinalUrl);
    const auto record = carrierRegionalRecord();
    const QString cellular = UniqueIdentifier::device3GIPAddr();
    const QString source = item.userInfo.toString();
    // All four values are needed before the item's address is touched. The source is required even
    // when a redirect takes its place below.
    if (!record || record->mobilePhoneNumber.isEmpty() || cellular.isEmpty() || source.isEmpty())
        return false;
    // Has to be read before the address is overwritten. A filled final address is converted
    // instead of the source and marked with svctp 1; otherwise the source goes out with 0.
    const bool redirected = !item.finalUrl.isEmpty();
    const QString address = redirected ? item.finalUrl : source;
    // One arg call with all six values fills the markers in a single pass. Chained calls would
    // take the %2 of an encoded %2F in an earlier value for a marker.
    item.finalUrl = u"%1/3g/video/url3g.json?%2&uid=%3&uip=%4&videoUrl=%5&svctp=%6"_s.arg(
        ConfigurationCenter::sharedCenter().openAPIUrlBase(),
        ConfigurationCenter::sharedCenter().getOpenAPIParamsString(),
        EndpointSupport::encodedComponent(record->mobilePhoneNumber), cellular,
        URLEncodeExtended::encodedUTF8String(address), redirected ? u"1"_s : u"0"_s);
    item.shouldEncodeUrl = false;
    return true;
}

bool validateFinalCUSHUrlRequest(DataCenter&, RequestItem& item)
{
    carrierRegionalAnswerBy(item, kNotificationDidGotFinalUrl);
    QString p;
    if (!item.finalUrl.isEmpty()) {
        const QString address = item.finalUrl;
        // Splitting at slashes puts host and port at index 2, after the scheme and the empty piece
        // between its two slashes. For host:8080 followed by /live/ch1.m3u8?x=1, the path is what
        // remains after 7 + 9 + 1 = 17 characters.
        const QStringList parts = address.split(u'/');
        const QString hostPort = parts.size() > 2 ? parts.at(2) : QString();
        const QString host = hostPort.section(u':', 0, 0);
        const QString port = hostPort.section(u':', 1, 1);
        const QString path = address.mid(QString(u"http://"_s + hostPort + u"/"_s).size());
        QString channel = u""_s;
        const QStringList pathParts = path.split(u'/');
        if (pathParts.size() > 1) {
            // The channel comes from the path's second segment: ch1.m3u8?x=1 splits into ch1.m3u8
            // and x=1, and the first piece yields ch1. Without such a piece the channel stays
            // empty.
            for (const QString& piece : pathParts.at(1).split(u'?'))
                if (piece.contains(u".m3u8"_s)) {
                    channel = QString(piece).remove(u".m3u8"_s);
                    break;
                }
        }
        const auto record = carrierRegionalRecord();
        p = u"if5ax/%1&userid=%2&userip=%3&spid=21126&pid=8031006300&preview=1&portalid=300&spip=%4&spport=%5"
            "&svctp=1&chanid=%6"_s.arg(path, record ? record->mobilePhoneNumber : QString(),
                                        CarrierCooperationManager::sharedInstance()->ipInfo(), host, port, channel);
    }
    // The hash covers p exactly as it is sent, without the slash before it, so changes to p belong
    // above this line.
    const QString key = StringAdditions::md5Hash(p + CarrierSettings::regionalProxySalt());
    item.finalUrl = CarrierSettings::regionalProxyHost() + u"/"_s + p + u"&spkey="_s + key;
    item.needsResponseNimbRequest = true;
    return true;
}

// Needs no subscriber record and sets no notification name, so the item keeps the answer settings
// it came with.
bool validateIPAddressRequest(DataCenter&, RequestItem& item)
{
    item.finalUrl = CarrierSettings::ipLocationHost() + u"/vrs_iplocate.action"_s;
    item.cachePolicy = 0;
    return true;
}

// An object passes through whole, without a look at any status inside it; an array or a plain
// value becomes the invalid marker.
QVariant parseJSONObjectOrInvalid(DataParser&, const QString& text)
{
    const QVariant json = EndpointSupport::parsedJSON(text);
    if (json.typeId() != QMetaType::QVariantMap)
        return DataParser::getInvalidDataDict();
    return json;
}

QVariant parseFinalCUShangHaiUrlRequest(DataParser&, const QString& text)
{
    const auto answer = EndpointSupport::answerWithStatus(text, 200);
    if (!answer)
        return DataParser::getInvalidDataDict();
    // A missing data object or videoUrl3G gives an empty text here, not the invalid marker, so
    // callers have to test for both.
    return answer->value(u"data"_s).toMap().value(u"videoUrl3G"_s).toString();
}

// Takes the text between the first two double quotes without parsing the rest: in {url:"abc"} they
// stand at 5 and 9, so 3 characters from 6 give abc. With fewer than two quotes the result is an
// invalid variant.
QVariant parseFinalCUSHUrlRequest(DataParser&, const QString& text)
{
    const qsizetype first = text.indexOf(u'"');
    const qsizetype second = first < 0 ? -1 : text.indexOf(u'"', first + 1);
    if (second < 0)
        return {};
    return text.mid(first + 1, second - first - 1);
}

// Reads the first field of the script: var ipInfo={ip:'A',area:'B'} is cut to {ip:'A' at the
// comma, then to 'A' after the colon, then to A. Without a colon the result is an empty text.
QVariant parseIPAddressRequest(DataParser&, const QString& text)
{
    QString rest = QString(text).remove(u"var ipInfo="_s);
    rest = rest.section(u',', 0, 0);
    const qsizetype colon = rest.indexOf(u':');
    rest = colon < 0 ? QString() : rest.mid(colon + 1);
    return rest.remove(u'\'');
}

} // namespace CarrierRegional
