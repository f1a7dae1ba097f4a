// Share: a first client downloads an episode; a second client, in a process
// and home of its own, waits on its download page; the first one's share
// button finds it nearby, its user accepts, the episode goes over the
// wireless share on 127.0.0.1, and the second client plays it from the file
// it received. The two clients find each other through a folder both are
// told of (a test sends no broadcast on the local network).
#include "driver/FolderPeerDiscovery.h"
#include "driver/Journey.h"
#include "DownloadSteps.h"

#include "Class/Controller/viewController/WirelessShareViewController.h"
#include "Class/Download/DownloadView.h"
#include "Class/Download/DownloadViewController.h"
#include "Class/View/OtherViews/WirelessShareView.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "routes/downloads.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform::ui;

namespace {

// The share screen on top of the download page's share panel, when it is of `type`.
WirelessShareViewController* shareJourneyScreen(int type)
{
    auto* panel = qobject_cast<NavigationController*>(DownloadViewController::sharedInstance()->wirelessNavigator());
    auto* screen = panel ? qobject_cast<WirelessShareViewController*>(panel->topViewController()) : nullptr;
    return screen && screen->type() == type ? screen : nullptr;
}

WirelessShareViewController* shareJourneyWaitForScreen(journeys::Journey& journey, int type, double limitSeconds)
{
    WirelessShareViewController* screen = nullptr;
    journey.waitUntil([&] { return (screen = shareJourneyScreen(type)) != nullptr; }, limitSeconds);
    return screen;
}

bool shareJourneyAllFinished(int count)
{
    const DownloadTaskList tasks = DownloadManager::sharedInstance().getAllDownloadTasks();
    return int(tasks.size()) == count && std::all_of(tasks.begin(), tasks.end(), [](const DownloadTaskPtr& t) {
               return t->downloadState == DownloadTaskStateFinished;
           });
}

} // namespace

TEST(ShareJourney, AFinishedDownloadGoesOverTheWirelessShareToASecondClientThatPlaysIt)
{
    journeys::Journey journey(u"Share"_s);
    sample::downloads::reset();
    const QString nearby = QDir(journey.home()).filePath(u"nearby"_s);
    journey.findNearbyClientsThrough(nearby);
    // The second client starts meanwhile and waits on its download page.
    journeys::Peer receiver(journey, u"ShareJourney.DISABLED_TheReceivingClient"_s);
    receiver.post(u"nearby"_s, nearby);

    // The first client downloads the first episode of "Mossy Ford".
    journey.start({journeys::kDownloadSeriesLink});
    journey.answerUpdateLater();
    ASSERT_NE(journeys::downloadEpisode(journey, 1, journeys::FirstDefinition), 0);
    DownloadViewController* page = journeys::openDownloadPage(journey);
    ASSERT_TRUE(page);
    ASSERT_TRUE(journey.waitUntil([] { return shareJourneyAllFinished(1); }, 120));
    ASSERT_TRUE(journey.waitUntil([&] { return page->wirelessShareButton()->isEnabled(); }));
    journey.pass(1);
    journey.picture(u"downloaded"_s);

    // The share button: its introduction, then the tablets nearby.
    ASSERT_TRUE(journey.waitUntil([&] { return receiver.has(u"waiting"_s); }, 90)) << "the second client did not come";
    ASSERT_TRUE(journey.tap(page->wirelessShareButton()));
    ASSERT_TRUE(shareJourneyWaitForScreen(journey, WirelessShareViewController::Intro, 5));
    journey.pass(0.5);
    journey.picture(u"share-intro"_s);
    ASSERT_TRUE(journey.tapText(u"下一步"_s));
    WirelessShareViewController* tablets = shareJourneyWaitForScreen(journey, WirelessShareViewController::PeerSelection, 5);
    ASSERT_TRUE(tablets);
    ASSERT_TRUE(journey.waitUntil([&] { return tablets->availablePeers().size() == 1; }, 10));
    journey.pass(0.5);
    journey.picture(u"share-tablets"_s);

    // The second client's user accepts; the videos it does not have come.
    ASSERT_TRUE(journey.tap(tablets->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0))));
    WirelessShareViewController* videos = nullptr;
    ASSERT_TRUE(journey.waitUntil([&] {
        videos = shareJourneyScreen(WirelessShareViewController::VideoSelection);
        return videos && videos->availableDownloadList().size() == 1;
    }, 60)) << "no videos to choose";
    journey.pass(0.5);
    auto* tile = journey.find<WirelessShareView>([](WirelessShareView* v) { return v->index() == 0; });
    ASSERT_TRUE(tile);
    ASSERT_TRUE(journey.tap(tile->imageView()));
    EXPECT_EQ(videos->shareButton()->currentTitle(), u"分享(1)"_s);
    journey.picture(u"share-videos"_s);

    // Shared: the transfer runs to its end.
    ASSERT_TRUE(journey.tap(videos->shareButton()));
    ASSERT_TRUE(journey.waitForText(u"文件分享已结束"_s, 60));
    EXPECT_TRUE(journey.waitForText(u"发送完毕"_s, 5));
    journey.pass(0.5);
    journey.picture(u"share-sent"_s);
    ASSERT_TRUE(journey.tapText(u"好的"_s));
    ASSERT_TRUE(journey.waitUntil([&] { return !page->wirelessNavigator(); }, 5));

    // The second client played the episode from the file it received.
    ASSERT_TRUE(journey.waitUntil([&] { return receiver.has(u"played"_s); }, 90)) << "the second client did not play";
    EXPECT_EQ(receiver.text(u"played"_s), QString::number(journeys::kSeriesFirstVid));
    EXPECT_TRUE(receiver.finish(30));
}

