// Channel, column, filter and home-page module models.
#include "MemoryResponseCache.h"
#include "modules/DataCenter/DataCenter/SupportItems/ChannelItem.h"
#include "modules/DataCenter/DataCenter/SupportItems/ModualItem.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataManager/ChannelDataManager.h"
#include "platform/foundation/Bundle.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Stored icon files under a folder of the test, by address.
class FileIconCache : public MemoryResponseCache {
public:
    // Takes the folder the icon files go to. A path exists as text for any address, but the file
    // is there only after `put`, which is how a test decides what counts as downloaded.
    explicit FileIconCache(QString folder) : m_folder(std::move(folder)) {}
    QString pathToCachedResponseDataForURL(const QUrl& url) override
    {
        // The name comes from a hash of the address, which gives the same result throughout one
        // run, so `put` and a later lookup arrive at the same file.
        return QDir(m_folder).filePath(QString::number(qHash(url.toString())) + ".png");
    }
    // Returns nothing because ASSERT_TRUE can only be used in a void function.
    void put(const QString& url)
    {
        QFile file(pathToCachedResponseDataForURL(QUrl(url)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
    }

private:
    QString m_folder;
};

TEST(ChannelModels, OpenApiChannelIconsColumnsAndStoredForm)
{
    testing_support::TemporaryHome home;
    auto channel = ChannelItem::initWithDictionary(
        {{"cateCode", "100"}, {"name", "电影"}, {"layout", "1"}, {"icon", "http://127.0.0.1/icons/b.png"},
         {"common_cate", QVariantList{QVariantMap{{"cateValue", "最新"}, {"searchKey", "new"}}}}},
        true);
    // One address gives two: the suffixes _11 and _12 go in before the extension, so b.png becomes
    // b_11.png and b_12.png.
    EXPECT_EQ(channel->iconUrls, (QStringList{"http://127.0.0.1/icons/b_11.png", "http://127.0.0.1/icons/b_12.png"}));
    EXPECT_TRUE(channel->topicList.isEmpty());
    EXPECT_TRUE(channel->filterItems.isEmpty());
    // No icon has been downloaded, so the paths are the first five of the channel's default
    // images.
    EXPECT_EQ(channel->iconImagePaths, ChannelDataManager::getDefaultImagePathForChannelID("100").mid(0, 5));
    EXPECT_TRUE(channel->iconImagePaths.at(0).endsWith("Channel-Icon-Movie-Nomal@2x.png"));
    ASSERT_EQ(channel->recomFilterItems.size(), 1);
    // The value sent in a search comes from "searchKey", not from the text shown to the user in
    // "cateValue".
    EXPECT_EQ(channel->recomFilterItems[0]->subFilterValues, QStringList{"new"});

    // Without "icon" the default address is kept and stored.
    auto plain = ChannelItem::initWithDictionary({{"cateCode", "7"}}, true);
    EXPECT_EQ(plain->toDictionary().value("icon").toString(), ChannelItem::defaultChannelIconUrl());
    const QVariantMap stored = channel->toDictionary();
    for (const char* key : {"filters", "common_cate", "topics", "usedIconUrlsKey"})
        EXPECT_TRUE(stored.contains(key)) << key;
    // The flag is false for the stored form and true for the service's form above; the two are
    // read differently, yet must give equal basic information.
    auto restored = ChannelItem::initWithDictionary(stored, false);
    EXPECT_TRUE(restored->isBasicInfoEqualToChannelItem(channel.get()));
    // The layout is part of the basic information, so changing it alone makes the items differ.
    restored->channelLayout = "2";
    EXPECT_FALSE(restored->isBasicInfoEqualToChannelItem(channel.get()));

    // Columns: the layout is 3 or 4.
    for (const auto& [layout, expected] : std::vector<std::pair<QString, QString>>{{"5", "3"}, {"", "3"}, {"4", "4"}})
        EXPECT_EQ(ChannelTopicItem(QVariantMap{{"layout", layout}}).topicLayout, expected);
    const QVariantMap column{{"name", "n"}, {"columnId", "34"}, {"video_url", "http://127.0.0.1/v?"}};
    EXPECT_TRUE(ChannelTopicItem(column).isEqualToTopicItem(ChannelTopicItem::initWithDictionary(column).get()));

    // Filters: the default index and the filter address.
    const QVariantMap row{{"searchKeys", QVariantList{"1", "2", "3"}}, {"defaultKeys", "3"}, {"cateValues", QVariantList{1, 2}}};
    // The default is given as a key, not a position: "3" is the third of the search keys, hence
    // index 2. The numbers in "cateValues" become texts.
    EXPECT_EQ(ChannelFilterItem(row).defaultIndex, 2);
    EXPECT_EQ(ChannelFilterItem(row).subFilterNames, (QStringList{"1", "2"}));
    QVariantMap other = row;
    other["defaultKeys"] = "9";
    // "9" is not among the search keys, so the index falls back to the first entry.
    EXPECT_EQ(ChannelFilterItem(other).defaultIndex, 0);
    channel->filterUrl = "http://127.0.0.1/filters?";
    EXPECT_TRUE(channel->getFilterUrl().startsWith("http://127.0.0.1/filters?api_key="));
}

TEST(ChannelModels, DownloadedIconsAreUsedOnceTheyExist)
{
    testing_support::TemporaryHome home;
    FileIconCache cache(home.path());
    ChannelDataManager::setPermanentDataCache(&cache);
    const QString a11 = "http://127.0.0.1/a_11.png", a12 = "http://127.0.0.1/a_12.png";
    cache.put(a11);
    cache.put(a12);
    auto channel = ChannelItem::initWithDictionary(
        {{"cateCode", "101"}, {"icon", "http://127.0.0.1/a.png"}, {"usedIconUrlsKey", QVariantList{a11, a12}}}, false);
    // With both files present the used addresses from the stored form decide the paths, in the
    // same order.
    EXPECT_EQ(channel->iconImagePaths, (QStringList{cache.pathToCachedResponseDataForURL(QUrl(a11)),
                                                    cache.pathToCachedResponseDataForURL(QUrl(a12))}));
    // The result tells whether a path changed. Nothing was downloaded since the item was made, so
    // it is false.
    EXPECT_FALSE(channel->generateImagePaths());

    // A changed address keeps the old file until the new one is downloaded.
    channel->iconUrlBase = "http://127.0.0.1/c.png";
    channel->iconUrls = {"http://127.0.0.1/c_11.png", "http://127.0.0.1/c_12.png"};
    EXPECT_FALSE(channel->generateImagePaths());
    EXPECT_EQ(channel->iconImagePaths.at(0), cache.pathToCachedResponseDataForURL(QUrl(a11)));
    cache.put("http://127.0.0.1/c_11.png");
    // Each icon is replaced by itself. The first moves to c_11.png, while the second keeps
    // a_12.png because c_12.png has no file yet.
    EXPECT_TRUE(channel->generateImagePaths());
    EXPECT_EQ(channel->iconImagePaths.at(0), cache.pathToCachedResponseDataForURL(QUrl("http://127.0.0.1/c_11.png")));
    EXPECT_EQ(channel->usedIconUrls.at(0), "http://127.0.0.1/c_11.png");
    EXPECT_EQ(channel->usedIconUrls.at(1), a12);
    // The cache is a local object, so the pointer is taken back before it goes out of scope.
    ChannelDataManager::setPermanentDataCache(nullptr);
}

TEST(ModualItems, ConversionRotationAndEquality)
{
    // A text and a number convert alike; a value that is neither, such as a list, gives 0.
    for (const auto& [value, expected] : std::vector<std::pair<QVariant, unsigned>>{
             {QVariant("3"), 3u}, {QVariant(3), 3u}, {QVariant(QVariantList{3}), 0u}})
        EXPECT_EQ(ModualItem(QVariantMap{{"modelTypeId", value}}).modualID(), expected);

    // The three entries give the action as text, as a number and as a list, so that moving the
    // poster index also covers the conversion.
    const QVariantList entries{QVariantMap{{"action", "7"}, {"bigPic", "b1"}, {"smallPic", "s1"}},
                               QVariantMap{{"action", 8}, {"bigPic", "b2"}, {"smallPic", "s2"}},
                               QVariantMap{{"action", QVariantList{}}, {"bigPic", "b3"}, {"smallPic", "s3"}}};
    const QVariantMap dict{{"modelTypeId", 1}, {"catecode", "100"}, {"jumpUrl", "j"}, {"agreement", "a"},
                           {"name", "m"}, {"modelDetails", entries}};
    ModualItem module(dict);
    module.setBigPosterPriority(true);
    EXPECT_EQ(module.getModualCurrActionID(), 7);
    module.currPosterIndex = 2;
    EXPECT_EQ(module.getModualCurrActionID(), 0);
    // From index 2, the last of three entries, the next step wraps round to 0.
    module.updateCurrPosterIndex();
    EXPECT_EQ(module.currPosterIndex, 0);
    module.currPosterIndex = 7;
    // Index 7 is past the end. Asking for the poster puts the index back to 0 as a side effect and
    // answers with the first entry.
    EXPECT_EQ(module.getCurrPosterURL(), "b1");
    EXPECT_EQ(module.currPosterIndex, 0);

    ModualItem same(dict);
    same.setBigPosterPriority(true);
    EXPECT_TRUE(module.isEqual(&same));
    // Made with the priority flag the module has no agreement: never equal.
    ModualItem flagged(dict, true), flaggedToo(dict, true);
    EXPECT_EQ(flagged.getCurrPosterURL(), "b1");
    EXPECT_FALSE(flagged.isEqual(&flaggedToo));
    flagged.setBigPosterPriority(false);
    // The entries do have small pictures, but a module made with the flag answers a null address
    // once the big ones are no longer preferred.
    EXPECT_TRUE(flagged.getCurrPosterURL().isNull());

    ModualItem noEntries(QVariantMap{{"modelDetails", "x"}});
    // Details that are not a list leave the pointer null instead of an empty list, and the action
    // lookup has to cope with that.
    EXPECT_FALSE(noEntries.arrModualDetailItems);
    EXPECT_EQ(noEntries.getModualCurrActionID(), 0);
}

} // namespace
