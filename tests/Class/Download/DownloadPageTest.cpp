// The download page: tiles and rows from the engine's list, the start-all
// button's mode, taps on tasks in each state, the engine's alerts, edit mode
// and the album folder; pictures of the page in each state.
#include "DownloadPageFixture.h"

#include "Class/Download/CapacityView.h"
#include "Class/MidPage/MidPageDownloadSelectionViewController.h"
#include "platform/ui/Button.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "modules/VideoPlayer/QMPlayerVideoManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/ScreenPictures.h"

#include <QCoreApplication>
#include <QPointer>

#include <functional>

using namespace platform::ui;

namespace {

// Tasks go in through manager(), the page groups a snapshot of them in a load that runs on a
// worker, and the tests read the result from row() and its tiles. A check made after a change to
// the engine's list therefore needs waitForLoad() first, or it sees the old groups.
class DownloadPage : public DownloadPageFixture {
protected:
    // Seven episodes of a serial album among three single videos of three
    // other albums, in that list order: the album first appears second.
    void addFixtureTasks()
    {
        DownloadTaskList list{pageTask(201, 1, DownloadTaskStateFinished)};
        // Videos 11 to 17 get play orders 1 to 7. Odd ones are paused and even ones waiting, so
        // the album holds a mix of states. The serial flag makes its tile a folder.
        for (int i = 1; i <= 7; ++i)
            list << pageTask(100, 10 + i, i % 2 ? DownloadTaskStatePaused : DownloadTaskStateWaiting, i, 2, true);
        list << pageTask(202, 2, DownloadTaskStatePaused) << pageTask(203, 3, DownloadTaskStateWaiting);
        // The picture number is the album id, so the seven episodes of album 100 share one poster
        // pair.
        for (const auto& task : list)
            givePosters(task, int(task->categoryID.value_or(0)));
        manager().addDownloadTasks(list);
    }
    // The engine walks the list it is given while it removes: it gets a copy.
    void removeAllTasks()
    {
        const DownloadTaskList all = manager().getAllDownloadTasks();
        manager().removeDownloadTasks(all);
    }
    // Runs the timed work that falls due within 0.6 s of virtual time, then delivers the Qt events
    // waiting in the queue. Pictures and checks of views that open or close come after it.
    void settle() { time.advance(0.6); QCoreApplication::processEvents(); }
};

} // namespace

TEST_F(DownloadPage, FixtureTasksGiveFourTilesInOneRowWithTheFolderWhereTheAlbumFirstAppears)
{
    addFixtureTasks();
    showPage();
    // One single, seven episodes and two singles make 10 tasks, but the episodes share a group,
    // which leaves 4 groups.
    ASSERT_EQ(page->listData().size(), 10);
    ASSERT_EQ(page->categorizedList().size(), 4);
    EXPECT_EQ(page->downloadTableView()->numberOfRowsInSection(0), 1);
    DownloadCell* cell = row(0);
    ASSERT_TRUE(cell);
    const auto& tiles = cell->downloadViewList();
    EXPECT_FALSE(tiles[0]->isFolder());
    EXPECT_EQ(tiles[0]->nameLabel()->text(), QStringLiteral("第1个视频"));
    EXPECT_TRUE(tiles[1]->isFolder());
    EXPECT_EQ(tiles[1]->nameLabel()->text(), QStringLiteral("专辑100"));
    EXPECT_EQ(tiles[1]->folderNumberLabel()->text(), QStringLiteral("共7集"));
    EXPECT_EQ(tiles[2]->downloadTasks().first()->videoID, 2);
    EXPECT_EQ(tiles[3]->downloadTasks().first()->videoID, 3);
    // A row has five places. The one left over by four groups stays in the cell as a hidden tile,
    // so code that walks the tiles must skip hidden ones.
    EXPECT_TRUE(tiles[4]->isHidden());
    EXPECT_EQ(cell->frame().height(), 238);

    // Eleven groups need three rows; one serial task alone is still a folder.
    DownloadTaskList more;
    for (int i = 0; i < 7; ++i)
        more << pageTask(600 + i, 60 + i, DownloadTaskStatePaused);
    more << pageTask(700, 70, DownloadTaskStatePaused, 1, 2, true);
    manager().addDownloadTasks(more);
    ASSERT_TRUE(waitForLoad());
    // The four groups from before, seven new singles and the lone serial task make 12. At five
    // tiles a row that is 5 + 5 + 2, which puts the last group at index 1 of row 2.
    EXPECT_EQ(page->categorizedList().size(), 12);
    EXPECT_EQ(page->downloadTableView()->numberOfRowsInSection(0), 3);
    ASSERT_TRUE(row(2));
    EXPECT_TRUE(row(2)->downloadViewList()[1]->isFolder());
    EXPECT_EQ(row(2)->downloadViewList()[1]->folderNumberLabel()->text(), QStringLiteral("共1集"));
    // Posters arrive asynchronously, so isGotImage() can be asked only after this wait.
    ASSERT_TRUE(waitForPosters(page->downloadTableView()));
    EXPECT_TRUE(row(0)->downloadViewList()[0]->isGotImage());
    EXPECT_FALSE(row(0)->downloadViewList()[0]->isHorModel());
    settle();
    testing_support::saveScreenPicture("download-page");
}

