#pragma once
// Steps the account journeys share: the login overlay opened from the
// personal centre, the service's own series found by the search and played
// on its detail page, its favourite and subscription marked from the
// full-screen player's side panel, and the way back out.
#include "driver/Journey.h"

#include "Class/Controller/Search/SearchBackgroundView.h"
#include "Class/Controller/Search/SearchInputViewController.h"
#include "Class/Controller/viewController/HomeViewController.h"
#include "Class/Controller/viewController/QVLoginViewController.h"
#include "Class/PersonalCenter/UserInfo/UserInfoViewController.h"
#include "Class/MidPage/MidPageSkeletonViewController.h"
#include "Class/Search/SearchResViewController.h"
#include "Class/VideoPlayer/QMPlayerControlPanel_iPad.h"
#include "Class/VideoPlayer/QMPlayerSettingAdditionFunctionalityView.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "routes/favourites.h"
#include "routes/search.h"
#include "routes/subscriptions.h"

#include <gtest/gtest.h>

#include <string>

namespace journeys {

// From the home page: the personal centre's account page, where nobody is
// logged in, and the login overlay its login button opens. Failures are
// recorded; the pointers stay null then.
inline void openLoginOverlay(Journey& journey, HomeViewController* home, UserInfoViewController*& account,
                             QVLoginViewController*& login)
{
    ASSERT_TRUE(journey.tap(home->headerBar()->personalCenterBtn()));
    account = journey.waitForPage<UserInfoViewController>();
    ASSERT_TRUE(account);
    ASSERT_TRUE(journey.waitUntil([&] { return account->userLoginView(); }));
    ASSERT_TRUE(journey.tap(account->userLoginView()->loginBt()));
    login = journey.waitForPage<QVLoginViewController>();
    ASSERT_TRUE(login);
}

// The player's control panel, shown (a tap on the video brings it back when it has gone).
inline QMPlayerControlPanel_iPad* playerControls(Journey& journey, QMVideoPlayerViewController_iPad* player)
{
    if (!journey.find<QMPlayerControlPanel_iPad>())
        journey.tap(player->videoPlayerView());
    return journey.waitFor<QMPlayerControlPanel_iPad>();
}

// What the found series' steps leave open: the search and the detail page with its player.
struct FoundSeries {
    SearchBackgroundView* search = nullptr;
    MidPageSkeletonPage* detail = nullptr;
    QMVideoPlayerViewController_iPad* player = nullptr;
};

// From the home page: the search for the service's keyword, its series
// "渡口人家" (still airing) opened, and its video playing past the pre-roll
// advert. Failures are recorded; `series` stays partly empty then.
inline void openFoundSeries(Journey& journey, HomeViewController* home, FoundSeries& series)
{
    ASSERT_TRUE(journey.tap(home->headerBar()->searchBtn()));
    series.search = journey.waitFor<SearchBackgroundView>([](SearchBackgroundView* v) { return v->isOpen(); });
    ASSERT_TRUE(series.search && series.search->searchInputVC());
    journey.type(QString::fromUtf8(sample::search::kFoundKeyword));
    journey.pressReturn();
    auto* results = dynamic_cast<SearchResViewController*>(series.search->searchInputVC()->searchResViewController());
    ASSERT_TRUE(results);
    ASSERT_TRUE(journey.waitUntil(
        [&] { return results->accurateSearchRequestID() == 0 && results->ambiguouseSearchRequestID() == 0; }, 15));
    journey.dragScrollView(results->tableView(), platform::ui::Point(0, 300));
    ASSERT_TRUE(journey.tap(results->tableView()->cellForRowAtIndexPath({0, 1}), platform::ui::Point(90, 100)));
    series.detail = journey.waitForPage<MidPageSkeletonPage>();
    ASSERT_TRUE(series.detail);
    series.player = QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController();
    QMVideoPlayerViewController_iPad* player = series.player;
    ASSERT_TRUE(player);
    ASSERT_TRUE(journey.waitUntil(
        [&] { return player->isPlayerPreloadDidFinished() && player->currentPlayerVideoItem(); }, 30));
    // A pre-roll advert comes first.
    if (player->advertPlayerVC()) {
        ASSERT_TRUE(journey.waitUntil([&] { return !player->advertPlayerVC(); }, 60));
    }
}

// Full screen, the side panel's favourite and subscribe buttons, each
// until the service holds the account's one favourite and one
// subscription; a picture of the marked favourite as `picture` (none when empty).
inline void markFromSidePanel(Journey& journey, QMVideoPlayerViewController_iPad* player, const std::string& passport,
                              const QString& picture = {})
{
    QMPlayerControlPanel_iPad* controls = playerControls(journey, player);
    ASSERT_TRUE(controls);
    ASSERT_TRUE(journey.tap(controls->switchViewModeButton()));
    ASSERT_TRUE(journey.waitUntil([&] { return player->viewMode() == 1; }));
    using Row = QMPlayerSettingAdditionFunctionalityView;
    const auto marked = [&](int row) {
        return row == Row::RowFavourite ? sample::favourites::favourites(passport).size() == 1
                                        : sample::subscriptions::subscriptions(passport).size() == 1;
    };
    for (const int row : {Row::RowFavourite, Row::RowSubscribe}) {
        // Between the adverts before each episode, while the episode plays.
        QMPlayerSettingAdditionFunctionalityView* side = nullptr;
        ASSERT_TRUE(journey.waitUntil(
            [&] {
                side = player->settingAdditionView();
                return side && !player->advertPlayerVC() && player->isPlayerPreloadDidFinished();
            },
            60));
        playerControls(journey, player);
        ASSERT_TRUE(journey.tap(side->getButtonAccordingToBtnTag(Row::kButtonTagBase + row))) << row;
        ASSERT_TRUE(journey.waitUntil([&] { return marked(row); })) << row;
        if (row == Row::RowFavourite && !picture.isEmpty())
            journey.picture(picture);
    }
}

// Out of full screen and back from the detail page, then the search closed
// by its cancel button.
inline void leaveFoundSeries(Journey& journey, const FoundSeries& series)
{
    QMPlayerControlPanel_iPad* controls = playerControls(journey, series.player);
    ASSERT_TRUE(controls);
    ASSERT_TRUE(journey.tap(controls->switchViewModeButton()));
    ASSERT_TRUE(journey.waitUntil([&] { return series.player->viewMode() == 0; }));
    journey.pass(1);
    ASSERT_TRUE(journey.tap(series.detail->headerBar()->backBtn()));
    ASSERT_TRUE(journey.waitUntil([&] { return !journey.page<MidPageSkeletonPage>(); }));
    ASSERT_TRUE(journey.tap(series.search->searchInputVC()->headerBar()->backBtn()));
    ASSERT_TRUE(journey.waitUntil([&] { return !series.search->isOpen(); }));
}

} // namespace journeys
