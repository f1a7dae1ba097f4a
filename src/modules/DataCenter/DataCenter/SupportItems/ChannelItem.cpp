/*
 * Builds channels with their filter rows and topic columns from dictionaries, writes them back and
 * compares them. A dictionary comes either from the service or from the client's own stored form,
 * which holds more and lays out its filter rows differently. A channel's constructor reads the
 * texts and rows, derives the icon addresses, restores the addresses used last and only then picks
 * the icon files, which needs all of these. The picking consults the permanent cache of
 * ChannelDataManager and moves to a new icon only once its file is there.
 */
#include "modules/DataCenter/DataCenter/SupportItems/ChannelItem.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/DataCenter/DataManager/ChannelDataManager.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestDelegate.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"

#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

using namespace Shortcuts;

namespace {

// Every element as text ("%@" of a non-text); an empty list for a non-array.
QStringList textList(const QVariant& value)
{
    QStringList out;
    if (!isArray(value))
        return out;
    // No element is skipped, so an index in the result is the same index in the source array.
    for (const QVariant& element : value.toList())
        out.append(isString(element) ? element.toString() : descriptionText(element));
    return out;
}

QVariantList toVariantTexts(const QStringList& list)
{
    QVariantList out;
    for (const QString& text : list)
        out.append(text);
    return out;
}

void putIfSet(QVariantMap& dict, const QString& key, const QString& value)
{
    // Only a null text is left out; an empty one is still written under its key.
    if (!value.isNull())
        dict.insert(key, value);
}

bool fileExists(const QString& path)
{
    // An empty path, as cacheFileForUrl gives without a cache, and a folder both count as no file.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The file of the permanent answer cache that holds `url`; null when no
// cache is set or the address is empty.
QString cacheFileForUrl(const QString& url)
{
    NimbCacheDelegate* cache = ChannelDataManager::permanentDataCache();
    if (!cache || url.isEmpty())
        return QString();
    // Having a path does not prove that the answer is stored there; generateImagePaths tests for
    // the file itself.
    return cache->pathToCachedResponseDataForURL(QUrl(url));
}

} // namespace

// ------------------------------------------------------------ ChannelFilterItem

ChannelFilterItem::ChannelFilterItem(const QVariantMap& dict)
{
    filterValue = stringOrEmptyStringForKey(dict, u"cateAlias"_s);
    filterName = stringOrEmptyStringForKey(dict, u"cateName"_s);
    defaultFilterValue = stringOrEmptyStringForKey(dict, u"defaultKeys"_s);
    subFilterNames = textList(dict.value(u"cateValues"_s));
    subFilterValues = textList(dict.value(u"searchKeys"_s));
    // indexOf gives -1 for a value that is not listed, which becomes 0, the first entry. With the
    // keys "1", "2", "3", a default of "3" gives 2 and a default of "9" gives 0. An empty list
    // gives 0 as well, so 0 does not prove that there is an entry.
    defaultIndex = std::max(0, static_cast<int>(subFilterValues.indexOf(defaultFilterValue)));
}

ChannelFilterItemPtr ChannelFilterItem::initWithDictionary(const QVariantMap& dict)
{
    return std::make_shared<ChannelFilterItem>(dict);
}

ChannelFilterItemPtr ChannelFilterItem::initWithSingleDictionary(const QVariantMap& dict)
{
    // Wraps the single name and key into one-element lists in a copy, so that the ordinary
    // constructor can read them. Lists already present under these keys are replaced.
    QVariantMap lists = dict;
    lists.insert(u"cateValues"_s, QVariantList{stringOrEmptyStringForKey(dict, u"cateValue"_s)});
    lists.insert(u"searchKeys"_s, QVariantList{stringOrEmptyStringForKey(dict, u"searchKey"_s)});
    return std::make_shared<ChannelFilterItem>(lists);
}

// defaultIndex is not written, as the constructor finds it again from the default and the search
// keys.
QVariantMap ChannelFilterItem::toDictionary() const
{
    QVariantMap dict;
    putIfSet(dict, u"cateAlias"_s, filterValue);
    putIfSet(dict, u"cateName"_s, filterName);
    dict.insert(u"cateValues"_s, toVariantTexts(subFilterNames));
    dict.insert(u"searchKeys"_s, toVariantTexts(subFilterValues));
    putIfSet(dict, u"defaultKeys"_s, defaultFilterValue);
    return dict;
}

bool ChannelFilterItem::isEqualToFilterItem(const ChannelFilterItem* other) const
{
    return other && filterName == other->filterName && filterValue == other->filterValue
        && defaultFilterValue == other->defaultFilterValue && subFilterNames == other->subFilterNames
        && subFilterValues == other->subFilterValues;
}

// ------------------------------------------------------------ ChannelTopicItem

ChannelTopicItem::ChannelTopicItem(const QVariantMap& dict)
{
    topicName = stringOrEmptyStringForKey(dict, u"name"_s);
    topicLayout = stringOrEmptyStringForKey(dict, u"layout"_s);
    topicID = stringOrEmptyStringForKey(dict, u"columnId"_s);
    topicType = stringOrEmptyStringForKey(dict, u"columnType"_s);
    relativeCid = stringOrEmptyStringForKey(dict, u"reCid"_s);
    jumpCateCode = stringOrEmptyStringForKey(dict, u"jumpCateCode"_s);
    requestUrl = stringOrEmptyStringForKey(dict, u"video_url"_s);

    const qint64 layout = integerValue(topicLayout);
    // Only 3 and 4 are accepted; a layout of "7" becomes "3".
    if (layout < 3 || layout > 4)
        topicLayout = u"3"_s;

    // Must come after the fields are read, because it overrides the jumpCateCode from the
    // dictionary; channelID() then gives 101 for this column.
    if (!EndpointSupport::isTablet() && integerValue(topicID) == 34) {
        jumpCateCode = u"101"_s;
        cateInfo = QVariantMap{{URLEncoding::URLEncodedString(u"area"_s), u"9"_s}};
    }
}

// cateInfo is not stored. When the dictionary is read back, the constructor sets it again from the
// column ID.
QVariantMap ChannelTopicItem::toDictionary() const
{
    QVariantMap dict;
    putIfSet(dict, u"name"_s, topicName);
    putIfSet(dict, u"layout"_s, topicLayout);
    putIfSet(dict, u"columnId"_s, topicID);
    putIfSet(dict, u"reCid"_s, relativeCid);
    putIfSet(dict, u"columnType"_s, topicType);
    putIfSet(dict, u"jumpCateCode"_s, jumpCateCode);
    putIfSet(dict, u"video_url"_s, requestUrl);
    return dict;
}

ChannelTopicItemPtr ChannelTopicItem::copy() const
{
    auto item = std::make_shared<ChannelTopicItem>(*this);
    // The copy drops cateInfo, so a copy of an item that had one does not compare equal to it.
    item->cateInfo.reset();
    return item;
}

bool ChannelTopicItem::isEqualToTopicItem(const ChannelTopicItem* other) const
{
    return other && topicName == other->topicName && topicLayout == other->topicLayout && topicID == other->topicID
        && topicType == other->topicType && relativeCid == other->relativeCid
        && jumpCateCode == other->jumpCateCode && requestUrl == other->requestUrl && cateInfo == other->cateInfo;
}

int ChannelTopicItem::channelID() const
{
    return static_cast<int>(integerValue(jumpCateCode));
}

// ------------------------------------------------------------ ChannelItem

QString ChannelItem::defaultChannelIconUrl()
{
    return platform::Bundle::main().serviceBase() + u"/upload/clientapp/channelicon/default.png"_s;
}

ChannelItem::ChannelItem(const QVariantMap& dict, bool isFromNetWork)
{
    channelName = stringOrEmptyStringForKey(dict, u"name"_s);
    channelID = stringOrEmptyStringForKey(dict, u"cateCode"_s);
    filterUrl = stringOrEmptyStringForKey(dict, u"cate_api"_s);
    channelLayout = stringOrEmptyStringForKey(dict, u"layout"_s);
    channelCid = stringOrEmptyStringForKey(dict, u"cid"_s);

    const QVariant common = dict.value(u"common_cate"_s);
    if (isArray(common)) {
        for (const QVariant& element : common.toList()) {
            const QVariantMap entry = element.toMap();
            // The service sends one value per row, while the stored form has lists. Reading a
            // stored row with the single form would replace its lists with one element each.
            recomFilterItems.append(isFromNetWork ? ChannelFilterItem::initWithSingleDictionary(entry)
                                                  : ChannelFilterItem::initWithDictionary(entry));
        }
    }

    // For a service answer these three stay unset even if it has such keys; they are read from the
    // stored form only.
    if (!isFromNetWork) {
        for (const QVariant& element : arrayForKey(dict, u"topics"_s))
            topicList.append(ChannelTopicItem::initWithDictionary(element.toMap()));
        const QVariant sort = dict.value(u"sort"_s);
        if (isDictionary(sort))
            sortFilterItem = ChannelFilterItem::initWithDictionary(sort.toMap());
        for (const QVariant& element : arrayForKey(dict, u"filters"_s))
            filterItems.append(ChannelFilterItem::initWithDictionary(element.toMap()));
    }

    iconUrlBase = stringOrEmptyStringForKey(dict, u"icon"_s);
    // The fallback goes into iconUrlBase itself, so toDictionary stores it like an icon the
    // service sent.
    if (iconUrlBase.isEmpty())
        iconUrlBase = defaultChannelIconUrl();
    deriveIconUrls();

    for (const QVariant& used : arrayForKey(dict, u"usedIconUrlsKey"_s))
        usedIconUrls.append(isString(used) ? used.toString() : descriptionText(used));

    // Has to run last: with usedIconUrls not yet restored it would take this for a new channel and
    // fall back to the default images.
    generateImagePaths();
}

void ChannelItem::deriveIconUrls()
{
    // Cuts at the first ".png" and drops whatever follows. From "a.png" a tablet gets "a_11.png"
    // and "a_12.png", another device with a screen scale of 2 gets "a_15.png" and "a_16.png", and
    // the rest get "a_0.png" and "a_1.png".
    const qsizetype png = iconUrlBase.indexOf(u".png"_s);
    const QString stem = png < 0 ? iconUrlBase : iconUrlBase.left(png);
    const auto& facts = platform::Device::current().facts();
    int start = 11;
    if (facts.idiom != platform::InterfaceIdiom::Pad)
        start = facts.screenScale == 2.0 ? 15 : 0;
    // arg works on the suffix alone, so a percent sequence in the stem is not taken for a
    // placeholder.
    iconUrls = QStringList{stem + u"_%1.png"_s.arg(start), stem + u"_%1.png"_s.arg(start + 1)};
}

// Picks one file per icon address, in the order new address, address used last, default image. The
// result is true when a choice was made anew, and false when the earlier ones still hold.
bool ChannelItem::generateImagePaths()
{
    const QStringList defaults = ChannelDataManager::getDefaultImagePathForChannelID(channelID);
    // With no record of used icons the defaults are taken and the current addresses noted as used.
    // The next call then finds them unchanged and looks for their files in the cache.
    if (usedIconUrls.isEmpty()) {
        iconImagePaths = defaults;
        usedIconUrls = iconUrls;
        return true;
    }
    bool changed = false;
    QStringList paths;
    QStringList used = usedIconUrls;
    for (qsizetype i = 0; i < iconUrls.size(); ++i) {
        const QString usedUrl = i < used.size() ? used.at(i) : QString();
        const QString newUrl = iconUrls.at(i);
        const QString defaultPath = i < defaults.size() ? defaults.at(i) : u""_s;
        const QString oldPath = !usedUrl.isEmpty() ? cacheFileForUrl(usedUrl) : defaultPath;
        QString newPath;
        // For an unchanged address newPath stays null, so the first two branches below are passed
        // over and oldPath decides.
        if (usedUrl != newUrl)
            newPath = !newUrl.isEmpty() ? cacheFileForUrl(newUrl) : defaultPath;
        // The restored list can be shorter than iconUrls; padding it makes the writes to used[i]
        // below valid.
        while (used.size() <= i)
            used.append(u""_s);

        QString taken;
        // Say "a_15.png" was used and "b_15.png" is new. If b's file is cached, it is taken and
        // noted as used. If only a's is, a stays and nothing changes. If neither is, the default
        // is taken and the used address blanked.
        if (fileExists(newPath) && newPath != oldPath) {
            taken = newPath;
            used[i] = newUrl;
            changed = true;
        } else if (fileExists(newPath)) {
            // Both addresses lead to the same file, so the address is updated without reporting a
            // change.
            taken = newPath;
            used[i] = newUrl;
        } else if (oldPath != newPath && fileExists(oldPath)) {
            taken = oldPath;
        } else {
            taken = defaultPath;
            // With a blank address, the next call takes the default as the old path, so a default
            // file that exists is then kept without another change being reported. The new address
            // is still tried first.
            used[i] = u""_s;
            changed = true;
        }
        // An empty default path keeps its place in the list, so that later paths do not move up;
        // only a null one is left out.
        if (!taken.isNull())
            paths.append(taken);
    }
    iconImagePaths = paths;
    usedIconUrls = used;
    return changed;
}

QString ChannelItem::getFilterUrl() const
{
    return filterUrl + ConfigurationCenter::sharedCenter().getOpenAPIParamsString();
}

QString ChannelItem::getBigWhiteLogoImagePath() const
{
    return iconImagePaths.size() < 5 ? QString() : iconImagePaths.at(4);
}

QVariantMap ChannelItem::toDictionary() const
{
    QVariantMap dict;
    putIfSet(dict, u"cateCode"_s, channelID);
    putIfSet(dict, u"name"_s, channelName);
    putIfSet(dict, u"cate_api"_s, filterUrl);
    putIfSet(dict, u"layout"_s, channelLayout);
    putIfSet(dict, u"cid"_s, channelCid);
    putIfSet(dict, u"icon"_s, iconUrlBase);
    // Stored because it cannot be derived again: without it a restored channel would start over
    // with the default images. iconUrls and iconImagePaths are rebuilt by the constructor.
    dict.insert(u"usedIconUrlsKey"_s, toVariantTexts(usedIconUrls));
    if (sortFilterItem)
        dict.insert(u"sort"_s, sortFilterItem->toDictionary());
    QVariantList filters, common, topics;
    for (const auto& row : filterItems)
        filters.append(row->toDictionary());
    for (const auto& row : recomFilterItems)
        common.append(row->toDictionary());
    for (const auto& column : topicList)
        topics.append(column->toDictionary());
    dict.insert(u"filters"_s, filters);
    dict.insert(u"common_cate"_s, common);
    dict.insert(u"topics"_s, topics);
    return dict;
}

bool ChannelItem::isBasicInfoEqualToChannelItem(const ChannelItem* other) const
{
    // Topics, sort, filters and used icons are left out of the comparison. A service answer does
    // not fill the first three, so comparing them would make it differ from a stored channel that
    // has them. The size test also keeps the index loop below within both lists.
    if (!other || channelName != other->channelName || channelID != other->channelID || filterUrl != other->filterUrl
        || iconUrlBase != other->iconUrlBase || channelLayout != other->channelLayout
        || channelCid != other->channelCid || recomFilterItems.size() != other->recomFilterItems.size())
        return false;
    for (qsizetype i = 0; i < recomFilterItems.size(); ++i)
        if (!recomFilterItems.at(i)->isEqualToFilterItem(other->recomFilterItems.at(i).get()))
            return false;
    return true;
}
