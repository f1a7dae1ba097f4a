// An account as a person makes and uses it: from the personal centre's
// account page the login overlay, its registration page, and the sign-up
// that logs the new account in; on the home page a series' detail page,
// its video full screen, and the player's side panel favouriting and
// subscribing the series; the personal centre shows it among the
// favourites and the subscriptions; logged out, both pages are empty and
// ask for a login.
#include "AccountSteps.h"
#include "driver/Journey.h"

#include "Class/Controller/viewController/HomeViewController.h"
#include "Class/Controller/viewController/PersonalCenterViewController.h"
#include "Class/Controller/viewController/QVLoginViewController.h"
#include "Class/Controller/viewController/RegistrationViewController.h"
#include "Class/MidPage/MidPageSkeletonViewController.h"
#include "Class/PersonalCenter/AlbumLists/FavouriteViewController.h"
#include "Class/PersonalCenter/AlbumLists/SubscribeAlbumViewController.h"
#include "Class/PersonalCenter/NoLoginViewController.h"
#include "Class/PersonalCenter/UserInfo/UserInfoViewController.h"
#include "Class/VideoPlayer/QMPlayerControlPanel_iPad.h"
#include "Class/VideoPlayer/QMPlayerSettingAdditionFunctionalityView.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "Class/Controller/Search/SearchBackgroundView.h"
#include "Class/Controller/Search/SearchInputViewController.h"
#include "Class/Search/AccurateSearchCell.h"
#include "Class/Search/ArtistVideoListView.h"
#include "Class/Search/SearchResViewController.h"
#include "modules/UserCenter/UserCenter/DataCenter+UserCenterExtend.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserInterface.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "routes/favourites.h"
#include "routes/search.h"
#include "routes/subscriptions.h"
#include "routes/usercenter_accounts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform::ui;

namespace {

// Taps the field and types into it.
void accountJourneyFill(journeys::Journey& journey, TextField* field, const QString& text)
{
    journey.tap(field);
    journey.type(text);
}

// The personal centre's page of a row, after a tap on the row's title.
ViewController* accountJourneyRow(journeys::Journey& journey, int row)
{
    PersonalCenterViewController* centre = PersonalCenterViewController::existingInstance();
    if (!centre || !journey.tapText(PersonalCenterViewController::rowTitles().value(row)))
        return nullptr;
    journey.waitUntil([&] { return centre->currentIndex() == row && centre->curCtrl(); });
    return centre->curCtrl();
}

} // namespace

