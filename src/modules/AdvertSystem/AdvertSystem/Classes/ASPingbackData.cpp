/*
 * Picks the pingback parts out of an advert's reply, turns them into groups of items and sends
 * each item by the route its service name calls for. The dictionary from cleanupPingbackData()
 * feeds the constructor, and the two post...Track() methods then put the items on the shared
 * scheduler. Exposure items carry havePosted, which the delayed sends and
 * postOverPreparedPingbackTrack() share, so that an item goes out once whichever comes first.
 * Click items do not use that mark. Exposure and click tasks have the same guard as owner, so one
 * cancel withdraws both.
 */
#include "modules/AdvertSystem/AdvertSystem/Classes/ASPingbackData.h"

#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertManagerImpl.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/ASMeasurementReporters.h"
#include "platform/foundation/Scheduler.h"

#include <QUrl>
#include <QVariantList>

namespace {

// The measurement services by the names the advert server gives them.
const QString kPingbackFirstService = QStringLiteral("miaozhen");
const QString kPingbackSecondService = QStringLiteral("admaster");
const QString kPingbackExposureKey = QStringLiteral("mpingback");
const QString kPingbackClickKey = QStringLiteral("mclickstatistics");

// A dictionary of exactly one key.
bool pingbackIsOneKeyDictionary(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantMap && value.toMap().size() == 1;
}

} // namespace

// ==================================================================== records

std::shared_ptr<ASPingbackItem> ASPingbackItem::initWithItemData(const QVariant& data)
{
    // This test has to come first: firstKey() and first() below must not be called on an empty
    // map.
    if (!pingbackIsOneKeyDictionary(data))
        return nullptr;
    const QVariantMap map = data.toMap();
    if (map.first().typeId() != QMetaType::QString)
        return nullptr;
    auto item = std::make_shared<ASPingbackItem>();
    item->sourceName = map.firstKey();
    item->pingbackStr = map.first().toString();
    return item;
}

QString ASPingbackItem::description() const
{
    // Both texts go in through one arg() call, so a percent sequence inside the address is not
    // taken for a place marker.
    return QStringLiteral("%1:%2").arg(sourceName, pingbackStr);
}

ASPingbackIndex::ASPingbackIndex(const QVariant& data)
{
    QVariant items;
    if (data.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = data.toMap();
        const QVariant seconds = map.value(QStringLiteral("t"));
        if (seconds.isValid()) {
            // A number or a numeric text is accepted, so "3" gives 3. A text that is no number, or
            // a negative value such as -1, leaves the delay at 0.
            bool ok = false;
            const double value = seconds.toDouble(&ok);
            if (ok && value >= 0)
                time = value;
        }
        items = map.value(QStringLiteral("v"));
    } else {
        items = data;
    }
    if (items.typeId() != QMetaType::QVariantList)
        return;
    // Malformed entries are dropped one by one and the rest keep their order, so a group may end
    // up empty.
    for (const QVariant& entry : items.toList())
        if (auto item = ASPingbackItem::initWithItemData(entry))
            pingbackList.append(item);
}

QString ASPingbackIndex::description() const
{
    QStringList items;
    for (const auto& item : pingbackList)
        items.append(item->description());
    // The joined items are filled in last, because addresses may contain percent sequences that a
    // later arg() would replace.
    return QStringLiteral("t:%1 %2").arg(time).arg(items.join(QLatin1Char(' ')));
}

ASPingbackData::ASPingbackData(const QVariantMap& data)
{
    const QVariant exposure = data.value(kPingbackExposureKey);
    // Each entry becomes a group of its own. Two entries with "t" 0 and 5 give two groups, posted
    // at once and after five seconds. A malformed entry still adds a group, but one without items.
    if (exposure.typeId() == QMetaType::QVariantList)
        for (const QVariant& entry : exposure.toList())
            exposurePingbackIndexList.append(std::make_shared<ASPingbackIndex>(entry));
    const QVariant click = data.value(kPingbackClickKey);
    // The whole list is handed over as one group. It therefore takes the plain array branch of
    // ASPingbackIndex, and its time stays 0. Any other kind of value leaves clickPingbackIndex
    // null, which the click methods test for.
    if (click.typeId() == QMetaType::QVariantList)
        clickPingbackIndex = std::make_shared<ASPingbackIndex>(click);
}

// The scheduled sends are bound to the guard and are dropped with it.
ASPingbackData::~ASPingbackData() = default;

