#include "modules/DataCenter/DataCenter/SupportItems/ChannelItem.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataManager/ChannelDataManager.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestDelegate.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"

#include <QFileInfo>
#include <QUrl>

using namespace Shortcuts;

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

bool isTablet()
{
    return platform::Device::current().facts().idiom == platform::InterfaceIdiom::Pad;
}

// Every element as text ("%@" of a non-text); an empty list for a non-array.
QStringList textList(const QVariant& value)
{
    QStringList out;
    if (!isArray(value))
        return out;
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
    if (!value.isNull())
        dict.insert(key, value);
}

bool fileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The file of the permanent answer cache that holds `url`; null when no
// cache is set or the address is empty.
QString cacheFileForUrl(const QString& url)
{
    NimbCacheDelegate* cache = ChannelDataManager::permanentDataCache();
    if (!cache || url.isEmpty())
        return QString();
    return cache->pathToCachedResponseDataForURL(QUrl(url));
}

} // namespace

// ------------------------------------------------------------ ChannelFilterItem

ChannelFilterItem::ChannelFilterItem(const QVariantMap& dict)
{
    filterValue = stringOrEmptyStringForKey(dict, S("cateAlias"));
    filterName = stringOrEmptyStringForKey(dict, S("cateName"));
    defaultFilterValue = stringOrEmptyStringForKey(dict, S("defaultKeys"));
    subFilterNames = textList(dict.value(S("cateValues")));
    subFilterValues = textList(dict.value(S("searchKeys")));
    defaultIndex = std::max(0, static_cast<int>(subFilterValues.indexOf(defaultFilterValue)));
}

ChannelFilterItemPtr ChannelFilterItem::initWithDictionary(const QVariantMap& dict)
{
    return std::make_shared<ChannelFilterItem>(dict);
}

ChannelFilterItemPtr ChannelFilterItem::initWithSingleDictionary(const QVariantMap& dict)
{
    QVariantMap lists = dict;
    lists.insert(S("cateValues"), QVariantList{stringOrEmptyStringForKey(dict, S("cateValue"))});
    lists.insert(S("searchKeys"), QVariantList{stringOrEmptyStringForKey(dict, S("searchKey"))});
    return std::make_shared<ChannelFilterItem>(lists);
}

QVariantMap ChannelFilterItem::toDictionary() const
{
    QVariantMap dict;
    putIfSet(dict, S("cateAlias"), filterValue);
    putIfSet(dict, S("cateName"), filterName);
    dict.insert(S("cateValues"), toVariantTexts(subFilterNames));
    dict.insert(S("searchKeys"), toVariantTexts(subFilterValues));
    putIfSet(dict, S("defaultKeys"), defaultFilterValue);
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
    topicName = stringOrEmptyStringForKey(dict, S("name"));
    topicLayout = stringOrEmptyStringForKey(dict, S("layout"));
    topicID = stringOrEmptyStringForKey(dict, S("columnId"));
    topicType = stringOrEmptyStringForKey(dict, S("columnType"));
    relativeCid = stringOrEmptyStringForKey(dict, S("reCid"));
    jumpCateCode = stringOrEmptyStringForKey(dict, S("jumpCateCode"));
    requestUrl = stringOrEmptyStringForKey(dict, S("video_url"));

    const qint64 layout = integerValue(topicLayout);
    if (layout < 3 || layout > 4)
        topicLayout = S("3");

    if (!isTablet() && integerValue(topicID) == 34) {
        jumpCateCode = S("101");
        cateInfo = QVariantMap{{URLEncoding::URLEncodedString(S("area")), S("9")}};
    }
}

QVariantMap ChannelTopicItem::toDictionary() const
{
    QVariantMap dict;
    putIfSet(dict, S("name"), topicName);
    putIfSet(dict, S("layout"), topicLayout);
    putIfSet(dict, S("columnId"), topicID);
    putIfSet(dict, S("reCid"), relativeCid);
    putIfSet(dict, S("columnType"), topicType);
    putIfSet(dict, S("jumpCateCode"), jumpCateCode);
    putIfSet(dict, S("video_url"), requestUrl);
    return dict;
}

ChannelTopicItemPtr ChannelTopicItem::copy() const
{
    auto item = std::make_shared<ChannelTopicItem>(*this);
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
    return platform::Bundle::main().serviceBase() + S("/upload/clientapp/channelicon/default.png");
}