// The second client of the journey above, in its own process and home.
TEST(ShareJourney, DISABLED_TheReceivingClient)
{
    if (!journeys::Peer::isSecondClient())
        GTEST_SKIP() << "runs as the second client of AFinishedDownloadGoesOverTheWirelessShareToASecondClientThatPlaysIt";
    journeys::Journey journey(u"ShareReceiver"_s);
    ASSERT_TRUE(journey.waitUntil([] { return journeys::Peer::received(u"nearby"_s); }, 30));
    journey.findNearbyClientsThrough(journeys::Peer::receivedText(u"nearby"_s));
    journey.start();
    ASSERT_TRUE(journey.passFirstLaunch());

    // On the download page, with nothing downloaded, the share waits for others.
    DownloadViewController* page = journeys::openDownloadPage(journey);
    ASSERT_TRUE(page);
    journey.picture(u"download-page"_s);
    journeys::Peer::reply(u"waiting"_s);

    // The first client asks: accepted.
    ASSERT_TRUE(journey.waitForText(u"接收"_s, 150)) << "no invitation";
    journey.pass(0.3);
    journey.picture(u"invitation"_s);
    ASSERT_TRUE(journey.tapText(u"接收"_s));
    ASSERT_TRUE(shareJourneyWaitForScreen(journey, WirelessShareViewController::Waiting, 5));
    journey.pass(0.5);
    journey.picture(u"waiting"_s);

    // The episode comes.
    ASSERT_TRUE(journey.waitForText(u"文件分享已结束"_s, 90));
    EXPECT_TRUE(journey.waitForText(u"接收完毕"_s, 5));
    journey.pass(0.5);
    journey.picture(u"received"_s);
    ASSERT_TRUE(journey.tapText(u"好的"_s));
    ASSERT_TRUE(journey.waitUntil([&] { return !page->wirelessNavigator(); }, 5));

    // It is on the download page, and plays from its file.
    ASSERT_TRUE(journey.waitUntil([] { return shareJourneyAllFinished(1); }, 10));
    const auto episodeTile = [&] {
        return journey.find<DownloadView>([](DownloadView* v) {
            return !v->isFolder() && v->downloadTasks().size() == 1
                && v->downloadTasks().front()->videoID == journeys::kSeriesFirstVid;
        });
    };
    if (!journey.waitUntil([&] { return episodeTile() != nullptr; }, 5)) {
        auto* folder = journey.waitFor<DownloadView>([](DownloadView* v) { return v->isFolder(); });
        ASSERT_TRUE(journey.tap(folder));
    }
    DownloadView* episode = journey.waitFor<DownloadView>([&](DownloadView* v) { return v == episodeTile(); });
    ASSERT_TRUE(episode);
    journey.pass(0.5);
    journey.picture(u"shared-episode"_s);
    const QString file = episode->downloadTasks().front()->savePathVideoFile();
    const qint64 vid = episode->downloadTasks().front()->videoID.value_or(0);
    ASSERT_TRUE(journey.tap(episode));
    QMVideoPlayerViewController* player = journeys::waitForPlayback(journey, 1.0);
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->isLocaPlay());
    EXPECT_EQ(QFileInfo(player->videoPlayer()->contentURL().toLocalFile()).canonicalFilePath(),
              QFileInfo(file).canonicalFilePath());
    journey.picture(u"playing"_s);
    journeys::Peer::reply(u"played"_s, QString::number(vid));
}