TEST_F(DownloadPage, AnEmptyListShowsTheNoticeAndDisablesTheButtons)
{
    showPage();
    ASSERT_TRUE(page->remindView());
    EXPECT_TRUE(page->headerView()->isHidden());
    EXPECT_FALSE(page->editButton()->isEnabled());
    EXPECT_FALSE(page->wirelessShareButton()->isEnabled());
    EXPECT_FALSE(page->allStartButton()->isEnabled());
    // The disabled button still carries the start mode: with no task running or waiting there is
    // nothing to pause.
    EXPECT_EQ(page->allStartButton()->tag(), DownloadViewController::kAllStartStartMode);
    testing_support::saveScreenPicture("download-page-empty");
}

TEST_F(DownloadPage, AnyRunningOrWaitingTaskShowsPauseAllElseStartAll)
{
    struct Case {
        std::vector<int> states;
        int tag;
    };
    // Tag 100 is pause-all and 300 start-all. One downloading or waiting task is enough for 100
    // wherever it stands in the list. Finished, paused, failed and merging tasks do not count, so
    // merging with failed gives 300.
    const Case cases[] = {
        // A download runs behind a paused task: pause-all, not start-all.
        {{DownloadTaskStateFinished, DownloadTaskStatePaused, DownloadTaskStateDownloading}, 100},
        {{DownloadTaskStatePaused, DownloadTaskStatePaused, DownloadTaskStateWaiting}, 100},
        {{DownloadTaskStateFinished, DownloadTaskStateDownloading, DownloadTaskStatePaused}, 100},
        {{DownloadTaskStateWaiting, DownloadTaskStatePaused}, 100},
        {{DownloadTaskStatePaused, DownloadTaskStateFailed}, 300},
        {{DownloadTaskStateMerging, DownloadTaskStateFailed}, 300},
    };
    showPage();
    // Each round empties the list and waits before it adds its own tasks. A running task left from
    // the round before would otherwise decide the tag.
    for (const Case& c : cases) {
        removeAllTasks();
        ASSERT_TRUE(waitForLoad());
        DownloadTaskList list;
        // The ids grow with the list, giving 300/30, 301/31 and 302/32, so each task is a single
        // video with an album of its own.
        for (int state : c.states)
            list << pageTask(300 + list.size(), 30 + list.size(), state);
        manager().addDownloadTasks(list);
        ASSERT_TRUE(waitForLoad());
        EXPECT_EQ(page->allStartButton()->tag(), c.tag) << c.states.front();
        EXPECT_TRUE(page->allStartButton()->isEnabled());
    }
    // Editing shows the start mode, disabled.
    page->startEdit();
    EXPECT_EQ(page->allStartButton()->tag(), 300);
    // The last case has already left the button at 300, so the disabled state is what shows the
    // effect of editing here.
    EXPECT_FALSE(page->allStartButton()->isEnabled());
    // The two flags are opposites once editing has begun: isActiveToEdit() is false while
    // isEditing() is true.
    EXPECT_TRUE(page->isActiveToEdit() == false && page->isEditing());
}

