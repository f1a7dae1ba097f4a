// The play-history board over a channel page: the loading text, the records
// grouped by day (20 at most), the logged-out tip and a login through it,
// deletions sent once when edit mode ends or the board closes (at once at
// the 20th), taps inside and outside, and records opened online (detail
// page) and offline (the downloaded copy at its position, or a toast). The
// board is written to the picture "play-history-board".
#include "PlayHistoryFixture.h"

#include "Class/PlayRecording/PRPlayRecordingViewController.h"
#include "Class/PlayRecording/PRPlayRecordingViewManager.h"
#include "modules/UserCenter/UserCenter/UserCenterHistoryManager.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/ui/Testing.h"
#include "support/ScreenPictures.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

class PlayHistoryBoardTest : public PlayHistoryFixture {
protected:
    static PRPlayRecordingViewManager& manager() { return PRPlayRecordingViewManager::currentPlayRecordingViewManager(); }
    static PRPlayRecordingViewController* board() { return manager().playRecordingVC(); }
    bool boardListed(int count)
    {
        return runUntil([count] {
            return board() && board()->tableView() && board()->playRecordingItems()->size() == count;
        });
    }
    static std::vector<PRTableViewCell*> rows()
    {
        std::vector<PRTableViewCell*> out;
        PRPlayRecordingTableView* list = board()->tableView();
        list->layoutIfNeeded();
        for (const IndexPath& path : list->indexPathsForVisibleRows())
            if (auto* cell = qobject_cast<PRTableViewCell*>(list->cellForRowAtIndexPath(path)))
                out.push_back(cell);
        return out;
    }
    // The visible row of the video.
    static PRTableViewCell* rowOf(int vid)
    {
        for (PRTableViewCell* cell : rows())
            if (cell->recordingItem()->videoID == vid)
                return cell;
        return nullptr;
    }
    void deleteFirstRows(int count)
    {
        for (int i = 0; i < count; ++i) {
            const auto shown = rows();
            ASSERT_FALSE(shown.empty());
            ASSERT_TRUE(uitest::tap(shown.front()->deleteButton()));
        }
    }
};

TEST_F(PlayHistoryBoardTest, GroupsTheRecordsByDayOverThePage)
{
    auto& users = UserCenter::shareInstance();
    users.addHistoryRecord(localPlay(7, 70, 95, 300, QStringLiteral("今晚的新闻联播"), 0, 1));
    users.addHistoryRecord(localPlay(8, 80, 99, 200, QStringLiteral("看完了的纪录片"), 100, 3));
    users.addHistoryRecord(localPlay(9, 90, 3700, -3600, QStringLiteral("昨天的电视剧 第十二集"), 0, 11));
    users.addHistoryRecord(localPlay(10, 91, 20, -5 * 86400, QStringLiteral("上周的综艺节目"), 0, 22));

    PRPlayRecordingViewManager::showPlayRecordingBoard();
    ASSERT_NE(board(), nullptr);
    PRPlayRecordingViewController* shown = board();
    EXPECT_EQ(board()->view()->frame(), Rect(1024 - 376 - 8, 75, 376, 649));
    EXPECT_EQ(manager().maskView()->superview(), nav->view());
    ASSERT_NE(board()->loginTipView(), nullptr);
    EXPECT_EQ(board()->loginTipView()->frame(), Rect(0, 49, 376, 46));
    EXPECT_EQ(board()->loginTipView()->textLabel()->text(), QStringLiteral("Hi 登录后可多终端同步"));

    ASSERT_TRUE(boardListed(4));
    EXPECT_EQ(board()->loadingView(), nullptr);
    EXPECT_FALSE(board()->editButton()->isHidden());
    EXPECT_EQ(board()->editButton()->titleForState(ControlStateNormal), QStringLiteral("编辑"));
    PRPlayRecordingTableView* list = board()->tableView();
    EXPECT_EQ(list->frame(), Rect(0, 95, 376, 554));
    EXPECT_EQ(list->sectionKeys(), QStringList({"0", "1", "2"}));
    const auto shownRows = rows();
    ASSERT_EQ(shownRows.size(), 4u);
    // Newest first; each day's first row carries its marker, its last the line.
    EXPECT_EQ(shownRows[0]->recordingItem()->videoID, 70);
    EXPECT_FALSE(shownRows[0]->dayLabel()->isHidden());
    EXPECT_EQ(shownRows[0]->dayLabel()->text(), QStringLiteral("今天"));
    EXPECT_TRUE(shownRows[0]->bottomLine()->isHidden());
    EXPECT_EQ(shownRows[0]->infoLabel()->text(), QStringLiteral("观看至1分钟"));
    EXPECT_TRUE(shownRows[1]->dayLabel()->isHidden());
    EXPECT_FALSE(shownRows[1]->bottomLine()->isHidden());
    EXPECT_EQ(shownRows[1]->infoLabel()->text(), QStringLiteral("已观看完毕"));
    EXPECT_EQ(shownRows[2]->dayLabel()->text(), QStringLiteral("昨天"));
    EXPECT_EQ(shownRows[2]->infoLabel()->text(), QStringLiteral("观看至1小时1分钟"));
    EXPECT_EQ(shownRows[3]->dayLabel()->text(), QStringLiteral("两天前"));

    // Showing it again keeps the one board.
    PRPlayRecordingViewManager::showPlayRecordingBoard();
    EXPECT_EQ(board(), shown);
    EXPECT_EQ(manager().maskView()->subviews().size(), 1u);
    testing_support::saveScreenPicture(QStringLiteral("play-history-board"));
}

