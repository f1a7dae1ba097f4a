// The favourite and subscribe managers against a user centre double: the
// result codes their delegates get, as tables.
#include "TabletPlayerDoubles.h"

#include "Class/VideoPlayer/FavouriteManager.h"
#include "Class/VideoPlayer/FavouriteManagerRecorder.h"
#include "modules/VideoPlayer/PlayerDoubles.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Button.h"
#include "platform/ui/Testing.h"
#include "platform/ui/UiTestSupport.h"

using namespace tablet_test;

namespace {

// Both managers report to the same recorder and find their user through the installed double. A
// test sets the reply it wants on the neighbours' requests, performs one action through run, and
// compares the lines that come back.
class Managers : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        platform::Services::root().install<QMPlayerUserCenter>(user);
        user->passport = QStringLiteral("passport");
    }
    void TearDown() override
    {
        UiTest::TearDown();
    }
    // The recorder is cleared first, so the result holds the calls of this action alone. Answers
    // may arrive through the main queue or after a short delay, hence the drain and then the 0.1 s
    // of test time before the list is copied out.
    QStringList run(const std::function<void()>& action)
    {
        recorder.calls.clear();
        action();
        platform::mainthread::drain();
        time.advance(0.1);
        return recorder.calls;
    }

    TabletNeighbours neighbours;
    std::shared_ptr<player_test::FakeUserCenter> user = std::make_shared<player_test::FakeUserCenter>();
    // Declared before the managers because their initialisers take its address; members are
    // destroyed in reverse order, so it also outlives them.
    FavouriteManagerRecorder recorder;
    FavouriteManager favourites{&recorder};
    SubscribeManager subscriptions{&recorder};
    // The numbers differ so that the log shows which one a request used: favourites ask with 1001,
    // the subscription status with 7.
    VideoAlbumPtr album = VideoAlbum::videoAlbumWithAid(7, 1001, 2);
};

using Reply = FakeUserCenterRequests::Reply;

} // namespace

TEST_F(Managers, FavouriteAnswersBecomeResultCodes)
{
    struct Case {
        Reply reply;
        QString call;
    };
    // A success carries the new favourite's id, 55. A failure with code 0 is told apart by its
    // payload, where status -1 means already done. For -8 the fourth value decides: 4 gives
    // "expired", 1 gives "request".
    for (const Case& c : {Case{{true, 0, 55}, "added 55"},
                          Case{{false, -2, QVariant()}, "add failed request"},
                          Case{{false, 0, QVariantMap{{"status", -1}}}, "add failed already"},
                          Case{{false, -8, QVariant(), 4}, "add failed expired"},
                          // Refused before it was sent: a failure the user is told of.
                          Case{{false, -8, QVariant(), 1}, "add failed request"}}) {
        neighbours.requests->addFavourite = c.reply;
        const QStringList calls = run([&] { favourites.addFavouriteVideoWithVideoAlbum(album); });
        // Joining the lines makes a surplus callback visible, as it would add a semicolon and a
        // second entry to the compared text.
        EXPECT_EQ(calls.join(';'), c.call);
    }
    EXPECT_TRUE(neighbours.requests->asked.contains(QStringLiteral("add favourite 1001")));
    // The expired authorisation asked for a new login; its first button opens the login overlay.
    platform::mainthread::drain();
    platform::ui::Button* login = platform::ui::uitest::findButtonWithTitle(QStringLiteral("立即登陆"));
    ASSERT_TRUE(login);
    EXPECT_TRUE(platform::ui::uitest::findViewWithText(QStringLiteral("请您重新登陆，更新用户认证信息")));
    ASSERT_TRUE(platform::ui::uitest::tap(login));
    time.advance(1);
    EXPECT_EQ(neighbours.shell->logins, QStringList{QStringLiteral("none none")});
    EXPECT_FALSE(platform::ui::uitest::findButtonWithTitle(QStringLiteral("立即登陆")));
    // A token the service refused comes as the user centre's code 4 with -500: expired too.
    neighbours.requests->addFavourite = {false, -500, QVariant(), 4};
    // With 4 as the fourth value, -500 ends in the same result as -8 did above, and the login
    // question is asked again.
    EXPECT_EQ(run([&] { favourites.addFavouriteVideoWithVideoAlbum(album); }), QStringList{"add failed expired"});
    platform::mainthread::drain();
    platform::ui::Button* cancel = platform::ui::uitest::findButtonWithTitle(QStringLiteral("取消"));
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(platform::ui::uitest::tap(cancel));
    time.advance(1);
    EXPECT_FALSE(platform::ui::uitest::findButtonWithTitle(QStringLiteral("立即登陆")));

    neighbours.requests->favouriteStatus = {true, 0, QVariantMap{{"isfavor", true}, {"favorid", 9}}};
    // The three parts are the code 0, isfavor as 1, and the number favorid handed over as the text
    // "9".
    EXPECT_EQ(run([&] { favourites.requestFavouriteStatusWithVideoAlbum(album); }), QStringList{"status 0 1 9"});
    neighbours.requests->removeFavourite = {false, -2, QVariant()};
    EXPECT_EQ(run([&] { favourites.disFavouriteVideo("9"); }), QStringList{"remove failed request"});
    // An empty id ends the removal silently: the delegate hears neither a success nor a failure.
    EXPECT_EQ(run([&] { favourites.disFavouriteVideo(""); }), QStringList());

    // Without a user, adding fails at once and nothing is asked.
    user->passport.clear();
    // The count is taken after the passport is cleared, so equality below covers both calls. They
    // differ in what they report: adding names the missing user, while asking for the status stays
    // silent.
    const auto asked = neighbours.requests->asked.size();
    EXPECT_EQ(run([&] { favourites.addFavouriteVideoWithVideoAlbum(album); }), QStringList{"add failed no user"});
    EXPECT_EQ(run([&] { favourites.requestFavouriteStatusWithVideoAlbum(album); }), QStringList());
    EXPECT_EQ(neighbours.requests->asked.size(), asked);
    EXPECT_FALSE(FavouriteManager::isVideoAlbumCanBeFavourited(VideoAlbum::videoAlbumWithAid(7, 1001, 9001)));
}

