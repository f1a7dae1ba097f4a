// The album and video records: merging, derived fields, writing back, expiry.
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// An empty brace list gives an empty map, and a key given twice keeps its last value, since insert
// overwrites. Values may be nested M calls, which is how the lists of months further down are
// written inline.
QVariantMap M(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    QVariantMap map;
    for (const auto& [k, v] : entries)
        map.insert(k, v);
    return map;
}

// One item is merged into twice, so the second half checks what the first merge left behind.
TEST(VideoRecords, InitialValuesAndMergeKeepsWhatIsAbsent)
{
    // Braces are needed here: with round brackets the line would declare a function instead of an
    // item.
    VideoItem item{QVariantMap()};
    EXPECT_TRUE(item.isVidValid);
    EXPECT_TRUE(item.isDownloadable);
    EXPECT_FALSE(item.fee);
    EXPECT_TRUE(item.videoTitle.isNull());

    // Each entry tries a different conversion: text to a number, a number to text, a plain flag,
    // and a list where a number is expected. The list must leave cid at its initial 0 without
    // spoiling the other three.
    item.updateWithJSONDictionary(M({{"vid", "42"}, {"tv_name", 7}, {"status", false}, {"cid", QVariantList{1}}}));
    EXPECT_EQ(item.vid, 42);                  // numeric text accepted
    EXPECT_EQ(item.videoTitle, "7");          // a number read as text
    EXPECT_FALSE(item.isVidValid);
    EXPECT_EQ(item.cid, 0);                   // ill-typed value ignored
    // This dictionary names neither vid nor tv_name, so both must still hold the values of the
    // first merge.
    item.updateWithJSONDictionary(M({{"tv_desc", "d"}}));
    EXPECT_EQ(item.vid, 42);
    EXPECT_EQ(item.videoTitle, "7");
}

TEST(VideoRecords, StreamTypeSubTypeAndCategoryCode)
{
    // streamBefore is set before the merge, so a row can tell a value that was written from one
    // that was left alone. With both flags set orgCode wins and gives 8, code alone gives 1, and
    // an empty dictionary keeps the earlier 8.
    struct Case {
        QVariantMap dict;
        int streamBefore;
        int stream;
    } streams[] = {
        {M({{"orgCode", true}, {"code", true}}), 0, 8},
        {M({{"code", "1"}}), 0, 1},
        {M({}), 8, 8},
    };
    for (const auto& c : streams) {
        VideoBaseInfo info;
        info.streamType = c.streamBefore;
        info.updateWithJSONDictionary(c.dict);
        EXPECT_EQ(info.streamType, c.stream);
    }

    VideoBaseInfo info;
    info.updateWithJSONDictionary(M({{"isTrailer", true}}));
    EXPECT_EQ(info.videoSubType, 5);
    info.updateWithJSONDictionary(M({}));
    EXPECT_EQ(info.videoSubType, 0); // rewritten by every merge
    info.updateWithJSONDictionary(M({{"videoTvType", 3}}));
    EXPECT_EQ(info.videoSubType, 3);
    EXPECT_EQ(info.toJSONDictionary().value("videoTvType").toInt(), 3);
    // The subtype is written as its number under videoTvType, so the trailer flag is not needed to
    // read it back.
    EXPECT_FALSE(info.toJSONDictionary().contains("isTrailer"));

    VideoAlbumInfo album(M({{"cateCode", "101;102"}}));
    EXPECT_EQ(album.channelID, 101);
    EXPECT_EQ(album.channelType(), 101);
    // An empty code leaves the stored channelID at 101, while channelType() works from the current
    // cateCode and falls to -4. The two may therefore differ after a merge.
    album.updateWithJSONDictionary(M({{"cateCode", ""}}));
    EXPECT_EQ(album.channelID, 101);
    EXPECT_EQ(album.channelType(), -4);
    // Only the part before the first semicolon counts. It is empty here, so the answer is -4 and
    // not 5.
    album.cateCode = ";5";
    EXPECT_EQ(album.channelType(), -4);
}