TEST_F(PlayHistoryBoardTest, RecordsTheServiceListsWithoutTitlesKeepTheTitlesThisClientKnew)
{
    login();
    // The first page asked at login (empty) is in before anything is watched.
    ASSERT_TRUE(runUntil([] { return sample::usercenter::receivedOn("/passport/his/list.json").size() == 1; }));
    ASSERT_TRUE(requestsEnded()); // and its answer is handled
    auto& users = UserCenter::shareInstance();
    // Watched here while logged in: the service records the video and the
    // position only, and lists them back without a title or an album.
    users.addHistoryRecord(localPlay(7, 70, 95, 300, QStringLiteral("今晚的新闻联播")));
    // The second after the first has come: on a busy machine two sends at
    // once may arrive the other way round, and the list is in the order
    // the service took them.
    ASSERT_TRUE(runUntil([] { return sample::history::records(kPlayHistoryViewer.toStdString()).size() == 1; }));
    users.addHistoryRecord(localPlay(8, 80, 40, 200, QStringLiteral("渡口之夜 第三集")));
    ASSERT_TRUE(runUntil([] { return sample::history::records(kPlayHistoryViewer.toStdString()).size() == 2; }));
    EXPECT_TRUE(sample::history::records(kPlayHistoryViewer.toStdString()).front().title.empty());
    time.advance(301); // the list is due from the service again

    PRPlayRecordingViewManager::showPlayRecordingBoard();
    ASSERT_TRUE(boardListed(2));
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/his/list.json").size(), 2u);
    const auto shown = rows();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->titleLabel()->text(), QStringLiteral("渡口之夜 第三集"));
    EXPECT_EQ(shown[1]->titleLabel()->text(), QStringLiteral("今晚的新闻联播"));
    EXPECT_EQ(shown[0]->recordingItem()->categoryID, 8);
    testing_support::saveScreenPicture(QStringLiteral("play-history-board-titles"));

    // The page replaced the account's local list: what a later launch
    // shows from it keeps the titles too.
    const auto local =
        UserCenterHistoryManager::sharedInstance().getLocalHistoryListWithPage(1, 20, kPlayHistoryViewer);
    ASSERT_EQ(local.size(), 2);
    EXPECT_EQ(local[0]->videoTitle, QStringLiteral("渡口之夜 第三集"));
    EXPECT_EQ(local[1]->videoTitle, QStringLiteral("今晚的新闻联播"));
    EXPECT_EQ(local[1]->categoryID, 7);
}