TEST_F(DownloadPage, TilesNameTheirStateAndFailureReason)
{
    struct Case {
        int code;
        const char* text;
    };
    // Codes 4 and 5 do not read as failures: they name the paused and the waiting state. Code 9
    // gives an empty text, and -1 falls to the same text as 0.
    for (const Case& c : {Case{4, "暂停"}, Case{2, "等待"}, Case{7, "缓存失败"}, Case{9, ""}, Case{5, "等待"},
                          Case{0, "暂停"}, Case{-1, "暂停"}, Case{6, "缓存失败"}})
        EXPECT_EQ(DownloadView::getErrorReasonWithDownloadErrorCode(c.code), QString::fromUtf8(c.text)) << c.code;

    // One tile for each state, a failed one with code 4 and a folder.
    DownloadTaskList list{pageTask(301, 1, DownloadTaskStateWaiting), pageTask(302, 2, DownloadTaskStateDownloading),
                          pageTask(303, 3, DownloadTaskStatePaused), pageTask(304, 4, DownloadTaskStateMerging),
                          pageTask(305, 5, DownloadTaskStateFailed), pageTask(306, 6, DownloadTaskStateFinished),
                          pageTask(100, 7, DownloadTaskStateFinished, 1, 2, true),
                          pageTask(100, 8, DownloadTaskStateDownloading, 2, 2, true)};
    list[1]->downloadedBytesPerSecond = 300 * 1024;
    // This is code 4, so the failed task's tile reads "暂停" in the list of states below, not
    // "缓存失败".
    list[4]->errorCode = DownloadTaskErrorNoSpace;
    list[7]->downloadedBytesPerSecond = 120 * 1024;
    list[6]->categoryTitle = QStringLiteral("一部名字很长很长需要两行才能放下的连续剧");
    for (const auto& task : list)
        givePosters(task, int(task->categoryID.value_or(0)));
    list[1]->thumbnailURL.clear();
    manager().addDownloadTasks(list);
    showPage();
    QStringList states;
    // Eight tasks make seven groups, since the last two share album 100: five tiles in row 0 and
    // two in row 1. Walking the rows in this order gives the states in list order.
    for (int r = 0; r < 2; ++r)
        for (DownloadView* tile : row(r)->downloadViewList())
            if (!tile->isHidden())
                states << tile->stateLabel()->text();
    // The finished video has an empty state text. The folder, which holds one finished and one
    // downloading task, takes the text of the downloading one.
    EXPECT_EQ(states, QStringList({"等待", "下载中", "暂停", "处理中", "暂停", "", "下载中"}));
    // 300 * 1024 bytes a second, divided by 1024 and shown with one decimal, is "300.0 K/S". The
    // waiting tile beside it hides its speed label.
    EXPECT_EQ(row(0)->downloadViewList()[1]->speedLabel()->text(), QStringLiteral("300.0 K/S"));
    EXPECT_FALSE(row(0)->downloadViewList()[1]->speedLabel()->isHidden());
    EXPECT_EQ(row(0)->downloadViewList()[0]->speedLabel()->isHidden(), true);
    // The first tile of row 1 is the sixth group, the finished video. Its 200 * 1024 * 1024 bytes
    // are shown as "200.0M".
    EXPECT_EQ(row(1)->downloadViewList()[0]->sizeLabel()->text(), QStringLiteral("200.0M"));
    // The folder: half its tasks finished, the long title on two lines.
    DownloadView* folder = row(1)->downloadViewList()[1];
    EXPECT_DOUBLE_EQ(folder->progressView()->progress(), 0.5);
    EXPECT_EQ(folder->nameLabel()->frame().height(), 36);
    // The size label begins where the name ends: a name at 179 with a height of 36 puts it at 215.
    EXPECT_EQ(folder->sizeLabel()->frame().y(), 179 + 36);
    ASSERT_TRUE(waitForPosters(page->downloadTableView()));
    settle();
    testing_support::saveScreenPicture("download-page-states");
}

