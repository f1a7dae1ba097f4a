// The downloads as the player sees them: a downloaded album that grows while
// it plays, and starting a download of the playing video.
#include "PlayRequestSupport.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/SearchVideoAlbum.h"
#include "modules/Utility/Classes/M9/ShownInstances.h"
#include "platform/ui/AlertView.h"

namespace {

using namespace player_test;

// Downloads whose tasks travel in notifications as plain maps.
class ListedDownloads : public QMPlayerDownloads {
public:
    // A missing or empty map under the key yields nullopt, so a notification without a task is
    // told apart from a task whose state and cid are 0. The third field, the episode's details,
    // stays empty here.
    std::optional<QMPlayerDownloadTaskFacts> taskFromNotification(const QVariantMap& userInfo) const override
    {
        const QVariantMap task = userInfo.value(kDownloadTaskNotificationKey).toMap();
        if (task.isEmpty())
            return std::nullopt;
        return QMPlayerDownloadTaskFacts{task.value("state").toInt(), task.value("cid").toInt(), {}};
    }
    // The flag is ignored. For an aid without an entry in finished, value() answers an empty list
    // and adds nothing to the map.
    QList<QMPlayerDownloadTaskFacts> getCompletedDownloadTasksByCategoryID(int aid, bool) const override
    {
        return finished.value(aid);
    }
    int addDownloadTask(const VideoAlbumPtr&, int quality, const VideoItemPtr& video) override
    {
        // The request is written down before the answer is given, so a refused download leaves a
        // line in added just like an accepted one. A null video is listed with vid 0.
        added << QStringLiteral("%1 %2").arg(video ? video->vid : 0).arg(quality);
        return answer;
    }
    QString getDownloadRemindStrByErrorcode(int code, const QString& title) const override
    {
        return QStringLiteral("%1: %2").arg(title).arg(code);
    }
    QMap<int, QList<QMPlayerDownloadTaskFacts>> finished;
    QStringList added;
    int answer = 0;
};

QMPlayerDownloadTaskFacts finishedEpisode(int vid)
{
    // The task's own cid is the album's sid, 2002, while the cid inside the details is the album's
    // cid, 2. The order comes from the vid: 300103 - 300100 = 3.
    return {5, 2002, {{"vid", vid}, {"sid", 2002}, {"cid", 2}, {"video_order", vid - 300100}}};
}

class DownloadsInPlayer : public PlayRequest {
protected:
    void SetUp() override
    {
        PlayRequest::SetUp();
        // The fixture keeps a pointer to the installed object, so a test can change finished and
        // answer after the manager has been created.
        platform::Services::root().install<QMPlayerDownloads>(downloads);
    }
    // The messages of the alerts on screen, which are then closed.
    QStringList takeAlerts()
    {
        QStringList messages;
        // The messages are read from the alerts on screen, so they have to be gathered before the
        // dismissal below.
        for (auto* alert : ShownInstances::Alerts::shownInstances())
            messages << alert->message();
        ShownInstances::Alerts::dismissShownInstancesAnimated(false);
        return messages;
    }
    void post(int state, int cid)
    {
        platform::NotificationCenter::defaultCenter().post(
            kDownloadTaskStatusDidUpdatedNotification, nullptr,
            {{kDownloadTaskNotificationKey, QVariantMap{{"state", state}, {"cid", cid}}}});
    }
    std::shared_ptr<ListedDownloads> downloads = std::make_shared<ListedDownloads>();
};

TEST_F(DownloadsInPlayer, ADownloadedAlbumTakesInAnEpisodeThatFinishes)
{
    auto info = std::make_shared<VideoAlbumInfo>(QVariantMap{{"sid", 2002}, {"cid", 2}, {"type", 1}});
    VideoItemList items;
    for (int vid : {300101, 300102})
        items << std::make_shared<VideoItem>(finishedEpisode(vid).videoDetailDictionary);
    auto local = LocalVideoAlbum::videoAlbumWithLocalAlbumInfo(info, items);
    // The last of the two known episodes is made current, so hasNextVideoItem at the end can be
    // true only if the third one was taken in.
    local->setCurrVid(300102);
    manager = QMPlayerVideoManager::create<QMPlayerVideoManager_iPad>(local, QMPlayerTypeDownloaded);
    int updates = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QMPlayerVideoManagerUpdateLocalVideoAlbumNotification, local.get(),
        [&](const platform::Notification&) { ++updates; });
    // The third episode is listed before the first post, so a reaction to the wrong album or the
    // wrong state would show as a page of 3 items.
    downloads->finished[2002] = {finishedEpisode(300101), finishedEpisode(300102), finishedEpisode(300103)};

    post(5, 2001); // another album
    post(3, 2002); // not finished
    // Nothing signals that a post was ignored, so a few passes give a mistaken update time to
    // arrive.
    for (int i = 0; i < 5; ++i)
        album_test::onePass();
    EXPECT_EQ(local->videoItemsOfPageIndex(0)->size(), 2);
    EXPECT_EQ(updates, 0);

    post(5, 2002);
    ASSERT_TRUE(runUntil([&] { return updates == 1 && log.count("SeriesUpdate") == 1; }));
    EXPECT_EQ(local->videoItemsOfPageIndex(0)->size(), 3);
    EXPECT_EQ(local->albumInfo->videoTotalCount, 3);
    EXPECT_EQ(local->currVid(), 300102);
    EXPECT_TRUE(local->hasNextVideoItem());
}

TEST_F(DownloadsInPlayer, StartingADownloadOfThePlayingVideo)
{
    remember(2002, 300145, 600);
    open(2002);
    EXPECT_EQ(load(QMPlayerVideoOrderCurrent), 300145);
    QList<QVariantMap> states;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QMPlayerVideoManagerNotificationVideoStateDidChange, manager.get(),
        [&](const platform::Notification& n) { states << n.userInfo; });

    downloads->answer = 1; // already listed
    EXPECT_FALSE(manager->downloadVideo(manager->currentVideoItem()));
    EXPECT_EQ(takeAlerts(), QStringList{"Harbour Watch 45: 1"});
    EXPECT_FALSE(manager->happenDownloadEvent);

    downloads->answer = 0;
    EXPECT_TRUE(manager->downloadVideo(manager->currentVideoItem()));
    // The refused attempt is listed too, which is why the same line appears twice: vid 300145,
    // quality 2.
    EXPECT_EQ(downloads->added, (QStringList{"300145 2", "300145 2"}));
    EXPECT_TRUE(manager->happenDownloadEvent);
    EXPECT_TRUE(takeAlerts().isEmpty());

    // Closing the player tells the pages, and the flags start over.
    manager->playerManagerWillTerminate();
    // One entry in total means that neither the refused nor the accepted attempt posted a state
    // change of its own.
    ASSERT_EQ(states.size(), 1);
    EXPECT_TRUE(states.first().value("the video is downloaded in player").toBool());
    EXPECT_EQ(states.first().value(QMPlayerVideoManagerNotificationKeyAlbumeID).toInt(), 2002);
    EXPECT_FALSE(manager->happenDownloadEvent);
}

} // namespace