TEST_F(PlayHistoryBoardTest, TwentyAtMostAndTheTwentiethDeletionSendsAtOnce)
{
    serveHistory(25, 5, 5);
    login();
    PRPlayRecordingViewManager::showPlayRecordingBoard();
    ASSERT_NE(board()->loadingView(), nullptr);
    EXPECT_EQ(board()->loadingView()->textLabel()->text(), QStringLiteral("播放记录同步中..."));
    ASSERT_TRUE(boardListed(20));
    EXPECT_EQ(board()->loginTipView(), nullptr);
    EXPECT_EQ(board()->tableView()->frame(), Rect(0, 49, 376, 600));

    ASSERT_TRUE(uitest::tap(board()->editButton()));
    EXPECT_TRUE(board()->isEditing());
    EXPECT_EQ(board()->editButton()->titleForState(ControlStateNormal), QStringLiteral("取消"));
    // A row tap in edit mode opens nothing.
    ASSERT_TRUE(uitest::tap(rows().front()->titleLabel()));
    EXPECT_TRUE(details->made.empty());
    deleteFirstRows(19);
    EXPECT_TRUE(board()->isEditing());
    EXPECT_TRUE(removalsSent().empty());
    deleteFirstRows(1);
    EXPECT_FALSE(board()->isEditing());
    EXPECT_EQ(board()->editButton()->titleForState(ControlStateNormal), QStringLiteral("编辑"));
    ASSERT_TRUE(runUntil([] { return removalsSent().size() == 1; }));
    const std::string pairs = removalsSent().front();
    EXPECT_EQ(std::count(pairs.begin(), pairs.end(), ';'), 19) << pairs;
    EXPECT_EQ(pairs.substr(0, pairs.find(';')), "1000|100");
    // Nothing is left: the empty text, no edit button.
    EXPECT_EQ(board()->tableView(), nullptr);
    ASSERT_NE(board()->loadingView(), nullptr);
    EXPECT_EQ(board()->loadingView()->textLabel()->text(), QStringLiteral("暂无播放记录"));
    EXPECT_TRUE(board()->editButton()->isHidden());
}

TEST_F(PlayHistoryBoardTest, AListThatCouldNotBeLoadedSaysSoAndTheNextOpeningLoadsIt)
{
    ASSERT_NO_FATAL_FAILURE(loginWithTheNextListingFailing());
    PRPlayRecordingViewManager::showPlayRecordingBoard();
    ASSERT_TRUE(runUntil([] {
        return board() && board()->loadingView()
            && board()->loadingView()->textLabel()->text() == QStringLiteral("网络不给力，获取播放记录失败");
    }));
    EXPECT_TRUE(board()->editButton()->isHidden());
    PRPlayRecordingViewManager::dismissPlayRecordingBoard();
    time.advance(0.35);
    ASSERT_EQ(board(), nullptr);
    PRPlayRecordingViewManager::showPlayRecordingBoard();
    ASSERT_TRUE(boardListed(1));
}

TEST_F(PlayHistoryBoardTest, ClosingByATapOutsideSendsTheDeletionsOnce)
{
    serveHistory(5, 2, 2);
    login();
    PRPlayRecordingViewManager::showPlayRecordingBoard();
    ASSERT_TRUE(boardListed(5));

    // A tap on the board leaves it open.
    ASSERT_TRUE(uitest::tap(board()->titleLabel()));
    time.advance(1);
    ASSERT_NE(board(), nullptr);

    ASSERT_TRUE(uitest::tap(board()->editButton()));
    deleteFirstRows(3);
    EXPECT_EQ(board()->playRecordingItems()->size(), 2);
    EXPECT_EQ(board()->tableView()->sectionKeys(), QStringList({"1", "2"}));
    EXPECT_FALSE(rows().front()->dayLabel()->isHidden());

    uitest::tapAt(Point(200, 400));
    ASSERT_NE(board(), nullptr); // fading
    time.advance(0.35);
    EXPECT_EQ(board(), nullptr);
    EXPECT_EQ(manager().maskView()->superview(), nullptr);
    ASSERT_TRUE(runUntil([] { return removalsSent().size() == 1; }));
    EXPECT_EQ(removalsSent().front(), "1000|100;1001|101;1002|102");
    time.advance(1);
    EXPECT_EQ(removalsSent().size(), 1u);

    // The player about to be presented closes a board shown again.
    PRPlayRecordingViewManager::showPlayRecordingBoard();
    ASSERT_NE(board(), nullptr);
    platform::NotificationCenter::defaultCenter().post(QMVideoPlayerViewControllerWillBePresentedNotification, nullptr);
    time.advance(0.35);
    EXPECT_EQ(board(), nullptr);
}

