#pragma once
// The tablet play-request fixture: the sample service, the neighbour doubles
// and a tablet manager opened on one of the service's albums.
#include "Class/VideoPlayer/QMPlayerVideoManager_iPad.h"
#include "modules/VideoPlayer/PlayerDoubles.h"

namespace player_test {

class PlayRequest : public PlayerService {
protected:
    void SetUp() override
    {
        PlayerService::SetUp();
        auto& services = platform::Services::root();
        services.install<QMPlayerPlayHistoryStore>(history);
        services.install<QMPlayerUserCenter>(user);
        services.install<QMPlayerStreamPreloader>(preloader);
    }
    void TearDown() override
    {
        if (manager)
            manager->playerManagerWillTerminate();
        manager.reset();
        PlayerService::TearDown();
    }
    void open(int aid, const QVariantMap& userInfo = {}, int playerType = QMPlayerTypeOnline)
    {
        album = VideoAlbum::videoAlbumWithAid(aid);
        manager = QMPlayerVideoManager::create<QMPlayerVideoManager_iPad>(album, playerType, userInfo);
    }
    // Loads and waits for the hand-over and for the item's place in the
    // album; answers the vid of the current item (0 none).
    int load(int order)
    {
        const int before = log.count("DataFinished");
        const int placed = log.count("SeriesUpdate");
        manager->loadPlayerItemWithVideoOrder(order);
        EXPECT_TRUE(runUntil([&] { return log.count("DataFinished") > before && log.count("SeriesUpdate") > placed; }));
        return manager->currentVideoItem() ? manager->currentVideoItem()->vid : 0;
    }
    float resumeAt() const { return manager->currentVideoItem()->historyPlaybackTime(); }
    void remember(int aid, int vid, float seconds, bool ended = false)
    {
        history->saveLocalHistoryByAid(aid, vid % 100, seconds, 2, ended, vid);
    }

    std::shared_ptr<MemoryPlayHistory> history = std::make_shared<MemoryPlayHistory>();
    std::shared_ptr<FakeUserCenter> user = std::make_shared<FakeUserCenter>();
    std::shared_ptr<RecordingPreloader> preloader = std::make_shared<RecordingPreloader>();
    NotificationLog log;
    VideoAlbumPtr album;
    QMPlayerVideoManager_iPadPtr manager;
};

} // namespace player_test
