/*
 * Builds the addresses of the two advert requests and reads their replies. Each request function
 * hands the data center an item together with a validator, which writes the address into the item,
 * and a parser for the reply text. Both parsers mend the quotes before decoding, but they differ
 * on a reply without a good status: the advert parser passes the whole answer on, while the
 * start-up parser gives nothing.
 */
#include "modules/AdvertSystem/AdvertSystem/Classes/DataCenter+AdvertSystem.h"

#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"

using namespace EndpointSupport;

namespace {

// Single quotes read as double quotes in every character but the last.
QString advertRequestsQuotesMended(const QString& text)
{
    if (!text.contains(QLatin1Char('\'')))
        return text;
    QString mended = text;
    // For example {'status':'1'} becomes {"status":"1"}, which a JSON reader accepts. The bound i
    // + 1 leaves the last character as it is and also holds for a text of one character.
    for (qsizetype i = 0; i + 1 < mended.size(); ++i)
        if (mended.at(i) == QLatin1Char('\''))
            mended[i] = QLatin1Char('"');
    return mended;
}

// Accepts 1 as a number or as a text, with blanks around it allowed, so " 1 " passes. A text that
// is no number converts to 0 and fails, as does a missing status.
bool advertRequestsStatusIsOne(const QVariant& status)
{
    if (status.typeId() == QMetaType::QString)
        return status.toString().trimmed().toInt() == 1;
    bool ok = false;
    return status.isValid() && status.toInt(&ok) == 1 && ok;
}

} // namespace

namespace AdvertSystem {

int requestAdvertData(DataCenter& dc, const std::shared_ptr<AdRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validateAdvertRequest, parseAdvertData);
}

QString advertRequestURL(const AdRequestItem& item)
{
    const auto& c = config();
    // The values are matched to the marks by position: the base takes the first of 21 marks and
    // the 20 listed values take the rest. A parameter added to the text needs its value at the
    // same place in the list.
    QString url = fillURL(
        QStringLiteral("%@/m?c=tv&&plat=%@&sver=%@&partner=%@&tuv=%@&poid=%@&pn=%@&sysver=%@&vc=%@&ag=%@&al=%@&st=%@"
                       "&du=%@&ar=%@&pt=%@&res=%@&videoType=%@&vid=%@&source=%@&wt=%@&vu=%@"),
        c.advertUrlBase(),
        {c.plat(), c.appVersion(), c.partnerID(), c.deviceUniqueID(), c.poid(), c.hardwarePlatform(),
         c.systemVersion(), item.cateCode, item.videoAge, orEmpty(item.categoryID), item.videoActors,
         item.videoDuration, item.videoArea, item.adTypeStr, item.resourceID, item.videoFileFormat,
         orEmpty(item.videoID), item.source, AdRequestItem::webType(), AdRequestItem::VIP()});
    // The position code is appended after fillURL() has run, so it is encoded here on its own. The
    // other types get no such parameter.
    if (item.advertType() == ASAdvertTypeBanner || item.advertType() == ASAdvertTypeStartUp)
        url += QStringLiteral("&poscode=") + encodedComponent(orEmpty(item.poscode));
    return url;
}

bool validateAdvertRequest(DataCenter&, RequestItem& item)
{
    // An item of another kind keeps its address and is still accepted.
    if (const auto* advert = dynamic_cast<AdRequestItem*>(&item)) {
        item.finalUrl = advertRequestURL(*advert);
        // The address is already complete; encoding it a second time would turn a %20 in a value
        // into %2520.
        item.shouldEncodeUrl = false;
    }
    return true;
}

int requestInitADPic(DataCenter& dc)
{
    return requestInitADPicWithItem(dc, std::make_shared<AdRequestItem>());
}

int requestInitADPicWithItem(DataCenter& dc, const std::shared_ptr<AdRequestItem>& item)
{
    // Replaces any position code the caller has set, and must come before sending because the
    // address is built from it.
    item->poscode = isTablet() ? QStringLiteral("op_ipad_1") : QStringLiteral("op_iphone_1");
    return dc.sendRequestWithRequestItem(item, validateInitADPic, parseInitADPicData);
}

QString initADPicRequestURL(const AdRequestItem& item)
{
    const auto& c = config();
    // The type is written into the address as "open", so the item's own advertType and adTypeStr
    // play no part here. That is why a default item, whose type is pre-roll, works for this
    // request. The resource value is sent empty.
    return fillURL(QStringLiteral("%@/m?pt=open&plat=%@&sver=%@&partner=%@&tuv=%@&poid=%@&pn=%@&sysver=%@&res=%@"
                                  "&poscode=%@&wt=%@&vu=%@"),
                   c.advertUrlBase(),
                   {c.plat(), c.appVersion(), c.partnerID(), c.deviceUniqueID(), c.poid(), c.hardwarePlatform(),
                    c.systemVersion(), QStringLiteral(""), orEmpty(item.poscode), AdRequestItem::webType(),
                    AdRequestItem::VIP()});
}

bool validateInitADPic(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromLatin1(kNotificationGotInitLoadingAD), {}, {});
    if (const auto* advert = dynamic_cast<AdRequestItem*>(&item)) {
        item.finalUrl = initADPicRequestURL(*advert);
        item.shouldEncodeUrl = false;
    }
    return true;
}

QVariant parseAdvertData(DataParser&, const QString& text)
{
    if (text.isNull())
        return QVariant();
    const QVariant decoded = parsedJSON(advertRequestsQuotesMended(text));
    if (!decoded.isValid() || decoded.isNull())
        return QVariant();
    // A reply that is valid JSON but no dictionary, such as an array, is passed on unchanged.
    if (decoded.typeId() != QMetaType::QVariantMap)
        return decoded;
    const QVariantMap answer = decoded.toMap();
    const QVariant data = answer.value(QStringLiteral("data"));
    if (advertRequestsStatusIsOne(answer.value(QStringLiteral("status"))) && data.typeId() == QMetaType::QVariantMap)
        return data;
    // A reply like {"status":2,"data":{}} comes back whole, so the caller has to be ready for
    // either the inner dictionary or the full answer.
    return answer;
}

QVariant parseInitADPicData(DataParser&, const QString& text)
{
    if (text.isEmpty())
        return QVariant();
    const QVariant decoded = parsedJSON(advertRequestsQuotesMended(text));
    if (decoded.typeId() != QMetaType::QVariantMap)
        return QVariant();
    const QVariantMap answer = decoded.toMap();
    const QVariant status = answer.value(QStringLiteral("status"));
    const QVariant data = answer.value(QStringLiteral("data"));
    // Both conditions must hold, so a caller that gets a valid value can take it for the "data"
    // dictionary.
    if (data.typeId() != QMetaType::QVariantMap || !advertRequestsStatusIsOne(status))
        return QVariant();
    return data;
}

} // namespace AdvertSystem
