// The related-videos board of a single video and the navigation bar around
// it: at most 17 related albums with the service's posters, one request per
// board, a tapped album handed to the player, and the refusals without a
// network or without an answer.
#include "BoardsSupport.h"

#include "Class/VideoPlayer/Boards/QMRecommendedListCell.h"
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbumServices.h"
#include "platform/ui/ImageView.h"
#include "Class/View/CustomView/StarView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

using namespace boards_test;

// Fixture that answers the recommendation request in-process, so a test sets the size or failure
// of the answer through `count` and reads the number of requests from `asked`.
class RelatedBoard : public Boards {
protected:
    void SetUp() override
    {
        Boards::SetUp();
        // The recommendation endpoint answers from the test: `count` albums
        // with the service's posters, or a failure.
        VideoAlbumServices::sharedServices().setRecommendedVideosRequester(
            [this](const std::shared_ptr<VideoRequestItem>& item) {
                ++asked;
                QVariantList albums;
                for (int i = 0; i < count; ++i) {
                    auto info = std::make_shared<VideoAlbumInfo>();
                    // Ids count from 5000 and titles from 1, so row 0 is album 5000 with the title
                    // "Related 1".
                    info->aid = 5000 + i;
                    info->albumType = 1;
                    info->videoTitle = info->albumTitle = QStringLiteral("Related %1").arg(i + 1);
                    info->bigHorImageUrl = base() + QStringLiteral("/pictures/album/%1-h.bmp").arg(5000 + i);
                    albums << QVariant::fromValue(VideoAlbum::videoAlbumWithAlbumInfo(info));
                }
                auto response = std::make_shared<ResponseItem>(item, 0, albums);
                // The answer is queued instead of given inside the call, so the requester returns
                // before either callback runs. Success is fixed when the request is made: changing
                // `count` afterwards does not alter a queued answer. The captured shared pointers
                // keep the item and response alive until then.
                platform::mainthread::async([item, response, ok = count > 0] {
                    if (ok)
                        item->succeedMethod(response);
                    else
                        item->failedMethod(response);
                });
                return 1;
            });
    }
    void TearDown() override
    {
        // The requester captures this fixture but is held by the shared services, so it must be
        // replaced before the fixture goes. The network status is shared too, and one test turns
        // it off.
        VideoAlbumServices::sharedServices().resetDefaultRecommendedVideosRequester();
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        Boards::TearDown();
    }
    // The default of 25 exceeds the board's limit of 17 rows, so the cut shows; 0 makes the
    // request fail.
    int count = 25;
    int asked = 0;
};

