// The service restarted under a logged-in client, as a person's ./run
// service is started again while the client stays open: on the same port
// and its state folder, the client goes on without a restart of its own.
// Its favourite and subscription from the player's side panel and the
// history of what it plays reach the service and are accepted.
#include "AccountSteps.h"
#include "driver/Journey.h"

#include "Class/Controller/viewController/HomeViewController.h"
#include "Class/Controller/viewController/PersonalCenterViewController.h"
#include "Class/Controller/viewController/QVLoginViewController.h"
#include "Class/PersonalCenter/UserInfo/UserInfoViewController.h"
#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "routes/history.h"
#include "routes/usercenter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform::ui;

namespace {

// How many requests of the user centre's path reached the service since it
// started again.
size_t restartJourneyArrived(const std::string& path)
{
    return sample::usercenter::receivedOn(path).size();
}

} // namespace

TEST(ServiceRestartJourney, FavouriteSubscriptionAndHistoryReachAServiceStartedAgainUnderTheClient)
{
    journeys::Journey journey(u"ServiceRestart"_s);
    journey.start();
    HomeViewController* home = journey.passFirstLaunch();
    ASSERT_TRUE(home);

    // Logged in with the sample account from the personal centre's account page.
    const std::string passport = "viewer@example.com";
    UserInfoViewController* account = nullptr;
    QVLoginViewController* login = nullptr;
    ASSERT_NO_FATAL_FAILURE(journeys::openLoginOverlay(journey, home, account, login));
    ASSERT_TRUE(journey.tap(login->passportField()));
    journey.type(QString::fromStdString(passport));
    ASSERT_TRUE(journey.tap(login->pwdField()));
    journey.type(u"p&ss#w0rd=+%"_s);
    ASSERT_TRUE(journey.tap(login->loginBtn()));
    ASSERT_TRUE(journey.waitUntil(
        [&] { return UserCenter::shareInstance().currentUserIsValid() && !journey.page<QVLoginViewController>(); }, 15));
    PersonalCenterViewController* centre = PersonalCenterViewController::existingInstance();
    ASSERT_TRUE(centre && centre->headerBar());
    ASSERT_TRUE(journey.tap(centre->headerBar()->backBtn()));
    ASSERT_TRUE(journey.waitUntil([&] { return !journey.page<PersonalCenterViewController>(); }));

    // The service stops and starts again on its port; the client stays as it is.
    journey.restartService();

    // A series found by the search plays on its detail page; 收藏 and 订阅
    // from the full-screen player's side panel: the service keeps both.
    journeys::FoundSeries series;
    ASSERT_NO_FATAL_FAILURE(journeys::openFoundSeries(journey, home, series));
    ASSERT_NO_FATAL_FAILURE(journeys::markFromSidePanel(journey, series.player, passport, u"player-marked"_s));

    // Out of the detail page: what was played is in the account's history on the service.
    ASSERT_NO_FATAL_FAILURE(journeys::leaveFoundSeries(journey, series));
    ASSERT_TRUE(journey.waitUntil([&] { return !sample::history::records(passport).empty(); }, 15))
        << restartJourneyArrived("/passport/his/ping.json") << " history pings arrived, none was kept";
    EXPECT_GE(restartJourneyArrived("/passport/his/ping.json"), 1u);
}