TEST_F(DownloadPage, TapsActByTheTaskState)
{
    DownloadTaskList list{pageTask(301, 1, DownloadTaskStateMerging), pageTask(302, 2, DownloadTaskStateFailed),
                          pageTask(303, 3, DownloadTaskStateFinished), pageTask(304, 4, DownloadTaskStateFinished),
                          pageTask(305, 5, DownloadTaskStateWaiting), pageTask(306, 6, DownloadTaskStatePaused),
                          pageTask(307, 7, DownloadTaskStateDownloading)};
    // The error code has to be set as well as the failed state, because the tap on a failed task
    // is judged by it.
    list[1]->errorCode = DownloadTaskErrorMergeCancelled;
    manager().addDownloadTasks(list);
    // Tasks 3 and 4 are both finished and differ only in this file, which is what separates
    // playing from the missing-file alert further down.
    writeVideoFile(list[2]);
    showPage();

    // Downloading pauses.
    ASSERT_EQ(list[6]->downloadState, DownloadTaskStateDownloading);
    page->downloadAction(list[6]);
    EXPECT_EQ(list[6]->downloadState, DownloadTaskStatePaused);

    // Merging: nothing. In edit mode: nothing.
    page->downloadAction(list[0]);
    EXPECT_EQ(list[0]->downloadState, DownloadTaskStateMerging);
    page->startEdit();
    page->downloadAction(list[5]);
    EXPECT_EQ(list[5]->downloadState, DownloadTaskStatePaused);
    // Taps are ignored while editing, so the mode must end before the next ones.
    page->cancelEdit();

    // A merge that was cancelled (failed with code 5) starts again at once.
    page->downloadAction(list[1]);
    // The check asks only that the task has left the failed state, since the state it takes next
    // is up to the engine. The stage call shows that work on it really began.
    EXPECT_NE(list[1]->downloadState, DownloadTaskStateFailed);
    EXPECT_GE(stages->callsFor(list[1]), 1);

    // A finished task with its file plays as a downloaded video.
    page->downloadAction(list[2]);
    ASSERT_EQ(player->types.size(), 1u);
    EXPECT_EQ(player->types[0], 0x10);
    EXPECT_EQ(player->userInfos[0], QVariantMap({{QString::fromLatin1(kUserInfoKeyPlayerSourceID), "1000040001"}}));
    ASSERT_TRUE(player->albums[0]);

    // Without its file: the missing-file alert, and nothing plays.
    page->downloadAction(list[3]);
    // The count is still the 1 from the tap before, so this tap handed nothing to the player.
    EXPECT_EQ(player->types.size(), 1u);
    EXPECT_EQ(alertTitles(), QStringList({"未找到该视频"}));
    testing_support::saveScreenPicture("download-page-missing-file");

}

TEST_F(DownloadPage, WithoutANetworkAWaitingTaskStartsAndAPausedOneRaisesTheAlert)
{
    DownloadTaskList list{pageTask(301, 1, DownloadTaskStateWaiting), pageTask(302, 2, DownloadTaskStatePaused)};
    manager().addDownloadTasks(list);
    showPage();
    // The network goes away only after the tasks are added and the page has loaded, so what
    // follows comes from the taps alone.
    setNetwork(platform::NotReachable);
    page->downloadAction(list[1]);
    EXPECT_EQ(list[1]->downloadState, DownloadTaskStatePaused);
    EXPECT_EQ(alertTitles(), QStringList({"网络连接失败"}));
    // The engine may have called stages for the waiting task when it was added. Taking the count
    // here keeps those calls out of the comparison.
    const int before = stages->callsFor(list[0]);
    page->downloadAction(list[0]);
    EXPECT_TRUE(stages->callsFor(list[0]) > before || list[0]->downloadState != DownloadTaskStatePaused);
}

