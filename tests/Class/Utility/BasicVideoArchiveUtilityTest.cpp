// The home-data archive: every record kind round trips through the files and
// comes back as its own class.
#include "Class/Model/VideoClasses/CategoryVideos.h"
#include "Class/Model/VideoClasses/SeriesVideo.h"
#include "Class/Utility/BasicVideoArchiveUtility.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/PropertyList.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// Sends lists of video records through the archive singleton into property list files in a
// temporary home and compares what comes back. Records are built from an information map and held
// as BasicVideoPtr, so only their dynamic type tells the kinds apart. The archive stores a type
// number with the records and must pick the right class from it when reading. The singleton is
// released after each test, before its home goes away.
template <class T>
BasicVideoPtr make(const QVariantMap& info)
{
    auto video = std::make_shared<T>();
    video->setVideoInfo(info);
    return video;
}

class HomeDataArchive : public ::testing::Test {
protected:
    void TearDown() override { BasicVideoArchiveUtility::releaseInstance(); }
    static std::shared_ptr<BasicVideoArchiveUtility> archive() { return BasicVideoArchiveUtility::sharedInstance(); }
    testing_support::TemporaryHome home;
};

TEST_F(HomeDataArchive, EveryRecordKindComesBackAsItsOwnClass)
{
    // The order matters, as later checks use positions 2, 3 and the last one. The category may be
    // text, "16" giving type 16, and it need not equal the type: category 25 gives type 100.
    const BasicVideoList videos{
        make<MovieVideo>({{"playId", 1}, {"title", "film"}, {"score", 8.5}}),
        make<TVVideo>({{"aid", 2}, {"cid", 2}}),
        make<TVVideo>({{"aid", 3}, {"cid", "16"}}), // type 16
        make<OriginalVideo>({{"aid", 4}, {"cid", 25}}), // type 100
        make<VarietyChinaVideo>({{"aid", 5}, {"yms", QVariantMap{{"2013", QVariantList{1}}}}}),
        make<NewseelVideo>({{"aid", 6}}),
        make<BlogVideo>({{"id", 7}}),
        make<OtherVideo>({{"id", 8}}),
    };
    ASSERT_TRUE(archive()->archiveFocusVideos(videos));

    // The stored file keeps the records' own type numbers.
    const QVariantList stored = platform::plist::readFile(archive()->getFocusVideoPlist())->toList();
    ASSERT_EQ(stored.size(), 8);
    EXPECT_EQ(Shortcuts::integerForKey(stored.at(2).toMap(), "videoTypeKey"), 16);
    EXPECT_EQ(Shortcuts::integerForKey(stored.at(3).toMap(), "videoTypeKey"), 100);

    const BasicVideoList restored = archive()->unArchiveFocusVideos();
    ASSERT_EQ(restored.size(), videos.size());
    // A category without a class of its own comes back as a plain record.
    const auto& last = *restored.last();
    // typeid demands the exact class; a dynamic_cast to BasicVideo would accept any subclass and
    // prove nothing.
    EXPECT_TRUE(typeid(last) == typeid(BasicVideo));
    // Stops one short of the end, since the last record has just been shown to lose its class and
    // would fail the comparison.
    for (int i = 0; i < int(videos.size()) - 1; ++i) {
        const BasicVideo& before = *videos.at(i);
        const BasicVideo& after = *restored.at(i);
        EXPECT_TRUE(typeid(after) == typeid(before)) << i;
        EXPECT_EQ(after.videoType, before.videoType) << i;
        EXPECT_EQ(after.getVideoInfo(), before.getVideoInfo()) << i;
    }
    // The stored type 100 alone would not tell the category, so 25 has to come back from the
    // record's information.
    EXPECT_EQ(dynamic_cast<const OriginalVideo&>(*restored.at(3)).subCat, 25);
}

TEST_F(HomeDataArchive, ChannelDataTitlesAndMissingFiles)
{
    // A missing file reads as an empty list for the focus videos, but as no value at all for
    // titles and channel data; callers of those two must test the result before using it.
    EXPECT_TRUE(archive()->unArchiveFocusVideos().isEmpty());
    EXPECT_FALSE(archive()->unArchiveChannelTitles());
    EXPECT_FALSE(archive()->unArchiveChannelVideoData());

    BasicVideoArchiveUtility::ChannelVideoData data;
    data.insert("movie", {make<MovieVideo>({{"playId", 1}}), make<MovieVideo>({{"playId", 2}})});
    data.insert("tv", {make<TVVideo>({{"aid", 3}})});
    ASSERT_TRUE(archive()->archiveChannelVideoData(data));
    const auto restored = archive()->unArchiveChannelVideoData();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->keys(), (QStringList{"movie", "tv"}));
    EXPECT_EQ(restored->value("movie").size(), 2);
    EXPECT_TRUE(dynamic_cast<TVVideo*>(restored->value("tv").first().get()));

    // Titles are stored as they are given, so a list may mix maps and plain strings.
    const QVariantList titles{QVariantMap{{"name", "电影"}, {"id", 1}}, "plain"};
    ASSERT_TRUE(archive()->archiveChannelTitles(titles));
    EXPECT_EQ(*archive()->unArchiveChannelTitles(), titles);

    // Information a property list cannot hold leaves the file as it was.
    EXPECT_FALSE(archive()->archiveFocusVideos({make<MovieVideo>({{"title", Shortcuts::nullObject()}})}));
    // A failed write must not leave an empty or partial file behind when there was none before.
    // The second failure below covers the other case, where the earlier file has to survive with
    // its contents.
    EXPECT_FALSE(QFile::exists(archive()->getFocusVideoPlist()));
    ASSERT_TRUE(archive()->archiveFocusVideos({make<MovieVideo>({{"title", "kept"}})}));
    EXPECT_FALSE(archive()->archiveFocusVideos({make<MovieVideo>({{"title", Shortcuts::nullObject()}})}));
    EXPECT_EQ(archive()->unArchiveFocusVideos().first()->getVideoTitle(), "kept");
}

} // namespace
