// The older video records: alternative keys, addresses, flags, lengths and
// the per-category rules.
#include "Class/Model/VideoClasses/CategoryVideos.h"
#include "Class/Model/VideoClasses/SeriesVideo.h"
#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>

namespace {

// Builds a record of class T and hands it the map through setVideoInfo(). An empty map still
// counts as information, so record({}) can differ from a bare make_shared object, as the title
// checks show.
template <class T = BasicVideo>
std::shared_ptr<T> record(const QVariantMap& info)
{
    auto video = std::make_shared<T>();
    video->setVideoInfo(info);
    return video;
}

TEST(BasicVideoRecord, ReadsTheAlternativeKeysOfEveryAnswerShape)
{
    // One answer spells the keys one way, another the other way.
    auto a = record({{"playId", "11"}, {"aid", 7}, {"title", "T"}, {"mainActor", "M"}, {"dt", "D"}, {"tvYear", 2012},
                     {"typeName", "drama"}, {"pC", "99"}, {"cid", "3"}});
    auto b = record({{"id", 12}, {"subjectId", "8"}, {"videoTitle", "V"}, {"mA", "M2"}, {"director", "D2"},
                     {"year", "2013"}, {"type", "comedy"}, {"playNum", 5}, {"categoryId", 4}});
    // The numbers arrive as text in one answer and as numbers in the other, and the getters
    // convert both: playId "11" gives 11 and id 12 gives 12.
    EXPECT_EQ(a->getVideoPlayID(), 11);
    EXPECT_EQ(b->getVideoPlayID(), 12);
    EXPECT_EQ(a->getVideoAid(), 7);
    EXPECT_EQ(b->getVideoAid(), 8);
    EXPECT_EQ(a->getVideoTitle(), "T");
    EXPECT_EQ(b->getVideoTitle(), "V");
    EXPECT_EQ(b->getSubjectTitle(), "V");
    EXPECT_EQ(a->getVideoMainActior(), "M");
    EXPECT_EQ(b->getVideoMainActior(), "M2");
    EXPECT_EQ(a->getVideoDirector(), "D");
    EXPECT_EQ(a->getVideoYear(), "2012");
    EXPECT_EQ(b->getVideoYear(), "2013");
    EXPECT_EQ(a->getVideoTypeStr(), "drama");
    EXPECT_EQ(b->getVideoTypeStr(), "comedy");
    EXPECT_EQ(a->getVideoPlayedTimes(), "99");
    EXPECT_EQ(b->getOriginalVideoPlayedTimes(), "5");
    EXPECT_EQ(a->getCategoryId(), 3);
    EXPECT_EQ(b->getCategoryId(), 4);

    // Nothing, or values of the wrong kind, give empty answers.
    auto empty = record({{"cid", QVariantList{1}}, {"score", QVariantMap{}}});
    // A list under cid and a map under score cannot become numbers, so they read as 0, just like
    // keys that are absent.
    EXPECT_EQ(empty->getVideoPlayID(), 0);
    EXPECT_EQ(empty->getVideoAid(), 0);
    EXPECT_TRUE(empty->getVideoTitle().isNull());
    EXPECT_EQ(std::make_shared<BasicVideo>()->getVideoTitle(), QStringLiteral("")); // no information at all
    // Qt treats a null and an empty string as equal in ==, so the comparison above would pass for
    // both. Only isNull() tells a record without information (empty) from one that lacks a title
    // (null).
    EXPECT_FALSE(std::make_shared<BasicVideo>()->getVideoTitle().isNull());
    EXPECT_EQ(empty->getVideoDirector(), "");
    EXPECT_TRUE(empty->getVideoPlayedTimes().isNull());
    EXPECT_EQ(empty->getCategoryId(), 0);
    EXPECT_EQ(empty->getVideoScore(), 0.0f);
    // The list of titles is not left empty but holds one placeholder entry, so a caller must not
    // take its size as proof of a real title.
    EXPECT_EQ(empty->getVideoTitles(), QStringList{"无"});
    EXPECT_TRUE(empty->getVideoUrl().isEmpty());
    EXPECT_TRUE(empty->getVideoPicUrl().isNull());
}

TEST(BasicVideoRecord, PlayAddressFallsBackToTheFirstEpisode)
{
    auto album = record({{"url", "http://"}}); // seven characters: no address of its own
    EXPECT_TRUE(album->getVideoUrl().isEmpty());
    // The address is worked out on each call, so an episode added after the first, empty answer
    // changes the next one.
    album->allVideoes.append(record({{"url", "http://cdn.example.invalid/1.m3u8"}}));
    EXPECT_EQ(album->getVideoUrl().toString(), "http://cdn.example.invalid/1.m3u8");

    auto withList = record({{"vurl", "http://"}});
    EXPECT_TRUE(withList->getVideoListUrl().isEmpty());
    withList->requestAllVideoes(); // no list address: nothing is sent
    // The refusal shows only in the record's state: the error code becomes 1 and the request id
    // stays 0.
    EXPECT_EQ(withList->plErrCode, 1);
    EXPECT_EQ(withList->allVideosRequestingId(), 0);

    auto qualities = record({});
    qualities->setVideoQualityURL(QUrl("http://h/1.m3u8"), 1);
    qualities->setVideoQualityURL(QUrl("http://u/2.m3u8"), 2);
    qualities->setVideoQualityURL(QUrl("http://l/4.m3u8"), 4);
    qualities->setVideoQualityURL(QUrl("http://p/8.m3u8"), 8);
    qualities->setVideoQualityURL(QUrl("http://ignored"), 3);
    EXPECT_EQ(qualities->getUltraQualityUrl(), "http://h/1.m3u8");
    EXPECT_EQ(qualities->getHighQualityUrl(), "http://u/2.m3u8");
    EXPECT_EQ(qualities->getLowQualityUrl(), "http://l/4.m3u8");
    EXPECT_EQ(qualities->get720PUrl(), "http://p/8.m3u8");
    // The record began empty and five addresses were set, so a size of four shows that each
    // accepted one is stored in the information map itself and that quality 3 left no entry.
    EXPECT_EQ(qualities->getVideoInfo().size(), 4);
}

TEST(BasicVideoRecord, SizesAndLengths)
{
    // A size is passed on as text without any formatting or unit check, so "12M" comes back
    // unchanged. An empty value gives a null string.
    EXPECT_EQ(record({{"tvFileLen10", 1048576}})->getVideoSize(), "1048576");
    EXPECT_TRUE(record({{"tvFileLen10", ""}})->getVideoSize().isNull());
    EXPECT_EQ(record({{"tvFileLen10", "12M"}})->getVideoSize(), "12M");

    // The parts add up to 300 + 600 + 45 = 945 seconds. The display text divides by 60 and drops
    // the remaining 45 seconds, which leaves 15 minutes.
    auto split = record({{"splitTimeLength", "300,600,45"}});
    EXPECT_EQ(split->getOriginalVideoTimeLength(), "945");
    EXPECT_EQ(split->getVideoTimeLength(), "15分");
    EXPECT_EQ(record({})->getOriginalVideoTimeLength(), "0");
    // Parts at the limits saturate the sum instead of overflowing it.
    EXPECT_EQ(record({{"splitTimeLength", "9223372036854775807,1"}})->getOriginalVideoTimeLength(),
              "9223372036854775807");
    // The sum is clamped after each part, not once at the end. The lowest value plus -1 stays at
    // the lowest value, and adding 5 then gives the number ending in 803; clamping only the final
    // total would give 804.
    EXPECT_EQ(record({{"splitTimeLength", "-9223372036854775808,-1,5"}})->getOriginalVideoTimeLength(),
              "-9223372036854775803");

    // Seconds are cut off, not rounded: 7325 is two hours and 125 seconds, shown as 2 minutes. The
    // lift to one minute applies only when the whole length is under a minute, so 3630 shows 0
    // minutes after its hour. A length of 0 gives no text.
    const struct {
        int seconds;
        const char* text;
    } lengths[] = {
        {0, ""},
        {30, "1分"}, // under a minute still shows one minute
        {125, "2分"},
        {3600, "1小时0分"}, // a whole hour has no extra minute
        {3630, "1小时0分"},
        {3660, "1小时1分"},
        {7325, "2小时2分"},
    };
    for (const auto& c : lengths)
        EXPECT_EQ(record({{"timeLength", c.seconds}})->getVideoTimeLength(), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(BasicVideoRecord, FlagsAndDownloadability)
{
    // This record passes every check. Each refusal below copies it and adds a single key, so that
    // key alone accounts for the different result.
    const QVariantMap downloadable{{"mobileUrl", "http://d.example.invalid/f.mp4"},
                                   {"lowUrl", "http://l.example.invalid/f.m3u8"}};
    EXPECT_TRUE(record(downloadable)->isDownloadable());
    // The download address comes from mobileUrl, although the record also has an HLS address under
    // lowUrl.
    EXPECT_EQ(record(downloadable)->getDownloadUrl(), "http://d.example.invalid/f.mp4");
    EXPECT_TRUE(record({{"mobileUrl", "http://d/f.flv"}})->getDownloadUrl().isNull());
    // An HLS play address alone is enough, in any letter case.
    EXPECT_TRUE(record({{"url", "HTTP://cdn.example.invalid/A.M3U8"}})->isDownloadable());
    // A plain file as the play address does not count: without a mobileUrl, only an .m3u8 address
    // makes the record downloadable.
    EXPECT_FALSE(record({{"url", "http://cdn.example.invalid/a.mp4"}})->isDownloadable());

    QVariantMap noRights = downloadable;
    noRights.insert("ipadNot", "1");
    EXPECT_FALSE(record(noRights)->hasCopyRight());
    EXPECT_FALSE(record(noRights)->isDownloadable());
    QVariantMap limited = downloadable;
    // The value 0 sets the limit and 1 does not. A missing key sets none either, since the base
    // record without it is downloadable.
    limited.insert("vTV_IS_DOWNLOAD", 0);
    EXPECT_TRUE(record(limited)->isDownloadLimit());
    EXPECT_FALSE(record(limited)->isDownloadable());
    QVariantMap fee = downloadable;
    fee.insert("tvIsFee", "1");
    EXPECT_TRUE(record(fee)->isVIPMovie());
    EXPECT_FALSE(record(fee)->isDownloadable());
    EXPECT_TRUE(record({{"vIP_LIMIT", 1}})->isIpLimited());
    EXPECT_FALSE(record({{"vTV_IS_DOWNLOAD", 1}})->isDownloadLimit());
}

TEST(BasicVideoRecord, CategoryClassesAndTypeMap)
{
    // The type follows the cid of the record, given as text or as a number.
    EXPECT_EQ(record<TVVideo>({{"cid", "16"}})->videoType, 16);
    EXPECT_EQ(record<TVVideo>({{"cid", 2}})->videoType, 2);
    EXPECT_EQ(record<OriginalVideo>({{"cid", "25"}})->subCat, 25);
    EXPECT_EQ(record<OriginalVideo>({})->videoType, 100);
    // These classes have their type from construction on, before information of any kind is set.
    EXPECT_EQ(std::make_shared<NewseelVideo>()->videoType, 8);
    EXPECT_EQ(std::make_shared<BlogVideo>()->videoType, 9001);
    EXPECT_EQ(std::make_shared<VarietyChinaVideo>()->videoType, 7);

    auto movie = record<MovieVideo>({});
    // A film has a single part, so its play order reads 1 whatever was set, while the variety show
    // below keeps the 5.
    movie->setCurrPlayOrder(5);
    EXPECT_EQ(movie->getCurrPlayOrder(), 1);
    auto variety = record<VarietyChinaVideo>({});
    variety->setCurrPlayOrder(5);
    EXPECT_EQ(variety->getCurrPlayOrder(), 5);

    // The two maps are inverse for the pair 21 and 620. A number without a partner, such as 6 or
    // 621, gives 0 in either direction.
    EXPECT_EQ(BasicVideo::getVideoTypeId(21), 620);
    EXPECT_EQ(BasicVideo::getVideoTypeId(6), 0);
    EXPECT_EQ(BasicVideo::getVideoTypeId(100), 1);
    EXPECT_EQ(BasicVideo::getVideoType(620), 21);
    EXPECT_EQ(BasicVideo::getVideoType(621), 0);
    // The map is empty, so the type behind 601 comes from the class and not from a cid.
    EXPECT_EQ(record<MovieVideo>({})->getVideoTypeId(), 601);
}

TEST(BasicVideoRecord, VarietyShowPeriodicalsDatesAndPictures)
{
    // Of the three yms entries only the first has both a year and its months; the one without ms
    // and the one without a year are dropped.
    auto album = record<VarietyChinaVideo>(
        {{"yms", QVariantList{QVariantMap{{"year", 2013}, {"ms", QVariantList{"3", 12, "7"}}},
                              QVariantMap{{"year", "2012"}}, QVariantMap{{"ms", QVariantList{1}}}}},
         {"varPubTime", 20130507},
         {"verBigPic", "http://p.example.invalid/v.jpg"},
         {"tipNum", "8/20"},
         {"source", "Station"}});
    const QVariantMap periodicals = album->getPeriodicalsData();
    ASSERT_EQ(periodicals.keys(), QStringList{"2013"});
    // The months are sorted by number, newest first, even though text and numbers are mixed.
    // Sorted as text, 12 would come after "7" and "3".
    EXPECT_EQ(periodicals.value("2013").toList(), (QVariantList{12, "7", "3"}));
    // The eight digits split into 2013, 05 and 07. Month and day are padded to two places with a
    // space instead of a zero, hence the gaps. Month and day 00 in the next check give a null
    // string.
    EXPECT_EQ(album->getPubTime(), "2013- 5- 7");
    EXPECT_TRUE(record<VarietyChinaVideo>({{"varPubTime", "19000000"}})->getPubTime().isNull());
    // Both getters take the part before the slash, so "8/20" gives "8".
    EXPECT_EQ(album->getTVVideoTipNum(), "8");
    EXPECT_EQ(album->getTVVideoCurrentTipNum(), "8");
    EXPECT_EQ(album->getTVStation(), "Station");

    auto episode = record<VarietyChinaVideo>({{"pic", "http://p.example.invalid/e.jpg"}});
    episode->isAlbum = false;
    EXPECT_TRUE(episode->getVideoPicUrl().isNull()); // no album known
    // An episode shows the picture of its album, and its own pic is reached only through
    // getSubVideoPicUrl(). The link does not extend to everything: the station stays null although
    // the album has one.
    episode->albumVideo = album;
    EXPECT_EQ(episode->getVideoPicUrl(), "http://p.example.invalid/v.jpg");
    EXPECT_EQ(episode->getSubVideoPicUrl(), "http://p.example.invalid/e.jpg");
    EXPECT_TRUE(episode->getTVStation().isNull());
    EXPECT_TRUE(episode->getPeriodicalsData().isEmpty());
}

TEST(BasicVideoRecord, UserVideos)
{
    // The site base must be in the main bundle before the address is asked for. It is joined with
    // the id, so 42 gives /ipad/42.m3u8 on that host; a record without an id gets an empty
    // address.
    platform::Bundle::main().setInfoValue("UserVideoSiteBase", "http://user.example.invalid");
    auto blog = record<BlogVideo>({{"id", 42},
                                   {"cutCoverURL", "http://c.example.invalid/cover.jpg"},
                                   {"tip", "03:20"},
                                   {"videoSize", 2048},
                                   {"flvUrl", "http://f.example.invalid/v.mp4"}});
    EXPECT_EQ(blog->getVideoUrl().toString(), "http://user.example.invalid/ipad/42.m3u8");
    EXPECT_EQ(blog->getVideoPicUrl(), "http://c.example.invalid/cover.jpg");
    // The tip is handed on as it stands, without the hour and minute format that BasicVideo uses.
    EXPECT_EQ(blog->getVideoTimeLength(), "03:20");
    EXPECT_EQ(blog->getVideoSize(), "2048");
    EXPECT_TRUE(blog->getDownloadUrl().isNull()); // no details yet
    // The file address was in the record all along, but it is withheld until the detail state says
    // that the details are there.
    blog->detailState = 2;
    EXPECT_EQ(blog->getDownloadUrl(), "http://f.example.invalid/v.mp4");
    EXPECT_TRUE(record<BlogVideo>({})->getVideoUrl().isEmpty());

    // Appended information is merged into the record: a new address replaces the old one, but an
    // empty value does not erase it, so the w.mp4 address survives the second call.
    blog->appendVideoInfo({{"flvUrl", "http://f.example.invalid/w.mp4"}});
    blog->appendVideoInfo({{"flvUrl", ""}});
    EXPECT_EQ(blog->getDownloadUrl(), "http://f.example.invalid/w.mp4");
}

} // namespace
