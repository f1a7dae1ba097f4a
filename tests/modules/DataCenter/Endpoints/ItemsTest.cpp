// Artist, theme and ranking-entry conversions, and the flat video item.
#include "modules/DataCenter/DataCenter/SupportItems/BaseVideoItem.h"
#include "modules/DataCenter/DataCenter/SupportItems/ThemeItem.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbumServices.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/ArtistItem.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Covers the conversions from loosely typed dictionaries into artist, theme, ranking and video
// records, with no service fixture involved. The tests build their input by hand, run it through a
// constructor, merge or adapter function, and check the fields or the map that comes out. Some of
// the input has the wrong type on purpose, to pin down what is skipped, what becomes null or zero,
// and what throws. The video item test also changes shared state, the limited-IP query of
// VideoAlbumServices, and clears it again before it ends.
TEST(ArtistItem, VideosByKindAndChineseKeys)
{
    // Carries no cid of its own; the one seen later varies with the key the album is listed under,
    // 2 for tv and 0 for opera.
    const QVariantMap album{{"sid", 2001}, {"tv_name", "Mossy Ford"}, {"type", 1}};
    ArtistItem artist(QVariantMap{{"name", "Lin Qiu"},
                                  {"birth", 1980},
                                  {"relate_videos", QVariantMap{{"tv", QVariantList{album, album, "x"}},
                                                                {"music", QVariantList{}}}}});
    EXPECT_EQ(artist.name.toString(), "Lin Qiu");
    EXPECT_EQ(artist.birthDay.toInt(), 1980); // taken as given
    EXPECT_FALSE(artist.photoUrl.isValid());
    // The empty music list creates no key.
    ASSERT_EQ(artist.videosMap().keys(), QStringList{"tv"});
    // The text entry is skipped while the repeated album is kept twice: three entries in, two out.
    ASSERT_EQ(artist.videosMap().value("tv").size(), 2);
    EXPECT_EQ(artist.videosMap().value("tv").first()->cid(), 2);
    // Renames the keys of the artist's own map, so a lookup under tv finds nothing afterwards.
    artist.changeAllKeysToChinese();
    EXPECT_EQ(artist.videosMap().keys(), QStringList{"电视剧"});

    ArtistItem other(QVariantMap{{"relate_videos", QVariantMap{{"opera", QVariantList{album}}}}});
    EXPECT_EQ(other.videosMap().value("opera").first()->cid(), 0);
    other.changeAllKeysToChinese();
    EXPECT_EQ(other.videosMap().keys(), QStringList{"opera"}); // none of the four kinds: unchanged

    // The category is added to whatever dictionary is passed, even an empty one.
    EXPECT_EQ(ArtistItem::addVideoTypeWithStringType("music", {{"sid", 1}}).value("cid").toString(), "24");
    EXPECT_EQ(ArtistItem::addVideoTypeWithStringType("news", {}).value("cid").toString(), "25");
    EXPECT_TRUE(ArtistItem(QVariant("not a dictionary")).videosMap().isEmpty());
    // Stricter than the constructor, which accepts a value that is no dictionary: called directly,
    // the parse throws on an empty map as well as on a list.
    EXPECT_THROW(artist.parseRelativeVideosData(QVariantMap()), std::invalid_argument);
    EXPECT_THROW(artist.parseRelativeVideosData(QVariantList()), std::invalid_argument);
    EXPECT_THROW(artist.addVideoAlbum(nullptr, "tv"), std::invalid_argument);
}

TEST(ThemeItem, IdAndCreationTimeForms)
{
    const ThemeItem numeric(QVariantMap{{"id", 12}, {"createTime", Q_INT64_C(1368142200000)}, {"tip", 3}});
    EXPECT_EQ(numeric.themeId, "12");
    EXPECT_EQ(numeric.createTime, Q_INT64_C(1368142200000));
    // A number is not turned into text here, unlike the tip of BaseVideoItem further down, which
    // becomes "3".
    EXPECT_TRUE(numeric.tip.isNull());
    const ThemeItem text(QVariantMap{{"id", "12"}, {"createTime", "1368142200000"}});
    EXPECT_EQ(text.themeId, numeric.themeId);
    EXPECT_EQ(text.createTime, numeric.createTime);
    // Containers convert to neither text nor number: the id stays null and the time falls to 0.
    const ThemeItem odd(QVariantMap{{"id", QVariantList{}}, {"createTime", QVariantMap{}}});
    EXPECT_TRUE(odd.themeId.isNull());
    EXPECT_EQ(odd.createTime, 0);
}