ChannelItem::ChannelItem(const QVariantMap& dict, bool isFromNetWork)
{
    channelName = stringOrEmptyStringForKey(dict, S("name"));
    channelID = stringOrEmptyStringForKey(dict, S("cateCode"));
    filterUrl = stringOrEmptyStringForKey(dict, S("cate_api"));
    channelLayout = stringOrEmptyStringForKey(dict, S("layout"));
    channelCid = stringOrEmptyStringForKey(dict, S("cid"));

    const QVariant common = dict.value(S("common_cate"));
    if (isArray(common)) {
        for (const QVariant& element : common.toList()) {
            const QVariantMap entry = element.toMap();
            recomFilterItems.append(isFromNetWork ? ChannelFilterItem::initWithSingleDictionary(entry)
                                                  : ChannelFilterItem::initWithDictionary(entry));
        }
    }

    if (!isFromNetWork) {
        for (const QVariant& element : arrayForKey(dict, S("topics")))
            topicList.append(ChannelTopicItem::initWithDictionary(element.toMap()));
        const QVariant sort = dict.value(S("sort"));
        if (isDictionary(sort))
            sortFilterItem = ChannelFilterItem::initWithDictionary(sort.toMap());
        for (const QVariant& element : arrayForKey(dict, S("filters")))
            filterItems.append(ChannelFilterItem::initWithDictionary(element.toMap()));
    }

    iconUrlBase = stringOrEmptyStringForKey(dict, S("icon"));
    if (iconUrlBase.isEmpty())
        iconUrlBase = defaultChannelIconUrl();
    deriveIconUrls();

    for (const QVariant& used : arrayForKey(dict, S("usedIconUrlsKey")))
        usedIconUrls.append(isString(used) ? used.toString() : descriptionText(used));

    generateImagePaths();
}

void ChannelItem::deriveIconUrls()
{
    const qsizetype png = iconUrlBase.indexOf(S(".png"));
    const QString stem = png < 0 ? iconUrlBase : iconUrlBase.left(png);
    const auto& facts = platform::Device::current().facts();
    int start = 11;
    if (facts.idiom != platform::InterfaceIdiom::Pad)
        start = facts.screenScale == 2.0 ? 15 : 0;
    iconUrls = QStringList{stem + S("_%1.png").arg(start), stem + S("_%1.png").arg(start + 1)};
}

bool ChannelItem::generateImagePaths()
{
    const QStringList defaults = ChannelDataManager::getDefaultImagePathForChannelID(channelID);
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
        const QString defaultPath = i < defaults.size() ? defaults.at(i) : S("");
        const QString oldPath = !usedUrl.isEmpty() ? cacheFileForUrl(usedUrl) : defaultPath;
        QString newPath;
        if (usedUrl != newUrl)
            newPath = !newUrl.isEmpty() ? cacheFileForUrl(newUrl) : defaultPath;
        while (used.size() <= i)
            used.append(S(""));

        QString taken;
        if (fileExists(newPath) && newPath != oldPath) {
            taken = newPath;
            used[i] = newUrl;
            changed = true;
        } else if (fileExists(newPath)) {
            taken = newPath;
            used[i] = newUrl;
        } else if (oldPath != newPath && fileExists(oldPath)) {
            taken = oldPath;
        } else {
            taken = defaultPath;
            used[i] = S("");
            changed = true;
        }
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
    putIfSet(dict, S("cateCode"), channelID);
    putIfSet(dict, S("name"), channelName);
    putIfSet(dict, S("cate_api"), filterUrl);
    putIfSet(dict, S("layout"), channelLayout);
    putIfSet(dict, S("cid"), channelCid);
    putIfSet(dict, S("icon"), iconUrlBase);
    dict.insert(S("usedIconUrlsKey"), toVariantTexts(usedIconUrls));
    if (sortFilterItem)
        dict.insert(S("sort"), sortFilterItem->toDictionary());
    QVariantList filters, common, topics;
    for (const auto& row : filterItems)
        filters.append(row->toDictionary());
    for (const auto& row : recomFilterItems)
        common.append(row->toDictionary());
    for (const auto& column : topicList)
        topics.append(column->toDictionary());
    dict.insert(S("filters"), filters);
    dict.insert(S("common_cate"), common);
    dict.insert(S("topics"), topics);
    return dict;
}

bool ChannelItem::isBasicInfoEqualToChannelItem(const ChannelItem* other) const
{
    if (!other || channelName != other->channelName || channelID != other->channelID || filterUrl != other->filterUrl
        || iconUrlBase != other->iconUrlBase || channelLayout != other->channelLayout
        || channelCid != other->channelCid || recomFilterItems.size() != other->recomFilterItems.size())
        return false;
    for (qsizetype i = 0; i < recomFilterItems.size(); ++i)
        if (!recomFilterItems.at(i)->isEqualToFilterItem(other->recomFilterItems.at(i).get()))
            return false;
    return true;
}
