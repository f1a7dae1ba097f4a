// Offline: two episodes of a series are downloaded in two definitions from
// the detail page's download sheet; the download page shows them coming in
// and done; with the network and the service gone, the first plays from its
// joined file in the player, to its end, and the second follows from its own;
// a Wi-Fi without the service, the third, not downloaded, cannot load after
// it: the player says so.
#include "driver/Journey.h"
#include "DownloadSteps.h"

#include "Class/Download/DownloadView.h"
#include "Class/Download/DownloadViewController.h"
#include "Class/VideoPlayer/QMPlayerLoadingView_iPad.h"
#include "platform/ui/Label.h"
#include "SampleService.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "platform/net/NetworkMonitor.h"
#include "routes/downloads.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(OfflineJourney, TwoEpisodesInTwoDefinitionsComeInAndPlayOneAfterTheOtherWithTheNetworkGone)
{
    journeys::Journey journey(u"Offline"_s);
    // The files come slowly enough for the page to show them coming.
    sample::downloads::reset();
    sample::downloads::setPace(1024, 100);
    // A link to the series "Mossy Ford" opens its detail page.
    journey.start({journeys::kDownloadSeriesLink});
    journey.answerUpdateLater();

    // The first episode in the first definition the sheet offers, the second in the last.
    const int first = journeys::downloadEpisode(journey, 1, journeys::FirstDefinition);
    const int second = journeys::downloadEpisode(journey, 2, journeys::LastDefinition);
    EXPECT_NE(first, second);

    // The download page: the series is one folder, opened to show both episodes coming in.
    DownloadViewController* page = journeys::openDownloadPage(journey);
    ASSERT_TRUE(page);
    auto* folder = journey.waitFor<DownloadView>([](DownloadView* v) { return v->isFolder(); });
    ASSERT_TRUE(folder);
    ASSERT_TRUE(journey.tap(folder));
    const auto episodeTile = [&](qint64 vid) {
        return journey.find<DownloadView>([vid](DownloadView* v) {
            return v->isInFolder() && v->downloadTasks().size() == 1 && v->downloadTasks().front()->videoID == vid;
        });
    };
    ASSERT_TRUE(journey.waitUntil([&] { return episodeTile(journeys::kSeriesFirstVid) && episodeTile(journeys::kSeriesFirstVid + 1); }));
    ASSERT_TRUE(journey.waitUntil([&] {
        for (qint64 vid : {journeys::kSeriesFirstVid, journeys::kSeriesFirstVid + 1}) {
            DownloadView* tile = episodeTile(vid);
            const auto task = tile ? tile->downloadTasks().front() : nullptr;
            if (task && task->downloadState == DownloadTaskStateDownloading && task->downloadedSize() > 0)
                return true;
        }
        return false;
    }, 30));
    journey.picture(u"coming-in"_s);

    ASSERT_TRUE(journey.waitUntil([] {
        const auto tasks = DownloadManager::sharedInstance().getAllDownloadTasks();
        return tasks.size() == 2 && std::all_of(tasks.begin(), tasks.end(), [](const DownloadTaskPtr& t) {
                   return t->downloadState == DownloadTaskStateFinished;
               });
    }, 120));
    sample::downloads::setPace(0, 0);
    journey.pass(1);
    journey.picture(u"done"_s);
    // Each episode kept the definition it was asked for, in one joined file.
    for (const DownloadTaskPtr& task : DownloadManager::sharedInstance().getAllDownloadTasks()) {
        EXPECT_TRUE(QFileInfo(task->savePathVideoFile()).isFile()) << task->videoID.value_or(0);
        EXPECT_EQ(task->videoDefinition, task->videoID == journeys::kSeriesFirstVid ? first : second);
    }

    // The network goes away; the first episode plays from its file.
    platform::NetworkMonitor::shared().setStatus(platform::NotReachable);
    journey.service()->stop();
    journey.pass(1);
    DownloadView* tile = episodeTile(journeys::kSeriesFirstVid);
    if (!tile) {
        ASSERT_TRUE(journey.tap(journey.waitFor<DownloadView>([](DownloadView* v) { return v->isFolder(); })));
        tile = journey.waitFor<DownloadView>([&](DownloadView* v) { return v == episodeTile(journeys::kSeriesFirstVid); });
    }
    ASSERT_TRUE(tile);
    const QString file = tile->downloadTasks().front()->savePathVideoFile();
    ASSERT_TRUE(journey.tap(tile));
    QMVideoPlayerViewController* player = journeys::waitForPlayback(journey, 1.0);
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->isLocaPlay());
    EXPECT_EQ(QFileInfo(player->videoPlayer()->contentURL().toLocalFile()).canonicalFilePath(),
              QFileInfo(file).canonicalFilePath());
    journey.picture(u"playing-offline"_s);

    // Played to its end, the episode gives way to the second one, which
    // plays from its own file, from its start.
    const auto playingSecond = [&] {
        const QMPlayerVideoItemPtr item = player->currentPlayerVideoItem();
        return item && item->vid == journeys::kSeriesFirstVid + 1 && player->videoPlayer()
            && player->isPlayerPreloadDidFinished() && player->currentPlaybackTime() > 0;
    };
    if (!journey.waitUntil(playingSecond, 60)) {
        const QMPlayerVideoItemPtr item = player->currentPlayerVideoItem();
        journey.picture(u"second-not-started"_s);
        FAIL() << "the second episode did not follow: playing " << (item ? item->vid : -1) << " at "
               << player->currentPlaybackTime() << " s";
    }
    EXPECT_LT(player->currentPlaybackTime(), 1.5) << "the second episode did not start from its beginning";
    EXPECT_TRUE(player->isLocaPlay());
    const DownloadTaskList& tasks = DownloadManager::sharedInstance().getAllDownloadTasks();
    const auto secondTask = std::find_if(tasks.begin(), tasks.end(), [](const DownloadTaskPtr& task) {
        return task->videoID == journeys::kSeriesFirstVid + 1;
    });
    ASSERT_NE(secondTask, tasks.end());
    EXPECT_EQ(QFileInfo(player->videoPlayer()->contentURL().toLocalFile()).canonicalFilePath(),
              QFileInfo((*secondTask)->savePathVideoFile()).canonicalFilePath());
    journey.picture(u"second-episode-offline"_s);

    // A Wi-Fi comes, but the service stays gone. The second played to its
    // end, the player goes on to the third, which is not downloaded: its
    // load fails, and the player says so, its wait over.
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    ASSERT_TRUE(journey.waitUntil([&] {
        const QMPlayerVideoItemPtr item = player->currentPlayerVideoItem();
        return !item || item->vid != journeys::kSeriesFirstVid + 1;
    }, 30)) << "the second episode did not end";
    const auto failureShown = [&] {
        auto* loading = journey.find<QMPlayerLoadingView_iPad>();
        return loading && loading->loadingViewType() == QMPlayerLoadingKind::Tip
            && loading->tipText() == u"视频加载失败"_s && !loading->showsActivityIndicator()
            && journey.findText(u"视频加载失败"_s);
    };
    const bool failed = journey.waitUntil(failureShown, 10);
    journey.picture(u"third-episode-failed"_s);
    auto* loading = journey.find<QMPlayerLoadingView_iPad>();
    ASSERT_TRUE(failed) << "no failure shown: waiting view "
                        << (loading ? int(loading->loadingViewType()) : -1) << " \""
                        << (loading ? loading->tipText().toStdString() : std::string()) << "\" spinner "
                        << (loading && loading->showsActivityIndicator());
    EXPECT_FALSE(journey.find<platform::ui::Label>([](platform::ui::Label* label) {
        return label->text().startsWith(u"即将播放"_s);
    })) << "the coming episode's title stays";
    // And it stays said: the failing load's own ends bring no spinner back.
    journey.pass(5);
    EXPECT_TRUE(failureShown()) << "the failure did not stay on the screen";
}