TEST_F(Managers, SubscriptionAnswersBecomeResultCodes)
{
    struct Case {
        Reply reply;
        QString call;
    };
    // A successful answer still has to contain an entry: the empty list reads as "failed", not as
    // "not subscribed". Of the failures, -2 becomes a network error and -1 a plain failure.
    for (const Case& c : {Case{{true, 0, QVariantList{QVariantMap{{"purchased", true}}}}, "subscription 1 read"},
                          Case{{true, 0, QVariantList()}, "subscription 0 failed"},
                          Case{{false, -2, QVariant()}, "subscription 0 network error"},
                          Case{{false, -1, QVariant()}, "subscription 0 failed"}}) {
        neighbours.requests->subscribeStatus = c.reply;
        EXPECT_EQ(run([&] { subscriptions.requestVideoAlbumSubscribeStatus(album); }).join(';'), c.call);
    }
    EXPECT_TRUE(neighbours.requests->asked.contains(QStringLiteral("subscribe status 7")));
    // The delegate is told of the start before the outcome, and both arrive within one run.
    EXPECT_EQ(run([&] { subscriptions.subscribeVideoAlbum(album); }).join(';'), QStringLiteral("subscribing;subscribed"));
    neighbours.requests->unsubscribe = {false, -2, QVariant()};
    EXPECT_EQ(run([&] { subscriptions.disSubscribeVideoAlbum(album); }).join(';'),
              QStringLiteral("unsubscribing;unsubscribe failed request"));

    // Without a user neither changes anything, and both say so.
    user->passport.clear();
    // There is no "subscribing" line here, so the user is checked before the start is announced.
    EXPECT_EQ(run([&] { subscriptions.subscribeVideoAlbum(album); }), QStringList{"subscribe failed no user"});
    EXPECT_EQ(run([&] { subscriptions.disSubscribeVideoAlbum(album); }), QStringList{"unsubscribe failed no user"});
    // Without a network no status is asked and the delegate hears nothing.
    user->passport = QStringLiteral("passport");
    // The passport is restored first, which leaves the missing network as the reason for the
    // silence. The monitor is shared, and SetUp sets it back to Wi-Fi for the next test.
    platform::NetworkMonitor::shared().setStatus(platform::NotReachable);
    EXPECT_EQ(run([&] { subscriptions.requestVideoAlbumSubscribeStatus(album); }), QStringList());
}