TEST(VideoRecords, AlbumCountsTipAndTitles)
{
    // Zero counts as not given: totalSet and tvSets are passed over and both counts come from
    // vcount, 12.
    VideoAlbumInfo counts(M({{"totalSet", 0}, {"tvSets", 0}, {"vcount", 12}}));
    EXPECT_EQ(counts.videoTotalCount, 12);
    EXPECT_EQ(counts.videoUpdateCount, 12);

    // The keys vcount and Vcount differ only in case and are separate entries. For this album the
    // update count is taken from Vcount, 40 rather than 3, and the director is also stored as the
    // presenter.
    VideoAlbumInfo variety(M({{"cid", 7}, {"vcount", 3}, {"Vcount", 40}, {"director", "Host"}}));
    EXPECT_EQ(variety.videoUpdateCount, 40);
    EXPECT_EQ(variety.director, "Host");
    EXPECT_EQ(variety.presenter, "Host");

    // With this cid the sid is not taken over as the album id, so aid keeps 0.
    VideoAlbumInfo podcast(M({{"cid", 9001}, {"sid", 77}}));
    EXPECT_EQ(podcast.aid, 0);

    // 20 of 20 episodes reads as complete. Lowering latestPlayOrder to 12 turns the same call into
    // the text for a running series.
    VideoAlbumInfo series(M({{"cid", 2}, {"update", 20}, {"totalSet", 20}}));
    EXPECT_EQ(series.tip(), QString::fromUtf8("20集全"));
    series.latestPlayOrder = 12;
    EXPECT_EQ(series.tip(), QString::fromUtf8("更新至12集"));
    // A later merge without a tip stores the computed one, which is written back.
    series.updateWithJSONDictionary(M({{"tv_desc", "x"}}));
    // Going back to 20 would give the complete text if the tip were still computed, so the
    // unchanged 12 shows that the stored tip now wins.
    series.latestPlayOrder = 20;
    EXPECT_EQ(series.tip(), QString::fromUtf8("更新至12集"));
    EXPECT_EQ(series.toJSONDictionary().value("tip").toString(), QString::fromUtf8("更新至12集"));
    EXPECT_TRUE(VideoAlbumInfo(M({{"cid", 1}, {"update", 3}})).tip().isNull());
    EXPECT_EQ(VideoAlbumInfo(M({{"cid", 1}, {"tip", "t"}})).tip(), "t");

    VideoAlbumInfo single(M({{"type", 0}, {"tv_name", "v"}, {"albumTitle", "a"}}));
    EXPECT_EQ(single.displayTitle(), "v");
    VideoAlbumInfo multi(M({{"type", 1}, {"tv_name", "v"}, {"albumTitle", "a"}}));
    EXPECT_EQ(multi.displayTitle(), "a");
    EXPECT_TRUE(VideoAlbumInfo(M({{"cid", 13}})).isNews());
}

TEST(VideoRecords, VarietyMonthsSortedNewestFirstAndRoundTrip)
{
    // The months are given in ascending order and one entry is not a map. The result must be
    // newest first across years and within a year, and the bad entry must be skipped.
    const QVariantMap dict = M({{"cid", 7},
                                {"yms", QVariantList{M({{"tv_year", 2013}, {"ms", QVariantList{1, 2}}}),
                                                     M({{"tv_year", 2012}, {"ms", QVariantList{12}}}), "junk"}}});
    VideoAlbumInfo album(dict);
    // Flattens the sorted entries to text such as 2013-2, so that order and content are compared
    // in one step.
    const auto list = [](const VideoAlbumInfo& a) {
        QStringList out;
        for (const QVariant& v : a.sortedYearsAndMonths)
            out << QStringLiteral("%1-%2").arg(v.toMap().value("year").toInt()).arg(v.toMap().value("month").toInt());
        return out;
    };
    EXPECT_EQ(list(album), QStringList({"2013-2", "2013-1", "2012-12"}));
    // Passing false gives the years in ascending order, the opposite of the list above.
    EXPECT_EQ(album.sortedYearsReversedOrder(false), QList<int>({2012, 2013}));
    // A year without an entry gives no value at all, which callers can tell from an empty list of
    // months.
    EXPECT_FALSE(album.sortedMonthsOfYear(2011).has_value());

    VideoAlbumInfo copy(album.toJSONDictionary());
    EXPECT_EQ(list(copy), list(album));
    EXPECT_EQ(copy.toJSONDictionary().value("Vcount"), album.toJSONDictionary().value("Vcount"));
}

