// The playable item: filling from a record, the skip points, the resume
// position and the choice of the address to play.
#include "PlayerDoubles.h"
#include "modules/VideoPlayer/QMPlayerVideoItem.h"

namespace {

using namespace player_test;

VideoItemPtr record(const QVariantMap& extra = {})
{
    // A complete record for the tests to vary. The length is given as text on purpose of the fill,
    // which has to turn "100" into 100.0, and the four addresses cover a plain, a capital and a
    // secure scheme.
    QVariantMap d{{"vid", 42},          {"sid", 7},        {"cid", 2},
                  {"tv_name", "Ep 3"},  {"video_order", 3}, {"time_length", "100"},
                  {"start_time", 1},    {"end_time", 95},  {"url_high", "http://h/high.m3u8"},
                  {"url_nor", "http://h/nor.m3u8"},         {"url_super", "HTTP://H/super.m3u8"},
                  {"url_ori", "https://h/ori.m3u8"}};
    // insert() replaces an existing key, so a test names only what differs: {"vid", 99} changes
    // the vid and leaves the other fields as above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        d.insert(it.key(), it.value());
    return std::make_shared<VideoItem>(d);
}

class PlayerItem : public PlayerService {};

TEST_F(PlayerItem, FillsFromARecordAndKeepsItsIdentity)
{
    QMPlayerVideoItem item(record());
    EXPECT_EQ(item.vid, 42);
    EXPECT_EQ(item.aid, 7);
    EXPECT_EQ(item.videoOrder, 3);
    EXPECT_EQ(item.duration, 100.0f);
    // A capital scheme is kept (as a URL, in lower case), a secure one dropped.
    EXPECT_EQ(item.videoURL_UD.toString(), "http://h/super.m3u8");
    // The record's url_ori is https, so this field stays empty, and for the same reason 8 is
    // absent from the list of playable definitions below.
    EXPECT_TRUE(item.videoURL_720.isEmpty());
    EXPECT_EQ(item.playableDefinitionsList(), (QList<int>{1, 2, 4}));
    // Head time of exactly 1 s is no skip point; the tail is.
    EXPECT_EQ(item.getVideoHeadTime(), kPlayerTimeUnset);
    // The tail mark of 95 lies 5 s before the end of the 100 s video.
    EXPECT_EQ(item.getVideoTailTime(), 95.0f);

    // A second fill renews the addresses only, and drops key and resume point.
    item.tempAuthenticationKey = "k";
    item.setHistoryPlaybackTime(30);
    // The record differs in both vid and high address, which shows the split: vid stays 42 while
    // the address is renewed.
    item.adapterWithVideoItem(record({{"vid", 99}, {"url_high", "http://h/new.m3u8"}}));
    EXPECT_EQ(item.vid, 42);
    EXPECT_EQ(item.videoURL_HD.toString(), "http://h/new.m3u8");
    EXPECT_TRUE(item.tempAuthenticationKey.isEmpty());
    EXPECT_EQ(item.historyPlaybackTime(), kPlayerTimeUnset);
}

TEST_F(PlayerItem, ResumePositionNearTheEndStartsOver)
{
    QMPlayerVideoItem item(record());
    // With the tail mark at 95, a position of 96 is past it and becomes 0, while exactly 95 is
    // kept.
    item.setHistoryPlaybackTime(96);
    EXPECT_EQ(item.historyPlaybackTime(), 0.0f);
    item.setHistoryPlaybackTime(95);
    EXPECT_EQ(item.historyPlaybackTime(), 95.0f);
    // 16 and 0 are not among the definitions this record can play, yet they still get a text, the
    // same one for both; 8 has a text of its own.
    EXPECT_EQ(DefinitionStr(16), "高清");
    EXPECT_EQ(DefinitionStr(0), "高清");
    EXPECT_EQ(DefinitionStr(8), "原画");
}

TEST_F(PlayerItem, AddressChoiceOrder)
{
    // The test keeps its own pointer to the installed service, so it can swap the files between
    // cases without installing it again.
    auto downloads = std::make_shared<FakeDownloads>();
    platform::Services::root().install<QMPlayerDownloads>(downloads);
    auto& config = ConfigurationCenter::sharedCenter();
    // One row is one choice of address. `wanted` is the default quality set before the choice and
    // `defaultAfter` the one found after it, because choosing can rewrite the setting: with 2
    // wanted and only the fluent address present, the default ends as 4.
    struct Case {
        const char* what;
        bool localPlay;
        int downloadQuality; // 0: nothing downloaded
        QVariantMap addresses; // replaces the record's four addresses
        int wanted;
        bool cellularWithCarrierAddress;
        const char* key;
        const char* expected;
        int defaultAfter;
    } cases[] = {
        {"downloaded album: the file in any quality", true, 4, {}, 2, false, "", "file:///media/42.mp4?plat=tab", 4},
        {"the file downloaded in the wanted definition", false, 2, {}, 2, false, "", "file:///media/42.mp4?plat=tab",
         2},
        {"a file in another definition is passed over", false, 4, {}, 2, false, "", "http://h/high.m3u8?plat=tab", 2},
        {"the wanted definition", false, 0, {}, 1, false, "", "http://h/super.m3u8?plat=tab", 1},
        {"fallback: high before fluent", false, 0, {{"url_super", ""}}, 1, false, "", "http://h/high.m3u8?plat=tab",
         2},
        {"fallback to fluent becomes the default", false, 0, {{"url_high", ""}}, 2, false, "",
         "http://h/nor.m3u8?plat=tab", 4},
        {"no address at all", false, 0, {{"url_high", ""}, {"url_nor", ""}, {"url_super", ""}}, 2, false, "", "", 2},
        {"cellular: the carrier address unchanged", false, 0, {}, 2, true, "K", "http://free/high.m3u8", 2},
        {"member key then plat", false, 0, {}, 2, false, "K", "http://h/high.m3u8?fkey=K&plat=tab", 2},
        {"plat already there: only the key", false, 0, {{"url_high", "http://h/high.m3u8?plat=x"}}, 2, false, "K",
         "http://h/high.m3u8?plat=x&fkey=K", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The secure url_ori from record() is still there but is dropped by the fill, so emptying
        // these three really leaves the item without an address.
        QVariantMap addresses{{"url_high", "http://h/high.m3u8"}, {"url_nor", "http://h/nor.m3u8"},
                              {"url_super", "http://h/super.m3u8"}};
        for (auto it = c.addresses.begin(); it != c.addresses.end(); ++it)
            addresses.insert(it.key(), it.value());
        // A new item for each row, because a second fill of the same one would drop its key and
        // keep its old identity.
        QMPlayerVideoItem item(record(addresses));
        item.localPlay = c.localPlay;
        item.tempAuthenticationKey = c.key;
        // The service is shared by the rows, so the previous row's file must go. With no entry the
        // double answers with an empty path and quality 0.
        downloads->files.clear();
        if (c.downloadQuality)
            downloads->files.insert(42, {"/media/42.mp4", c.downloadQuality});
        // Set again for each row, since the row before may have left another default behind.
        config.setDefaultPlayQuality(c.wanted);
        if (c.cellularWithCarrierAddress) {
            // The row needs both the recorded carrier address and the cellular status. The
            // expected address then carries neither fkey nor plat, although a key is set.
            item.recordChinaUnicomVideoURL(QUrl("http://free/high.m3u8"));
            platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWWAN);
        }
        // This call has to come before the check of the default quality, as it is the choice
        // itself that may change the setting.
        EXPECT_EQ(item.currentVideoURL().toString(), QString::fromLatin1(c.expected));
        EXPECT_EQ(config.defaultPlayQuality(), c.defaultAfter);
        // Back to Wi-Fi, or the rows after the carrier one would run as cellular.
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    }
}

} // namespace
