// A pre-roll advert on a real display: a tap on it opens the advertiser's
// web page on a panel over the page; a link on it that would leave the
// client asks first, in an alert drawn over the web page; the panel's close
// button closes it with one tap, also where the button overlaps the page.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

namespace {

// The sample advert page's blue background.
bool advertPageBlue(QRgb pixel)
{
    return qAbs(qRed(pixel) - 0x1d) < 12 && qAbs(qGreen(pixel) - 0x4f) < 12 && qAbs(qBlue(pixel) - 0x8a) < 12;
}

// The advert's web page on its panel, centred on the page below the status
// bar: its blue at the panel's middle and near its corners.
bool advertPageShown(const QImage& screen)
{
    return advertPageBlue(screen.pixel(512, 600)) && advertPageBlue(screen.pixel(140, 160))
        && advertPageBlue(screen.pixel(880, 630));
}

} // namespace

TEST(AdvertDisplay, TheAdvertPageItsQuestionAndItsCloseButton)
{
    display::DisplayJourney journey(QStringLiteral("AdvertDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({display::DisplayJourney::seriesDetailAddress()}));
    ASSERT_TRUE(journey.passFirstLaunch(display::DisplayJourney::detailPageVideo()));
    ASSERT_TRUE(journey.waitForAppearedSinceStart(QStringLiteral("MidPageDetailsViewController")));
    ASSERT_TRUE(journey.waitForScreen([&](const QImage&) {
        return !journey.logLines(QStringLiteral("nimb\\.player: playing video 200101 ")).isEmpty();
    }, 30));

    // Another episode: its pre-roll adverts come first. The one with a page
    // of its own is tapped while it plays (four seconds).
    const QString advertWithPage = QStringLiteral("^GET /adverts/track/b-exposure ");
    const qsizetype before = journey.serviceRequests(advertWithPage).size();
    journey.tap(QPoint(515, 568));
    ASSERT_TRUE(journey.waitForScreen(
        [&](const QImage&) { return journey.serviceRequests(advertWithPage).size() > before; }, 30));
    journey.tap(QPoint(560, 300));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /adverts/page\\.html")));
    // A web page: its engine can take many seconds to draw it on a busy machine.
    ASSERT_TRUE(journey.waitForScreen(advertPageShown, 40));
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    journey.step(QStringLiteral("advert-page"));

    // "Call us": the question comes over the page, whole and on top.
    journey.tap(QPoint(512, 322));
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("alert shown: 提示")));
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    journey.step(QStringLiteral("leaving-question"));
    const QImage asked = journey.screen();
    // The alert's light panel and its dark text, where the page was blue.
    int blue = 0;
    for (int y = 300; y < 470; y += 10)
        for (int x = 380; x < 640; x += 10)
            blue += advertPageBlue(asked.pixel(x, y));
    EXPECT_EQ(blue, 0) << "the advert page shows through the alert";
    EXPECT_GT(display::DisplayJourney::darkPixels(asked, QRect(380, 300, 260, 170)), 100) << "no alert text";
    journey.tap(QPoint(450, 440)); // 取消
    ASSERT_TRUE(journey.waitForScreen(advertPageShown, 5)) << "the alert stays over the advert page";
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    journey.step(QStringLiteral("question-answered"));

    // The close button, on the panel's corner: one tap on its quarter over
    // the page closes it.
    journey.tap(QPoint(900, 146));
    EXPECT_TRUE(journey.waitForScreen([](const QImage& s) { return !advertPageBlue(s.pixel(512, 600)); }, 3))
        << "one tap on the close button did not close the advert page";
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    journey.step(QStringLiteral("advert-closed"));
}
