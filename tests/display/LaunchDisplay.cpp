// The launch loading page on a real display over two runs of the client in
// one home: the first run fetches the start-up picture the service offers,
// the second shows it on its loading page.
#include "driver/DisplayJourney.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The service's start-up picture is green with a pale sun; the launch
// picture without it is dark blue.
bool launchDisplayShowsPicture(const QImage& screen)
{
    if (screen.isNull())
        return false;
    const QRect middle(100, 100, 400, 300);
    int green = 0;
    for (int y = middle.top(); y <= middle.bottom(); y += 4)
        for (int x = middle.left(); x <= middle.right(); x += 4) {
            const QColor c(screen.pixel(x, y));
            green += c.hsvSaturation() > 90 && c.hsvHue() >= 100 && c.hsvHue() <= 170;
        }
    return green > (middle.width() / 4) * (middle.height() / 4) / 2;
}

} // namespace

TEST(LaunchDisplay, TheStartUpPictureFetchedOnTheFirstRunShowsOnTheSecond)
{
    display::DisplayJourney journey(QStringLiteral("LaunchDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());
    // The picture kept in the client's caches for the launches to come.
    const QString kept = journey.clientHome() + QStringLiteral("/Library/Caches/loadingImageFolder");
    ASSERT_TRUE(journey.waitForScreen([&](const QImage&) { return !QDir(kept).entryList(QDir::Files).isEmpty(); }, 30));
    ASSERT_TRUE(journey.stopClient());

    ASSERT_TRUE(journey.startClient());
    EXPECT_TRUE(journey.waitForScreen(launchDisplayShowsPicture, 15)) << "the second run's loading page has no picture";
    journey.step(QStringLiteral("second-launch"));
}