TEST_F(PlayHistoryBoardTest, OpensTheDetailPageOnlineAndTheDownloadOffline)
{
    auto& users = UserCenter::shareInstance();
    users.addHistoryRecord(localPlay(11, 110, 125, 500, QStringLiteral("下载了的一集")));
    users.addHistoryRecord(localPlay(12, 120, 25, 400, QStringLiteral("下载了开头")));
    users.addHistoryRecord(localPlay(13, 130, 300, 300, QStringLiteral("没有下载")));
    downloads().addDownloadTasks({downloadedTask(11, 110), downloadedTask(12, 120, DownloadTaskStatePaused)});

    PRPlayRecordingViewManager::showPlayRecordingBoard();
    ASSERT_TRUE(boardListed(3));
    // Only the finished download carries the mark, and its title moves right.
    EXPECT_FALSE(rowOf(110)->downloadIcon()->isHidden());
    EXPECT_EQ(rowOf(110)->titleLabel()->frame().x(), 146);
    EXPECT_TRUE(rowOf(120)->downloadIcon()->isHidden());
    EXPECT_EQ(rowOf(120)->titleLabel()->frame().x(), 96);

    ASSERT_TRUE(uitest::tap(rowOf(130)->titleLabel()));
    ASSERT_EQ(details->made.size(), 1u);
    EXPECT_EQ(details->made[0]->source, QStringLiteral("1000010004"));
    EXPECT_EQ(details->made[0]->page, page);
    EXPECT_EQ(details->made[0]->album->albumInfo->aid, 13);

    setNetwork(platform::NotReachable);
    ASSERT_TRUE(uitest::tap(rowOf(110)->titleLabel()));
    ASSERT_TRUE(uitest::tap(rowOf(120)->titleLabel()));
    ASSERT_EQ(player->types.size(), 2u);
    EXPECT_EQ(player->types, std::vector<int>({16, 16}));
    EXPECT_EQ(player->pages[0], page);
    EXPECT_EQ(player->infos[0].value(kUserInfoKeyInitialPlayTime), QStringLiteral("125"));
    EXPECT_EQ(player->infos[0].value(kUserInfoKeyPlayerSourceID), QStringLiteral("1000010004"));
    EXPECT_EQ(player->infos[1].value(kUserInfoKeyInitialPlayTime), QStringLiteral("0"));

    ASSERT_TRUE(uitest::tap(rowOf(130)->titleLabel()));
    EXPECT_EQ(player->types.size(), 2u);
    EXPECT_EQ(details->made.size(), 1u);
    ASSERT_FALSE(GrowlView::growlViews().empty());
    EXPECT_EQ(GrowlView::growlViews().back()->detailsLabelText(), QStringLiteral("网络加载出错\n该视频无法播放"));
}

TEST_F(PlayHistoryBoardTest, ALoginThroughTheTipLoadsTheAccountsRecords)
{
    UserCenter::shareInstance().addHistoryRecord(localPlay(7, 70, 95, 300, QStringLiteral("本机的记录")));
    serveHistory(2, 1, 1);
    PRPlayRecordingViewManager::showPlayRecordingBoard();
    ASSERT_TRUE(boardListed(1));
    ASSERT_TRUE(uitest::tap(board()->loginTipView()->textLabel()));
    EXPECT_EQ(shell->logins, 1);

    // The overlay goes without a login: nothing changes.
    platform::NotificationCenter::defaultCenter().post(kLoginViewDidRemoveUI, nullptr);
    time.advance(1);
    ASSERT_NE(board()->loginTipView(), nullptr);

    ASSERT_TRUE(uitest::tap(board()->loginTipView()->iconView()));
    EXPECT_EQ(shell->logins, 2);
    login();
    platform::NotificationCenter::defaultCenter().post(kLoginViewDidRemoveUI, nullptr);
    time.advance(0.35);
    EXPECT_EQ(board()->loginTipView(), nullptr);
    ASSERT_TRUE(runUntil([] {
        if (!board()->tableView())
            return false;
        for (const auto& item : *board()->playRecordingItems())
            if (item->videoID == 1000)
                return true;
        return false;
    }));
    EXPECT_EQ(board()->tableView()->frame(), Rect(0, 49, 376, 600));
}

} // namespace