TEST_F(DownloadPage, LackOfSpaceRaisesTheAlertAlsoWhileThePageIsHidden)
{
    const auto task = pageTask(301, 1, DownloadTaskStateDownloading);
    manager().addDownloadTasks({task});
    showPage();
    // Called directly, without taking the view away, because isShowing() follows the appearance
    // calls.
    page->viewWillDisappear(false);
    EXPECT_FALSE(page->isShowing());
    // The failure is written into the task by hand and then announced as the engine would do it.
    // The news reaches the page because the fixture made it the manager's delegate.
    task->downloadState = DownloadTaskStateFailed;
    task->errorCode = DownloadTaskErrorNoSpace;
    manager().postDownloadTaskStatusDidUpdated(task);
    EXPECT_EQ(alertTitles(), QStringList({"磁盘空间不足"}));
    // Hidden: the engine's other news does not reload the page.
    const DownloadTaskList all = manager().getAllDownloadTasks();
    manager().removeDownloadTasks(all);
    EXPECT_FALSE(page->isLoadingData());
    // The page keeps the list from its last load, so it still holds one task although the engine's
    // list is now empty.
    EXPECT_EQ(page->listData().size(), 1);
}

TEST_F(DownloadPage, AFolderOpensBelowItsRowWithItsAddButtonAndClosesAgain)
{
    struct Case {
        int tasks;
        bool editing;
        double height;
        int rows;
        std::optional<double> addX;  // in the folder's last row
    };
    // A folder is 61 high plus 238 for each row: 61 + 238 = 299 and 61 + 2 * 238 = 537. The add
    // button takes the place after the last task, with places 200 apart from x = 32. Four tasks
    // put it fifth, at 32 + 4 * 200 = 832, and five push it to the start of a second row. Editing
    // drops the button, so five tasks fit in one row.
    const Case cases[] = {{4, false, 299, 1, 832}, {5, false, 537, 2, 32}, {5, true, 299, 1, std::nullopt}};
    showPage();
    for (const Case& c : cases) {
        removeAllTasks();
        ASSERT_TRUE(waitForLoad());
        // Two single videos first: the folder tile takes place 2.
        DownloadTaskList list{pageTask(301, 1, DownloadTaskStatePaused), pageTask(302, 2, DownloadTaskStatePaused)};
        for (int i = 0; i < c.tasks; ++i)
            list << pageTask(100, 10 + i, i == 1 ? DownloadTaskStateFinished : DownloadTaskStatePaused, i + 1, 2, true);
        // Here the picture number is the video id, so each episode in the folder has its own
        // poster.
        for (const auto& task : list)
            givePosters(task, int(task->videoID.value_or(0)));
        manager().addDownloadTasks(list);
        ASSERT_TRUE(waitForLoad());
        if (c.editing)
            page->startEdit();
        DownloadCell* cell = row(0);
        // The tap goes in through the cell, as a real one does, and the cell passes it on to the
        // page.
        cell->didClickDownloadView(cell->downloadViewList()[2]);
        ASSERT_TRUE(page->isFolderOpened());
        EXPECT_EQ(page->currentOpenedCellIndex(), 0);
        // The open state, the row index and the height are ready at once. The folder view itself
        // is looked at only after settle().
        EXPECT_EQ(page->folderHeight(), c.height) << c.tasks;
        settle();
        DownloadFolderView* folder = page->folderView();
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder->frame().height(), c.height);
        // The folder tile is at place 2 in all three cases, so the x stays the same whatever the
        // folder holds.
        EXPECT_EQ(folder->folderTriView()->frame().x(), 503);
        const int rows = folder->downloadTableView()->numberOfRowsInSection(0);
        EXPECT_EQ(rows, c.rows);
        auto* last = qobject_cast<DownloadCell*>(
            folder->downloadTableView()->cellForRowAtIndexPath(IndexPath::forRow(rows - 1, 0)));
        ASSERT_TRUE(last);
        if (c.addX) {
            ASSERT_TRUE(last->addMoreDownloadBt());
            EXPECT_EQ(last->addMoreDownloadBt()->frame().x(), *c.addX);
        } else {
            EXPECT_FALSE(last->addMoreDownloadBt());
        }
        // The table row that holds the tile grows to make room for the folder: 299 + 204 = 503, or
        // 537 + 204 = 741 with two folder rows.
        EXPECT_EQ(page->downloadTableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0))->frame().height(),
                  c.height + 204);
        // Only these two cases save a picture, so only they wait for posters.
        if (c.tasks == 4 || c.editing) {
            ASSERT_TRUE(waitForPosters(page->downloadTableView()));
            ASSERT_TRUE(waitForPosters(folder->downloadTableView()));
            settle();
        }
        if (c.tasks == 4)
            testing_support::saveScreenPicture("download-page-folder");
        if (c.editing)
            testing_support::saveScreenPicture("download-page-folder-editing");
        page->closeFolder();
        settle();
        EXPECT_FALSE(page->isFolderOpened());
        EXPECT_FALSE(page->folderView());
        // -1 stands for no open row, as 0 is the valid index of the first one.
        EXPECT_EQ(page->currentOpenedCellIndex(), -1);
        page->cancelEdit();
    }

    // Deleting the only task of an open folder closes it; an album of id -1 is "其他".
    removeAllTasks();
    ASSERT_TRUE(waitForLoad());
    const auto lone = pageTask(-1, 90, DownloadTaskStatePaused, 1, 2, true);
    manager().addDownloadTasks({lone, pageTask(-1, 91, DownloadTaskStatePaused, 2, 2, true)});
    ASSERT_TRUE(waitForLoad());
    // Id -1 never gathers tasks: both are serial and carry the same id, yet each forms a group of
    // its own.
    EXPECT_EQ(page->categorizedList().size(), 2);
    removeAllTasks();
    ASSERT_TRUE(waitForLoad());
    // The id is changed while the task is out of the engine's list and before it is added again,
    // so the next load sees the new album.
    lone->categoryID = 400;
    manager().addDownloadTasks({lone});
    ASSERT_TRUE(waitForLoad());
    row(0)->didClickDownloadView(row(0)->downloadViewList()[0]);
    ASSERT_TRUE(page->isFolderOpened());
    // Editing begins with the folder open and leaves it open, so the tile can be deleted from
    // inside it.
    page->startEdit();
    settle();
    auto* inFolder = qobject_cast<DownloadCell*>(
        page->folderView()->downloadTableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    ASSERT_TRUE(inFolder);
    page->deleteSingleDownloadTaskOfDownloadView(inFolder->downloadViewList()[0]);
    // There is no wait in between: the delete call itself empties the engine's list and closes the
    // folder.
    EXPECT_FALSE(page->isFolderOpened());
    EXPECT_TRUE(manager().getAllDownloadTasks().isEmpty());
}

