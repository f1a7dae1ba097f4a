// The episode board on a series of the sample service: it opens at the
// playing episode's page, pages up and down as the list is pulled past its
// ends, marks the playing episode, numbers the episodes, shows the
// service's posters, and a tap logs and loads the tapped episode.
#include "BoardsSupport.h"

#include "Class/VideoPlayer/Boards/QMRecommendedListCell.h"
#include "platform/ui/ImageView.h"
#include "modules/VideoPlayer/QMVideoPlayerUtil.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

using namespace boards_test;

QMRecommendedListCell* cellAt(TableView* table, int row)
{
    return qobject_cast<QMRecommendedListCell*>(table->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
}

bool showsPoster(QMRecommendedListCell* cell)
{
    return cell && !cell->posterView()->image().isNull() && cell->posterView()->image().name().isEmpty();
}

class EpisodeBoard : public Boards {};

TEST_F(EpisodeBoard, OpensAtThePlayingPageAndPagesUpAndDown)
{
    // Episode 45 of 90 in pages of 30: the board opens on the second page.
    openAt(2002, 300145);
    auto* button = qobject_cast<QMNavigationBarListButton*>(host.bar->viewWithTag(kNavigationBarVideoListButtonTag));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->listTitle().value_or(QString()), QStringLiteral("剧集"));
    EXPECT_FALSE(host.bar->viewWithTag(kNavigationBarRecommendedListButtonTag));
    ASSERT_TRUE(uitest::tap(button));
    EXPECT_EQ(host.styles, QList<int>{3});
    EXPECT_TRUE(button->isSelected());
    QMVPVideoListViewController* board = host.bar->videoListViewController();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->view()->superview(), overlay);
    EXPECT_EQ(board->view()->frame(), Rect(1024 - 146, 0, 146, 768));
    ASSERT_TRUE(runUntil([&] { return board->data().size() == 30 && !board->isLoading(); }));
    EXPECT_EQ(board->data().first()->vid, 300131);
    ASSERT_TRUE(board->selectedVideoIndexPath());
    EXPECT_EQ(board->selectedVideoIndexPath()->row, 14);

    TableView* table = board->videoListView();
    table->layoutIfNeeded();
    QMRecommendedListCell* marked = cellAt(table, 14);
    ASSERT_TRUE(marked);
    EXPECT_TRUE(marked->isMarked());
    EXPECT_EQ(marked->titleLabel()->text(), QStringLiteral("第45集"));
    EXPECT_EQ(marked->posterURL(), base() + "/pictures/album/2002-h.png");
    ASSERT_TRUE(runUntil([&] { return showsPoster(cellAt(table, 14)); }));

    // Pulled past the top: the first page goes in above.
    const Point middle = uitest::screenPointOf(table, table->bounds().center());
    table->setContentOffset(Point(0, 100));
    uitest::drag(middle, Point(0, 200));
    ASSERT_TRUE(runUntil([&] { return board->data().size() == 60 && !board->isLoading(); }));
    EXPECT_EQ(board->data().first()->vid, 300101);
    EXPECT_EQ(board->data().at(30)->vid, 300131);
    EXPECT_EQ(board->vidoCellRowForOrder(300145), 44);
    EXPECT_FALSE(board->dataManager()->havePreviousVideosPage());

    // Dragged to the end: the last page goes in below, and no page follows.
    table->setContentOffset(table->maximumContentOffset());
    uitest::drag(uitest::screenPointOf(table, table->bounds().center()), Point(0, -60));
    ASSERT_TRUE(runUntil([&] { return board->data().size() == 90 && !board->isLoading(); }));
    EXPECT_EQ(board->data().last()->vid, 300190);
    EXPECT_FALSE(board->dataManager()->haveNextVideosPage());
    EXPECT_EQ(board->dataManager()->pageIndexList(), (QList<int>{0, 1, 2}));
}

