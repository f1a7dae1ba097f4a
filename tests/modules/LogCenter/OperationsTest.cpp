// The logging operations that do more than fill a record: which action id
// and fields they record, which skip the statistics switch, which record
// nothing, and the tracker's hand-over.
#include "CapturingLogSender.h"
#include "DeliveryFixture.h"
#include "modules/LogCenter/LogCenter+Browsing.h"
#include "modules/LogCenter/LogCenter+InitExtend.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "modules/LogCenter/LogCenter+Player.h"
#include "modules/LogCenter/LogItem/PlayingQualityLogItem.h"
#include "modules/LogCenter/LogItem/ScoreWallLogItem.h"
#include "modules/LogCenter/LogItem/SearchLogItem.h"

#include <functional>

namespace {

// One row of a table: the call to make and what the resulting user action record must hold. Fields
// left out of a row are still checked, against an empty memo dictionary and an empty memo text, so
// a row also proves that nothing extra was recorded.
struct Expected {
    const char* operation;
    std::function<void()> call;
    int actionID; // 0: records nothing
    QVariantMap memoDictionary = {};
    QString memo = QStringLiteral("");
    // Further checks on the record, for fields that few rows care about. An empty function is
    // skipped.
    std::function<void(const DMUserActionLogItem&)> more = {};
    // False for operations that must record even when the statistics are switched off.
    bool checksSwitch = true;
};

// Replaces both senders of the log center with ones that collect into a single list. A record is
// found there whether it was meant for the stored or for the real-time queue, so a test that cares
// about the way of sending has to look at sendingMode.
class Operations : public DeliveryFixture {
protected:
    void SetUp() override
    {
        DeliveryFixture::SetUp();
        auto& center = LogCenter::sharedCenter();
        // Must come after the parent's SetUp, so that the collecting senders are the ones in place
        // when the test starts.
        center.setDMManager(std::make_unique<CapturingSender>(records));
        center.setDMRealTimeLogManager(std::make_unique<CapturingSender>(records));
    }
    void TearDown() override
    {
        // The tests change the switch on the shared log center, so it is put back to 2 for those
        // that follow.
        LogCenter::sharedCenter().logType = 2;
        DeliveryFixture::TearDown();
    }
    // Runs a row twice: with the switch at 2, where the record is examined, and at 1, where it
    // must be missing unless the row says otherwise. After a table the switch is left at 1, or at
    // 2 if the last row records nothing, so a test that goes on must set it again.
    void check(const std::vector<Expected>& table)
    {
        auto& center = LogCenter::sharedCenter();
        for (const auto& row : table) {
            SCOPED_TRACE(row.operation);
            records.clear();
            center.logType = 2;
            row.call();
            // Such an operation has to stay silent with the statistics switched on, so the second
            // run would prove nothing more.
            if (row.actionID == 0) {
                EXPECT_TRUE(records.empty());
                continue;
            }
            // The record is read by index next, so a wrong count ends the whole table here instead
            // of moving on to the next row.
            ASSERT_EQ(records.size(), 1u);
            auto item = std::dynamic_pointer_cast<DMUserActionLogItem>(records[0]);
            ASSERT_TRUE(item);
            EXPECT_EQ(item->actionID, QString::number(row.actionID));
            EXPECT_EQ(item->memoDictionary, row.memoDictionary);
            EXPECT_EQ(item->memo, row.memo);
            if (row.more)
                row.more(*item);
            records.clear();
            center.logType = 1; // the record statistics switched off
            row.call();
            EXPECT_EQ(records.size(), row.checksSwitch ? 0u : 1u);
        }
    }
    std::vector<std::shared_ptr<LogItem>> records;
};

// Makes a check for the album id and the video id. The returned function keeps the two pointers,
// not the text, so they have to outlive it; the tables pass string literals.
auto ids(const char* aid, const char* vid)
{
    return [aid, vid](const DMUserActionLogItem& item) {
        EXPECT_EQ(item.aid, aid);
        EXPECT_EQ(item.vid, vid);
    };
}

TEST_F(Operations, BrowsingAndSearch)
{
    using namespace LogCenterChannelExtend;
    using namespace LogCenterHomePageExtend;
    using namespace LogCenterSearchExtend;
    using namespace LogCenterTopics;
    using namespace LogCenterLiveExtend;
    // Several rows pin a choice that the call does not show. Expansion by gesture is recorded as
    // "0" and by tap as "1". The titles and categories that some operations accept are left out of
    // the record, which the empty dictionary and memo in their rows prove. The topic rows are
    // marked false at the end because they ignore the switch.
    check({
        {"enter channel", [] { loggingEnterChannelEventWithChannelID(7, false); }, 5006, {{"channel_id", 7}}, "",
         [](const auto& item) { EXPECT_FALSE(item.isUserAction); }},
        {"category expansion by gesture", [] { loggingChannelCategoryExpansionWithChannelID("7", true); }, 5004,
         {{"channel_id", "7"}}, "", [](const auto& item) { EXPECT_EQ(item.actionValue, "0"); }},
        {"category expansion by tap", [] { loggingChannelCategoryExpansionWithChannelID("7", false); }, 5004,
         {{"channel_id", "7"}}, "", [](const auto& item) { EXPECT_EQ(item.actionValue, "1"); }},
        {"category selection without group", [] { loggingChannelCategorySelectionWithChannelID(7, {}, "3"); }, 5002,
         {{"channel_id", 7}, {"type_id", "3"}}},
        {"view type", [] { loggingChannelChangeViewTypeWithChannelID(7, true); }, 5011,
         {{"channel_id", 7}, {"view_type", 1}}},
        {"load more", [] { loggingChannelLoadMoreVideosWithChannelID(7, 3); }, 5012, {{"channel_id", 7}, {"page", 3}}},
        {"enter home page", [] { loggingEnterHomePageEventWithActivity(true); }, 5006, {{"channel_id", "0"}}},
        {"focus video, title not recorded", [] { loggingClickFocusVideoWithVideoTitle("t", "1", "2"); }, 3001, {}, "",
         ids("1", "2")},
        {"recommended channel", [] { loggingClickRecommendChannelWithChannelName("电影", false, true); }, 4003, {},
         "电影",
         [](const auto& item) {
             EXPECT_EQ(item.actionValue, "1");
             EXPECT_FALSE(item.isUserAction);
         }},
        {"focus poster", [] { loggingFocusPosterTapWithAid("1", "2", "u", 4); }, 30002,
         {{"action_url", "u"}, {"index", 4}}, "", ids("1", "2")},
        {"search filter", [] { loggingSearchClickSearchFilterWithHotWord("cat", "film"); }, 10005, {}, "cat",
         [](const auto& item) { EXPECT_EQ(item.actionValue, "film"); }},
        {"search result count", [] { loggingSearchGotResultWithHotWord("cat", 2, 9); }, 10009,
         {{"keywords", "cat"}, {"album_quantity", 2}, {"video_quantity", 9}}},
        {"topic item, whatever the switch", [] { loggingTapTopicItemWithCurrentChannelID("5", "2", "88", "1", "2"); },
         26000, {}, "88",
         [](const auto& item) {
             // Shows where the arguments go: the current channel "5" into the action value, "2"
             // into the type, "88" into the memo and "1" into the album id.
             EXPECT_EQ(item.actionValue, "5");
             EXPECT_EQ(item.type, "2");
             EXPECT_EQ(item.aid, "1");
         },
         false},
        {"topic more, category not recorded", [] { loggingTapTopicMoreWithCurrentChannelID("5", "2", "88", "c"); },
         26002, {}, "88", {}, false},
        {"theme history", [] { loggingTapThemeHistory(); }, 26001, {}, "", {}, false},
        {"live date", [] { loggingSwitchTVDateWithTVID("31", "2026-12-12", true); }, 6003,
         {{"program_date", "2026-12-12"}}, "",
         [](const auto& item) {
             // The station id is kept in the video id field, and the video type is 1, as in the
             // other live row below.
             EXPECT_EQ(item.vid, "31");
             EXPECT_EQ(item.dmVideoType, 1);
         }},
        {"live play", [] { loggingLiveClickPlayBtWithStationName("卫视"); }, 6005, {}, "卫视",
         [](const auto& item) { EXPECT_EQ(item.dmVideoType, 1); }},
    });

    // A search record passes unchanged, whatever the switch.
    LogCenter::sharedCenter().logType = 0;
    // The table may leave a record behind, and the count below must cover these two calls alone.
    records.clear();
    auto search = std::make_shared<SearchLogItem>(1001);
    loggingSearchEventWithLogItem(search);
    LogCenterSearch::loggingSearchActionWithLogItem(search);
    ASSERT_EQ(records.size(), 2u);
    // Compares the pointers, so it is the very same object that was passed on, not a copy with
    // equal fields.
    EXPECT_EQ(records[0], search);
}

TEST_F(Operations, DetailPageAndPlayer)
{
    using namespace LogCenterVideoDetailExtend;
    using namespace LogCenterVideoPlayerExtend;
    // The dictionary expected from the player operations when they have nothing else to add. Those
    // with a value of their own, such as the definition or the seek time, keep this entry beside
    // it.
    const QVariantMap player{{"player", 0}};
    // In some rows a flag selects the action id instead of a field: web play gives 7003 and native
    // play 7001, this episode 9011 and another one 9012. The seek position is cut to whole
    // seconds, 12.9 to 12. Two operations record nothing in the form called here, the comment with
    // providers and the next video with a definition; their rows hold 0 so that a record appearing
    // there would be noticed.
    check({
        {"web play", [] { loggingPlayInMiddlePageWithVideoQuality(2, "t", "1", "2", true); }, 7003, {}, "", ids("1", "2")},
        {"native play", [] { loggingPlayInMiddlePageWithVideoQuality(2, "t", "1", "2", false); }, 7001},
        {"favourite cancelled", [] { loggingMiddlePageClickFavouriteWithAid("1", "2", true); }, 7006,
         {{"favorites", 1}}},
        {"live date switch", [] { loggingLivePlayInMiddlePageSwitchDateWithTvName("tv", "d", false); }, 8002, {},
         "tv:d", [](const auto& item) { EXPECT_FALSE(item.isUserAction); }},
        {"comment with providers does nothing", [] { loggingMiddlePageClickSendCommentWithAid("1", "2", "x"); }, 0},
        {"player play button", [] { loggingPlayerClickPlayBtWithAid("1", "2"); }, 9019, player, "", ids("1", "2")},
        {"definition", [] { loggingPlaySelectedDefinition(2, "1", "2"); }, 9007, {{"player", 0}, {"version", 2}}},
        {"seek truncates", [] { loggingPlayerSeekToWithAid("1", "2", 12.9); }, 9026,
         {{"player", 0}, {"seek_time", 12}}},
        {"skip head setting not recorded", [] { loggingPlayerSkipMovieHeadSettingWithSettingValue(true, "1", "2"); },
         9008, player},
        {"preload allowed", [] { loggingUserAllowedPreloadNextVideoWhenPlayingDownloadVideo(); }, 9042, player, "",
         ids("", "")},
        {"download this episode", [] { loggingDownloadInVideoPlayerWithVideoQuality(2, "t", "1", "2", true); }, 9011,
         player},
        {"download another episode", [] { loggingDownloadInVideoPlayerWithVideoQuality(2, "t", "1", "2", false); },
         9012, player},
        {"next video with definition does nothing", [] { loggingPlayNextVideo(1, 2, "1", "2"); }, 0},
    });
}

TEST_F(Operations, TrackerRecordsCarryOnePlayIdWhateverTheSwitch)
{
    using namespace LogCenterVideoPlayerExtend;
    LogCenter::sharedCenter().logType = 0;
    auto vv = std::make_shared<DMPlayingLogItem>();
    // Has to come first: starting to load makes the play id, and the later records of the same
    // play take it over from lastPlayingID().
    loggingPlayerStartLoading(vv);
    const qint64 playID = vv->playingID_playid;
    EXPECT_EQ(playID, LogCenter::lastPlayingID());
    // Time passes before the other records are handed over. An id taken anew from the clock for
    // one of them would now differ from the first.
    time.advance(3);
    auto real = std::make_shared<DMPlayingLogItem>();
    auto pulse = std::make_shared<DMPlayingLogItem>();
    auto wake = std::make_shared<DMPlayingLogItem>();
    auto end = std::make_shared<DMPlayingLogItem>();
    // The caller chooses how the play ended. The stop operation keeps this 5, while the other
    // operations fill in the action themselves.
    end->playerAction = 5;
    auto quality = std::make_shared<PlayingQualityLogItem>();
    loggingPlayerStartPlaying(real);
    loggingPlayerUpdatePlayTime(pulse);
    loggingPlayerResumeFromBackground(wake);
    loggingPlayerStopPlaying(end);
    loggingPlayingQuality(quality);
    // Five playing records and one quality record, all handed over although the switch is at 0.
    ASSERT_EQ(records.size(), 6u);
    const std::pair<std::shared_ptr<DMPlayingLogItem>, int> actions[] = {{vv, 1}, {real, 2}, {pulse, 100},
                                                                        {wake, 200}, {end, 5}};
    for (const auto& [item, action] : actions) {
        EXPECT_EQ(item->playingID_playid, playID);
        EXPECT_EQ(item->playerAction, action);
        EXPECT_EQ(item->sendingMode, -1);
    }
    EXPECT_EQ(quality->playingID_playid, playID);
    // Quality records have mode 1, unlike the playing records above with -1.
    EXPECT_EQ(quality->sendingMode, 1);
    // Loading counts one view and stopping one finish. The records between them must not raise
    // these two counters.
    EXPECT_EQ(counter("playingVVLogGenerated"), 1);
    EXPECT_EQ(counter("playingFinishLogGenerated"), 1);

    auto next = std::make_shared<DMPlayingLogItem>();
    loggingPlayerStartLoading(next);
    // The id follows the clock in milliseconds: the 3 seconds that passed since the first load
    // make it larger by 3000.
    EXPECT_EQ(next->playingID_playid, playID + 3000);
}

TEST_F(Operations, PlayerStatisticsGoThroughTheQueueToTheSink)
{
    using namespace LogCenterVideoPlayerExtend;
    LogCenter::sharedCenter().logType = 0;
    // The values are matched by position: type, code, video id, album id, on-time, wt, ct and st.
    // This list has seven and lacks st, so no request may go out; the full list in the next call
    // does send one.
    startPlayingStatistic({1, 2, 55, 7, 30.5, 1, 0}); // too short: nothing
    startPlayingStatistic({1, 2, 55, 7, 30.5, 1, 0, 3});
    startVideoPlayErrStatisticWithErrorReason(4, "猫 & #1", 55, 7);
    startVideoPlayStatic_QFWithInfoDict({{"vid", 3}}, true);
    ASSERT_TRUE(pump([] { return sample::statistics::received().size() == 3; }));
    // Three requests have arrived by now. The count is taken again after settling, so that a late
    // fourth, for instance from the short list, would be caught.
    settle();
    const auto received = sample::statistics::received();
    ASSERT_EQ(received.size(), 3u);
    // Requests are read by index, so they must arrive in the order of the calls. The on-time of
    // 30.5 is sent as 30.
    EXPECT_EQ(param(received[0], "ontime"), "30");
    EXPECT_EQ(param(received[0], "st"), "3");
    // param() gives the decoded value, so the title is compared in its plain form and not in its
    // escaped one.
    EXPECT_EQ(param(received[1], "vname"), "猫 & #1");
    EXPECT_EQ(param(received[1], "etype"), "2");
    // Video id 3 is odd, which selects this path.
    EXPECT_EQ(received[2].path, "/stat/odd/dov.do");
    EXPECT_EQ(received[2].userAgent, LogCenter::statisticsUserAgent().toStdString());
}

TEST_F(Operations, PersonalCentreAndOtherScreens)
{
    using namespace LogCenterPersonalCenterExtend;
    using namespace LogCenterPersonalSetting;
    using namespace LogCenterDownloadExtend;
    using namespace LogCenterSingingContestExtend;
    using namespace LogCenterChinaUnicom;
    // The coded values do not follow one scheme, so they are pinned row by row. Skipping is "0"
    // and not skipping "1"; automatic upload is "0" when on and "1" when off; notifications are
    // "1" when on and "2" when off. Entering the personal centre counts as a user action even when
    // false is passed, while the settings screen takes the flag as given. The carrier row expects
    // an empty memo and dictionary, which shows that the phone number is not kept there.
    check({
        {"enter personal centre", [] { loggingEnterPersonalCenterEventWithActivity(false); }, 5006,
         {{"channel_id", "100000"}}, "", [](const auto& item) { EXPECT_TRUE(item.isUserAction); }},
        {"enter settings", [] { loggingEnterSettingEventWithActivity(false); }, 12006, {}, "",
         [](const auto& item) { EXPECT_FALSE(item.isUserAction); }},
        {"skip head", [] { loggingSkipMovieHeadSettingWithSettingString("跳过"); }, 18001, {}, "0"},
        {"do not skip tail", [] { loggingSkipMovieTailSettingWithSettingString("不跳过"); }, 18002, {}, "1"},
        {"auto upload on", [] { loggingSettingAutoUploadWithSettingValue(true); }, 18006, {}, "0"},
        {"auto upload off", [] { loggingSettingAutoUploadWithSettingValue(false); }, 18006, {}, "1"},
        {"notifications off", [] { loggingSettingEnableRemoteNotification(false); }, 18012, {{"accept", "2"}}},
        {"notifications on", [] { loggingSettingEnableRemoteNotification(true); }, 18012, {{"accept", "1"}}},
        {"download edit", [] { loggingDownloadEnterEditEventUseGesture(true); }, 11003, {}, "1"},
        {"download all, vids", [] { loggingClickStartAllDownloadTaskWithIntegerVids(QVariantList{1, 2}); }, 11001,
         {{"vids", QVariantList{1, 2}}}},
        {"start all without vids does nothing", [] { loggingClickStartAllDownloadTask(); }, 0},
        {"subscription channel edit", [] { LogCenterSubscribeExtend::loggingSubscribeChannelsEnterEditEventUseGesture(false); },
         15001, {}, "0"},
        {"contest entry, whatever the switch", [] { loggingSingingContestEnterFromHomePage(); }, 21000, {}, QString(),
         {}, false},
        {"contest vote", [] { loggingSingingContestClickIWantUButtonWithVid(42, "歌手"); }, 21002, {}, "歌手",
         [](const auto& item) { EXPECT_EQ(item.vid, "42"); }, false},
        {"carrier subscribe leaves the number out", [] { loggingChinaUnicomSubscribeWithPhoneNumber("13000000000"); },
         27000, {}, "", {}, false},
    });
    // Checked outside the table, because the table accepts user action records alone and this
    // operation hands over a score wall record. The switch is at 0 to show that it does not matter
    // here.
    LogCenter::sharedCenter().logType = 0;
    records.clear();
    LogCenterScoreWall::loggingForScoreWall();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ScoreWallLogItem>(records[0]));
}

