// The page's groups: single videos alone, other tasks by album in the order
// each album first occurs, sorted by play order (variety highest first); and
// the snapshot taken on the main thread while the engine keeps adding tasks.
#include "DownloadPageFixture.h"

#include "Class/Download/DownloadPageGroups.h"

namespace {

QList<qint64> groupsPageVids(const DownloadTaskList& group)
{
    QList<qint64> vids;
    for (const auto& task : group)
        vids << task->videoID.value_or(0);
    return vids;
}

class DownloadPageGroups_ : public DownloadPageFixture {};

} // namespace

TEST_F(DownloadPageGroups_, AlbumsGatherWhereTheyFirstOccurAndSortByPlayOrder)
{
    // A single video, the album's third episode, a second single, the other
    // episodes, a variety album, a movie (a single-video category) and an
    // album of id -1.
    DownloadTaskList list{pageTask(201, 1, 2), pageTask(100, 13, 2, 3, 2, true), pageTask(202, 2, 2),
                          pageTask(100, 11, 2, 1, 2, true), pageTask(300, 31, 2, 1, 7),
                          pageTask(100, 12, 2, 2, 2, true), pageTask(300, 33, 2, 3, 7), pageTask(400, 41, 5, 1, 1300),
                          pageTask(-1, 51, 2), pageTask(-1, 52, 2)};
    const auto groups = DownloadPageGroups::categorize(DownloadPageGroups::takeSnapshot(list));
    ASSERT_EQ(groups.size(), 7);
    EXPECT_EQ(groupsPageVids(groups[0]), QList<qint64>({1}));
    EXPECT_EQ(groupsPageVids(groups[1]), QList<qint64>({11, 12, 13}));
    EXPECT_EQ(groupsPageVids(groups[2]), QList<qint64>({2}));
    EXPECT_EQ(groupsPageVids(groups[3]), QList<qint64>({33, 31}));  // variety: highest first
    EXPECT_EQ(groupsPageVids(groups[4]), QList<qint64>({41}));
    EXPECT_EQ(groupsPageVids(groups[5]), QList<qint64>({51}));
    EXPECT_EQ(groupsPageVids(groups[6]), QList<qint64>({52}));
    EXPECT_TRUE(DownloadPageGroups::categorize(DownloadPageGroups::takeSnapshot({})).isEmpty());
}

// The engine adds tasks on the main thread while loads group their copies on
// a worker; run under `scripts/sanitize thread` it shows that the worker
// never reads what the main thread writes.
TEST_F(DownloadPageGroups_, LoadsGroupTheirOwnCopyWhileTheEngineAddsTasks)
{
    showPage();
    int loads = 0;
    for (int i = 0; i < 60; ++i) {
        page->reloadDataSourceAndRefreshUI();
        const bool running = page->isLoadingData();
        manager().addDownloadTasks({pageTask(500 + i % 3, 1000 + i, 2, i, 2, true)});
        for (const auto& task : manager().getAllDownloadTasks()) {
            task->videoPlayOrder = task->videoPlayOrder.value_or(0) + 1;
            task->categoryTitle += QLatin1Char('.');
        }
        loads += running;
        if (i % 10 == 9) {
            ASSERT_TRUE(waitForLoad());
        }
    }
    ASSERT_TRUE(waitForLoad());
    EXPECT_GT(loads, 0);
    page->reloadDataSourceAndRefreshUI();
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(page->listData().size(), 60);
    ASSERT_EQ(page->categorizedList().size(), 3);
    for (const auto& group : page->categorizedList())
        EXPECT_EQ(group.size(), 20);
}