TEST_F(EpisodeBoard, ATapLogsThePlayingEpisodeAndLoadsTheTappedOneWithItsSource)
{
    openAt(2002, 300145);
    host.bar->showVideoListViewController(true);
    QMVPVideoListViewController* board = host.bar->videoListViewController();
    ASSERT_TRUE(board);
    ASSERT_TRUE(runUntil([&] { return board->data().size() == 30 && !board->isLoading(); }));
    TableView* table = board->videoListView();

    // The marked episode: nothing.
    board->didSelectRowAtIndexPath(table, IndexPath::forRow(14, 0));
    EXPECT_TRUE(actions().isEmpty());

    const int before = log.count("DataFinished");
    table->scrollToRowAtIndexPath(IndexPath::forRow(16, 0), TableViewScrollPosition::Middle, false);
    table->layoutIfNeeded();
    ASSERT_TRUE(uitest::tap(cellAt(table, 16)));
    EXPECT_TRUE(cellAt(table, 16)->isMarked());
    ASSERT_EQ(actions(), QStringList{QStringLiteral("9003")});
    const auto tap = std::dynamic_pointer_cast<DMUserActionLogItem>(sent.back());
    EXPECT_EQ(tap->vid, QStringLiteral("300145")); // the episode that was playing
    EXPECT_EQ(QM_iPad::playActionCode(), QM_iPad::QMPlayActionFromList);
    ASSERT_TRUE(runUntil([&] { return log.count("DataFinished") > before; }));
    ASSERT_TRUE(manager->currentVideoItem());
    EXPECT_EQ(manager->currentVideoItem()->vid, 300147);
    EXPECT_EQ(manager->userInfo().value(kUserInfoKeyPlayerSourceID).toString(), QStringLiteral("1000070004"));
}

TEST_F(EpisodeBoard, WithoutACurrentPlaceThePageIsTheFirstAndNothingAboveIsAsked)
{
    album = VideoAlbum::videoAlbumWithAid(2002);
    QMVideoListDataMananger pages(album);
    int answered = -1;
    pages.loadListDataWithPageOrder(QMVideoListPageOrderPrevious, [&](int page, const VideoItemList&) { answered = page; });
    ASSERT_TRUE(runUntil([&] { return answered >= 0; }));
    EXPECT_EQ(answered, 0);
    EXPECT_FALSE(pages.havePreviousVideosPage());
    ASSERT_FALSE(pages.allVideos().isEmpty());
    EXPECT_EQ(pages.allVideos().first()->vid, 300101);
}

} // namespace

namespace {

TEST_F(EpisodeBoard, TheButtonClosesTheOpenBoardAndTheBarRemembersThatChoice)
{
    QMVideoPlayerSetting::setRemmberVideoListShowState(true);
    openAt(2002, 300145);
    EXPECT_TRUE(host.bar->beVideoListShowing());
    host.bar->layoutWidgets(); // again: nothing doubles
    int buttons = 0;
    for (View* v : host.bar->subviews())
        buttons += v->tag() == kNavigationBarVideoListButtonTag;
    EXPECT_EQ(buttons, 1);

    host.bar->onShowVideoSeries();
    QMVPVideoListViewController* board = host.bar->videoListViewController();
    ASSERT_TRUE(board);
    ASSERT_TRUE(runUntil([&] { return !board->isLoading() && board->view()->superview(); }));
    // A fling that ends while the next page is on its way leaves that request alone.
    board->loadVidoListData(QMVideoListPageOrderNext);
    ASSERT_TRUE(board->isLoading());
    board->scrollViewDidEndDecelerating(board->videoListView());
    EXPECT_TRUE(board->isLoading());
    board->loadVidoListData(QMVideoListPageOrderPrevious); // dropped while one is out
    ASSERT_TRUE(runUntil([&] { return !board->isLoading(); }));
    EXPECT_EQ(board->data().size(), 60);
    EXPECT_EQ(board->data().last()->vid, 300190);
    host.bar->onShowVideoSeries();
    EXPECT_FALSE(host.bar->beVideoListShowing());
    ASSERT_TRUE(runUntil([&] { return !board->view()->superview(); }));
    EXPECT_EQ(host.bar->videoListViewController(), board); // kept with its pages

    // A reset drops the board and its button; the next layout makes the button again.
    host.bar->resetRecommendedVideoListView();
    EXPECT_FALSE(host.bar->videoListViewController());
    EXPECT_FALSE(host.bar->viewWithTag(kNavigationBarVideoListButtonTag));
    host.bar->layoutWidgets();
    EXPECT_TRUE(host.bar->viewWithTag(kNavigationBarVideoListButtonTag));

    host.bar->removeFromSuperviewStoringState();
    EXPECT_FALSE(host.bar->superview());
    EXPECT_FALSE(QMVideoPlayerSetting::shouldShowVideoList());
    QMVPControllerNavigationBar_iPad next(nullptr, &host);
    EXPECT_FALSE(next.beVideoListShowing());
}

} // namespace
