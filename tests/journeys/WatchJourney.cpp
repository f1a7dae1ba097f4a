// Watch: a person opens a poster of the home page; the detail page plays the
// sample video inline, with sound wanted; it goes full screen, the definition
// is switched, and at its end the next episode starts. After a restart, the
// play record is in the play history.
#include "driver/Journey.h"

#include "Class/Controller/viewController/HomeViewController.h"
#include "Class/MidPage/MidPageSkeletonViewController.h"
#include "Class/Network/DataService/LoadingView.h"
#include "Class/Model/PlayRecording/PRPlayRecordingItem.h"
#include "Class/PlayRecording/PRPlayRecordingTableView.h"
#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "Class/View/CustomNetWorkErrTipView.h"
#include "Class/View/VideoViews/VideoPosterView.h"
#include "Class/VideoPlayer/QMPlayerControlPanel_iPad.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "QViPadAppDelegate.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "platform/foundation/Services.h"
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

using namespace platform::ui;

TEST(WatchJourney, APosterPlaysInlineFullScreenInAnotherDefinitionIntoTheNextEpisodeAndIsInTheHistory)
{
    journeys::Journey journey(QStringLiteral("Watch"));
    journey.start();
    HomeViewController* home = journey.passFirstLaunch();
    ASSERT_TRUE(home);

    // A poster of the first section of the home page. A drag the page was
    // not ready for (a busy machine) leaves the list where it was: drag again.
    const QString title = QStringLiteral("Mossy Ford");
    for (int drags = 0; drags < 3 && home->homeTableView()->contentOffset().y < 300; ++drags) {
        journey.dragScrollView(home->homeTableView(), Point(0, 560));
        journey.pass(2);
    }
    journey.picture(QStringLiteral("home-posters"));
    ASSERT_TRUE(journey.waitForText(title));
    // Tapped once the list is at rest with the poster under the finger: a
    // tap on a list still moving only stops it.
    auto* poster = journey.findHolding<VideoPosterView>(title);
    ASSERT_TRUE(journey.waitUntilReachable(poster));
    ASSERT_TRUE(journey.tap(poster));
    auto* detail = journey.waitForPage<MidPageSkeletonPage>();
    ASSERT_TRUE(detail);

    // The first episode plays inline in the page.
    QMVideoPlayerViewController_iPad* player = QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController();
    const auto playing = [player] {
        const QMPlayerVideoItemPtr item = player->currentPlayerVideoItem();
        return player->isPlayerPreloadDidFinished() && item ? item->vid : 0;
    };
    ASSERT_TRUE(journey.waitUntil([&] { return playing() == 200101; }, 30));
    EXPECT_EQ(player->viewMode(), 0);
    // A pre-roll advert comes first.
    if (player->advertPlayerVC()) {
        journey.picture(QStringLiteral("advert"));
        ASSERT_TRUE(journey.waitUntil([&] { return !player->advertPlayerVC(); }, 60));
    }
    journey.pass(0.5);
    journey.picture(QStringLiteral("detail-page-playing"));

    // The controls show over the video (a tap brings them back when they
    // went). The clip lasts 4 s: it is paused while the person looks around
    // (a busy machine would reach its end first); the other button goes full screen.
    const auto showPanel = [&] {
        if (!journey.find<QMPlayerControlPanel_iPad>())
            journey.tap(player->videoPlayerView());
        return journey.waitFor<QMPlayerControlPanel_iPad>();
    };
    const auto playState = [&] { return player->videoPlayer() ? player->videoPlayer()->getPlayaerPlaybackState() : 0; };
    auto* panel = showPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(journey.tap(panel->playBtn()));
    ASSERT_TRUE(journey.waitUntil([&] { return playState() == 2; }));
    panel = showPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(journey.tap(panel->switchViewModeButton()));
    ASSERT_TRUE(journey.waitUntil([&] { return player->viewMode() == 1; }));
    journey.pass(1);
    journey.picture(QStringLiteral("full-screen"));

    // The definition button lists the definitions; fluent is chosen.
    panel = showPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(journey.tap(panel->definitionBtn()));
    const QString fluent = QStringLiteral("流畅");
    ASSERT_TRUE(journey.waitForText(fluent));
    journey.picture(QStringLiteral("definitions"));
    ASSERT_TRUE(journey.tapText(fluent));
    ASSERT_TRUE(journey.waitUntil([&] { return playing() == 200101 && player->currentPlayerVideoItem()->currentVideoDefinition() == 4; }, 20));
    // Played on: the play button until the video moves again.
    const double switchedAt = player->currentPlaybackTime();
    const auto movedOn = [&] { return playing() != 200101 || player->currentPlaybackTime() > switchedAt + 0.3; };
    for (int taps = 0; taps < 3 && !journey.waitUntil(movedOn, 3); ++taps) {
        panel = showPanel();
        ASSERT_TRUE(panel);
        journey.tap(panel->playBtn());
    }
    ASSERT_TRUE(movedOn());

    // At its end the next episode starts.
    const bool nextStarted = journey.waitUntil([&] { return playing() == 200102; }, 60);
    if (!nextStarted) {
        const QMPlayerVideoItemPtr item = player->currentPlayerVideoItem();
        ADD_FAILURE() << "next episode not started: playing " << (item ? int(item->vid) : -1) << ", preloaded "
                      << player->isPlayerPreloadDidFinished() << ", advert " << bool(player->advertPlayerVC()) << ", at "
                      << player->currentPlaybackTime() << " s";
    }
    ASSERT_TRUE(nextStarted);
    // The first episode's position is kept as played to its end, so that it
    // starts from the beginning next time.
    const auto records = platform::service<QMPlayerPlayHistoryStore>()->getLocalHistoryByAid(2001);
    ASSERT_TRUE(records.has_value());
    const auto firstRecord = std::find_if(records->begin(), records->end(), [](const QVariant& record) {
        return record.toMap().value(QStringLiteral("video playId")).toInt() == 200101;
    });
    ASSERT_NE(firstRecord, records->end());
    EXPECT_TRUE(firstRecord->toMap().value(QStringLiteral("video play ended")).toBool());
    journey.pass(0.5);
    journey.picture(QStringLiteral("next-episode"));

    // Started again, the client lists the record in its play history.
    journey.restart();
    ASSERT_TRUE(journey.waitForPage<HomeViewController>(20));
    // The launch picture and then the loading page (the launch advert) lie
    // over the pages for their seconds; a tap before they went would land on them.
    ASSERT_TRUE(journey.waitUntil([&] {
        return !journey.find<LoadingView>()
            && !journey.find<View>([](View* v) { return v->tag() == QViPadAppDelegate::kLaunchImageTag; });
    }, 30));
    journey.pass(1);
    journey.picture(QStringLiteral("restarted"));
    auto* header = journey.find<_QVHeaderBar>();
    ASSERT_TRUE(header);
    ASSERT_TRUE(journey.tap(header->playHistoryBtn()));
    auto* board = journey.waitFor<PRPlayRecordingTableView>([](PRPlayRecordingTableView* list) {
        return list->recordingData() && !list->recordingData()->isEmpty();
    });
    ASSERT_TRUE(board);
    // The history keeps one record an album, of the episode played last:
    // the first one, or a later one when the clip ran on into it.
    const PRPlayRecordingItemPtr record = board->recordingData()->first();
    EXPECT_EQ(record->videoID / 100, 2001) << record->videoID;
    EXPECT_EQ(record->videoTitle, title + QStringLiteral(" %1").arg(record->videoID % 100));
    journey.pass(1);
    journey.picture(QStringLiteral("history-after-restart"));
}
