// The player's favourite and subscribe managers through the application's
// user-centre neighbours against the sample service: check, add, remove,
// subscribe, unsubscribe, an expired login (code 4), cancelling by owner,
// and the subscription news the application delegate asks for.
#include "PlayerUserCenterFixture.h"

#include "Class/VideoPlayer/FavouriteManager.h"
#include "Class/VideoPlayer/FavouriteManagerRecorder.h"
#include "modules/UserCenter/UserCenter/UserCenterRequestManager.h"

namespace {

const std::string kButtonsViewer = "viewer@example.com";

class PlayerFavouriteButtonsTest : public PlayerUserCenterFixture {
protected:
    void SetUp() override
    {
        PlayerUserCenterFixture::SetUp();
        login();
    }
    // Runs the action and waits for that many delegate calls.
    QStringList next(const std::function<void()>& action, int count = 1)
    {
        recorder.calls.clear();
        action();
        EXPECT_TRUE(testing_support::runUntil([&] { return recorder.calls.size() >= count; }, 8000));
        return recorder.calls;
    }

    FavouriteManagerRecorder recorder;
    FavouriteManager favourites{&recorder};
    SubscribeManager subscriptions{&recorder};
    VideoAlbumPtr album = VideoAlbum::videoAlbumWithAid(7, 1001, 2);
};

TEST_F(PlayerFavouriteButtonsTest, FavouriteAndSubscribeButtons)
{
    EXPECT_EQ(next([&] { favourites.requestFavouriteStatusWithVideoAlbum(album); }),
              QStringList{"status 0 0 0"});
    const QStringList added = next([&] { favourites.addFavouriteVideoWithVideoAlbum(album); });
    ASSERT_EQ(added.size(), 1);
    ASSERT_TRUE(added.first().startsWith("added "));
    const QString id = added.first().mid(6);
    EXPECT_EQ(next([&] { favourites.requestFavouriteStatusWithVideoAlbum(album); }),
              QStringList{"status 0 1 " + id});
    // Already a favourite on the service.
    EXPECT_EQ(next([&] { favourites.addFavouriteVideoWithVideoAlbum(album); }), QStringList{"add failed already"});
    EXPECT_EQ(next([&] { favourites.disFavouriteVideo(id); }), QStringList{"removed"});
    EXPECT_TRUE(sample::favourites::favourites(kButtonsViewer).empty());

    EXPECT_EQ(next([&] { subscriptions.requestVideoAlbumSubscribeStatus(album); }), QStringList{"subscription 0 read"});
    EXPECT_EQ(next([&] { subscriptions.subscribeVideoAlbum(album); }, 2), QStringList({"subscribing", "subscribed"}));
    EXPECT_EQ(next([&] { subscriptions.requestVideoAlbumSubscribeStatus(album); }), QStringList{"subscription 1 read"});
    EXPECT_EQ(next([&] { subscriptions.disSubscribeVideoAlbum(album); }, 2),
              QStringList({"unsubscribing", "unsubscribed"}));
    EXPECT_TRUE(sample::subscriptions::subscriptions(kButtonsViewer).empty());
}

TEST_F(PlayerFavouriteButtonsTest, AnExpiredLoginGivesCodeFour)
{
    // The service renewed the account's token: the button's add is refused,
    // the account is logged out and the manager reports the expiry (3).
    sample::usercenter::changeAccount(kButtonsViewer, [](auto& a) { a.token = "tok-renewed"; });
    EXPECT_EQ(next([&] { favourites.addFavouriteVideoWithVideoAlbum(album); }), QStringList{"add failed expired"});
    EXPECT_FALSE(UserCenter::shareInstance().currentUserIsValid());
    EXPECT_EQ(next([&] { favourites.addFavouriteVideoWithVideoAlbum(album); }), QStringList{"add failed no user"});

    // Logged in again, the token renewed once more: a removal answers code 4.
    login();
    sample::usercenter::changeAccount(kButtonsViewer, [](auto& a) { a.token = "tok-renewed-again"; });
    int error = -1;
    bool succeeded = true;
    requests->removeFavouriteRecord(this, {"3"}, [&](bool ok, const ResponseItemPtr&, int code) {
        succeeded = ok;
        error = code;
    });
    ASSERT_TRUE(testing_support::runUntil([&] { return error >= 0; }, 8000));
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(error, 4);
    EXPECT_FALSE(UserCenter::shareInstance().currentUserIsValid());
}

TEST_F(PlayerFavouriteButtonsTest, AnOwnerCancelsWhatItWaitsFor)
{
    sample::usercenter::scriptNext("/passport/bookmark/check.json", {200, "", 800});
    bool answered = false;
    requests->checkVideoFavouriteStatus(this, "1001", [&](bool, const ResponseItemPtr&, int) { answered = true; });
    requests->cancelUserCenterRequestViaOwner(this);
    // Every request ended: an answer not handled by then never comes.
    ASSERT_TRUE(requestsEnded());
    EXPECT_FALSE(answered);
}

TEST_F(PlayerFavouriteButtonsTest, SubscriptionNewsForTheDelegate)
{
    sample::subscriptions::setSubscriptions(kButtonsViewer, {{501, 42, 2, 20, 3, "有更新", 2}});
    UserCenterAccountNeighbour users;
    QVariantList news;
    bool done = false;
    const int id = users.updateSubscribeStatus(
        [&](const ResponseItemPtr& r) {
            news = r->responseArray();
            done = true;
        },
        [&](const ResponseItemPtr&) { done = true; });
    EXPECT_GT(id, 0);
    ASSERT_TRUE(testing_support::runUntil([&] { return done; }, 8000));
    ASSERT_EQ(news.size(), 1);
    EXPECT_EQ(news.first().toMap().value("albumId").toInt(), 42);

    // A cancelled poll answers nothing.
    done = false;
    sample::usercenter::scriptNext("/passport/subscribe/updatealert.json", {200, "", 800});
    users.cancelRequest(users.updateSubscribeStatus([&](const ResponseItemPtr&) { done = true; },
                                                    [&](const ResponseItemPtr&) { done = true; }));
    // Every request ended: an answer not handled by then never comes.
    ASSERT_TRUE(requestsEnded());
    EXPECT_FALSE(done);
}

} // namespace