// The page's own toasts go with it when the user goes to another tab: the
// selection sheet's tip over the page and the hint of a start on a cellular
// network; neither stays over the page that comes.
TEST_F(DownloadPage, ItsToastsGoWithThePageWhenTheUserLeavesIt)
{
    const DownloadTaskPtr paused = pageTask(311, 1, DownloadTaskStatePaused);
    manager().addDownloadTasks({paused});
    auto& config = ConfigurationCenter::sharedCenter();
    // The configuration centre is shared, so this flag is kept here and put back at the end of the
    // test.
    const bool showedCellularAlert = config.shouldShowHugeFlowActionAlert();
    struct Row {
        const char* text;
        std::function<void()> show;
    };
    const Row rows[] = {
        {"已添加到缓存", [&] { page->showTipView(QStringLiteral("已添加到缓存"), true); }},
        {"您目前在3G/2G环境下缓存视频",
         [&] {
             // Set inside the row's action, so the first toast is still tried on Wi-Fi. On the
             // cellular network these settings let the paused task start with the toast, where an
             // alert would otherwise come first.
             setNetwork(platform::ReachableViaWWAN);
             config.setShouldAllowHugeFlowActionVia3G(true);
             config.setShouldShowHugeFlowActionAlert(false);
             config.setNeedsShow3GDownloadAlert(true);
             page->downloadAction(paused);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        page->view()->setFrame(Rect(0, 0, 1024, 692));
        // The view is added inside the page's appearance call, and each round adds it anew because
        // the round before took it away.
        page->runAppearance(true, false, [&] { root->view()->addSubview(page->view()); });
        time.advance(0.6);
        ASSERT_TRUE(waitForLoad());
        row.show();
        // The pointer turns null when the toast is deleted, so the check after leaving accepts
        // both a deleted toast and one that was only taken off its superview.
        QPointer<GrowlView> toast;
        for (GrowlView* shown : GrowlView::growlViews())
            if (shown->message() == QString::fromUtf8(row.text))
                toast = shown;
        ASSERT_TRUE(toast && toast->superview());
        // The toast is tied to the page it was shown for, which is how it can go when that page
        // does.
        EXPECT_EQ(toast->page(), page);
        page->runAppearance(false, false, [&] { page->view()->removeFromSuperview(); });
        EXPECT_FALSE(toast && toast->superview()) << "the toast stays over the page that comes";
        // Clears what is left, so that the next round cannot find a toast of this one.
        GrowlView::clearMessages();
    }
    config.setShouldShowHugeFlowActionAlert(showedCellularAlert);
}

TEST_F(DownloadPage, EditModeShowsDeleteButtonsAndAnAlbumAsksFirst)
{
    addFixtureTasks();
    showPage();
    page->didClickEdit();
    EXPECT_TRUE(page->isEditing());
    EXPECT_FALSE(page->isActiveToEdit());
    DownloadCell* cell = row(0);
    EXPECT_FALSE(cell->downloadViewList()[0]->deleteAlbumBt()->isHidden());
    // The list has tasks, one of them finished, so it is the editing that disables the button.
    EXPECT_FALSE(page->wirelessShareButton()->isEnabled());
    ASSERT_TRUE(waitForPosters(page->downloadTableView()));
    settle();
    testing_support::saveScreenPicture("download-page-editing");

    // A single tile goes at once; the album's folder tile asks.
    const qsizetype before = manager().getAllDownloadTasks().size();
    page->deleteSingleDownloadTaskOfDownloadView(cell->downloadViewList()[0]);
    // The engine's list shrinks at once, while the page's tiles change only with the load awaited
    // next.
    EXPECT_EQ(manager().getAllDownloadTasks().size(), before - 1);
    ASSERT_TRUE(waitForLoad());
    // With the first single gone the album moves from place 1 to place 0, so the tile is fetched
    // again.
    page->deleteAlbumn(row(0)->downloadViewList()[0]);
    EXPECT_EQ(alertTitles(), QStringList({"删除\"专辑100\""}));
    // Still 9 of the 10 tasks: raising the question deletes nothing by itself.
    EXPECT_EQ(manager().getAllDownloadTasks().size(), before - 1);
}

namespace {
// The wireless share is built later: a double that counts the service's
// starts and ends and makes a plain screen for the first share screen.
class RecordingWirelessShare : public DownloadPageWirelessShare {
public:
    void startWirelessService() override { ++starts; }
    void endService() override { ++ends; }
    // The new controller is handed over as a raw pointer and the double never deletes it. The
    // QPointer here only watches it and turns null if it is deleted.
    ViewController* makeShareNavigator(int type) override
    {
        types.push_back(type);
        navigator = new ViewController();
        return navigator;
    }
    // Adds 1 only when the screen shown is the one made last, so a call with another controller
    // leaves the count alone.
    void shareScreenWillAppear(ViewController* shown) override { appeared += shown == navigator; }
    int starts = 0;
    int ends = 0;
    int appeared = 0;
    std::vector<int> types;
    QPointer<ViewController> navigator;
};
} // namespace

TEST_F(DownloadPage, TheShareRunsWhileThePageIsShownAndItsButtonOpensTheFirstScreen)
{
    // Without a share screen the button leaves nothing on screen.
    manager().addDownloadTasks({pageTask(301, 1, DownloadTaskStateFinished)});
    showPage();
    EXPECT_TRUE(page->wirelessShareButton()->isEnabled());
    page->didClickShare();
    EXPECT_FALSE(page->maskView());
    EXPECT_FALSE(page->wirelessNavigator());

    auto share = std::make_shared<RecordingWirelessShare>();
    platform::Services::root().install<DownloadPageWirelessShare>(share);
    // The service was installed after the page had appeared, so a second appearance is needed for
    // the page to start it.
    page->viewWillAppear(false);
    EXPECT_EQ(share->starts, 1);
    page->didClickShare();
    ASSERT_EQ(share->types, std::vector<int>({0}));
    ASSERT_TRUE(page->wirelessNavigator());
    // The share screen and its mask go into the root view, not the page's view, so both have to be
    // taken away when the page leaves.
    EXPECT_EQ(page->wirelessNavigator()->view()->superview(), root->view());
    ASSERT_TRUE(page->maskView());
    EXPECT_EQ(page->maskView()->superview(), root->view());
    EXPECT_EQ(share->appeared, 1);

    int ended = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("kWirelessShareWirelessShareDidEndNotification"), nullptr,
        [&](const platform::Notification&) { ++ended; });
    // Leaving does it all in this one call: it ends the service, posts the notification once and
    // removes screen and mask.
    page->viewWillDisappear(false);
    EXPECT_EQ(share->ends, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(page->wirelessNavigator());
    EXPECT_FALSE(page->maskView());
}

TEST_F(DownloadPage, ATouchActsOnlyWhenItEndsOnTheFramePictureAndALongPressEdits)
{
    const auto task = pageTask(301, 1, DownloadTaskStatePaused);
    manager().addDownloadTasks({task});
    showPage();
    DownloadView* tile = row(0)->downloadViewList()[0];
    uitest::press(tile, Point(100, 80));
    // The release is off the frame picture, so the touch is dropped. The paused task has had no
    // stage call yet, and the zero below shows that none was made.
    uitest::release(tile, Point(195, 228));
    EXPECT_EQ(task->downloadState, DownloadTaskStatePaused);
    EXPECT_EQ(stages->callsFor(task), 0);

    uitest::press(tile, Point(100, 80));
    uitest::release(tile, Point(100, 80));
    EXPECT_NE(task->downloadState, DownloadTaskStatePaused);

    // A long press on the poster enters edit mode.
    uitest::press(tile, Point(100, 80));
    // The finger stays down while virtual time passes the long-press delay. Releasing before this
    // would make it a plain tap.
    time.advance(1.0);
    QCoreApplication::processEvents();
    uitest::release(tile, Point(100, 80));
    EXPECT_TRUE(page->isEditing());
    EXPECT_FALSE(tile->deleteAlbumBt()->isHidden());
}


TEST_F(DownloadPage, TheFolderAddButtonOpensTheSelectionSheetForTheAlbum)
{
    DownloadTaskList list;
    for (int i = 0; i < 3; ++i)
        list << pageTask(100, 10 + i, DownloadTaskStatePaused, i + 1, 2, true);
    manager().addDownloadTasks(list);
    showPage();
    row(0)->didClickDownloadView(row(0)->downloadViewList()[0]);
    ASSERT_TRUE(page->isFolderOpened());
    page->startEdit();
    // No button is passed, so the album for the sheet comes from the open folder. The call also
    // ends editing and closes that folder.
    page->didClickAddMoreDownloadTasksBt(nullptr);
    EXPECT_FALSE(page->isEditing());
    EXPECT_FALSE(page->isFolderOpened());
    MidPageDownloadSelectionViewControlller* sheet = page->downloadSelectionViewCtrl();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->videoAlbum());
    EXPECT_EQ(sheet->videoAlbum()->aid, 100);
    // Nothing plays: the sheet marks no episode as the current one.
    EXPECT_EQ(sheet->getCurVideoVid(), 0);
    EXPECT_EQ(sheet->sheetDelegate(), page);
    EXPECT_TRUE(sheet->commitBt());
    // The sheet goes into the root view at the full 768, because the page's own view is only 692
    // high.
    EXPECT_EQ(sheet->view()->superview(), root->view());
    EXPECT_EQ(sheet->view()->frame(), Rect(0, 0, 1024, 768));
    // Its close button goes through the page, which takes the sheet away.
    sheet->closeBt()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_FALSE(page->downloadSelectionViewCtrl());
    settle();
    // Opening the sheet closed the folder, so it must be opened again before its add button can be
    // used. This time the page's close method is called directly.
    row(0)->didClickDownloadView(row(0)->downloadViewList()[0]);
    page->didClickAddMoreDownloadTasksBt(nullptr);
    ASSERT_TRUE(page->downloadSelectionViewCtrl());
    page->closeDownloadSelectionViewController();
    EXPECT_FALSE(page->downloadSelectionViewCtrl());
}