TEST(VideoRecords, VideoFieldsPicturesAndRoundTrip)
{
    VideoItem item(M({{"vid", 9},
                      {"show_time", "2013-0"},
                      {"video_photourls", "http://a/1.jpg,http://a/2.jpg"},
                      {"ver_high_pic", ""},
                      {"ver_big_pic", "big.jpg"},
                      {"tv_url", "page.html"},
                      {"eP", QVariantList{M({{"t", 5}})}},
                      {"video_order", 3}}));
    EXPECT_TRUE(item.showTime.isNull()); // six characters are dropped
    EXPECT_EQ(item.musicAlbumPics->size(), 2);
    // The empty ver_high_pic is passed over and ver_big_pic fills the field. When written back,
    // the value goes under ver_big_pic only.
    EXPECT_EQ(item.bigVerImageUrl, "big.jpg");
    EXPECT_EQ(item.webPlayUriString, "page.html");

    const QVariantMap written = item.toJSONDictionary();
    EXPECT_EQ(written.value("video_photourls").toString(), "http://a/1.jpg,http://a/2.jpg");
    EXPECT_EQ(written.value("ver_big_pic").toString(), "big.jpg");
    EXPECT_FALSE(written.contains("ver_high_pic"));
    EXPECT_FALSE(written.contains("show_time"));

    VideoItem copy(written);
    // Reading the written map and writing it again must change nothing, so no field may be lost or
    // altered on the way.
    EXPECT_EQ(copy.toJSONDictionary(), written);
    EXPECT_EQ(VideoItem(M({{"show_time", "2013-05"}})).showTime, "2013-05");
}

TEST(VideoRecords, PlayAddressExpiry)
{
    // The clock is replaced before the item exists, so that its timestamps follow the virtual
    // time.
    testing_support::VirtualTime clock;
    VideoItem item;
    EXPECT_TRUE(item.isExpiredWithVideoDuration(0));
    EXPECT_TRUE(item.isExpiredWithVideoDuration(60));

    // An interval of 0 selects the default of 18000 seconds, and the refresh also starts the
    // period of validity.
    item.refreshTimestampWithExpiringTimeInterval(0);
    EXPECT_EQ(item.expiringTimeInterval, 18000.0);
    EXPECT_FALSE(item.isExpiredWithVideoDuration(60));

    // A 45-minute video: 18000 - 2700 - 1500 = 13800 seconds.
    clock.advance(13800);
    EXPECT_FALSE(item.isExpiredWithVideoDuration(2700));
    // The address still holds at exactly 13800 seconds and expires one second later, so the limit
    // itself belongs to the valid time.
    clock.advance(1);
    EXPECT_TRUE(item.isExpiredWithVideoDuration(2700));

    item.refreshTimestampWithExpiringTimeInterval(1200);
    EXPECT_EQ(item.expiringTimeInterval, 1200.0);
    // 1200 / 12 is 100, which leaves 1100. A video of 1101 seconds is over that, so the address
    // counts as expired although no time has passed since the refresh.
    EXPECT_TRUE(item.isExpiredWithVideoDuration(1101)); // longer than T - T/12
    EXPECT_FALSE(VideoItem(item.toJSONDictionary()).timestamp > 0); // copies are not refreshed
}

} // namespace