TEST(AccountJourney, RegisteredFavouriteAndSubscriptionFromThePlayerAreInThePersonalCentreUntilTheLogout)
{
    journeys::Journey journey(u"Account"_s);
    journey.start();
    HomeViewController* home = journey.passFirstLaunch();
    ASSERT_TRUE(home);

    // The personal centre opens on the account page, where nobody is logged
    // in; the login overlay turns to its registration page.
    UserInfoViewController* account = nullptr;
    QVLoginViewController* login = nullptr;
    ASSERT_NO_FATAL_FAILURE(journeys::openLoginOverlay(journey, home, account, login));
    ASSERT_TRUE(journey.tap(login->registerBtn()));
    RegistrationViewController* registration = nullptr;
    ASSERT_TRUE(journey.waitUntil([&] {
        registration = login->regisViewController();
        return registration && !registration->checkcodeImageView()->currentImage().isNull();
    }));
    accountJourneyFill(journey, registration->emailTextField(), u"walker"_s);
    accountJourneyFill(journey, registration->pwdTextField(), u"river-9"_s);
    accountJourneyFill(journey, registration->pwdConfirmTextField(), u"river-9"_s);
    // The code the person reads off the picture.
    accountJourneyFill(journey, registration->checkcodeTextField(),
                       QString::fromStdString(sample::usercenter::lastAuthCode(UserCenterExtend::gid().toStdString())));
    journey.picture(u"registration"_s);

    // Signed up and logged in: the overlay goes and the account page shows the account.
    const QString passport = u"walker@quma.com"_s;
    ASSERT_TRUE(journey.tap(registration->registerButton()));
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
            return user && user->getModelPassport() == passport && UserCenter::shareInstance().currentUserIsValid()
                && !journey.page<QVLoginViewController>();
        },
        15));
    ASSERT_TRUE(journey.waitUntil([&] { return account->currentViewType() == UserInfoViewController::ViewTypeOwnPassport; }));
    journey.pass(1);
    journey.picture(u"logged-in"_s);

    // Back on the home page, the series "渡口人家", still airing, is searched for and its detail page plays it.
    PersonalCenterViewController* centre = PersonalCenterViewController::existingInstance();
    ASSERT_TRUE(centre && centre->headerBar());
    ASSERT_TRUE(journey.tap(centre->headerBar()->backBtn()));
    ASSERT_TRUE(journey.waitUntil([&] { return !journey.page<PersonalCenterViewController>(); }));
    journeys::FoundSeries series;
    ASSERT_NO_FATAL_FAILURE(journeys::openFoundSeries(journey, home, series));

    // Full screen, the side panel's favourite and subscribe buttons.
    ASSERT_NO_FATAL_FAILURE(
        journeys::markFromSidePanel(journey, series.player, passport.toStdString(), u"player-favourite"_s));

    // Out of full screen, back from the detail page and out of the search, into the personal centre.
    ASSERT_NO_FATAL_FAILURE(journeys::leaveFoundSeries(journey, series));
    journey.pass(0.5);
    ASSERT_TRUE(journey.tap(home->headerBar()->personalCenterBtn()));
    ASSERT_TRUE(journey.waitForPage<PersonalCenterViewController>());

    // The series among the favourites and among the subscriptions.
    auto* favourites = dynamic_cast<FavouriteViewController*>(accountJourneyRow(journey, 2));
    ASSERT_TRUE(favourites);
    ASSERT_TRUE(journey.waitUntil([&] { return favourites->videoAlbums().size() == 1 && !favourites->waitingView(); }));
    journey.pass(1);
    journey.picture(u"favourites"_s);
    auto* subscriptions = dynamic_cast<SubscribeAlbumViewController*>(accountJourneyRow(journey, 4));
    ASSERT_TRUE(subscriptions);
    ASSERT_TRUE(
        journey.waitUntil([&] { return subscriptions->videoAlbums().size() == 1 && !subscriptions->waitingView(); }));
    journey.pass(1);
    journey.picture(u"subscriptions"_s);

    // Logged out on the account page, after the confirmation.
    account = dynamic_cast<UserInfoViewController*>(accountJourneyRow(journey, 0));
    ASSERT_TRUE(account && account->userLoggedOnWithQumaPassportView());
    ASSERT_TRUE(journey.tap(account->userLoggedOnWithQumaPassportView()->logoutBt()));
    ASSERT_TRUE(journey.tapText(u"确定"_s));
    ASSERT_TRUE(journey.waitUntil([&] { return !UserCenter::shareInstance().currentUserIsValid(); }));

    // The marks are gone: both pages ask for a login.
    favourites = dynamic_cast<FavouriteViewController*>(accountJourneyRow(journey, 2));
    ASSERT_TRUE(favourites);
    ASSERT_TRUE(journey.waitUntil([&] { return !favourites->noLoginVC()->view()->isHidden(); }));
    EXPECT_TRUE(favourites->videoAlbums().isEmpty());
    journey.pass(1);
    journey.picture(u"favourites-logged-out"_s);
    subscriptions = dynamic_cast<SubscribeAlbumViewController*>(accountJourneyRow(journey, 4));
    ASSERT_TRUE(subscriptions);
    ASSERT_TRUE(journey.waitUntil([&] { return !subscriptions->noLoginVC()->view()->isHidden(); }));
    EXPECT_TRUE(subscriptions->videoAlbums().isEmpty());

    // Out of the personal centre before the client stops (stopping with the
    // centre open is a known crash at exit, not this journey's story).
    ASSERT_TRUE(journey.tap(centre->headerBar()->backBtn()));
    ASSERT_TRUE(journey.waitUntil([&] { return !journey.page<PersonalCenterViewController>(); }));
}
