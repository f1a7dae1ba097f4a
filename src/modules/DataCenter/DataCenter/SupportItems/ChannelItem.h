#pragma once
// The service's channel configuration: a channel (ChannelItem) with its
// columns (ChannelTopicItem) and filter rows (ChannelFilterItem). Built from
// the open API's answers or from the stored channel list, written back in
// the stored form, and compared with each other to detect server changes.
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

class ChannelItem;
class ChannelTopicItem;
class ChannelFilterItem;
using ChannelItemPtr = std::shared_ptr<ChannelItem>;
using ChannelTopicItemPtr = std::shared_ptr<ChannelTopicItem>;
using ChannelFilterItemPtr = std::shared_ptr<ChannelFilterItem>;
using ChannelList = QList<ChannelItemPtr>;
using ChannelTopicList = QList<ChannelTopicItemPtr>;
using ChannelFilterList = QList<ChannelFilterItemPtr>;

// One filter row of a channel, or its sort row (filterValue "o").
class ChannelFilterItem {
public:
    ChannelFilterItem() = default;
    // The stored form, or an open-API "categorys" entry.
    explicit ChannelFilterItem(const QVariantMap& dict);
    static ChannelFilterItemPtr initWithDictionary(const QVariantMap& dict);
    // A recommended filter with a single "cateValue" and "searchKey".
    static ChannelFilterItemPtr initWithSingleDictionary(const QVariantMap& dict);

    QVariantMap toDictionary() const;
    ChannelFilterItemPtr copy() const { return std::make_shared<ChannelFilterItem>(*this); }
    bool isEqualToFilterItem(const ChannelFilterItem* other) const;

    QString filterName;
    QString filterValue;
    QStringList subFilterNames;
    QStringList subFilterValues;
    QString defaultFilterValue;
    int defaultIndex = 0;
};

// One column of a channel page.
class ChannelTopicItem {
public:
    ChannelTopicItem() = default;
    explicit ChannelTopicItem(const QVariantMap& dict);
    static ChannelTopicItemPtr initWithDictionary(const QVariantMap& dict) { return std::make_shared<ChannelTopicItem>(dict); }

    QVariantMap toDictionary() const;
    // The seven texts; cateInfo is not copied.
    ChannelTopicItemPtr copy() const;
    bool isEqualToTopicItem(const ChannelTopicItem* other) const;

    // jumpCateCode as an integer.
    int channelID() const;
    void setChannelID(int id) { jumpCateCode = QString::number(id); }

    QString topicName;
    QString topicLayout;
    QString topicID;
    QString topicType;
    QString relativeCid;
    QString jumpCateCode;
    QString requestUrl;
    std::optional<QVariantMap> cateInfo;
};

// One channel.
class ChannelItem {
public:
    ChannelItem() = default;
    // isFromNetWork: an open-API "cateCodes" entry (YES) or a stored entry (NO).
    ChannelItem(const QVariantMap& dict, bool isFromNetWork);
    static ChannelItemPtr initWithDictionary(const QVariantMap& dict, bool isFromNetWork)
    {
        return std::make_shared<ChannelItem>(dict, isFromNetWork);
    }

    QVariantMap toDictionary() const;
    // The same field values; lists and rows are shared, not copied.
    ChannelItemPtr copy() const { return std::make_shared<ChannelItem>(*this); }
    bool isBasicInfoEqualToChannelItem(const ChannelItem* other) const;
    // Chooses the icon files to show; answers whether the choice changed.
    bool generateImagePaths();
    // filterUrl directly followed by the common open-API query text.
    QString getFilterUrl() const;
    // The big white logo (element 4 of iconImagePaths); a null path while
    // there are fewer than five paths.
    QString getBigWhiteLogoImagePath() const;

    // The icon address shown when the service gives none.
    static QString defaultChannelIconUrl();

    QString channelName;
    QString channelID;
    ChannelFilterItemPtr sortFilterItem;
    ChannelFilterList filterItems;
    ChannelFilterList recomFilterItems;
    ChannelTopicList topicList;
    QString channelLayout;
    QString channelCid;
    QString iconUrlBase;
    QStringList iconImagePaths;
    QStringList usedIconUrls;
    QStringList iconUrls;
    QString filterUrl;
    QString ugc;

private:
    void deriveIconUrls();
};

Q_DECLARE_METATYPE(ChannelItemPtr)
Q_DECLARE_METATYPE(ChannelTopicItemPtr)
Q_DECLARE_METATYPE(ChannelFilterItemPtr)

// Lists of model pointers inside QVariant results ("channelList" and so on).
template <class T>
QVariantList toVariantList(const QList<std::shared_ptr<T>>& list)
{
    QVariantList out;
    for (const auto& item : list)
        out.append(QVariant::fromValue(item));
    return out;
}
template <class T>
QList<std::shared_ptr<T>> fromVariantList(const QVariant& value)
{
    QList<std::shared_ptr<T>> out;
    for (const QVariant& element : value.toList())
        if (auto item = element.value<std::shared_ptr<T>>())
            out.append(item);
    return out;
}
