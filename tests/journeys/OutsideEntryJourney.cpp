// The client entered from outside: another application opens an action
// address of the client's scheme and the album's detail page comes; back on
// the home page, a push message about another album arrives while the
// client is in front, its alert is answered and that album's detail page
// comes.
#include "driver/Journey.h"

#include "Class/MidPage/MidPageSkeletonViewController.h"
#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "routes/endpoints.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform::ui;

namespace {

// The detail page of the album once its body is filled.
MidPageSkeletonPage* outsideEntryDetailPage(journeys::Journey& journey, int aid)
{
    MidPageSkeletonPage* detail = nullptr;
    journey.waitUntil(
        [&] {
            detail = journey.page<MidPageSkeletonPage>();
            return detail && detail->videoAlbum() && detail->videoAlbum()->aid == aid && detail->currentDetailsPage()
                && !detail->waitingView();
        },
        15);
    return detail;
}

} // namespace

TEST(OutsideEntryJourney, AnOpenedActionAddressAndAPushMessageEachLandOnTheirPage)
{
    journeys::Journey journey(u"OutsideEntry"_s);
    journey.start();
    ASSERT_TRUE(journey.passFirstLaunch());

    // A browser opens the address of the series "Mossy Ford".
    ASSERT_TRUE(Application::shared().deliverURL(u"qumavideohd://qva://action.cmd?action=1.1&sid=2001&cid=2"_s,
                                                 u"com.example.browser"_s));
    MidPageSkeletonPage* detail = outsideEntryDetailPage(journey, 2001);
    ASSERT_TRUE(detail);
    ASSERT_TRUE(journey.waitForText(u"Mossy Ford"_s));
    journey.pass(2);
    journey.picture(u"action-address"_s);

    // Back to the home page.
    ASSERT_TRUE(journey.tap(detail->headerBar()->backBtn()));
    ASSERT_TRUE(journey.waitUntil([&] { return !journey.page<MidPageSkeletonPage>(); }));
    journey.pass(1);

    // A push message about "The Lantern Trilogy" while the client is in front: its alert first.
    Application::shared().deliverRemoteNotification(
        {{u"aps"_s, QVariantMap{{u"alert"_s, u"The Lantern Trilogy 全三部上线"_s}}},
         {u"usrdefined"_s,
          QVariantMap{{u"ptype"_s, 5}, {u"pushid"_s, u"9001"_s}, {u"cid"_s, 1}, {u"aid"_s, 1002}, {u"vid"_s, 100201}}}});
    ASSERT_TRUE(journey.waitForText(u"The Lantern Trilogy 全三部上线"_s));
    journey.picture(u"push-alert"_s);
    ASSERT_TRUE(journey.tapText(u"查看"_s));
    detail = outsideEntryDetailPage(journey, 1002);
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->headerTitle().startsWith(u"The Lantern Trilogy"_s)) << detail->headerTitle().toStdString();
    // The push server heard that the message was opened.
    journey.pass(0.5);
    journey.picture(u"push-message"_s);
    EXPECT_TRUE(journey.waitUntil([] { return !sample::endpoints::requestsOn("/push/callback.json").empty(); }));
}