TEST_F(RelatedBoard, ShowsAtMost17AlbumsAndPlaysATappedOne)
{
    openAt(1001, 100101);
    EXPECT_FALSE(host.bar->viewWithTag(kNavigationBarVideoListButtonTag));
    auto* button = qobject_cast<QMNavigationBarListButton*>(host.bar->viewWithTag(kNavigationBarRecommendedListButtonTag));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->listTitle().value_or(QString()), QStringLiteral("相关"));
    ASSERT_TRUE(uitest::tap(button));
    QMRecommendedListViewController* board = host.bar->recommendedListViewController();
    ASSERT_TRUE(board);
    ASSERT_TRUE(runUntil([&] { return board->recommendedVideosData().has_value(); }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(board->recommendedVideosData()->size(), 25);
    TableView* table = board->tableView();
    // The limit applies to the rows, not to the data: all 25 albums stay in the board and the
    // table offers the first 17.
    EXPECT_EQ(table->numberOfRowsInSection(0), 17);
    EXPECT_EQ(actions(), QStringList{QStringLiteral("9025")});
    table->layoutIfNeeded();
    auto* first = qobject_cast<QMRecommendedListCell*>(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->titleLabel()->text(), QStringLiteral("Related 1"));
    // An empty image name tells the service's picture from a named placeholder.
    ASSERT_TRUE(runUntil([&] { return first->posterView()->image().name().isEmpty(); }));

    // Closed and opened again: the answer is kept.
    ASSERT_TRUE(uitest::tap(button));
    EXPECT_FALSE(host.bar->beVideoListShowing());
    // Not asserted: the wait only gives the closing board time to leave its superview before the
    // button is tapped again.
    runUntil([&] { return !board->view()->superview(); });
    ASSERT_TRUE(uitest::tap(button));
    EXPECT_EQ(asked, 1);

    ASSERT_TRUE(uitest::tap(first));
    ASSERT_EQ(host.played.size(), 1);
    // Row 0 carries id 5000 + 0, so this shows that the tapped row's album is the one handed over.
    EXPECT_EQ(host.played.first()->aid, 5000);
    EXPECT_EQ(manager->userInfo().value(kUserInfoKeyTmpPlayerSourceID).toString(), QStringLiteral("1000070005"));
    // The bar drops the board and its button and shows the album's title.
    EXPECT_FALSE(host.bar->recommendedListViewController());
    EXPECT_FALSE(host.bar->viewWithTag(kNavigationBarRecommendedListButtonTag));
    EXPECT_EQ(qobject_cast<Label*>(host.bar->viewWithTag(kNavigationBarTitleLabelTag))->text(),
              QStringLiteral("Related 1"));
}

TEST_F(RelatedBoard, WithoutANetworkAndWithoutDataTheBarOnlyToasts)
{
    openAt(1001, 100101);
    platform::NetworkMonitor::shared().setStatus(platform::NotReachable);
    // Read before the refused call, because the refusal must leave the open-or-closed choice as it
    // was, whichever value that is.
    const bool wanted = host.bar->beVideoListShowing();
    host.bar->onShowRecommendedVideosListViewController();
    EXPECT_EQ(host.toasts, QStringList{QStringLiteral("因网络原因，暂无法为您显示相关内容")});
    EXPECT_FALSE(host.bar->recommendedListViewController());
    EXPECT_EQ(host.bar->beVideoListShowing(), wanted);
    // The refusal comes before a board exists, so no request goes out either.
    EXPECT_EQ(asked, 0);
}

TEST_F(RelatedBoard, AFailedAnswerToastsAndClosesTheBoard)
{
    // Must be set before the board is shown, since the requester reads it at the moment of the
    // request.
    count = 0;
    openAt(1001, 100101);
    host.bar->onShowRecommendedVideosListViewController();
    QMRecommendedListViewController* board = host.bar->recommendedListViewController();
    ASSERT_TRUE(board);
    ASSERT_TRUE(runUntil([&] { return !host.toasts.isEmpty(); }));
    EXPECT_EQ(host.toasts, QStringList{QStringLiteral("暂无相关视频")});
    // A failure leaves the data without a value, which differs from an empty list. The controller
    // is still there to ask, but its view has left the screen.
    EXPECT_FALSE(board->recommendedVideosData());
    EXPECT_FALSE(board->view()->superview());
}

} // namespace

namespace {

TEST(RecommendedDetailCard, TheTitleTakesAtMostHalfTheCardAndAMissingDictionaryChangesNothing)
{
    platform::ui::Window window;
    window.makeKeyAndVisible();
    // Repeated four times so that the wrapped text needs more height than the title may take.
    const QString longTitle = QStringLiteral("A very long title of a related album that wraps over many lines ").repeated(4);
    auto* card = new QMRecommendedDetailView(
        QVariantMap{{_QMRecommendedDetailViewDataKeyTitle, longTitle}, {_QMRecommendedDetailViewDataKeyScore, "7.5"}});
    window.addSubview(card);
    ASSERT_TRUE(card->titleLabel());
    EXPECT_EQ(card->titleLabel()->text(), longTitle);
    // Only the label's frame is limited; its text stays the whole string, as checked above.
    EXPECT_LE(card->titleLabel()->frame().height(), 70);
    EXPECT_EQ(card->titleLabel()->frame().width(), 126);
    ASSERT_TRUE(card->starView());
    // The stars hang from the title's actual bottom edge with a gap of 10, so a title ending at y
    // 60 puts them at y 70.
    EXPECT_EQ(card->starView()->frame().y(), card->titleLabel()->frame().maxY() + 10);
    // The score goes in as the string "7.5" and comes out as a number.
    EXPECT_DOUBLE_EQ(card->starView()->getScore(), 7.5);
    // No dictionary means keep what is shown, not clear it.
    card->resetWithDetailData(std::nullopt);
    EXPECT_EQ(card->titleLabel()->text(), longTitle);
    // Moved without animation, so the frame can be checked straight away.
    card->showToPosition(Point(0, 200), false);
    EXPECT_TRUE(card->isShowing());
    EXPECT_EQ(card->frame().origin, Point(0, 200));
}

} // namespace
