/*
 * Converts the advert server's loosely typed reply into the fields of one advert. The constructor
 * checks the container's shape for the given type, then reads each value through helpers that turn
 * a wrong kind into an empty text or 0, so one bad value does not spoil the others. Pingbacks are
 * taken last from the same data, and the tracking methods merely forward to them.
 */
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertItem.h"

#include "modules/AdvertSystem/AdvertSystem/Classes/ASPingbackData.h"

#include <QVariantList>
#include <QVariantMap>

namespace {

bool advertItemIsText(const QVariant& value)
{
    // The exact type is compared because QVariant::toString() would also turn a number such as 5
    // into text.
    return value.typeId() == QMetaType::QString;
}

bool advertItemIsNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// The text of a value, the null text for anything that is not one.
QString advertItemText(const QVariant& value)
{
    return advertItemIsText(value) ? value.toString() : QString();
}

// A number, or a text read as one; 0 for anything else.
double advertItemNumber(const QVariant& value)
{
    if (advertItemIsNumber(value))
        return value.toDouble();
    // " 15 " reads as 15; a text that is not a number gives 0.
    if (advertItemIsText(value))
        return value.toString().trimmed().toDouble();
    return 0;
}

} // namespace

ASAdvertItem::ASAdvertItem(const QVariant& adInfo, int type) : advertType(type)
{
    // Without data the item keeps its defaults apart from advertType, and pingbackData stays null.
    if (!adInfo.isValid() || adInfo.isNull())
        return;
    switch (type) {
    case ASAdvertTypePreRoll: {
        // This check makes the fixed positions up to 6 below valid; QList::at() must not be called
        // beyond the end.
        if (!isPreRollEntry(adInfo))
            return;
        const QVariantList entry = adInfo.toList();
        advertURL = mediaAddressFromText(advertItemText(entry.at(0)));
        duration = advertItemNumber(entry.at(1));
        setJumpURLStr(advertItemText(entry.at(2)));
        exposureURLs = urlListFromText(advertItemText(entry.at(3)));
        finishedURLs = urlListFromText(advertItemText(entry.at(5)));
        clickURLs = urlListFromText(advertItemText(entry.at(6)));
        break;
    }
    case ASAdvertTypePause:
    case ASAdvertTypeBanner: {
        if (adInfo.typeId() != QMetaType::QVariantMap)
            return;
        const QVariantMap info = adInfo.toMap();
        // The type's text is both the picture's key and the stem of the other two, which add
        // "pingback" and "clickurl".
        const QString key = advertTypeText(type);
        advertURL = mediaAddressFromText(advertItemText(info.value(key)));
        exposureURLs = urlListFromText(advertItemText(info.value(key + QStringLiteral("pingback"))));
        setJumpURLStr(advertItemText(info.value(key + QStringLiteral("clickurl"))));
        break;
    }
    case ASAdvertTypeStartUp: {
        if (adInfo.typeId() != QMetaType::QVariantMap)
            return;
        const QVariantMap info = adInfo.toMap();
        advertURL = advertItemText(info.value(QStringLiteral("open")));
        setJumpURLStr(advertItemText(info.value(QStringLiteral("openclickurl"))));
        const QVariant delay = info.value(QStringLiteral("opendelay"));
        if (advertItemIsNumber(delay))
            showSeconds = delay.toInt();
        else if (advertItemIsText(delay))
            showSeconds = delay.toString().trimmed().toInt();
        exposureURLs = urlListFromText(advertItemText(info.value(QStringLiteral("openpingback"))));
        break;
    }
    default:
        // Returning instead of breaking skips the pingbacks, as do the early returns for data of
        // the wrong shape.
        return;
    }
    if (const auto pingbacks = ASPingbackData::cleanupPingbackData(adInfo))
        pingbackData = std::make_shared<ASPingbackData>(*pingbacks);
}

bool ASAdvertItem::isPreRollEntry(const QVariant& entry)
{
    return entry.typeId() == QMetaType::QVariantList && entry.toList().size() >= 7;
}

QList<QUrl> ASAdvertItem::urlListFromText(const QString& text)
{
    QList<QUrl> urls;
    if (text.isEmpty())
        return urls;
    for (QString piece : text.split(QStringLiteral("|http"))) {
        if (piece.isEmpty())
            continue;
        if (!piece.startsWith(QStringLiteral("http")))
            piece.prepend(QStringLiteral("http"));
        // Drops pieces that only look right after the prefix was added, such as "httpabc". The
        // test is case-sensitive.
        if (piece.startsWith(QStringLiteral("http://")) || piece.startsWith(QStringLiteral("https://")))
            urls.append(QUrl(piece));
    }
    return urls;
}

QString ASAdvertItem::mediaAddressFromText(const QString& text)
{
    if (text.startsWith(QStringLiteral("http://")) || text.startsWith(QStringLiteral("https://")))
        return text;
    return QString();
}

// An empty address leaves an earlier one in place, so this method cannot clear the field.
void ASAdvertItem::setJumpURLStr(const QString& address)
{
    if (!address.isEmpty())
        jumpURLStr = address;
}

// pingbackData is null when the reply held no pingbacks or was not read, hence the test here and
// in the methods below.
void ASAdvertItem::postPingbackAdvertPreparedTrack()
{
    if (pingbackData)
        pingbackData->postPingbackAdvertPreparedTrack();
}

void ASAdvertItem::postPingbackAdvertClickedTrack()
{
    if (pingbackData)
        pingbackData->postPingbackAdvertClickedTrack();
}

void ASAdvertItem::cancelPingbackAdvertTrack()
{
    if (pingbackData)
        pingbackData->cancelPingbackAdvertTrack();
}

void ASAdvertItem::postOverPreparedPingbackTrack()
{
    if (pingbackData)
        pingbackData->postOverPreparedPingbackTrack();
}
