// First launch: a person starts the client in a fresh home. The loading page
// covers it for its seconds; the service offers a newer version and the
// alert is answered "not for three days"; the home page shows its focus
// pictures and a first launch's hint, tapped away; the tab bar's channels
// are there and the films channel opens;
// its list, dragged past its end, loads its second page.
#include "driver/Journey.h"

#include "Class/Controller/viewController/BaseControl.h"
#include "Class/Controller/viewController/HomeViewController.h"
#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/Network/DataService/LoadingView.h"
#include "Class/View/CustomNetWorkErrTipView.h"
#include "Class/UserGuidance/UGOverlayView.h"
#include "Class/View/CustomView/_customImgView.h"
#include "Class/View/OtherViews/FocusScrollView.h"
#include "QViPadAppDelegate.h"
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

using namespace platform::ui;

TEST(FirstLaunchJourney, LoadingPageUpdateAlertHomeFocusChannelsAndASecondPage)
{
    journeys::Journey journey(QStringLiteral("FirstLaunch"));
    journey.start();

    // The loading page covers the client while its seconds run.
    ASSERT_TRUE(journey.waitFor<LoadingView>());
    journey.picture(QStringLiteral("loading-page"));

    // The service has a newer version: the alert offers it, and is answered.
    const QString later = QStringLiteral("3天内不再提醒");
    ASSERT_TRUE(journey.waitForText(later, 20));
    journey.picture(QStringLiteral("update-alert"));
    ASSERT_TRUE(journey.tapText(later));
    ASSERT_TRUE(journey.waitUntil([&] { return !journey.findText(later); }));

    // The home page, its focus pictures in turn.
    auto* home = journey.waitForPage<HomeViewController>(20);
    ASSERT_TRUE(home);
    ASSERT_TRUE(journey.waitUntil([&] { return home->focusVideos().size() == 7; }, 20));
    journey.pass(2);

    // A first launch points at a feature with a dimmed hint; taps take it away.
    ASSERT_TRUE(journey.waitFor<UGOverlayView>());
    journey.picture(QStringLiteral("home-hint"));
    for (int taps = 0; taps < 5 && journey.find<UGOverlayView>(); ++taps) {
        journey.tap(journey.find<UGOverlayView>());
        journey.pass(1);
    }
    ASSERT_FALSE(journey.find<UGOverlayView>());
    journey.picture(QStringLiteral("home"));

    // The focus pictures take turns by themselves.
    FocusScrollView* focus = home->focusScrollView();
    ASSERT_TRUE(focus);
    const int firstFocus = focus->selectedIndex();
    for (int i = 0; i < 40 && focus->selectedIndex() == firstFocus; ++i)
        journey.pass(0.5);
    EXPECT_NE(focus->selectedIndex(), firstFocus);
    journey.pass(1);
    journey.picture(QStringLiteral("home-next-focus"));

    // The bar has the home page and the service's channels; films opens.
    const auto icon = [&](int code) {
        return journey.find<_customImgView>([code](_customImgView* v) { return v->cateCode() == code; });
    };
    ASSERT_TRUE(icon(STTabBarController::kHomeCode));
    ASSERT_TRUE(icon(100));
    ASSERT_TRUE(icon(101));
    ASSERT_TRUE(journey.tap(icon(100)));
    auto* films = journey.waitForPage<BaseControl>();
    ASSERT_TRUE(films);
    ASSERT_TRUE(journey.waitUntil([&] { return films->videoAlbums().size() > 0 && films->videoListRequestId() == 0; }, 20));
    journey.pass(1);
    journey.picture(QStringLiteral("films"));

    // Dragged past its end, the list loads its second page.
    const size_t firstPage = films->videoAlbums().size();
    TableView* list = films->tableView();
    const double toEnd = list->contentSize().height - list->bounds().height() - list->contentOffset().y;
    journey.dragScrollView(list, Point(0, toEnd + 100));
    ASSERT_TRUE(journey.waitUntil([&] { return films->currentPageNum() == 2 && films->videoListRequestId() == 0; }, 20));
    EXPECT_GT(films->videoAlbums().size(), firstPage);
    journey.pass(1);
    journey.picture(QStringLiteral("films-second-page"));
}