TEST_F(Operations, LaunchAndHistory)
{
    using namespace LogCenterInitExtend;
    using namespace LogCenterPlayingHistory;
    // The duration row expects 75.9 seconds as the text "75". The address in the loading view row
    // is already escaped when it enters the dictionary, so its "&" and "=" are escaped once more
    // when the memo is put into a log address. The history rows ignore the switch, and the
    // position 3 is stored as text.
    check({
        {"first launch", [] { loggingAppFirstLanuchingAfterInstall(); }, 1001},
        {"launch not finished", [] { loggingAppFinishLaunching(false); }, 1002, {{"status", 0}}, "",
         [](const auto& item) {
             // The launch record uses the passport of the automatic login in place of the usual
             // one. Its mode of -1 is the same as that of the playing records.
             EXPECT_EQ(item.passport, "auto@example");
             EXPECT_EQ(item.sendingMode, -1);
         }},
        {"foreground duration kept in the memo text", [] { loggingAppForegroundDuration(75.9); }, 4001, {}, "75"},
        {"loading view address", [] { loggingAppShowLoadingViewWithUrl("http://a/b?c=1&d"); }, 1004,
         {{"url", "http%3A%2F%2Fa%2Fb%3Fc%3D1%26d"}}},
        {"push callback", [] { loggingAppPushCallBackWithVid("5", "p9"); }, 2, {}, "p9"},
        {"local push in background", [] { loggingLocalPushSendDownloadNotificationWithAid("1", "2", false); }, 21012,
         {{"app_status", 0}}, "", ids("1", "2")},
        {"history entry, whatever the switch", [] { loggingPlayingHistoryTapVideoWithAid("1", "2", 3); }, 32004,
         {{"pos", "3"}}, "", ids("1", "2"), false},
        {"history button", [] { loggingPlayingHistoryTapHistoryButtonOnNavBar(); }, 32005, {}, "", {}, false},
    });
    // The push id stays off the wire.
    LogCenter::sharedCenter().logType = 2;
    // Records again with the switch back at 2, since the table left it at 1, where this operation
    // records nothing.
    records.clear();
    loggingAppPushCallBackWithVid("5", "p9");
    const QString address = records.at(0)->toLogURL();
    EXPECT_TRUE(address.contains("&url=2&"));
    // The push id is kept as a memo text, and without a memo dictionary the memo parameter goes
    // out empty. The last check then searches the whole address, so the id can't slip in under
    // another parameter either.
    EXPECT_TRUE(address.contains("&memo=&"));
    EXPECT_FALSE(address.contains("p9"));
}

} // namespace
