// Favourite and subscription records: list entries turned into local-copy
// and album dictionaries, keyed archiving of both favourite records (our
// own archive writer), and the news state of a subscribed album.
#include "modules/UserCenter/UserCenter/FavoriteItem.h"
#include "modules/UserCenter/UserCenter/SubscribeItem.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "platform/foundation/KeyedArchive.h"

#include <gtest/gtest.h>

namespace {

using platform::keyed::ArchiveReader;
using platform::keyed::ArchiveWriter;

// One full list entry as the service would send it. "vid" is text and "video_url" is the key for
// the address, because the tests check how both are converted; "isVideo" false marks it as an
// album.
QVariantMap favouriteRecordsEntry()
{
    return {{"sid", 42},         {"favorid", 3},          {"vid", "4201"},         {"video_url", "http://v/1.m3u8"},
            {"videoType", 2},     {"video_big_pic", "big"}, {"hor_big_pic", "hor"},  {"albumTitle", "长安十二时辰"},
            {"sub_title", "第1集"}, {"tv_name", "第1集 开端"}, {"isVideo", false},      {"director", "导演"},
            {"tv_year", "2019"},  {"area", "内地"},         {"vcount", 5},           {"totalSet", 20},
            {"tv_score", 8.5},    {"cid", 2},              {"cateCode", "101"},     {"tip", "更新至5集"},
            {"fee", 1},           {"vTV_IS_DOWNLOAD", 1},  {"orgCode", 9},          {"yms", QVariantMap{{"2019", 6}}}};
}

TEST(FavouriteRecords, ListEntryToLocalCopyAndBack)
{
    const FavoriteItemPtr item = FavoriteItem::initWithDictionary(favouriteRecordsEntry());
    EXPECT_EQ(item->aid, 42);
    // The text "4201" has to be read as a number.
    EXPECT_EQ(item->vid, 4201);
    // "isCategoryItem" is the opposite of "isVideo", which is false in the entry.
    EXPECT_TRUE(item->isCategoryItem);
    EXPECT_TRUE(item->fee);
    EXPECT_FLOAT_EQ(item->score, 8.5f);

    // The local copy uses other keys than the entry: the address moves from "video_url" to "url",
    // "area" is dropped, and the counts 5 and 20 are joined into the text "5/20".
    const QVariantMap local = item->convertToDictionary();
    EXPECT_EQ(local.value("url").toString(), "http://v/1.m3u8");
    EXPECT_FALSE(local.contains("video_url"));
    EXPECT_FALSE(local.contains("area"));
    EXPECT_EQ(local.value("isVideo").toBool(), false);
    EXPECT_EQ(local.value("tipNum").toString(), "5/20");
    EXPECT_EQ(local.value("fee").toInt(), 1);
    // The album title does not end with "集": it stands for the subtitle.
    EXPECT_EQ(local.value("sub_title").toString(), "长安十二时辰");

    // Reads the local copy with the same method that reads list entries, then converts it again,
    // so that a key lost or changed on the way shows up.
    const FavoriteItemPtr back = FavoriteItem::initWithDictionary(local);
    const QVariantMap again = back->convertToDictionary();
    for (auto it = local.begin(); it != local.end(); ++it) {
        // "url" is left out of the comparison because the reader does not take the address from
        // that key. For other keys, a missing one gives an invalid value and fails here.
        if (it.key() != "url") {
            EXPECT_EQ(again.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
    EXPECT_FALSE(again.contains("url"));
    // The loop only looks for keys of the first dictionary; the size shows that the second has no
    // extra ones, "url" being the one that is gone.
    EXPECT_EQ(again.size(), local.size() - 1);
    EXPECT_TRUE(back->videoURL.isEmpty());
    // The first conversion wrote the album title as "sub_title", so the title read back is no
    // longer "第1集".
    EXPECT_EQ(back->title, "长安十二时辰");
}

TEST(FavouriteRecords, ConversionsTable)
{
    // Each row builds a record from just the keys it names and looks at a single key of one of the
    // two dictionaries, so the rest of the record keeps its defaults.
    struct Case {
        const char* what;
        QVariantMap entry;
        const char* key;
        bool album; // the album dictionary, else the local copy
        QVariant expected; // invalid: the key is absent
    };
    // Counts of 5 and 20 give "5/20", but a count of 0 puts the total first, "12/0", and a
    // negative count leaves the key out. A "cid" of 0 becomes 1. A "cid" of 7 gets the category
    // code 106 only when it has no code of its own: "106;2" stays as it is, and "cid" 2 gets none.
    // The vertical picture is the variety one if there is one, else the big one.
    const Case cases[] = {
        {"0 of 12", {{"vcount", 0}, {"totalSet", 12}}, "tipNum", false, "12/0"},
        {"5 of 20", {{"vcount", 5}, {"totalSet", 20}}, "tipNum", false, "5/20"},
        {"negative count", {{"vcount", -1}, {"totalSet", 12}}, "tipNum", false, QVariant()},
        {"title ending 集", {{"albumTitle", "第2集"}, {"sub_title", "小标题"}}, "sub_title", false, "小标题"},
        {"video", {{"isVideo", true}}, "isVideo", false, true},
        {"cid 0", {{"cid", 0}}, "cid", true, 1},
        {"cid 7 empty code", {{"cid", 7}, {"cateCode", ""}}, "cateCode", true, 106},
        {"cid 7 with code", {{"cid", 7}, {"cateCode", "106;2"}}, "cateCode", true, "106;2"},
        {"cid 2 no code", {{"cid", 2}}, "cateCode", true, QVariant()},
        {"tip", {{"tip", "更新至5集"}}, "tip", true, ""},
        {"album type", {{"isVideo", false}}, "type", true, true},
        {"video type", {{"isVideo", true}}, "type", true, false},
        {"vertical from big", {{"video_big_pic", "big"}}, "ver_big_pic", true, "big"},
        {"vertical from variety", {{"video_big_pic", "big"}, {"verBigPic", "var"}}, "ver_big_pic", true, "var"},
        {"no vid", {{"vid", 0}}, "vid", true, QVariant()},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as all rows share the same checks below.
        SCOPED_TRACE(c.what);
        const FavoriteItemPtr item = FavoriteItem::initWithDictionary(c.entry);
        const QVariantMap out = c.album ? item->convertToVideoAlbumDict() : item->convertToDictionary();
        if (!c.expected.isValid()) {
            EXPECT_FALSE(out.contains(c.key));
            continue;
        }
        // Must come before the value is read: a missing key would read as false or as empty text,
        // and rows that expect just that, such as "tip" and "video type", would pass wrongly.
        ASSERT_TRUE(out.contains(c.key));
        // Values other than booleans are compared as text, so the table need not match the stored
        // number type: 106 and "106" are equal here.
        if (c.expected.typeId() == QMetaType::Bool)
            EXPECT_EQ(out.value(c.key).toBool(), c.expected.toBool());
        else
            EXPECT_EQ(out.value(c.key).toString(), c.expected.toString());
    }
    // The album made from the dictionary.
    const auto album = FavoriteItem::initWithDictionary(favouriteRecordsEntry())->convertToVideoAlbum();
    ASSERT_TRUE(album);
    EXPECT_EQ(album->aid, 42);
    EXPECT_EQ(album->cid(), 2);
    // Two records of one album are the same favourite.
    EXPECT_TRUE(*FavoriteItem::initWithDictionary({{"sid", 8}, {"favorid", 1}})
                == *FavoriteItem::initWithDictionary({{"sid", 8}, {"favorid", 2}}));
}

TEST(FavouriteRecords, KeyedArchiveRoundTrip)
{
    FavouriteItem logged;
    logged.aid = 42;
    logged.videoURL = "http://v/1.m3u8";
    logged.videoUltraURL = "http://v/1-hd.m3u8";
    logged.albumTitle = "专辑";
    logged.score = 7.5f;
    // Set to 0 because a record without this key decodes as 1; a lost value would otherwise go
    // unnoticed.
    logged.isDownloadable = 0;
    logged.fee = true;
    logged.varietyChina_periodicals = {{"2019", QVariantList{5, 6}}};
    const FavoriteItemPtr listed = FavoriteItem::initWithDictionary(favouriteRecordsEntry());

    ArchiveWriter writer;
    // Each record adds itself to the writer and returns a reference, which has a meaning only
    // within that writer. The array keeps their order, so items[0] is the logged-out record and
    // items[1] the listed one.
    const auto root = writer.addArray({logged.encodeWithCoder(writer), listed->encodeWithCoder(writer)});
    // The same root is written in both formats, and the reader is not told which one it gets.
    for (const auto format : {platform::plist::Format::Binary, platform::plist::Format::Xml}) {
        const auto data = writer.data(root, format);
        ASSERT_TRUE(data);
        const auto reader = ArchiveReader::fromData(*data);
        ASSERT_TRUE(reader);
        const auto items = reader->arrayItems(reader->root());
        ASSERT_EQ(items.size(), 2);
        // The two class names differ by one letter and belong to different types, so each object
        // must be decoded by its own class.
        EXPECT_EQ(reader->className(items[0]), "FavouriteItem");
        EXPECT_EQ(reader->className(items[1]), "FavoriteItem");
        const FavouriteItemPtr a = FavouriteItem::initWithCoder(*reader, items[0]);
        EXPECT_EQ(a->aid, 42);
        EXPECT_EQ(a->videoUltraURL, "http://v/1-hd.m3u8");
        EXPECT_EQ(a->albumTitle, "专辑");
        EXPECT_FLOAT_EQ(a->score, 7.5f);
        EXPECT_EQ(a->isDownloadable, 0);
        EXPECT_TRUE(a->fee);
        EXPECT_EQ(a->varietyChina_periodicals, logged.varietyChina_periodicals);
        const FavoriteItemPtr b = FavoriteItem::initWithCoder(*reader, items[1]);
        EXPECT_EQ(b->aid, 42);
        EXPECT_EQ(b->videoTitle, "第1集 开端");
        EXPECT_TRUE(b->isCategoryItem);
        EXPECT_EQ(b->cateCode, "101");
        EXPECT_EQ(b->originalCode, 9);
    }
}

TEST(FavouriteRecords, ArchiveDecodeDefaults)
{
    // A record with only an album id, and one whose score was stored as an integer.
    ArchiveWriter writer;
    // The coders are filled by hand, since encoding a real record would write the keys that must
    // be missing here.
    auto bare = writer.coder();
    bare.encodeInt("aid", 5);
    auto counted = writer.coder();
    counted.encodeInt("aid", 6);
    counted.encodeInt("score", 8);
    // The class chain as a keyed archive stores it, the object's own class first.
    const QStringList classes{"FavouriteItem", "NSObject"};
    const auto root = writer.addArray({writer.addObject(classes, bare), writer.addObject(classes, counted)});
    const auto reader = ArchiveReader::fromData(*writer.data(root));
    ASSERT_TRUE(reader);
    const auto items = reader->arrayItems(reader->root());
    ASSERT_EQ(items.size(), 2);
    const FavouriteItemPtr first = FavouriteItem::initWithCoder(*reader, items[0]);
    // Missing keys have defaults of their own: 1 for "isDownloadable", 0 for the score and a null
    // string for the address. A null string is stricter than an empty one, which isNull() would
    // not accept.
    EXPECT_EQ(first->isDownloadable, 1);
    EXPECT_FLOAT_EQ(first->score, 0.0f);
    EXPECT_TRUE(first->videoURL.isNull());
    EXPECT_FLOAT_EQ(FavouriteItem::initWithCoder(*reader, items[1])->score, 8.0f);

    // What is no keyed archive, or refers outside its objects, reads as nothing.
    EXPECT_FALSE(ArchiveReader::fromData("not a plist"));
    // This one is a valid property list, but its top level is an array and not an archive's
    // dictionary.
    EXPECT_FALSE(ArchiveReader::fromData(*platform::plist::serialize(QVariantList{1, 2})));
    // Starts from a good archive and changes only the top reference, so that it points to object
    // 999, far past the few objects stored.
    QVariantMap broken = writer.archive(root);
    broken.insert("$top", QVariantMap{{"root", QVariantMap{{"CF$UID", 999}}}});
    const auto damaged = ArchiveReader::fromData(*platform::plist::serialize(broken));
    // The reader is still made; the bad reference only shows when it is followed, and then gives
    // an empty list.
    ASSERT_TRUE(damaged);
    EXPECT_TRUE(damaged->arrayItems(damaged->root()).isEmpty());
}

TEST(SubscriptionRecords, NewsState)
{
    const QVariantMap entry{{"id", 501},          {"albumId", 42},          {"catId", 2},
                            {"totalSets", 20},    {"lastOrder", 3},         {"albumName", "专辑"},
                            {"imageUrl", "hor"},  {"imageVerUrl", "ver"},   {"update", "2013-05-01 20:15:00"},
                            {"videoDetail", QVariantList{QVariantMap{{"vid", 1}}}}};
    const SubscribeItemPtr item = SubscribeItem::initWithDictionary(entry);
    EXPECT_EQ(item->aid, 42);
    EXPECT_EQ(item->cid(), 2);
    EXPECT_EQ(item->subscribeId(), 501);
    EXPECT_EQ(item->albumInfo->albumType, 1);
    EXPECT_EQ(item->albumInfo->bigVerImageUrl, "ver");
    // News needs both a "lastOrder" other than 0 and a "videoDetail" that is not empty. The entry
    // has 3 and one video; the two variants below each take away one of them.
    EXPECT_TRUE(item->isSubscribeVideoItemUpdated());
    EXPECT_EQ(item->convertToDictionary(), entry);

    QVariantMap emptyDetail = entry;
    emptyDetail.insert("videoDetail", QVariantList());
    EXPECT_FALSE(SubscribeItem::initWithDictionary(emptyDetail)->isSubscribeVideoItemUpdated());
    // An empty list is left out of the dictionary, not written as an empty value.
    EXPECT_FALSE(SubscribeItem::initWithDictionary(emptyDetail)->convertToDictionary().contains("videoDetail"));
    QVariantMap noOrder = entry;
    noOrder.insert("lastOrder", 0);
    EXPECT_FALSE(SubscribeItem::initWithDictionary(noOrder)->isSubscribeVideoItemUpdated());

    // Clearing changes the record itself, so its dictionary no longer carries the news either.
    item->clearSubscribeUpdateState();
    EXPECT_FALSE(item->isSubscribeVideoItemUpdated());
    const QVariantMap cleared = item->convertToDictionary();
    EXPECT_EQ(cleared.value("lastOrder").toInt(), 0);
    EXPECT_FALSE(cleared.contains("videoDetail"));
}

} // namespace