TEST(CategoryVideoDataAdapter, RankingEntriesAndOutsidePlayInformation)
{
    using namespace CategoryVideoDataAdapter;
    // Keys are renamed on the way: tv_set_total 40 becomes totalSet, tv_set_now 12 becomes vcount
    // and tv_count becomes tv_play_count. The description is written twice, the second time as
    // sub_title.
    const auto record = dataFromRankVideoData(QVariantMap{{"vid", 5},
                                                          {"tv_set_total", 40},
                                                          {"tv_set_now", 12},
                                                          {"tv_count", "99"},
                                                          {"tv_desc", "desc"},
                                                          {"tv_cont_cats", QVariantList{"a", "b", "c"}}});
    ASSERT_TRUE(record);
    // Comparing the whole map also shows that no further key slips in.
    EXPECT_EQ(*record, (QVariantMap{{"vid", 5},
                                    {"totalSet", 40},
                                    {"vcount", 12},
                                    {"tv_play_count", "99"},
                                    {"tv_desc", "desc"},
                                    {"sub_title", "desc"},
                                    {"tv_cont_cats", QStringLiteral("a，b，c")}}));
    EXPECT_FALSE(dataFromRankVideoData(QVariantMap{{"sid", 1}})->contains("tv_cont_cats"));
    // The number between the texts is passed over before joining, so three entries give one comma
    // and not two.
    EXPECT_EQ(dataFromRankVideoData(QVariantMap{{"tv_cont_cats", QVariantList{"a", 1, "b"}}})->value("tv_cont_cats"),
              QStringLiteral("a，b"));
    // A last element that is no text leaves no comma hanging.
    EXPECT_EQ(dataFromRankVideoData(QVariantMap{{"tv_cont_cats", QVariantList{"a", "b", 5}}})->value("tv_cont_cats"),
              QStringLiteral("a，b"));
    EXPECT_FALSE(dataFromRankVideoData(QVariant(3)));

    EXPECT_EQ(*dataFrom3rdPartVideoInfo(QVariantMap{{"id", 7}}), (QVariantMap{{"vid", 7}}));
    // url_html5 appears when the input has a url; without one, as just above, vid stands alone.
    EXPECT_EQ(*dataFrom3rdPartVideoInfo(QVariantMap{{"id", 7}, {"url", "u"}}),
              (QVariantMap{{"vid", 7}, {"url_html5", "u"}}));
    EXPECT_FALSE(dataFrom3rdPartVideoInfo(QVariant("x")));
}

TEST(BaseVideoItem, MergesFillAndRulesFollowFlags)
{
    BaseVideoItem item(QVariantMap{{"vid", 11}, {"tip", 3}, {"status", 1}, {"fee", true}, {"isDownload", 1},
                                   {"totalDuration", "45:00"}, {"orgCode", true}});
    EXPECT_EQ(item.tip, "3");
    // Filled from totalDuration here, while the merge below offers the same field under
    // time_length.
    EXPECT_EQ(item.timeLength, "45:00");
    EXPECT_TRUE(item.fee);
    EXPECT_FALSE(item.isDownloadable); // a fee video is never downloadable
    EXPECT_TRUE(item.hasOriginal());
    item.updateFromDictionary({{"vid", 22}, {"tip", "new"}, {"time_length", "10:00"}});
    EXPECT_EQ(item.videoID, 11); // fills, never overwrites
    EXPECT_EQ(item.tip, "3");
    EXPECT_EQ(item.timeLength, "45:00");
    EXPECT_FALSE(item.fee); // recomputed: missing means free
    // The update says nothing of isDownload; losing the fee is enough to open the download.
    EXPECT_TRUE(item.isDownloadable);
    EXPECT_TRUE(item.canDownLoaded());

    // The trailer flag outranks the given videoTvType: the subtype is 5 and not 2, and
    // toDictionary writes the flag back in place of the number.
    BaseVideoItem trailer(QVariantMap{{"isTrailer", true}, {"videoTvType", 2}});
    EXPECT_EQ(trailer.videoSubType, 5);
    EXPECT_TRUE(trailer.toDictionary().value("isTrailer").toBool());
    EXPECT_FALSE(trailer.toDictionary().contains("videoTvType"));
    const QVariantMap episode = BaseVideoItem(QVariantMap{{"videoTvType", 2}}).toDictionary();
    EXPECT_EQ(episode.value("videoTvType").toInt(), 2);
    EXPECT_FALSE(episode.contains("isTrailer"));
    EXPECT_FALSE(episode.contains("tip")); // unset texts are left out

    BaseVideoItem limited(QVariantMap{{"mobileLimit", 1}, {"status", 1}});
    EXPECT_FALSE(limited.hasCopyRight);
    EXPECT_FALSE(limited.canDownLoaded());
    EXPECT_TRUE(limited.canPlayed());

    auto& services = VideoAlbumServices::sharedServices();
    BaseVideoItem regional(QVariantMap{{"ipLimit", 1}, {"status", 1}});
    EXPECT_TRUE(regional.canPlayed());
    // The item already exists when the query changes, so the limit has to be asked for at the call
    // and not stored at construction.
    services.setLimitedIPQuery([] { return true; });
    EXPECT_FALSE(regional.canPlayed());
    EXPECT_FALSE(regional.canDownLoaded());
    // The services object is shared, so a query left in place would keep IP-limited items
    // unplayable for tests that run later in the process.
    services.setLimitedIPQuery({});
    EXPECT_FALSE(BaseVideoItem(QVariantMap{{"status", 0}}).canPlayed());
}

} // namespace