std::optional<QVariantMap> ASPingbackData::cleanupPingbackData(const QVariant& part)
{
    QVariantMap out;
    if (part.typeId() == QMetaType::QVariantList) {
        const QVariantList entries = part.toList();
        // The size is checked for each position, so a list of eight entries can still give
        // position 7. The entry's own key is kept without comparing it to the two known keys; the
        // constructor picks those out later. If both positions use the same key, position 8
        // replaces position 7.
        for (int position : {7, 8}) {
            // Anything but a dictionary of one key is left out.
            if (entries.size() > position && pingbackIsOneKeyDictionary(entries.at(position))) {
                const QVariantMap entry = entries.at(position).toMap();
                out.insert(entry.firstKey(), entry.first());
            }
        }
    } else if (part.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = part.toMap();
        for (const QString& key : {kPingbackExposureKey, kPingbackClickKey})
            if (map.contains(key))
                out.insert(key, map.value(key));
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

QString ASPingbackData::description() const
{
    QStringList parts;
    for (const auto& index : exposurePingbackIndexList)
        parts.append(index->description());
    if (clickPingbackIndex)
        parts.append(QStringLiteral("value:%1").arg(clickPingbackIndex->description()));
    return parts.join(QLatin1Char('\n'));
}

// ==================================================================== sending

bool ASPingbackData::isUnrecognised(const ASPingbackItem& item)
{
    // The reporter is asked about items of the first service alone; items of other services count
    // as recognised.
    return item.sourceName == kPingbackFirstService
        && !ASAdvertManagerImpl::defaultAdvertManager()->firstReporter().recognises(QUrl(item.pingbackStr));
}

void ASPingbackData::postPingbackAdvertPreparedTrack()
{
    for (const auto& index : exposurePingbackIndexList) {
        for (const auto& item : index->pingbackList) {
            if (isUnrecognised(*item)) {
                // Marking the item settles it for good: postPreparedTrack() and
                // postOverPreparedPingbackTrack() both pass over it from now on.
                item->havePosted = true;
                continue;
            }
            // The task holds the item by shared pointer but this object by plain pointer, so it
            // depends on the guard to be dropped when the object goes. Calling this method twice
            // schedules twice, but the second task finds havePosted set and sends nothing.
            platform::Scheduler::shared().schedule(index->time, [this, item] { postPreparedTrack(item); }, m_guard.ref());
        }
    }
}

void ASPingbackData::postPreparedTrack(const ASPingbackItemPtr& item)
{
    if (!item || item->havePosted)
        return;
    // Set before the address is looked at, so an item with an empty address also counts as done
    // and is not tried again.
    item->havePosted = true;
    if (item->pingbackStr.isEmpty())
        return;
    const QUrl address(item->pingbackStr);
    const auto manager = ASAdvertManagerImpl::defaultAdvertManager();
    // The two known services go through their own reporters, the second one by its exposure call;
    // every other name becomes a plain tracking request.
    if (item->sourceName == kPingbackFirstService)
        manager->firstReporter().track(address);
    else if (item->sourceName == kPingbackSecondService)
        manager->secondReporter().exposure(address);
    else
        manager->sendTrackingRequest(address);
}

void ASPingbackData::postPingbackAdvertClickedTrack()
{
    if (!clickPingbackIndex)
        return;
    for (const auto& item : clickPingbackIndex->pingbackList) {
        if (isUnrecognised(*item))
            continue;
        // Although the group built by the constructor has time 0, the send still goes through the
        // scheduler, so a cancel can withdraw it until it runs.
        platform::Scheduler::shared().schedule(clickPingbackIndex->time, [this, item] { postClickedTrack(item); },
                                               m_guard.ref());
    }
}

void ASPingbackData::postClickedTrack(const ASPingbackItemPtr& item)
{
    // havePosted is left alone here, since a later click has to send the same item again.
    if (!item || item->pingbackStr.isEmpty())
        return;
    const QUrl address(item->pingbackStr);
    const auto manager = ASAdvertManagerImpl::defaultAdvertManager();
    if (item->sourceName == kPingbackFirstService)
        manager->firstReporter().track(address);
    else if (item->sourceName == kPingbackSecondService)
        manager->secondReporter().click(address);
    else
        manager->sendTrackingRequest(address);
}

void ASPingbackData::cancelPingbackAdvertTrack()
{
    // Cancelling does not touch havePosted, so withdrawn exposure items still count as unsent and
    // can go out through postOverPreparedPingbackTrack().
    platform::Scheduler::shared().cancelOwner(m_guard.ref());
}

// Scheduled tasks are not cancelled here; they find havePosted set later and return. With groups
// at 0, 5 and 10 seconds and a call at second 6, the last group goes out now and its task at
// second 10 does nothing.
void ASPingbackData::postOverPreparedPingbackTrack()
{
    for (const auto& index : exposurePingbackIndexList) {
        for (const auto& item : index->pingbackList) {
            if (item->havePosted)
                continue;
            if (isUnrecognised(*item)) {
                item->havePosted = true;
                continue;
            }
            postPreparedTrack(item);
        }
    }
}
